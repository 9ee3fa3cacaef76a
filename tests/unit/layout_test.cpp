/*
 * Loads JSON layout files from a temporary asset folder and checks the node trees and timelines
 * built from them. A layout and its timeline are loaded by separate calls on the same file; the
 * timeline is then attached to the root node and drives it and the nodes below by name. Timelines
 * advance only through the director's ticks, at a fixed 1/30 s, so expected positions can be
 * worked out by hand. Bad input is judged by two things together: the defaults that stand in for
 * it and the exact warning in the captured log. Asset root, search paths and director are shared
 * by the whole process, so each test sets them anew and ends the engine before its folder is
 * deleted.
 */
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/textures.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace hd {
namespace {

// Found from the source folder compiled in as HD_TEST_SOURCE_DIR, so the tests do not depend on
// the directory they are started from.
const fs::path kShippedAssets = fs::path(HD_TEST_SOURCE_DIR) / ".." / "assets";

// A translucent dark picture, like the popup's own.
void writePng(const fs::path& path, int w, int h) {
    hdtest::writePng(path, w, h, 0x96282828);
}

// Replaces any earlier file of that name. Binary mode writes exactly `text.size()` bytes, which
// the size limit test counts on, and the temporary stream is closed at the end of the statement,
// so the file is complete before a load.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A small layout whose keys make the interpolation easy to follow: a 60 fps
// timeline over ten frames, "box" keyed on every property and "deep" nested.
const char* const kFixture = R"({
  "format": "hd-layout", "version": 1,
  "root": { "name": "root", "size": [100, 100], "children": [
    { "name": "box", "size": [10, 10], "position": [5, 5], "children": [
      { "name": "deep", "size": [4, 4], "position": [1, 1] } ] },
    { "name": "still", "size": [10, 10], "position": [50, 50], "opacity": 90 } ] },
  "timeline": { "fps": 60,
    "animations": [ { "name": "move", "start": 0, "end": 10 }, { "name": "tail", "start": 6, "end": 10 } ],
    "tracks": [
      { "node": "box", "property": "position",
        "keys": [ { "frame": 10, "value": [100, 50] }, { "frame": 0, "value": [0, 0] } ] },
      { "node": "box", "property": "scale", "keys": [ { "frame": 0, "value": 1 }, { "frame": 10, "value": [2, 3] } ] },
      { "node": "box", "property": "opacity", "keys": [ { "frame": 0, "value": 0 }, { "frame": 10, "value": 200 } ] },
      { "node": "box", "property": "visible",
        "keys": [ { "frame": 0, "value": false }, { "frame": 4, "value": true }, { "frame": 8, "value": false } ] },
      { "node": "deep", "property": "position", "keys": [ { "frame": 0, "value": [0, 0] }, { "frame": 10, "value": [10, 0] } ] },
      { "node": "", "property": "opacity", "keys": [ { "frame": 0, "value": 255 }, { "frame": 10, "value": 55 } ] } ] }
})";

// Derives from the plain gtest class, so it sets up and ends the engine itself. The scene owns the
// nodes and timelines; the pointers that tests hold to them die with it.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder. Whatever an earlier process with the same id left there is removed first.
        root_ = fs::temp_directory_path() /
                ("hd_layout_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Only the two layouts are the shipped ones. The pictures they name are generated below,
        // with the sizes that the tests expect the sprites to take on.
        for (auto name : {"exitMenu.csb", "Armatures/black.csb"}) {
            fs::create_directories((root_ / name).parent_path());
            fs::copy_file(kShippedAssets / name, root_ / name);
        }
        writePng(root_ / "Armatures/exit/dim.png", 960, 640);
        writePng(root_ / "Armatures/exit/panel.png", 560, 360);
        writePng(root_ / "Armatures/exit/question.png", 480, 90);
        writePng(root_ / "Armatures/exit/yes.png", 150, 110);
        writePng(root_ / "Armatures/exit/no.png", 150, 110);
        writeText(root_ / "fixture.csb", kFixture);
        files::setAssetRoot(root_.string());
        // Search paths from an earlier test in the same process would still be in force, so they
        // are dropped before this one is added.
        files::clearSearchPaths();
        files::addSearchPath("Armatures");

        // Fixes the length of a tick. A 60 fps timeline therefore moves two frames per tick, on
        // which all the expected values below rest.
        Director::instance().setAnimationInterval(1.0 / 30);
        auto scene = std::make_unique<Scene>();
        // Taken before the scene is moved into the director, which owns it from then on.
        scene_ = scene.get();
        Director::instance().runWithScene(std::move(scene));
    }
    void TearDown() override {
        // The engine ends first, so nothing loaded from the folder is still in use when the folder
        // goes.
        hdtest::endEngine();
        fs::remove_all(root_);
    }

    // Loads a layout with its timeline into the running scene, placed the way the exit popup does
    // it.
    Timeline* addToScene(const std::string& file, Node** rootOut) {
        // Position and anchor are set after loading and so override what the file gives its root.
        // The timeline belongs to the node it runs on: removing the root destroys both.
        auto node = loadLayout(file);
        node->setPosition({480, 320});
        node->setAnchorPoint({0.5f, 0.5f});
        Node* root = scene_->addChild(std::move(node));
        *rootOut = root;
        return runTimeline(root, loadTimeline(file));
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            Director::instance().tick();
    }

    // Compares the whole line, so a warning with another file name or number does not count.
    bool warned(const std::string& line) const {
        auto warnings = logs_.warnings();
        return std::find(warnings.begin(), warnings.end(), line) != warnings.end();
    }

    fs::path root_;
    Scene* scene_ = nullptr;
    hdtest::LogCapture logs_;
};

