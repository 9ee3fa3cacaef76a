// The eating scene played through the game binary: the dishes slide in, the sandwich is dragged to
// the baby's lips and eaten in one bite, five spoonfuls are fed from the bowl, the juice and the
// tea are drunk while their loops play and the lips move, the finished dishes slide away and Next
// pulses; drags that miss, stop short or go on after the bite, taps out of turn, and leaving in
// the moment before a drink's loop is due.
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

const std::string kFolder = "sounds/5th-eat-scene/";
const std::string kStart = kFolder + "speaking/start.mp3";
const std::string kSandwichLine = kFolder + "speaking/sandwitch.mp3";
const std::string kSweetLine = kFolder + "speaking/sweet.mp3";
const std::string kGlassLine = kFolder + "speaking/glass.mp3";
const std::string kTeaLine = kFolder + "speaking/tea.mp3";
const std::string kBite = kFolder + "eat2.mp3";
const std::string kMunch = kFolder + "eat1.mp3";
const std::string kHum = kFolder + "expression-9.mp3";
const std::string kJuiceLoop = kFolder + "cocnut-jiuce.mp3";
const std::string kTeaLoop = kFolder + "tea-drink.mp3";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";

constexpr hd::Vec2 kFood{262, 204};
constexpr hd::Vec2 kBowl{452, 217};
constexpr hd::Vec2 kGlass{616, 222};
constexpr hd::Vec2 kTeaCup{587, 227};
constexpr hd::Vec2 kBitten{475, 386};
constexpr hd::Vec2 kSpoonHome{486, 261};
constexpr hd::Vec2 kSpoonAtLips{514, 402};
// Beside the spoon's handle and outside the bowl's picture (352..552 x 157..277), which takes in
// the whole pulsing spoon so that a tap on the spoon is a tap on the bowl.
constexpr hd::Vec2 kSpoonOnly{562, 270};
// On the spoon and on the bowl.
constexpr hd::Vec2 kSpoonOverBowl{480, 250};
// Short of the lips: the sandwich's box (100 x 70, 110 x 77 at the pulse's peak) ends below them.
constexpr hd::Vec2 kShort{400, 300};
// The finger is outside the lips' box (450..520 x 380..424), the sandwich's box overlaps it.
constexpr hd::Vec2 kOverlap{420, 350};

// Frames after R: the sandwich may be grabbed from R + 106 on.
constexpr long kGlassIn = 15 + 21; // slid in by 1.2 s
constexpr long kDishesIn = 105;    // every dish has arrived; the sandwich pulses
// After the bite's frame.
constexpr long kSandwichSpoken = 47;
constexpr long kSpoonReady = 56;
// After a spoonful's tap.
constexpr long kSpoonAtLipsBy = 38; // and the munch
constexpr long kSpoonGoesBack = 86; // the empty spoon sets off
constexpr long kSpoonHomeBy = 104;
constexpr long kSpoonfulDone = 107;
// After the juice's tap.
constexpr long kJuiceBegins = 11; // the glass is at the mouth: completion and the loop
constexpr long kJuiceEnds = 116;  // 3.5 s later: every effect stops
constexpr long kGlassGone = 131;  // at x 1100
constexpr long kPlatesGone = 197; // both plates back at x -300
constexpr long kTeaArrived = 239;
constexpr long kTeaReady = 248;
// After the tea's tap.
constexpr long kTeaBegins = 8;
constexpr long kTeaDrunk = 107; // the tea's surface has faded out
constexpr long kTeaEnds = 113;
constexpr long kCupGone = 152;
constexpr long kDone = 158;

constexpr long kSpoonfuls = 5;

float x(const json& node) {
    return node.value("x", -1e9f);
}
float y(const json& node) {
    return node.value("y", -1e9f);
}
int actions(const json& node) {
    return node.value("actions", -1);
}

