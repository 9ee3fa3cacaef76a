// Action timing on the 1/30 s step: when call-backs fire and where nodes end up.
#include "support/engine_fixture.h"

#include "engine/actions.h"
#include "engine/textures.h"

#include <algorithm>
#include <functional>

using namespace hd;

namespace {

// Gives each test a running layer with one plain node on it. Tests start actions, step the engine
// with frames(n), and compare what mark() recorded with whole frame numbers: at 1/30 s a frame,
// 0.1 s is 3 frames and 0.5 s is 15.
class ActionTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = runLayer();
        node = layer->add(std::make_unique<Node>());
    }
    // A call-back that records the frame it fired in.
    ActionPtr mark(const char* label) {
        // Only the label's pointer is captured, so it must outlive the action; string literals do.
        // The frame is stored relative to base, as it stands when the call-back fires.
        return callFunc([this, label] { fired.push_back({label, director().frame() - base}); });
    }
    Layer* layer = nullptr;
    Node* node = nullptr;
    std::vector<std::pair<std::string, long>> fired;
    // Stays 0 in tests that don't set it, so their expected numbers count on the director starting
    // at frame 0.
    long base = 0; // frame numbers are counted from here
};

// One row of the timing table. The build function is handed the maker of recording call-backs as a
// parameter, so the rows need no access to the fixture.
struct TimingCase {
    const char* name;
    std::function<ActionPtr(std::function<ActionPtr(const char*)>)> build;
    std::vector<std::pair<std::string, long>> expected;
};

} // namespace

