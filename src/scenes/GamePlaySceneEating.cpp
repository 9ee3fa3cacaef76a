#include "scenes/GamePlaySceneEating.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <string>

namespace {

const std::string kSounds = "sounds/5th-eat-scene/";

constexpr float kOffLeft = -300;
constexpr hd::Vec2 kSpoonHome{486, 261};
constexpr hd::Vec2 kSpoonAtLips{514, 402};
constexpr hd::Vec2 kBitten{475, 386};
constexpr int kSpoonfuls = 5;
// Where the hand shows the sandwich is to be dragged: the baby's lips.
constexpr hd::Vec2 kBabyMouth{485, 402};
// Where the hand waits, out of sight, between the drags it shows.
constexpr hd::Vec2 kHandAway{485, -300};

enum Target : std::size_t { kSandwich, kSpoon, kGlass, kTea };

// The dishes come and go with a springy slide along their own row.
hd::ActionPtr slideTo(hd::Node* node, float x, double seconds) {
    return hd::easeElasticInOut(hd::moveTo(seconds, {x, node->position().y}), 0.3f);
}

} // namespace

void GamePlaySceneEating::buildContent() {
    addSparkles(10);
    // clang-format off
    // The dishes wait off screen to the left until they slide onto the table.
    addNodes({
        row(&background, "background", "Eating/bg.png").anchor(0, 0),
        row(&baby, "baby", "Eating/baby.png").at(528, 288).z(1),
        row(&babyEye, "babyEye", "Eating/eye.png").at(478, 444).z(2),
        row(&babyLip, "babyLip", "Eating/babyLip1.png").at(485, 402).z(2),
        row(&table, "table", "Eating/tble.png").at(474, 123).z(4),
        row(&firstPlate, "firstPlate", "Eating/1/1.png").at(kOffLeft, 204).z(5),
        row(&firstFood, "firstFood", "Eating/1/2.png").at(kOffLeft, 204).z(6),
        row(&bowlPlate, "bowlPlate", "Eating/2/plate.png").at(kOffLeft, 197).z(5),
        row(&bowlFood, "bowlFood", "Eating/2/1.png").at(kOffLeft, 217).z(6),
        row(&spoon, "spoon", "Eating/2/spoon.png").at(kSpoonHome).z(8).hidden(),
        row(&glass, "glass", "Eating/glass1.png").at(kOffLeft, 222).z(6),
        row(&glassAtMouth, "glassAtMouth", "Eating/glass2.png").at(506, 382).z(6).fadedOut(),
        row(&teaSet, "teaSet", "Eating/tea/1.png").at(kOffLeft, 185).z(6),
        row(&teaCup, "teaCup", "Eating/tea/2.png").at(kOffLeft, 227).z(7),
        row(&teaCupAtMouth, "teaCupAtMouth", "Eating/tea/tea/1.png").at(496, 383).z(7).fadedOut(),
        row(&teaContent, "teaContent", "Eating/tea/tea/2.png").in(&teaCupAtMouth).at(27, 24).z(1).hidden(),
        hand.row(kHandAway),
    });
    // The sandwich is grabbed: its touch is claimed for the drag and nothing else is tested.
    setTouchTargets({
        {.node = firstFood, .step = [this] { playSelection(); state.firstFoodHeld = true; }, .pulse = firstFood, .grab = true, .dragTo = kBabyMouth, .prompt = kSounds + "speaking/start.mp3", .dropOn = babyLip, .dropMoves = 3},
        // A spoonful is asked for by a tap on the bowl, not on the spoon.
        {.node = bowlFood, .step = [this] { spoonful(); }, .pulse = spoon},
        {.node = glass, .step = [this] { juice(); }, .pulse = glass, .prompt = kSounds + "speaking/sweet.mp3"},
        {.node = teaCup, .step = [this] { tea(); }, .pulse = teaCup, .prompt = kSounds + "speaking/tea.mp3"},
    });
    music.eyeBlink(babyEye, 0.07f);
}

// The timelines are tables of beats, one a line: how long after the last one, and what.
void GamePlaySceneEating::begin() {
    music.playEffect(kSounds + "speaking/start.mp3", false);
    runSteps(this, hd::Steps()
        .wait(0.5).on(glass, slideTo(glass, 616, 0.7))
        .wait(1).on(bowlPlate, slideTo(bowlPlate, 452, 0.7)).on(bowlFood, slideTo(bowlFood, 452, 0.7))
        .wait(1).on(firstPlate, slideTo(firstPlate, 266, 0.7)).on(firstFood, slideTo(firstFood, 262, 0.7))
        .wait(1).then([this] { offer(kSandwich); }));
}

