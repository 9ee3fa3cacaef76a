#include "scenes/GamePlaySceneDryCrocry.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

namespace {

constexpr hd::Vec2 kBasketAt{157, 158};
constexpr hd::Vec2 kDryingSpot{514, 122};
constexpr hd::Vec2 kAntStart{830, 140};

// Where the pointing hand stands for each target, and where it waits off screen.
constexpr hd::Vec2 kHandAtBasket{174, 310};
constexpr hd::Vec2 kHandAtFan{819, 418};
constexpr hd::Vec2 kHandAtDish{528, 229};
constexpr hd::Vec2 kHandAway{-300, 310};

// A dish flies from the basket to the drying spot, and from there off the right edge.
struct Curve {
    hd::Vec2 control1, control2, end;
};
constexpr Curve kToFanPath{{164, 120}, {320, 440}, kDryingSpot};
constexpr Curve kAwayPath{{514, 122}, {800, 540}, {1100, 440}};

constexpr hd::Vec2 kToolButtonPositions[] = {{-300, 458}, {-300, 340}, {-300, 240}};
constexpr float kToolButtonsX = 90;

// Each wave grows for 1 s and is held until its cycle's hold time is over.
constexpr double kWaveGrowth = 1;

const std::string kDryer = "sounds/8th-Scene/dryer.mp3";

hd::ActionPtr along(double seconds, const Curve& curve) {
    return hd::bezierTo(seconds, curve.control1, curve.control2, curve.end);
}

// An eased slide to a new x, keeping the node's y.
void slideToX(hd::Node* node, float x, double seconds) {
    node->runAction(hd::easeExponentialInOut(hd::moveTo(seconds, {x, node->position().y})));
}

std::string indexed(const char* name, int i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
}

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneDryCrocry::createScene() {
    return buildChainScene<GamePlaySceneDryCrocry>();
}

void GamePlaySceneDryCrocry::resetState() {
    currentItem = 0;
    pickReady.fill(false);
    dryItemReady.fill(false);
    itemPending.fill(true);
    fanStartReady = false;
    fanStopReady = false;
    woodButtonReady = false;
    nailButtonReady = false;
    hammerButtonReady = false;
    hammerReady = false;
    hammerHits = 0;
}

void GamePlaySceneDryCrocry::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    // The waves and the nail grow from one edge: the waves from their right end leftwards, the
    // nail from its tip upwards.
    const hd::Vec2 rightEnd{1, 0.5f};
    addNodes({
        {&background, "background", "DryCrocry/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&basket, "basket", "DryCrocry/basket1.png", nullptr, kBasketAt, 1},
        {&basketFront, "basketFront", "DryCrocry/basket2.png", nullptr, kBasketAt, 5},
        {&babyEye, "babyEye", "DryCrocry/babyEye.png", nullptr, {570, 424}, 1},
        {&babyLeftArm, "babyLeftArm", "DryCrocry/babyArmL.png", nullptr, {453, 220}, 7},
        {&babyRightArm, "babyRightArm", "DryCrocry/babyArmR.png", nullptr, {619, 212}, 8},
        {&fan, "fan", "DryCrocry/fan.png", nullptr, {798, 227}, 7},
        // The damaged spot lies below the fan until the fan has gone.
        {&hole, "hole", "DryCrocry/whole.png", nullptr, {856, 114}, 5},
        {&fanPart1, "fanPart1", "DryCrocry/fanP1.png", &fan, {132, 164}, 1},
        {&fanBlades, "fanBlades", "DryCrocry/fanP2.png", &fan, {110, 138}, 2},
        {&fanPart3, "fanPart3", "DryCrocry/fanP3.png", &fan, {110, 136}, 3},
        {&wood, "wood", "DryCrocry/wood.png", nullptr, {857, 117}, 8, S::Hidden},
        {&hammer, "hammer", "DryCrocry/hamer1.png", nullptr, {708, 259}, 10, S::Hidden},
        {&nail, "nail", "DryCrocry/nail.png", nullptr, {843, 129}, 9, S::Hidden, {0.5f, 0}},
        {&hammerStrike, "hammerStrike", "DryCrocry/hamer2.png", nullptr, {719, 272}, 10, S::Hidden},
        {&waves[0], "wave1", "DryCrocry/wave1.png", nullptr, {795, 154}, 8, S::Hidden, rightEnd},
        {&waves[1], "wave2", "DryCrocry/wave2.png", nullptr, {756, 179}, 8, S::Hidden, rightEnd},
        {&waves[2], "wave3", "DryCrocry/wave3.png", nullptr, {864, 206}, 8, S::Hidden, rightEnd},
        {&ant, "ant", "DryCrocry/Ant.png", nullptr, kAntStart, 6},
        {&pointingHand, "pointingHand", "Shoping/pointing-hand.png", nullptr, kHandAtBasket, 20,
         S::Hidden},
    });
    for (int k = 0; k < kDishes; ++k) {
        std::string picture = "DryCrocry/Item" + std::to_string(k + 1) + ".png";
        addNode({&basketItems[k], indexed("basketItems", k), picture, nullptr, kBasketAt, 3});
        addNode(
            {&wetItems[k], indexed("wetItems", k), picture, nullptr, kDryingSpot, 5, S::FadedOut});
        hd::Size dish = wetItems[k]->contentSize();
        addNode({&dropOverlays[k],
                 indexed("dropOverlays", k),
                 "DryCrocry/drops.png",
                 &wetItems[k],
                 {dish.width / 2, dish.height / 2},
                 1,
                 S::FadedOut});
    }
    hd::Sprite** toolButtons[] = {&woodButton, &nailButton, &hammerButton};
    const char* toolButtonNames[] = {"woodButton", "nailButton", "hammerButton"};
    for (int i = 0; i < 3; ++i)
        addNode({toolButtons[i], toolButtonNames[i], "DryCrocry/btn_" + std::to_string(i) + ".png",
                 nullptr, kToolButtonPositions[i], 15});

    music.eyeBlink(babyEye, 0.07f);
    for (hd::Sprite* wave : waves)
        wave->setScaleX(0);
    startWaveCycle(waves[0], 1);
    startWaveCycle(waves[1], 1.1);
    startWaveCycle(waves[2], 1.1);
    startAntWalk();
    bobPointingHand(pointingHand, 0.5);

    // At most one flag is up at a time, and each step clears its own before it starts.
    std::vector<LegacyTarget> targets;
    // The whole basket takes the tap, not only the dish in it.
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({basket, &pickReady[k], [this, k] { pick(k); }});
    targets.push_back({fan, &fanStartReady, [this] { startFan(); }});
    targets.push_back({fan, &fanStopReady, [this] { stopFan(); }});
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({wetItems[k], &dryItemReady[k], [this, k] { sendAway(k); }});
    targets.push_back({woodButton, &woodButtonReady, [this] { takeWood(); }});
    targets.push_back({nailButton, &nailButtonReady, [this] { takeNail(); }});
    targets.push_back({hammerButton, &hammerButtonReady, [this] { takeHammer(); }});
    targets.push_back({hammer, &hammerReady, [this] { hit(); }});
    setTouchTargets(std::move(targets));
}

void GamePlaySceneDryCrocry::startWaveCycle(hd::Sprite* wave, double hold) {
    // The growth is a step of the loop itself, so it is over before the snap back that closes
    // the cycle; started from a call-back it would end a frame after the snap and undo it.
    hd::Steps cycle;
    cycle.wait(0.1).step(hd::scaleTo(kWaveGrowth, 1, wave->scaleY()));
    if (hold > kWaveGrowth)
        cycle.wait(hold - kWaveGrowth);
    cycle.then([wave] { wave->setScaleX(0); });
    wave->runAction(hd::repeatForever(cycle.build()));
}

void GamePlaySceneDryCrocry::startAntWalk() {
    // Left to somewhere between x = 661 and 700, then mirrored off the right edge, then back at
    // the start: 16.8 s a round.
    hd::Steps walk;
    walk.then([this] {
            ant->runAction(hd::moveTo(8, {700.0f - antDraw(40), ant->position().y}));
        })
        .wait(8.3)
        .then([this] {
            ant->setFlippedX(!ant->flippedX());
            ant->runAction(hd::moveTo(8, {1100.0f + antDraw(10), ant->position().y}));
        })
        .wait(8.5)
        .then([this] {
            ant->setFlippedX(!ant->flippedX());
            ant->setPosition(kAntStart);
        });
    ant->runAction(hd::repeatForever(walk.build()));
}

int GamePlaySceneDryCrocry::antDraw(int range) {
    return static_cast<int>(antRandom() % static_cast<unsigned>(range));
}

void GamePlaySceneDryCrocry::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect("sounds/8th-Scene/speaking/dryer.mp3", false);
    runSteps(this, hd::Steps().wait(0.6).then([this] { offerDish(); }));
}

