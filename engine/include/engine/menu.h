// Menus of image items: a normal and a pressed picture, a callback fired when
// a touch that began on the item is released inside it. A menu, or one item,
// can be disabled; hidden items are never hit. Hit tests use the item's
// bounding box under its scale.
#pragma once

#include "engine/input.h"
#include "engine/textures.h"

#include <functional>
#include <memory>
#include <string>

namespace hd {

class MenuItem;

struct MenuItemDef {
    std::string normal;
    std::string pressed; // empty: the normal picture
    Vec2 position;
    std::function<void(MenuItem*)> callback;
    std::string name;
};

class MenuItem : public Node {
public:
    // An image item from a definition.
    static std::unique_ptr<MenuItem> create(MenuItemDef def);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Shows the pressed or the normal picture.
    void setSelected(bool selected);
    // Fires the callback.
    void activate();
    Sprite* normalSprite() const { return normal_; }

private:
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    bool enabled_ = true;
    std::function<void(MenuItem*)> callback_;
};

class Menu : public Layer {
public:
    // An empty menu at the origin.
    static std::unique_ptr<Menu> create();
    // Adds an item and returns it.
    MenuItem* addItem(std::unique_ptr<MenuItem> item, int z = 0);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
    void onExit() override;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool enabled_ = true;
    ListenerId listener_ = 0;
    MenuItem* selected_ = nullptr;
};

} // namespace hd
