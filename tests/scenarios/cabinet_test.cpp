// The cabinet scene played through the game binary: the drawer opened, three dishes dropped into
// it and the drawer shut at once, the fourth dish taken into the girl's hand (gone from the basket
// in that very frame) and the fifth, the ladder button sliding in, the ladder, one straight climb,
// the fourth dish on the high shelf and the fifth broken on the floor, and Next pulsing; which tap
// takes which dish, taps on the girl before, during and right at the end of the climb, the hand
// after every step, and the ladder button tapped while it is still sliding in.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using chores::json;
using chores::Script;

const std::string kSounds = "sounds/9th-plate-broke-scene/";
const std::string kStart = kSounds + "speaking/start.mp3";
const std::string kDrawerSound = kSounds + "draw open osunds.mp3";
const std::string kPop = kSounds + "ladder-button.mp3";
const std::string kIntoDrawer = kSounds + "put-in draw.mp3";
const std::string kOops = kSounds + "expression-whne -water-drop.mp3";
const std::string kLadderLine = kSounds + "speaking/ladder.mp3";
const std::string kBreak = kSounds + "plates-break-sound.mp3";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";

constexpr hd::Vec2 kDrawerClosed{607, 214};
constexpr hd::Vec2 kDrawerOpen{607, 194};
constexpr hd::Vec2 kGirlStart{226, 250};
constexpr hd::Vec2 kGirlOnLadder{334, 334};
constexpr hd::Vec2 kStairButtonIn{72, 366};
constexpr hd::Vec2 kHighShelf{575, 474};
// Points inside the basket's box (822, 173; 200 x 140) but beside every dish.
constexpr hd::Vec2 kBasketLeft{735, 120};
constexpr hd::Vec2 kBasketRight{910, 120};

// Frames from R, and after each tap, as the scene's sequences add them up at 30 frames a second.
constexpr long kDrawerReady = 18;     // 0.6 s
constexpr long kDrawerOpened = 14;    // 0.1 s wait, 0.4 s slide: dish 1 offered
constexpr long kDishIntoDrawer = 5;   // 0.2 s: the drop starts
constexpr long kDishFading = 20;      // 0.7 s: the fade-out is started
constexpr long kNextDish = 35;        // 1.2 s: the next dish offered
constexpr long kDishFourHeld = 5;     // 0.2 s
constexpr long kDishFourOnShelf = 8;  // 0.3 s
constexpr long kDishFiveOffered = 11; // 0.4 s
constexpr long kDishFiveHeld = 5;     // 0.2 s
constexpr long kLadderButton = 17;    // 0.6 s: the button slides in
constexpr long kSlide = 15;           // 0.5 s from the frame after
constexpr long kLadderShown = 5;      // 0.2 s
constexpr long kClimbOffered = 20;    // 0.7 s
constexpr long kClimbStarts = 2;      // the move is started; it advances from the next frame
constexpr long kClimbed = 77;         // 2.6 s: the girl is up and the place tap is offered
constexpr long kDishFourLeaves = 11;  // 0.4 s: out of her hand; it fades in on the shelf
constexpr long kFallStarts = 20;      // 0.7 s
constexpr long kBreakFrame = 44;      // 1.5 s
constexpr long kDone = 56;            // 1.9 s: completion and Next pulsing

// Where each step of the golden path falls: every tap on the first frame it counts, but the
// ladder button's after it has slid in.
struct Golden {
    long drawer;
    std::array<long, 4> basket; // dishes 1 to 4
    long dishFive, ladderButton, climb, place;
    long done() const { return place + kDone; }
};

Golden goldenTaps(long r) {
    Golden g;
    g.drawer = r + kDrawerReady + 1;
    g.basket[0] = g.drawer + kDrawerOpened + 1;
    for (int k = 1; k < 4; ++k)
        g.basket[k] = g.basket[k - 1] + kNextDish + 1;
    g.dishFive = g.basket[3] + kDishFiveOffered + 1;
    g.ladderButton = g.dishFive + kLadderButton + kSlide + 1;
    g.climb = g.ladderButton + kClimbOffered + 1;
    g.place = g.climb + kClimbed + 1;
    return g;
}

