// The printing scene played through the game binary: the three floor parts tapped onto the machine
// in turn, the slide button coming in, the glue dripping four times into the machine, the printing
// run with its looped sound cut at its end, the finishing tap and Next pulsing; the pointing hand
// on every step; taps out of turn; Back and Next while the machine prints.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using chores::Script;
using chores::Timeline;

const std::string kStart = "sounds/10th-printer-scene/speaking/start.mp3";
const std::string kPrinter = "sounds/10th-printer-scene/printer.mp3";
const std::string kDrop = "sounds/7th-Scene/drop-sound.mp3";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";

// Frames after R, and after each tap, as the scene's sequences add them up.
constexpr long kFirstPartReady = 15; // 0.5 s: the first part pulses, the hand shows
constexpr long kPartFaded = 8;       // the part has faded from the floor (0.3 s)
constexpr long kPartOnMachine = 14;  // its piece has faded in on the machine (0.2 s more)
constexpr long kPartDone = 23;       // 0.8 s: completion, the next part pulses
constexpr long kSlideStarts = 29;    // 1.0 s after the last part: the button sets off
constexpr long kSlideArrives = 53;   // 0.8 s of sliding
constexpr long kSlideReady = 56;     // 1.9 s: the button pulses
constexpr long kSliderAside = 12;    // 0.4 s after the button tap
constexpr long kDripStarts = 14;     // 0.5 s
constexpr long kFirstDrop = 17;      // 0.6 s
constexpr long kDripGap = 27;        // 0.9 s
constexpr long kDripEnds = 104;      // 3.5 s
constexpr long kGlueGone = 129;      // the bottle is off to the right (0.8 s)
constexpr long kGlued = 128;         // 4.3 s: completion
constexpr long kMachineReady = 134;  // 4.5 s
constexpr long kPrinted = 149;       // 5.0 s after the print tap
constexpr long kFinished = 14;       // 0.5 s after the finishing tap: completion
constexpr long kNextPulses = 23;     // 0.8 s

constexpr hd::Vec2 kHandAtParts[] = {{794, 224}, {681, 171}, {877, 202}};
constexpr float kHandAway = -300;
constexpr hd::Vec2 kHandAtMachine{424, 430};
constexpr hd::Vec2 kDropStart{427, 352};
constexpr hd::Vec2 kDropEnd{422, 249};

// A point of the machine's picture (390 x 300, centred on (415, 220)) in design coordinates.
constexpr hd::Vec2 onMachine(hd::Vec2 p) {
    return {220 + p.x, 70 + p.y};
}

std::string floorPart(int i) {
    return "floorTray" + std::to_string(i + 1);
}

// Where each tap of the golden path falls: each a second or so after its target is ready.
struct Golden {
    long parts[3];
    long slide, print, finish;
    long drop(int k) const { return slide + kFirstDrop + k * kDripGap; }
    long end() const { return finish + kNextPulses; }
};

class PrintingTest : public chores::ChoreTest {
protected:
    PrintingTest() : ChoreTest("GamePlayScenePrinting") {}

    Golden steps() {
        Golden g;
        g.parts[0] = ready() + 30;
        g.parts[1] = g.parts[0] + 30;
        g.parts[2] = g.parts[1] + 30;
        g.slide = g.parts[2] + kSlideReady + 4;
        g.print = g.slide + kMachineReady + 6;
        g.finish = g.print + kPrinted + 6;
        return g;
    }

    // The taps of the golden path.
    void goldenTaps(Timeline& t) {
        Golden g = steps();
        for (int i = 0; i < 3; ++i)
            t.tap(g.parts[i], chores::nodeRef(floorPart(i)));
        t.tap(g.slide, "@slideButton");
        t.tap(g.print, "@machine");
        t.tap(g.finish, "@machine");
    }