void GamePlaySceneDryCrocry::pointAt(hd::Vec2 where) {
    pointingHand->setPosition(where);
    pointingHand->setVisible(true);
}

void GamePlaySceneDryCrocry::putHandAway() {
    pointingHand->setPosition(kHandAway);
}

void GamePlaySceneDryCrocry::burst() {
    burstParticles->resetSystem();
}

void GamePlaySceneDryCrocry::offerDish() {
    assert(currentItem >= 0 && currentItem < kDishes);
    pulse(basketItems[currentItem]);
    pickReady[currentItem] = true;
    pointAt(kHandAtBasket);
}

void GamePlaySceneDryCrocry::pick(int k) {
    music.playEffect("sounds/8th-Scene/pick-dishes.mp3", false);
    pickReady[k] = false;
    basketItems[k]->stopAllActions();
    putHandAway();
    runSteps(basketItems[k], hd::Steps()
                                 .wait(0.1)
                                 .step(along(1, kToFanPath))
                                 .then([this, k] {
                                     wetItems[k]->runAction(hd::fadeIn(0.1));
                                     dropOverlays[k]->runAction(hd::fadeIn(0.1));
                                     basketItems[k]->runAction(hd::fadeOut(0.13));
                                 })
                                 .wait(0.5)
                                 .then([this] {
                                     burst();
                                     pointAt(kHandAtFan);
                                     fanStartReady = true;
                                 }));
}