std::string point(hd::Vec2 p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

std::string dish(int i) {
    return "cabinItems[" + std::to_string(i) + "]";
}

float x(const json& node) {
    return node.value("x", -1e9f);
}
float y(const json& node) {
    return node.value("y", -1e9f);
}

class CabinetTest : public chores::ChoreTest {
protected:
    CabinetTest() : ChoreTest("GamePlayScenePuttingCabin") {}

    Golden steps() { return goldenTaps(ready()); }

    // The hand after each step, on the frame the step has placed it (the bob moves it up to 15
    // units up or down from there); a tap's step is looked at once the finger has lifted.
    struct HandAt {
        const char* after;
        long frame;
        hd::Vec2 at;
        bool tap = false;
        long lookAt() const { return tap ? frame + 1 : frame; }
    };
    std::vector<HandAt> handSteps() {
        Golden g = steps();
        long r = ready();
        return {
            {"intro: at the drawer", r + kDrawerReady, {585, 289}},
            {"drawer tapped", g.drawer, {-300, 289}, true},
            {"drawer open: at the basket", g.drawer + kDrawerOpened, {834, 320}},
            {"dish 1 tapped", g.basket[0], {-300, 320}, true},
            {"dish 2 offered", g.basket[0] + kNextDish, {834, 320}},
            {"dish 3 offered", g.basket[1] + kNextDish, {834, 320}},
            {"dish 4 offered", g.basket[2] + kNextDish, {834, 320}},
            {"dish 4 tapped", g.basket[3], {-300, 320}, true},
            {"dish 5 offered", g.basket[3] + kDishFiveOffered, {726, 400}},
            {"dish 5 tapped", g.dishFive, {-300, 320}, true},
            {"ladder shown: at the girl's legs", g.ladderButton + kClimbOffered, {210, 197}},
            {"climb tapped", g.climb, {-300, 404}, true},
            {"climbed: at her legs on the ladder", g.climb + kClimbed, {318, 277}},
            {"place tapped", g.place, {-300, 404}, true},
        };
    }

    void writeGoldenPath(Script& s, long r) override {
        Golden g = steps();
        chores::Timeline l;
        // The faded-out nodes take their look in the first frame.
        l.dump(r + 1);
        l.dump(r + kDrawerReady, "cabinetDrawer");
        l.screenshot(r + kDrawerReady, shotPath("start"));
        for (const HandAt& h : handSteps()) {
            l.dump(h.frame - 1, "pointingHand");
            l.dump(h.lookAt(), "pointingHand");
        }
        l.tap(g.drawer, "@cabinetDrawer");
        l.dump(g.drawer + kDrawerOpened - 1, "cabinetDrawer");
        l.dump(g.drawer + kDrawerOpened, "cabinetDrawer");
        for (int k = 0; k < 4; ++k) {
            // Each tap on the basket takes the dish that is offered, wherever it lands.
            l.tap(g.basket[k], "@basket");
            l.dump(g.basket[k] + kNextDish - 1, dish(k));
            l.dump(g.basket[k] + kNextDish - 1, "cabinetDrawer");
            l.dump(g.basket[k] + kNextDish, "cabinetDrawer");
        }
        for (int k = 0; k < 3; ++k) {
            l.dump(g.basket[k] + kDishIntoDrawer, dish(k));
            l.dump(g.basket[k] + kDishIntoDrawer + 21, dish(k));
        }
        l.dump(g.basket[3] + kDishFourHeld - 1, dish(3));
        l.dump(g.basket[3] + kDishFourHeld, dish(3));
        l.dump(g.basket[3] + kDishFourHeld + 6, "heldItem4");
        l.dump(g.basket[3] + kDishFourOnShelf, dish(3));
        l.tap(g.dishFive, "@" + dish(4));
        l.dump(g.dishFive + kDishFiveHeld, dish(4));
        l.dump(g.dishFive + kDishFiveHeld + 6, "heldItem5");
        l.dump(g.dishFive + kLadderButton + kSlide, "stairButton");
        l.tap(g.ladderButton, "@stairButton");
        l.dump(g.ladderButton + 1, "stairButton");
        l.dump(g.ladderButton + kLadderShown, "stairs");
        l.tap(g.climb, "@girl");
        for (long f = g.climb + 1; f <= g.climb + kClimbed; ++f)
            l.dump(f, "girl");
        l.screenshot(g.climb + 40, shotPath("middle"));
        l.tap(g.place, "@girl");
        l.dump(g.place + kDishFourLeaves, "heldItem4");
        l.dump(g.place + kFallStarts + 31, "heldItem5");
        for (const char* piece : {"floorTray1", "floorTray2", "floorTray3"}) {
            l.dump(g.place + kBreakFrame, piece);
            l.dump(g.place + kBreakFrame + 6, piece);
        }
        l.dump(g.done() - 1, "nextItem");
        l.dump(g.done(), "nextItem");
        l.dump(g.done() + 40);
        l.screenshot(g.done() + 40, shotPath("end"));
        // After the end only the frame's buttons act: these taps change nothing.
        long after = g.done() + 50;
        for (const char* name : {"@cabinetDrawer", "@basket", "@girl", "@stairButton"}) {
            l.tap(after, name);
            after += 3;
        }
        l.dump(g.done() + 200);
        l.writeTo(s);
    }

    json at(const std::string& name, long frame) {
        return chores::nodeAfter(golden(), name, frame);
    }
};

TEST_F(CabinetTest, BuildsEveryNodeInItsPlace) {
    const auto& run = golden();
    using chores::NodeRow;
    std::vector<NodeRow> table = {
        {"burstParticles", "", "", {480, 320}},
        {"background", "PuttingCabin/bg.png", "", {0, 0}},
        {"basket", "PuttingCabin/basket1.png", "", {822, 173}},
        {"basketFront", "PuttingCabin/basket2.png", "", {822, 173}},
        {"girl", "PuttingCabin/girl.png", "", kGirlStart},
        {"heldItem5", "PuttingCabin/item5.png", "girl", {291, 355}, 1, 0, 0},
        {"heldItem4", "PuttingCabin/item4.png", "girl", {292, 362}, 1, 0, 0},
        {"stairs", "PuttingCabin/stairs.png", "", {352, 264}, 1, 0, 0},
        {"floorTray1", "PuttingCabin/fTray1.png", "", {547, 83}, 1, 0, 0},
        {"floorTray2", "PuttingCabin/fTray2.png", "", {442, 46}, 1, 0, 0},
        {"floorTray3", "PuttingCabin/fTray3.png", "", {662, 75}, 1, 0, 0},
        {"stairButton", "PuttingCabin/stair-button.png", "", {-300, 366}},
        {"cabinetDrawer", "PuttingCabin/cabinClose.png", "", kDrawerClosed},
        {"cabinItems[0]", "PuttingCabin/item1.png", "", {819, 198}},
        {"cabinItems[1]", "PuttingCabin/item2.png", "", {817, 187}},
        {"cabinItems[2]", "PuttingCabin/item3.png", "", {821, 175}},
        {"cabinItems[3]", "PuttingCabin/item4.png", "", {811, 164}},
        {"cabinItems[4]", "PuttingCabin/item5.png", "", {733, 330}},
    };
    chores::expectNodes(run, ready() + 1, table);
    json hand = at("pointingHand", ready() + 1);
    EXPECT_EQ(hand.value("picture", ""), "Shoping/pointing-hand.png");
    EXPECT_FALSE(hand.value("visible", true));
    EXPECT_EQ(hand.value("actions", 0), 1) << "the hand bobs from creation on";
}

TEST_F(CabinetTest, GoldenPathPlaysEverySoundOnItsFrame) {
    const auto& run = golden();
    Golden g = steps();
    long r = ready();
    std::vector<std::pair<std::string, long>> expected = {
        {kStart, r},
        {kDrawerSound, g.drawer},
    };
    for (int k = 0; k < 3; ++k) {
        expected.emplace_back(kPop, g.basket[k]);
        expected.emplace_back(kIntoDrawer, g.basket[k] + kDishIntoDrawer);
        expected.emplace_back(kCompletion, g.basket[k] + kNextDish);
    }
    std::vector<std::pair<std::string, long>> rest = {
        {kPop, g.basket[3]},
        {kOops, g.basket[3] + kDishFourOnShelf},
        {kCompletion, g.basket[3] + kDishFiveOffered},
        {kPop, g.dishFive},
        {kCompletion, g.dishFive + kLadderButton},
        {kSelection, g.ladderButton},
        {kCompletion, g.ladderButton + kLadderShown},
        {kLadderLine, g.climb},
        {kSelection, g.place},
        {kBreak, g.place + kBreakFrame},
        {kCompletion, g.done()},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(chores::soundsFrom(run, r), expected) << "nothing after the end but the frame's";
}

TEST_F(CabinetTest, DrawerOpensDishesDropInAndTheDrawerShutsAtOnceAfterTheThird) {
    Golden g = steps();
    EXPECT_EQ(at("cabinetDrawer", ready() + kDrawerReady).value("actions", 0), 1) << "it pulses";
    json opening = at("cabinetDrawer", g.drawer + kDrawerOpened - 1);
    EXPECT_GT(y(opening), kDrawerOpen.y);
    EXPECT_LT(y(opening), kDrawerClosed.y);
    json open = at("cabinetDrawer", g.drawer + kDrawerOpened);
    EXPECT_EQ(x(open), kDrawerOpen.x);
    EXPECT_EQ(y(open), kDrawerOpen.y);
    EXPECT_EQ(open.value("actions", -1), 0) << "its pulse ended with the tap";
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(dish(k));
        // The dish is put above the drawer and drops behind its front in 0.7 s.
        json drop = at(dish(k), g.basket[k] + kDishIntoDrawer);
        EXPECT_EQ(x(drop), 620);
        EXPECT_EQ(y(drop), 292);
        json in = at(dish(k), g.basket[k] + kDishIntoDrawer + 21);
        EXPECT_EQ(y(in), 226);
        EXPECT_EQ(at(dish(k), g.basket[k] + kNextDish - 1).value("opacity", -1), 0);
        // Still open until the third dish is in; then shut in one frame.
        EXPECT_EQ(y(at("cabinetDrawer", g.basket[k] + kNextDish - 1)), kDrawerOpen.y);
        EXPECT_EQ(y(at("cabinetDrawer", g.basket[k] + kNextDish)),
                  k < 2 ? kDrawerOpen.y : kDrawerClosed.y);
    }
}

TEST_F(CabinetTest, FourthDishLeavesTheBasketAtOnceAndEndsOnTheHighShelf) {
    Golden g = steps();
    long taken = g.basket[3] + kDishFourHeld;
    EXPECT_EQ(at(dish(3), taken - 1).value("opacity", -1), 255);
    json gone = at(dish(3), taken);
    EXPECT_EQ(gone.value("opacity", -1), 0) << "gone in the call-back's own frame, not one later";
    EXPECT_EQ(x(gone), 811) << "still in the basket, unseen";
    EXPECT_EQ(at("heldItem4", taken + 6).value("opacity", -1), 255) << "in the girl's hand";
    json onShelf = at(dish(3), g.basket[3] + kDishFourOnShelf);
    EXPECT_EQ(x(onShelf), kHighShelf.x);
    EXPECT_EQ(y(onShelf), kHighShelf.y);
    EXPECT_NEAR(onShelf.value("scale_x", 0.0), 0.7, 1e-5);
    EXPECT_EQ(onShelf.value("opacity", -1), 0) << "unseen until it is put there";

    json end = at(dish(3), g.done() + 40);
    EXPECT_EQ(x(end), kHighShelf.x);
    EXPECT_EQ(y(end), kHighShelf.y);
    EXPECT_NEAR(end.value("scale_x", 0.0), 0.7, 1e-5);
    EXPECT_EQ(end.value("opacity", -1), 255);
    EXPECT_EQ(at("heldItem4", g.place + kDishFourLeaves).value("opacity", -1), 0);
}

TEST_F(CabinetTest, FifthDishFallsAndBreaksIntoThreePiecesAndNextPulses) {
    Golden g = steps();
    json held = at(dish(4), g.dishFive + kDishFiveHeld);
    EXPECT_FALSE(held.value("visible", true));
    EXPECT_EQ(at("heldItem5", g.dishFive + kDishFiveHeld + 6).value("opacity", -1), 255);
    // The ladder button has slid in and is pulsing; the tap ends the pulse and leaves it there.
    json in = at("stairButton", g.dishFive + kLadderButton + kSlide);
    EXPECT_EQ(x(in), kStairButtonIn.x);
    EXPECT_EQ(in.value("actions", 0), 1);
    json tapped = at("stairButton", g.ladderButton + 1);
    EXPECT_EQ(x(tapped), kStairButtonIn.x);
    EXPECT_EQ(y(tapped), kStairButtonIn.y);
    EXPECT_EQ(tapped.value("actions", -1), 0);
    EXPECT_EQ(at("stairs", g.ladderButton + kLadderShown).value("opacity", -1), 255);

    // Fallen by 200 in the girl's own coordinates: 200 down in the design area too.
    json fallen = at("heldItem5", g.place + kFallStarts + 31);
    json girl = at("girl", g.climb + kClimbed);
    EXPECT_NEAR(y(fallen), y(girl) - 230 + 355 - 200, 1e-3);
    EXPECT_EQ(fallen.value("opacity", -1), 0);
    for (const char* piece : {"floorTray1", "floorTray2", "floorTray3"}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(at(piece, g.place + kBreakFrame).value("opacity", -1), 0);
        EXPECT_EQ(at(piece, g.place + kBreakFrame + 6).value("opacity", -1), 255);
        json end = at(piece, g.done() + 40);
        EXPECT_EQ(end.value("opacity", -1), 255);
        EXPECT_TRUE(end.value("visible", false));
    }
    EXPECT_EQ(at("nextItem", g.done() - 1).value("actions", -1), 0);
    EXPECT_EQ(at("nextItem", g.done()).value("actions", -1), 1);
    EXPECT_EQ(at("nextItem", g.done() + 200).value("actions", -1), 1) << "until it is tapped";
}

TEST_F(CabinetTest, ClimbIsOneStraightMoveThatMovesOnEveryFrame) {
    Golden g = steps();
    long first = g.climb + kClimbStarts + 1;
    for (long f = g.climb + 1; f < first; ++f) {
        json still = at("girl", f);
        EXPECT_EQ(x(still), kGirlStart.x);
        EXPECT_EQ(y(still), kGirlStart.y);
    }
    // The paired rung moves add up to nothing: each frame takes 1/75 of the way, on the line.
    hd::Vec2 way{kGirlOnLadder.x - kGirlStart.x, kGirlOnLadder.y - kGirlStart.y};
    for (long f = first; f <= g.climb + kClimbed; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f - g.climb) + " of the climb");
        json girl = at("girl", f);
        float share = static_cast<float>(f - first + 1) / (kClimbed - kClimbStarts);
        EXPECT_NEAR(x(girl), kGirlStart.x + way.x * share, 1e-3);
        EXPECT_NEAR(y(girl), kGirlStart.y + way.y * share, 1e-3);
    }
    for (long f : {g.climb + kClimbed, g.done() + 40}) {
        json up = at("girl", f);
        EXPECT_EQ(x(up), kGirlOnLadder.x);
        EXPECT_EQ(y(up), kGirlOnLadder.y);
    }
    EXPECT_EQ(at("girl", g.climb + kClimbed).value("actions", -1), 0);
}

