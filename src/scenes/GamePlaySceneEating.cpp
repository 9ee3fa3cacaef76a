#include "scenes/GamePlaySceneEating.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"

#include <string>

namespace {

const std::string kSounds = "sounds/5th-eat-scene/";

constexpr float kOffLeft = -300;
constexpr hd::Vec2 kSpoonHome{486, 261};
constexpr hd::Vec2 kSpoonAtLips{514, 402};
constexpr hd::Vec2 kBitten{475, 386};

constexpr int32_t kSpoonfuls = 5;

// The dishes come and go with a springy slide along their own row.
void slideTo(hd::Node* node, float x, double seconds) {
    node->runAction(hd::easeElasticInOut(hd::moveTo(seconds, {x, node->position().y}), 0.3f));
}

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneEating::createScene() {
    return buildChainScene<GamePlaySceneEating>();
}

void GamePlaySceneEating::resetState() {
    firstFoodReady = firstFoodHeld = spoonReady = glassReady = teaReady = false;
    spoonfuls = 0;
}

void GamePlaySceneEating::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    // The dishes wait off screen to the left until they slide onto the table.
    addNodes({
        {&background, "background", "Eating/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&baby, "baby", "Eating/baby.png", nullptr, {528, 288}, 1},
        {&babyEye, "babyEye", "Eating/eye.png", nullptr, {478, 444}, 2},
        {&babyLip, "babyLip", "Eating/babyLip1.png", nullptr, {485, 402}, 2},
        {&table, "table", "Eating/tble.png", nullptr, {474, 123}, 4},
        {&firstPlate, "firstPlate", "Eating/1/1.png", nullptr, {kOffLeft, 204}, 5},
        {&firstFood, "firstFood", "Eating/1/2.png", nullptr, {kOffLeft, 204}, 6},
        {&bowlPlate, "bowlPlate", "Eating/2/plate.png", nullptr, {kOffLeft, 197}, 5},
        {&bowlFood, "bowlFood", "Eating/2/1.png", nullptr, {kOffLeft, 217}, 6},
        {&spoon, "spoon", "Eating/2/spoon.png", nullptr, kSpoonHome, 8, S::Hidden},
        {&glass, "glass", "Eating/glass1.png", nullptr, {kOffLeft, 222}, 6},
        {&glassAtMouth, "glassAtMouth", "Eating/glass2.png", nullptr, {506, 382}, 6, S::FadedOut},
        {&teaSet, "teaSet", "Eating/tea/1.png", nullptr, {kOffLeft, 185}, 6},
        {&teaCup, "teaCup", "Eating/tea/2.png", nullptr, {kOffLeft, 227}, 7},
        {&teaCupAtMouth,
         "teaCupAtMouth",
         "Eating/tea/tea/1.png",
         nullptr,
         {496, 383},
         7,
         S::FadedOut},
        {&teaContent, "teaContent", "Eating/tea/tea/2.png", &teaCupAtMouth, {27, 24}, 1, S::Hidden},
    });
    music.eyeBlink(babyEye, 0.07f);

    // At most one flag is up at a time. The sandwich is grabbed: its touch is claimed for the
    // drag and nothing else is tested.
    setTouchTargets({
        {firstFood, &firstFoodReady,
         [this] {
             playSelection();
             firstFoodHeld = true;
         },
         true},
        // A spoonful is asked for by a tap on the bowl, not on the spoon.
        {bowlFood, &spoonReady, [this] { spoonful(); }},
        {glass, &glassReady, [this] { juice(); }},
        {teaCup, &teaReady, [this] { tea(); }},
    });
}

void GamePlaySceneEating::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect(kSounds + "speaking/start.mp3", false);
    runSteps(this, hd::Steps()
                       .wait(0.5)
                       .then([this] { slideTo(glass, 616, 0.7); })
                       .wait(1)
                       .then([this] {
                           slideTo(bowlPlate, 452, 0.7);
                           slideTo(bowlFood, 452, 0.7);
                       })
                       .wait(1)
                       .then([this] {
                           slideTo(firstPlate, 266, 0.7);
                           slideTo(firstFood, 262, 0.7);
                       })
                       .wait(1)
                       .then([this] {
                           pulse(firstFood);
                           firstFoodReady = true;
                       }));
}

void GamePlaySceneEating::onTouchMoved(const hd::Touch& touch) {
    if (!firstFoodReady || !firstFoodHeld)
        return;
    firstFood->setPosition(convertToNodeSpace(touch.location));
    // The sandwich's picture has to touch the lips' picture; where the finger is does not matter.
    if (firstFood->boundingBox().intersects(babyLip->boundingBox()))
        bite();
}

