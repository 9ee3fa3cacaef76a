#include "scenes/GamePlaySceneShoping.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <string>

namespace {

const char* const kGoodPictures[] = {"Shoping/item1.png", "Shoping/item2.png", "Shoping/item3.png",
                                     "Shoping/item4.png"};
constexpr hd::Vec2 kShelfPositions[] = {{433, 325}, {407, 543}, {410, 476}, {407, 405}};
constexpr hd::Vec2 kTrolleyPositions[] = {{136, 173}, {81, 180}, {127, 161}, {80, 147}};
constexpr hd::Vec2 kHandPosition{690, 410};
constexpr std::size_t kPay = 4; // after the four goods
const std::string kSpeaking = "sounds/2nd-shoping/speaking/";

} // namespace

// The tables below, and the timelines, which are tables of beats (how long after the last one,
// and what), keep one row a line.
// clang-format off
void GamePlaySceneShoping::buildContent() {
    addSparkles(10);
    addNode(row(&background, "background", "Shoping/bg.png").anchor(0, 0));
    for (int i = 0; i < kGoods; ++i)
        addNode(row(&shelfItems[i], indexed("shelfItems", i), kGoodPictures[i]).at(kShelfPositions[i]).z(1));
    // The child starts small at the right edge and comes closer as it walks in.
    addNodes({
        row(&baby, "baby", "Shoping/baby.png").at(933, 463).z(2).scale(0.6f),
        row(&babyArm, "babyArm", "Shoping/babyArm.png").in(&baby).at(94, 198).z(4),
        row(&trolley, "trolley", "Shoping/troly.png").in(&baby).at(28, 63).z(3),
        row(&babyEye, "babyEye", "Shoping/babyEye.png").in(&baby).at(91, 339).z(3),
    });
    music.eyeBlink(babyEye, 0.07f);
    for (int i = 0; i < kGoods; ++i)
        addNode(row(&trolleyItems[i], indexed("trolleyItems", i), kGoodPictures[i]).in(&trolley).at(kTrolleyPositions[i]).z(1).fadedOut());
    addNodes({
        row(&trolleyFront, "trolleyFront", "Shoping/troly2.png").in(&trolley).at(136, 160).z(5),
        row(&mam, "mam", "Shoping/1.png").at(75, 431).z(2),
        row(&money, "money", "Shoping/mony.png").at(183, 380).z(3).fadedOut(),
        // Both bubbles grow out of their lower-right corner, next to the woman at the till.
        row(&paymentBubble, "paymentBubble", "Shoping/pop1.png").at(397, 318).z(10).anchor(1, 0).scale(0),
        row(&thankBubble, "thankBubble", "Shoping/pop2.png").at(397, 318).z(10).anchor(1, 0).scale(0),
        row(&basket, "basket", "Shoping/basket.png").at(86, 247).z(3).fadedOut(),
        hand.row(kHandPosition).rotated(90),
    });
    hand.swing({15, 0});
    // Every offered good under the finger is taken, so one touch may take two that overlap.
    std::vector<TouchTarget> targets;
    for (int i = 0; i < kGoods; ++i)
        targets.push_back({.node = shelfItems[i], .step = [this, i] { takeShelfItem(i); }, .pulse = shelfItems[i], .prompt = kSpeaking + "start.mp3"});
    targets.push_back({.node = baby, .step = [this] { pay(); }, .hand = kHandPosition, .prompt = kSpeaking + "payment.mp3"});
    setTouchTargets(std::move(targets), TouchRule::EveryStep);
}

void GamePlaySceneShoping::begin() {
    music.playEffect(kSpeaking + "start.mp3", false);
    // The walk-in runs beside this sequence, so the goods wake up 2.5 s after the fade-in.
    runSteps(baby, hd::Steps()
        .wait(0.5).on(baby, hd::together(hd::moveTo(1.7, {816, 380}), hd::scaleTo(1.7, 1.0f)))
        .wait(2.0).then([this] { for (int i = 0; i < kGoods; ++i) offer(i); }));
}

void GamePlaySceneShoping::takeShelfItem(int index) {
    playSelection();
    take(index);
    runSteps(shelfItems[index], hd::Steps()
        .step(hd::fadeOut(0.3)).then([this] { music.playEffect("sounds/2nd-shoping/select-pots.mp3", false); })
        .then([this] { completion(); ++state.goodsInTrolley; }).on(trolleyItems[index], hd::fadeIn(0.2))
        .wait(0.4).then([this] { tillCheck(); }));
}

void GamePlaySceneShoping::tillCheck() {
    // An earlier good's check can come round while the last one is still fading from the shelf;
    // the child only sets off once every good is in the trolley.
    for (int i = 0; i < kGoods; ++i)
        if (offered(i))
            return;
    if (state.paymentAsked || state.goodsInTrolley < kGoods)
        return;
    state.paymentAsked = true;
    baby->runAction(hd::moveTo(0.7, {588, 265}));
    // The woman at the till asks for payment; afterwards the child may be tapped to pay.
    runSteps(this, hd::Steps()
        .wait(1.0).on(paymentBubble, hd::scaleTo(0.5, 1.0f))
        .then([this] { music.playAnimation(mam, 3, "Shoping/", 0.4f, 10, false); })
        .then([this] { music.playEffect(kSpeaking + "payment.mp3", false); })
        .wait(2.0).on(paymentBubble, hd::scaleTo(0.4, 0.0f)).then([this] { offer(kPay); }));
}

void GamePlaySceneShoping::pay() {
    playSelection();
    take(kPay);
    runSteps(money, hd::Steps()
        .wait(0.1).step(hd::fadeIn(0.3)).on(thankBubble, hd::scaleTo(0.5, 1.0f))
        .then([this] { music.playEffect(kSpeaking + "thank.mp3", false); }).on(basket, hd::fadeIn(0.2))
        // The goods are in the basket now.
        .together(trolleyItems, [] { return hd::fadeOut(0.05); })
        .wait(1.2).on(thankBubble, hd::scaleTo(0.3, 0.0f)).then([this] { completion(); pulse(nextItem); })
        .on(money, hd::fadeOut(0.1)));
}
// clang-format on