TEST_F(CabinetTest, PointingHandStandsWhereEachStepPutsIt) {
    golden();
    for (const HandAt& h : handSteps()) {
        SCOPED_TRACE(h.after);
        json before = at("pointingHand", h.frame - 1);
        json after = at("pointingHand", h.lookAt());
        EXPECT_NE(x(before), h.at.x) << "it moves on this very frame";
        EXPECT_EQ(x(after), h.at.x);
        EXPECT_NEAR(y(after), h.at.y, 15.0) << "within its bob";
        EXPECT_TRUE(after.value("visible", false));
    }
}

TEST_F(CabinetTest, ScreenshotsShowTheDishesInTheBasketAndOnTheShelfAndThePiecesOnTheFloor) {
    golden();
    chores::Shot start(shotPath("start")), middle(shotPath("middle")), end(shotPath("end"));
    ASSERT_TRUE(start.ok() && middle.ok() && end.ok());
    auto green = [](chores::Colour c) { return c.g > c.r + 30 && c.g > c.b + 30; };
    // The green bowl on the high shelf only at the end.
    EXPECT_GT(end.count(545, 460, 60, 30, green), 20) << "the bowl on the shelf";
    EXPECT_LT(start.count(545, 460, 60, 30, green), 5);
    // The pieces are white and yellow on the brown floor only at the end.
    auto pale = [](chores::Colour c) { return c.r > 220 && c.g > 200 && c.b > 150; };
    for (hd::Vec2 piece : {hd::Vec2{547, 83}, hd::Vec2{442, 46}, hd::Vec2{662, 75}}) {
        EXPECT_GT(end.count(piece.x - 20, piece.y - 15, 40, 30, pale), 40) << piece.x;
        EXPECT_LT(start.count(piece.x - 20, piece.y - 15, 40, 30, pale), 10) << piece.x;
    }
    // Each piece lies wholly on the floor in sight, none runs off an edge.
    for (const char* piece : {"floorTray1", "floorTray2", "floorTray3"}) {
        json node = chores::nodeAfter(golden(), piece, steps().done() + 40);
        hd::Size size = chores::pictureSize(node.value("picture", ""));
        float x = node.value("x", 0.0f), y = node.value("y", 0.0f);
        EXPECT_GE(x - size.width / 2, 0) << piece;
        EXPECT_LE(x + size.width / 2, 960) << piece;
        EXPECT_GE(y - size.height / 2, 0) << piece;
        EXPECT_LE(y + size.height / 2, 640) << piece;
    }
    // Halfway up, the girl still holds the yellow dish in front of the ladder.
    auto yellow = [](chores::Colour c) { return c.r > 200 && c.g > 180 && c.b < 140; };
    EXPECT_GT(middle.count(370, 380, 80, 80, yellow), 20);
}