TEST_F(ActionTest, CallBacksFireAtTheFramesTheTimelineAddsUpTo) {
    // Expected frames are the summed time times 30, with two refinements. Time left over in a
    // frame is passed on: two delays of 0.05 s are 1.5 frames each and end at frame 3, where
    // rounding each one up would give 4. A delay that starts with nothing left over takes at least
    // a frame: 0.5 s ends exactly at 15, so the 0.01 s after it ends at 16. Even a zero delay
    // pushes "c" to frame 2, while call-backs in a row share a frame.
    const TimingCase cases[] = {
        {"half-second delay", [](auto m) { return sequence(delayTime(0.5), m("a")); }, {{"a", 15}}},
        {"one-second delay", [](auto m) { return sequence(delayTime(1.0), m("a")); }, {{"a", 30}}},
        {"delay shorter than a frame takes that frame",
         [](auto m) { return sequence(delayTime(0.01), m("a")); },
         {{"a", 1}}},
        {"zero-length steps run in order at once",
         [](auto m) { return sequence(m("a"), m("b"), delayTime(0), m("c")); },
         {{"a", 1}, {"b", 1}, {"c", 2}}},
        {"a short delay after a long one still lasts a frame",
         [](auto m) { return sequence(delayTime(0.5), delayTime(0.01), m("a")); },
         {{"a", 16}}},
        {"leftover time flows into the next step",
         [](auto m) { return sequence(delayTime(0.05), delayTime(0.05), m("a")); },
         {{"a", 3}}},
        {"steps add up exactly over a long chain",
         [](auto m) {
             std::vector<ActionPtr> steps;
             // Ten steps of 3 frames each make 30. As 0.1 has no exact binary form, rounding
             // errors that piled up along the chain could push the call-back to frame 31.
             for (int i = 0; i < 10; ++i)
                 steps.push_back(delayTime(0.1));
             steps.push_back(m("a"));
             return sequence(std::move(steps));
         },
         {{"a", 30}}},
        {"repeat",
         [](auto m) { return repeat(sequence(delayTime(0.1), m("r")), 3); },
         {{"r", 3}, {"r", 6}, {"r", 9}}},
        {"nested sequences",
         [](auto m) {
             // Each inner sequence lasts 6 frames, so the second one's call-back comes at 12, just
             // as in a flat sequence.
             return sequence(sequence(delayTime(0.2), m("a")), sequence(delayTime(0.2), m("b")));
         },
         {{"a", 6}, {"b", 12}}},
        {"move then call",
         [](auto m) {
             return sequence(moveTo(0.4, {10, 0}), m("a"));
         },
         {{"a", 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        // The cases share one node and a frame counter that keeps running, so leftovers are
        // stopped and base is taken again before each. The first frame stepped after that counts
        // as 1.
        node->stopAllActions();
        base = director().frame();
        node->runAction(c.build([this](const char* l) { return mark(l); }));
        // Runs past the latest expected frame, 30, so that a call-back firing once too often shows
        // up too.
        frames(40);
        EXPECT_EQ(fired, c.expected);
    }
}

TEST_F(ActionTest, RepeatForeverRestartsFromTheNodesStateUntilStopped) {
    node->runAction(repeatForever(sequence(delayTime(0.2), mark("tick"))));
    frames(18);
    EXPECT_EQ(fired,
              (std::vector<std::pair<std::string, long>>{{"tick", 6}, {"tick", 12}, {"tick", 18}}));
    node->stopAllActions();
    // Long enough for two more ticks, had the stop not taken hold.
    frames(12);
    EXPECT_EQ(fired.size(), 3u);

    // moveBy under a repeat restarts from where the node is, so the offsets add up.
    node->setPosition({0, 0});
    node->runAction(repeatForever(moveBy(0.1, {5, 0})));
    // Three rounds of 3 frames, 5 units each, give 15; going back to the first start each round
    // would leave the node at 5.
    frames(9);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
}

TEST_F(ActionTest, ValuesInterpolateFromTheStateAtStart) {
    node->setPosition({100, 100});
    node->setOpacity(100);
    node->runAction(moveTo(1.0, {200, 300}));
    node->runAction(fadeOut(1.0));
    // Halfway through both actions, which run side by side: x is 100 + 100/2, y is 100 + 200/2 and
    // opacity is 100/2. The wider tolerance on opacity leaves room for rounding to a whole number.
    frames(15);
    EXPECT_NEAR(node->position().x, 150, 0.01);
    EXPECT_NEAR(node->position().y, 200, 0.01);
    EXPECT_NEAR(node->opacity(), 50, 1);
    frames(15);
    // The end values are compared exactly, so the last step must land on the target and not merely
    // near it. Finished actions must also leave the node's list.
    EXPECT_EQ(node->position(), (Vec2{200, 300}));
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    node->runAction(sequence(scaleTo(0.5, 2, 3), rotateBy(0.5, 90), rotateTo(0.5, -45),
                             tintTo(0.5, {0, 128, 255})));
    // Four steps of 15 frames. The turn by 90 has no effect on the final angle, since the rotateTo
    // after it sets an absolute one.
    frames(60);
    EXPECT_FLOAT_EQ(node->scaleX(), 2);
    EXPECT_FLOAT_EQ(node->scaleY(), 3);
    EXPECT_FLOAT_EQ(node->rotation(), -45);
    EXPECT_EQ(node->color(), (Color3{0, 128, 255}));

    node->setPosition({0, 0});
    // The arguments are two control points and the end. At the middle they weigh 3/8, 3/8 and 1/8,
    // so x is 37.5 + 12.5 = 50 and y is 37.5 + 37.5 = 75.
    node->runAction(bezierTo(1.0, {0, 100}, {100, 100}, {100, 0}));
    frames(15);
    EXPECT_NEAR(node->position().x, 50, 0.01);
    EXPECT_NEAR(node->position().y, 75, 0.01);
    frames(15);
    EXPECT_EQ(node->position(), (Vec2{100, 0}));
}

TEST_F(ActionTest, BouncePulseOverTheWholeSequencePeaksMidwayAndSettles) {
    // The attention pulse: wait, grow, wait, shrink, eased as one timeline.
    auto pulse = [] {
        // The easing wraps the whole 1.2 s sequence, so it bends the waits as well as the
        // scalings. Only at the start, middle and end does eased time match real time, which is
        // why the exact checks fall every 18 frames.
        return repeatForever(easeBounceInOut(
            sequence(delayTime(0.3), scaleTo(0.3, 1.1f), delayTime(0.3), scaleTo(0.3, 1.0f))));
    };
    node->runAction(pulse());
    frames(18); // 0.6 s: eased progress 0.5, the end of the growth
    EXPECT_NEAR(node->scaleX(), 1.1, 1e-3);
    frames(18); // 1.2 s: one whole cycle
    EXPECT_NEAR(node->scaleX(), 1.0, 1e-3);
    frames(18);
    EXPECT_NEAR(node->scaleX(), 1.1, 1e-3);
    // Both start outside the expected range, so the first sample replaces them. The 72 frames are
    // two full cycles, in which the bounces may not carry the scale beyond 1.0 to 1.1.
    float lowest = 2, highest = 0;
    for (int i = 0; i < 72; ++i) {
        frames(1);
        lowest = std::min(lowest, node->scaleX());
        highest = std::max(highest, node->scaleX());
    }
    EXPECT_GE(lowest, 1.0f - 1e-3f);
    EXPECT_LE(highest, 1.1f + 1e-3f);
}

// Every curve must map 0 to 0 and 1 to 1, or an eased action would start with a jump or miss its
// target.
TEST_F(ActionTest, EasingCurvesKeepTheirEnds) {
    using Curve = double (*)(double);
    const std::pair<const char*, Curve> curves[] = {
        {"exponential", easing::exponentialInOut},
        {"bounce", easing::bounceInOut},
        {"cubic in", easing::cubicIn},
        {"cubic out", easing::cubicOut},
        {"cubic in-out", easing::cubicInOut},
    };
    for (auto [name, f] : curves) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(f(0), 0, 1e-9);
        EXPECT_NEAR(f(1), 1, 1e-9);
    }
    // The in-out curves are symmetric about the middle.
    for (Curve f : {easing::exponentialInOut, easing::bounceInOut, easing::cubicInOut})
        EXPECT_NEAR(f(0.5), 0.5, 1e-9);
    // A one-sided curve isn't at one half in the middle: 0.5 cubed is 0.125.
    EXPECT_NEAR(easing::cubicIn(0.5), 0.125, 1e-9);
    EXPECT_NEAR(easing::elasticInOut(0, 0.3), 0, 1e-9);
    EXPECT_NEAR(easing::elasticInOut(1, 0.3), 1, 1e-9);
    // The elastic curve is meant to pass 1 before it settles there, so the second half is sampled
    // until some value exceeds it.
    bool overshoots = false;
    for (double t = 0.5; t < 1; t += 0.01)
        overshoots |= easing::elasticInOut(t, 0.3) > 1;
    EXPECT_TRUE(overshoots);
}

// The outer delay ends at frame 3 and its call-back starts the inner sequence, whose short delay
// uses up frame 4. Advancing the new action in the frame that created it would record 3.
TEST_F(ActionTest, ActionsStartedByACallBackWaitForTheNextFrame) {
    node->runAction(sequence(delayTime(0.1), callFunc([this] {
                                 node->runAction(sequence(delayTime(0.01), mark("inner")));
                             })));
    frames(4);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, long>>{{"inner", 4}}));
}

