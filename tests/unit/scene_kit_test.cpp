// The scene kit in-process, driven the way a UI test engine drives a screen: nodes are found by
// name, tapped at their centre and read back. Two halves: the timelines that start actions on
// other nodes (the frame they start and move in, that they stop with the timeline, loops), and
// a small scene on the kit's frame with its target table (offer and take, the pulse and the
// hand, the order targets are tested in and how many one touch may take).
#include "app/ActivityScene.h"
#include "app/SceneOrder.h"

#include "support/engine_fixture.h"
#include "support/game_fixture.h"

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/menu.h"
#include "engine/store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace hd;

namespace {

// ---- Timelines ------------------------------------------------------------------------------

class TimelineTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Layer* layer = runLayer();
        for (const char* name : {"chain", "other", "third"}) {
            Node* node = layer->add(std::make_unique<Node>());
            node->setName(name);
        }
    }
    Node* named(const char* name) { return director().runningScene()->findByName(name); }
    float x(const char* name) { return named(name)->position().x; }
    // The x of a node after each of `count` frames.
    std::vector<float> track(const char* name, int count) {
        std::vector<float> out;
        for (int i = 0; i < count; ++i) {
            frames(1);
            out.push_back(x(name));
        }
        return out;
    }
};

TEST_F(TimelineTest, AnActionStartedOnAnotherNodeMovesOnTheFramesOfOneStartedByACallBack) {
    // The timeline's frame binds the action (it reads its node there) and, as anything started
    // during the frame's action pass, it first moves in the next frame; so writing a step in
    // place of the call-back changes no frame. Both orders of the nodes in the tree alike.
    struct Case {
        const char* name;
        const char* chainOn;
        const char* movedNode;
    };
    const Case cases[] = {{"moved node after the timeline's", "chain", "other"},
                          {"moved node before the timeline's", "other", "chain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* moved = named(c.movedNode);
        moved->setPosition({0, 0});
        named(c.chainOn)->runAction(Steps()
                                        .wait(0.1)
                                        .then([moved] {
                                            moved->runAction(moveTo(0.2, {60, 0}));
                                        })
                                        .build());
        std::vector<float> byCallBack = track(c.movedNode, 12);

        moved->setPosition({0, 0});
        named(c.chainOn)->runAction(Steps().wait(0.1).on(moved, moveTo(0.2, {60, 0})).build());
        std::vector<float> byStep = track(c.movedNode, 12);

        EXPECT_EQ(byStep, byCallBack);
        // Three frames of waiting, the binding frame, then 10 units a frame.
        EXPECT_EQ(byStep, (std::vector<float>{0, 0, 0, 10, 20, 30, 40, 50, 60, 60, 60, 60}));
    }
}

TEST_F(TimelineTest, TheActionReadsItsNodeWhereTheTimelineHasPutItAndTheTimelineGoesOnAtOnce) {
    Node* other = named("other");
    long firedAt = -1;
    long base = director().frame();
    named("chain")->runAction(Steps()
                                  .wait(0.1)
                                  .then([other] {
                                      other->setPosition({100, 0});
                                  })
                                  .on(other, moveBy(0.1, {30, 0}))
                                  .then([&] { firedAt = director().frame() - base; })
                                  .build());
    frames(8);
    EXPECT_EQ(x("other"), 130);
    // The step after the start takes no time: it fires in the frame the wait ends.
    EXPECT_EQ(firedAt, 3);
}

TEST_F(TimelineTest, StoppingTheTimelineStopsWhatItStartedButTheNodeOwnsIt) {
    struct Case {
        const char* name;
        std::function<void(Node* chain, Node* other)> stop;
        bool keepsMoving;
    };
    const Case cases[] = {
        {"the timeline stopped", [](Node* chain, Node*) { chain->stopAllActions(); }, false},
        {"the timeline stopped alone", [](Node* chain, Node*) { chain->stopOwnActions(); }, true},
        {"the moved node's actions stopped", [](Node*, Node* other) { other->stopAllActions(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* chain = named("chain");
        Node* other = named("other");
        other->setPosition({0, 0});
        chain->runAction(Steps().on(other, moveTo(1, {300, 0})).wait(5).build());
        frames(6);
        EXPECT_EQ(other->numberOfRunningActions(), 1u);
        c.stop(chain, other);
        float stoppedAt = other->position().x;
        frames(6);
        EXPECT_EQ(other->position().x > stoppedAt, c.keepsMoving);
        chain->stopAllActions();
        other->stopAllActions();
    }
}

TEST_F(TimelineTest, TogetherStartsOneActionPerNodeAndSeveralActionsRunAsOne) {
    named("chain")->runAction(Steps()
                                  .together({named("other"), named("third")},
                                            [] {
                                                return moveTo(0.1, {9, 0});
                                            })
                                  .build());
    frames(6);
    EXPECT_EQ(x("other"), 9);
    EXPECT_EQ(x("third"), 9);

    // Several actions on one node: the step lasts as long as the longest of them.
    long firedAt = -1;
    long base = director().frame();
    named("chain")->runAction(Steps()
                                  .step(together(moveTo(0.1, {5, 0}), delayTime(0.3)))
                                  .then([&] { firedAt = director().frame() - base; })
                                  .build());
    frames(12);
    EXPECT_EQ(x("chain"), 5);
    EXPECT_EQ(firedAt, 9);
}

TEST_F(TimelineTest, ALoopsOwnStepEndsBeforeItsResetAndAMakerStartsAFreshActionEveryRound) {
    // The grow is a step of the loop, so it is over when the call-back resets the node: the node
    // is back at 0 after every round, never left at the grown value.
    Node* chain = named("chain");
    chain->runAction(repeatForever(Steps()
                                       .step(moveTo(0.2, {60, 0}))
                                       .then([chain] {
                                           chain->setPosition({0, 0});
                                       })
                                       .build()));
    std::vector<float> xs = track("chain", 18);
    EXPECT_EQ(xs[5], 0);
    EXPECT_EQ(xs[11], 0);
    EXPECT_EQ(xs[17], 0);

    // A maker is asked once a round, when the step comes, so each round reads its node afresh.
    int made = 0;
    Node* other = named("other");
    named("third")->runAction(
        repeatForever(Steps()
                          .on(other,
                              [&made, other] {
                                  ++made;
                                  return moveTo(0.1, {other->position().x + 10, 0});
                              })
                          .wait(0.2)
                          .build()));
    // Rounds begin in frames 1, 6, 12 and 18: each in the frame the last one ends.
    frames(18);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(x("other"), 30);
}

// ---- A scene on the kit ---------------------------------------------------------------------

// Three pictures, two of them overlapping, each a target; the table is set by the test.
class KitScene : public ActivityScene {
public:
    std::vector<std::string> steps;
    std::vector<std::string> moves;
    std::function<std::vector<TouchTarget>(KitScene&)> table;
    TouchRule rule = TouchRule::OneStep;

    void offerTarget(std::size_t i) { offer(i); }
    void takeTarget(std::size_t i) { take(i); }
    bool isOffered(std::size_t i) const { return offered(i); }
    PointingHand& pointingHand() { return hand; }
    void speak(const std::string& line) { music.playEffect(line, false); }
    // A step that records itself and, if asked, takes its own target.
    std::function<void()> record(const char* name, std::size_t target, bool takes) {
        return [this, name, target, takes] {
            steps.push_back(name);
            if (takes)
                take(target);
        };
    }

    Sprite *left{}, *right{}, *apart{};

protected:
    void buildContent() override {
        addSparkles(10);
        addNodes({
            row(&left, "left", "star.png").at(300, 300).z(1),
            row(&right, "right", "star.png").at(310, 300).z(1),
            row(&apart, "apart", "star.png").at(700, 300).z(1),
            hand.row({600, 400}),
        });
        hand.parkAt({-300, 400});
        setTouchTargets(table(*this), rule);
    }
    bool onTouchBegan(const Touch&) override {
        steps.push_back("scene");
        return false;
    }
    void onTouchMoved(const Touch& touch) override {
        moves.push_back(std::to_string(int(touch.location.x)));
    }
};

class SceneKitTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hdtest::useGameAssets();
        setDefaultStorePath((data.path() / "store.db").string());
        auto recorder = std::make_unique<RecorderAudio>();
        audio_ = recorder.get();
        audio::setBackend(std::move(recorder));
    }
    void TearDown() override {
        EngineTest::TearDown();
        setDefaultStorePath("");
    }
    KitScene& build(std::function<std::vector<TouchTarget>(KitScene&)> table,
                    TouchRule rule = TouchRule::OneStep) {
        auto layer = std::make_unique<KitScene>();
        layer->table = std::move(table);
        layer->rule = rule;
        layer->setChainEntry(activityFrame(1));
        KitScene* raw = layer.get();
        auto scene = sceneWith(std::move(layer));
        EXPECT_NE(scene, nullptr);
        director().runWithScene(std::move(scene));
        frames(2);
        return *raw;
    }
    Node* named(const char* name) { return director().runningScene()->findByName(name); }
    Vec2 centre(const char* name) {
        Node* node = named(name);
        return node->parent()->convertToWorldSpace(node->position());
    }
public:
    // A tap at a node's centre: down in one frame, up in the next.
    void tap(const char* name) { tapAt(centre(name)); }
    void tapAt(Vec2 at) {
        director().queueInput({InputEvent::Kind::TouchDown, at});
        frames(1);
        director().queueInput({InputEvent::Kind::TouchUp, at});
        frames(1);
    }

    // The backend is handed the file's path in the asset tree.
    static bool endsWith(const std::string& path, const std::string& file) {
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    }
    // The frames (counted from `since`) in which an effect of `file` was started.
    std::vector<long> effectFrames(const std::string& file) const {
        std::vector<long> out;
        for (std::size_t i = 0; i < audio_->calls.size(); ++i)
            if (effectFrame_.at(i) >= 0 && audio_->calls[i].what == "effect" &&
                endsWith(audio_->calls[i].file, file))
                out.push_back(effectFrame_.at(i));
        return out;
    }
    // Runs frames one by one, noting the frame of every audio call.
    void framesNoting(int count) {
        for (int i = 0; i < count; ++i) {
            frames(1);
            while (effectFrame_.size() < audio_->calls.size())
                effectFrame_.push_back(director().frame() - since_);
        }
    }
    // Counts frames from now on.
    void startCounting() {
        since_ = director().frame();
        effectFrame_.assign(audio_->calls.size(), -1);
    }

    hdtest::TempDir data;
    RecorderAudio* audio_ = nullptr;
    std::vector<long> effectFrame_;
    long since_ = 0;
};

TEST_F(SceneKitTest, AnOfferPulsesTheTargetAndPointsTheHandAndTakingItUndoesBoth) {
    KitScene& scene = build([](KitScene& s) {
        return std::vector<TouchTarget>{
            {.node = s.apart,
             .step = s.record("apart", 0, true),
             .pulse = s.apart,
             .hand = Vec2{700, 380}},
        };
    });
    Node* hand = named("pointingHand");
    EXPECT_FALSE(hand->visible());
    tap("apart");
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"scene"}))
        << "a target not offered takes no touch: the scene's own handler has it";
    scene.steps.clear();

    scene.offerTarget(0);
    frames(1);
    EXPECT_TRUE(scene.isOffered(0));
    EXPECT_EQ(named("apart")->numberOfRunningActions(), 1u) << "the pulse";
    EXPECT_TRUE(hand->visible());
    EXPECT_EQ(hand->position(), (Vec2{700, 380}));

    tap("apart");
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"apart", "scene"}));
    EXPECT_FALSE(scene.isOffered(0));
    EXPECT_EQ(named("apart")->numberOfRunningActions(), 0u);
    EXPECT_EQ(hand->position(), (Vec2{-300, 400})) << "parked where the scene parks it";
    scene.steps.clear();
    tap("apart");
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"scene"}))
        << "a taken target takes no more touches";
}

