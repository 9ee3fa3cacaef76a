// Timed actions bound to a node: moves, scales, rotations, fades, tints, delays,
// call-backs, sequences, repeats and easing.
//
// Timing rules, on the director's fixed frame step:
// - An action run on a node is first advanced in the next update of the frame
//   loop (a tap handled at the start of a frame advances in that same frame).
// - In a sequence, time left over when a step finishes flows into the next step,
//   so a timeline adds up exactly; zero-length steps (call-backs) run in order at once.
// - A timed step started with leftover time cannot also finish in that frame:
//   every delay or move lasts at least one frame, even one shorter than a frame.
// - Repeats restart their inner action from the node's state at that moment.
// - An easing wrapper drives its inner action by eased progress; a sequence
//   inside one runs its steps by that progress.
#pragma once

#include "engine/math.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Binds to the target and resets progress; called again on every restart.
    virtual void start(Node* target);
    // Advances by dt seconds; returns the leftover time if the action finished in this call, else
    // -1.
    virtual double advance(double dt) = 0;
    // Marks the action stopped; it will not advance again.
    virtual void stop() { done_ = true; }
    // Stops this action alone: what it started on other nodes goes on.
    virtual void stopAlone() { stop(); }
    // The next advance belongs to the frame the action was started in (see the timing rules).
    virtual void holdFirstFrame() {}
    // Total length in seconds; negative for actions without end.
    virtual double duration() const { return 0; }
    bool isDone() const { return done_; }
    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    // The first frame the action may advance in (the node sets it when the action is run).
    void setFirstFrame(long frame) { firstFrame_ = frame; }
    long firstFrame() const { return firstFrame_; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    int tag_ = -1;
    long firstFrame_ = 0;
};

// An action with a known length, driven by progress from 0 to 1.
class FiniteTimeAction : public Action {
public:
    explicit FiniteTimeAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node* target) override;
    double advance(double dt) override;
    void holdFirstFrame() override { hold_ = !isInstant(); }
    double duration() const override { return duration_; }
    // Applies progress t (0 to 1; eased progress may overshoot).
    virtual void update(double t) = 0;
    // Instant actions take no time and are never held to a frame.
    virtual bool isInstant() const { return false; }

protected:
    double duration_;
    double elapsed_ = 0;
    bool hold_ = false;
};

using ActionPtr = std::unique_ptr<FiniteTimeAction>;

// Moves to a position.
ActionPtr moveTo(double duration, Vec2 position);
// Moves by an offset, frame by frame from wherever the node is then (moves add up).
ActionPtr moveBy(double duration, Vec2 delta);
// Moves along a cubic Bezier curve from the current position to `end`.
ActionPtr bezierTo(double duration, Vec2 control1, Vec2 control2, Vec2 end);
// Scales both axes to a value.
ActionPtr scaleTo(double duration, float scale);
// Scales each axis to its own value.
ActionPtr scaleTo(double duration, float scaleX, float scaleY);
// Rotates to an angle in degrees (straight from the current angle, no wrapping).
ActionPtr rotateTo(double duration, float degrees);
// Rotates by an angle in degrees.
ActionPtr rotateBy(double duration, float degrees);
// Fades from the current opacity to 255.
ActionPtr fadeIn(double duration);
// Fades from the current opacity to 0.
ActionPtr fadeOut(double duration);
// Fades from the current opacity to a value.
ActionPtr fadeTo(double duration, uint8_t opacity);
// Tints from the current colour to a colour.
ActionPtr tintTo(double duration, Color3 color);
// Waits.
ActionPtr delayTime(double duration);
// Calls a function (instant).
ActionPtr callFunc(std::function<void()> function);
// Shows the node (instant).
ActionPtr show();
// Hides the node (instant).
ActionPtr hide();
// Puts the node at a position (instant).
ActionPtr place(Vec2 position);
// Removes the node from its parent (instant; destruction is deferred).
ActionPtr removeSelf();
// Runs steps one after another.
ActionPtr sequence(std::vector<ActionPtr> steps);
// Variadic form of sequence.
template <class... A> ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> steps;
    steps.push_back(std::move(first));
    (steps.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(steps));
}
// Runs an action a number of times.
ActionPtr repeat(ActionPtr action, int times);
// Runs an action again and again until stopped.
std::unique_ptr<Action> repeatForever(ActionPtr action);

// Several actions at once on one node; over when the longest is.
ActionPtr together(std::vector<ActionPtr> actions);
// Variadic form of together.
template <class... A> ActionPtr together(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> actions;
    actions.push_back(std::move(first));
    (actions.push_back(std::forward<A>(rest)), ...);
    return together(std::move(actions));
}

namespace detail {
struct Crew;
} // namespace detail

// A flat timeline written step by step ("wait 1, then this, wait 4.5, then that"). Its own steps
// follow the sequence rules above. A step may also start an action on another node (on,
// together): the timeline goes straight on; the action is started in the timeline's frame (it
// reads its node's state there) and first advances in the next frame, as any action started
// during the frame's action pass; it belongs to its node from then on, and stopping the timeline
// while it runs stops it too.
class Steps {
public:
    using Make = std::function<std::unique_ptr<Action>()>;

    Steps();
    // Waits a number of seconds.
    Steps& wait(double seconds);
    // Calls a function.
    Steps& then(std::function<void()> function);
    // Runs any timed or instant step on the timeline's own node.
    Steps& step(ActionPtr action);
    // Starts an action on another node and goes on at once.
    Steps& on(Node* node, std::unique_ptr<Action> action);
    // The same with an action made when the step comes: values read then, a new one every round
    // of a loop.
    Steps& on(Node* node, Make make);
    // Starts one action made by `make` on each of several nodes and goes on at once.
    Steps& together(std::initializer_list<Node*> nodes, const Make& make);
    template <class Range> Steps& together(const Range& nodes, const Make& make) {
        for (Node* node : nodes)
            on(node, make);
        return *this;
    }
    // The timeline of the steps so far; the builder is empty afterwards.
    ActionPtr build();

private:
    std::vector<ActionPtr> steps_;
    std::shared_ptr<detail::Crew> crew_;
    bool launches_ = false;
};

// Easing wrappers.
ActionPtr easeExponentialInOut(ActionPtr action);
ActionPtr easeElasticInOut(ActionPtr action, float period = 0.3f);
ActionPtr easeBounceInOut(ActionPtr action);
ActionPtr easeCubicIn(ActionPtr action);
ActionPtr easeCubicOut(ActionPtr action);
ActionPtr easeCubicInOut(ActionPtr action);

// The easing curves themselves, for tests and custom actions.
namespace easing {
double exponentialInOut(double t);
double elasticInOut(double t, double period);
double bounceInOut(double t);
double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);
} // namespace easing

} // namespace hd
