/*
 * Runs a kitchen activity as a fixed chain of taps: eggs go into a boiler, the boiler is switched
 * on and off, and then the toaster is. buildContent() ties each target to its handler, and begin()
 * ends by offering the first one. Each handler takes its target, runs a timeline and offers the
 * next target in the last beat; the final handler pulses nextItem instead. No progress counter is
 * kept, so a timeline without its closing offer() would leave the scene waiting.
 */
#include "scenes/GamePlaySceneMakingFood.h"

#include "engine/actions.h"
#include "engine/menu.h"

namespace {

constexpr hd::Color3 kBlack{0, 0, 0};
constexpr hd::Color3 kWhite{255, 255, 255};
// The hand never moves on: it swings over the spot every step points at.
constexpr hd::Vec2 kHandPosition{613, 361};

// The boiler and the toaster shake the same way: eight swings of 8 units to either side of where
// the tap found them, each after a pause, ending on the left.
struct Swing {
    double pause;
    float side;
};
// The pauses add up to 2.6 s and the eight 0.4 s swings to 3.2 s, so the table lasts 5.8 s.
// shake() ties the bread's moves to rows 0 and 6, so inserting a row shifts them.
constexpr Swing kShake[] = {{0.1, 1}, {0.4, -1}, {0.4, 1}, {0.4, -1},
                            {0.1, 1}, {0.4, -1}, {0.4, 1}, {0.4, -1}};

// Each value is the position of its row in setTouchTargets(), so the two orders must stay the
// same. The boiler and the toaster have two rows each, because one sprite is tapped first to
// switch on and later to switch off.
enum Target : std::size_t { kEggPlate, kBoilerOn, kBoilerOff, kToasterOn, kToasterOff };

const std::string kClick = "sounds/3rd-A-egg-boils/on-off-button.mp3";
const std::string kSpeaking = "sounds/3rd-A-egg-boils/speaking/";

} // namespace

void GamePlaySceneMakingFood::buildContent() {
    addSparkles(10);
    const std::string f = "MakingFood/";
    // clang-format off
    addNodes({
        row(&background, "background", f + "bg.png").anchor(0, 0),
        row(&baby, "baby", f + "baby/baby.png").at(642, 282).z(1),
        row(&babyMouth, "babyMouth", f + "baby/1.png").in(&baby).at(178, 371).z(1),
        row(&babyEye, "babyEye", f + "baby/eye.png").in(&baby).at(177, 425).z(1),
        // The popup grows out of its lower-right corner, beside the baby.
        row(&speechPopup, "speechPopup", f + "popup.png").at(492, 287).z(2).anchor(1, 0).scale(0),
        row(&table, "table", f + "table.png").at(549, 93).z(3).hidden(),
        row(&toastPlate, "toastPlate", f + "plate/plate.png").at(318, 138).z(4).hidden(),
        row(&toastPieces[0], "toastPiece1", f + "plate/1.png").in(&toastPlate).at(133, 70).z(1).fadedOut(),
        row(&toastPieces[1], "toastPiece2", f + "plate/2.png").in(&toastPlate).at(122, 70).z(2).fadedOut(),
        row(&toastPieces[2], "toastPiece3", f + "plate/3.png").in(&toastPlate).at(118, 59).z(3).fadedOut(),
        row(&toaster, "toaster", f + "braed/1.png").at(604, 172).z(3).hidden(),
        // Behind the toaster, so it can sink into it.
        row(&breadSlice, "breadSlice", f + "braed/2.png").in(&toaster).at(115, 187).z(-1),
        row(&toasterSwitch, "toasterSwitch", f + "braed/off.png").in(&toaster).at(115, 50).z(1),
        row(&eggPlate, "eggPlate", f + "boiler/plate.png").at(318, 138).z(4).hidden(),
        row(&boiler, "boiler", f + "boiler/1.png").at(586, 169).z(4).hidden(),
        row(&boilerEgg[0], "boilerEgg1", f + "boiler/egg.png").in(&boiler).at(63, 108).z(1).fadedOut(),
        row(&boilerEgg[1], "boilerEgg2", f + "boiler/egg.png").in(&boiler).at(111, 143).z(2).fadedOut(),
        row(&boilerEgg[2], "boilerEgg3", f + "boiler/egg.png").in(&boiler).at(158, 107).z(3).fadedOut(),
        row(&boilerEgg[3], "boilerEgg4", f + "boiler/egg.png").in(&boiler).at(107, 79).z(4).fadedOut(),
        row(&boilerSwitch, "boilerSwitch", f + "boiler/off.png").in(&boiler).at(112, 36).z(9),
        row(&smoke[0], "smoke1", f + "smoke1.png").in(&boiler).at(61, 127).z(5).fadedOut(),
        row(&smoke[1], "smoke2", f + "smoke1.png").in(&boiler).at(140, 124).z(5).fadedOut(),
        row(&smoke[2], "smoke3", f + "smoke1.png").in(&boiler).at(99, 125).z(5).fadedOut(),
        row(&boilingOverlay, "boilingOverlay", f + "boiler/2.png").in(&boiler).at(110, 91).z(8).fadedOut(),
        hand.row(kHandPosition),
    });
    // These rows copy the sprite pointers, so they have to come after addNodes(). A tap anywhere
    // on the boiler or the toaster counts, though only its switch pulses.
    setTouchTargets({
        {.node = eggPlate, .step = [this] { eggsIntoBoiler(); }, .pulse = eggPlate, .prompt = kSpeaking + "toaster.mp3"},
        {.node = boiler, .step = [this] { boilerOn(); }, .pulse = boilerSwitch, .hand = kHandPosition},
        {.node = boiler, .step = [this] { boilerOff(); }, .pulse = boilerSwitch, .hand = kHandPosition},
        {.node = toaster, .step = [this] { toasterOn(); }, .pulse = toasterSwitch, .hand = kHandPosition, .prompt = kSpeaking + "start.mp3"},
        {.node = toaster, .step = [this] { toasterOff(); }, .pulse = toasterSwitch, .hand = kHandPosition},
    });
    // clang-format on
    music.eyeBlink(babyEye, 0.07f);
    hand.swing({0, 15});
}

