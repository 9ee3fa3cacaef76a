#include "scenes/GamePlayScenePrinting.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <string>

namespace {

const std::string kFolder = "sounds/10th-printer-scene/";
const std::string kDrop = "sounds/7th-Scene/drop-sound.mp3";

// The hand over each floor part, where it is put away, and over the machine.
constexpr hd::Vec2 kHandAtFloorPart[] = {{794, 224}, {681, 171}, {877, 202}};
constexpr hd::Vec2 kHandAway{-300, 202};
constexpr hd::Vec2 kHandAtMachine{424, 430};

// The slider on top of the machine makes way for the glue while it drips.
constexpr hd::Vec2 kSliderHome{198, 217};
constexpr hd::Vec2 kSliderAside{250, 217};
// One drop falls from the bottle's nozzle into the machine.
constexpr hd::Vec2 kDropStart{427, 352};
constexpr hd::Vec2 kDropEnd{422, 249};

} // namespace

std::unique_ptr<hd::Scene> GamePlayScenePrinting::createScene() {
    return buildChainScene<GamePlayScenePrinting>();
}

void GamePlayScenePrinting::resetState() {
    floorTrayReady.fill(false);
    slideButtonReady = false;
    machineReady = false;
    machineFinalReady = false;
}

void GamePlayScenePrinting::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNodes({
        {&background, "background", "Printing/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&machine, "machine", "Printing/machine.png", nullptr, {415, 220}, 1},
        {&machineCover, "machineCover", "Printing/mCover.png", &machine, {193, 183}, 4},
        {&redButton, "redButton", "Printing/mRedBtn.png", &machine, {180, 169}, 6},
        {&blueButton, "blueButton", "Printing/mBlueBtn.png", &machine, {212, 169}, 6},
        {&upnPiece, "upnPiece", "Printing/upn.png", &machine, kSliderHome, 7},
        {&machineTray, "machineTray", "Printing/tray1.png", &machine, {188, 271}, 2, S::FadedOut},
        {&outputTray, "outputTray", "Printing/try2.png", &machine, {185, 166}, 2},
        // The handles stand on their bottom edge, so they flatten down onto it while printing.
        {&leftHandle,
         "leftHandle",
         "Printing/tray-handle.png",
         &machine,
         {26, 183},
         5,
         S::FadedOut,
         {0.5f, 0}},
        {&rightHandle,
         "rightHandle",
         "Printing/tray-handle.png",
         &machine,
         {362, 183},
         5,
         S::FadedOut,
         {0.5f, 0}},
        // Off screen to the left until it slides in.
        {&slideButton, "slideButton", "Printing/btn_0.png", nullptr, {-300, 320}, 15},
        {&glue, "glue", "Printing/glue.png", nullptr, {488, 452}, 13, S::FadedOut},
        {&floorTray[0], "floorTray1", "PuttingCabin/fTray1.png", nullptr, {790, 130}, 3},
        {&floorTray[1], "floorTray2", "PuttingCabin/fTray2.png", nullptr, {678, 98}, 3},
        {&floorTray[2], "floorTray3", "PuttingCabin/fTray3.png", nullptr, {878, 106}, 3},
        {&pointingHand, "pointingHand", "Shoping/pointing-hand.png", nullptr, kHandAtFloorPart[0],
         20, S::Hidden},
        {&glueDrop, "glueDrop", "Printing/drop.png", nullptr, kDropStart, 11, S::Hidden},
    });
    bobPointingHand(pointingHand, 0.5);

    // Each step clears its own flag at once and the next flag is raised by the end of the step's
    // sequence, so one touch runs one step at most.
    setTouchTargets({
        {floorTray[0], &floorTrayReady[0], [this] { takeFloorPart(0); }},
        {floorTray[1], &floorTrayReady[1], [this] { takeFloorPart(1); }},
        {floorTray[2], &floorTrayReady[2], [this] { takeFloorPart(2); }},
        {slideButton, &slideButtonReady, [this] { glueMachine(); }},
        {machine, &machineReady, [this] { printingRun(); }},
        {machine, &machineFinalReady, [this] { finish(); }},
    });
}

void GamePlayScenePrinting::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect(kFolder + "speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(0.5).then([this] {
        pulse(floorTray[0]);
        pointingHand->setVisible(true);
        floorTrayReady[0] = true;
    }));
}