TEST_F(SceneKitTest, TargetsAreTestedInTableOrderAndTheRuleSaysHowManyOneTouchTakes) {
    struct Case {
        const char* name;
        TouchRule rule;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"one step per touch", TouchRule::OneStep, {"right", "scene"}},
        {"every step under the finger", TouchRule::EveryStep, {"right", "left", "scene"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `right` comes first in the table although `left` was built first.
        KitScene& scene = build(
            [](KitScene& s) {
                return std::vector<TouchTarget>{
                    {.node = s.apart, .step = s.record("apart", 0, true)},
                    {.node = s.right, .step = s.record("right", 1, true)},
                    {.node = s.left, .step = s.record("left", 2, true)},
                };
            },
            c.rule);
        for (std::size_t i = 0; i < 3; ++i)
            scene.offerTarget(i);
        tapAt({305, 300}); // where the two overlap
        EXPECT_EQ(scene.steps, c.steps);
    }
}

TEST_F(SceneKitTest, AGrabTargetClaimsTheTouchForItsMovesAndEndsTheTesting) {
    KitScene& scene = build(
        [](KitScene& s) {
            return std::vector<TouchTarget>{
                {.node = s.left, .step = s.record("left", 0, false), .grab = true},
                {.node = s.right, .step = s.record("right", 1, true)},
            };
        },
        TouchRule::EveryStep);
    scene.offerTarget(0);
    scene.offerTarget(1);
    director().queueInput({InputEvent::Kind::TouchDown, {305, 300}});
    frames(1);
    director().queueInput({InputEvent::Kind::TouchMove, {350, 300}});
    frames(1);
    director().queueInput({InputEvent::Kind::TouchUp, {350, 300}});
    frames(1);
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"left"}));
    EXPECT_EQ(scene.moves, (std::vector<std::string>{"350"}));
    EXPECT_TRUE(scene.isOffered(0)) << "a grab target stays offered until its step takes it";
}

