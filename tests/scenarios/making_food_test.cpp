// The making-food scene played through the game binary, started straight in it: the kitchen as it
// is built, the baby's greeting and the dimming, the eggs, the boiler switched on (steam, the
// boiling loop, the shake) and off, the toaster switched on (the bread sinks and pops up) and off,
// each prompt on its frame and the Next button pulsing 1.5 s after the toaster goes off; taps out
// of turn, taps anywhere on the boiler's and the toaster's pictures, and leaving.
//
// Frames are counted from the scene's `ready` frame R; its entry sequence first advances in R + 1,
// and the rows it builds faded out have taken their opacity by then. A tap's touch is handled at
// the start of its frame, before that frame's actions, so a step that raises its flag in frame F
// takes taps from F + 1 on, and a sequence started by a tap in frame F advances in F already. An
// action started from another node's call-back advances in the same frame when its node comes later
// in the scene's tree, else from the next frame; the dumps below are placed after both.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using chores::json;
using chores::Script;

const std::string kScene = "GamePlaySceneMakingFood";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";
const std::string kDear = "sounds/3rd-A-egg-boils/speaking/dear.mp3";
const std::string kEggPrompt = "sounds/3rd-A-egg-boils/speaking/toaster.mp3";
const std::string kToastPrompt = "sounds/3rd-A-egg-boils/speaking/start.mp3";
const std::string kClick = "sounds/3rd-A-egg-boils/on-off-button.mp3";
const std::string kBoiling = "sounds/3rd-A-egg-boils/boiling.mp3";
const std::string kPop = "sounds/3rd-A-egg-boils/toaster.mp3";

// The entry sequence, in frames after R.
constexpr long kGreeting = 30;     // 1 s
constexpr long kPopupCloses = 165; // 5.5 s
constexpr long kIntroDone = 195;   // 6.5 s: completion
constexpr long kDimming = 225;     // 7.5 s
constexpr long kBrightening = 267; // 8.9 s
constexpr long kEggSpoken = 282;   // 9.4 s
constexpr long kEggsReady = 291;   // 9.7 s
// After the tap on the plate: the eggs appear in the boiler, then the boiler may be switched on.
constexpr long kEggsIn = 8;
constexpr long kBoilerOnReady = 11;
// After a switch-on tap: the ends of the eight swings, and the end of the shake (6.3 s).
constexpr long kSwingEnds[8] = {14, 38, 62, 86, 101, 125, 149, 173};
constexpr float kSwingSides[8] = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr long kShakeDone = 188;
// After the boiler-off tap.
constexpr long kEggsBack = 29;
constexpr long kEggsDone = 59;
constexpr long kBoilerGone = 150; // both have slid to x = -500
constexpr long kDimmedAgain = 185;
constexpr long kToasterShown = 209;
constexpr long kToasterReady = 224; // 7.5 s
// After the toaster-on tap: the sink starts, the toast pops at 5.0 s.
constexpr long kSink = 14;
constexpr long kToastPops = 149;
// After the toaster-off tap: the toast is on the plate, and 1.5 s after the tap the end.
constexpr long kToastOnPlate = 23;
constexpr long kServed = 44;

constexpr hd::Vec2 kBoilerAt{586, 169};
constexpr hd::Vec2 kToasterAt{604, 172};
constexpr hd::Vec2 kPlateAt{318, 138};

// The sounds of the kitchen once it is ready, as (file, frame) pairs.
std::vector<std::pair<std::string, long>> kitchenSounds(const hdtest::ScenarioRun& run, long R) {
    std::vector<std::pair<std::string, long>> out;
    for (auto& l : run.lines) {
        std::string type = l.value("type", "");
        long frame = l.value("frame", -1L);
        if (frame < R)
            continue;
        if (type == "effect")
            out.emplace_back(l.value("file", "") + (l.value("loop", false) ? " (loop)" : ""),
                             frame);
        else if (type == "stop_effects")
            out.emplace_back("stop", frame);
    }
    return out;
}

float x(const json& node) {
    return node.value("x", -1e9f);
}
float y(const json& node) {
    return node.value("y", -1e9f);
}

// The taps of one play-through and when they land.
struct Taps {
    long eggs, boilerOn, boilerOff, toasterOn, toasterOff;
};

// The golden path's taps at the first frame each one counts.
Taps earliestTaps(long R) {
    Taps t;
    t.eggs = R + kEggsReady + 1;
    t.boilerOn = t.eggs + kBoilerOnReady + 1;
    t.boilerOff = t.boilerOn + kShakeDone + 1;
    t.toasterOn = t.boilerOff + kToasterReady + 1;
    t.toasterOff = t.toasterOn + kShakeDone + 1;
    return t;
}

