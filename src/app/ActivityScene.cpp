#include "app/ActivityScene.h"

#include "app/FocusRing.h"
#include "app/SceneOrder.h"
#include "app/SceneSounds.h"
#include "app/TopBand.h"
#include "promo/exitMenu.h"
#include "promo/loadAd.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <algorithm>
#include <cassert>

namespace {

// The glide of a dropped thing back to where it can be grabbed again.
constexpr int kReturnTag = 0x26;
constexpr double kReturnSeconds = 0.25;
// The hand showing a drag: its fingertip lies this far under the picture's centre.
constexpr float kFingertipBelowCentre = 95;
constexpr int kDragHintTag = 0x27;
// A reminder due while the exit popup or the ad cover is up waits this much longer.
constexpr double kReminderRetrySeconds = 1;

hd::Rect worldBox(const hd::Node* node) {
    return hd::transformRect({{0, 0}, node->contentSize()}, node->nodeToWorldTransform());
}

} // namespace

bool ActivityScene::init() {
    hd::textureCache().removeAll();
    preloadSceneEffects(sceneNumber());
    resetState();
    registerTouchListener();
    addFrameMenu();
    music.loadInterAd(this, frameMenu);
    buildContent();
    reminderClock_ = add(std::make_unique<hd::Node>());
    addTopBand(this);
    if (auto popup = exitMenu::createExitMenu(frameMenu, this))
        add(std::move(popup), 100);
    addFocusRing();
    return true;
}

void ActivityScene::addFocusRing() {
    auto self = refAs<ActivityScene>();
    add(FocusRing::create(
            {.stops =
                 [self] { return self ? self.get()->ringStops() : std::vector<const hd::Node*>{}; },
             .carried = [self]() -> std::optional<RingCarry> {
                 if (!self)
                     return std::nullopt;
                 const ActivityScene& scene = *self.get();
                 const Drag& drag = scene.drag_;
                 if (!drag.held || !drag.byKey || !scene.offered(drag.target))
                     return std::nullopt;
                 const TouchTarget& target = scene.targets_.at(drag.target);
                 if (!target.dropOn)
                     return std::nullopt;
                 return RingCarry{target.dropOn, target.dropMoves};
             }}),
        200);
}

std::vector<const hd::Node*> ActivityScene::ringStops() const {
    if (exitMenu::isOpenOn(this))
        return exitMenu::answersOn(this);
    if (loadAd::isCoverUpOn(this))
        return {};
    std::vector<const hd::Node*> stops;
    if (drag_.held && drag_.byKey && offered(drag_.target) && targets_[drag_.target].dropOn) {
        stops.push_back(targets_[drag_.target].dropOn);
        return stops;
    }
    for (const TouchTarget& target : targets_)
        if (target.offered && target.node->isVisibleInTree())
            stops.push_back(target.node);
    if (frameMenu->isEnabled())
        for (const hd::MenuItem* item : {backItem, isLastScene() ? homeItem : nextItem})
            if (item && item->isEnabled() && item->isVisibleInTree())
                stops.push_back(item);
    return stops;
}

void ActivityScene::onEnterTransitionDidFinish() {
    hd::Layer::onEnterTransitionDidFinish();
    // What was offered while the scene was built is waited on from now.
    armReminder(kReminderWaits[0]);
    begin();
}

int ActivityScene::sceneNumber() const {
    assert(entry_ && "a scene is built through the scene order");
    return entry_->number;
}

bool ActivityScene::isLastScene() const {
    return sceneNumber() == kActivitySceneCount;
}

void ActivityScene::registerTouchListener() {
    // A reference rather than `this`, so that no callback can ever reach a destroyed scene.
    auto self = refAs<ActivityScene>();
    hd::Director::instance().eventDispatcher().addTouchListener(
        {.onBegan = [self](const hd::Touch& t) { return self ? self.get()->touchBegan(t) : false; },
         .onMoved =
             [self](const hd::Touch& t) {
                 if (!self)
                     return;
                 self.get()->onTouchMoved(t);
                 self.get()->noteDragPlace();
             },
         .onEnded =
             [self](const hd::Touch& t) {
                 if (!self)
                     return;
                 self.get()->onTouchEnded(t);
                 self.get()->endDrag();
             },
         // A touch the system takes away ends like a lift where the finger was last seen.
         .onCancelled =
             [self](const hd::Touch& t) {
                 if (!self)
                     return;
                 self.get()->onTouchEnded(t);
                 self.get()->endDrag();
             },
         .swallow = true},
        this);
}