TEST_F(LayoutTest, ShippedPopupHasTheNamedNodesTheGameLooksUp) {
    auto popup = loadLayout("exitMenu.csb");
    Node* text = popup->getChildByName("text");
    ASSERT_NE(text, nullptr);
    // The buttons must be sprites, not just nodes of the right name: an unknown type in the file
    // gives a plain node, which this cast turns into null.
    auto* yes = dynamic_cast<Sprite*>(text->getChildByName("yes"));
    auto* no = dynamic_cast<Sprite*>(text->getChildByName("no"));
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(yes->contentSize(), (Size{150, 110}));
    EXPECT_EQ(no->pictureName(), "Armatures/exit/no.png");
    EXPECT_NE(popup->findByName("panel"), nullptr);
    EXPECT_NE(popup->findByName("question"), nullptr);
    // Global z-order outranks local order, so each of these nodes, and the dimming picture below,
    // has to carry it to stay above the game's own nodes.
    for (auto name : {"panel", "question", "yes", "no"})
        EXPECT_EQ(popup->findByName(name)->globalZOrder(), 2) << name;

    auto timeline = loadTimeline("exitMenu.csb");
    ASSERT_NE(timeline->animation("exitIn"), nullptr);
    ASSERT_NE(timeline->animation("exitOut"), nullptr);

    auto dim = loadLayout("Armatures/black.csb");
    EXPECT_EQ(dim->contentSize(), (Size{960, 640}));
    auto* dimSprite = dynamic_cast<Sprite*>(dim->findByName("dim"));
    ASSERT_NE(dimSprite, nullptr);
    EXPECT_EQ(dimSprite->contentSize(), (Size{960, 640}));
    EXPECT_EQ(dimSprite->globalZOrder(), 2);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(logs_.warnings().empty()) << logs_.warnings().front();
}

// Whether any point of the design area, taken into `text` space as the popup's touch
// handler does, falls inside the button's bounding box.
bool anyTouchLandsOn(Node* text, Node* button) {
    // A grid of 121 by 81 points, 8 units apart, which a button of 150 by 110 cannot slip through
    // at its normal size. The bounding box is in the space of `text`, the button's parent, so each
    // point is converted into that space first.
    for (float x = 0; x <= 960; x += 8)
        for (float y = 0; y <= 640; y += 8)
            if (button->boundingBox().contains(text->convertToNodeSpace({x, y})))
                return true;
    return false;
}

