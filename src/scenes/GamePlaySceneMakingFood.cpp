#include "scenes/GamePlaySceneMakingFood.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <vector>

namespace {

hd::Sprite* addSprite(hd::Node* parent, const hd::SpriteDef& def, int z) {
    return parent->add(hd::Sprite::create(def), z);
}

// Present but fully transparent until something fades it in.
void fadedOut(hd::Node* node) {
    node->runAction(hd::fadeOut(0));
}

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

void addSwing(std::vector<hd::ActionPtr>& steps, hd::Vec2 origin, const Swing& swing) {
    steps.push_back(hd::delayTime(swing.pause));
    steps.push_back(hd::moveTo(kSwingTime, {origin.x + swing.side * kShakeReach, origin.y}));
}

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneMakingFood::createScene() {
    return sceneWith<GamePlaySceneMakingFood>();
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

    background = addSprite(this,
                           {.picture = "MakingFood/bg.png",
                            .position = {0, 0},
                            .anchor = {0, 0},
                            .name = "background"},
                           0);
    baby = addSprite(
        this, {.picture = "MakingFood/baby/baby.png", .position = {642, 282}, .name = "baby"}, 1);
    babyMouth = addSprite(
        baby, {.picture = "MakingFood/baby/1.png", .position = {178, 371}, .name = "babyMouth"}, 1);
    babyEye = addSprite(
        baby, {.picture = "MakingFood/baby/eye.png", .position = {177, 425}, .name = "babyEye"}, 1);
    music.eyeBlink(babyEye, 0.07f);
    // The popup grows out of its lower-right corner, beside the baby.
    speechPopup = addSprite(this,
                            {.picture = "MakingFood/popup.png",
                             .position = {492, 287},
                             .anchor = {1, 0},
                             .scale = 0,
                             .name = "speechPopup"},
                            2);

    table = addSprite(
        this, {.picture = "MakingFood/table.png", .position = {549, 93}, .name = "table"}, 3);
    table->setVisible(false);

    toastPlate = addSprite(
        this,
        {.picture = "MakingFood/plate/plate.png", .position = {318, 138}, .name = "toastPlate"}, 4);
    toastPlate->setVisible(false);
    toastPiece1 = addSprite(
        toastPlate,
        {.picture = "MakingFood/plate/1.png", .position = {133, 70}, .name = "toastPiece1"}, 1);
    fadedOut(toastPiece1);
    toastPiece2 = addSprite(
        toastPlate,
        {.picture = "MakingFood/plate/2.png", .position = {122, 70}, .name = "toastPiece2"}, 2);
    fadedOut(toastPiece2);
    toastPiece3 = addSprite(
        toastPlate,
        {.picture = "MakingFood/plate/3.png", .position = {118, 59}, .name = "toastPiece3"}, 3);
    fadedOut(toastPiece3);

    toaster = addSprite(
        this, {.picture = "MakingFood/braed/1.png", .position = {604, 172}, .name = "toaster"}, 3);
    toaster->setVisible(false);
    // Behind the toaster, so it can sink into it.
    breadSlice = addSprite(
        toaster,
        {.picture = "MakingFood/braed/2.png", .position = {115, 187}, .name = "breadSlice"}, -1);
    toasterSwitch = addSprite(
        toaster,
        {.picture = "MakingFood/braed/off.png", .position = {115, 50}, .name = "toasterSwitch"}, 1);

    eggPlate = addSprite(
        this,
        {.picture = "MakingFood/boiler/plate.png", .position = {318, 138}, .name = "eggPlate"}, 4);
    eggPlate->setVisible(false);
    boiler = addSprite(
        this, {.picture = "MakingFood/boiler/1.png", .position = {586, 169}, .name = "boiler"}, 4);
    boiler->setVisible(false);
    boilerEgg1 = addSprite(
        boiler,
        {.picture = "MakingFood/boiler/egg.png", .position = {63, 108}, .name = "boilerEgg1"}, 1);
    boilerEgg2 = addSprite(
        boiler,
        {.picture = "MakingFood/boiler/egg.png", .position = {111, 143}, .name = "boilerEgg2"}, 2);
    boilerEgg3 = addSprite(
        boiler,
        {.picture = "MakingFood/boiler/egg.png", .position = {158, 107}, .name = "boilerEgg3"}, 3);
    boilerEgg4 = addSprite(
        boiler,
        {.picture = "MakingFood/boiler/egg.png", .position = {107, 79}, .name = "boilerEgg4"}, 4);
    for (hd::Sprite* egg : {boilerEgg1, boilerEgg2, boilerEgg3, boilerEgg4})
        fadedOut(egg);
    boilerSwitch = addSprite(
        boiler,
        {.picture = "MakingFood/boiler/off.png", .position = {112, 36}, .name = "boilerSwitch"}, 9);
    smoke1 = addSprite(
        boiler, {.picture = "MakingFood/smoke1.png", .position = {61, 127}, .name = "smoke1"}, 5);
    smoke2 = addSprite(
        boiler, {.picture = "MakingFood/smoke1.png", .position = {140, 124}, .name = "smoke2"}, 5);
    smoke3 = addSprite(
        boiler, {.picture = "MakingFood/smoke1.png", .position = {99, 125}, .name = "smoke3"}, 5);
    for (hd::Sprite* smoke : {smoke1, smoke2, smoke3})
        fadedOut(smoke);
    boilingOverlay = addSprite(
        boiler,
        {.picture = "MakingFood/boiler/2.png", .position = {110, 91}, .name = "boilingOverlay"}, 8);
    fadedOut(boilingOverlay);

    // The hand never moves on: it bobs over the spot every step points at.
    pointingHand = addSprite(
        this,
        {.picture = "Shoping/pointing-hand.png", .position = kHandPosition, .name = "pointingHand"},
        20);
    pointingHand->setVisible(false);
    pointingHand->runAction(hd::repeatForever(hd::sequence(
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x, kHandPosition.y - kHandSwing}),
        hd::delayTime(0.1), hd::moveTo(0.4, {kHandPosition.x, kHandPosition.y + kHandSwing}))));
}

