// Small hands on a tablet, played through the game binary: a second finger or a resting palm
// while the first one drags, and dragged things let go of where no touch could grab them again
// (over the frame's buttons, which take every touch that begins on them, or off the screen).
#include "chore_test.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using chores::Script;

const std::string kCompletion = "sounds/completion.mp3";

constexpr hd::Vec2 kBackButton{720, 490}; // Back and Next are the same in both scenes
constexpr hd::Vec2 kNextButton{860, 490};

// A thing the child drags, in its scene, and how its scene gets there.
struct Dragged {
    const char* name;
    const char* scene;
    const char* node;
    hd::Vec2 grab; // where it waits to be grabbed
    hd::Vec2 good; // a place away from the buttons, where it does nothing
    void (*reach)(Script&, long ready);
};

void PrintTo(const Dragged& d, std::ostream* os) {
    *os << d.name;
}

void reachSandwich(Script& s, long r) {
    s.until(r + 110);
}

void reachBottle(Script& s, long r) {
    s.tapAt(r + 40, "@pictureFrame").wait(30);
    s.tap("@bottleButton").wait(12);
}

void reachDuster(Script& s, long r) {
    reachBottle(s, r);
    s.drag({480, 320}, {480, 250}, 202).wait(90);
    s.tap("@dusterButton").wait(12);
}

// A scene's cases that need no golden path.
class InScene : public chores::ChoreTest {
protected:
    using ChoreTest::ChoreTest;
    void writeGoldenPath(Script&, long) override {}
};

class DragReturn : public InScene, public ::testing::WithParamInterface<Dragged> {
protected:
    DragReturn() : InScene(GetParam().scene) {}
};

// Every drop place in one run: each drag begins where the thing lies after the one before.
TEST_P(DragReturn, ALetGoOverTheButtonsOrOffTheScreenGoesBackWhereItCanBeGrabbed) {
    const Dragged& d = GetParam();
    struct Drop {
        const char* name;
        hd::Vec2 at;
        bool returns;
        bool viaGood; // one move to the good place first: the last place it could be grabbed
        bool cancelled = false;
    };
    // clang-format off
    const Drop drops[] = {
        {"on_back", kBackButton, true, true},
        {"on_next", kNextButton, true, true},
        {"on_next_from_the_start", kNextButton, true, false}, // back to where the drag began
        {"on_a_button_edge", {kBackButton.x - 50, kBackButton.y - 50}, true, true},
        {"beside_the_buttons", {kBackButton.x - 60, kBackButton.y}, false, true},
        {"off_left", {-30, 300}, true, true},
        {"off_right", {1000, 300}, true, true},
        {"off_bottom", {480, -20}, true, true},
        {"under_the_top_band", {480, 680}, true, true},
        {"at_the_screen_edge", {2, 300}, false, true},
        {"cancelled_on_next", kNextButton, true, true, true},
    };
    // clang-format on
    constexpr long kSettled = 12; // the glide back takes 0.25 s
    Script s;
    d.reach(s, ready());
    hd::Vec2 lies = d.grab;
    std::vector<long> dumps;
    std::vector<hd::Vec2> expected;
    for (const Drop& drop : drops) {
        s.down(lies);
        if (drop.viaGood)
            s.move(d.good);
        hd::Vec2 last = drop.viaGood ? d.good : lies;
        s.move(drop.at);
        if (drop.cancelled)
            s.cancel();
        else
            s.up(drop.at);
        lies = drop.returns ? last : drop.at;
        dumps.push_back(s.next() + kSettled);
        expected.push_back(lies);
        s.dumpAfter(dumps.back(), d.node);
    }
    auto run = play(std::string("drag-return-") + d.name, s);
    for (std::size_t i = 0; i < std::size(drops); ++i) {
        SCOPED_TRACE(drops[i].name);
        auto node = chores::nodeAfter(run, d.node, dumps[i]);
        EXPECT_NEAR(node.value("x", 0.0), expected[i].x, 0.01);
        EXPECT_NEAR(node.value("y", 0.0), expected[i].y, 0.01);
    }
    EXPECT_TRUE(run.where("scene", "name", "GamePlaySceneCocryCollect").empty() &&
                run.where("scene", "name", "GamePlaySceneMakingFood").empty())
        << "no drop left the scene";
}