TEST_F(ActionTest, AnActionRunOnAnotherNodeFromACallBackAlsoWaitsWhereverThatNodeSits) {
    // Siblings on both sides of the node are needed: without the rule, the later one would still
    // get its turn in frame 3 and fire a frame before the earlier one.
    Node* before = layer->add(std::make_unique<Node>(), -1); // advanced before `node`
    Node* after = layer->add(std::make_unique<Node>(), 1);   // advanced after it
    node->runAction(sequence(delayTime(0.1), callFunc([&, this] {
                                 before->runAction(sequence(delayTime(0.01), mark("before")));
                                 after->runAction(sequence(delayTime(0.01), mark("after")));
                             })));
    frames(5);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, long>>{{"before", 4}, {"after", 4}}));
}

TEST_F(ActionTest, ActionsAdvanceOnlyWhileTheNodeRuns) {
    auto detached = std::make_unique<Node>();
    detached->runAction(moveTo(0.1, {50, 50}));
    frames(10);
    EXPECT_EQ(detached->position(), (Vec2{0, 0}));
    // The layer takes ownership here, so the node is reached through the returned pointer from now
    // on. The 0.1 s move then needs its 3 frames, none of them used up while detached.
    Node* attached = layer->add(std::move(detached));
    frames(3);
    EXPECT_EQ(attached->position(), (Vec2{50, 50}));

    director().stopAnimation();
    node->runAction(moveTo(0.1, {10, 10}));
    frames(10);
    EXPECT_EQ(node->position(), (Vec2{0, 0}));
    director().startAnimation();
    frames(3);
    EXPECT_EQ(node->position(), (Vec2{10, 10}));
}