// ---- Which tap takes which dish ---------------------------------------------------------

// While dish k of 1 to 4 is offered a tap anywhere on the basket takes it, also on another dish;
// while dish 5 is offered only a tap on dish 5 takes it. A tap that takes nothing only moves the
// touch sparkle.
TEST_F(CabinetTest, BasketTapsTakeTheOfferedDishAndOnlyTheFifthTakesItself) {
    struct Offer {
        const char* name;
        std::vector<std::string> missTaps; // taken by nothing while the dish is offered
        std::string takeTap;
    };
    const Offer offers[] = {
        {"dish 1", {"@" + dish(4), "@cabinetDrawer"}, "@" + dish(3)},
        {"dish 2", {"@" + dish(4)}, point(kBasketLeft)},
        {"dish 3", {"@" + dish(4), "@girl"}, "@" + dish(3)},
        {"dish 4", {"@" + dish(4)}, point(kBasketRight)},
        {"dish 5", {"@basket", point(kBasketLeft), "@" + dish(3)}, "@" + dish(4)},
    };
    long r = ready();
    Script s;
    s.tapAt(r + kDrawerReady + 1, "@cabinetDrawer");
    long offered = r + kDrawerReady + 1 + kDrawerOpened;
    std::vector<long> takes;
    for (int k = 0; k < 5; ++k) {
        long f = offered + 1;
        for (const std::string& miss : offers[k].missTaps) {
            s.tapAt(f, miss);
            f += 3;
        }
        takes.push_back(f);
        s.tapAt(f, offers[k].takeTap);
        if (k < 4)
            offered = f + (k < 3 ? kNextDish : kDishFiveOffered);
        s.dumpAfter(f + 1, dish(k));
    }
    s.wait(30);
    auto run = play("cabinet-which-dish", s);

    EXPECT_EQ(chores::effectFrames(run, kPop), takes) << "one dish a take tap, none for misses";
    EXPECT_EQ(chores::effectFrames(run, kIntoDrawer),
              (std::vector<long>{takes[0] + kDishIntoDrawer, takes[1] + kDishIntoDrawer,
                                 takes[2] + kDishIntoDrawer}));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(chores::nodeAfter(run, dish(k), takes[k] + 1).value("actions", -1), 1)
            << offers[k].name << ": its pulse gave way to its own step";
    EXPECT_EQ(chores::effectFrames(run, kDrawerSound).size(), 1u);
    EXPECT_TRUE(chores::effectFrames(run, kLadderLine).empty()) << "the girl took no tap";
}

