#include "scenes/GamePlaySceneShoping.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <algorithm>
#include <string>

namespace {

hd::Sprite* addSprite(hd::Node* parent, const hd::SpriteDef& def, int z) {
    return parent->add(hd::Sprite::create(def), z);
}

// Present but fully transparent until something fades it in.
void fadedOut(hd::Node* node) {
    node->runAction(hd::fadeOut(0));
}

const char* const kGoodPictures[] = {"Shoping/item1.png", "Shoping/item2.png", "Shoping/item3.png",
                                     "Shoping/item4.png"};
constexpr hd::Vec2 kShelfPositions[] = {{433, 325}, {407, 543}, {410, 476}, {407, 405}};
constexpr hd::Vec2 kTrolleyPositions[] = {{136, 173}, {81, 180}, {127, 161}, {80, 147}};

constexpr hd::Vec2 kHandPosition{690, 410};
constexpr float kHandSwing = 15;

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneShoping::createScene() {
    return sceneWith<GamePlaySceneShoping>();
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

    background = addSprite(
        this,
        {.picture = "Shoping/bg.png", .position = {0, 0}, .anchor = {0, 0}, .name = "background"},
        0);
    for (int i = 0; i < kGoods; ++i) {
        shelfItems[i] = addSprite(this,
                                  {.picture = kGoodPictures[i],
                                   .position = kShelfPositions[i],
                                   .name = "shelfItems[" + std::to_string(i) + "]"},
                                  1);
    }

    // The child starts small at the right edge and comes closer as it walks in.
    baby = addSprite(
        this,
        {.picture = "Shoping/baby.png", .position = {933, 463}, .scale = 0.6f, .name = "baby"}, 2);
    babyArm = addSprite(
        baby, {.picture = "Shoping/babyArm.png", .position = {94, 198}, .name = "babyArm"}, 4);
    trolley = addSprite(
        baby, {.picture = "Shoping/troly.png", .position = {28, 63}, .name = "trolley"}, 3);
    babyEye = addSprite(
        baby, {.picture = "Shoping/babyEye.png", .position = {91, 339}, .name = "babyEye"}, 3);
    music.eyeBlink(babyEye, 0.07f);
    for (int i = 0; i < kGoods; ++i) {
        trolleyItems[i] = addSprite(trolley,
                                    {.picture = kGoodPictures[i],
                                     .position = kTrolleyPositions[i],
                                     .name = "trolleyItems[" + std::to_string(i) + "]"},
                                    1);
        fadedOut(trolleyItems[i]);
    }
    trolleyFront = addSprite(
        trolley, {.picture = "Shoping/troly2.png", .position = {136, 160}, .name = "trolleyFront"},
        5);

    mam = addSprite(this, {.picture = "Shoping/1.png", .position = {75, 431}, .name = "mam"}, 2);
    money = addSprite(this,
                      {.picture = "Shoping/mony.png", .position = {183, 380}, .name = "money"}, 3);
    fadedOut(money);
    // Both bubbles grow out of their lower-right corner, next to the woman at the till.
    paymentBubble = addSprite(this,
                              {.picture = "Shoping/pop1.png",
                               .position = {397, 318},
                               .anchor = {1, 0},
                               .scale = 0,
                               .name = "paymentBubble"},
                              10);
    thankBubble = addSprite(this,
                            {.picture = "Shoping/pop2.png",
                             .position = {397, 318},
                             .anchor = {1, 0},
                             .scale = 0,
                             .name = "thankBubble"},
                            10);
    basket = addSprite(
        this, {.picture = "Shoping/basket.png", .position = {86, 247}, .name = "basket"}, 3);
    fadedOut(basket);

    pointingHand = addSprite(
        this,
        {.picture = "Shoping/pointing-hand.png", .position = kHandPosition, .name = "pointingHand"},
        20);
    pointingHand->setRotation(90);
    pointingHand->setVisible(false);
    pointingHand->runAction(hd::repeatForever(hd::sequence(
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x - kHandSwing, kHandPosition.y}),
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x + kHandSwing, kHandPosition.y}))));
}

void GamePlaySceneShoping::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect("sounds/2nd-shoping/speaking/start.mp3", false);
    // The walk-in runs beside this sequence, so the goods wake up 2.5 s after the fade-in.
    baby->runAction(hd::sequence(hd::delayTime(0.5), hd::callFunc([this] {
                                     baby->runAction(hd::moveTo(1.7, {816, 380}));
                                     baby->runAction(hd::scaleTo(1.7, 1.0f));
                                 }),
                                 hd::delayTime(2.0), hd::callFunc([this] {
                                     for (int i = 0; i < kGoods; ++i) {
                                         music.scaleUpDown(shelfItems[i], 0.3f, 1.1f, 1.0f);
                                         shelfItemReady[i] = true;
                                     }
                                 })));
}

bool GamePlaySceneShoping::onTouchBegan(const hd::Touch& touch) {
    hd::Vec2 point = convertToNodeSpace(touch.location);
    // Every ready good under the finger is taken, so one touch may take two that overlap.
    for (int i = 0; i < kGoods; ++i) {
        if (shelfItemReady[i] && shelfItems[i]->boundingBox().contains(point))
            takeShelfItem(i);
    }
    if (payReady && baby->boundingBox().contains(point))
        pay();
    return false;
}

void GamePlaySceneShoping::takeShelfItem(int index) {
    music.playEffect("sounds/selection.mp3", false);
    shelfItemReady[index] = false;
    hd::Sprite* item = shelfItems[index];
    item->stopAllActions();
    item->runAction(hd::sequence(hd::fadeOut(0.3), hd::callFunc([this, index] { arrival(index); }),
                                 hd::delayTime(0.4), hd::callFunc([this] { tillCheck(); })));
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
    runAction(hd::sequence(hd::delayTime(1.0), hd::callFunc([this] {
                               paymentBubble->runAction(hd::scaleTo(0.5, 1.0f));
                               music.playAnimation(mam, 3, "Shoping/", 0.4f, 10, false);
                               music.playEffect("sounds/2nd-shoping/speaking/payment.mp3", false);
                           }),
                           hd::delayTime(2.0), hd::callFunc([this] {
                               paymentBubble->runAction(hd::scaleTo(0.4, 0.0f));
                               payReady = true;
                               pointingHand->setVisible(true);
                           })));
}

void GamePlaySceneShoping::pay() {
    music.playEffect("sounds/selection.mp3", false);
    payReady = false;
    pointingHand->setVisible(false);
    money->runAction(hd::sequence(hd::delayTime(0.1), hd::fadeIn(0.3),
                                  hd::callFunc([this] { thanks(); }), hd::delayTime(1.2),
                                  hd::callFunc([this] { done(); })));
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
    music.scaleUpDown(nextItem, 0.3f, 1.1f, 1.0f);
}

void GamePlaySceneShoping::completion() {
    burstParticles->resetSystem();
    music.playEffect("sounds/completion.mp3", false);
}