// ---- The golden path, run once and read by several tests ---------------------------------

class MakingFoodTest : public chores::ChoreTest {
protected:
    MakingFoodTest() : ChoreTest(kScene) {}

    void writeGoldenPath(Script& s, long R) override {
        Taps t = earliestTaps(R);
        chores::Timeline l;
        l.dump(R + 1);
        l.screenshot(R + 3, shotPath("start"));
        for (long f = R + 3; f <= R + 33; ++f)
            l.dump(f, "pointingHand");
        // A look at some nodes on the frame before a step and on its frame.
        auto around = [&](long frame, std::initializer_list<const char*> names) {
            for (const char* n : names) {
                l.dump(frame - 1, n);
                l.dump(frame, n);
            }
        };
        l.dump(R + kGreeting + 18, "speechPopup");
        l.dump(R + kGreeting + 18, "babyMouth");
        l.dump(R + kPopupCloses + 19, "speechPopup");
        l.dump(R + kPopupCloses + 19, "babyMouth");
        for (const char* part : {"baby", "babyEye", "babyMouth"})
            l.dump(R + kDimming + 16, part);
        l.screenshot(R + kDimming + 31, shotPath("dimmed"));
        l.dump(R + kBrightening + 1, "babyEye");
        around(R + kEggsReady, {"table", "boiler", "eggPlate"});
        l.screenshot(R + kEggsReady, shotPath("eggs"));

        l.tap(t.eggs, "@eggPlate");
        l.dump(t.eggs + 1, "eggPlate");
        for (const char* egg : {"boilerEgg1", "boilerEgg2", "boilerEgg3", "boilerEgg4"})
            l.dump(t.eggs + kEggsIn + 3, egg);
        around(t.eggs + kBoilerOnReady, {"eggPlate", "pointingHand", "boilerSwitch"});

        l.tap(t.boilerOn, "@boiler");
        for (const char* n : {"boilerSwitch", "pointingHand", "boilingOverlay"})
            l.dump(t.boilerOn + 2, n);
        for (long end : kSwingEnds)
            l.dump(t.boilerOn + end, "boiler");
        for (const char* smoke : {"smoke1", "smoke2", "smoke3"})
            l.dump(t.boilerOn + 39, smoke);
        around(t.boilerOn + kShakeDone, {"pointingHand", "boilerSwitch", "boiler"});

        l.tap(t.boilerOff, "@boiler");
        for (const char* n :
             {"boilerSwitch", "pointingHand", "boilingOverlay", "smoke1", "smoke2", "smoke3"})
            l.dump(t.boilerOff + 4, n);
        for (const char* n : {"boilerEgg1", "boilerEgg4", "eggPlate"})
            l.dump(t.boilerOff + kEggsBack, n);
        for (const char* n : {"eggPlate", "boiler"})
            l.dump(t.boilerOff + kBoilerGone, n);
        l.screenshot(t.boilerOff + kDimmedAgain, shotPath("dimmed-again"));
        around(t.boilerOff + kToasterShown, {"toaster", "toastPlate", "breadSlice"});
        around(t.boilerOff + kToasterReady, {"pointingHand", "toasterSwitch"});

        l.tap(t.toasterOn, "@toaster");
        for (const char* n : {"toasterSwitch", "pointingHand", "breadSlice"})
            l.dump(t.toasterOn + 2, n);
        for (long end : kSwingEnds)
            l.dump(t.toasterOn + end, "toaster");
        for (long f : {t.toasterOn + kSink + 60, t.toasterOn + kToastPops + 12}) {
            l.dump(f, "toaster");
            l.dump(f, "breadSlice");
        }
        around(t.toasterOn + kShakeDone, {"pointingHand", "toasterSwitch", "toaster"});

        l.tap(t.toasterOff, "@toaster");
        for (const char* n : {"toasterSwitch", "pointingHand"})
            l.dump(t.toasterOff + 2, n);
        for (const char* n : {"breadSlice", "toastPiece1", "toastPiece2", "toastPiece3"})
            l.dump(t.toasterOff + kToastOnPlate, n);
        around(t.toasterOff + kServed, {"nextItem"});
        l.screenshot(t.toasterOff + kServed + 20, shotPath("end"));
        l.dump(t.toasterOff + kServed + 200, "nextItem");

        l.writeTo(s);
    }
};

// The golden path, played once per test program and read by several tests.
class MakingFoodGoldenPath : public MakingFoodTest {
protected:
    void SetUp() override {
        run = &golden();
        R = ready();
        t = earliestTaps(R);
    }