// The frames of the golden path's steps, each at the first frame it counts.
struct Golden {
    long grab = 0;
    long bite = 0; // the third move of the drag
    long spoonful[kSpoonfuls] = {};
    long juice = 0;
    long tea = 0;
    long end() const { return tea + kDone; }
};

class EatingTest : public chores::ChoreTest {
protected:
    EatingTest() : ChoreTest("GamePlaySceneEating") {}

    Golden steps() {
        Golden g;
        g.grab = ready() + kDishesIn + 1;
        g.bite = g.grab + 3;
        g.spoonful[0] = g.bite + kSpoonReady + 1;
        for (int i = 1; i < kSpoonfuls; ++i)
            g.spoonful[i] = g.spoonful[i - 1] + kSpoonfulDone + 1;
        g.juice = g.spoonful[kSpoonfuls - 1] + kSpoonfulDone + 1;
        g.tea = g.juice + kTeaReady + 1;
        return g;
    }

    // The golden path's drag: down on the sandwich, a move short of the lips, one to where the
    // boxes touch (the bite), one more after it, and up; one frame each. `look` runs after each.
    template <class Look> static void feedSandwich(Script& s, long grab, Look look) {
        s.until(grab).down(kFood);
        look();
        for (hd::Vec2 p : {hd::Vec2{300, 250}, kShort, kOverlap, hd::Vec2{700, 300}}) {
            s.move(p);
            look();
        }
        s.up({700, 300});
    }
    static void feedSandwich(Script& s, long grab) {
        feedSandwich(s, grab, [] {});
    }

    // The golden path up to, not including, the step numbered `upTo` (0 the drag, 1 to 5 the
    // spoonfuls, 6 the juice, 7 the tea).
    void playUpTo(Script& s, int upTo) {
        Golden g = steps();
        if (upTo > 0)
            feedSandwich(s, g.grab);
        for (int i = 0; i < kSpoonfuls && i + 1 < upTo; ++i)
            s.tapAt(g.spoonful[i], kBowl);
        if (upTo > 6)
            s.tapAt(g.juice, kGlass);
    }

    // Dumps of some nodes after each of some frames, in frame order.
    static void look(Script& s, std::initializer_list<long> frames,
                     std::initializer_list<const char*> nodes) {
        for (long f : frames)
            for (const char* n : nodes)
                s.dumpAfter(f, n);
    }

