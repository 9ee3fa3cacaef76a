#include "scenes/GamePlaySceneTableClean.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <algorithm>

namespace {

// A phase ends on the move after this many counted ones.
constexpr int32_t kMovesPerPhase = 201;
// Every this many rubbing moves the towel is heard and the stains grow fainter.
constexpr int32_t kRubsPerWipe = 20;
constexpr int kWipeOpacity = 15;

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneTableClean::createScene() {
    return buildChainScene<GamePlaySceneTableClean>();
}

void GamePlaySceneTableClean::resetState() {
    pictureFrameReady = bottleButtonReady = bottleReady = bottleHeld = false;
    dusterButtonReady = dusterReady = dusterHeld = false;
    sprayCount = rubCount = 0;
}

void GamePlaySceneTableClean::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNodes({
        {&background, "background", "tableClean/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        {&pictureFrame, "pictureFrame", "tableClean/frame-2.png", nullptr, {114, 418}, 1},
        {&table, "table", "tableClean/table.png", nullptr, {480, 168}, 2},
        {&stain[0], "stain1", "tableClean/jumes/1.png", nullptr, {522, 91}, 3},
        {&stain[1], "stain2", "tableClean/jumes/2.png", nullptr, {417, 188}, 3},
        {&stain[2], "stain3", "tableClean/jumes/3.png", nullptr, {245, 219}, 3},
        {&stain[3], "stain4", "tableClean/jumes/4.png", nullptr, {765, 191}, 3},
        {&stain[4], "stain5", "tableClean/jumes/5.png", nullptr, {604, 211}, 3},
        {&bottleButton, "bottleButton", "tableClean/btn2.png", nullptr, {244, 165}, 15},
        {&dusterButton, "dusterButton", "tableClean/btn1.png", nullptr, {114, 165}, 15},
        {&bottle, "bottle", "tableClean/img_bottle.png", nullptr, {480, 320}, 16, S::Hidden},
        {&spray, "spray", "tableClean/img_spry.png", &bottle, {6, 137}, 1, S::Hidden, {1, 1}},
        {&duster, "duster", "tableClean/img_duster.png", nullptr, {480, 320}, 16, S::Hidden},
    });
    // Both tools pulse from the start, also while dragged and when they fly off.
    pulse(bottle);
    pulse(duster);
    // The spray blinks whenever the bottle is seen.
    spray->runAction(hd::repeatForever(
        hd::sequence(hd::delayTime(0.5), hd::show(), hd::delayTime(0.5), hd::hide())));

    setTouchTargets({
        {pictureFrame, &pictureFrameReady, [this] { straightenPicture(); }},
        {bottleButton, &bottleButtonReady,
         [this] { fetchTool(bottleButton, bottleButtonReady, bottle, bottleReady); }},
        {bottle, &bottleReady, [this] { bottleHeld = true; }, true},
        {dusterButton, &dusterButtonReady,
         [this] { fetchTool(dusterButton, dusterButtonReady, duster, dusterReady); }},
        {duster, &dusterReady, [this] { dusterHeld = true; }, true},
    });
}

void GamePlaySceneTableClean::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect("sounds/4th-Scene/speaking/start.mp3", false);
    runSteps(this, hd::Steps().wait(1.2).then([this] {
        pulse(pictureFrame);
        pictureFrameReady = true;
        music.playEffect("sounds/4th-Scene/speaking/picture.mp3", false);
    }));
}

void GamePlaySceneTableClean::straightenPicture() {
    music.playEffect("sounds/4th-Scene/picture.mp3", false);
    pictureFrameReady = false;
    pictureFrame->stopAllActions();
    runSteps(pictureFrame,
             hd::Steps()
                 .wait(0.5)
                 .then([this] { pictureFrame->setTextureKeepRect("tableClean/frame-1.png"); })
                 .wait(0.3)
                 .then([this] {
                     bottleButtonReady = true;
                     pulse(bottleButton);
                 }));
}

void GamePlaySceneTableClean::fetchTool(hd::Sprite* button, bool& buttonReady, hd::Sprite* tool,
                                        bool& toolReady) {
    playSelection();
    buttonReady = false;
    button->stopAllActions();
    runSteps(button, hd::Steps()
                         .wait(0.2)
                         .then([tool] { tool->setVisible(true); })
                         .wait(0.1)
                         .then([this, &toolReady] {
                             toolReady = true;
                             completion();
                         }));
}

void GamePlaySceneTableClean::onTouchMoved(const hd::Touch& touch) {
    hd::Vec2 point = convertToNodeSpace(touch.location);
    if (bottleReady && bottleHeld)
        sprayMove(point);
    if (dusterReady && dusterHeld)
        rubMove(point);
}

void GamePlaySceneTableClean::sprayMove(hd::Vec2 point) {
    // The tool's centre jumps to the finger; only moves that leave it over the table count.
    bottle->setPosition(point);
    if (!bottle->boundingBox().intersects(table->boundingBox()))
        return;
    if (sprayCount < kMovesPerPhase) {
        ++sprayCount;
        return;
    }
    bottleReady = bottleHeld = false;
    sendAway(bottle, [this] {
        pulse(dusterButton);
        dusterButtonReady = true;
        completion();
    });
}

void GamePlaySceneTableClean::rubMove(hd::Vec2 point) {
    duster->setPosition(point);
    if (!duster->boundingBox().intersects(table->boundingBox()))
        return;
    if (rubCount < kMovesPerPhase) {
        ++rubCount;
        if (rubCount % kRubsPerWipe == 0) {
            music.playEffect("sounds/4th-Scene/towel.mp3", false);
            for (hd::Sprite* s : stain)
                s->setOpacity(static_cast<uint8_t>(std::max(0, s->opacity() - kWipeOpacity)));
        }
        return;
    }
    dusterReady = dusterHeld = false;
    // The last stains vanish in this very move; they stay in the tree, fully transparent.
    for (hd::Sprite* s : stain)
        s->setOpacity(0);
    sendAway(duster, [this] {
        pulse(nextItem);
        completion();
    });
}

void GamePlaySceneTableClean::sendAway(hd::Sprite* tool, std::function<void()> next) {
    runSteps(tool, hd::Steps()
                       .wait(0.5)
                       .step(hd::moveTo(0.9, {1300, tool->position().y}))
                       .wait(1.3)
                       .then(std::move(next)));
}