void GamePlayScenePrinting::putHandAway() {
    pointingHand->setPosition(kHandAway);
}

void GamePlayScenePrinting::takeFloorPart(int index) {
    playSelection();
    putHandAway();
    floorTrayReady[index] = false;
    hd::Sprite* part = floorTray[index];
    part->stopAllActions();

    // The parts show up on the machine in turn: the top tray, then the left and the right handle.
    hd::Sprite* onMachine[kFloorParts] = {machineTray, leftHandle, rightHandle};
    hd::Sprite* shows = onMachine[index];
    hd::Steps steps;
    steps.step(hd::fadeOut(0.3)).then([shows] { shows->runAction(hd::fadeIn(0.2)); }).wait(0.5);
    int next = index + 1;
    if (next < kFloorParts) {
        steps.then([this, next] {
            completion();
            pulse(floorTray[next]);
            floorTrayReady[next] = true;
            pointingHand->setPosition(kHandAtFloorPart[next]);
        });
    } else {
        steps.then([this] { completion(); });
        slideButtonIn(steps);
    }
    runSteps(part, steps);
}

void GamePlayScenePrinting::slideButtonIn(hd::Steps& steps) {
    // The hand stays away: the button's own slide draws the eye.
    steps.wait(0.2)
        .then([this] {
            slideButton->runAction(
                hd::easeExponentialInOut(hd::moveTo(0.8, {100, slideButton->position().y})));
        })
        .wait(0.9)
        .then([this] {
            pulse(slideButton);
            slideButtonReady = true;
        });
}

void GamePlayScenePrinting::glueMachine() {
    playSelection();
    slideButtonReady = false;
    glue->runAction(hd::fadeIn(0.3));
    slideButton->stopAllActions();
    upnPiece->runAction(hd::moveTo(0.4, kSliderAside));
    hd::Steps steps;
    steps.wait(0.5)
        .then([this] { startDrip(); })
        .wait(3.0)
        .then([this] {
            glueDrop->stopAllActions();
            glueDrop->setVisible(false);
            upnPiece->setPosition(kSliderHome);
            glue->runAction(hd::moveTo(0.8, {1300, glue->position().y}));
        })
        .wait(0.8)
        .then([this] { completion(); })
        .wait(0.2)
        .then([this] {
            pointingHand->setPosition(kHandAtMachine);
            machineReady = true;
        });
    runSteps(slideButton, steps);
}

void GamePlayScenePrinting::startDrip() {
    glueDrop->setVisible(true);
    // The fall is a step of the loop itself, so it has ended before the drop is put back at the
    // nozzle for the next cycle; one drip takes 0.9 s.
    hd::Steps drip;
    drip.wait(0.1)
        .then([this] { music.playEffect(kDrop, false); })
        .step(hd::moveTo(0.8, kDropEnd))
        .step(hd::place(kDropStart));
    glueDrop->runAction(hd::repeatForever(drip.build()));
}

void GamePlayScenePrinting::printingRun() {
    putHandAway();
    machineReady = false;
    machine->stopAllActions();
    music.playEffect(kFolder + "printer.mp3", true);
    hd::Steps steps;
    steps
        .then([this] {
            machineTray->runAction(hd::moveTo(2.2, {199, 184}));
            // The handles flatten down onto their bottom edge.
            for (hd::Sprite* handle : {leftHandle, rightHandle})
                handle->runAction(hd::scaleTo(2.0, handle->scaleX(), 0));
        })
        .wait(2.5)
        .then([this] {
            outputTray->runAction(hd::moveTo(2.2, {199, 65}));
        })
        .wait(2.5)
        .then([this] {
            // Ends the printer's loop; the completion sound after it plays on.
            music.stopAllEffect();
            completion();
            pointingHand->setPosition(kHandAtMachine);
            machineFinalReady = true;
        });
    runSteps(machineTray, steps);
}

void GamePlayScenePrinting::finish() {
    playSelection();
    putHandAway();
    machineFinalReady = false;
    machine->stopAllActions();
    hd::Steps steps;
    steps.wait(0.5).then([this] { completion(); }).wait(0.3).then([this] { pulse(nextItem); });
    runSteps(machine, steps);
}