// ---- Reminders of a child who waits ---------------------------------------------------------

constexpr const char* kPrompt = "sounds/2nd-shoping/speaking/start.mp3";
constexpr const char* kOtherLine = "sounds/2nd-shoping/speaking/thank.mp3";

TEST_F(SceneKitTest, AChildWhoWaitsHearsTheStepsPromptAfterTenSecondsAndThenAfterLongerWaits) {
    // One case per way the waiting goes; frames are counted from the offer, 30 a second.
    struct Case {
        const char* name;
        std::function<void(SceneKitTest&, KitScene&)> meanwhile; // at frame 150 (5 s)
        std::vector<long> prompts; // the frames the prompt is heard in, up to frame 2500
    };
    const Case cases[] = {
        {"nothing happens", nullptr, {300, 900, 2100}},
        // The line started at 5 s may still speak at 10 s: the reminder comes 8 s after it (the
        // wait put off from a call-back first runs in the next frame).
        {"another line starts meanwhile", [](SceneKitTest&, KitScene& s) { s.speak(kOtherLine); },
         {391, 991, 2191}},
        // Touching anywhere is acting: the waiting starts over from the touch's frame, 151.
        {"the child touches an empty place",
         [](SceneKitTest& t, KitScene&) { t.tapAt({100, 600}); }, {450, 1050, 2250}},
        {"the step is done", [](SceneKitTest& t, KitScene&) { t.tap("apart"); }, {}},
        {"the step is taken back", [](SceneKitTest&, KitScene& s) { s.takeTarget(0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitScene& scene = build([](KitScene& s) {
            return std::vector<TouchTarget>{
                {.node = s.apart, .step = s.record("apart", 0, true), .pulse = s.apart,
                 .hand = Vec2{700, 380}, .prompt = kPrompt},
            };
        });
        startCounting();
        scene.offerTarget(0);
        framesNoting(150);
        if (c.meanwhile)
            c.meanwhile(*this, scene);
        framesNoting(2500 - 150);
        EXPECT_EQ(effectFrames(kPrompt), c.prompts);
    }
}

TEST_F(SceneKitTest, AReminderRepeatsThePulseAndTheHandAndATapWithoutALineOfItsOwnSaysTapHere) {
    struct Case {
        const char* name;
        TouchTarget row;
        std::vector<long> tapHere;
    };
    KitScene* built = nullptr;
    auto rows = [&](const Case& c) {
        return [&c](KitScene& s) {
            TouchTarget row = c.row;
            row.node = s.apart;
            row.pulse = s.apart;
            return std::vector<TouchTarget>{row};
        };
    };
    const Case cases[] = {
        {"a tap", {.hand = Vec2{700, 380}}, {300}},
        {"a drag", {.grab = true, .dragTo = Vec2{300, 100}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        built = &build(rows(c));
        startCounting();
        built->offerTarget(0);
        Node* hand = named("pointingHand");
        Node* apart = named("apart");
        framesNoting(100);
        // The hand is sent away by the scene and the pulse stopped, as a scene's own timeline
        // might; the reminder brings both back.
        hand->setVisible(false);
        apart->stopAllActions();
        framesNoting(210);
        EXPECT_EQ(effectFrames(ActivityScene::kTapHereLine), c.tapHere);
        EXPECT_TRUE(hand->visible());
        EXPECT_EQ(apart->numberOfRunningActions(), 1u) << "pulsing again";
    }
}

TEST_F(SceneKitTest, ADragStepShowsTheDragWithTheHandAndTheChildsTouchEndsTheShowing) {
    KitScene& scene = build([](KitScene& s) {
        return std::vector<TouchTarget>{
            {.node = s.apart, .step = s.record("apart", 0, false), .grab = true,
             .dragTo = Vec2{300, 100}},
        };
    });
    Node* hand = named("pointingHand");
    // Where the hand's centre stands for its fingertip to rest on a point.
    auto over = [](Vec2 p) { return Vec2{p.x, p.y + 95}; };
    scene.offerTarget(0);
    frames(2);
    EXPECT_TRUE(hand->visible());
    EXPECT_EQ(hand->position(), over({700, 300})) << "the fingertip on the thing to drag";
    frames(12 + 36);
    EXPECT_EQ(hand->position(), over({300, 100})) << "and on where it goes";
    frames(20);
    EXPECT_FALSE(hand->visible()) << "shown once";

    // Shown again when the child waits; a touch ends it at once.
    frames(300 - 70 + 10);
    EXPECT_TRUE(hand->visible());
    director().queueInput({InputEvent::Kind::TouchDown, {100, 600}});
    frames(1);
    EXPECT_FALSE(hand->visible());
    director().queueInput({InputEvent::Kind::TouchUp, {100, 600}});
    frames(30);
    EXPECT_FALSE(hand->visible());
    EXPECT_TRUE(scene.isOffered(0));
}

TEST_F(SceneKitTest, NoReminderComesWhileTheChildHoldsTheThingToDrag) {
    KitScene& scene = build([](KitScene& s) {
        return std::vector<TouchTarget>{
            {.node = s.apart, .step = s.record("apart", 0, false), .grab = true,
             .dragTo = Vec2{300, 100}, .prompt = kPrompt},
        };
    });
    startCounting();
    scene.offerTarget(0);
    director().queueInput({InputEvent::Kind::TouchDown, {700, 300}});
    framesNoting(400);
    EXPECT_EQ(effectFrames(kPrompt), std::vector<long>{}) << "held still for 13 s";
    director().queueInput({InputEvent::Kind::TouchUp, {700, 300}});
    framesNoting(100);
    // Let go: the reminder that was put off comes within the second it waits at a time.
    std::vector<long> heard = effectFrames(kPrompt);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_GT(heard[0], 401);
    EXPECT_LE(heard[0], 401 + 31);
}

TEST_F(SceneKitTest, NoReminderComesWhileTheExitPopupIsOpen) {
    KitScene& scene = build([](KitScene& s) {
        return std::vector<TouchTarget>{
            {.node = s.apart, .step = s.record("apart", 0, true), .prompt = kPrompt},
        };
    });
    startCounting();
    scene.offerTarget(0);
    auto back = [this] {
        director().queueInput({.kind = InputEvent::Kind::KeyDown, .key = KeyCode::Back});
        framesNoting(1);
        director().queueInput({.kind = InputEvent::Kind::KeyUp, .key = KeyCode::Back});
        framesNoting(1);
    };
    back();
    framesNoting(600);
    EXPECT_EQ(effectFrames(kPrompt), std::vector<long>{});
    back();
    framesNoting(60);
    EXPECT_EQ(effectFrames(kPrompt).size(), 1u) << "once the popup is closed";
}

} // namespace