    json at(const std::string& name, long frame) const {
        return chores::nodeAfter(*run, name, frame);
    }

    const hdtest::ScenarioRun* run = nullptr;
    long R = 0;
    Taps t{};
};

TEST_F(MakingFoodGoldenPath, BuildsEveryNodeOfTheKitchenInItsPlace) {
    ASSERT_EQ(run->status, 0);
    using chores::NodeRow;
    // Children of hidden nodes are not seen either, so the boiler's and the toaster's are hidden.
    std::vector<NodeRow> table = {
        {"burstParticles", "", "", {480, 320}},
        {"background", "MakingFood/bg.png", "", {0, 0}},
        {"baby", "MakingFood/baby/baby.png", "", {642, 282}},
        {"babyMouth", "MakingFood/baby/1.png", "baby", {178, 371}},
        {"speechPopup", "MakingFood/popup.png", "", {492, 287}, 0},
        {"table", "MakingFood/table.png", "", {549, 93}, 1, 0, 255, false},
        {"toastPlate", "MakingFood/plate/plate.png", "", kPlateAt, 1, 0, 255, false},
        {"toastPiece1", "MakingFood/plate/1.png", "toastPlate", {133, 70}, 1, 0, 0, false},
        {"toastPiece2", "MakingFood/plate/2.png", "toastPlate", {122, 70}, 1, 0, 0, false},
        {"toastPiece3", "MakingFood/plate/3.png", "toastPlate", {118, 59}, 1, 0, 0, false},
        {"toaster", "MakingFood/braed/1.png", "", kToasterAt, 1, 0, 255, false},
        {"breadSlice", "MakingFood/braed/2.png", "toaster", {115, 187}, 1, 0, 255, false},
        {"toasterSwitch", "MakingFood/braed/off.png", "toaster", {115, 50}, 1, 0, 255, false},
        {"eggPlate", "MakingFood/boiler/plate.png", "", kPlateAt, 1, 0, 255, false},
        {"boiler", "MakingFood/boiler/1.png", "", kBoilerAt, 1, 0, 255, false},
        {"boilerEgg1", "MakingFood/boiler/egg.png", "boiler", {63, 108}, 1, 0, 0, false},
        {"boilerEgg2", "MakingFood/boiler/egg.png", "boiler", {111, 143}, 1, 0, 0, false},
        {"boilerEgg3", "MakingFood/boiler/egg.png", "boiler", {158, 107}, 1, 0, 0, false},
        {"boilerEgg4", "MakingFood/boiler/egg.png", "boiler", {107, 79}, 1, 0, 0, false},
        {"boilerSwitch", "MakingFood/boiler/off.png", "boiler", {112, 36}, 1, 0, 255, false},
        {"smoke1", "MakingFood/smoke1.png", "boiler", {61, 127}, 1, 0, 0, false},
        {"smoke2", "MakingFood/smoke1.png", "boiler", {140, 124}, 1, 0, 0, false},
        {"smoke3", "MakingFood/smoke1.png", "boiler", {99, 125}, 1, 0, 0, false},
        {"boilingOverlay", "MakingFood/boiler/2.png", "boiler", {110, 91}, 1, 0, 0, false},
    };
    chores::expectNodes(*run, R + 1, table);

    json eye = at("babyEye", R + 1);
    EXPECT_EQ(eye.value("picture", ""), "MakingFood/baby/eye.png");
    EXPECT_EQ(eye.value("actions", 0), 1) << "the eyes blink from creation on";

    // The hand, hidden, bobs 15 below and above (613, 361).
    float lowest = 1e9, highest = -1e9;
    for (long f = R + 3; f <= R + 33; ++f) {
        json hand = at("pointingHand", f);
        EXPECT_EQ(hand.value("picture", ""), "Shoping/pointing-hand.png");
        EXPECT_FALSE(hand.value("visible", true));
        EXPECT_NEAR(x(hand), 613, 1e-3);
        lowest = std::min(lowest, y(hand));
        highest = std::max(highest, y(hand));
    }
    EXPECT_NEAR(lowest, 346, 1e-3);
    EXPECT_NEAR(highest, 376, 1e-3);
}