void ActivityScene::addFrameMenu() {
    assert(entry_ && "a scene is built through the scene order");
    const ChainEntry& frame = *entry_;
    auto callback = [this](hd::MenuItem* item) { eventHandler(item); };
    auto menu = hd::Menu::create();
    menu->setName("frameMenu");
    menu->setPosition({0, 0});
    backItem = menu->addItem(hd::MenuItem::create({.normal = "back_btn.png",
                                                   .pressed = "back_btn.png",
                                                   .position = frame.backPosition,
                                                   .callback = callback,
                                                   .name = "backItem"}));
    const char* forwardPicture = isLastScene() ? "home.png" : "next_btn.png";
    hd::MenuItem* forward =
        menu->addItem(hd::MenuItem::create({.normal = forwardPicture,
                                            .pressed = forwardPicture,
                                            .position = frame.forwardPosition,
                                            .callback = callback,
                                            .name = isLastScene() ? "homeItem" : "nextItem"}));
    (isLastScene() ? homeItem : nextItem) = forward;
    addFrameItems(*menu);
    frameMenu = add(std::move(menu), frame.menuZOrder);
}

void ActivityScene::eventHandler(hd::MenuItem* item) {
    int target = -1;
    if (item == backItem)
        target = sceneNumber() - 1;
    else if (item && item == nextItem)
        target = sceneNumber() + 1;
    else if (item && item == homeItem && homeItem->visible())
        target = 0;
    if (target < 0)
        return;
    // Built before anything of this scene stops: a scene that cannot be built leaves the child
    // here, in a scene that still hears and sounds as before.
    auto next = buildSceneAt(target);
    if (!next)
        return;

    // The last scene leaves its own actions running while it fades out; the others stop only
    // their own, so what their timelines started on the scene's nodes plays on.
    if (!isLastScene())
        stopOwnActions();
    // No reminder speaks over the way out.
    reminderClock_->stopAllActions();
    // The scene keeps running through the fade; a call-back due meanwhile must not start a loop
    // that would then play on through the next scene, which never stops it.
    music.refuseLoopingEffects();
    music.stopAllEffect();
    music.playEffect("sounds/selection.mp3", false);
    item->setEnabled(false);
    // From here on no touch, menu tap or key reaches this scene, so a second tap starts nothing.
    replaceRunningScene(std::move(next), entry_->fadeSeconds);
}

bool ActivityScene::touchBegan(const hd::Touch& touch) {
    // The child acts: a drag being shown gives way to theirs, and the waiting starts over.
    hand.endDrag();
    armReminder(kReminderWaits[0]);
    remindersGiven_ = 0;
    if (touchParticles) {
        touchParticles->setPosition(touch.location);
        touchParticles->resetSystem();
    }
    // By index, as a step may offer or take targets of the table while it is being tested.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const TouchTarget& target = targets_[i];
        if (!target.offered)
            continue;
        hd::Node* space = target.node->parent() ? target.node->parent() : target.node;
        if (!target.node->boundingBox().contains(space->convertToNodeSpace(touch.location)))
            continue;
        bool grab = target.grab;
        // A copy: the step may replace the table.
        std::function<void()> step = target.step;
        step();
        if (grab) {
            beginDrag(i);
            drag_.byKey = touch.finger == hd::kKeyFinger;
            return true;
        }
        if (rule_ == TouchRule::OneStep)
            break;
    }
    return onTouchBegan(touch);
}

void ActivityScene::beginDrag(std::size_t target) {
    hd::Node* thing = targets_.at(target).node;
    // Caught on its way back from a button: the place it was going to is still the one to go
    // back to.
    thing->stopActionsByTag(kReturnTag);
    if (drag_.thing != thing || canBeGrabbedAt(thing))
        drag_.lastGood = thing->position();
    drag_.thing = thing;
    drag_.target = target;
    drag_.held = true;
}

void ActivityScene::noteDragPlace() {
    if (drag_.held && offered(drag_.target) && canBeGrabbedAt(drag_.thing))
        drag_.lastGood = drag_.thing->position();
}

void ActivityScene::endDrag() {
    if (!drag_.held)
        return;
    drag_.held = false;
    if (!offered(drag_.target) || canBeGrabbedAt(drag_.thing))
        return;
    hd::Action* back =
        drag_.thing->runAction(hd::easeCubicOut(hd::moveTo(kReturnSeconds, drag_.lastGood)));
    back->setTag(kReturnTag);
}

bool ActivityScene::canBeGrabbedAt(const hd::Node* thing) const {
    // Where the finger let go: the centre of the thing, which follows the finger.
    hd::Vec2 centre = worldBox(thing).center();
    hd::Size screen = hd::Director::instance().visibleSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > screen.width || centre.y > screen.height)
        return false;
    // The frame's buttons take every touch that begins on them, whatever lies above.
    for (const auto& child : frameMenu->children()) {
        auto* item = dynamic_cast<const hd::MenuItem*>(child.get());
        if (item && item->isVisibleInTree() && worldBox(item).contains(centre))
            return false;
    }
    return true;
}