TEST_F(LayoutTest, PopupButtonsAreOutOfReachWhenClosedAndOnScreenWhenOpen) {
    Node* popup = nullptr;
    Timeline* timeline = addToScene("exitMenu.csb", &popup);
    ASSERT_NE(timeline, nullptr);
    Node* text = popup->getChildByName("text");
    Node* yes = text->getChildByName("yes");
    Node* no = text->getChildByName("no");

    // Puts the popup into its closed pose without playing. Invisible is not enough: the touch test
    // works on geometry alone, so the buttons must also be out of reach.
    timeline->gotoFrameAndPause(0);
    EXPECT_FALSE(text->isVisibleInTree());
    EXPECT_FALSE(anyTouchLandsOn(text, yes));
    EXPECT_FALSE(anyTouchLandsOn(text, no));

    timeline->play("exitIn");
    // 60 ticks are 2 s, well beyond either animation, and the isPlaying() check confirms that it
    // ended by itself.
    ticks(60);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_TRUE(text->isVisibleInTree());
    EXPECT_EQ(text->position(), (Vec2{480, 320}));
    EXPECT_FLOAT_EQ(text->scaleX(), 1);
    for (auto name : {"panel", "question", "yes", "no"})
        EXPECT_EQ(popup->findByName(name)->opacity(), 255) << name;
    // Open, each button is reachable at its own centre and lies inside the design area.
    for (Node* button : {yes, no}) {
        // The box is in the space of `text`, so its centre has to be converted to world space
        // before it can be compared with the design area, and back again for the touch test.
        Vec2 centre = text->convertToWorldSpace(button->boundingBox().center());
        EXPECT_TRUE(Rect({{0, 0}, {960, 640}}).contains(centre));
        EXPECT_TRUE(button->boundingBox().contains(text->convertToNodeSpace(centre)));
    }
    // Overlapping boxes would let one touch count as both answers.
    EXPECT_FALSE(yes->boundingBox().intersects(no->boundingBox()));

    timeline->play("exitOut");
    ticks(60);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FALSE(text->isVisibleInTree());
    EXPECT_FALSE(anyTouchLandsOn(text, yes));
    EXPECT_FALSE(anyTouchLandsOn(text, no));
}

TEST_F(LayoutTest, ExitInComesInWithAnOvershootWithinItsFrames) {
    Node* popup = nullptr;
    Timeline* timeline = addToScene("exitMenu.csb", &popup);
    Node* text = popup->getChildByName("text");
    timeline->gotoFrameAndPause(0);
    const TimelineAnimation* in = timeline->animation("exitIn");
    ASSERT_NE(in, nullptr);
    timeline->play("exitIn");
    float peak = 0;
    int framesPlayed = 0;
    // The cap of 100 turns an animation that never ends into a failed check instead of a hang.
    while (timeline->isPlaying() && framesPlayed < 100) {
        ticks(1);
        ++framesPlayed;
        // Sampled once per tick, so the overshoot must be large and long enough to show on a drawn
        // frame, not just between two frames.
        peak = std::max(peak, text->scaleX());
    }
    // Two timeline frames per game frame at 60 fps on the 1/30 s step.
    EXPECT_EQ(framesPlayed, (in->end - in->start) / 2);
    EXPECT_GT(peak, 1.0f);
    EXPECT_FLOAT_EQ(text->scaleX(), 1);
}

TEST_F(LayoutTest, PlayAdvancesAtTheFileFrameRateAndInterpolates) {
    Node* root = nullptr;
    Timeline* timeline = addToScene("fixture.csb", &root);
    Node* box = root->getChildByName("box");
    Node* deep = root->findByName("deep");
    ASSERT_NE(deep, nullptr);

    // The position track lists frame 10 before frame 0 in the file, so the values below come out
    // right only if the loader puts keys in order.
    timeline->play("move");
    // The first frame is applied at once, before any tick.
    EXPECT_EQ(box->position(), (Vec2{0, 0}));
    EXPECT_FALSE(box->visible());
    EXPECT_EQ(root->opacity(), 255);

    struct Step {
        int ticks; // cumulative game frames of 1/30 s
        Vec2 position;
        float scaleY;
        int opacity;
        bool visible;
        bool playing;
    };
    // After one tick the timeline is at frame 2 of 10: x = 100 * 0.2 = 20, scaleY = 1 + 2 * 0.2 =
    // 1.4, opacity = 200 * 0.2 = 40. Visibility is not blended; it holds the last key reached, so
    // it is on from frame 4 and off again from 8.
    const Step steps[] = {
        {1, {20, 10}, 1.4f, 40, false, true},  // frame 2
        {2, {40, 20}, 1.8f, 80, true, true},   // frame 4: the visible key takes effect on its frame
        {3, {60, 30}, 2.2f, 120, true, true},  // frame 6
        {4, {80, 40}, 2.6f, 160, false, true}, // frame 8
        {5, {100, 50}, 3.0f, 200, false, false},
        {8, {100, 50}, 3.0f, 200, false, false}, // played once: stays on the last frame
    };
    int done = 0;
    for (const Step& s : steps) {
        // The table counts ticks from the start, so only the difference to the row before is run;
        // the last row adds three ticks after the end.
        ticks(s.ticks - done);
        done = s.ticks;
        SCOPED_TRACE(s.ticks);
        EXPECT_NEAR(box->position().x, s.position.x, 1e-3);
        EXPECT_NEAR(box->position().y, s.position.y, 1e-3);
        EXPECT_NEAR(box->scaleY(), s.scaleY, 1e-4);
        EXPECT_EQ(box->opacity(), s.opacity);
        EXPECT_EQ(box->visible(), s.visible);
        EXPECT_EQ(timeline->isPlaying(), s.playing);
    }
    // "deep" is a child of "box", so a track must find its node at any depth, not just among the
    // root's children.
    EXPECT_NEAR(deep->position().x, 10, 1e-3);
    // An empty track name keys the node the timeline is attached to.
    EXPECT_EQ(root->opacity(), 55);
    // Unkeyed nodes and properties keep what the tree gave them.
    EXPECT_EQ(root->getChildByName("still")->opacity(), 90);
    EXPECT_EQ(root->getChildByName("still")->position(), (Vec2{50, 50}));
}

