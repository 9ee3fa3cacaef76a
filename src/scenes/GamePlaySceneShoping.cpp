#include "scenes/GamePlaySceneShoping.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kGoodPictures[] = {"Shoping/item1.png", "Shoping/item2.png", "Shoping/item3.png",
                                     "Shoping/item4.png"};
constexpr hd::Vec2 kShelfPositions[] = {{433, 325}, {407, 543}, {410, 476}, {407, 405}};
constexpr hd::Vec2 kTrolleyPositions[] = {{136, 173}, {81, 180}, {127, 161}, {80, 147}};

constexpr hd::Vec2 kHandPosition{690, 410};
constexpr float kHandSwing = 15;

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneShoping::createScene() {
    return buildChainScene<GamePlaySceneShoping>();
}

void GamePlaySceneShoping::resetState() {
    shelfItemReady.fill(false);
    payReady = false;
    paymentAsked = false;
    goodsInTrolley = 0;
}

void GamePlaySceneShoping::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNode({&background, "background", "Shoping/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}});
    for (int i = 0; i < kGoods; ++i)
        addNode({&shelfItems[i], "shelfItems[" + std::to_string(i) + "]", kGoodPictures[i], nullptr,
                 kShelfPositions[i], 1});
    // The child starts small at the right edge and comes closer as it walks in.
    addNodes({
        {&baby, "baby", "Shoping/baby.png", nullptr, {933, 463}, 2, S::Shown, {0.5f, 0.5f}, 0.6f},
        {&babyArm, "babyArm", "Shoping/babyArm.png", &baby, {94, 198}, 4},
        {&trolley, "trolley", "Shoping/troly.png", &baby, {28, 63}, 3},
        {&babyEye, "babyEye", "Shoping/babyEye.png", &baby, {91, 339}, 3},
    });
    music.eyeBlink(babyEye, 0.07f);
    for (int i = 0; i < kGoods; ++i)
        addNode({&trolleyItems[i], "trolleyItems[" + std::to_string(i) + "]", kGoodPictures[i],
                 &trolley, kTrolleyPositions[i], 1, S::FadedOut});
    addNodes({
        {&trolleyFront, "trolleyFront", "Shoping/troly2.png", &trolley, {136, 160}, 5},
        {&mam, "mam", "Shoping/1.png", nullptr, {75, 431}, 2},
        {&money, "money", "Shoping/mony.png", nullptr, {183, 380}, 3, S::FadedOut},
        // Both bubbles grow out of their lower-right corner, next to the woman at the till.
        {&paymentBubble,
         "paymentBubble",
         "Shoping/pop1.png",
         nullptr,
         {397, 318},
         10,
         S::Shown,
         {1, 0},
         0},
        {&thankBubble,
         "thankBubble",
         "Shoping/pop2.png",
         nullptr,
         {397, 318},
         10,
         S::Shown,
         {1, 0},
         0},
        {&basket, "basket", "Shoping/basket.png", nullptr, {86, 247}, 3, S::FadedOut},
        {&pointingHand,
         "pointingHand",
         "Shoping/pointing-hand.png",
         nullptr,
         kHandPosition,
         20,
         S::Hidden,
         {0.5f, 0.5f},
         1,
         90},
    });
    pointingHand->runAction(hd::repeatForever(hd::sequence(
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x - kHandSwing, kHandPosition.y}),
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x + kHandSwing, kHandPosition.y}))));

    // Every ready good under the finger is taken, so one touch may take two that overlap.
    std::vector<LegacyTarget> targets;
    for (int i = 0; i < kGoods; ++i)
        targets.push_back({shelfItems[i], &shelfItemReady[i], [this, i] { takeShelfItem(i); }});
    targets.push_back({baby, &payReady, [this] { pay(); }});
    setTouchTargets(std::move(targets));
}

void GamePlaySceneShoping::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect("sounds/2nd-shoping/speaking/start.mp3", false);
    // The walk-in runs beside this sequence, so the goods wake up 2.5 s after the fade-in.
    runSteps(baby, hd::Steps()
                       .wait(0.5)
                       .then([this] {
                           baby->runAction(hd::moveTo(1.7, {816, 380}));
                           baby->runAction(hd::scaleTo(1.7, 1.0f));
                       })
                       .wait(2.0)
                       .then([this] {
                           for (int i = 0; i < kGoods; ++i) {
                               pulse(shelfItems[i]);
                               shelfItemReady[i] = true;
                           }
                       }));
}

void GamePlaySceneShoping::takeShelfItem(int index) {
    playSelection();
    shelfItemReady[index] = false;
    hd::Sprite* item = shelfItems[index];
    item->stopAllActions();
    runSteps(item, hd::Steps()
                       .step(hd::fadeOut(0.3))
                       .then([this, index] { arrival(index); })
                       .wait(0.4)
                       .then([this] { tillCheck(); }));
}

void GamePlaySceneShoping::arrival(int index) {
    music.playEffect("sounds/2nd-shoping/select-pots.mp3", false);
    trolleyItems[index]->runAction(hd::fadeIn(0.2));
    completion();
    ++goodsInTrolley;
}

void GamePlaySceneShoping::tillCheck() {
    bool anyReady =
        std::any_of(shelfItemReady.begin(), shelfItemReady.end(), [](bool r) { return r; });
    // An earlier good's check can come round while the last one is still fading from the shelf;
    // the child only sets off once every good is in the trolley.
    if (anyReady || paymentAsked || goodsInTrolley < kGoods)
        return;
    paymentAsked = true;
    baby->runAction(hd::moveTo(0.7, {588, 265}));
    mamSpeaking();
}

void GamePlaySceneShoping::mamSpeaking() {
    runSteps(this, hd::Steps()
                       .wait(1.0)
                       .then([this] {
                           paymentBubble->runAction(hd::scaleTo(0.5, 1.0f));
                           music.playAnimation(mam, 3, "Shoping/", 0.4f, 10, false);
                           music.playEffect("sounds/2nd-shoping/speaking/payment.mp3", false);
                       })
                       .wait(2.0)
                       .then([this] {
                           paymentBubble->runAction(hd::scaleTo(0.4, 0.0f));
                           payReady = true;
                           pointingHand->setVisible(true);
                       }));
}

void GamePlaySceneShoping::pay() {
    playSelection();
    payReady = false;
    pointingHand->setVisible(false);
    runSteps(money, hd::Steps()
                        .wait(0.1)
                        .step(hd::fadeIn(0.3))
                        .then([this] { thanks(); })
                        .wait(1.2)
                        .then([this] { done(); }));
}

void GamePlaySceneShoping::thanks() {
    thankBubble->runAction(hd::scaleTo(0.5, 1.0f));
    music.playEffect("sounds/2nd-shoping/speaking/thank.mp3", false);
    basket->runAction(hd::fadeIn(0.2));
    // The goods are in the basket now.
    for (hd::Sprite* item : trolleyItems)
        item->runAction(hd::fadeOut(0.05));
}

void GamePlaySceneShoping::done() {
    thankBubble->runAction(hd::scaleTo(0.3, 0.0f));
    completion();
    money->runAction(hd::fadeOut(0.1));
    pulse(nextItem);
}
