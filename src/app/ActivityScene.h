// The frame every activity scene is built in: the building order, the Back and
// Next (or Home) buttons, the single-touch listener feeding the scene's own
// handlers, the two scene sparkles, the top band and the hooks for the ad
// loading screen and the exit popup. A scene class derives from it and adds its
// counters, its content and its touch logic; its place in the chain comes from
// the scene order.
//
// The kit below is what every scene does, written once: nodes from a table of
// one-line rows, touch targets from a table tested in a fixed order and offered
// and taken as a whole (ready, pulse and hand together), flat timelines, the
// completion, the selection sound and the pointing hand. docs/scene-kit.md tells
// how a scene is written on it.
#pragma once

#include "promo/loadAd.h"

#include "engine/actions.h"
#include "engine/input.h"
#include "engine/node.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace hd {
class Menu;
class MenuItem;
class ParticleSystem;
class Sprite;
} // namespace hd

struct ChainEntry;

// How a node of a scene's table starts out.
enum class StartState {
    Shown,
    Hidden,
    FadedOut, // present but fully transparent until something fades it in
};

// One node of a scene's table, one line each:
//   row(&toaster, "toaster", "MakingFood/braed/1.png").at(604, 172).z(3).hidden()
// The name is the node's name for scripts and dumps; the field, where the scene keeps it, may be
// null.
struct NodeRow {
    NodeRow(hd::Sprite** field, std::string name, std::string picture)
        : field(field), name(std::move(name)), picture(std::move(picture)) {}
    NodeRow& at(float x, float y) { return at({x, y}); }
    NodeRow& at(hd::Vec2 p) { return position = p, *this; }
    NodeRow& z(int order) { return zOrder = order, *this; }
    // A child of the node of an earlier row, instead of the scene's layer.
    NodeRow& in(hd::Sprite** node) { return parent = node, *this; }
    NodeRow& hidden() { return start = StartState::Hidden, *this; }
    NodeRow& fadedOut() { return start = StartState::FadedOut, *this; }
    NodeRow& anchor(float x, float y) { return anchorPoint = {x, y}, *this; }
    NodeRow& scale(float s) { return scaling = s, *this; }
    NodeRow& rotated(float degrees) { return rotation = degrees, *this; }

    hd::Sprite** field;
    std::string name;
    std::string picture;
    hd::Sprite** parent = nullptr;
    hd::Vec2 position;
    int zOrder = 0;
    StartState start = StartState::Shown;
    hd::Vec2 anchorPoint{0.5f, 0.5f};
    float scaling = 1;
    float rotation = 0;
};
inline NodeRow row(hd::Sprite** field, std::string name, std::string picture) {
    return {field, std::move(name), std::move(picture)};
}
// The name of node i of a row of like nodes: "name[i]".
std::string indexed(std::string name, int i);

// The hand that points at what the child should touch next. Parking takes it off the scene in
// the one way the scene has set: hidden (the default), put at a place, or moved sideways off the
// screen at the height it pointed at.
class PointingHand {
public:
    // The hand's row of the scene's table: hidden at `at`, over the scene's pictures.
    NodeRow row(hd::Vec2 at);
    // Bobs forever, eased, by 15 units down and back up in `seconds` each; the bob adds to any
    // placement, so the hand can be pointed and parked while it bobs.
    void bob(double seconds);
    // Swings forever about its one place by `reach` either way, pausing 0.1 s before each
    // swing; such a hand only shows and hides.
    void swing(hd::Vec2 reach);
    // Parking puts the hand at a place.
    void parkAt(hd::Vec2 away) { park_ = Park::At, away_ = away; }
    // Parking moves the hand to x, at the height it last pointed at.
    void parkSideways(float x) { park_ = Park::Sideways, away_ = {x, 0}; }
    // Shows the hand pointing at a place (a swinging hand stays at its own).
    void pointAt(hd::Vec2 where);
    // Shows the hand where it stands.
    void show();
    // Takes the hand away: where parking puts it, or to a place of its own.
    void park(std::optional<hd::Vec2> at = std::nullopt);
    // Shows a drag once: the fingertip appears on `from`, glides to `to`, and the hand goes.
    void showDrag(hd::Vec2 from, hd::Vec2 to);
    // Ends a drag being shown, hiding the hand; nothing if none is.
    void endDrag();
    // Whether the scene has a hand.
    bool present() const { return sprite_ != nullptr; }

private:
    enum class Park { Hide, At, Sideways };
    hd::Sprite* sprite_ = nullptr;
    hd::Vec2 rest_;
    bool swings_ = false;
    bool dragging_ = false; // a drag is being shown, or was and has not been ended
    Park park_ = Park::Hide;
    hd::Vec2 away_;
};

// One touch target: a touch beginning inside the node's box runs the step while the target is
// offered. Offering starts the pulse and points the hand; taking stops the pulse node's actions
// and parks the hand. A grab target ends the testing and claims the touch, so that its moves
// reach onTouchMoved; with `dragTo`, offering it shows the drag with the hand instead.
// A child who waits on an offered target is reminded of it (see ActivityScene::kReminderWaits).
struct TouchTarget {
    hd::Node* node = nullptr;
    std::function<void()> step;
    hd::Node* pulse = nullptr;    // pulses while offered; null: nothing does
    std::optional<hd::Vec2> hand; // where the hand points while offered; none: it is left alone
    std::optional<hd::Vec2> park; // where taking it parks the hand, if not where the hand parks
    bool grab = false;
    // A grab target: where the thing is to be dragged; the hand shows the drag from the thing.
    std::optional<hd::Vec2> dragTo;
    // The spoken line a waiting child hears again; empty: the short "tap here" line (a drag: none).
    std::string prompt;
    bool offered = false;
    // A grab target's destination when played from the keyboard or a switch: the ring stands on
    // it once the thing is grabbed, and pressing it plays a finger's drag there in this many
    // moves, one a frame, so the scene's counts and overlaps hold as for a finger.
    hd::Node* dropOn = nullptr;
    int dropMoves = 1;
};

