// The frame every activity scene is built in: the building order, the Back and
// Next (or Home) buttons, the single-touch listener feeding the scene's own
// handlers, the two scene sparkles, the top band and the hooks for the ad
// loading screen and the exit popup. A scene class derives from it and adds its
// counters, its content and its touch logic; its place in the chain comes from
// the scene order.
//
// The kit below is what every scene does, written once: nodes from a table of
// rows, touch targets from a table tested in a fixed order, flat timelines, the
// pulse, the completion, the selection sound and the bobbing pointing hand.
#pragma once

#include "promo/loadAd.h"

#include "engine/actions.h"
#include "engine/input.h"
#include "engine/node.h"

#include <functional>
#include <initializer_list>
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

// One node of a scene's table. The name is the node's name for scripts and dumps.
struct NodeRow {
    hd::Sprite** field = nullptr; // where the scene keeps it; may be null
    std::string name;
    std::string picture;
    hd::Sprite** parent = nullptr; // a node of an earlier row; null: the scene's layer
    hd::Vec2 position;
    int z = 0;
    StartState start = StartState::Shown;
    hd::Vec2 anchor{0.5f, 0.5f};
    float scale = 1;
    float rotation = 0;
};

// One touch target: a touch beginning inside the node's box runs the step while the ready flag is
// up. A tap target lets the tests go on; a grab target ends them and claims the touch, so that
// its moves reach onTouchMoved.
struct TouchTarget {
    hd::Node* node = nullptr;
    bool* ready = nullptr;
    std::function<void()> step;
    bool grab = false;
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

protected:
    ActivityScene() = default;

    // Building step 3: the scene's counters and flags.
    virtual void resetState() {}
    // Building step 5, after Back and Next (or Home): further items of the scene's frame menu.
    virtual void addFrameItems(hd::Menu& menu) { (void)menu; }
    // Building step 7: the scene's content, starting with its sparkles.
    virtual void buildContent() = 0;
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

    // Adds the nodes of a table in order and sets their fields.
    void addNodes(std::initializer_list<NodeRow> rows);
    // Adds one node of a table row and sets its field; returns it.
    hd::Sprite* addNode(const NodeRow& row);
    // The touch targets, tested in this order on every touch; several taps may take one touch.
    void setTouchTargets(std::vector<TouchTarget> targets) { targets_ = std::move(targets); }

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
    // Bobs the pointing hand forever, eased, by 15 units down and back up in `seconds` each; the
    // bob adds to any placement, so the hand can be parked and moved while it bobs.
    static void bobPointingHand(hd::Node* hand, double seconds);

    loadAd music;
    hd::MenuItem* backItem = nullptr;
    hd::MenuItem* nextItem = nullptr; // every scene but the last
    hd::MenuItem* homeItem = nullptr; // the last scene only
    hd::Menu* frameMenu = nullptr;
    hd::ParticleSystem* burstParticles = nullptr;
    hd::ParticleSystem* touchParticles = nullptr;

private:
    void addFrameMenu();
    void registerTouchListener();
    bool touchBegan(const hd::Touch& touch);
    bool isLastScene() const;
    // A thing grabbed by a grab target: while its ready flag stays up, a lift (or a cancel) where
    // no touch could grab it again (over a frame button or off the screen) sends it back to the
    // last place it could be grabbed, or to where the drag began.
    void beginDrag(hd::Node* thing, bool* ready);
    void noteDragPlace();
    void endDrag();
    bool canBeGrabbedAt(const hd::Node* thing) const;

    const ChainEntry* entry_ = nullptr;
    std::vector<TouchTarget> targets_;
    struct Drag {
        hd::Node* thing = nullptr;
        bool* ready = nullptr;
        hd::Vec2 lastGood;
        bool held = false;
    } drag_;
};
