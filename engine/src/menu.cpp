/*
 * Builds menus of two-picture items and turns touches into item callbacks. While the menu is
 * entered, a listener tracks one pressed item in `selected_`: a touch must begin on an item to be
 * taken, may then slide off it or onto another, and activates whichever item it ends on. A
 * cancelled touch clears the selection without activating anything.
 */
#include "engine/menu.h"

#include "engine/director.h"

namespace hd {

std::unique_ptr<MenuItem> MenuItem::create(MenuItemDef def) {
    auto item = std::make_unique<MenuItem>();
    item->callback_ = std::move(def.callback);
    item->setName(def.name);
    item->setPosition(def.position);
    auto normal = Sprite::create(SpriteDef{.picture = def.normal, .anchor = {0, 0}});
    item->setContentSize(normal->contentSize());
    item->normal_ = item->add(std::move(normal));
    // Without a pressed picture the normal one is used again, so both sprites exist and
    // setSelected can simply swap which is visible.
    auto pressed = Sprite::create(
        SpriteDef{.picture = def.pressed.empty() ? def.normal : def.pressed, .anchor = {0, 0}});
    pressed->setVisible(false);
    item->pressed_ = item->add(std::move(pressed));
    return item;
}

void MenuItem::setSelected(bool selected) {
    if (normal_ && pressed_) {
        normal_->setVisible(!selected);
        pressed_->setVisible(selected);
    }
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        auto callback = callback_; // the callback may destroy the menu
        callback(this);
    }
}

std::unique_ptr<Menu> Menu::create() {
    auto menu = std::make_unique<Menu>();
    menu->setPosition({0, 0});
    return menu;
}

MenuItem* Menu::addItem(std::unique_ptr<MenuItem> item, int z) {
    return add(std::move(item), z);
}

// Walks the sorted children backwards, so where items overlap the one sorted last wins. Disabled
// or hidden items are passed over and do not block an item beneath them.
MenuItem* Menu::itemAt(Vec2 world) const {
    auto sorted = sortedChildren();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled() || !item->isVisibleInTree())
            continue;
        // The point is brought into the menu's own space because an item's bounding box is
        // compared in its parent's coordinates.
        Vec2 local = convertToNodeSpace(world);
        if (item->boundingBox().contains(local))
            return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    // The handlers reach the menu through this reference and check it for null at each call,
    // instead of relying on `this` still being there.
    auto self = refAs<Menu>();
    listener_ = Director::instance().eventDispatcher().addTouchListener(
        {.onBegan =
             [self](const Touch& touch) {
                 Menu* menu = self.get();
                 if (!menu || !menu->enabled_ || !menu->isVisibleInTree())
                     return false;
                 menu->selected_ = menu->itemAt(touch.location);
                 if (!menu->selected_)
                     return false;
                 menu->selected_->setSelected(true);
                 return true;
             },
         .onMoved =
             [self](const Touch& touch) {
                 Menu* menu = self.get();
                 if (!menu)
                     return;
                 // A menu disabled in the middle of a touch counts as having no item under the
                 // finger, so the next move releases the pressed one.
                 MenuItem* now = menu->enabled_ ? menu->itemAt(touch.location) : nullptr;
                 if (now != menu->selected_) {
                     if (menu->selected_)
                         menu->selected_->setSelected(false);
                     menu->selected_ = now;
                     if (now)
                         now->setSelected(true);
                 }
             },
         .onEnded =
             [self](const Touch& touch) {
                 Menu* menu = self.get();
                 if (!menu || !menu->selected_)
                     return;
                 MenuItem* item = menu->selected_;
                 // The selection is cleared before activate, whose callback may destroy the menu;
                 // nothing after that call touches the menu or the item.
                 menu->selected_ = nullptr;
                 item->setSelected(false);
                 if (menu->enabled_ && menu->itemAt(touch.location) == item)
                     item->activate();
             },
         .onCancelled =
             [self](const Touch&) {
                 if (Menu* menu = self.get(); menu && menu->selected_) {
                     menu->selected_->setSelected(false);
                     menu->selected_ = nullptr;
                 }
             },
         .swallow = true},
        this);
}

void Menu::onExit() {
    Director::instance().eventDispatcher().removeListener(listener_);
    selected_ = nullptr;
    Layer::onExit();
}

} // namespace hd
