#include "promo/exitMenu.h"

#include "promo/loadAd.h"

#include "engine/actions.h"
#include "engine/app.h"
#include "engine/director.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/store.h"

namespace {

const char* const kTag = "exitMenu";
// Keys are heard in this order among fixed-priority listeners, wherever the popup sits.
constexpr int kKeyPriority = 3;
// The dimming node and the popup draw above every scene node left at global z-order 0.
constexpr float kPopupGlobalZ = 2;
constexpr double kTouchLockSeconds = 1.0;
constexpr double kTouchStateDelay = 1.5;
constexpr double kExitVisibleDelay = 0.1;

hd::KeyValueStore& store() {
    return hd::defaultStore();
}

} // namespace

std::unique_ptr<exitMenu> exitMenu::createExitMenu(hd::Menu* menu, hd::Layer* layer) {
    auto popup = std::make_unique<exitMenu>();
    if (!popup->init(menu, layer))
        return nullptr;
    return popup;
}

std::unique_ptr<exitMenu> exitMenu::create(hd::Menu* menu, hd::Layer* layer) {
    return createExitMenu(menu, layer);
}

exitMenu::~exitMenu() {
    // The key listener has a fixed priority and would otherwise hear keys for a popup
    // that is gone; the touch listener goes with the node anyway.
    if (keyListener)
        hd::Director::instance().eventDispatcher().removeListener(keyListener);
}

void exitMenu::onEnterTransitionDidFinish() {
    hd::Layer::onEnterTransitionDidFinish();
}

bool exitMenu::init(hd::Menu* menu, hd::Layer* layer) {
    setName("exitMenu");
    HD_LOGD(kTag, "EM 1");
    hostMenu = menu;
    hostLayer = layer;
    HD_LOGD(kTag, "EM 2");
    HD_LOGD(kTag, "EM 3");

    onMainMenu = store().getBool("isOnMain", false);
    bool onLoading = store().getBool("isOnLoading", false);
    HD_LOGD(kTag, "EM 4");
    exitImageReady = store().getBool("downloadExitImageComplete", false);
    HD_LOGD(kTag, "EM 5");

    // The popup never claims a touch, so the scene's own listeners still receive it.
    touchListener = hd::Director::instance().eventDispatcher().addTouchListener(
        {.onBegan = [this](const hd::Touch& touch) { return onTouchBegan(touch); },
         .swallow = true},
        this);
    HD_LOGD(kTag, "EM 6");
    if (onMainMenu || onLoading)
        HD_LOGD(kTag, "EM 7");
    HD_LOGD(kTag, "EM 8");
    touchLocked = true;
    HD_LOGD(kTag, "EM 9");
    runAction(hd::sequence(hd::delayTime(kTouchLockSeconds),
                           hd::callFunc([this] { touchLocked = false; })));

    HD_LOGD(kTag, "EM 10");
    store().getString("rulesExitMetaResponce");
    HD_LOGD(kTag, "EM 11");

    if (!exitImageReady) {
        HD_LOGD(kTag, "EM 13");
        loadDefault();
        HD_LOGD(kTag, "EM 14");
    } else {
        // Nothing in the game fills the popup from a downloaded picture, and an empty popup
        // would leave the Back key dead, so the default popup is built here too.
        HD_LOGD(kTag, "EM 12");
        loadDefault();
    }
    return true;
}

