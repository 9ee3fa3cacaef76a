// Touch and key listeners: priority by draw order, claiming, swallowing, and
// removal in the middle of a dispatch.
#include "support/engine_fixture.h"

#include "engine/actions.h"

using namespace hd;

namespace {

// Builds listeners on nodes of one running layer and lets them write to a shared `log`, so that
// each test compares the full order of calls, including the calls that must not come.
class InputTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = runLayer();
    }
    // `z` orders the node among its siblings, while `globalZ` outranks that across the scene. The
    // layer owns the node, so the pointer is good until the node is removed.
    Node* child(int z, float globalZ = 0) {
        Node* n = layer->add(std::make_unique<Node>(), z);
        n->setGlobalZOrder(globalZ);
        return n;
    }
    // A listener that logs its events under a name.
    ListenerId listen(Node* node, const std::string& name, bool claim, bool swallow) {
        // The callbacks outlive this call, so `name` and `claim` are captured by copy. `log` is
        // reached through `this`, which must outlive the dispatch.
        return dispatcher().addTouchListener(
            {.onBegan =
                 [=, this](const Touch&) {
                     log.push_back(name + " began");
                     return claim;
                 },
             .onMoved = [=, this](const Touch&) { log.push_back(name + " moved"); },
             .onEnded = [=, this](const Touch&) { log.push_back(name + " ended"); },
             .swallow = swallow},
            node);
    }
    // Gives each event a frame of its own, so a touch is fully dispatched, and removed nodes are
    // destroyed, before the next event is queued.
    void touch(InputEvent::Kind kind, Vec2 p = {10, 10}, int finger = 1) {
        director().queueInput({kind, p, KeyCode::Other, finger});
        frames(1);
    }
    EventDispatcher& dispatcher() { return director().eventDispatcher(); }
    Layer* layer = nullptr;
    std::vector<std::string> log;
};

using K = InputEvent::Kind;

} // namespace

TEST_F(InputTest, TopmostDrawnNodeHearsFirstAndClaimsGetTheRest) {
    listen(layer, "layer", true, false); // the parent draws below its children
    // Asks to swallow but does not claim. Swallowing counts only together with a claim, so the
    // layer below still hears the touch begin.
    listen(child(5), "menu", false, true);
    listen(child(100), "popup", true, false);
    listen(child(1, 2.0f), "global", false, false); // global z-order beats any local one
    touch(K::TouchDown);
    touch(K::TouchMove);
    touch(K::TouchUp);
    // Began runs from the top down: global z 2, then local z 100, 5 and the parent layer. Only
    // popup and layer claimed, so only these two hear the move and the end, in the same order.
    EXPECT_EQ(log, (std::vector<std::string>{"global began", "popup began", "menu began",
                                             "layer began", "popup moved", "layer moved",
                                             "popup ended", "layer ended"}));
}

// The menu lies above the layer and both claims and swallows, so the layer is not even asked,
// though it would have claimed.
TEST_F(InputTest, SwallowingStopsTheTouchAtTheClaimer) {
    listen(layer, "layer", true, false);
    listen(child(5), "menu", true, true);
    touch(K::TouchDown);
    touch(K::TouchUp);
    EXPECT_EQ(log, (std::vector<std::string>{"menu began", "menu ended"}));
}

TEST_F(InputTest, ListenersOfNodesOutsideTheRunningSceneAreSilent) {
    auto detached = std::make_unique<Node>();
    listen(detached.get(), "detached", true, false);
    Node* removed = child(3);
    listen(removed, "removed", true, false);
    // No frame runs between the removal and the touch, so being out of the scene must be enough to
    // silence the node, before it is destroyed.
    removed->removeFromParent();
    touch(K::TouchDown);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, RemovingAllListenersMidDispatchIsSafe) {
    listen(layer, "layer", true, false);
    dispatcher().addTouchListener({.onBegan =
                                       [this](const Touch&) {
                                           log.push_back("top began");
                                           // This removes the very listener whose callback is
                                           // running. The callback goes on using its captures
                                           // afterwards, so the dispatcher must keep it alive
                                           // until it returns.
                                           dispatcher().removeAllListeners();
                                           // A listener added from a callback joins from the next
                                           // touch on.
                                           listen(layer, "late", true, false);
                                           return true;
                                       }},
                                  child(9));
    touch(K::TouchDown);
    touch(K::TouchUp);
    touch(K::TouchDown);
    // The layer was removed before its turn came, and the top listener's claim ended with its
    // removal, so the lift reaches nobody. Only the second touch finds the late listener.
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "late began"}));
}

