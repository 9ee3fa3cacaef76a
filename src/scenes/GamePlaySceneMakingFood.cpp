#include "scenes/GamePlaySceneMakingFood.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <vector>

namespace {

constexpr hd::Color3 kBlack{0, 0, 0};
constexpr hd::Color3 kWhite{255, 255, 255};

constexpr hd::Vec2 kHandPosition{613, 361};
constexpr float kHandSwing = 15;

// The boiler and the toaster shake the same way: eight swings of 8 units to either side of where
// the tap found them, each after a pause, ending on the left.
struct Swing {
    double pause;
    float side;
};
constexpr Swing kShake[] = {{0.1, 1}, {0.4, -1}, {0.4, 1}, {0.4, -1},
                            {0.1, 1}, {0.4, -1}, {0.4, 1}, {0.4, -1}};
constexpr float kShakeReach = 8;
constexpr double kSwingTime = 0.4;

void addSwing(hd::Steps& steps, hd::Vec2 origin, const Swing& swing) {
    steps.wait(swing.pause)
        .step(hd::moveTo(kSwingTime, {origin.x + swing.side * kShakeReach, origin.y}));
}

const std::string kClick = "sounds/3rd-A-egg-boils/on-off-button.mp3";

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneMakingFood::createScene() {
    return buildChainScene<GamePlaySceneMakingFood>();
}

void GamePlaySceneMakingFood::resetState() {
    eggPlateReady = false;
    boilerOnReady = false;
    boilerOffReady = false;
    toasterOnReady = false;
    toasterOffReady = false;
}

void GamePlaySceneMakingFood::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNodes({
        {&background, "background", "MakingFood/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&baby, "baby", "MakingFood/baby/baby.png", nullptr, {642, 282}, 1},
        {&babyMouth, "babyMouth", "MakingFood/baby/1.png", &baby, {178, 371}, 1},
        {&babyEye, "babyEye", "MakingFood/baby/eye.png", &baby, {177, 425}, 1},
        // The popup grows out of its lower-right corner, beside the baby.
        {&speechPopup,
         "speechPopup",
         "MakingFood/popup.png",
         nullptr,
         {492, 287},
         2,
         S::Shown,
         {1, 0},
         0},
        {&table, "table", "MakingFood/table.png", nullptr, {549, 93}, 3, S::Hidden},
        {&toastPlate,
         "toastPlate",
         "MakingFood/plate/plate.png",
         nullptr,
         {318, 138},
         4,
         S::Hidden},
        {&toastPiece1,
         "toastPiece1",
         "MakingFood/plate/1.png",
         &toastPlate,
         {133, 70},
         1,
         S::FadedOut},
        {&toastPiece2,
         "toastPiece2",
         "MakingFood/plate/2.png",
         &toastPlate,
         {122, 70},
         2,
         S::FadedOut},
        {&toastPiece3,
         "toastPiece3",
         "MakingFood/plate/3.png",
         &toastPlate,
         {118, 59},
         3,
         S::FadedOut},
        {&toaster, "toaster", "MakingFood/braed/1.png", nullptr, {604, 172}, 3, S::Hidden},
        // Behind the toaster, so it can sink into it.
        {&breadSlice, "breadSlice", "MakingFood/braed/2.png", &toaster, {115, 187}, -1},
        {&toasterSwitch, "toasterSwitch", "MakingFood/braed/off.png", &toaster, {115, 50}, 1},
        {&eggPlate, "eggPlate", "MakingFood/boiler/plate.png", nullptr, {318, 138}, 4, S::Hidden},
        {&boiler, "boiler", "MakingFood/boiler/1.png", nullptr, {586, 169}, 4, S::Hidden},
        {&boilerEgg[0],
         "boilerEgg1",
         "MakingFood/boiler/egg.png",
         &boiler,
         {63, 108},
         1,
         S::FadedOut},
        {&boilerEgg[1],
         "boilerEgg2",
         "MakingFood/boiler/egg.png",
         &boiler,
         {111, 143},
         2,
         S::FadedOut},
        {&boilerEgg[2],
         "boilerEgg3",
         "MakingFood/boiler/egg.png",
         &boiler,
         {158, 107},
         3,
         S::FadedOut},
        {&boilerEgg[3],
         "boilerEgg4",
         "MakingFood/boiler/egg.png",
         &boiler,
         {107, 79},
         4,
         S::FadedOut},
        {&boilerSwitch, "boilerSwitch", "MakingFood/boiler/off.png", &boiler, {112, 36}, 9},
        {&smoke[0], "smoke1", "MakingFood/smoke1.png", &boiler, {61, 127}, 5, S::FadedOut},
        {&smoke[1], "smoke2", "MakingFood/smoke1.png", &boiler, {140, 124}, 5, S::FadedOut},
        {&smoke[2], "smoke3", "MakingFood/smoke1.png", &boiler, {99, 125}, 5, S::FadedOut},
        {&boilingOverlay,
         "boilingOverlay",
         "MakingFood/boiler/2.png",
         &boiler,
         {110, 91},
         8,
         S::FadedOut},
        {&pointingHand, "pointingHand", "Shoping/pointing-hand.png", nullptr, kHandPosition, 20,
         S::Hidden},
    });
    music.eyeBlink(babyEye, 0.07f);
    // The hand never moves on: it bobs over the spot every step points at.
    pointingHand->runAction(hd::repeatForever(hd::sequence(
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x, kHandPosition.y - kHandSwing}),
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x, kHandPosition.y + kHandSwing}))));

    // Each step clears its own flag at once and the next one is raised by the end of the step's
    // sequence, so one touch runs one step at most.
    setTouchTargets({
        {eggPlate, &eggPlateReady, [this] { eggsIntoBoiler(); }},
        {boiler, &boilerOnReady, [this] { boilerOn(); }},
        {boiler, &boilerOffReady, [this] { boilerOff(); }},
        {toaster, &toasterOnReady, [this] { toasterOn(); }},
        {toaster, &toasterOffReady, [this] { toasterOff(); }},
    });
}

