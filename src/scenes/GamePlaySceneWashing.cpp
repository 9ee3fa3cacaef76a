#include "scenes/GamePlaySceneWashing.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"

#include <string>

namespace {

constexpr hd::Vec2 kHandAtBottle{862, 380};
constexpr hd::Vec2 kHandAtTap{630, 338};
constexpr hd::Vec2 kHandAtDish{502, 221};
constexpr hd::Vec2 kHandAway{-300, 200}; // off screen; the hand bobs on there

// The dirty dishes stand on the counter either side of the sink, never in it, so that each is
// seen going into the sink: a front and a back row on each side, the dish whose turn comes first
// in front, so the dish that pulses is never behind another.
constexpr hd::Vec2 kTableItemAt[] = {{742, 141}, {302, 146}, {304, 176}, {722, 176}, {772, 181}};
constexpr int kTableItemZ[] = {8, 8, 7, 7, 6};
constexpr hd::Vec2 kBasketItemAt{115, 72};
constexpr hd::Vec2 kWashItemAt{500, 123};
constexpr hd::Vec2 kBottleHome{861, 201};
constexpr hd::Vec2 kBottleOverSink{640, 290};
constexpr float kBottleTilt = -75;
// Every drop leaves the bottle's mouth and falls 170 units into the sink.
constexpr hd::Vec2 kDropTop{540, 290};
constexpr hd::Vec2 kDropBottom{540, 120};

// The targets: the five dishes on the table, the bottle, the tap, the five dishes at the sink.
constexpr std::size_t kTableItem = 0, kBottle = 5, kTap = 6, kWashItem = 7;

const std::string kSounds = "sounds/7th-Scene/";

} // namespace

void GamePlaySceneWashing::buildContent() {
    addSparkles(10);
    const std::string w = "Washing/";
    // clang-format off
    addNodes({
        row(&background, "background", w + "bg.png").anchor(0, 0),
        hand.row(kHandAtBottle),
        row(&basket, "basket", w + "basket1.png").at(141, 154).z(10),
        row(&basketFront, "basketFront", w + "basket2.png").in(&basket).at(115, 72).z(5),
        row(&baby, "baby", w + "baby/baby.png").at(626, 280).z(1),
        row(&babyEye, "babyEye", w + "baby/babyEye.png").at(571, 427).z(2),
        // The scrubbing arm swings about its shoulder.
        row(&babyLeftArm, "babyLeftArm", w + "baby/babyArmLeft1.png").at(430, 228).z(11).anchor(0.2f, 0.7f),
        row(&babyRightArm, "babyRightArm", w + "baby/babyArmRight.png").at(610, 217).z(10),
        row(&table, "table", w + "table.png").at(488, 89).z(3),
        row(&sink, "sink", w + "animation/sink.png").at(508, 180).z(5),
        row(&water1, "water1", w + "animation/water1.png").at(546, 148).z(12).hidden(),
        row(&waterGroup, "waterGroup", w + "animation/waterGrop.png").at(492, 82).z(14).hidden(),
        row(&water2, "water2", w + "animation/water2.png").at(502, 120).z(13).hidden(),
        row(&tableUpper, "tableUpper", w + "animation/table_uper.png").at(488, 70).z(15),
        row(&bottle, "bottle", w + "bottle.png").at(kBottleHome).z(20),
        row(&liquidDrop, "liquidDrop", w + "water-drop.png").at(kDropTop).z(11).hidden(),
    });
    hand.bob(1.0);
    hand.parkAt(kHandAway);
    music.eyeBlink(babyEye, 0.07f);
    for (int k = 0; k < kDishes; ++k)
        addDish(k);
    std::vector<TouchTarget> targets;
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({.node = tableItems[k], .step = [this] { takeDish(); }, .pulse = tableItems[k], .prompt = kSounds + "speaking/start.mp3"});
    targets.push_back({.node = bottle, .step = [this] { pourLiquid(); }, .hand = kHandAtBottle, .prompt = kSounds + "speaking/liquid.mp3"});
    targets.push_back({.node = sink, .step = [this] { rinse(); }, .hand = kHandAtTap, .prompt = kSounds + "speaking/tab.mp3"});
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({.node = washItems[k], .step = [this] { putAway(); }, .pulse = washItems[k], .hand = kHandAtDish});
    setTouchTargets(std::move(targets));
}