    void writeGoldenPath(Script& s, long r) override {
        Golden g = steps();
        s.dumpAfter(r).dumpAfter(r + 1);
        look(s, {r + kGlassIn}, {"glass"});
        look(s, {r + kDishesIn - 1, r + kDishesIn},
             {"firstFood", "firstPlate", "bowlFood", "bowlPlate", "glass"});
        s.screenshotAfter(r + kDishesIn, shotPath("start"));

        feedSandwich(s, g.grab, [&s] {
            s.line("dump @firstFood").line("dump @babyLip").line("dump @touchParticles");
        });
        look(s, {g.bite + 45}, {"firstFood"});
        look(s,
             {g.bite + kSandwichSpoken - 1, g.bite + kSandwichSpoken, g.bite + kSpoonReady - 1,
              g.bite + kSpoonReady},
             {"spoon", "babyLip"});
        s.screenshotAfter(g.bite + kSpoonReady, shotPath("spoon"));

        for (int i = 0; i < kSpoonfuls; ++i) {
            long t = g.spoonful[i];
            // The third spoonful is asked for on the spoon where it lies over the bowl.
            s.tapAt(t, i == 2 ? kSpoonOverBowl : kBowl);
            look(s, {t + 1, t + kSpoonAtLipsBy}, {"spoon", "babyLip"});
            if (i == 2)
                s.screenshotAfter(t + kSpoonAtLipsBy + 5, shotPath("middle"));
            look(s,
                 {t + kSpoonGoesBack, t + kSpoonHomeBy, t + kSpoonfulDone - 1, t + kSpoonfulDone},
                 {"spoon", "babyLip"});
        }
        long fifthDone = g.spoonful[kSpoonfuls - 1] + kSpoonfulDone;
        look(s, {fifthDone}, {"spoon", "glass"});

        s.tapAt(g.juice, kGlass);
        look(s,
             {g.juice + 1, g.juice + kJuiceBegins - 1, g.juice + kJuiceBegins,
              g.juice + kJuiceBegins + 6, g.juice + kJuiceBegins + 15},
             {"glass", "glassAtMouth", "babyLip", "bowlFood"});
        s.screenshotAfter(g.juice + kJuiceBegins + 40, shotPath("juice"));
        look(s, {g.juice + kJuiceEnds - 1, g.juice + kJuiceEnds, g.juice + kGlassGone},
             {"glassAtMouth", "babyLip"});
        look(s, {g.juice + kPlatesGone}, {"firstPlate", "bowlPlate", "teaSet", "teaCup"});
        look(s, {g.juice + kTeaArrived}, {"teaSet", "teaCup"});
        look(s, {g.juice + kTeaReady - 1, g.juice + kTeaReady}, {"teaCup"});

        s.tapAt(g.tea, kTeaCup);
        look(s, {g.tea + kTeaBegins - 1, g.tea + kTeaBegins, g.tea + kTeaBegins + 6},
             {"teaCup", "teaCupAtMouth", "teaContent", "babyLip"});
        s.screenshotAfter(g.tea + kTeaBegins + 30, shotPath("tea"));
        look(s, {g.tea + kTeaDrunk, g.tea + kTeaEnds - 1, g.tea + kTeaEnds, g.tea + kCupGone},
             {"teaCupAtMouth", "teaContent", "babyLip"});
        look(s, {g.end() - 1, g.end()}, {"nextItem"});
        s.screenshotAfter(g.end() + 20, shotPath("end"));
        s.dumpAfter(g.end() + 60);
    }
};

TEST_F(EatingTest, GoldenPathBuildsTheTableAndSlidesTheDishesIn) {
    const auto& run = golden();
    long r = ready();
    using chores::NodeRow;
    std::vector<NodeRow> table = {
        {"burstParticles", "", "", {480, 320}},
        {"background", "Eating/bg.png", "", {0, 0}},
        {"baby", "Eating/baby.png", "", {528, 288}},
        {"babyEye", "Eating/eye.png", "", {478, 444}},
        {"babyLip", "Eating/babyLip1.png", "", {485, 402}},
        {"table", "Eating/tble.png", "", {474, 123}},
        {"firstPlate", "Eating/1/1.png", "", {-300, 204}},
        {"firstFood", "Eating/1/2.png", "", {-300, 204}},
        {"bowlPlate", "Eating/2/plate.png", "", {-300, 197}},
        {"bowlFood", "Eating/2/1.png", "", {-300, 217}},
        {"spoon", "Eating/2/spoon.png", "", kSpoonHome, 1, 0, 255, false},
        {"glass", "Eating/glass1.png", "", {-300, 222}},
        {"glassAtMouth", "Eating/glass2.png", "", {506, 382}, 1, 0, 0},
        {"teaSet", "Eating/tea/1.png", "", {-300, 185}},
        {"teaCup", "Eating/tea/2.png", "", {-300, 227}},
        {"teaCupAtMouth", "Eating/tea/tea/1.png", "", {496, 383}, 1, 0, 0},
        {"teaContent", "Eating/tea/tea/2.png", "teaCupAtMouth", {27, 24}, 1, 0, 255, false},
    };
    // The faded-out pictures are transparent from the first frame the scene runs.
    chores::expectNodes(run, r + 1, table);
    EXPECT_EQ(actions(chores::nodeAfter(run, "babyEye", r)), 1) << "the eyes blink from the start";
    EXPECT_EQ(actions(chores::nodeAfter(run, "babyEye", steps().end() + 60)), 1)
        << "and still blink at the end";

    // The glass first, then the bowl, then the sandwich; each keeps its row.
    EXPECT_EQ(x(chores::nodeAfter(run, "glass", r + kGlassIn)), 616);
    struct Arrival {
        const char* node;
        float x, y;
    };
    for (const Arrival& a : {Arrival{"firstFood", 262, 204}, Arrival{"firstPlate", 266, 204},
                             Arrival{"bowlFood", 452, 217}, Arrival{"bowlPlate", 452, 197},
                             Arrival{"glass", 616, 222}}) {
        SCOPED_TRACE(a.node);
        json at = chores::nodeAfter(run, a.node, r + kDishesIn);
        EXPECT_EQ(x(at), a.x);
        EXPECT_EQ(y(at), a.y);
    }
    EXPECT_EQ(actions(chores::nodeAfter(run, "firstFood", r + kDishesIn - 1)), 0);
    EXPECT_EQ(actions(chores::nodeAfter(run, "firstFood", r + kDishesIn)), 1) << "pulsing";
    EXPECT_EQ(actions(chores::nodeAfter(run, "bowlFood", r + kDishesIn)), 0);
}