    void writeGoldenPath(Script& s, long r) override {
        Golden g = steps();
        Timeline t;
        goldenTaps(t);
        t.dump(r + 1);
        t.dump(r + kFirstPartReady - 1, "pointingHand");
        for (long f : {r + kFirstPartReady, g.parts[0] - 1})
            t.dump(f, "pointingHand");
        for (int i = 0; i < 3; ++i) {
            long tap = g.parts[i];
            for (long f : {tap + 1, tap + kPartDone - 1, tap + kPartDone})
                t.dump(f, "pointingHand");
            t.dump(tap + kPartFaded, floorPart(i));
            for (const char* piece : {"machineTray", "leftHandle", "rightHandle"})
                t.dump(tap + kPartOnMachine, piece);
        }
        for (long f : {g.parts[2] + kSlideStarts, g.parts[2] + kSlideArrives, g.slide - 1}) {
            t.dump(f, "slideButton");
            t.dump(f, "pointingHand");
        }
        t.dump(g.parts[2] + kSlideReady - 1, "slideButton");
        t.dump(g.slide + 9, "glue");
        t.dump(g.slide + kSliderAside, "upnPiece");
        t.dump(g.slide + kDripStarts - 1, "glueDrop");
        for (int k = 0; k < 4; ++k)
            for (long f : {g.drop(k) - 1, g.drop(k), g.drop(k) + 12, g.drop(k) + 23})
                if (f < g.slide + kDripEnds)
                    t.dump(f, "glueDrop");
        t.dump(g.slide + kDripEnds, "glueDrop");
        t.dump(g.slide + kDripEnds, "upnPiece");
        t.dump(g.slide + kGlueGone, "glue");
        for (long f : {g.slide + kMachineReady - 1, g.slide + kMachineReady, g.print + 1})
            t.dump(f, "pointingHand");
        t.dump(g.print + 70, "leftHandle");
        t.dump(g.print + 70, "rightHandle");
        t.dump(g.print + 70, "machineTray");
        t.dump(g.print + kPrinted - 1, "outputTray");
        for (long f : {g.print + kPrinted, g.finish + 1})
            t.dump(f, "pointingHand");
        for (long f : {g.end() - 1, g.end(), g.end() + 60})
            t.dump(f, "nextItem");
        t.screenshot(r + kFirstPartReady + 5, shotPath("start"));
        t.screenshot(g.slide + 40, shotPath("middle-glue"));
        t.screenshot(g.print + 40, shotPath("middle-printing"));
        t.screenshot(g.end() + 20, shotPath("end"));
        t.writeTo(s);
        s.until(g.end() + 62);
    }

    // Every sound of the golden path, from R on, as (file, frame) pairs.
    std::vector<std::pair<std::string, long>> goldenSounds() {
        Golden g = steps();
        std::vector<std::pair<std::string, long>> sounds = {{kStart, ready()}};
        for (long tap : g.parts) {
            sounds.emplace_back(kSelection, tap);
            sounds.emplace_back(kCompletion, tap + kPartDone);
        }
        sounds.emplace_back(kSelection, g.slide);
        for (int k = 0; k < 4; ++k)
            sounds.emplace_back(kDrop, g.drop(k));
        sounds.emplace_back(kCompletion, g.slide + kGlued);
        // No selection sound on the print tap; the completion at its end is not cut.
        sounds.emplace_back(kPrinter + " (loop)", g.print);
        sounds.emplace_back("stop", g.print + kPrinted);
        sounds.emplace_back(kCompletion, g.print + kPrinted);
        sounds.emplace_back(kSelection, g.finish);
        sounds.emplace_back(kCompletion, g.finish + kFinished);
        return sounds;
    }
};

void expectAt(const chores::json& node, hd::Vec2 at) {
    EXPECT_NEAR(node.value("x", -1e9), at.x, 0.01);
    EXPECT_NEAR(node.value("y", -1e9), at.y, 0.01);
}

TEST_F(PrintingTest, BuildsEveryNodeOfTheMachineInItsPlace) {
    const auto& run = golden();
    using chores::NodeRow;
    // One frame in, once the zero-length fade-outs have run.
    chores::expectNodes(
        run, ready() + 1,
        {
            {"burstParticles", "", "", {480, 320}},
            {"background", "Printing/bg.png", "", {0, 0}},
            {"machine", "Printing/machine.png", "", {415, 220}},
            {"machineCover", "Printing/mCover.png", "machine", {193, 183}},
            {"redButton", "Printing/mRedBtn.png", "machine", {180, 169}},
            {"blueButton", "Printing/mBlueBtn.png", "machine", {212, 169}},
            {"upnPiece", "Printing/upn.png", "machine", {198, 217}},
            {"machineTray", "Printing/tray1.png", "machine", {188, 271}, 1, 0, 0},
            {"outputTray", "Printing/try2.png", "machine", {185, 166}},
            {"leftHandle", "Printing/tray-handle.png", "machine", {26, 183}, 1, 0, 0},
            {"rightHandle", "Printing/tray-handle.png", "machine", {362, 183}, 1, 0, 0},
            {"slideButton", "Printing/btn_0.png", "", {-300, 320}},
            {"glue", "Printing/glue.png", "", {488, 452}, 1, 0, 0},
            {"floorTray1", "PuttingCabin/fTray1.png", "", {790, 130}},
            {"floorTray2", "PuttingCabin/fTray2.png", "", {678, 98}},
            {"floorTray3", "PuttingCabin/fTray3.png", "", {878, 106}},
            {"glueDrop", "Printing/drop.png", "", {427, 352}, 1, 0, 255, false},
        });
    auto hand = chores::nodeAfter(run, "pointingHand", ready() + 1);
    EXPECT_EQ(hand.value("picture", ""), "Shoping/pointing-hand.png");
    EXPECT_FALSE(hand.value("visible", true));
    EXPECT_EQ(hand.value("actions", 0), 1) << "the hand bobs from its creation on";
}