void GamePlaySceneEating::onTouchMoved(const hd::Touch& touch) {
    if (!offered(kSandwich) || !state.firstFoodHeld)
        return;
    firstFood->setPosition(convertToNodeSpace(touch.location));
    // The sandwich's picture has to touch the lips' picture; where the finger is does not matter.
    if (firstFood->boundingBox().intersects(babyLip->boundingBox()))
        bite();
}

void GamePlaySceneEating::bite() {
    take(kSandwich);
    state.firstFoodHeld = false;
    firstFood->setPosition(kBitten);
    firstFood->runAction(hd::scaleTo(1.5, 0.0f));
    music.playEffect(kSounds + "eat2.mp3", false);
    lipsMove(0.3f, 10);
    runSteps(firstFood, hd::Steps()
        .wait(1.6).then([this] { music.playEffect(kSounds + "speaking/sandwitch.mp3", false); babyLip->stopAllActions(); })
        .wait(0.3).then([this] { completion(); spoon->setVisible(true); offer(kSpoon); }));
}

void GamePlaySceneEating::spoonful() {
    playSelection();
    take(kSpoon);
    spoon->setTextureKeepRect("Eating/2/spoon.png");
    runSteps(spoon, hd::Steps()
        .wait(0.5).on(spoon, hd::moveTo(0.8, kSpoonAtLips))
        .wait(0.8).then([this] { music.playEffect(kSounds + "eat1.mp3", false); lipsMove(0.3f, 5); })
        .wait(1.6).then([this] { spoon->setTextureKeepRect("Eating/2/spoon1.png"); babyLip->stopAllActions(); })
        .on(spoon, hd::moveTo(0.6, kSpoonHome))
        .wait(0.7).then([this] {
            if (state.spoonfuls < kSpoonfuls - 1) {
                ++state.spoonfuls;
                offer(kSpoon);
                music.playEffect(kSounds + "expression-9.mp3", false);
                return;
            }
            spoon->setVisible(false);
            bowlFood->runAction(hd::fadeOut(0.1));
            completion();
            offer(kGlass);
            music.playEffect(kSounds + "speaking/sweet.mp3", false);
        }));
}

void GamePlaySceneEating::juice() {
    playSelection();
    take(kGlass);
    runSteps(glass, hd::Steps()
        .step(hd::fadeOut(0.4)).on(glassAtMouth, hd::fadeIn(0.2))
        .then([this] { completion(); music.playEffect(kSounds + "cocnut-jiuce.mp3", true); lipsMove(0.3f, 15); })
        // Ends the juice loop, and whatever else is still sounding with it.
        .wait(3.5).then([this] { music.stopAllEffect(); babyLip->stopAllActions(); completion(); })
        .then([this] { music.playEffect(kSounds + "speaking/glass.mp3", false); })
        .on(glassAtMouth, slideTo(glassAtMouth, 1100, 0.5))
        .wait(1.3).on(firstPlate, slideTo(firstPlate, kOffLeft, 0.5))
        .wait(0.9).on(bowlPlate, slideTo(bowlPlate, kOffLeft, 0.5))
        .wait(1.3).on(teaSet, slideTo(teaSet, 587, 0.6)).on(teaCup, slideTo(teaCup, 587, 0.6))
        .wait(0.9).then([this] { music.playEffect(kSounds + "speaking/tea.mp3", false); offer(kTea); }));
}

void GamePlaySceneEating::tea() {
    playSelection();
    take(kTea);
    runSteps(teaCup, hd::Steps()
        .step(hd::fadeOut(0.3)).on(teaCupAtMouth, hd::fadeIn(0.2))
        .then([this] { teaContent->setVisible(true); completion(); })
        .then([this] { music.playEffect(kSounds + "tea-drink.mp3", true); lipsMove(0.4f, 15); })
        // The tea is drunk.
        .on(teaContent, hd::fadeOut(3.3))
        // Ends the drinking loop, and whatever else is still sounding.
        .wait(3.5).then([this] { music.stopAllEffect(); babyLip->stopAllActions(); })
        .wait(0.5).on(teaCupAtMouth, hd::moveTo(0.8, {1100, teaCupAtMouth->position().y}))
        .wait(1).then([this] { completion(); pulse(nextItem); }));
}
// clang-format on

void GamePlaySceneEating::lipsMove(float perPicture, int repeats) {
    music.playAnimation(babyLip, 3, "Eating/babyLip", perPicture, repeats, false);
}