TEST_F(InputTest, ANodeDestroyedFromItsOwnListenerTakesItsListenersAlong) {
    Node* doomed = child(4);
    // A weak handle that turns false once the node is destroyed, so the test can ask about the
    // node without touching it.
    auto ref = doomed->ref();
    dispatcher().addTouchListener(
        {.onBegan =
             [doomed, this](const Touch&) {
                 log.push_back("doomed began");
                 // Takes the node out of the tree at once but destroys it only at the end of the
                 // frame, so the callback can still return normally.
                 doomed->removeFromParent();
                 return true;
             },
         .onEnded = [this](const Touch&) { log.push_back("doomed ended"); }},
        doomed);
    touch(K::TouchDown);
    EXPECT_FALSE(ref);
    touch(K::TouchUp);
    EXPECT_EQ(log, (std::vector<std::string>{"doomed began"}));
    // The node's listener went with it. Although it had claimed the touch, the lift no longer
    // calls onEnded.
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(InputTest, TheFirstFingerDownOwnsTheTouchUntilItLiftsAndACancelEndsItWhereItWas) {
    // Cuts x down to a whole number, so a touch at 10 is logged as "began 10".
    auto at = [](const char* what, const Touch& t) {
        return std::string(what) + " " + std::to_string(static_cast<int>(t.location.x));
    };
    dispatcher().addTouchListener(
        {.onBegan =
             [=, this](const Touch& t) {
                 log.push_back(at("began", t));
                 return true;
             },
         .onMoved = [=, this](const Touch& t) { log.push_back(at("moved", t)); },
         .onEnded = [=, this](const Touch& t) { log.push_back(at("ended", t)); },
         .onCancelled = [=, this](const Touch& t) { log.push_back(at("cancelled", t)); },
         .swallow = true},
        layer);
    struct Step {
        K kind;
        float x;
        int finger;
    };
    // clang-format off
    const Step steps[] = {
        {K::TouchDown, 10, 1},
        {K::TouchDown, 50, 2},   // a second finger in the middle of a drag
        {K::TouchMove, 60, 2},
        {K::TouchMove, 20, 1},
        {K::TouchUp, 60, 2},
        {K::TouchCancel, 60, 2},
        {K::TouchUp, 30, 1},     // the first finger lifts: the touch is over
        {K::TouchMove, 40, 1},
        {K::TouchDown, 70, 2},   // now any finger may start one
        {K::TouchDown, 80, 1},
        {K::TouchMove, 75, 2},
        {K::TouchCancel, 500, 2}, // ends where the finger was last seen
        {K::TouchMove, 90, 2},
        {K::TouchUp, 90, 1},
    };
    // clang-format on
    for (const Step& s : steps)
        touch(s.kind, {s.x, 10}, s.finger);
    // While finger 1 holds the touch (10, 20, 30), everything from finger 2 is dropped, as is
    // finger 1's move to 40 after it lifted. Then finger 2 holds it (70, 75), so finger 1's press
    // at 80 is dropped. The cancel reports 75, the last place seen, not the 500 it came with, and
    // nothing follows it.
    EXPECT_EQ(log, (std::vector<std::string>{"began 10", "moved 20", "ended 30", "began 70",
                                             "moved 75", "cancelled 75"}));
}

TEST_F(InputTest, ARealFingerTakesTheTouchFromOneMadeForAKeyButNotTheOtherWayRound) {
    dispatcher().addTouchListener(
        {.onBegan =
             [this](const Touch& t) {
                 log.push_back("began " + std::to_string(t.finger));
                 return true;
             },
         .onMoved = [this](const Touch& t) { log.push_back("moved " + std::to_string(t.finger)); },
         .onEnded = [this](const Touch& t) { log.push_back("ended " + std::to_string(t.finger)); },
         .onCancelled =
             [this](const Touch& t) { log.push_back("cancelled " + std::to_string(t.finger)); }},
        layer);
    // The key's touch logs as finger 0. It is open when the real finger arrives, so it has to be
    // cancelled before the new one begins, or its listener would never learn that the grab is
    // over.
    touch(K::TouchDown, {10, 10}, kKeyFinger); // a thing grabbed from the keyboard
    touch(K::TouchDown, {50, 50}, 1);          // a finger comes
    touch(K::TouchMove, {20, 20}, kKeyFinger); // the key's touch is over
    touch(K::TouchMove, {60, 60}, 1);
    touch(K::TouchDown, {10, 10}, kKeyFinger); // and cannot take the finger's
    touch(K::TouchUp, {60, 60}, 1);
    EXPECT_EQ(
        log, (std::vector<std::string>{"began 0", "cancelled 0", "began 1", "moved 1", "ended 1"}));
}

TEST_F(InputTest, KeyListenersRunInFixedPriorityOrder) {
    // Added first but with the highest number. Lower numbers run first, so the order of adding
    // does not decide.
    dispatcher().addKeyListener({.onReleased = [this](KeyCode) { log.push_back("three"); }}, 3);
    dispatcher().addKeyListener(
        {.onReleased =
             [this](KeyCode k) { log.push_back(k == KeyCode::Back ? "one back" : "one"); }},
        1);
    auto owner = std::make_unique<Node>();
    // Listens for the press, not the release, so the KeyDown below would expose it if it were
    // still registered. The other listeners leave onPressed unset, which the dispatcher has to
    // accept.
    dispatcher().addKeyListener({.onPressed = [this](KeyCode) { log.push_back("owned"); }}, 2,
                                owner.get());
    owner.reset(); // an owner's destruction removes its key listener
    Node* detached = child(1);
    // Priority 0 would put it first in the log, so its silence cannot be mistaken for a late turn.
    dispatcher().addKeyListener({.onReleased = [this](KeyCode) { log.push_back("detached"); }}, 0,
                                detached);
    detached->removeFromParent(); // destroyed only at the end of the frame, silent at once
    director().queueInput({K::KeyDown, {}, KeyCode::Back});
    director().queueInput({K::KeyUp, {}, KeyCode::Back});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"one back", "three"}));
}