TEST_F(EatingTest, GoldenPathPlaysEverySoundOnItsFrame) {
    const auto& run = golden();
    Golden g = steps();
    std::vector<std::pair<std::string, long>> expected = {
        {kStart, ready()},
        {kSelection, g.grab},
        {kBite, g.bite},
        {kSandwichLine, g.bite + kSandwichSpoken},
        {kCompletion, g.bite + kSpoonReady},
    };
    for (int i = 0; i < kSpoonfuls; ++i) {
        long t = g.spoonful[i];
        expected.emplace_back(kSelection, t);
        expected.emplace_back(kMunch, t + kSpoonAtLipsBy);
        if (i + 1 < kSpoonfuls) {
            expected.emplace_back(kHum, t + kSpoonfulDone);
        } else {
            expected.emplace_back(kCompletion, t + kSpoonfulDone);
            expected.emplace_back(kSweetLine, t + kSpoonfulDone);
        }
    }
    // Each drink's loop starts when the cup or glass is at the mouth and is ended 3.5 s later by
    // stopping every effect.
    std::vector<std::pair<std::string, long>> drinks = {
        {kSelection, g.juice},
        {kCompletion, g.juice + kJuiceBegins},
        {kJuiceLoop + " (loop)", g.juice + kJuiceBegins},
        {"stop", g.juice + kJuiceEnds},
        {kCompletion, g.juice + kJuiceEnds},
        {kGlassLine, g.juice + kJuiceEnds},
        {kTeaLine, g.juice + kTeaReady},
        {kSelection, g.tea},
        {kCompletion, g.tea + kTeaBegins},
        {kTeaLoop + " (loop)", g.tea + kTeaBegins},
        {"stop", g.tea + kTeaEnds},
        {kCompletion, g.end()},
    };
    expected.insert(expected.end(), drinks.begin(), drinks.end());
    EXPECT_EQ(chores::soundsFrom(run, ready()), expected);
}

