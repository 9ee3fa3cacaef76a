#include "scenes/GamePlaySceneDryCrocry.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"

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
hd::ActionPtr slideToX(hd::Node* node, float x, double seconds) {
    return hd::easeExponentialInOut(hd::moveTo(seconds, {x, node->position().y}));
}

// The targets: the five dishes in the basket, the fan on and off, the five dishes drying, the
// three tool buttons and the hammer.
// The tool buttons' targets follow one another, and the hammer's comes last.
constexpr std::size_t kPick = 0, kFanStart = 5, kFanStop = 6, kDry = 7, kWood = 12, kHammer = 15;

// The tool buttons, each with what it says when tapped.
struct Tool {
    const char* button;
    const char* speech;
};
constexpr Tool kTools[] = {{"woodButton", "sounds/8th-2Scene/speaking/wood.mp3"},
                           {"nailButton", "sounds/8th-2Scene/speaking/nails.mp3"},
                           {"hammerButton", "sounds/8th-2Scene/speaking/hammer.mp3"}};
// What a child waiting on each tool button hears again: the line that asked for it.
constexpr const char* kToolPrompts[] = {"sounds/8th-2Scene/speaking/start.mp3",
                                        "sounds/8th-2Scene/speaking/wood.mp3",
                                        "sounds/8th-2Scene/speaking/nails.mp3"};

} // namespace

void GamePlaySceneDryCrocry::buildContent() {
    addSparkles(10);
    const std::string d = "DryCrocry/";
    // clang-format off
    // The waves and the nail grow from one edge: the waves from their right end leftwards, the
    // nail from its tip upwards.
    addNodes({
        row(&background, "background", d + "bg.png").anchor(0, 0),
        row(&basket, "basket", d + "basket1.png").at(kBasketAt).z(1),
        row(&basketFront, "basketFront", d + "basket2.png").at(kBasketAt).z(5),
        row(&babyEye, "babyEye", d + "babyEye.png").at(570, 424).z(1),
        row(&babyLeftArm, "babyLeftArm", d + "babyArmL.png").at(453, 220).z(7),
        row(&babyRightArm, "babyRightArm", d + "babyArmR.png").at(619, 212).z(8),
        row(&fan, "fan", d + "fan.png").at(798, 227).z(7),
        // The damaged spot lies below the fan until the fan has gone.
        row(&hole, "hole", d + "whole.png").at(856, 114).z(5),
        row(&fanPart1, "fanPart1", d + "fanP1.png").in(&fan).at(132, 164).z(1),
        row(&fanBlades, "fanBlades", d + "fanP2.png").in(&fan).at(110, 138).z(2),
        row(&fanPart3, "fanPart3", d + "fanP3.png").in(&fan).at(110, 136).z(3),
        row(&wood, "wood", d + "wood.png").at(857, 117).z(8).hidden(),
        row(&hammer, "hammer", d + "hamer1.png").at(708, 259).z(10).hidden(),
        row(&nail, "nail", d + "nail.png").at(843, 129).z(9).hidden().anchor(0.5f, 0),
        row(&hammerStrike, "hammerStrike", d + "hamer2.png").at(719, 272).z(10).hidden(),
        row(&waves[0], "wave1", d + "wave1.png").at(795, 154).z(8).hidden().anchor(1, 0.5f),
        row(&waves[1], "wave2", d + "wave2.png").at(756, 179).z(8).hidden().anchor(1, 0.5f),
        row(&waves[2], "wave3", d + "wave3.png").at(864, 206).z(8).hidden().anchor(1, 0.5f),
        row(&ant, "ant", d + "Ant.png").at(kAntStart).z(6),
        hand.row(kHandAtBasket),
    });
    for (int k = 0; k < kDishes; ++k) {
        std::string picture = d + "Item" + std::to_string(k + 1) + ".png";
        addNode(row(&basketItems[k], indexed("basketItems", k), picture).at(kBasketAt).z(3));
        addNode(row(&wetItems[k], indexed("wetItems", k), picture).at(kDryingSpot).z(5).fadedOut());
        hd::Size dish = wetItems[k]->contentSize();
        addNode(row(&dropOverlays[k], indexed("dropOverlays", k), d + "drops.png").in(&wetItems[k]).at(dish.width / 2, dish.height / 2).z(1).fadedOut());
    }
    for (int i = 0; i < 3; ++i)
        addNode(row(&toolButtons[i], kTools[i].button, d + "btn_" + std::to_string(i) + ".png").at(kToolButtonPositions[i]).z(15));
    music.eyeBlink(babyEye, 0.07f);
    for (hd::Sprite* wave : waves)
        wave->setScaleX(0);
    startWaveCycle(waves[0], 1);
    startWaveCycle(waves[1], 1.1);
    startWaveCycle(waves[2], 1.1);
    startAntWalk();
    hand.bob(0.5);
    hand.parkAt(kHandAway);

    // At most one target is offered at a time.
    std::vector<TouchTarget> targets;
    // The whole basket takes the tap, not only the dish in it.
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({.node = basket, .step = [this, k] { pick(k); }, .pulse = basketItems[k], .hand = kHandAtBasket, .prompt = "sounds/8th-Scene/speaking/dryer.mp3"});
    targets.push_back({.node = fan, .step = [this] { startFan(); }, .hand = kHandAtFan});
    targets.push_back({.node = fan, .step = [this] { stopFan(); }, .hand = kHandAtFan});
    for (int k = 0; k < kDishes; ++k)
        targets.push_back({.node = wetItems[k], .step = [this, k] { sendAway(k); }, .pulse = wetItems[k], .hand = kHandAtDish});
    for (int i = 0; i < 3; ++i)
        targets.push_back({.node = toolButtons[i], .step = [this, i] { useToolButton(i); }, .pulse = toolButtons[i], .prompt = kToolPrompts[i]});
    targets.push_back({.node = hammer, .step = [this] { hit(); }, .pulse = hammer, .prompt = "sounds/8th-2Scene/speaking/hammer.mp3"});
    setTouchTargets(std::move(targets));
}
// clang-format on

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