INSTANTIATE_TEST_SUITE_P(
    Things, DragReturn,
    ::testing::Values(
        Dragged{
            "sandwich", "GamePlaySceneEating", "firstFood", {262, 204}, {200, 150}, reachSandwich},
        Dragged{"bottle", "GamePlaySceneTableClean", "bottle", {480, 320}, {300, 250}, reachBottle},
        Dragged{
            "duster", "GamePlaySceneTableClean", "duster", {480, 320}, {300, 250}, reachDuster}),
    [](const auto& info) { return std::string(info.param.name); });

class TableFingers : public InScene {
protected:
    TableFingers() : InScene("GamePlaySceneTableClean") {}
};

// A second finger on the table while the first sprays: it neither resets the drag nor moves the
// bottle, and its moves are not counted; only the first finger's 202nd move ends the spraying.
TEST_F(TableFingers, OnlyTheFirstFingersMovesSpray) {
    Script s;
    reachBottle(s, ready());
    s.down(hd::Vec2{480, 320});
    s.fingerTouch(2, "down", {300, 250});
    for (int i = 0; i < 250; ++i)
        s.fingerTouch(2, "move", {300 + static_cast<float>(i % 7), 250});
    long secondMoved = s.next() - 1;
    s.dumpAfter(secondMoved, "bottle");
    for (int i = 0; i < 201; ++i)
        s.move({480, 250});
    s.fingerTouch(2, "up", {300, 250});
    s.wait(90); // no phase end yet
    long ending = s.next();
    s.move({480, 250});
    s.up({480, 250}).wait(90);
    auto run = play("table-two-fingers", s);

    auto bottle = chores::nodeAfter(run, "bottle", secondMoved);
    EXPECT_EQ(bottle["x"], 480.0) << "the second finger moved the bottle";
    EXPECT_EQ(bottle["y"], 320.0);
    auto completions = chores::effectFrames(run, kCompletion);
    ASSERT_EQ(completions.size(), 2u) << "the bottle fetched, then the spraying done";
    EXPECT_EQ(completions[1], ending + 80) << "the spraying ended on the first finger's 202nd move";
}

class EatingFingers : public InScene {
protected:
    EatingFingers() : InScene("GamePlaySceneEating") {}
};

// While the first finger holds the sandwich, a second finger's tap on Next does nothing and its
// moves leave the sandwich alone; once the first finger has lifted, Next leaves.
TEST_F(EatingFingers, NextIgnoresASecondFingerWhileTheFirstHoldsTheSandwich) {
    Script s;
    reachSandwich(s, ready());
    s.down(hd::Vec2{262, 204}).move({200, 150});
    s.fingerTouch(2, "tap", kNextButton);
    s.fingerTouch(2, "down", {600, 300}).fingerTouch(2, "move", {650, 300});
    s.move({210, 160});
    s.fingerTouch(2, "up", {650, 300});
    long held = s.next() - 1;
    s.dumpAfter(held, "firstFood");
    s.up({210, 160}).wait(5);
    long tapped = s.next();
    s.fingerTouch(2, "tap", kNextButton).wait(30);
    auto run = play("eating-two-fingers", s);

    auto food = chores::nodeAfter(run, "firstFood", held);
    EXPECT_EQ(food["x"], 210.0) << "the first finger kept its drag";
    EXPECT_EQ(food["y"], 160.0);
    auto left = run.first("scene", "name", "GamePlaySceneCocryCollect");
    ASSERT_TRUE(left) << "Next did not work once the first finger had lifted";
    EXPECT_EQ(left->value("frame", -1L), tapped + 1) << "Next left on the second finger's lift";
}

} // namespace