TEST_F(EatingTest, GoldenPathBitesOnTheOverlapAndFeedsFiveSpoonfuls) {
    const auto& run = golden();
    Golden g = steps();
    auto at = [&](const char* n, long f) { return chores::nodeAfter(run, n, f); };

    // The sandwich follows the finger until its box touches the lips' box, then jumps to the lips
    // and shrinks away; the move after the bite leaves it there.
    EXPECT_EQ(x(at("firstFood", g.grab)), kFood.x) << "a touch-down does not move it";
    EXPECT_EQ(x(at("firstFood", g.bite - 1)), kShort.x);
    EXPECT_EQ(y(at("firstFood", g.bite - 1)), kShort.y);
    for (long f : {g.bite, g.bite + 1}) {
        json food = at("firstFood", f);
        EXPECT_EQ(x(food), kBitten.x);
        EXPECT_EQ(y(food), kBitten.y);
    }
    EXPECT_EQ(actions(at("firstFood", g.bite - 1)), 1) << "pulsing while dragged";
    EXPECT_LT(at("firstFood", g.bite).value("scale_x", 9.0), 1.0) << "shrinking from the bite on";
    EXPECT_NEAR(at("firstFood", g.bite + 45).value("scale_x", 9.0), 0, 1e-4);
    for (long f = g.grab; f <= g.grab + 4; ++f) {
        json sparkle = at("touchParticles", f);
        EXPECT_EQ(x(sparkle), kFood.x) << "moves leave the touch sparkle where the touch began";
        EXPECT_EQ(y(sparkle), kFood.y);
    }
    EXPECT_EQ(actions(at("babyLip", g.bite - 1)), 0);
    EXPECT_EQ(actions(at("babyLip", g.bite)), 1) << "the lips move from the bite on";
    EXPECT_EQ(actions(at("babyLip", g.bite + kSandwichSpoken - 1)), 1);
    EXPECT_EQ(actions(at("babyLip", g.bite + kSandwichSpoken)), 0);
    EXPECT_FALSE(at("spoon", g.bite + kSpoonReady - 1).value("visible", true));
    json shown = at("spoon", g.bite + kSpoonReady);
    EXPECT_TRUE(shown.value("visible", false));
    EXPECT_EQ(actions(shown), 1) << "the spoon pulses";

    for (int i = 0; i < kSpoonfuls; ++i) {
        SCOPED_TRACE("spoonful " + std::to_string(i + 1));
        long t = g.spoonful[i];
        json full = at("spoon", t + 1);
        EXPECT_EQ(full.value("picture", ""), "Eating/2/spoon.png");
        EXPECT_EQ(x(full), kSpoonHome.x);
        json atLips = at("spoon", t + kSpoonAtLipsBy);
        EXPECT_EQ(x(atLips), kSpoonAtLips.x);
        EXPECT_EQ(y(atLips), kSpoonAtLips.y);
        EXPECT_EQ(actions(at("babyLip", t + kSpoonAtLipsBy)), 1);
        json empty = at("spoon", t + kSpoonGoesBack);
        EXPECT_EQ(empty.value("picture", ""), "Eating/2/spoon1.png");
        EXPECT_EQ(actions(at("babyLip", t + kSpoonGoesBack)), 0);
        json home = at("spoon", t + kSpoonHomeBy);
        EXPECT_EQ(x(home), kSpoonHome.x);
        EXPECT_EQ(y(home), kSpoonHome.y);
    }
    long fifthDone = g.spoonful[kSpoonfuls - 1] + kSpoonfulDone;
    EXPECT_FALSE(at("spoon", fifthDone).value("visible", true));
    EXPECT_EQ(actions(at("glass", fifthDone)), 1) << "the glass pulses";
    EXPECT_EQ(at("bowlFood", g.juice + kJuiceBegins - 1).value("opacity", -1), 0)
        << "the bowl is empty";
}