// ---- Taps on the girl -----------------------------------------------------------------------

// Before the ladder, while it appears, during the climb and in the frame the climb ends, a tap on
// the girl does nothing; the first tap after the climb places the dish.
TEST_F(CabinetTest, GirlTakesOneTapToClimbAndOneAfterTheClimbToPlace) {
    Golden g = steps();
    struct Miss {
        const char* when;
        long frame;
    };
    const Miss misses[] = {
        {"before the drawer", g.drawer - 8},
        {"while dish 4 goes to her hand", g.dishFive - 3},
        {"while the ladder appears", g.ladderButton + kClimbOffered - 2},
        {"climbing", g.climb + 3},
        {"halfway up", g.climb + 40},
        {"on the frame the climb ends", g.climb + kClimbed},
    };
    Script s;
    long next = 0;
    auto missUntil = [&](long frame) {
        for (; next < static_cast<long>(std::size(misses)) && misses[next].frame < frame; ++next)
            s.tapAt(misses[next].frame, "@girl");
    };
    missUntil(g.drawer);
    s.tapAt(g.drawer, "@cabinetDrawer");
    for (int k = 0; k < 4; ++k)
        s.tapAt(g.basket[k], "@basket");
    missUntil(g.dishFive);
    s.tapAt(g.dishFive, "@" + dish(4));
    s.tapAt(g.ladderButton, "@stairButton");
    missUntil(g.climb);
    s.tapAt(g.climb, "@girl");
    // The miss in the frame the climb ends lasts into the next, so the place tap comes one later.
    long place = g.place + 1;
    missUntil(place);
    s.tapAt(place, "@girl");
    s.dumpAfter(place + kDone + 5, "girl");
    auto run = play("cabinet-girl-taps", s);

    EXPECT_EQ(chores::effectFrames(run, kLadderLine), std::vector<long>{g.climb});
    EXPECT_EQ(chores::effectFrames(run, kSelection), (std::vector<long>{g.ladderButton, place}))
        << "no miss was taken";
    EXPECT_EQ(chores::effectFrames(run, kBreak), std::vector<long>{place + kBreakFrame});
    EXPECT_EQ(chores::effectFrames(run, kCompletion).back(), place + kDone);
    json girl = chores::nodeAfter(run, "girl", place + kDone + 5);
    EXPECT_EQ(x(girl), kGirlOnLadder.x);
    EXPECT_EQ(y(girl), kGirlOnLadder.y);
}

