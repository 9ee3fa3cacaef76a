#include "scenes/GamePlaySceneTableClean.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <algorithm>
#include <string>

namespace {

// A phase ends on the move after this many counted ones.
constexpr int32_t kMovesPerPhase = 201;
// Every this many rubbing moves the towel is heard and the stains grow fainter.
constexpr int32_t kRubsPerWipe = 20;
constexpr int kWipeOpacity = 15;

enum Target : std::size_t { kPicture, kBottleButton, kBottle, kDusterButton, kDuster };

// Where the hand shows a tool is to be dragged: over the middle of the table.
constexpr hd::Vec2 kOverTable{480, 190};
// Where the hand waits, out of sight, between the drags it shows.
constexpr hd::Vec2 kHandAway{480, -300};

} // namespace

void GamePlaySceneTableClean::buildContent() {
    addSparkles(10);
    const std::string t = "tableClean/";
    // clang-format off
    addNodes({
        row(&background, "background", t + "bg.png").anchor(0, 0),
        row(&pictureFrame, "pictureFrame", t + "frame-2.png").at(114, 418).z(1),
        row(&table, "table", t + "table.png").at(480, 168).z(2),
        row(&stain[0], "stain1", t + "jumes/1.png").at(522, 91).z(3),
        row(&stain[1], "stain2", t + "jumes/2.png").at(417, 188).z(3),
        row(&stain[2], "stain3", t + "jumes/3.png").at(245, 219).z(3),
        row(&stain[3], "stain4", t + "jumes/4.png").at(765, 191).z(3),
        row(&stain[4], "stain5", t + "jumes/5.png").at(604, 211).z(3),
        row(&bottleButton, "bottleButton", t + "btn2.png").at(244, 165).z(15),
        row(&dusterButton, "dusterButton", t + "btn1.png").at(114, 165).z(15),
        row(&bottle, "bottle", t + "img_bottle.png").at(480, 320).z(16).hidden(),
        row(&spray, "spray", t + "img_spry.png").in(&bottle).at(6, 137).z(1).hidden().anchor(1, 1),
        row(&duster, "duster", t + "img_duster.png").at(480, 320).z(16).hidden(),
        hand.row(kHandAway),
    });
    // The tools pulse from the start, so offering one only lets it be grabbed.
    setTouchTargets({
        {.node = pictureFrame, .step = [this] { straightenPicture(); }, .pulse = pictureFrame, .prompt = "sounds/4th-Scene/speaking/picture.mp3"},
        {.node = bottleButton, .step = [this] { fetchTool(kBottleButton, bottle, kBottle); }, .pulse = bottleButton},
        // From the keyboard a tool is carried onto the table in as many moves as a phase counts.
        {.node = bottle, .step = [this] { state.bottleHeld = true; }, .grab = true, .dragTo = kOverTable, .dropOn = table, .dropMoves = kMovesPerPhase + 1},
        {.node = dusterButton, .step = [this] { fetchTool(kDusterButton, duster, kDuster); }, .pulse = dusterButton},
        {.node = duster, .step = [this] { state.dusterHeld = true; }, .grab = true, .dragTo = kOverTable, .dropOn = table, .dropMoves = kMovesPerPhase + 1},
    });
    // clang-format on
    // Both tools pulse from the start, also while dragged and when they fly off.
    pulse(bottle);
    pulse(duster);
    // The spray blinks whenever the bottle is seen.
    spray->runAction(hd::repeatForever(
        hd::sequence(hd::delayTime(0.5), hd::show(), hd::delayTime(0.5), hd::hide())));
}

// The timelines are tables of beats, one a line: how long after the last one, and what.
// clang-format off
void GamePlaySceneTableClean::begin() {
    music.playEffect("sounds/4th-Scene/speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(1.2).then([this] {
        offer(kPicture);
        music.playEffect("sounds/4th-Scene/speaking/picture.mp3", false);
    }));
}

void GamePlaySceneTableClean::straightenPicture() {
    music.playEffect("sounds/4th-Scene/picture.mp3", false);
    take(kPicture);
    runSteps(pictureFrame, hd::Steps()
        .wait(0.5).then([this] { pictureFrame->setTextureKeepRect("tableClean/frame-1.png"); })
        .wait(0.3).then([this] { offer(kBottleButton); }));
}

void GamePlaySceneTableClean::fetchTool(std::size_t button, hd::Sprite* tool, std::size_t toolTarget) {
    playSelection();
    take(button);
    runSteps(targetNode(button), hd::Steps()
        .wait(0.2).then([tool] { tool->setVisible(true); })
        .wait(0.1).then([this, toolTarget] { offer(toolTarget); completion(); }));
}

void GamePlaySceneTableClean::onTouchMoved(const hd::Touch& touch) {
    hd::Vec2 point = convertToNodeSpace(touch.location);
    if (offered(kBottle) && state.bottleHeld)
        sprayMove(point);
    if (offered(kDuster) && state.dusterHeld)
        rubMove(point);
}

void GamePlaySceneTableClean::sprayMove(hd::Vec2 point) {
    // The tool's centre jumps to the finger; only moves that leave it over the table count.
    bottle->setPosition(point);
    if (!bottle->boundingBox().intersects(table->boundingBox()))
        return;
    if (state.sprayCount < kMovesPerPhase) {
        ++state.sprayCount;
        return;
    }
    take(kBottle);
    state.bottleHeld = false;
    sendAway(bottle, [this] { offer(kDusterButton); completion(); });
}

void GamePlaySceneTableClean::rubMove(hd::Vec2 point) {
    duster->setPosition(point);
    if (!duster->boundingBox().intersects(table->boundingBox()))
        return;
    if (state.rubCount < kMovesPerPhase) {
        ++state.rubCount;
        if (state.rubCount % kRubsPerWipe == 0) {
            music.playEffect("sounds/4th-Scene/towel.mp3", false);
            for (hd::Sprite* s : stain)
                s->setOpacity(static_cast<uint8_t>(std::max(0, s->opacity() - kWipeOpacity)));
        }
        return;
    }
    take(kDuster);
    state.dusterHeld = false;
    // The last stains vanish in this very move; they stay in the tree, fully transparent.
    for (hd::Sprite* s : stain)
        s->setOpacity(0);
    sendAway(duster, [this] { pulse(nextItem); completion(); });
}

void GamePlaySceneTableClean::sendAway(hd::Sprite* tool, std::function<void()> next) {
    runSteps(tool, hd::Steps().wait(0.5).step(hd::moveTo(0.9, {1300, tool->position().y})).wait(1.3).then(std::move(next)));
}
// clang-format on