// How many offered targets one touch may take.
enum class TouchRule {
    OneStep,   // the first offered target under the finger, and no other
    EveryStep, // every offered target under the finger, in table order
};

class ActivityScene : public hd::Layer {
public:
    // Runs the building steps in order; the scene's own steps come from the overrides below.
    bool init();
    // Callback of every frame button: leaves for the neighbour the tapped button leads to.
    void eventHandler(hd::MenuItem* item);
    // The scene's place in the chain, 1 to kActivitySceneCount.
    int sceneNumber() const;
    // Given by the scene order before init: the scene's row of the chain.
    void setChainEntry(const ChainEntry& entry) { entry_ = &entry; }
    // Finishes the entry of the layer and its children, then begins the scene.
    void onEnterTransitionDidFinish() final;

    // After how long a child who does nothing is reminded of the offered step, one wait after
    // the other; the last repeats.
    static constexpr double kReminderWaits[] = {10, 20, 40};
    // The line a reminder speaks for a tap target that has no line of its own.
    static constexpr const char* kTapHereLine = "sounds/speaking/tap-here.mp3";

protected:
    ActivityScene() = default;

    // Building step 3: the scene's counters and flags.
    virtual void resetState() {}
    // Building step 5, after Back and Next (or Home): further items of the scene's frame menu.
    virtual void addFrameItems(hd::Menu& menu) { (void)menu; }
    // Building step 7: the scene's content, starting with its sparkles.
    virtual void buildContent() = 0;
    // The entry fade has finished: the scene's own sequence starts.
    virtual void begin() {}
    // Touch began, after the touch sparkle has moved there and the touch targets have been
    // tested (not called when a grab target took the touch); true claims the touch for its moves.
    virtual bool onTouchBegan(const hd::Touch& touch) {
        (void)touch;
        return false;
    }
    virtual void onTouchMoved(const hd::Touch& touch) { (void)touch; }
    virtual void onTouchEnded(const hd::Touch& touch) { (void)touch; }

    // The sparkle burst that marks a finished step, stopped until restarted.
    void addBurstParticles(int z);
    // The sparkle that follows every touch, stopped until the first touch.
    void addTouchParticles(int z);
    // Both sparkles, at one z-order.
    void addSparkles(int z) {
        addBurstParticles(z);
        addTouchParticles(z);
    }

    // Adds the nodes of a table in order and sets their fields.
    void addNodes(std::initializer_list<NodeRow> rows);
    // Adds one node of a table row and sets its field; returns it.
    hd::Sprite* addNode(const NodeRow& row);
    // The touch targets, tested in this order on every touch; all start withdrawn.
    void setTouchTargets(std::vector<TouchTarget> targets, TouchRule rule = TouchRule::OneStep);
    // Makes a target ready: it takes touches, its pulse starts and the hand points at it.
    void offer(std::size_t target);
    // Undoes an offer: no more touches, the pulse node's actions stop and the hand is parked.
    void take(std::size_t target);
    // Whether a target is offered.
    bool offered(std::size_t target) const { return targets_.at(target).offered; }
    // The node a target is touched on.
    hd::Node* targetNode(std::size_t target) const { return targets_.at(target).node; }

    // The hint pulse on the next touch target.
    void pulse(hd::Node* node);
    // A finished step: the burst restarts and the completion sound plays.
    void completion();
    // The sound of a tap that was taken.
    void playSelection();
    // Present but fully transparent until something fades it in.
    static void fadedOut(hd::Node* node);
    // Runs a flat timeline on a node.
    static void runSteps(hd::Node* node, hd::Steps& steps);

    loadAd music;
    hd::MenuItem* backItem = nullptr;
    hd::MenuItem* nextItem = nullptr; // every scene but the last
    hd::MenuItem* homeItem = nullptr; // the last scene only
    hd::Menu* frameMenu = nullptr;
    hd::ParticleSystem* burstParticles = nullptr;
    hd::ParticleSystem* touchParticles = nullptr;
    PointingHand hand;

private:
    void addFrameMenu();
    void registerTouchListener();
    // The keyboard's highlight ring over what may be touched now.
    void addFocusRing();
    std::vector<const hd::Node*> ringStops() const;
    bool touchBegan(const hd::Touch& touch);
    bool isLastScene() const;
    // A thing grabbed by a grab target: while its target stays offered, a lift (or a cancel) where
    // no touch could grab it again (over a frame button or off the screen) sends it back to the
    // last place it could be grabbed, or to where the drag began.
    void beginDrag(std::size_t target);
    void noteDragPlace();
    void endDrag();
    bool canBeGrabbedAt(const hd::Node* thing) const;
    // The reminder of a child who waits: armed anew by every offer, take and touch.
    void armReminder(double seconds);
    void remind();
    void showDragHint(const TouchTarget& target);

    const ChainEntry* entry_ = nullptr;
    std::vector<TouchTarget> targets_;
    struct Drag {
        hd::Node* thing = nullptr;
        std::size_t target = 0; // the grab target, offered while the thing may be dragged
        hd::Vec2 lastGood;
        bool held = false;
        bool byKey = false; // grabbed by the ring's touch
    } drag_;
    TouchRule rule_ = TouchRule::OneStep;
    // Carries the reminder's wait as its one action; a node of its own, so that the scene's and
    // its pictures' actions stay the scene's.
    hd::Node* reminderClock_ = nullptr;
    std::size_t remindersGiven_ = 0; // since the last progress
};