// The timelines are tables of beats, one a line: how long after the last one, and what.
// clang-format off
void GamePlaySceneDryCrocry::startAntWalk() {
    // Left to somewhere between x = 661 and 700, then mirrored off the right edge, then back at
    // the start: 16.8 s a round.
    hd::Steps walk;
    walk.on(ant, [this] { return hd::moveTo(8, {700.0f - antDraw(40), ant->position().y}); })
        .wait(8.3).then([this] { ant->setFlippedX(!ant->flippedX()); })
        .on(ant, [this] { return hd::moveTo(8, {1100.0f + antDraw(10), ant->position().y}); })
        .wait(8.5).then([this] { ant->setFlippedX(!ant->flippedX()); ant->setPosition(kAntStart); });
    ant->runAction(hd::repeatForever(walk.build()));
}

int GamePlaySceneDryCrocry::antDraw(int range) {
    return static_cast<int>(antRandom() % static_cast<unsigned>(range));
}

void GamePlaySceneDryCrocry::begin() {
    music.playEffect("sounds/8th-Scene/speaking/dryer.mp3", false);
    runSteps(this, hd::Steps().wait(0.6).then([this] { offer(kPick + state.currentItem); }));
}

void GamePlaySceneDryCrocry::pick(int k) {
    music.playEffect("sounds/8th-Scene/pick-dishes.mp3", false);
    take(kPick + k);
    runSteps(basketItems[k], hd::Steps()
        .wait(0.1).step(along(1, kToFanPath))
        .on(wetItems[k], hd::fadeIn(0.1)).on(dropOverlays[k], hd::fadeIn(0.1)).on(basketItems[k], hd::fadeOut(0.13))
        .wait(0.5).then([this] { burstParticles->resetSystem(); offer(kFanStart); }));
}

void GamePlaySceneDryCrocry::startFan() {
    const int k = state.currentItem;
    playSelection();
    take(kFanStart);
    // The waves show at whatever point of their cycle they have reached.
    runSteps(fan, hd::Steps()
        .wait(0.4).then([this] { music.playEffect(kDryer, false); for (hd::Sprite* wave : waves) wave->setVisible(true); })
        .on(fanBlades, hd::repeatForever(hd::rotateBy(0.2, 360))).on(dropOverlays[k], hd::fadeOut(3))
        .wait(3.8).then([this] { offer(kFanStop); }));
}

