#include "scenes/GamePlaySceneWashing.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr hd::Vec2 kHandAtBottle{862, 380};
constexpr hd::Vec2 kHandAtTap{630, 338};
constexpr hd::Vec2 kHandAtDish{502, 221};
constexpr hd::Vec2 kHandAway{-300, 200}; // off screen; the hand bobs on there

constexpr hd::Vec2 kBottleHome{861, 201};
constexpr hd::Vec2 kBottleOverSink{640, 290};
constexpr float kBottleTilt = -75;

// Every drop leaves the bottle's mouth and falls 170 units into the sink.
constexpr hd::Vec2 kDropTop{540, 290};
constexpr hd::Vec2 kDropBottom{540, 120};

const std::string kSounds = "sounds/7th-Scene/";

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneWashing::createScene() {
    return buildChainScene<GamePlaySceneWashing>();
}

void GamePlaySceneWashing::resetState() {
    currentItem = 0;
    tableItemReady.fill(false);
    washItemReady.fill(false);
    // Every dish waits for the basket until it has been put there.
    itemPending.fill(true);
    bottleReady = false;
    tapReady = false;
}

void GamePlaySceneWashing::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNodes({
        {&background, "background", "Washing/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&pointingHand, "pointingHand", "Shoping/pointing-hand.png", nullptr, kHandAtBottle, 20,
         S::Hidden},
        {&basket, "basket", "Washing/basket1.png", nullptr, {141, 154}, 10},
        {&basketFront, "basketFront", "Washing/basket2.png", &basket, {115, 72}, 5},
        {&baby, "baby", "Washing/baby/baby.png", nullptr, {626, 280}, 1},
        {&babyEye, "babyEye", "Washing/baby/babyEye.png", nullptr, {571, 427}, 2},
        // The scrubbing arm swings about its shoulder.
        {&babyLeftArm,
         "babyLeftArm",
         "Washing/baby/babyArmLeft1.png",
         nullptr,
         {430, 228},
         11,
         S::Shown,
         {0.2f, 0.7f}},
        {&babyRightArm, "babyRightArm", "Washing/baby/babyArmRight.png", nullptr, {610, 217}, 10},
        {&table, "table", "Washing/table.png", nullptr, {488, 89}, 3},
        {&sink, "sink", "Washing/animation/sink.png", nullptr, {508, 180}, 5},
        {&water1, "water1", "Washing/animation/water1.png", nullptr, {546, 148}, 12, S::Hidden},
        {&waterGroup,
         "waterGroup",
         "Washing/animation/waterGrop.png",
         nullptr,
         {492, 82},
         14,
         S::Hidden},
        {&water2, "water2", "Washing/animation/water2.png", nullptr, {502, 120}, 13, S::Hidden},
        {&tableUpper, "tableUpper", "Washing/animation/table_uper.png", nullptr, {488, 70}, 15},
        {&bottle, "bottle", "Washing/bottle.png", nullptr, kBottleHome, 20},
        {&liquidDrop, "liquidDrop", "Washing/water-drop.png", nullptr, kDropTop, 11, S::Hidden},
    });
    bobPointingHand(pointingHand, 1.0);
    music.eyeBlink(babyEye, 0.07f);
    for (int k = 0; k < kDishes; ++k)
        addDish(k);

    // Only the flags of the dish in hand are ever raised, and at most one flag at a time, so one
    // touch runs one step at most.
    std::vector<LegacyTarget> targets;
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({tableItems[k], &tableItemReady[k], [this] { takeDish(); }});
    targets.push_back({bottle, &bottleReady, [this] { pourLiquid(); }});
    targets.push_back({sink, &tapReady, [this] { rinse(); }});
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({washItems[k], &washItemReady[k], [this] { putAway(); }});
    setTouchTargets(std::move(targets));
}

void GamePlaySceneWashing::addDish(int k) {
    using S = StartState;
    const std::string number = std::to_string(k + 1);
    // Appended: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
    const std::string index = std::string("[").append(std::to_string(k)).append("]");
    const std::string clean = "Washing/HandItem/hItem" + number + ".png";
    addNode({&tableItems[k], "tableItems" + index, "Washing/tItem" + number + ".png", nullptr,
             tableItemPositions[k], 6});
    // Under the basket's front, which is drawn over it.
    addNode({&basketItems[k], "basketItems" + index, clean, &basket, basketItemPositions[k], 3,
             S::FadedOut});
    hd::Sprite* dish = addNode(
        {&washItems[k], "washItems" + index, clean, nullptr, washItemPositions[k], 9, S::Hidden});
    const hd::Vec2 centre{dish->contentSize().width / 2, dish->contentSize().height / 2};
    addNodes({
        {&dustOverlays[k], "dustOverlays" + index, "Washing/HandItem/hItemDust" + number + ".png",
         &washItems[k], centre, 2},
        {&foamOverlays[k], "foamOverlays" + index, "Washing/animation/4.png", &washItems[k], centre,
         4, S::FadedOut},
    });
}

void GamePlaySceneWashing::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect(kSounds + "speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(0.5).then([this] { offerDish(); }));
}

void GamePlaySceneWashing::offerDish() {
    pulse(tableItems[currentItem]);
    tableItemReady[currentItem] = true;
}