TEST_F(PrintingTest, GoldenPathPlaysEverySoundOnItsFrameAndEndsWithNextPulsing) {
    const auto& run = golden();
    EXPECT_EQ(chores::soundsFrom(run, ready()), goldenSounds());
    Golden g = steps();
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.end() - 1)["actions"], 0);
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.end())["actions"], 1);
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.end() + 60)["actions"], 1)
        << "Next keeps pulsing until the scene is left";
}

TEST_F(PrintingTest, FloorPartsShowUpOnTheMachineOneAfterTheOther) {
    const auto& run = golden();
    Golden g = steps();
    const char* pieces[] = {"machineTray", "leftHandle", "rightHandle"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(floorPart(i));
        EXPECT_EQ(chores::nodeAfter(run, floorPart(i), g.parts[i] + kPartFaded)["opacity"], 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(chores::nodeAfter(run, pieces[k], g.parts[i] + kPartOnMachine)["opacity"],
                      k <= i ? 255 : 0)
                << pieces[k];
    }
    // The button slides in after the last part and pulses once it has arrived.
    auto slide = [&](long f) { return chores::nodeAfter(run, "slideButton", f); };
    expectAt(slide(g.parts[2] + kSlideStarts), {-300, 320});
    expectAt(slide(g.parts[2] + kSlideArrives), {100, 320});
    EXPECT_EQ(slide(g.parts[2] + kSlideReady - 1)["actions"], 0);
    EXPECT_EQ(slide(g.slide - 1)["actions"], 1);
}

// The hand shows over the first part where it was created, follows the parts, stays away while
// the button slides in, and points at the machine for both of its taps. Its bob of 15 units adds
// to every placement, so it lies within 15 units of the place it was put at.
TEST_F(PrintingTest, PointingHandLeadsToEveryTargetAndIsPutAwayOnEveryTap) {
    const auto& run = golden();
    Golden g = steps();
    long r = ready();
    EXPECT_FALSE(chores::nodeAfter(run, "pointingHand", r + kFirstPartReady - 1)["visible"]);
    struct Place {
        long frame;
        hd::Vec2 at; // x = -300: put away
    };
    std::vector<Place> places = {{r + kFirstPartReady, kHandAtParts[0]},
                                 {g.parts[0] - 1, kHandAtParts[0]}};
    for (int i = 0; i < 3; ++i) {
        places.push_back({g.parts[i] + 1, {kHandAway, 202}});
        places.push_back({g.parts[i] + kPartDone - 1, {kHandAway, 202}});
        places.push_back(
            {g.parts[i] + kPartDone, i < 2 ? kHandAtParts[i + 1] : hd::Vec2{-300, 202}});
    }
    for (long f : {g.parts[2] + kSlideStarts, g.parts[2] + kSlideArrives, g.slide - 1,
                   g.slide + kMachineReady - 1})
        places.push_back({f, {kHandAway, 202}});
    places.push_back({g.slide + kMachineReady, kHandAtMachine});
    places.push_back({g.print + 1, {kHandAway, 202}});
    places.push_back({g.print + kPrinted, kHandAtMachine});
    places.push_back({g.finish + 1, {kHandAway, 202}});
    for (const Place& p : places) {
        SCOPED_TRACE("after frame R + " + std::to_string(p.frame - r));
        auto hand = chores::nodeAfter(run, "pointingHand", p.frame);
        EXPECT_TRUE(hand["visible"]) << "once shown, the hand is only ever moved away";
        EXPECT_NEAR(hand.value("x", 0.0), p.at.x, 0.01);
        double bob = hand.value("y", 0.0) - p.at.y;
        EXPECT_LE(std::abs(bob), 15.01);
    }
}

// The drop is back at the nozzle at the start of every cycle: its fall ends before the reset.
TEST_F(PrintingTest, GlueDripsFourTimesAndIsBackAtTheNozzleForEveryDrip) {
    const auto& run = golden();
    Golden g = steps();
    auto drop = [&](long f) { return chores::nodeAfter(run, "glueDrop", f); };
    EXPECT_FALSE(drop(g.slide + kDripStarts - 1)["visible"]);
    EXPECT_EQ(chores::effectFrames(run, kDrop),
              (std::vector<long>{g.drop(0), g.drop(1), g.drop(2), g.drop(3)}));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("drip " + std::to_string(k + 1));
        long d = g.drop(k);
        EXPECT_TRUE(drop(d - 1)["visible"]);
        expectAt(drop(d - 1), kDropStart);
        expectAt(drop(d), kDropStart);
        if (k == 3)
            continue; // the end of the drip hides the last drop on its way down
        expectAt(drop(d + 12), {(kDropStart.x + kDropEnd.x) / 2, (kDropStart.y + kDropEnd.y) / 2});
        EXPECT_LT(drop(d + 23).value("y", 1e9), kDropEnd.y + 5) << "it falls all the way";
    }
    auto after = drop(g.slide + kDripEnds);
    EXPECT_FALSE(after["visible"]);
    EXPECT_EQ(after["actions"], 0);

    // The slider makes way while the glue drips and is back at once afterwards; the bottle leaves.
    expectAt(chores::nodeAfter(run, "upnPiece", g.slide + kSliderAside), onMachine({250, 217}));
    expectAt(chores::nodeAfter(run, "upnPiece", g.slide + kDripEnds), onMachine({198, 217}));
    EXPECT_EQ(chores::nodeAfter(run, "glue", g.slide + 9)["opacity"], 255);
    expectAt(chores::nodeAfter(run, "glue", g.slide + kGlueGone), {1300, 452});
}