TEST_F(MakingFoodGoldenPath, EverySoundOnItsFrame) {
    ASSERT_EQ(run->status, 0);
    // Switching the boiler off stops every effect first, then its own click is heard.
    std::vector<std::pair<std::string, long>> expected = {
        {kDear, R + kGreeting},
        {kCompletion, R + kIntroDone},
        {kEggPrompt, R + kEggSpoken},
        {kSelection, t.eggs},
        {kClick, t.boilerOn},
        {kBoiling + " (loop)", t.boilerOn},
        {"stop", t.boilerOff},
        {kClick, t.boilerOff},
        {kCompletion, t.boilerOff + kEggsDone},
        {kToastPrompt, t.boilerOff + kToasterReady},
        {kClick, t.toasterOn},
        {kPop, t.toasterOn + kToastPops},
        {kClick, t.toasterOff},
        {kCompletion, t.toasterOff + kServed},
    };
    EXPECT_EQ(kitchenSounds(*run, R), expected);
}

TEST_F(MakingFoodGoldenPath, BabySpeaksThenTheKitchenDimsAndTheEggsAreOffered) {
    ASSERT_EQ(run->status, 0);
    EXPECT_NEAR(at("speechPopup", R + kGreeting + 18).value("scale_x", 0.0), 1, 1e-4);
    EXPECT_EQ(at("babyMouth", R + kGreeting + 18).value("actions", 0), 1) << "the mouth moves";
    json popup = at("speechPopup", R + kPopupCloses + 19);
    EXPECT_NEAR(popup.value("scale_x", 1.0), 0, 1e-4);
    EXPECT_EQ(popup.value("opacity", -1), 0);
    EXPECT_EQ(at("babyMouth", R + kPopupCloses + 19).value("actions", -1), 0);
    for (const char* part : {"baby", "babyEye", "babyMouth"})
        EXPECT_EQ(at(part, R + kDimming + 16).value("opacity", -1), 0) << part;
    json eye = at("babyEye", R + kBrightening + 1);
    EXPECT_FALSE(eye.value("visible", true));
    EXPECT_EQ(eye.value("actions", -1), 0) << "the blinking has ended";
    for (const char* shown : {"table", "boiler", "eggPlate"}) {
        EXPECT_FALSE(at(shown, R + kEggsReady - 1).value("visible", true)) << shown;
        EXPECT_TRUE(at(shown, R + kEggsReady).value("visible", false)) << shown;
    }
    EXPECT_EQ(at("eggPlate", R + kEggsReady).value("actions", 0), 1) << "the plate pulses";
    EXPECT_EQ(t.eggs, R + kEggsReady + 1)
        << "the first tap that counts, 9.7 s after the kitchen is ready";
}

TEST_F(MakingFoodGoldenPath, EggsGoIntoTheBoilerAndTheBoilerShakesWhileItBoils) {
    ASSERT_EQ(run->status, 0);
    EXPECT_EQ(at("eggPlate", t.eggs + 1).value("actions", -1), 1) << "its pulse gave way";
    for (const char* egg : {"boilerEgg1", "boilerEgg2", "boilerEgg3", "boilerEgg4"})
        // Run from a call-back, the 0.1 s fade starts in the next frame and takes three.
        EXPECT_EQ(at(egg, t.eggs + kEggsIn + 3).value("opacity", -1), 255) << egg;
    long ready = t.eggs + kBoilerOnReady;
    EXPECT_EQ(at("eggPlate", ready - 1).value("picture", ""), "MakingFood/boiler/plate.png");
    EXPECT_EQ(at("eggPlate", ready).value("picture", ""), "MakingFood/plate/plate.png");
    EXPECT_FALSE(at("pointingHand", ready - 1).value("visible", true));
    EXPECT_TRUE(at("pointingHand", ready).value("visible", false));
    EXPECT_EQ(at("boilerSwitch", ready - 1).value("actions", -1), 0);
    EXPECT_EQ(at("boilerSwitch", ready).value("actions", -1), 1) << "the switch pulses";

    json sw = at("boilerSwitch", t.boilerOn + 2);
    EXPECT_EQ(sw.value("picture", ""), "MakingFood/boiler/on.png");
    EXPECT_EQ(sw.value("actions", -1), 0);
    EXPECT_FALSE(at("pointingHand", t.boilerOn + 2).value("visible", true));
    EXPECT_EQ(at("boilingOverlay", t.boilerOn + 2).value("opacity", -1), 255);
    for (const char* smoke : {"smoke1", "smoke2", "smoke3"})
        EXPECT_EQ(at(smoke, t.boilerOn + 39).value("opacity", -1), 255) << smoke;
    for (int i = 0; i < 8; ++i) {
        json boiler = at("boiler", t.boilerOn + kSwingEnds[i]);
        EXPECT_NEAR(x(boiler), kBoilerAt.x + 8 * kSwingSides[i], 1e-3) << "swing " << i + 1;
        EXPECT_NEAR(y(boiler), kBoilerAt.y, 1e-3) << "swing " << i + 1;
    }
    long offReady = t.boilerOn + kShakeDone;
    EXPECT_FALSE(at("pointingHand", offReady - 1).value("visible", true));
    EXPECT_TRUE(at("pointingHand", offReady).value("visible", false));
    EXPECT_EQ(at("boilerSwitch", offReady - 1).value("actions", -1), 0);
    EXPECT_EQ(at("boilerSwitch", offReady).value("actions", -1), 1);
    EXPECT_EQ(at("boiler", offReady).value("actions", -1), 0);
    EXPECT_NEAR(x(at("boiler", offReady)), kBoilerAt.x - 8, 1e-3) << "it rests 8 units left";
}