void GamePlaySceneEating::bite() {
    firstFood->stopAllActions();
    firstFoodReady = firstFoodHeld = false;
    firstFood->setPosition(kBitten);
    firstFood->runAction(hd::scaleTo(1.5, 0.0f));
    music.playEffect(kSounds + "eat2.mp3", false);
    lipsMove(0.3f, 10);
    runSteps(firstFood, hd::Steps()
                            .wait(1.6)
                            .then([this] {
                                music.playEffect(kSounds + "speaking/sandwitch.mp3", false);
                                lipsStop();
                            })
                            .wait(0.3)
                            .then([this] {
                                completion();
                                spoon->setVisible(true);
                                pulse(spoon);
                                spoonReady = true;
                            }));
}

void GamePlaySceneEating::spoonful() {
    playSelection();
    spoon->stopAllActions();
    spoonReady = false;
    spoon->setTextureKeepRect("Eating/2/spoon.png");
    runSteps(spoon, hd::Steps()
                        .wait(0.5)
                        .then([this] { spoon->runAction(hd::moveTo(0.8, kSpoonAtLips)); })
                        .wait(0.8)
                        .then([this] {
                            music.playEffect(kSounds + "eat1.mp3", false);
                            lipsMove(0.3f, 5);
                        })
                        .wait(1.6)
                        .then([this] {
                            spoon->setTextureKeepRect("Eating/2/spoon1.png");
                            spoon->runAction(hd::moveTo(0.6, kSpoonHome));
                            lipsStop();
                        })
                        .wait(0.7)
                        .then([this] {
                            if (spoonfuls < kSpoonfuls - 1) {
                                ++spoonfuls;
                                spoonReady = true;
                                pulse(spoon);
                                music.playEffect(kSounds + "expression-9.mp3", false);
                                return;
                            }
                            spoon->setVisible(false);
                            bowlFood->runAction(hd::fadeOut(0.1));
                            completion();
                            pulse(glass);
                            glassReady = true;
                            music.playEffect(kSounds + "speaking/sweet.mp3", false);
                        }));
}

void GamePlaySceneEating::juice() {
    playSelection();
    glass->stopAllActions();
    glassReady = false;
    runSteps(glass, hd::Steps()
                        .step(hd::fadeOut(0.4))
                        .then([this] {
                            glassAtMouth->runAction(hd::fadeIn(0.2));
                            completion();
                            music.playEffect(kSounds + "cocnut-jiuce.mp3", true);
                            lipsMove(0.3f, 15);
                        })
                        .wait(3.5)
                        .then([this] {
                            // Ends the juice loop, and whatever else is still sounding with it.
                            music.stopAllEffect();
                            lipsStop();
                            completion();
                            slideTo(glassAtMouth, 1100, 0.5);
                            music.playEffect(kSounds + "speaking/glass.mp3", false);
                        })
                        .wait(1.3)
                        .then([this] { slideTo(firstPlate, kOffLeft, 0.5); })
                        .wait(0.9)
                        .then([this] { slideTo(bowlPlate, kOffLeft, 0.5); })
                        .wait(1.3)
                        .then([this] {
                            slideTo(teaSet, 587, 0.6);
                            slideTo(teaCup, 587, 0.6);
                        })
                        .wait(0.9)
                        .then([this] {
                            music.playEffect(kSounds + "speaking/tea.mp3", false);
                            pulse(teaCup);
                            teaReady = true;
                        }));
}

void GamePlaySceneEating::tea() {
    playSelection();
    teaCup->stopAllActions();
    teaReady = false;
    runSteps(teaCup,
             hd::Steps()
                 .step(hd::fadeOut(0.3))
                 .then([this] {
                     teaCupAtMouth->runAction(hd::fadeIn(0.2));
                     teaContent->setVisible(true);
                     completion();
                     music.playEffect(kSounds + "tea-drink.mp3", true);
                     lipsMove(0.4f, 15);
                     // The tea is drunk.
                     teaContent->runAction(hd::fadeOut(3.3));
                 })
                 .wait(3.5)
                 .then([this] {
                     // Ends the drinking loop, and whatever else is still sounding.
                     music.stopAllEffect();
                     lipsStop();
                 })
                 .wait(0.5)
                 .then([this] {
                     teaCupAtMouth->runAction(hd::moveTo(0.8, {1100, teaCupAtMouth->position().y}));
                 })
                 .wait(1)
                 .then([this] {
                     completion();
                     pulse(nextItem);
                 }));
}

void GamePlaySceneEating::lipsMove(float perPicture, int repeats) {
    music.playAnimation(babyLip, 3, "Eating/babyLip", perPicture, repeats, false);
}

void GamePlaySceneEating::lipsStop() {
    babyLip->stopAllActions();
}