TEST_F(PrintingTest, PrintingMovesTheTraysAndFlattensTheHandles) {
    const auto& run = golden();
    Golden g = steps();
    for (const char* handle : {"leftHandle", "rightHandle"}) {
        auto h = chores::nodeAfter(run, handle, g.print + 70);
        EXPECT_NEAR(h.value("scale_x", 0.0), 1, 1e-4) << handle;
        EXPECT_NEAR(h.value("scale_y", 1.0), 0.3, 1e-4) << handle << " ends pressed down, in sight";
    }
    expectAt(chores::nodeAfter(run, "machineTray", g.print + 70), onMachine({199, 184}));
    expectAt(chores::nodeAfter(run, "outputTray", g.print + kPrinted - 1), onMachine({199, 65}));
}

TEST_F(PrintingTest, ScreenshotsShowTheGlueAndThePrintedSheet) {
    golden();
    chores::Shot start(shotPath("start")), glue(shotPath("middle-glue")), end(shotPath("end"));
    ASSERT_TRUE(start.ok() && glue.ok() && end.ok());
    auto brightness = [](chores::Colour c) { return c.r + c.g + c.b; };
    // The output slot is dark until the printed sheet comes out in it.
    EXPECT_LT(brightness(start.mean(340, 115, 150, 35)), 3 * 110) << "the empty output slot";
    EXPECT_GT(brightness(end.mean(340, 115, 150, 35)), 3 * 180) << "the printed sheet";
    // The bottle's blue label over the machine while it drips, where the wall was.
    auto label = [](chores::Colour c) { return c.b > c.r + 80; };
    EXPECT_GT(glue.count(485, 445, 35, 35, label), 100) << "the glue bottle";
    EXPECT_LT(start.count(485, 445, 35, 35, label), 10);
    // The handles put on the machine are still there, pressed down, once it has printed: their
    // red knobs stand just over the machine's shoulders, where nothing red is at the start.
    auto red = [](chores::Colour c) { return c.r > 180 && c.g < 110 && c.b < 110; };
    for (float x : {246.0f, 582.0f}) {
        EXPECT_GT(end.count(x - 20, 255, 40, 40, red), 40) << "the handle at " << x;
        EXPECT_LT(start.count(x - 20, 255, 40, 40, red), 5) << x;
    }
}