void GamePlaySceneDryCrocry::startFan() {
    playSelection();
    putHandAway();
    fanStartReady = false;
    runSteps(fan, hd::Steps().wait(0.4).then([this] { fanOn(); }).wait(3.8).then([this] {
        pointAt(kHandAtFan);
        fanStopReady = true;
    }));
}

void GamePlaySceneDryCrocry::fanOn() {
    music.playEffect(kDryer, false);
    fanBlades->runAction(hd::repeatForever(hd::rotateBy(0.2, 360)));
    // The waves show at whatever point of their cycle they have reached.
    for (hd::Sprite* wave : waves)
        wave->setVisible(true);
    dropOverlays[currentItem]->runAction(hd::fadeOut(3));
}

void GamePlaySceneDryCrocry::stopFan() {
    playSelection();
    putHandAway();
    fanStopReady = false;
    // The blades rest at the angle they reached; the waves cycle on unseen.
    fanBlades->stopAllActions();
    for (hd::Sprite* wave : waves)
        wave->setVisible(false);
    runSteps(fan, hd::Steps().wait(0.4).then([this] { burst(); }).wait(0.3).then([this] {
        music.playEffect("sounds/8th-Scene/exression-7.mp3", false);
        pointAt(kHandAtDish);
        dryItemReady[currentItem] = true;
        pulse(wetItems[currentItem]);
    }));
}

void GamePlaySceneDryCrocry::sendAway(int k) {
    playSelection();
    dryItemReady[k] = false;
    itemPending[k] = false;
    putHandAway();
    wetItems[k]->stopAllActions();
    runSteps(
        wetItems[k],
        hd::Steps().step(along(1.2, kAwayPath)).then([this] { burst(); }).wait(0.3).then([this] {
            nextDishOrRepair();
        }));
}