TEST_F(LayoutTest, NamedAnimationStartsAtItsOwnFirstFrameAndCanLoop) {
    Node* root = nullptr;
    Timeline* timeline = addToScene("fixture.csb", &root);
    Node* box = root->getChildByName("box");

    timeline->play("tail");
    // Starts at frame 6, so x is already 100 * 0.6 = 60, and two ticks cover the remaining four
    // frames.
    EXPECT_NEAR(box->position().x, 60, 1e-3);
    ticks(2);
    EXPECT_NEAR(box->position().x, 100, 1e-3);
    EXPECT_FALSE(timeline->isPlaying());

    timeline->play("move", true);
    // Five ticks reach frame 10. A loop shows frame 0 there, whereas an animation played once
    // stays on 10.
    ticks(5); // frame 10 wraps to frame 0
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_NEAR(box->position().x, 0, 1e-3);
    ticks(1);
    EXPECT_NEAR(box->position().x, 20, 1e-3);
}

TEST_F(LayoutTest, PausedFrameHoldsUntilPlayed) {
    Node* root = nullptr;
    Timeline* timeline = addToScene("fixture.csb", &root);
    Node* box = root->getChildByName("box");
    timeline->play("move");
    ticks(2);
    // Frame 5 is one that ticks of two frames would not land on from 0. The jump applies its pose
    // at once, x = 50 and visible since frame 4, and stops the play in progress.
    timeline->gotoFrameAndPause(5);
    EXPECT_NEAR(box->position().x, 50, 1e-3);
    EXPECT_TRUE(box->visible());
    ticks(10);
    EXPECT_NEAR(box->position().x, 50, 1e-3);
    EXPECT_EQ(timeline->currentFrame(), 5);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(LayoutTest, UnknownAnimationIsLoggedAndChangesNothing) {
    Node* root = nullptr;
    Timeline* timeline = addToScene("fixture.csb", &root);
    // Gives the timeline a pose other than its start, so that an unknown name falling back to
    // frame 0 would show.
    timeline->gotoFrameAndPause(5);
    timeline->play("nope");
    ticks(3);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_NEAR(root->getChildByName("box")->position().x, 50, 1e-3);
    EXPECT_TRUE(warned("assets: timeline has no animation nope"));
}

TEST_F(LayoutTest, TimelineAdvancesOnlyWhileItsNodeRuns) {
    auto detached = loadLayout("fixture.csb");
    Node* box = detached->getChildByName("box");
    Timeline* timeline = runTimeline(detached.get(), loadTimeline("fixture.csb"));
    // play() applies the first frame even off the scene, which moves the box from the file's (5,
    // 5) to (0, 0). Only the advancing needs a running node.
    timeline->play("move");
    ticks(3);
    EXPECT_EQ(timeline->currentFrame(), 0);
    EXPECT_EQ(box->position(), (Vec2{0, 0}));

    // Moving the owner leaves the nodes where they are in memory, so `box` and `timeline` stay
    // valid.
    Node* root = scene_->addChild(std::move(detached));
    ticks(1);
    // Two frames, not eight: the ticks spent outside the scene are not made up for. The same holds
    // for the stopped director below.
    EXPECT_EQ(timeline->currentFrame(), 2);

    Director::instance().stopAnimation();
    ticks(3);
    EXPECT_EQ(timeline->currentFrame(), 2);
    Director::instance().startAnimation();
    ticks(1);
    EXPECT_EQ(timeline->currentFrame(), 4);
    EXPECT_EQ(root->getChildByName("box"), box);
}

TEST_F(LayoutTest, RemovingNodesWhileTheTimelinePlaysIsSafe) {
    // A keyed child goes away: its tracks are skipped, the others carry on.
    {
        Node* root = nullptr;
        Timeline* timeline = addToScene("fixture.csb", &root);
        timeline->play("move");
        ticks(1);
        // Takes "deep" along as well, so several tracks lose their node while playing.
        root->getChildByName("box")->removeFromParent();
        ticks(2);
        EXPECT_TRUE(timeline->isPlaying());
        // Three ticks make frame 6, and the root's opacity falls by 200 / 10 = 20 per frame, so it
        // is at 135.
        EXPECT_EQ(root->opacity(), 255 - 6 * 20);
        root->removeFromParent();
    }
    // The animated node goes away from inside an action in the middle of a frame: the timeline
    // is not advanced afterwards and is destroyed with the node at the end of the frame.
    {
        Node* root = nullptr;
        Timeline* timeline = addToScene("fixture.csb", &root);
        // A raw pointer could not tell that the timeline is gone, so a handle that turns false is
        // kept.
        NodeRef<Timeline> ref = timeline->refAs<Timeline>();
        timeline->play("move", true);
        ticks(1);
        // The action belongs to the scene, not to the removed root, so it is not destroyed while
        // its own callback runs.
        scene_->runAction(callFunc([root] { root->removeFromParent(); }));
        ticks(1);
        EXPECT_FALSE(ref);
        // More ticks, since a timeline still registered somewhere would be used only after its
        // destruction.
        ticks(3);
    }
    EXPECT_TRUE(scene_->children().empty());
}

TEST_F(LayoutTest, MissingFileGivesEmptyNodeAndTimeline) {
    auto node = loadLayout("Armatures/none.csb");
    // A failed load gives an empty node, never null, so callers can go on looking up children and
    // only the lookups come back null.
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->children().empty());
    EXPECT_EQ(node->getChildByName("text"), nullptr);
    auto timeline = loadTimeline("Armatures/none.csb");
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->animations().empty());
    EXPECT_TRUE(warned("assets: missing file Armatures/none.csb"));

    // An empty timeline can be attached and driven like a full one. Playing a name it lacks leaves
    // it stopped.
    Timeline* attached = runTimeline(node.get(), std::move(timeline));
    ASSERT_NE(attached, nullptr);
    attached->gotoFrameAndPause(0);
    attached->play("exitIn");
    EXPECT_FALSE(attached->isPlaying());
    // With no node or no timeline there is nothing to attach, and the result is null.
    EXPECT_EQ(runTimeline(nullptr, loadTimeline("fixture.csb")), nullptr);
    EXPECT_EQ(runTimeline(node.get(), nullptr), nullptr);
}