void GamePlaySceneMakingFood::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    runSteps(this, hd::Steps()
                       .wait(1)
                       .then([this] {
                           music.playAnimation(babyMouth, 3, "MakingFood/baby/", 0.2f, 20, false);
                           speechPopup->runAction(hd::scaleTo(0.6, 1.0f));
                           music.playEffect("sounds/3rd-A-egg-boils/speaking/dear.mp3", false);
                       })
                       .wait(4.5)
                       .then([this] {
                           speechPopup->runAction(hd::scaleTo(0.6, 0.0f));
                           speechPopup->runAction(hd::fadeOut(0.6));
                           babyMouth->stopAllActions();
                       })
                       .wait(1)
                       .then([this] { completion(); })
                       .wait(1)
                       .then([this] {
                           for (hd::Sprite* part : {baby, babyEye, babyMouth})
                               part->runAction(hd::fadeOut(0.5));
                           background->runAction(hd::tintTo(1, kBlack));
                       })
                       .wait(1.4)
                       .then([this] {
                           background->runAction(hd::tintTo(1, kWhite));
                           babyEye->stopAllActions();
                           babyEye->setVisible(false);
                       })
                       .wait(0.5)
                       .then([this] {
                           music.playEffect("sounds/3rd-A-egg-boils/speaking/toaster.mp3", false);
                       })
                       .wait(0.3)
                       .then([this] {
                           table->setVisible(true);
                           boiler->setVisible(true);
                           eggPlate->setVisible(true);
                           eggPlateReady = true;
                           pulse(eggPlate);
                       }));
}

void GamePlaySceneMakingFood::eggsIntoBoiler() {
    playSelection();
    eggPlateReady = false;
    eggPlate->stopAllActions();
    runSteps(eggPlate, hd::Steps()
                           .wait(0.3)
                           .then([this] {
                               for (hd::Sprite* egg : boilerEgg)
                                   egg->runAction(hd::fadeIn(0.1));
                           })
                           .wait(0.1)
                           .then([this] {
                               takePicture(eggPlate, "MakingFood/plate/plate.png");
                               pointingHand->setVisible(true);
                               pulse(boilerSwitch);
                               boilerOnReady = true;
                           }));
}

void GamePlaySceneMakingFood::boilerOn() {
    music.playEffect(kClick, false);
    boilerSwitch->stopAllActions();
    pointingHand->setVisible(false);
    takePicture(boilerSwitch, "MakingFood/boiler/on.png");
    boilerOnReady = false;
    boilingOverlay->runAction(hd::fadeIn(0.05));
    music.playEffect("sounds/3rd-A-egg-boils/boiling.mp3", true);
    for (hd::Sprite* puff : smoke)
        puff->runAction(hd::fadeIn(1.3));

    hd::Vec2 origin = boiler->position();
    hd::Steps steps;
    for (const Swing& swing : kShake)
        addSwing(steps, origin, swing);
    steps.wait(0.5).then([this] {
        pulse(boilerSwitch);
        boilerOffReady = true;
        pointingHand->setVisible(true);
    });
    runSteps(boiler, steps);
}