TEST_F(EatingTest, GoldenPathDrinksWhileTheLipsMoveAndClearsTheTable) {
    const auto& run = golden();
    Golden g = steps();
    auto at = [&](const char* n, long f) { return chores::nodeAfter(run, n, f); };
    long j = g.juice;

    EXPECT_EQ(actions(at("glass", j + 1)), 1) << "the pulse gave way to the fade";
    EXPECT_EQ(at("glass", j + kJuiceBegins).value("opacity", -1), 0);
    EXPECT_EQ(at("glassAtMouth", j + kJuiceBegins).value("opacity", -1), 0);
    EXPECT_EQ(at("glassAtMouth", j + kJuiceBegins + 6).value("opacity", -1), 255);
    // The lips move exactly while the juice loop plays, and stop on the picture they show then.
    EXPECT_EQ(actions(at("babyLip", j + kJuiceBegins - 1)), 0);
    EXPECT_EQ(actions(at("babyLip", j + kJuiceBegins)), 1);
    EXPECT_NE(at("babyLip", j + kJuiceBegins + 6).value("picture", ""),
              at("babyLip", j + kJuiceBegins + 15).value("picture", ""))
        << "the two lip pictures alternate every 0.3 s";
    EXPECT_EQ(actions(at("babyLip", j + kJuiceEnds - 1)), 1);
    EXPECT_EQ(actions(at("babyLip", j + kJuiceEnds)), 0);
    EXPECT_EQ(at("babyLip", j + kJuiceEnds).value("picture", ""),
              at("babyLip", j + kJuiceEnds - 1).value("picture", ""));
    EXPECT_EQ(x(at("glassAtMouth", j + kGlassGone)), 1100);
    EXPECT_EQ(y(at("glassAtMouth", j + kGlassGone)), 382);
    for (const char* plate : {"firstPlate", "bowlPlate"})
        EXPECT_EQ(x(at(plate, j + kPlatesGone)), -300) << plate;
    for (const char* n : {"teaSet", "teaCup"}) {
        EXPECT_EQ(x(at(n, j + kPlatesGone)), -300) << n << " waits for the plates";
        EXPECT_EQ(x(at(n, j + kTeaArrived)), 587) << n;
    }
    EXPECT_EQ(actions(at("teaCup", j + kTeaReady - 1)), 0);
    EXPECT_EQ(actions(at("teaCup", j + kTeaReady)), 1) << "the cup pulses";

    long t = g.tea;
    EXPECT_FALSE(at("teaContent", t + kTeaBegins - 1).value("visible", true));
    EXPECT_TRUE(at("teaContent", t + kTeaBegins).value("visible", false));
    EXPECT_EQ(at("teaCup", t + kTeaBegins).value("opacity", -1), 0);
    EXPECT_EQ(at("teaCupAtMouth", t + kTeaBegins + 6).value("opacity", -1), 255);
    EXPECT_EQ(at("teaContent", t + kTeaDrunk).value("opacity", -1), 0) << "the tea is drunk";
    EXPECT_EQ(actions(at("babyLip", t + kTeaBegins - 1)), 0);
    EXPECT_EQ(actions(at("babyLip", t + kTeaBegins)), 1);
    EXPECT_EQ(actions(at("babyLip", t + kTeaEnds - 1)), 1);
    EXPECT_EQ(actions(at("babyLip", t + kTeaEnds)), 0);
    json gone = at("teaCupAtMouth", t + kCupGone);
    EXPECT_EQ(x(gone), 1100);
    EXPECT_EQ(y(gone), 383);
    EXPECT_EQ(actions(at("nextItem", g.end() - 1)), 0);
    EXPECT_EQ(actions(at("nextItem", g.end())), 1) << "Next pulses";
    // The finished dishes stay where the scene left them.
    json end = at("teaSet", g.end() + 60);
    EXPECT_EQ(x(end), 587);
    EXPECT_EQ(at("glass", g.end() + 60).value("opacity", -1), 0);
}