TEST_F(LayoutTest, MalformedFilesAreLoggedAndKeepDefaults) {
    struct Case {
        const char* name;
        const char* text;
        const char* warning; // expected log line
        // Tells whether the rest of the file survived: in field.csb the bad position and the entry
        // 7 are passed over but child "a" is kept, and in type.csb the unknown node keeps its
        // child.
        int children;        // children of the root that was built
    };
    const Case cases[] = {
        {"notjson.csb", "{ nope", "assets: bad layout file notjson.csb: not a JSON object", 0},
        {"array.csb", "[1, 2]", "assets: bad layout file array.csb: not a JSON object", 0},
        {"format.csb", R"({"format": "other", "root": {"name": "r"}})",
         "assets: bad layout file format.csb: \"format\" is not \"hd-layout\"", 0},
        {"noroot.csb", R"({"format": "hd-layout"})",
         "assets: layout file noroot.csb has no \"root\"", 0},
        {"field.csb",
         R"({"format": "hd-layout", "root": {"position": "far", "children": [{"name": "a"}, 7]}})",
         "assets: layout file field.csb: field \"position\" should be a pair of numbers", 1},
        {"type.csb",
         R"({"format": "hd-layout", "root": {"type": "button", "children": [{"name": "a"}]}})",
         "assets: layout file type.csb: unknown node type \"button\", using a plain node", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(root_ / c.name, c.text);
        // Drops the previous case's lines, so the expected warning must come from this load.
        logs_.clear();
        auto node = loadLayout(c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->children().size(), static_cast<std::size_t>(c.children));
        // Holds for field.csb too, where the position given is no pair of numbers and the default
        // stays.
        EXPECT_EQ(node->position(), (Vec2{0, 0}));
        EXPECT_TRUE(warned(c.warning))
            << (logs_.warnings().empty() ? "no warning" : logs_.warnings().front());
    }
}

TEST_F(LayoutTest, BadTimelineEntriesAreSkipped) {
    writeText(root_ / "badtimeline.csb", R"({"format": "hd-layout", "root": {"name": "r"},
      "timeline": {"fps": -5, "animations": [{"name": "a", "start": 0}, {"name": "b", "start": 2, "end": 4}],
        "tracks": [{"node": "r", "property": "rotation", "keys": [{"frame": 0, "value": 1}]},
                   {"node": "r", "property": "opacity", "keys": [{"frame": 0, "value": "x"}, {"frame": 2, "value": 9}]},
                   {"node": "r", "property": "visible", "keys": [{"frame": 1.5, "value": true}]}]}})");
    auto timeline = loadTimeline("badtimeline.csb");
    // A rate of -5 cannot be played, so the default of 60 is used.
    EXPECT_EQ(timeline->frameRate(), 60);
    // "a" has no end and is dropped; "b" is complete.
    ASSERT_EQ(timeline->animations().size(), 1u);
    EXPECT_EQ(timeline->animations()[0].name, "b");
    // Of three tracks one is left: rotation is not a property that can be keyed, and the visible
    // track loses its only key, since 1.5 is no whole frame. The opacity track keeps the key at
    // frame 2 and drops the one whose value is text.
    ASSERT_EQ(timeline->tracks().size(), 1u);
    EXPECT_EQ(timeline->tracks()[0].keys.size(), 1u);
    // The end of animation "b" at frame 4 counts, as it lies beyond the last key at frame 2.
    EXPECT_EQ(timeline->lastFrame(), 4);
}