void GamePlaySceneMakingFood::boilerOff() {
    // Everything still sounding stops before the switch clicks, so the click itself is heard.
    music.stopAllEffect();
    music.playEffect(kClick, false);
    for (hd::Sprite* puff : smoke)
        puff->runAction(hd::fadeOut(0.1));
    boilingOverlay->setVisible(false);
    pointingHand->setVisible(false);
    boiler->stopAllActions();
    boilerOffReady = false;
    boilerSwitch->stopAllActions();
    takePicture(boilerSwitch, "MakingFood/boiler/off.png");

    runSteps(boiler, hd::Steps()
                         .wait(1)
                         .then([this] {
                             for (hd::Sprite* egg : boilerEgg)
                                 egg->setVisible(false);
                             // The boiled eggs are back on the plate.
                             takePicture(eggPlate, "MakingFood/boiler/plate.png");
                         })
                         .wait(1)
                         .then([this] { completion(); })
                         .wait(1.5)
                         .then([this] {
                             eggPlate->runAction(hd::moveTo(0.7, {-500, eggPlate->position().y}));
                         })
                         .wait(0.8)
                         .then([this] {
                             boiler->runAction(hd::moveTo(0.7, {-500, boiler->position().y}));
                         })
                         .wait(1)
                         .then([this] {
                             background->runAction(hd::tintTo(0.9, kBlack));
                             table->runAction(hd::tintTo(0.9, kBlack));
                         })
                         .wait(1)
                         .then([this] {
                             background->runAction(hd::tintTo(1, kWhite));
                             table->runAction(hd::tintTo(1, kWhite));
                         })
                         .wait(0.7)
                         .then([this] {
                             toaster->setVisible(true);
                             toastPlate->setVisible(true);
                         })
                         .wait(0.5)
                         .then([this] {
                             music.playEffect("sounds/3rd-A-egg-boils/speaking/start.mp3", false);
                             pointingHand->setVisible(true);
                             pulse(toasterSwitch);
                             toasterOnReady = true;
                         }));
}

void GamePlaySceneMakingFood::toasterOn() {
    music.playEffect(kClick, false);
    takePicture(toasterSwitch, "MakingFood/braed/onn.png");
    toasterOnReady = false;
    pointingHand->setVisible(false);
    toasterSwitch->stopAllActions();

    hd::Vec2 origin = toaster->position();
    hd::Steps steps;
    for (std::size_t i = 0; i < std::size(kShake); ++i) {
        addSwing(steps, origin, kShake[i]);
        if (i == 0) {
            // The bread sinks into the toaster while it shakes.
            steps.then([this] {
                hd::Vec2 at = breadSlice->position();
                breadSlice->runAction(hd::moveTo(2, {at.x, at.y - 90}));
            });
        } else if (i == 6) {
            // The toast pops up before the last swing.
            steps.then([this] {
                music.playEffect("sounds/3rd-A-egg-boils/toaster.mp3", false);
                hd::Vec2 at = breadSlice->position();
                breadSlice->runAction(
                    hd::easeElasticInOut(hd::moveTo(0.4, {at.x, at.y + 90}), 0.3f));
            });
        }
    }
    steps.wait(0.5).then([this] {
        pulse(toasterSwitch);
        toasterOffReady = true;
        pointingHand->setVisible(true);
    });
    runSteps(toaster, steps);
}

void GamePlaySceneMakingFood::toasterOff() {
    music.playEffect(kClick, false);
    toasterSwitch->stopAllActions();
    takePicture(toasterSwitch, "MakingFood/braed/off.png");
    toasterOffReady = false;
    pointingHand->setVisible(false);

    runSteps(toaster, hd::Steps()
                          .wait(0.5)
                          .then([this] {
                              breadSlice->runAction(hd::fadeOut(0.3));
                              for (hd::Sprite* piece : {toastPiece1, toastPiece2, toastPiece3})
                                  piece->runAction(hd::fadeIn(0.2));
                          })
                          .wait(1)
                          .then([this] {
                              completion();
                              pulse(nextItem);
                          }));
}

void GamePlaySceneMakingFood::takePicture(hd::Sprite* sprite, const std::string& picture) {
    sprite->setTextureKeepRect(picture);
}