void ActivityScene::setTouchTargets(std::vector<TouchTarget> targets, TouchRule rule) {
    targets_ = std::move(targets);
    rule_ = rule;
}

void ActivityScene::offer(std::size_t index) {
    TouchTarget& target = targets_.at(index);
    target.offered = true;
    if (target.pulse)
        pulse(target.pulse);
    if (target.hand)
        hand.pointAt(*target.hand);
    if (target.dragTo)
        showDragHint(target);
    remindersGiven_ = 0;
    armReminder(kReminderWaits[0]);
}

void ActivityScene::take(std::size_t index) {
    TouchTarget& target = targets_.at(index);
    target.offered = false;
    if (target.pulse)
        target.pulse->stopAllActions();
    if (target.hand)
        hand.park(target.park);
    if (target.dragTo)
        hand.endDrag();
    remindersGiven_ = 0;
    armReminder(kReminderWaits[0]);
}

void ActivityScene::showDragHint(const TouchTarget& target) {
    assert(hand.present() && "a scene with a drag to show has a pointing hand");
    hd::Node* space = target.node->parent() ? target.node->parent() : this;
    hd::Vec2 from = convertToNodeSpace(space->convertToWorldSpace(target.node->position()));
    hand.showDrag(from, *target.dragTo);
}

void ActivityScene::armReminder(double seconds) {
    // Called from the building of the targets on too, before the clock exists.
    if (!reminderClock_)
        return;
    reminderClock_->stopAllActions();
    reminderClock_->runAction(
        hd::sequence(hd::delayTime(seconds), hd::callFunc([this] { remind(); })));
}

void ActivityScene::remind() {
    auto first = std::find_if(targets_.begin(), targets_.end(),
                              [](const TouchTarget& t) { return t.offered; });
    // Nothing is asked of the child now; the next offer starts the waiting again.
    if (first == targets_.end())
        return;
    // A child holding a thing is busy with it; the popup and the cover speak for themselves.
    if (drag_.held || exitMenu::isOpenOn(this) || loadAd::isCoverUpOn(this)) {
        armReminder(kReminderRetrySeconds);
        return;
    }
    // Never over a line: the reminder comes once the last one has surely ended.
    double spoken = music.secondsSinceVoice();
    if (spoken < Music::kLongestLineSeconds) {
        armReminder(Music::kLongestLineSeconds - spoken);
        return;
    }
    HD_LOGD("scene", "reminding a child who waits of target %zu",
            static_cast<std::size_t>(first - targets_.begin()));
    for (const TouchTarget& target : targets_)
        if (target.offered && target.pulse) {
            target.pulse->stopAllActions();
            pulse(target.pulse);
        }
    if (first->dragTo)
        showDragHint(*first);
    else if (first->hand)
        hand.pointAt(*first->hand);
    if (!first->prompt.empty())
        music.playEffect(first->prompt, false);
    else if (!first->grab)
        music.playEffect(kTapHereLine, false);
    std::size_t last = std::size(kReminderWaits) - 1;
    remindersGiven_ = std::min(remindersGiven_ + 1, last);
    armReminder(kReminderWaits[remindersGiven_]);
}

void ActivityScene::addBurstParticles(int z) {
    // A ring of coloured stars around the deed that leaves it in sight: few and small enough that
    // a frame draws them cheaply, blended normally in colours that are never white, so where
    // stars overlap they stay stars instead of adding up to a white disc.
    auto burst = hd::ParticleSystem::createExplosion(100);
    burst->setName("burstParticles");
    burst->setRadialAccel(-460);
    burst->setRadialAccelVar(740);
    burst->setSpeed(250);
    burst->setSpeedVar(445);
    burst->setTangentialAccel(-460);
    burst->setLife(0.5f);
    burst->setLifeVar(0.5f);
    burst->setStartSize(40);
    burst->setStartSizeVar(15);
    burst->setEndSize(22);
    burst->setEndSizeVar(10);
    burst->setTexture("star.png");
    // Magenta to pink at birth, fading out as violet.
    burst->setStartColor({1, 0.3f, 0.9f, 0.85f});
    burst->setStartColorVar({0, 0.3f, 0.1f, 0.1f});
    burst->setEndColor({0.75f, 0.2f, 1, 0});
    burst->setEndColorVar({0.2f, 0.2f, 0, 0});
    burst->setBlendAdditive(false);
    burst->stop();
    burstParticles = add(std::move(burst), z);
}