TEST_F(MakingFoodGoldenPath, BoilerOffBringsTheEggsBackAndMakesWayForTheToaster) {
    ASSERT_EQ(run->status, 0);
    json sw = at("boilerSwitch", t.boilerOff + 4);
    EXPECT_EQ(sw.value("picture", ""), "MakingFood/boiler/off.png");
    EXPECT_EQ(sw.value("actions", -1), 0);
    EXPECT_FALSE(at("pointingHand", t.boilerOff + 4).value("visible", true));
    EXPECT_FALSE(at("boilingOverlay", t.boilerOff + 4).value("visible", true));
    for (const char* smoke : {"smoke1", "smoke2", "smoke3"})
        EXPECT_EQ(at(smoke, t.boilerOff + 4).value("opacity", -1), 0) << smoke;
    for (const char* egg : {"boilerEgg1", "boilerEgg4"})
        EXPECT_FALSE(at(egg, t.boilerOff + kEggsBack).value("visible", true)) << egg;
    EXPECT_EQ(at("eggPlate", t.boilerOff + kEggsBack).value("picture", ""),
              "MakingFood/boiler/plate.png");
    json plate = at("eggPlate", t.boilerOff + kBoilerGone);
    EXPECT_NEAR(x(plate), -500, 1e-3);
    EXPECT_NEAR(y(plate), kPlateAt.y, 1e-3);
    json boiler = at("boiler", t.boilerOff + kBoilerGone);
    EXPECT_NEAR(x(boiler), -500, 1e-3);
    EXPECT_NEAR(y(boiler), kBoilerAt.y, 1e-3);
    for (const char* n : {"toaster", "toastPlate", "breadSlice"}) {
        EXPECT_FALSE(at(n, t.boilerOff + kToasterShown - 1).value("visible", true)) << n;
        EXPECT_TRUE(at(n, t.boilerOff + kToasterShown).value("visible", false)) << n;
    }
    long ready = t.boilerOff + kToasterReady;
    EXPECT_FALSE(at("pointingHand", ready - 1).value("visible", true));
    EXPECT_TRUE(at("pointingHand", ready).value("visible", false));
    EXPECT_EQ(at("toasterSwitch", ready - 1).value("actions", -1), 0);
    EXPECT_EQ(at("toasterSwitch", ready).value("actions", -1), 1);
}

TEST_F(MakingFoodGoldenPath, ToasterShakesTheBreadSinksAndTheToastPopsUp) {
    ASSERT_EQ(run->status, 0);
    json sw = at("toasterSwitch", t.toasterOn + 2);
    EXPECT_EQ(sw.value("picture", ""), "MakingFood/braed/onn.png");
    EXPECT_EQ(sw.value("actions", -1), 0);
    EXPECT_FALSE(at("pointingHand", t.toasterOn + 2).value("visible", true));
    for (int i = 0; i < 8; ++i) {
        json toaster = at("toaster", t.toasterOn + kSwingEnds[i]);
        EXPECT_NEAR(x(toaster), kToasterAt.x + 8 * kSwingSides[i], 1e-3) << "swing " << i + 1;
        EXPECT_NEAR(y(toaster), kToasterAt.y, 1e-3) << "swing " << i + 1;
    }
    // The bread, 187 up in the toaster's picture, sinks by 90 and comes back up.
    hd::Size toasterSize = chores::pictureSize("MakingFood/braed/1.png");
    auto breadHeight = [&](long frame) {
        return y(at("breadSlice", frame)) - (y(at("toaster", frame)) - toasterSize.height / 2);
    };
    EXPECT_NEAR(breadHeight(t.toasterOn + kSink + 60), 187 - 90, 1e-3);
    EXPECT_NEAR(breadHeight(t.toasterOn + kToastPops + 12), 187, 1e-3);

    long offReady = t.toasterOn + kShakeDone;
    EXPECT_FALSE(at("pointingHand", offReady - 1).value("visible", true));
    EXPECT_TRUE(at("pointingHand", offReady).value("visible", false));
    EXPECT_EQ(at("toasterSwitch", offReady - 1).value("actions", -1), 0);
    EXPECT_EQ(at("toasterSwitch", offReady).value("actions", -1), 1);
    EXPECT_NEAR(x(at("toaster", offReady)), kToasterAt.x - 8, 1e-3) << "it rests 8 units left";
}