void exitMenu::loadDefault() {
    if (!onMainMenu)
        store().setBool("touchState", true);
    HD_LOGD(kTag, "EM 50");
    touchLocked = false;
    popupShown = false;

    // Tied to the popup as its owner as well, so it can never outlive it.
    keyListener = hd::Director::instance().eventDispatcher().addKeyListener(
        {.onReleased = [this](hd::KeyCode key) { onKeyReleased(key); }}, kKeyPriority, this);
    HD_LOGD(kTag, "EM 51");

    auto dim = hd::loadLayout("Armatures/black.csb");
    dim->setName("dimNode");
    dim->setPosition({480, 320});
    dim->setAnchorPoint({0.5f, 0.5f});
    dim->setGlobalZOrder(kPopupGlobalZ);
    dim->setVisible(false);
    dimNode = addChild(std::move(dim), 0);
    HD_LOGD(kTag, "EM 52");

    auto popup = hd::loadLayout("exitMenu.csb");
    popup->setName("popupNode");
    popup->setPosition({480, 320});
    popup->setAnchorPoint({0.5f, 0.5f});
    popup->setGlobalZOrder(kPopupGlobalZ);
    popupNode = addChild(std::move(popup), 0);
    HD_LOGD(kTag, "EM 53");

    popupTimeline = hd::runTimeline(popupNode, hd::loadTimeline("exitMenu.csb"));
    popupTimeline->gotoFrameAndPause(0);
    HD_LOGD(kTag, "EM 54");

    textNode = popupNode->getChildByName("text");
    yesNode = textNode ? textNode->getChildByName("yes") : nullptr;
    noNode = textNode ? textNode->getChildByName("no") : nullptr;
    if (!yesNode || !noNode)
        HD_LOGE(kTag, "exitMenu.csb lacks text/yes or text/no; the popup cannot be answered");
    HD_LOGD(kTag, "EM 55");
}

bool exitMenu::isOpenOn(const hd::Node* layer) {
    auto* popup =
        layer ? dynamic_cast<const exitMenu*>(layer->getChildByName("exitMenu")) : nullptr;
    return popup && popup->popupShown;
}

std::vector<const hd::Node*> exitMenu::answersOn(const hd::Node* layer) {
    auto* popup =
        layer ? dynamic_cast<const exitMenu*>(layer->getChildByName("exitMenu")) : nullptr;
    if (!popup || !popup->popupShown || !popup->yesNode || !popup->noNode)
        return {};
    return {popup->noNode, popup->yesNode};
}

void exitMenu::enableHostMenu() {
    // Back may come while the ad loading screen still covers the scene: its end gives the menu
    // back, not the popup.
    if (hostMenu && !loadAd::isCoverUpOn(hostLayer))
        hostMenu->setEnabled(true);
}

void exitMenu::onKeyReleased(hd::KeyCode key) {
    if (key != hd::KeyCode::Back)
        return;
    if (popupShown)
        closeByKey();
    else
        open();
}

void exitMenu::open() {
    popupShown = true;
    store().setBool("touchState", false);
    popupTimeline->play("exitIn");
    dimNode->setVisible(true);
    store().setBool("exitVisible", true);
    if (hostMenu)
        hostMenu->setEnabled(false);
}

void exitMenu::beginClose() {
    popupShown = false;
    runAction(hd::sequence(hd::delayTime(kTouchStateDelay),
                           hd::callFunc([] { store().setBool("touchState", true); })));
    popupTimeline->play("exitOut");
    dimNode->setVisible(false);
}

void exitMenu::closeByKey() {
    beginClose();
    store().setBool("exitVisible", false);
    runAction(hd::sequence(hd::delayTime(kExitVisibleDelay),
                           hd::callFunc([] { store().setBool("exitVisible", false); })));
    enableHostMenu();
}

void exitMenu::closeByNo() {
    beginClose();
    runAction(hd::sequence(hd::delayTime(kExitVisibleDelay),
                           hd::callFunc([] { store().setBool("exitVisible", false); })));
    enableHostMenu();
}

void exitMenu::quit() {
    // Delayed writes of an earlier close must not land after the last one.
    stopAllActions();
    store().setBool("exitVisible", false);
    hd::endProcess(0);
}

bool exitMenu::onTouchBegan(const hd::Touch& touch) {
    // While the popup is closed or closing, "yes" and "no" may still cross the screen
    // on their way out, so only an open popup answers touches.
    if (touchLocked || !popupShown || !textNode || !yesNode || !noNode)
        return false;
    hd::Vec2 local = textNode->convertToNodeSpace(touch.location);
    if (noNode->boundingBox().contains(local))
        closeByNo();
    else if (yesNode->boundingBox().contains(local))
        quit();
    return false;
}