// Taps out of turn, added to the golden path: each only moves the touch sparkle, and the path
// plays every sound on the same frame as without them.
TEST_F(PrintingTest, TapsOutOfTurnOnlyMoveTheSparkle) {
    Golden g = steps();
    long r = ready();
    struct OutOfTurn {
        const char* name;
        long frame;
        const char* target;
    };
    const OutOfTurn cases[] = {
        {"machine_during_the_intro", r + 5, "machine"},
        {"second_part_before_the_first", r + 20, "floorTray2"},
        {"first_part_again_while_the_second_is_ready", g.parts[0] + kPartDone + 3, "floorTray1"},
        {"slide_button_while_it_slides_in", g.parts[2] + 45, "slideButton"},
        {"last_part_again_while_the_button_is_ready", g.parts[2] + kSlideReady + 1, "floorTray3"},
        {"machine_while_the_glue_drips", g.slide + 50, "machine"},
        {"slide_button_again_before_the_machine", g.slide + kMachineReady + 2, "slideButton"},
        {"machine_while_it_prints", g.print + 90, "machine"},
        {"machine_after_the_end", g.end() + 10, "machine"},
    };
    Timeline t;
    goldenTaps(t);
    for (const OutOfTurn& c : cases) {
        t.dump(c.frame - 1, c.target);
        t.tap(c.frame, chores::nodeRef(c.target));
        // The finger lifts in the next frame, which leaves the sparkle where it is.
        t.dump(c.frame + 1, "touchParticles");
    }
    t.dump(g.end() + 30, "nextItem");
    Script s;
    t.writeTo(s);
    auto run = play("printing-out-of-turn", s);

    EXPECT_EQ(chores::soundsFrom(run, r), goldenSounds());
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.end() + 30)["actions"], 1);
    for (const OutOfTurn& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = chores::nodeAfter(run, c.target, c.frame - 1);
        auto sparkle = chores::nodeAfter(run, "touchParticles", c.frame + 1);
        EXPECT_NEAR(sparkle.value("x", 0.0), target.value("x", 1.0), 0.01);
        EXPECT_NEAR(sparkle.value("y", 0.0), target.value("y", 1.0), 0.01);
    }
}

// Back or Next while the machine prints, also just before its run ends during the fade: the
// printer loop stops with the tap and nothing loops on into the next scene.
TEST_F(PrintingTest, LeavingWhileThePrinterLoopsLeavesNoLoopInTheNextScene) {
    Golden g = steps();
    struct Leave {
        const char* name;
        const char* button;
        long afterPrintTap;
        const char* leadsTo;
    };
    const Leave cases[] = {
        {"next_while_printing", "nextItem", 30, "GamePlaySceneDressing"},
        {"back_while_printing", "backItem", 30, "GamePlayScenePuttingCabin"},
        {"next_just_before_the_run_ends", "nextItem", kPrinted - 5, "GamePlaySceneDressing"},
    };
    for (const Leave& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline t;
        for (int i = 0; i < 3; ++i)
            t.tap(g.parts[i], chores::nodeRef(floorPart(i)));
        t.tap(g.slide, "@slideButton");
        t.tap(g.print, "@machine");
        long tap = g.print + c.afterPrintTap;
        t.tap(tap, std::string("@") + c.button);
        Script s;
        t.writeTo(s);
        s.wait(90);
        auto run = play(std::string("printing-leave-") + c.name, s);

        // The menu answers when the finger lifts, in the frame after the touch-down.
        auto entered = run.where("scene", "phase", "enter");
        ASSERT_EQ(entered.size(), 2u);
        EXPECT_EQ(entered[1].value("name", ""), c.leadsTo);
        EXPECT_EQ(entered[1].value("frame", -1L), tap + 1);
        EXPECT_TRUE(run.readyFrame(c.leadsTo));

        auto sounds = chores::soundsFrom(run, g.print);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), std::make_pair(kPrinter + " (loop)", g.print));
        long lastStop = -1;
        for (const auto& [file, frame] : sounds)
            if (file == "stop")
                lastStop = frame;
        EXPECT_GE(lastStop, tap + 1) << "the tap stops the printer loop";
        for (const auto& [file, frame] : sounds) {
            if (frame <= g.print)
                continue;
            EXPECT_EQ(file.find("(loop)"), std::string::npos)
                << file << " loops on after the tap, from frame " << frame;
            EXPECT_NE(file, kPrinter) << "frame " << frame;
        }
    }
}

} // namespace