TEST_F(MakingFoodGoldenPath, ToastLandsOnThePlateAndNextPulsesOnePointFiveSecondsLater) {
    ASSERT_EQ(run->status, 0);
    json sw = at("toasterSwitch", t.toasterOff + 2);
    EXPECT_EQ(sw.value("picture", ""), "MakingFood/braed/off.png");
    EXPECT_EQ(sw.value("actions", -1), 0);
    EXPECT_FALSE(at("pointingHand", t.toasterOff + 2).value("visible", true));
    EXPECT_EQ(at("breadSlice", t.toasterOff + kToastOnPlate).value("opacity", -1), 0);
    for (const char* piece : {"toastPiece1", "toastPiece2", "toastPiece3"}) {
        json p = at(piece, t.toasterOff + kToastOnPlate);
        EXPECT_EQ(p.value("opacity", -1), 255) << piece;
        EXPECT_TRUE(p.value("visible", false)) << piece;
    }
    EXPECT_EQ(at("nextItem", t.toasterOff + kServed - 1).value("actions", -1), 0);
    EXPECT_EQ(at("nextItem", t.toasterOff + kServed).value("actions", -1), 1);
    EXPECT_EQ(at("nextItem", t.toasterOff + kServed + 200).value("actions", -1), 1)
        << "Next keeps pulsing until it is tapped";
}

TEST_F(MakingFoodGoldenPath, ScreenshotsShowTheBabyTheDimmingTheEggsAndTheToast) {
    ASSERT_EQ(run->status, 0);
    chores::Shot start(shotPath("start")), dim(shotPath("dimmed")), eggs(shotPath("eggs")),
        end(shotPath("end"));
    ASSERT_TRUE(start.ok() && dim.ok() && eggs.ok() && end.ok());
    auto brightness = [](chores::Colour c) { return (c.r + c.g + c.b) / 3; };
    // The baby's yellow suit at the start; the kitchen goes dark before the cooking starts.
    chores::Colour suit = start.mean(600, 120, 80, 80);
    EXPECT_GT(suit.r, 200);
    EXPECT_GT(suit.g, 170);
    EXPECT_LT(suit.b, 120);
    EXPECT_LT(brightness(dim.mean(0, 0, 960, 640)), 60) << "the kitchen dims";
    EXPECT_GT(brightness(eggs.mean(0, 0, 960, 640)), 150);
    // The eggs on their plate, then the three pieces of toast on the other plate.
    auto eggWhite = [](chores::Colour c) {
        return c.r > 220 && c.g > 200 && c.b > 170 && c.b < 235;
    };
    EXPECT_GT(eggs.count(258, 110, 120, 56, eggWhite), 200) << "the eggs on the plate";
    auto toast = [](chores::Colour c) { return c.r > 150 && c.g > 80 && c.g < 190 && c.b < 100; };
    EXPECT_GT(end.count(258, 110, 120, 56, toast), 150) << "the toast on the plate";
    EXPECT_LT(eggs.count(258, 110, 120, 56, toast), 20);
}

// ---- Taps out of turn ----------------------------------------------------------------------