TEST_F(ActionTest, StoppingAndRemovingFromInsideACallBackIsSafe) {
    // Stopping its own actions from a call-back ends the sequence there.
    node->runAction(
        sequence(mark("a"), callFunc([this] { node->stopAllActions(); }), mark("never")));
    frames(2);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, long>>{{"a", 1}}));

    // A node removing itself stays alive until the frame ends, then goes.
    Node* doomed = layer->add(std::make_unique<Node>());
    // The ref turns false once the node is destroyed, which makes it the only way to ask about
    // doomed after the frame; the raw pointer then dangles.
    auto ref = doomed->ref();
    doomed->runAction(
        sequence(callFunc([doomed] { doomed->removeFromParent(); }), callFunc([&] { FAIL(); })));
    // A second action on the same node: its short delay would end in this very frame, so it fails
    // the test if the node's other actions still advance after the removal.
    doomed->runAction(repeatForever(sequence(delayTime(0.01), callFunc([&] { FAIL(); }))));
    frames(1);
    EXPECT_FALSE(ref);
    frames(3);

    // Replacing the scene from a call-back, then the old scene is destroyed after the fade.
    auto oldLayer = layer->ref();
    // Afterwards neither node nor layer may be used, as one is removed here and the other goes
    // with its scene; only oldLayer is checked.
    node->runAction(sequence(callFunc([this] {
        auto next = std::make_unique<Scene>();
        next->add(std::make_unique<Layer>());
        director().replaceScene(std::move(next), 0.5);
        node->removeFromParent();
    })));
    frames(1);
    EXPECT_TRUE(oldLayer);
    // The fade of 0.5 s is 15 frames, so 17 in all take the test past its end.
    frames(16);
    EXPECT_FALSE(oldLayer);
}

TEST_F(ActionTest, FrameAnimationAlternatesAndKeepsTheLastFrame) {
    // The two pictures differ in size, so the content size at the end shows that the sprite took
    // on the last picture's dimensions and not just its name.
    hdtest::writePng(assets.path() / "Eating/babyLip1.png", 40, 20);
    hdtest::writePng(assets.path() / "Eating/babyLip2.png", 60, 30);
    auto* sprite = layer->add(Sprite::create("Eating/babyLip1.png"));
    sprite->runAction(animate({"Eating/babyLip1.png", "Eating/babyLip2.png"}, 0.3, 10));
    std::vector<std::string> seen;
    // Only changes are noted, so ten rounds of two pictures leave 20 names. At 0.3 s, or 9 frames,
    // a picture, that takes 180 frames, and 200 cover it.
    for (int i = 0; i < 200; ++i) {
        frames(1);
        if (seen.empty() || seen.back() != sprite->pictureName())
            seen.push_back(sprite->pictureName());
    }
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.back(), "Eating/babyLip2.png");
    EXPECT_EQ(sprite->contentSize(), (Size{60, 30}));
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, MoveByAddsToWhateverElseMovesTheNode) {
    // A bob made of two opposite move-bys, as the pointing hands do.
    node->setPosition({100, 100});
    node->runAction(repeatForever(sequence(moveBy(0.5, {0, -15}), moveBy(0.5, {0, 15}))));
    frames(7);
    EXPECT_LT(node->position().y, 100);
    // Placed elsewhere mid-bob, it stays there and goes on bobbing around the new place.
    float offset = node->position().y - 100;
    // Seven of 15 frames down, the offset is about -7, so the node is put at 193. Keeping the
    // offset makes 200 the top of the new bob and 200 - 15 = 185 its bottom.
    node->setPosition({-300, 200 + offset});
    float lowest = 1e9f, highest = -1e9f;
    // Three whole cycles of 30 frames, so both extremes are met several times and any drift would
    // show.
    for (int i = 0; i < 90; ++i) {
        frames(1);
        EXPECT_EQ(node->position().x, -300);
        lowest = std::min(lowest, node->position().y);
        highest = std::max(highest, node->position().y);
    }
    EXPECT_NEAR(lowest, 185, 1e-3);
    EXPECT_NEAR(highest, 200, 1e-3);

    // A move-to plus two opposite move-bys started together follows the move-to's own path.
    Node* climber = layer->add(std::make_unique<Node>());
    Node* reference = layer->add(std::make_unique<Node>());
    for (Node* n : {climber, reference})
        n->setPosition({200, 100});
    climber->runAction(moveTo(2.5, {334, 334}));
    climber->runAction(moveBy(0.3, {0, 10}));
    climber->runAction(moveBy(0.3, {0, -10}));
    reference->runAction(moveTo(2.5, {334, 334}));
    // The opposite moves cancel in each frame only if every action adds its own change; if each
    // wrote an absolute position, the last one would win. The main move takes 75 frames, so 80
    // include its end.
    for (int i = 0; i < 80; ++i) {
        frames(1);
        EXPECT_NEAR(climber->position().x, reference->position().x, 1e-3) << "frame " << i;
        EXPECT_NEAR(climber->position().y, reference->position().y, 1e-3) << "frame " << i;
    }
    EXPECT_EQ(reference->position(), (Vec2{334, 334}));
}