void ActivityScene::addTouchParticles(int z) {
    auto sparkle = hd::ParticleSystem::createFromFile("particle_texture.plist");
    sparkle->setName("touchParticles");
    sparkle->setStartSize(20);
    sparkle->setStartSizeVar(5);
    sparkle->setEndSize(10);
    sparkle->stop();
    touchParticles = add(std::move(sparkle), z);
}

hd::Sprite* ActivityScene::addNode(const NodeRow& row) {
    hd::Node* parent = row.parent ? static_cast<hd::Node*>(*row.parent) : this;
    assert(parent && "a row's parent comes earlier in the table");
    hd::Sprite* sprite = parent->add(hd::Sprite::create({.picture = row.picture,
                                                         .position = row.position,
                                                         .anchor = row.anchorPoint,
                                                         .scale = row.scaling,
                                                         .name = row.name}),
                                     row.zOrder);
    if (row.rotation != 0)
        sprite->setRotation(row.rotation);
    if (row.start == StartState::Hidden)
        sprite->setVisible(false);
    else if (row.start == StartState::FadedOut)
        fadedOut(sprite);
    if (row.field)
        *row.field = sprite;
    return sprite;
}

std::string indexed(std::string name, int i) {
    // Appended: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
    return name.append("[").append(std::to_string(i)).append("]");
}

void ActivityScene::addNodes(std::initializer_list<NodeRow> rows) {
    for (const NodeRow& row : rows)
        addNode(row);
}

void ActivityScene::pulse(hd::Node* node) {
    music.scaleUpDown(node, 0.3f, 1.1f, 1.0f);
}

void ActivityScene::completion() {
    burstParticles->resetSystem();
    music.playEffect("sounds/completion.mp3", false);
}

void ActivityScene::playSelection() {
    music.playEffect("sounds/selection.mp3", false);
}

void ActivityScene::fadedOut(hd::Node* node) {
    node->runAction(hd::fadeOut(0));
}

void ActivityScene::runSteps(hd::Node* node, hd::Steps& steps) {
    node->runAction(steps.build());
}

NodeRow PointingHand::row(hd::Vec2 at) {
    rest_ = at;
    return ::row(&sprite_, "pointingHand", "Shoping/pointing-hand.png").at(at).z(20).hidden();
}

void PointingHand::bob(double seconds) {
    sprite_->runAction(hd::repeatForever(hd::easeExponentialInOut(
        hd::sequence(hd::moveBy(seconds, {0, -15}), hd::moveBy(seconds, {0, 15})))));
}

void PointingHand::swing(hd::Vec2 reach) {
    swings_ = true;
    const hd::Vec2 at = rest_;
    sprite_->runAction(hd::repeatForever(
        hd::sequence(hd::delayTime(0.1), hd::moveTo(0.4, {at.x - reach.x, at.y - reach.y}),
                     hd::delayTime(0.1), hd::moveTo(0.4, {at.x + reach.x, at.y + reach.y}))));
}

void PointingHand::pointAt(hd::Vec2 where) {
    endDrag();
    if (!swings_) {
        rest_ = where;
        sprite_->setPosition(where);
    }
    sprite_->setVisible(true);
}

void PointingHand::show() {
    sprite_->setVisible(true);
}

void PointingHand::showDrag(hd::Vec2 from, hd::Vec2 to) {
    assert(!swings_ && "a swinging hand stays at its one place");
    sprite_->stopActionsByTag(kDragHintTag);
    hd::Vec2 up{0, kFingertipBelowCentre};
    hd::Action* drag = sprite_->runAction(
        hd::sequence(hd::place({from.x + up.x, from.y + up.y}), hd::show(), hd::delayTime(0.4),
                     hd::easeCubicInOut(hd::moveTo(1.2, {to.x + up.x, to.y + up.y})),
                     hd::delayTime(0.5), hd::hide()));
    drag->setTag(kDragHintTag);
    dragging_ = true;
}

void PointingHand::endDrag() {
    if (!dragging_)
        return;
    dragging_ = false;
    sprite_->stopActionsByTag(kDragHintTag);
    sprite_->setVisible(false);
}

void PointingHand::park(std::optional<hd::Vec2> at) {
    endDrag();
    if (at) {
        sprite_->setPosition(*at);
        return;
    }
    switch (park_) {
    case Park::Hide:
        sprite_->setVisible(false);
        break;
    case Park::At:
        sprite_->setPosition(away_);
        break;
    case Park::Sideways:
        sprite_->setPosition({away_.x, rest_.y});
        break;
    }
}