TEST_F(MakingFoodTest, TapsOutOfTurnOnlyMoveTheTouchSparkle) {
    long R = ready();
    // Every step here is tapped two frames after its flag rises, leaving room for a tap in the
    // very frame the flag rises, which is handled before the flag is up.
    Taps t;
    t.eggs = R + kEggsReady + 2;
    t.boilerOn = t.eggs + kBoilerOnReady + 2;
    t.boilerOff = t.boilerOn + kShakeDone + 2;
    t.toasterOn = t.boilerOff + kToasterReady + 2;
    t.toasterOff = t.toasterOn + kShakeDone + 2;
    long end = t.toasterOff + kServed;
    hd::Vec2 plate = kPlateAt, boiler = kBoilerAt, toaster = kToasterAt;
    hd::Vec2 restingBoiler{boiler.x - 8, boiler.y}, restingToaster{toaster.x - 8, toaster.y};
    struct OutOfTurn {
        long frame;
        hd::Vec2 point;
        const char* what;
    };
    std::vector<OutOfTurn> taps = {
        {R + 10, plate, "the plate during the greeting"},
        {R + 100, boiler, "the hidden boiler"},
        {R + kEggsReady, plate, "the plate in the frame it becomes ready"},
        {t.eggs + 4, plate, "the plate while the eggs go in"},
        {t.eggs + kBoilerOnReady, boiler, "the boiler in the frame it becomes ready"},
        {t.boilerOn + 50, boiler, "the boiler while it shakes"},
        {t.boilerOn + kShakeDone, restingBoiler, "the boiler in the frame the shake ends"},
        {t.boilerOff + 100, toaster, "the hidden toaster"},
        {t.boilerOff + kToasterReady, toaster, "the toaster in the frame it becomes ready"},
        {t.toasterOn + 50, toaster, "the toaster while it shakes"},
        {t.toasterOn + kShakeDone, restingToaster, "the toaster in the frame the shake ends"},
        {t.toasterOff + 10, restingToaster, "the toaster while the toast lands"},
        {end + 10, restingToaster, "the toaster at the end"},
        {end + 20, {100, 300}, "nothing in particular at the end"},
    };
    std::vector<std::pair<long, const char*>> accepted = {{t.eggs, "@eggPlate"},
                                                          {t.boilerOn, "@boiler"},
                                                          {t.boilerOff, "@boiler"},
                                                          {t.toasterOn, "@toaster"},
                                                          {t.toasterOff, "@toaster"}};
    // Both lists in frame order, merged.
    Script s;
    std::size_t a = 0;
    for (const OutOfTurn& tap : taps) {
        for (; a < accepted.size() && accepted[a].first < tap.frame; ++a)
            s.tapAt(accepted[a].first, accepted[a].second);
        s.tapAt(tap.frame, tap.point);
        // The finger lifts in the next frame, which leaves the sparkle where it is.
        s.dumpAfter(tap.frame + 1, "touchParticles");
    }
    s.wait(5);
    auto run = play("making_food_out_of_turn", s);

    std::vector<long> selections, clicks;
    for (auto& [file, frame] : kitchenSounds(run, R)) {
        if (file == kSelection)
            selections.push_back(frame);
        if (file == kClick)
            clicks.push_back(frame);
    }
    EXPECT_EQ(selections, std::vector<long>{t.eggs});
    EXPECT_EQ(clicks, (std::vector<long>{t.boilerOn, t.boilerOff, t.toasterOn, t.toasterOff}));
    EXPECT_EQ(chores::effectFrames(run, kCompletion).back(), end) << "the scene still ends";
    for (const OutOfTurn& tap : taps) {
        json sparkle = chores::nodeAfter(run, "touchParticles", tap.frame + 1);
        EXPECT_NEAR(x(sparkle), tap.point.x, 0.01) << tap.what;
        EXPECT_NEAR(y(sparkle), tap.point.y, 0.01) << tap.what;
    }
}

// ---- The boiler and the toaster answer anywhere on their own pictures ----------------------

TEST_F(MakingFoodTest, BoilerAndToasterAnswerAnywhereOnTheirOwnPicture) {
    hd::Size boilerSize = chores::pictureSize("MakingFood/boiler/1.png");
    hd::Size toasterSize = chores::pictureSize("MakingFood/braed/1.png");
    hd::Size breadSize = chores::pictureSize("MakingFood/braed/2.png");
    ASSERT_GT(boilerSize.width, 0);
    ASSERT_GT(toasterSize.width, 0);
    // Far corners of the pictures, 3 units in, and points 3 units outside; the toaster is off to
    // the left by 8 once its shake is over, and so is the boiler.
    auto corner = [](hd::Vec2 centre, hd::Size size, float sx, float sy, float inset) {
        return hd::Vec2{centre.x + sx * (size.width / 2 - inset),
                        centre.y + sy * (size.height / 2 - inset)};
    };
    hd::Vec2 restingBoiler{kBoilerAt.x - 8, kBoilerAt.y};
    hd::Vec2 restingToaster{kToasterAt.x - 8, kToasterAt.y};
    // The bread sticking out of the toaster's top is the bread's picture, not the toaster's.
    hd::Vec2 breadTop{kToasterAt.x,
                      kToasterAt.y - toasterSize.height / 2 + 187 + breadSize.height / 2 - 6};
    ASSERT_GT(breadTop.y, kToasterAt.y + toasterSize.height / 2) << "no bread above the toaster";

    long R = ready();
    Taps t = earliestTaps(R);
    struct Try {
        long frame;
        hd::Vec2 point;
        bool counts;
    };
    // Each miss is tried one frame pair before the hit that follows it.
    std::vector<Try> tries = {
        {t.boilerOn, corner(kBoilerAt, boilerSize, -1, 1, -3), false},
        {t.boilerOn + 2, corner(kBoilerAt, boilerSize, -1, 1, 3), true},
        {t.boilerOff + 2, corner(restingBoiler, boilerSize, 1, -1, -3), false},
        {t.boilerOff + 4, corner(restingBoiler, boilerSize, 1, -1, 3), true},
        {t.toasterOn + 4, breadTop, false},
        {t.toasterOn + 6, corner(kToasterAt, toasterSize, -1, -1, 3), true},
        {t.toasterOff + 6, corner(restingToaster, toasterSize, 1, 1, -3), false},
        {t.toasterOff + 8, corner(restingToaster, toasterSize, 1, 1, 3), true},
    };
    Script s;
    s.tapAt(t.eggs, "@eggPlate");
    for (const Try& tr : tries)
        s.tapAt(tr.frame, tr.point);
    s.wait(kServed + 5);
    auto run = play("making_food_anywhere", s);

    std::vector<long> expected;
    for (const Try& tr : tries)
        if (tr.counts)
            expected.push_back(tr.frame);
    EXPECT_EQ(chores::effectFrames(run, kClick), expected);
    EXPECT_EQ(chores::effectFrames(run, kCompletion).back(), t.toasterOff + 8 + kServed);
}