void GamePlaySceneWashing::addDish(int k) {
    const std::string number = std::to_string(k + 1);
    const std::string clean = "Washing/HandItem/hItem" + number + ".png";
    addNode(row(&tableItems[k], indexed("tableItems", k), "Washing/tItem" + number + ".png").at(kTableItemAt[k]).z(kTableItemZ[k]));
    // Under the basket's front, which is drawn over it.
    addNode(row(&basketItems[k], indexed("basketItems", k), clean).in(&basket).at(kBasketItemAt).z(3).fadedOut());
    hd::Sprite* dish = addNode(row(&washItems[k], indexed("washItems", k), clean).at(kWashItemAt).z(9).hidden());
    const hd::Vec2 centre{dish->contentSize().width / 2, dish->contentSize().height / 2};
    addNode(row(&dustOverlays[k], indexed("dustOverlays", k), "Washing/HandItem/hItemDust" + number + ".png").in(&washItems[k]).at(centre).z(2));
    addNode(row(&foamOverlays[k], indexed("foamOverlays", k), "Washing/animation/4.png").in(&washItems[k]).at(centre).z(4).fadedOut());
}

// The timelines are tables of beats, one a line: how long after the last one, and what.
void GamePlaySceneWashing::begin() {
    music.playEffect(kSounds + "speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(0.5).then([this] { offer(kTableItem + currentItem); }));
}

void GamePlaySceneWashing::takeDish() {
    const int k = currentItem;
    playSelection();
    take(kTableItem + k);
    runSteps(tableItems[k], hd::Steps()
        .step(hd::fadeOut(0.3)).then([this, k] { washItems[k]->setVisible(true); burstParticles->resetSystem(); })
        .wait(0.5).then([this] { music.playEffect(kSounds + "speaking/liquid.mp3", false); offer(kBottle); }));
}

void GamePlaySceneWashing::pourLiquid() {
    const int k = currentItem;
    playSelection();
    take(kBottle);
    // The pouring runs beside this timeline; the scrubbing starts 6.9 s after the tap and ends
    // 4 s later.
    runSteps(bottle, hd::Steps()
        .wait(0.2).on(bottle, shampooMovement())
        .wait(6.7).then([this] { music.playEffect(kSounds + "speaking/sponge.mp3", false); })
        .then([this] { music.playAnimation(babyLeftArm, 3, "Washing/baby/babyArmLeft", 0.9f, 5, false); })
        .then([this] { music.playEffect(kSounds + "sponge.mp3", true); }).on(foamOverlays[k], hd::fadeIn(4))
        .wait(4).then([this] { music.stopAllEffect(); babyLeftArm->stopAllActions(); offer(kTap); })
        .then([this] { music.playEffect(kSounds + "speaking/tab.mp3", false); }).on(dustOverlays[k], hd::fadeOut(0.2)));
}

hd::ActionPtr GamePlaySceneWashing::shampooMovement() {
    // The fall belongs to the drop's own cycle, so it always ends before the drop goes back to the
    // mouth: every drop starts at the top. 0.8 s a drop, stopped after 4 s: five drops.
    hd::Steps drip;
    drip.step(hd::place(kDropTop)).wait(0.1).then([this] { music.playEffect(kSounds + "drop-sound.mp3", false); });
    return hd::Steps()
        .wait(0.2).step(hd::moveTo(0.8, kBottleOverSink)).step(hd::rotateTo(0.5, kBottleTilt))
        .wait(0.1).then([this] { liquidDrop->setVisible(true); })
        .on(liquidDrop, hd::repeatForever(drip.step(hd::moveTo(0.7, kDropBottom)).build()))
        .wait(4).then([this] { liquidDrop->setVisible(false); liquidDrop->stopAllActions(); })
        .step(hd::rotateTo(0.3, 0))
        .wait(0.1).then([this] { completion(); }).step(hd::moveTo(0.8, kBottleHome))
        .build();
}

void GamePlaySceneWashing::rinse() {
    const int k = currentItem;
    playSelection();
    take(kTap);
    music.playEffect(kSounds + "tap.mp3", true);
    water1->setVisible(true);
    water2->setVisible(true);
    // The soapy water fills the basin while the tap runs and goes with the rest of the water.
    waterGroup->setOpacity(0);
    waterGroup->setVisible(true);
    waterGroup->runAction(hd::fadeIn(1.5));
    runSteps(foamOverlays[k], hd::Steps()
        .step(hd::fadeOut(3)).then([this] {
            music.stopAllEffect();
            for (hd::Sprite* water : {water1, water2, waterGroup})
                water->setVisible(false);
            burstParticles->resetSystem();
        })
        .wait(0.3).then([this, k] { offer(kWashItem + k); }));
}

void GamePlaySceneWashing::putAway() {
    const int k = currentItem;
    playSelection();
    take(kWashItem + k);
    runSteps(washItems[k], hd::Steps()
        .step(hd::fadeOut(0.3)).on(basketItems[k], hd::fadeIn(0.2))
        .wait(0.6).then([this] { nextDish(); }));
}
// clang-format on

void GamePlaySceneWashing::nextDish() {
    // The dishes go strictly in order, so every later one is still to be washed.
    if (currentItem + 1 < kDishes) {
        ++currentItem;
        offer(kTableItem + currentItem);
        return;
    }
    burstParticles->resetSystem();
    pulse(nextItem);
}