// The timelines below are tables of beats, one a line: how long after the last one, and what.
// clang-format off
void GamePlaySceneMakingFood::begin() {
    // on() starts an action without waiting for it, so only the waits add up. The background is
    // black at 8.5 s and starts to brighten at 8.9 s, which takes 1 s, so the kitchen appears at
    // 9.7 s just before full light.
    runSteps(this, hd::Steps()
        .wait(1).then([this] { music.playAnimation(babyMouth, 3, "MakingFood/baby/", 0.2f, 20, false); })
        .then([this] { music.playEffect(kSpeaking + "dear.mp3", false); }).on(speechPopup, hd::scaleTo(0.6, 1.0f))
        .wait(4.5).on(speechPopup, hd::together(hd::scaleTo(0.6, 0.0f), hd::fadeOut(0.6)))
        .then([this] { babyMouth->stopAllActions(); })
        .wait(1).then([this] { completion(); })
        .wait(1).together({baby, babyEye, babyMouth}, [] { return hd::fadeOut(0.5); })
        .on(background, hd::tintTo(1, kBlack))
        .wait(1.4).on(background, hd::tintTo(1, kWhite))
        .then([this] { babyEye->stopAllActions(); babyEye->setVisible(false); })
        .wait(0.5).then([this] { music.playEffect(kSpeaking + "toaster.mp3", false); })
        .wait(0.3).then([this] {
            for (hd::Sprite* shown : {table, boiler, eggPlate})
                shown->setVisible(true);
            offer(kEggPlate);
        }));
}

hd::Steps& GamePlaySceneMakingFood::shake(hd::Steps& steps, hd::Sprite* sprite) {
    // Read once, so each swing aims at a fixed point and no drift builds up: a boiler at x = 586
    // goes to 594, then 578, and comes to rest at 578.
    const hd::Vec2 origin = sprite->position();
    hd::Sprite* bread = breadSlice;
    for (std::size_t i = 0; i < std::size(kShake); ++i) {
        steps.wait(kShake[i].pause).step(hd::moveTo(0.4, {origin.x + kShake[i].side * 8, origin.y}));
        // The bread sinks into the toaster while it shakes, and pops up before the last swing.
        if (sprite == toaster && i == 0)
            steps.on(bread, [bread] { return hd::moveTo(2, {bread->position().x, bread->position().y - 90}); });
        // Both bread moves read its position when their beat comes, not when the list is built.
        // The sinking runs from 0.5 to 2.5 s and takes y from 187 to 97; this beat comes at 5 s
        // and adds the 90 back. A position read while building would send the bread to 277.
        if (sprite == toaster && i == 6)
            steps.then([this] { music.playEffect("sounds/3rd-A-egg-boils/toaster.mp3", false); }).on(bread, [bread] {
                return hd::easeElasticInOut(hd::moveTo(0.4, {bread->position().x, bread->position().y + 90}), 0.3f);
            });
    }
    // With this rest the shake takes 6.3 s, which is how long the boiler or the toaster runs
    // before its switch-off is offered.
    return steps.wait(0.5);
}