void GamePlaySceneMakingFood::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    runAction(
        hd::sequence(hd::delayTime(1), hd::callFunc([this] {
                         music.playAnimation(babyMouth, 3, "MakingFood/baby/", 0.2f, 20, false);
                         speechPopup->runAction(hd::scaleTo(0.6, 1.0f));
                         music.playEffect("sounds/3rd-A-egg-boils/speaking/dear.mp3", false);
                     }),
                     hd::delayTime(4.5), hd::callFunc([this] {
                         speechPopup->runAction(hd::scaleTo(0.6, 0.0f));
                         speechPopup->runAction(hd::fadeOut(0.6));
                         babyMouth->stopAllActions();
                     }),
                     hd::delayTime(1), hd::callFunc([this] { completion(); }), hd::delayTime(1),
                     hd::callFunc([this] {
                         for (hd::Sprite* part : {baby, babyEye, babyMouth})
                             part->runAction(hd::fadeOut(0.5));
                         background->runAction(hd::tintTo(1, kBlack));
                     }),
                     hd::delayTime(1.4), hd::callFunc([this] {
                         background->runAction(hd::tintTo(1, kWhite));
                         babyEye->stopAllActions();
                         babyEye->setVisible(false);
                     }),
                     hd::delayTime(0.5), hd::callFunc([this] {
                         music.playEffect("sounds/3rd-A-egg-boils/speaking/toaster.mp3", false);
                     }),
                     hd::delayTime(0.3), hd::callFunc([this] {
                         table->setVisible(true);
                         boiler->setVisible(true);
                         eggPlate->setVisible(true);
                         eggPlateReady = true;
                         music.scaleUpDown(eggPlate, 0.3f, 1.1f, 1.0f);
                     })));
}