void GamePlaySceneDryCrocry::stopFan() {
    const int k = state.currentItem;
    playSelection();
    take(kFanStop);
    // The blades rest at the angle they reached; the waves cycle on unseen.
    fanBlades->stopAllActions();
    for (hd::Sprite* wave : waves)
        wave->setVisible(false);
    runSteps(fan, hd::Steps()
        .wait(0.4).then([this] { burstParticles->resetSystem(); })
        .wait(0.3).then([this, k] { music.playEffect("sounds/8th-Scene/exression-7.mp3", false); offer(kDry + k); }));
}

void GamePlaySceneDryCrocry::sendAway(int k) {
    playSelection();
    take(kDry + k);
    // Dishes are dried strictly in order: the next one, or the repair once the fifth is dry.
    runSteps(wetItems[k], hd::Steps()
        .step(along(1.2, kAwayPath)).then([this] { burstParticles->resetSystem(); })
        .wait(0.3).then([this] {
            if (state.currentItem + 1 < kDishes)
                offer(kPick + ++state.currentItem);
            else
                changeToRepair();
        }));
}

void GamePlaySceneDryCrocry::changeToRepair() {
    hand.park();
    burstParticles->resetSystem();
    runSteps(fan, hd::Steps()
        .wait(0.5).on(fan, slideToX(fan, 1300, 0.6)).then([this] { basketFront->setVisible(false); })
        .wait(0.8).on(basket, slideToX(basket, -600, 0.6)).on(basketFront, slideToX(basketFront, -600, 0.6))
        .wait(1).on(toolButtons[0], slideToX(toolButtons[0], kToolButtonsX, 0.5))
        .wait(0.3).on(toolButtons[1], slideToX(toolButtons[1], kToolButtonsX, 0.5))
        .wait(0.3).on(toolButtons[2], slideToX(toolButtons[2], kToolButtonsX, 0.5))
        .wait(0.6).then([this] { music.playEffect("sounds/8th-2Scene/speaking/start.mp3", false); offer(kWood); }));
}

void GamePlaySceneDryCrocry::useToolButton(int i) {
    // Everything still sounding (the spoken prompt among it) stops before the wood button's own
    // sound, so the tap is heard.
    if (i == 0)
        music.stopAllEffect();
    playSelection();
    if (i == 0)
        ant->setVisible(false);
    state.hammerHits = 0;
    take(kWood + i);
    const Tool& tool = kTools[i];
    hd::Sprite* shown = i == 0 ? wood : i == 1 ? nail : hammer;
    runSteps(toolButtons[i], hd::Steps()
        .wait(0.2).then([this, &tool, shown] { music.playEffect(tool.speech, false); shown->setVisible(true); })
        .wait(0.2).then([this] { burstParticles->resetSystem(); })
        .wait(0.2).then([this, i] { offer(kWood + i + 1); }));
}

void GamePlaySceneDryCrocry::hit() {
    playSelection();
    take(kHammer);
    runSteps(hammer, hd::Steps()
        .wait(0.2).then([this] {
            music.playEffect("sounds/8th-2Scene/Hammer Sounds.mp3", false);
            hammer->setVisible(false);
            hammerStrike->setVisible(true);
            // Anchored at its tip, the nail gets shorter from the head down.
            nail->setScaleX(1);
            nail->setScaleY(nail->scaleY() - 0.2f);
        })
        .wait(0.2).then([this] { hammer->setVisible(true); hammerStrike->setVisible(false); })
        .wait(0.2).then([this] {
            if (state.hammerHits <= 2) {
                offer(kHammer);
                ++state.hammerHits;
                return;
            }
            // The fourth hit drives the nail home.
            nail->setScaleX(1);
            nail->setScaleY(0.05f);
            hammer->runAction(slideToX(hammer, 1400, 0.5));
            burstParticles->resetSystem();
            pulse(nextItem);
        }));
}
// clang-format on