// Nodes nested `depth` levels below the root, each the only child of the one above.
std::string nestedLayout(int depth) {
    // Opens all levels and then closes them, without recursion, so a depth of 50000 costs only
    // text. Depth 1 gives "n0" with the child "n1".
    std::string text = R"({"format": "hd-layout", "root": {"name": "n0")";
    for (int i = 1; i <= depth; ++i)
        text += R"(, "children": [{"name": "n)" + std::to_string(i) + "\"";
    for (int i = 1; i <= depth; ++i)
        text += "}]";
    return text + "}}";
}

// Follows the first child at each level, which is the whole depth for trees where each node has
// one child. A loop, not recursion, so a tree that was not cut off would be measured, not overflow
// the stack.
int treeDepth(const Node* node) {
    int depth = 0;
    while (!node->children().empty()) {
        node = node->children().front().get();
        ++depth;
    }
    return depth;
}

TEST_F(LayoutTest, HostileNumbersAndNestingAreBoundedWithAWarningNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
        const char* warning;
    };
    // The shared beginning of the keyframe cases, which each add their keys and close the
    // brackets.
    const std::string track = R"("tracks": [{"node": "r", "property": "position", "keys": [)";
    const Case cases[] = {
        {"deep.csb", nestedLayout(50000),
         "assets: layout file deep.csb: nodes nested deeper than 64 levels are left out"},
        {"negative.csb",
         R"({"format": "hd-layout", "root": {"name": "r"}, "timeline": {)" + track +
             R"({"frame": -2, "value": [0, 0]}, {"frame": 10, "value": [10, 0]}]}]}})",
         "assets: layout file negative.csb: keyframe at frame -2 in the position track of \"r\" "
         "is outside frames 0 to 1000000; left out"},
        {"huge.csb",
         R"({"format": "hd-layout", "root": {"name": "r"}, "timeline": {)" + track +
             R"({"frame": 0, "value": [0, 0]}, {"frame": 2147483647, "value": [10, 0]}]}]}})",
         "assets: layout file huge.csb: keyframe at frame 2147483647 in the position track of "
         "\"r\" is outside frames 0 to 1000000; left out"},
        {"unsigned.csb",
         R"({"format": "hd-layout", "root": {"name": "r"}, "timeline": {)" + track +
             R"({"frame": 18446744073709551615, "value": [0, 0]}, {"frame": 3, "value": [1, 1]}]}]}})",
         "assets: layout file unsigned.csb: keyframe at frame 18446744073709551615 in the "
         "position track of \"r\" is outside frames 0 to 1000000; left out"},
        {"animation.csb",
         R"({"format": "hd-layout", "root": {"name": "r"}, "timeline": {"animations": [
             {"name": "far", "start": 0, "end": 1e12}, {"name": "ok", "start": 0, "end": 10}]}})",
         "assets: layout file animation.csb: animation \"far\" is outside frames 0 to 1000000; "
         "left out"},
        {"fps.csb", R"({"format": "hd-layout", "root": {"name": "r"}, "timeline": {"fps": 1e300}})",
         "assets: layout file fps.csb: frame rate 1e+300 is outside 0 to 1000; using 60"},
        {"z.csb", R"({"format": "hd-layout", "root": {"name": "r", "children": [{"z": 1e300}]}})",
         "assets: layout file z.csb: field \"z\" should be a number from -1000000 to 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(root_ / c.name, c.text);
        logs_.clear();
        Node* root = nullptr;
        Timeline* timeline = addToScene(c.name, &root);
        ASSERT_NE(timeline, nullptr);
        // Loops over whatever range was left after the bad entries were dropped. A stray negative
        // or huge frame that got through would show here, when the timeline is really advanced.
        timeline->gotoFrameAndPlay(0, timeline->lastFrame(), true);
        ticks(12);
        EXPECT_LE(treeDepth(root), 64 + 1) << "the timeline counts as one more level";
        EXPECT_LE(timeline->lastFrame(), 1000000);
        EXPECT_TRUE(warned(c.warning))
            << (logs_.warnings().empty() ? "no warning" : logs_.warnings().front());
        // Layout and timeline are loaded in two calls from the same file, and the fault may
        // concern thousands of nodes, yet the log gets one line in all.
        EXPECT_LE(logs_.warnings().size(), 1u) << "one warning, not one per node";
        // The removed tree is destroyed in the tick that follows, so the next case starts with an
        // empty scene.
        root->removeFromParent();
        ticks(1);
    }
}