bool GamePlaySceneMakingFood::onTouchBegan(const hd::Touch& touch) {
    hd::Vec2 point = convertToNodeSpace(touch.location);
    // A target counts only while its flag is up; each step clears its own flag at once and the
    // next one is raised by the end of the step's sequence, so one touch runs one step at most.
    if (eggPlateReady && eggPlate->boundingBox().contains(point))
        eggsIntoBoiler();
    if (boilerOnReady && boiler->boundingBox().contains(point))
        boilerOn();
    if (boilerOffReady && boiler->boundingBox().contains(point))
        boilerOff();
    if (toasterOnReady && toaster->boundingBox().contains(point))
        toasterOn();
    if (toasterOffReady && toaster->boundingBox().contains(point))
        toasterOff();
    return false;
}

void GamePlaySceneMakingFood::eggsIntoBoiler() {
    music.playEffect("sounds/selection.mp3", false);
    eggPlateReady = false;
    eggPlate->stopAllActions();
    eggPlate->runAction(
        hd::sequence(hd::delayTime(0.3), hd::callFunc([this] {
                         for (hd::Sprite* egg : {boilerEgg1, boilerEgg2, boilerEgg3, boilerEgg4})
                             egg->runAction(hd::fadeIn(0.1));
                     }),
                     hd::delayTime(0.1), hd::callFunc([this] {
                         takePicture(eggPlate, "MakingFood/plate/plate.png");
                         pointingHand->setVisible(true);
                         music.scaleUpDown(boilerSwitch, 0.3f, 1.1f, 1.0f);
                         boilerOnReady = true;
                     })));
}

void GamePlaySceneMakingFood::boilerOn() {
    music.playEffect("sounds/3rd-A-egg-boils/on-off-button.mp3", false);
    boilerSwitch->stopAllActions();
    pointingHand->setVisible(false);
    takePicture(boilerSwitch, "MakingFood/boiler/on.png");
    boilerOnReady = false;
    boilingOverlay->runAction(hd::fadeIn(0.05));
    music.playEffect("sounds/3rd-A-egg-boils/boiling.mp3", true);
    for (hd::Sprite* smoke : {smoke1, smoke2, smoke3})
        smoke->runAction(hd::fadeIn(1.3));

    hd::Vec2 origin = boiler->position();
    std::vector<hd::ActionPtr> steps;
    for (const Swing& swing : kShake)
        addSwing(steps, origin, swing);
    steps.push_back(hd::delayTime(0.5));
    steps.push_back(hd::callFunc([this] {
        music.scaleUpDown(boilerSwitch, 0.3f, 1.1f, 1.0f);
        boilerOffReady = true;
        pointingHand->setVisible(true);
    }));
    boiler->runAction(hd::sequence(std::move(steps)));
}

void GamePlaySceneMakingFood::boilerOff() {
    // Everything still sounding stops before the switch clicks, so the click itself is heard.
    music.stopAllEffect();
    music.playEffect("sounds/3rd-A-egg-boils/on-off-button.mp3", false);
    for (hd::Sprite* smoke : {smoke1, smoke2, smoke3})
        smoke->runAction(hd::fadeOut(0.1));
    boilingOverlay->setVisible(false);
    pointingHand->setVisible(false);
    boiler->stopAllActions();
    boilerOffReady = false;
    boilerSwitch->stopAllActions();
    takePicture(boilerSwitch, "MakingFood/boiler/off.png");

    boiler->runAction(
        hd::sequence(hd::delayTime(1), hd::callFunc([this] {
                         for (hd::Sprite* egg : {boilerEgg1, boilerEgg2, boilerEgg3, boilerEgg4})
                             egg->setVisible(false);
                         // The boiled eggs are back on the plate.
                         takePicture(eggPlate, "MakingFood/boiler/plate.png");
                     }),
                     hd::delayTime(1), hd::callFunc([this] { completion(); }), hd::delayTime(1.5),
                     hd::callFunc([this] {
                         eggPlate->runAction(hd::moveTo(0.7, {-500, eggPlate->position().y}));
                     }),
                     hd::delayTime(0.8), hd::callFunc([this] {
                         boiler->runAction(hd::moveTo(0.7, {-500, boiler->position().y}));
                     }),
                     hd::delayTime(1), hd::callFunc([this] {
                         background->runAction(hd::tintTo(0.9, kBlack));
                         table->runAction(hd::tintTo(0.9, kBlack));
                     }),
                     hd::delayTime(1), hd::callFunc([this] {
                         background->runAction(hd::tintTo(1, kWhite));
                         table->runAction(hd::tintTo(1, kWhite));
                     }),
                     hd::delayTime(0.7), hd::callFunc([this] {
                         toaster->setVisible(true);
                         toastPlate->setVisible(true);
                     }),
                     hd::delayTime(0.5), hd::callFunc([this] {
                         music.playEffect("sounds/3rd-A-egg-boils/speaking/start.mp3", false);
                         pointingHand->setVisible(true);
                         music.scaleUpDown(toasterSwitch, 0.3f, 1.1f, 1.0f);
                         toasterOnReady = true;
                     })));
}