// ---- Back and Next in every state ----------------------------------------------------------

struct LeaveCase {
    const char* name;
    const char* button;
    int tapsFirst;  // how many of the golden path's taps come first
    long afterLast; // frames after the last of them (after R when there are none)
    const char* leadsTo;
    const char* neverAfter; // a sound of the scene that must not follow the tap
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class MakingFoodLeaving : public MakingFoodTest, public ::testing::WithParamInterface<LeaveCase> {};

INSTANTIATE_TEST_SUITE_P(
    States, MakingFoodLeaving,
    ::testing::Values(
        LeaveCase{"back_during_the_greeting", "backItem", 0, 60, "GamePlaySceneShoping",
                  "sounds/3rd-A-egg-boils/speaking/toaster.mp3"},
        LeaveCase{"next_before_the_eggs", "nextItem", 0, kEggsReady + 10, "GamePlaySceneTableClean",
                  ""},
        LeaveCase{"next_while_boiling", "nextItem", 2, 60, "GamePlaySceneTableClean", ""},
        LeaveCase{"back_while_the_toaster_waits", "backItem", 3, kToasterReady + 30,
                  "GamePlaySceneShoping", ""},
        LeaveCase{"next_at_the_end", "nextItem", 5, kServed + 30, "GamePlaySceneTableClean", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MakingFoodLeaving, FrameButtonLeavesAtOnceAndStopsEverySound) {
    const LeaveCase& c = GetParam();
    long R = ready();
    Taps t = earliestTaps(R);
    std::vector<std::pair<long, const char*>> golden = {{t.eggs, "@eggPlate"},
                                                        {t.boilerOn, "@boiler"},
                                                        {t.boilerOff, "@boiler"},
                                                        {t.toasterOn, "@toaster"},
                                                        {t.toasterOff, "@toaster"}};
    Script s;
    long last = R;
    for (int i = 0; i < c.tapsFirst; ++i) {
        s.tapAt(golden[i].first, golden[i].second);
        last = golden[i].first;
    }
    long tap = last + c.afterLast;
    s.tapAt(tap, std::string("@") + c.button);
    s.wait(400);
    auto run = play(std::string("making_food_leave_") + c.name, s);

    auto entered = run.where("scene", "phase", "enter");
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0].value("name", ""), kScene);
    EXPECT_EQ(entered[1].value("name", ""), c.leadsTo);
    EXPECT_EQ(entered[1].value("frame", -1L), tap + 1) << "the menu answers when the finger lifts";
    EXPECT_TRUE(run.readyFrame(c.leadsTo));
    auto stops = run.ofType("stop_effects");
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().value("frame", -1L), tap + 1);
    if (*c.neverAfter) {
        for (long f : chores::effectFrames(run, c.neverAfter))
            EXPECT_LT(f, tap) << c.neverAfter << " played after leaving";
    }
    // No looping sound outlives the scene: the last loop started comes before the last stop.
    for (auto& l : run.ofType("effect"))
        if (l.value("loop", false)) {
            EXPECT_LT(l.value("frame", -1L), stops.back().value("frame", -1L)) << l.dump();
        }
}

} // namespace
