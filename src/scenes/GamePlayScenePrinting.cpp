#include "scenes/GamePlayScenePrinting.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <string>

namespace {

const std::string kFolder = "sounds/10th-printer-scene/";
const std::string kDrop = "sounds/7th-Scene/drop-sound.mp3";

// The hand over each floor part, where it is put away, and over the machine.
constexpr hd::Vec2 kHandAtFloorPart[] = {{794, 224}, {681, 171}, {877, 202}};
// How high the handles stand, of their own height, once pressed down while printing.
constexpr float kHandlesPressed = 0.3f;
constexpr hd::Vec2 kHandAway{-300, 202};
constexpr hd::Vec2 kHandAtMachine{424, 430};

// The slider on top of the machine makes way for the glue while it drips.
constexpr hd::Vec2 kSliderHome{198, 217};
constexpr hd::Vec2 kSliderAside{250, 217};
// One drop falls from the bottle's nozzle into the machine.
constexpr hd::Vec2 kDropStart{427, 352};
constexpr hd::Vec2 kDropEnd{422, 249};

// The targets: the three floor parts, the slide button, the machine and the machine once more.
constexpr std::size_t kFloorPart = 0, kSlideButton = 3, kMachine = 4, kMachineFinal = 5;

} // namespace

void GamePlayScenePrinting::buildContent() {
    addSparkles(10);
    const std::string p = "Printing/";
    // clang-format off
    addNodes({
        row(&background, "background", p + "bg.png").anchor(0, 0),
        row(&machine, "machine", p + "machine.png").at(415, 220).z(1),
        row(&machineCover, "machineCover", p + "mCover.png").in(&machine).at(193, 183).z(4),
        row(&redButton, "redButton", p + "mRedBtn.png").in(&machine).at(180, 169).z(6),
        row(&blueButton, "blueButton", p + "mBlueBtn.png").in(&machine).at(212, 169).z(6),
        row(&upnPiece, "upnPiece", p + "upn.png").in(&machine).at(kSliderHome).z(7),
        row(&machineTray, "machineTray", p + "tray1.png").in(&machine).at(188, 271).z(2).fadedOut(),
        row(&outputTray, "outputTray", p + "try2.png").in(&machine).at(185, 166).z(2),
        // The handles stand on their bottom edge, so they flatten down onto it while printing.
        row(&leftHandle, "leftHandle", p + "tray-handle.png").in(&machine).at(26, 183).z(5).fadedOut().anchor(0.5f, 0),
        row(&rightHandle, "rightHandle", p + "tray-handle.png").in(&machine).at(362, 183).z(5).fadedOut().anchor(0.5f, 0),
        // Off screen to the left until it slides in.
        row(&slideButton, "slideButton", p + "btn_0.png").at(-300, 320).z(15),
        row(&glue, "glue", p + "glue.png").at(488, 452).z(13).fadedOut(),
        row(&floorTray[0], "floorTray1", "PuttingCabin/fTray1.png").at(790, 130).z(3),
        row(&floorTray[1], "floorTray2", "PuttingCabin/fTray2.png").at(678, 98).z(3),
        row(&floorTray[2], "floorTray3", "PuttingCabin/fTray3.png").at(878, 106).z(3),
        hand.row(kHandAtFloorPart[0]),
        row(&glueDrop, "glueDrop", p + "drop.png").at(kDropStart).z(11).hidden(),
    });
    // The hand already stands over the first part, bobbing, when it is first shown.
    setTouchTargets({
        {.node = floorTray[0], .step = [this] { takeFloorPart(0); }, .pulse = floorTray[0], .prompt = kFolder + "speaking/start.mp3"},
        {.node = floorTray[1], .step = [this] { takeFloorPart(1); }, .pulse = floorTray[1], .hand = kHandAtFloorPart[1], .prompt = kFolder + "speaking/start.mp3"},
        {.node = floorTray[2], .step = [this] { takeFloorPart(2); }, .pulse = floorTray[2], .hand = kHandAtFloorPart[2], .prompt = kFolder + "speaking/start.mp3"},
        // The hand stays away from the slide button: the button's own slide draws the eye.
        {.node = slideButton, .step = [this] { glueMachine(); }, .pulse = slideButton},
        {.node = machine, .step = [this] { printingRun(); }, .hand = kHandAtMachine},
        {.node = machine, .step = [this] { finish(); }, .hand = kHandAtMachine},
    });
    hand.bob(0.5);
    hand.parkAt(kHandAway);
}