void GamePlaySceneMakingFood::toasterOn() {
    music.playEffect("sounds/3rd-A-egg-boils/on-off-button.mp3", false);
    takePicture(toasterSwitch, "MakingFood/braed/onn.png");
    toasterOnReady = false;
    pointingHand->setVisible(false);
    toasterSwitch->stopAllActions();

    hd::Vec2 origin = toaster->position();
    std::vector<hd::ActionPtr> steps;
    for (std::size_t i = 0; i < std::size(kShake); ++i) {
        addSwing(steps, origin, kShake[i]);
        if (i == 0) {
            // The bread sinks into the toaster while it shakes.
            steps.push_back(hd::callFunc([this] {
                hd::Vec2 at = breadSlice->position();
                breadSlice->runAction(hd::moveTo(2, {at.x, at.y - 90}));
            }));
        } else if (i == 6) {
            // The toast pops up before the last swing.
            steps.push_back(hd::callFunc([this] {
                music.playEffect("sounds/3rd-A-egg-boils/toaster.mp3", false);
                hd::Vec2 at = breadSlice->position();
                breadSlice->runAction(
                    hd::easeElasticInOut(hd::moveTo(0.4, {at.x, at.y + 90}), 0.3f));
            }));
        }
    }
    steps.push_back(hd::delayTime(0.5));
    steps.push_back(hd::callFunc([this] {
        music.scaleUpDown(toasterSwitch, 0.3f, 1.1f, 1.0f);
        toasterOffReady = true;
        pointingHand->setVisible(true);
    }));
    toaster->runAction(hd::sequence(std::move(steps)));
}

void GamePlaySceneMakingFood::toasterOff() {
    music.playEffect("sounds/3rd-A-egg-boils/on-off-button.mp3", false);
    toasterSwitch->stopAllActions();
    takePicture(toasterSwitch, "MakingFood/braed/off.png");
    toasterOffReady = false;
    pointingHand->setVisible(false);

    toaster->runAction(
        hd::sequence(hd::delayTime(0.5), hd::callFunc([this] {
                         breadSlice->runAction(hd::fadeOut(0.3));
                         for (hd::Sprite* piece : {toastPiece1, toastPiece2, toastPiece3})
                             piece->runAction(hd::fadeIn(0.2));
                     }),
                     hd::delayTime(1), hd::callFunc([this] {
                         completion();
                         music.scaleUpDown(nextItem, 0.3f, 1.1f, 1.0f);
                     })));
}

void GamePlaySceneMakingFood::completion() {
    burstParticles->resetSystem();
    music.playEffect("sounds/completion.mp3", false);
}

void GamePlaySceneMakingFood::takePicture(hd::Sprite* sprite, const std::string& picture) {
    sprite->setTextureKeepRect(picture);
}