// A layout whose one track holds `keys` keyframes, padded with spaces to at least `bytes`.
std::string layoutOfSize(std::size_t keys, std::size_t bytes) {
    // Frames wrap at 1000, so 10000 keys give ten on each frame and all stay within the allowed
    // range. The padding follows the closing brace, where JSON allows spaces; with `bytes` 0 none
    // is added.
    std::string text =
        R"({"format": "hd-layout", "root": {"name": "big"}, "timeline": {"tracks": [)"
        R"({"node": "big", "property": "opacity", "keys": [)";
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
    for (std::size_t i = 0; i < keys; ++i)
        text.append(i ? "," : "")
            .append(R"({"frame":)")
            .append(std::to_string(i % 1000))
            .append(R"(,"value":1})");
    text += "]}]}}";
    if (text.size() < bytes)
        text.append(bytes - text.size(), ' ');
    return text;
}

TEST_F(LayoutTest, OversizedFilesAreRefusedBeforeBuildingWithOneWarningNamingTheFile) {
    struct Case {
        const char* name;
        std::size_t keys, bytes;
        const char* warning; // nullptr: the file is used
    };
    // Each limit is tried at its last allowed value and one above: 2 << 20 is 2097152 bytes. The
    // keyframe cases stay near 240 KB, so there the count alone decides.
    const Case cases[] = {
        {"bytes_at_limit.csb", 10, 2 << 20, nullptr},
        {"bytes_over.csb", 10, (2 << 20) + 1,
         "assets: layout file bytes_over.csb is larger than 2097152 bytes; not used"},
        {"bytes_far_over.csb", 10, 50 << 20,
         "assets: layout file bytes_far_over.csb is larger than 2097152 bytes; not used"},
        {"keys_at_limit.csb", 10000, 0, nullptr},
        {"keys_over.csb", 10001, 0,
         "assets: layout file keys_over.csb holds 10001 keyframes, more than the 10000 allowed; "
         "not used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(root_ / c.name, layoutOfSize(c.keys, c.bytes));
        logs_.clear();
        auto node = loadLayout(c.name);
        auto timeline = loadTimeline(c.name);
        // Without an expected warning the file must be used in full and silently, so a limit set
        // one too low fails here.
        if (!c.warning) {
            EXPECT_EQ(node->name(), "big");
            EXPECT_EQ(timeline->tracks().size(), 1u);
            EXPECT_TRUE(logs_.warnings().empty());
            continue;
        }
        EXPECT_EQ(node->name(), "") << "an empty node stands in";
        EXPECT_TRUE(timeline->tracks().empty());
        // The two loads above have logged already. Starting afresh, a single load must give this
        // one line and nothing else, as the whole list is compared.
        logs_.clear();
        loadLayout(c.name);
        EXPECT_EQ(logs_.warnings(), std::vector<std::string>{c.warning});
    }
}

TEST_F(LayoutTest, AFileIsReadAgainOnceRewrittenAndWarnsEveryTimeItIsRead) {
    // Loaded twice unchanged, so anything kept from these loads would show up as the old name
    // after the rewrite.
    EXPECT_EQ(loadLayout("fixture.csb")->name(), "root");
    EXPECT_EQ(loadLayout("fixture.csb")->name(), "root");
    writeText(root_ / "fixture.csb", R"({"format": "hd-layout", "root": {"name": "rewritten"}})");
    EXPECT_EQ(loadLayout("fixture.csb")->name(), "rewritten");
    // The new text has no timeline, so animations found here would come from the old content.
    EXPECT_TRUE(loadTimeline("fixture.csb")->animations().empty());

    writeText(root_ / "newer.csb",
              R"({"format": "hd-layout", "version": 9, "root": {"name": "n"}})");
    for (int i = 0; i < 2; ++i) {
        // Cleared on each pass, so the second load of the unchanged file has to bring its own
        // warning.
        logs_.clear();
        EXPECT_EQ(loadLayout("newer.csb")->name(), "n");
        EXPECT_TRUE(warned("assets: layout file newer.csb has version 9; reading it as version 1"));
    }
}

TEST_F(LayoutTest, NodeFieldsMapOntoTheTree) {
    writeText(root_ / "fields.csb", R"({"format": "hd-layout", "version": 1, "root": {
      "name": "r", "size": [40, 30], "anchor": [0, 1], "scale": [2, 0.5], "rotation": 45,
      "opacity": 300, "visible": false, "flippedX": true, "color": [10, 20, 30],
      "children": [
        {"name": "front", "z": 2, "globalZ": 3.5},
        {"type": "sprite", "name": "pic", "picture": "Armatures/exit/yes.png", "size": [1, 1], "z": -1},
        {"type": "sprite", "name": "nopic", "picture": "Armatures/exit/none.png"}]}})");
    auto r = loadLayout("fields.csb");
    EXPECT_EQ(r->name(), "r");
    EXPECT_EQ(r->contentSize(), (Size{40, 30}));
    EXPECT_EQ(r->anchorPoint(), (Vec2{0, 1}));
    EXPECT_EQ(r->scaleX(), 2);
    EXPECT_EQ(r->scaleY(), 0.5f);
    EXPECT_EQ(r->rotation(), 45);
    // The file says 300, which is held to the top of the range.
    EXPECT_EQ(r->opacity(), 255);
    EXPECT_FALSE(r->visible());
    EXPECT_TRUE(r->flippedX());
    EXPECT_EQ(r->color(), (Color3{10, 20, 30}));
    // A sprite keeps its picture's size whatever "size" says.
    EXPECT_EQ(r->getChildByName("pic")->contentSize(), (Size{150, 110}));
    // Sorted by z, not by place in the file: "pic" at -1, "nopic" at the default 0, "front" at 2.
    // "nopic" is still a child although its picture is missing.
    auto order = r->sortedChildren();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.front()->name(), "pic");
    EXPECT_EQ(order.back()->name(), "front");
    EXPECT_EQ(order.back()->globalZOrder(), 3.5f);
    // A child's global z stays its own and does not reach the parent.
    EXPECT_EQ(r->globalZOrder(), 0);
    EXPECT_TRUE(warned("assets: missing file Armatures/exit/none.png"));
}

} // namespace
} // namespace hd