// ---- The ladder button tapped while it slides in ----------------------------------------

// It may be tapped from the first frame of its slide; the tap ends its pulse and puts it where it
// slides to rather than leaving it part way, half off the left edge.
TEST_F(CabinetTest, LadderButtonTappedWhileSlidingEndsInItsPlace) {
    Golden g = steps();
    long offered = g.dishFive + kLadderButton;
    struct Case {
        const char* name;
        long tap;
        bool sliding;
    };
    const Case cases[] = {
        {"just in sight", offered + 9, true},
        {"half way in", offered + 10, true},
        {"after the slide", offered + kSlide + 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.tapAt(g.drawer, "@cabinetDrawer");
        for (int k = 0; k < 4; ++k)
            s.tapAt(g.basket[k], "@basket");
        s.tapAt(g.dishFive, "@" + dish(4));
        s.dumpAfter(c.tap - 1, "stairButton");
        s.tapAt(c.tap, "@stairButton");
        s.dumpAfter(c.tap + 1, "stairButton");
        s.dumpAfter(c.tap + kSlide + 5, "stairButton");
        s.dumpAfter(c.tap + kClimbOffered, "pointingHand");
        auto run = play(std::string("cabinet-ladder-") + std::to_string(c.tap - offered), s);

        EXPECT_EQ(chores::effectFrames(run, kSelection), std::vector<long>{c.tap});
        float before = x(chores::nodeAfter(run, "stairButton", c.tap - 1));
        if (c.sliding) {
            EXPECT_GT(before, -55) << "some of it is in sight";
            EXPECT_LT(before, kStairButtonIn.x - 40);
        } else {
            EXPECT_EQ(before, kStairButtonIn.x);
        }
        for (long f : {c.tap + 1, c.tap + kSlide + 5}) {
            json button = chores::nodeAfter(run, "stairButton", f);
            EXPECT_EQ(x(button), kStairButtonIn.x);
            EXPECT_EQ(y(button), kStairButtonIn.y);
            EXPECT_EQ(button.value("actions", -1), 0);
        }
        EXPECT_EQ(x(chores::nodeAfter(run, "pointingHand", c.tap + kClimbOffered)), 210)
            << "the climb is offered as always";
    }
}

} // namespace