// The bite as one table of drags. Each drag is a list of strokes (down, moves, up), the first
// down on its frame after R, each stroke 5 frames after the one before.
TEST_F(EatingTest, TheSandwichIsBittenOnlyWhenItsBoxReachesTheLips) {
    struct Stroke {
        hd::Vec2 down;
        std::vector<hd::Vec2> moves;
        bool grabs; // the down takes the sandwich
    };
    struct Case {
        const char* name;
        long start;
        std::vector<Stroke> strokes;
        int biteStroke, biteMove; // the move the bite comes on; -1: none
        hd::Vec2 rest;            // where the sandwich is at the end
    };
    constexpr hd::Vec2 kAbove{262, 250}; // just above the sandwich's box, even at the pulse's peak
    const Case cases[] = {
        {"begins_beside_the_sandwich",
         kDishesIn + 1,
         {{{200, 300}, {kShort, kOverlap, kBitten}, false}, {kAbove, {kOverlap, kBitten}, false}},
         -1,
         -1,
         kFood},
        {"before_the_sandwich_is_ready",
         kDishesIn - 6,
         {{kFood, {kShort, kOverlap}, false}},
         -1,
         -1,
         kFood},
        {"in_the_frame_it_becomes_ready", kDishesIn, {{kFood, {kOverlap}, false}}, -1, -1, kFood},
        {"stops_short_and_lifts",
         kDishesIn + 1,
         {{kFood, {{300, 250}, kShort}, true}},
         -1,
         -1,
         kShort},
        {"stops_short_then_a_second_grab_reaches_the_lips",
         kDishesIn + 1,
         {{kFood, {{300, 250}, kShort}, true}, {kShort, {{380, 320}, kOverlap, {700, 300}}, true}},
         1,
         1,
         kBitten},
        {"from_the_right", kDishesIn + 1, {{kFood, {{600, 300}, {560, 350}}, true}}, 0, 1, kBitten},
        {"moves_and_grabs_after_the_bite",
         kDishesIn + 1,
         {{kFood, {kOverlap, {700, 300}, {100, 100}}, true}, {kBitten, {{200, 300}}, false}},
         0,
         0,
         kBitten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.until(ready() + c.start);
        std::vector<long> grabs;
        long bite = -1;
        for (std::size_t k = 0; k < c.strokes.size(); ++k) {
            const Stroke& stroke = c.strokes[k];
            if (stroke.grabs)
                grabs.push_back(s.next());
            s.down(stroke.down);
            for (std::size_t m = 0; m < stroke.moves.size(); ++m) {
                bool bites =
                    static_cast<int>(k) == c.biteStroke && static_cast<int>(m) == c.biteMove;
                if (bites)
                    bite = s.next();
                s.move(stroke.moves[m]);
                if (bites)
                    s.line("dump @firstFood");
            }
            s.up(stroke.moves.back()).wait(5);
        }
        long end = s.next() - 1;
        s.dumpAfter(end, "firstFood");
        s.wait(kSpoonReady + 5);
        auto run = play(std::string("eating-drag-") + c.name, s);

        EXPECT_EQ(chores::effectFrames(run, kSelection), grabs);
        std::vector<long> bites;
        if (bite >= 0) {
            bites.push_back(bite);
            json bitten = chores::nodeAfter(run, "firstFood", bite);
            EXPECT_EQ(x(bitten), kBitten.x) << "at the lips in the frame of the overlap";
            EXPECT_EQ(y(bitten), kBitten.y);
        }
        EXPECT_EQ(chores::effectFrames(run, kBite), bites);
        EXPECT_EQ(chores::effectFrames(run, kSandwichLine).size(), bites.size());
        json food = chores::nodeAfter(run, "firstFood", end);
        EXPECT_EQ(x(food), c.rest.x);
        EXPECT_EQ(y(food), c.rest.y);
        if (bite < 0) {
            EXPECT_EQ(actions(food), 1) << "still pulsing";
        }
    }
}

// Exactly five spoonfuls, each asked for on the bowl once the spoon is back and pulsing; taps
// in the frame the spoon is armed, beside the spoon outside the bowl, while the spoon is away, on
// the glass before its turn and on the empty bowl do nothing.
TEST_F(EatingTest, FiveSpoonfulsEachFromOneTapOnTheBowlInItsTurn) {
    Golden g = steps();
    Script s;
    s.tapAt(ready() + 60, kBowl); // still sliding in
    feedSandwich(s, g.grab);
    long armed = g.bite + kSpoonReady;
    std::vector<long> accepted;
    std::vector<std::pair<long, hd::Vec2>> ignored = {{armed, kBowl}, {armed + 2, kSpoonOnly}};
    long next = armed + 4;
    for (int i = 0; i < kSpoonfuls; ++i) {
        accepted.push_back(next);
        long done = next + kSpoonfulDone;
        ignored.push_back({next + 50, kBowl});
        ignored.push_back({next + 70, kGlass});
        ignored.push_back({done, kBowl});
        next = done + 2;
    }
    ignored.push_back({next, kBowl});
    ignored.push_back({next + 10, kSpoonHome});
    std::vector<std::pair<long, hd::Vec2>> taps = ignored;
    for (long f : accepted)
        taps.push_back({f, kBowl});
    std::sort(taps.begin(), taps.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [frame, at] : taps)
        s.tapAt(frame, at);
    s.wait(30);
    auto run = play("eating-spoonfuls", s);

    std::vector<long> munches, hums;
    for (long f : accepted)
        munches.push_back(f + kSpoonAtLipsBy);
    for (int i = 0; i + 1 < kSpoonfuls; ++i)
        hums.push_back(accepted[i] + kSpoonfulDone);
    std::vector<long> selections = {g.grab};
    selections.insert(selections.end(), accepted.begin(), accepted.end());
    EXPECT_EQ(chores::effectFrames(run, kSelection), selections);
    EXPECT_EQ(chores::effectFrames(run, kMunch), munches);
    EXPECT_EQ(chores::effectFrames(run, kHum), hums);
    EXPECT_EQ(chores::effectFrames(run, kSweetLine),
              (std::vector<long>{accepted.back() + kSpoonfulDone}));
}

// Leaving in the moment before a drink's loop is due: the drink's sequence runs on while the scene
// fades out, but its loop is not started, so nothing loops on in the next scene.
TEST_F(EatingTest, LeavingJustBeforeADrinkLoopsLeavesNoLoopPlaying) {
    struct Case {
        const char* name;
        const char* button;
        int drink;        // 0 juice, 1 tea
        long menuAnswers; // after the drink's tap; the menu answers when the finger lifts
        const char* leadsTo;
        bool loopWasDue; // the loop's call-back came while the scene was being left
    };
    const Case cases[] = {
        {"next_in_the_frame_the_juice_loop_is_due", "nextItem", 0, kJuiceBegins,
         "GamePlaySceneCocryCollect", true},
        {"next_a_frame_before_the_juice_loop", "nextItem", 0, kJuiceBegins - 1,
         "GamePlaySceneCocryCollect", true},
        {"back_in_the_frame_the_tea_loop_is_due", "backItem", 1, kTeaBegins,
         "GamePlaySceneTableClean", true},
        {"next_while_the_juice_loops", "nextItem", 0, 50, "GamePlaySceneCocryCollect", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Golden g = steps();
        Script s;
        playUpTo(s, c.drink == 0 ? 6 : 7);
        long drinkTap = c.drink == 0 ? g.juice : g.tea;
        s.tapAt(drinkTap, c.drink == 0 ? kGlass : kTeaCup);
        long leave = drinkTap + c.menuAnswers;
        s.tapAt(leave - 1, std::string("@") + c.button);
        s.wait(150);
        auto run = play(std::string("eating-leave-") + c.name, s);

        auto entered = run.where("scene", "phase", "enter");
        ASSERT_GE(entered.size(), 2u);
        EXPECT_EQ(entered.back().value("name", ""), c.leadsTo);
        EXPECT_EQ(entered.back().value("frame", -1L), leave);
        auto stops = run.ofType("stop_effects");
        ASSERT_FALSE(stops.empty());
        long stop = stops.back().value("frame", -1L);
        EXPECT_EQ(stop, leave);
        const std::string& loop = c.drink == 0 ? kJuiceLoop : kTeaLoop;
        long due = drinkTap + (c.drink == 0 ? kJuiceBegins : kTeaBegins);
        std::vector<long> refused;
        for (auto& l : run.ofType("log"))
            if (l.value("text", "").find("not starting the loop " + loop) != std::string::npos)
                refused.push_back(l.value("frame", -1L));
        EXPECT_EQ(refused, c.loopWasDue ? std::vector<long>{due} : std::vector<long>{});
        for (auto& l : run.ofType("effect"))
            if (l.value("loop", false)) {
                EXPECT_LT(l.value("frame", -1L), stop) << "a loop outlives the scene: " << l.dump();
            }
    }
}

} // namespace