void GamePlaySceneWashing::takeDish() {
    const int k = currentItem;
    playSelection();
    tableItemReady[k] = false;
    tableItems[k]->stopAllActions();
    runSteps(tableItems[k], hd::Steps()
                                .step(hd::fadeOut(0.3))
                                .then([this, k] {
                                    washItems[k]->setVisible(true);
                                    burstParticles->resetSystem();
                                })
                                .wait(0.5)
                                .then([this] {
                                    music.playEffect(kSounds + "speaking/liquid.mp3", false);
                                    pointingHand->setVisible(true);
                                    bottleReady = true;
                                    pointingHand->setPosition(kHandAtBottle);
                                }));
}

void GamePlaySceneWashing::pourLiquid() {
    playSelection();
    pointingHand->setPosition(kHandAway);
    bottleReady = false;
    // The pouring runs beside this timeline; the scrubbing starts 6.9 s after the tap and ends
    // 4 s later.
    runSteps(bottle, hd::Steps()
                         .wait(0.2)
                         .then([this] { shampooMovement(); })
                         .wait(6.7)
                         .then([this] { scrub(); })
                         .wait(4)
                         .then([this] { scrubbed(); }));
}

void GamePlaySceneWashing::shampooMovement() {
    runSteps(bottle, hd::Steps()
                         .wait(0.2)
                         .step(hd::moveTo(0.8, kBottleOverSink))
                         .step(hd::rotateTo(0.5, kBottleTilt))
                         .wait(0.1)
                         .then([this] { drip(); })
                         .wait(4)
                         .then([this] {
                             liquidDrop->setVisible(false);
                             liquidDrop->stopAllActions();
                         })
                         .step(hd::rotateTo(0.3, 0))
                         .wait(0.1)
                         .then([this] { completion(); })
                         .step(hd::moveTo(0.8, kBottleHome)));
}

void GamePlaySceneWashing::drip() {
    liquidDrop->setVisible(true);
    // The fall belongs to the drop's own cycle, so it always ends before the drop goes back to the
    // mouth: every drop starts at the top. 0.8 s a drop, stopped after 4 s: five drops.
    liquidDrop->runAction(hd::repeatForever(
        hd::sequence(hd::place(kDropTop), hd::delayTime(0.1),
                     hd::callFunc([this] { music.playEffect(kSounds + "drop-sound.mp3", false); }),
                     hd::moveTo(0.7, kDropBottom))));
}

void GamePlaySceneWashing::scrub() {
    music.playEffect(kSounds + "speaking/sponge.mp3", false);
    music.playAnimation(babyLeftArm, 3, "Washing/baby/babyArmLeft", 0.9f, 5, false);
    music.playEffect(kSounds + "sponge.mp3", true);
    foamOverlays[currentItem]->runAction(hd::fadeIn(4));
}

void GamePlaySceneWashing::scrubbed() {
    music.stopAllEffect();
    dustOverlays[currentItem]->runAction(hd::fadeOut(0.2));
    babyLeftArm->stopAllActions();
    tapReady = true;
    pointingHand->setPosition(kHandAtTap);
    music.playEffect(kSounds + "speaking/tab.mp3", false);
}

void GamePlaySceneWashing::rinse() {
    const int k = currentItem;
    playSelection();
    pointingHand->setPosition(kHandAway);
    tapReady = false;
    music.playEffect(kSounds + "tap.mp3", true);
    water1->setVisible(true);
    water2->setVisible(true);
    // The soapy water fills the basin while the tap runs and goes with the rest of the water.
    waterGroup->setOpacity(0);
    waterGroup->setVisible(true);
    waterGroup->runAction(hd::fadeIn(1.5));
    runSteps(foamOverlays[k], hd::Steps()
                                  .step(hd::fadeOut(3))
                                  .then([this] {
                                      music.stopAllEffect();
                                      water1->setVisible(false);
                                      water2->setVisible(false);
                                      waterGroup->setVisible(false);
                                      burstParticles->resetSystem();
                                  })
                                  .wait(0.3)
                                  .then([this, k] {
                                      pointingHand->setPosition(kHandAtDish);
                                      washItemReady[k] = true;
                                      pulse(washItems[k]);
                                  }));
}

void GamePlaySceneWashing::putAway() {
    const int k = currentItem;
    playSelection();
    pointingHand->setPosition(kHandAway);
    washItemReady[k] = false;
    itemPending[k] = false;
    runSteps(washItems[k], hd::Steps()
                               .step(hd::fadeOut(0.3))
                               .then([this, k] { basketItems[k]->runAction(hd::fadeIn(0.2)); })
                               .wait(0.6)
                               .then([this] { nextDish(); }));
}

void GamePlaySceneWashing::nextDish() {
    bool anyPending = std::any_of(itemPending.begin(), itemPending.end(), [](bool p) { return p; });
    // The dishes go in order, so a pending dish is always a later one; the bound keeps the index
    // inside the five dishes whatever the flags say.
    if (anyPending && currentItem + 1 < kDishes) {
        ++currentItem;
        tableItemReady[currentItem] = true;
        pulse(tableItems[currentItem]);
        return;
    }
    burstParticles->resetSystem();
    pulse(nextItem);
}
