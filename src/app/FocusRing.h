// The highlight ring of keyboard, gamepad and switch play. It stands on one of the things the
// child may touch now (the scene says which, in order), moves on with the arrows, Tab, the d-pad
// or the stick, or by itself every few seconds while scanning, and Space, Enter or A makes the
// touch a finger would make at the thing's centre, through the same input queue. A thing that
// touch grabs is carried by a second press: the ring stands on its destination, and the drag's
// moves are played one a frame as a finger would make them. The ring shows with the first key
// or button press and goes with the next real touch; it never takes the Back key.
#pragma once

#include "engine/input.h"
#include "engine/node.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hd {
class Sprite;
} // namespace hd

// Where a thing the ring's touch holds is to be carried.
struct RingCarry {
    const hd::Node* to = nullptr; // the ring stands on it; the drag ends at its centre
    int moves = 1;                // the moves a finger makes on the way, one a frame
};

struct FocusRingDef {
    // The things that may be touched now, in the order the ring steps through them.
    std::function<std::vector<const hd::Node*>()> stops;
    // What the ring's own touch is holding now, if it holds anything to carry.
    std::function<std::optional<RingCarry>()> carried;
};

class FocusRing : public hd::Node {
public:
    // A ring for a scene; add it above everything the scene draws.
    static std::unique_ptr<FocusRing> create(FocusRingDef def);
    // How often scanning steps the ring on; 0 leaves scanning off until the scan key.
    static void setScanSeconds(double seconds);

    // Follows the scene's stops, steps the scan and plays a carry's moves.
    void update(float dt) override;

private:
    explicit FocusRing(FocusRingDef def);
    void pressed(hd::KeyCode key);
    void released(hd::KeyCode key);
    void step(int by);
    void activate();
    void refreshStops();
    void place();
    void queueTouch(int kind, hd::Vec2 at);

    FocusRingDef def_;
    std::vector<const hd::Node*> stops_;
    std::size_t at_ = 0;
    int scanFrames_ = 0;
    // The ring's touch: down while Activate is held, or while it holds a thing.
    bool pressing_ = false;
    hd::Vec2 pressedAt_;
    // A carry being played: the moves still to come and where they go.
    int movesLeft_ = 0;
    int movesTotal_ = 0;
    hd::Vec2 carryFrom_, carryTo_;
    std::vector<hd::Sprite*> bars_; // four dark outside, four bright inside
};