// The timelines are tables of beats, one a line: how long after the last one, and what.
void GamePlayScenePrinting::begin() {
    music.playEffect(kFolder + "speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(0.5).then([this] { offer(kFloorPart); hand.show(); }));
}

void GamePlayScenePrinting::takeFloorPart(int index) {
    playSelection();
    hand.park();
    take(kFloorPart + index);
    // The parts show up on the machine in turn: the top tray, then the left and the right handle.
    hd::Sprite* onMachine[kFloorParts] = {machineTray, leftHandle, rightHandle};
    hd::Steps steps;
    steps.step(hd::fadeOut(0.3)).on(onMachine[index], hd::fadeIn(0.2)).wait(0.5).then([this] { completion(); });
    if (index + 1 < kFloorParts)
        steps.then([this, index] { offer(kFloorPart + index + 1); });
    else
        steps.wait(0.2).on(slideButton, hd::easeExponentialInOut(hd::moveTo(0.8, {100, slideButton->position().y})))
            .wait(0.9).then([this] { offer(kSlideButton); });
    runSteps(floorTray[index], steps);
}

void GamePlayScenePrinting::glueMachine() {
    playSelection();
    glue->runAction(hd::fadeIn(0.3));
    take(kSlideButton);
    upnPiece->runAction(hd::moveTo(0.4, kSliderAside));
    // The fall is a step of the loop itself, so it has ended before the drop is put back at the
    // nozzle for the next cycle; one drip takes 0.9 s.
    hd::Steps drip;
    drip.wait(0.1).then([this] { music.playEffect(kDrop, false); }).step(hd::moveTo(0.8, kDropEnd)).step(hd::place(kDropStart));
    runSteps(slideButton, hd::Steps()
        .wait(0.5).then([this] { glueDrop->setVisible(true); }).on(glueDrop, hd::repeatForever(drip.build()))
        .wait(3.0).then([this] { glueDrop->stopAllActions(); glueDrop->setVisible(false); upnPiece->setPosition(kSliderHome); })
        .on(glue, hd::moveTo(0.8, {1300, glue->position().y}))
        .wait(0.8).then([this] { completion(); })
        .wait(0.2).then([this] { offer(kMachine); }));
}

void GamePlayScenePrinting::printingRun() {
    take(kMachine);
    machine->stopAllActions();
    music.playEffect(kFolder + "printer.mp3", true);
    // The handles are pressed down towards their bottom edge, and stay in sight: the parts the
    // child has just put on never vanish. The end stops the printer's loop; the completion sound
    // after it plays on.
    runSteps(machineTray, hd::Steps()
        .on(machineTray, hd::moveTo(2.2, {199, 184}))
        .on(leftHandle, hd::scaleTo(2.0, leftHandle->scaleX(), kHandlesPressed)).on(rightHandle, hd::scaleTo(2.0, rightHandle->scaleX(), kHandlesPressed))
        .wait(2.5).on(outputTray, hd::moveTo(2.2, {199, 65}))
        .wait(2.5).then([this] { music.stopAllEffect(); completion(); offer(kMachineFinal); }));
}

void GamePlayScenePrinting::finish() {
    playSelection();
    take(kMachineFinal);
    machine->stopAllActions();
    runSteps(machine, hd::Steps().wait(0.5).then([this] { completion(); }).wait(0.3).then([this] { pulse(nextItem); }));
}
// clang-format on