void GamePlaySceneMakingFood::eggsIntoBoiler() {
    playSelection();
    take(kEggPlate);
    // The plate's picture changes at 0.4 s, once the eggs have faded in. The sprite stays the
    // same, and boilerOff() later gives it the picture with eggs.
    runSteps(eggPlate, hd::Steps()
        .wait(0.3).together(boilerEgg, [] { return hd::fadeIn(0.1); })
        .wait(0.1).then([this] { eggPlate->setTextureKeepRect("MakingFood/plate/plate.png"); offer(kBoilerOn); }));
}

void GamePlaySceneMakingFood::boilerOn() {
    music.playEffect(kClick, false);
    take(kBoilerOn);
    boilerSwitch->setTextureKeepRect("MakingFood/boiler/on.png");
    boilingOverlay->runAction(hd::fadeIn(0.05));
    music.playEffect("sounds/3rd-A-egg-boils/boiling.mp3", true);
    for (hd::Sprite* puff : smoke)
        puff->runAction(hd::fadeIn(1.3));
    // A named list, because shake() takes a non-const reference; it returns the same list, so the
    // closing offer can be chained on.
    hd::Steps steps;
    runSteps(boiler, shake(steps, boiler).then([this] { offer(kBoilerOff); }));
}

void GamePlaySceneMakingFood::boilerOff() {
    // Everything still sounding stops before the switch clicks, so the click itself is heard.
    music.stopAllEffect();
    music.playEffect(kClick, false);
    for (hd::Sprite* puff : smoke)
        puff->runAction(hd::fadeOut(0.1));
    boilingOverlay->setVisible(false);
    // Has to come before runSteps(), whose timeline runs on this same sprite and would be stopped
    // too.
    boiler->stopAllActions();
    take(kBoilerOff);
    boilerSwitch->setTextureKeepRect("MakingFood/boiler/off.png");
    // The plate leaves at 3.5 s and the boiler at 4.3 s, so both slides are over before the
    // dimming begins at 5.3 s. The toaster appears at 7 s, while the light is still returning, and
    // is offered at 7.5 s.
    runSteps(boiler, hd::Steps()
        .wait(1).then([this] {
            for (hd::Sprite* egg : boilerEgg)
                egg->setVisible(false);
            // The boiled eggs are back on the plate.
            eggPlate->setTextureKeepRect("MakingFood/boiler/plate.png");
        })
        .wait(1).then([this] { completion(); })
        .wait(1.5).on(eggPlate, hd::moveTo(0.7, {-500, eggPlate->position().y}))
        .wait(0.8).on(boiler, hd::moveTo(0.7, {-500, boiler->position().y}))
        .wait(1).together({background, table}, [] { return hd::tintTo(0.9, kBlack); })
        .wait(1).together({background, table}, [] { return hd::tintTo(1, kWhite); })
        .wait(0.7).then([this] { toaster->setVisible(true); toastPlate->setVisible(true); })
        .wait(0.5).then([this] { music.playEffect(kSpeaking + "start.mp3", false); offer(kToasterOn); }));
}

void GamePlaySceneMakingFood::toasterOn() {
    music.playEffect(kClick, false);
    toasterSwitch->setTextureKeepRect("MakingFood/braed/onn.png");
    take(kToasterOn);
    hd::Steps steps;
    // The bread's moves come from shake(), which recognises the toaster by its pointer; the boiler
    // gets the swings alone.
    runSteps(toaster, shake(steps, toaster).then([this] { offer(kToasterOff); }));
}

void GamePlaySceneMakingFood::toasterOff() {
    music.playEffect(kClick, false);
    take(kToasterOff);
    toasterSwitch->setTextureKeepRect("MakingFood/braed/off.png");
    // The slice fades out as the three toast pieces fade in on the plate. The last beat comes at
    // 1.5 s.
    runSteps(toaster, hd::Steps()
        .wait(0.5).on(breadSlice, hd::fadeOut(0.3)).together(toastPieces, [] { return hd::fadeIn(0.2); })
        .wait(1).then([this] { completion(); pulse(nextItem); }));
}
// clang-format on