void GamePlaySceneDryCrocry::nextDishOrRepair() {
    bool anyPending = std::any_of(itemPending.begin(), itemPending.end(), [](bool p) { return p; });
    // Dishes are dried in order, so a pending dish always lies after the current one; the bound
    // keeps the next dish inside the basket whatever the flags say.
    if (anyPending && currentItem + 1 < kDishes) {
        ++currentItem;
        offerDish();
        return;
    }
    changeToRepair();
}

void GamePlaySceneDryCrocry::changeToRepair() {
    putHandAway();
    burst();
    runSteps(fan, hd::Steps()
                      .wait(0.5)
                      .then([this] {
                          slideToX(fan, 1300, 0.6);
                          basketFront->setVisible(false);
                      })
                      .wait(0.8)
                      .then([this] {
                          slideToX(basket, -600, 0.6);
                          slideToX(basketFront, -600, 0.6);
                      })
                      .wait(1)
                      .then([this] { slideToX(woodButton, kToolButtonsX, 0.5); })
                      .wait(0.3)
                      .then([this] { slideToX(nailButton, kToolButtonsX, 0.5); })
                      .wait(0.3)
                      .then([this] { slideToX(hammerButton, kToolButtonsX, 0.5); })
                      .wait(0.6)
                      .then([this] {
                          music.playEffect("sounds/8th-2Scene/speaking/start.mp3", false);
                          pulse(woodButton);
                          woodButtonReady = true;
                      }));
}

void GamePlaySceneDryCrocry::useToolButton(hd::Sprite* button, const char* speech, hd::Sprite* tool,
                                           std::function<void()> offerNext) {
    button->stopAllActions();
    runSteps(button, hd::Steps()
                         .wait(0.2)
                         .then([this, speech, tool] {
                             music.playEffect(speech, false);
                             tool->setVisible(true);
                         })
                         .wait(0.2)
                         .then([this] { burst(); })
                         .wait(0.2)
                         .then(std::move(offerNext)));
}

void GamePlaySceneDryCrocry::takeWood() {
    // Everything still sounding (the spoken prompt among it) stops before the tap's own sound,
    // so the tap is heard.
    music.stopAllEffect();
    playSelection();
    ant->setVisible(false);
    woodButtonReady = false;
    useToolButton(woodButton, "sounds/8th-2Scene/speaking/wood.mp3", wood, [this] {
        pulse(nailButton);
        nailButtonReady = true;
    });
}

void GamePlaySceneDryCrocry::takeNail() {
    playSelection();
    nailButtonReady = false;
    useToolButton(nailButton, "sounds/8th-2Scene/speaking/nails.mp3", nail, [this] {
        pulse(hammerButton);
        hammerButtonReady = true;
    });
}

void GamePlaySceneDryCrocry::takeHammer() {
    playSelection();
    hammerButtonReady = false;
    useToolButton(hammerButton, "sounds/8th-2Scene/speaking/hammer.mp3", hammer, [this] {
        pulse(hammer);
        hammerReady = true;
        hammerHits = 0;
    });
}

void GamePlaySceneDryCrocry::hit() {
    playSelection();
    hammerReady = false;
    hammer->stopAllActions();
    runSteps(hammer, hd::Steps()
                         .wait(0.2)
                         .then([this] {
                             music.playEffect("sounds/8th-2Scene/Hammer Sounds.mp3", false);
                             hammer->setVisible(false);
                             hammerStrike->setVisible(true);
                             // Anchored at its tip, the nail gets shorter from the head down.
                             nail->setScaleX(1);
                             nail->setScaleY(nail->scaleY() - 0.2f);
                         })
                         .wait(0.2)
                         .then([this] {
                             hammer->setVisible(true);
                             hammerStrike->setVisible(false);
                         })
                         .wait(0.2)
                         .then([this] {
                             if (hammerHits <= 2) {
                                 pulse(hammer);
                                 hammerReady = true;
                                 ++hammerHits;
                                 return;
                             }
                             // The fourth hit drives the nail home.
                             nail->setScaleX(1);
                             nail->setScaleY(0.05f);
                             slideToX(hammer, 1400, 0.5);
                             hammerReady = false;
                             burst();
                             pulse(nextItem);
                         }));
}
