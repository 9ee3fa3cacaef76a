/*
 * Changes node properties over time and chains such changes into timelines. A parent or node first
 * calls start, which resets the action, then advance with the frame time; the result is -1 while
 * the action still runs or was stopped, and otherwise the time left over once it has finished.
 * FiniteTimeAction::advance turns elapsed time into a progress value for update, while Sequence,
 * Repeat and Together override it to pass time and leftovers to their inner actions. Ease bypasses
 * that and drives its inner action through update alone, so the containers support both ways. The
 * Steps builder assembles a Sequence and, if it launches actions on other nodes, wraps it in a
 * Chain that shares a Crew list with them.
 */
#include "engine/actions.h"

#include "engine/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace hd {
namespace {

// Sums of frame steps drift by a few ulps; a step counts as finished within this margin.
constexpr double kEpsilon = 1e-7;

// t is not clamped: an easing curve that overshoots carries the result past a or b. From 0 to 100,
// t = 1.1 gives 110.
float mix(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}

// Rounds and then limits, so an overshooting curve cannot wrap a colour or opacity around. A fade
// from 255 to 0 at t = -0.1 computes 280.5, which becomes 255 rather than a small number.
uint8_t clampByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

class Interval : public FiniteTimeAction {
public:
    using FiniteTimeAction::FiniteTimeAction;
};

// The starting point is read in start and not at construction, so the move begins wherever the
// node is when its turn in a timeline comes. Each update sets the position outright and overrides
// whatever else moved the node meanwhile.
class MoveTo : public Interval {
public:
    MoveTo(double d, Vec2 to) : Interval(d), to_(to) {}
    void start(Node* target) override {
        Interval::start(target);
        from_ = target->position();
    }
    void update(double t) override {
        target_->setPosition({mix(from_.x, to_.x, t), mix(from_.y, to_.y, t)});
    }

private:
    Vec2 to_, from_;
};

// Applies each frame's share of the offset to wherever the node is at that moment, so a
// move-by adds up with anything else that places or moves the node meanwhile (a bob keeps
// bobbing around a node's new place, and two opposite move-bys cancel out).
class MoveBy : public Interval {
public:
    MoveBy(double d, Vec2 delta) : Interval(d), delta_(delta) {}
    void start(Node* target) override {
        Interval::start(target);
        reached_ = 0;
    }
    // Adds only the progress made since the last update. With an offset of 100, updates at 0.25
    // and 0.75 add 25 and then 50. A curve that runs backwards gives a negative step, which takes
    // part of the offset back.
    void update(double t) override {
        double step = t - reached_;
        reached_ = t;
        Vec2 at = target_->position();
        target_->setPosition({static_cast<float>(at.x + delta_.x * step),
                              static_cast<float>(at.y + delta_.y * step)});
    }

private:
    Vec2 delta_;
    double reached_ = 0;
};

// A cubic curve from the node's position at start to end_. The control points are absolute
// positions in the same space, not offsets from the start.
class BezierTo : public Interval {
public:
    BezierTo(double d, Vec2 c1, Vec2 c2, Vec2 end) : Interval(d), c1_(c1), c2_(c2), end_(end) {}
    void start(Node* target) override {
        Interval::start(target);
        from_ = target->position();
    }
    void update(double t) override {
        double u = 1 - t;
        auto axis = [&](float p0, float p1, float p2, float p3) {
            return static_cast<float>(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 +
                                      t * t * t * p3);
        };
        target_->setPosition(
            {axis(from_.x, c1_.x, c2_.x, end_.x), axis(from_.y, c1_.y, c2_.y, end_.y)});
    }

private:
    Vec2 c1_, c2_, end_, from_;
};

class ScaleTo : public Interval {
public:
    ScaleTo(double d, float sx, float sy) : Interval(d), toX_(sx), toY_(sy) {}
    void start(Node* target) override {
        Interval::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(double t) override {
        target_->setScaleX(mix(fromX_, toX_, t));
        target_->setScaleY(mix(fromY_, toY_, t));
    }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateTo : public Interval {
public:
    RotateTo(double d, float angle, bool relative)
        : Interval(d), angle_(angle), relative_(relative) {}
    // The target angle is fixed here, so a relative turn adds to the rotation found at each start,
    // and repeating it keeps turning. An absolute turn runs straight through the numbers and does
    // not look for the shorter way: 350 to 10 turns back by 340.
    void start(Node* target) override {
        Interval::start(target);
        from_ = target->rotation();
        to_ = relative_ ? from_ + angle_ : angle_;
    }
    void update(double t) override { target_->setRotation(mix(from_, to_, t)); }

private:
    float angle_, from_ = 0, to_ = 0;
    bool relative_;
};

class FadeTo : public Interval {
public:
    FadeTo(double d, uint8_t to) : Interval(d), to_(to) {}
    void start(Node* target) override {
        Interval::start(target);
        from_ = target->opacity();
    }
    void update(double t) override { target_->setOpacity(clampByte(from_ + (to_ - from_) * t)); }

private:
    int to_, from_ = 255;
};

class TintTo : public Interval {
public:
    TintTo(double d, Color3 to) : Interval(d), to_(to) {}
    void start(Node* target) override {
        Interval::start(target);
        from_ = target->color();
    }
    void update(double t) override {
        target_->setColor({clampByte(from_.r + (to_.r - from_.r) * t),
                           clampByte(from_.g + (to_.g - from_.g) * t),
                           clampByte(from_.b + (to_.b - from_.b) * t)});
    }

private:
    Color3 to_, from_;
};

// Changes nothing on the node; its effect is the time that its duration takes up in a sequence.
class Delay : public Interval {
public:
    using Interval::Interval;
    void update(double) override {}
};

// Runs a function once per start. The flag is needed because progress mode can call update again
// after the function has run, as Together does on each frame for members that are already over.
class Instant : public FiniteTimeAction {
public:
    explicit Instant(std::function<void(Node*)> f) : FiniteTimeAction(0), f_(std::move(f)) {}
    bool isInstant() const override { return true; }
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        fired_ = false;
    }
    void update(double t) override {
        // Negative progress from an easing curve does not fire the function. The flag is set
        // before the call, so an update from inside the function cannot run it twice.
        if (!fired_ && t >= 0) {
            fired_ = true;
            f_(target_);
        }
    }

private:
    std::function<void(Node*)> f_;
    bool fired_ = false;
};

class Sequence : public FiniteTimeAction {
public:
    explicit Sequence(std::vector<ActionPtr> steps)
        : FiniteTimeAction(0), steps_(std::move(steps)) {
        for (auto& s : steps_)
            duration_ += s->duration();
    }
    // An empty sequence counts as instant too, since all_of is true for an empty range.
    bool isInstant() const override {
        return std::all_of(steps_.begin(), steps_.end(), [](auto& s) { return s->isInstant(); });
    }
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        index_ = 0;
        started_ = false;
        holdNext_ = false;
    }
    // Only noted here, because the first step has not started yet and its own start would clear
    // the hold. advance passes it on after starting the step.
    void holdFirstFrame() override { holdNext_ = true; }
    // Only the current step can be running: earlier ones have finished and later ones have not
    // started.
    void stop() override {
        if (index_ < steps_.size() && started_)
            steps_[index_]->stop();
        FiniteTimeAction::stop();
    }

    // Step mode: each step advances by frame time, leftovers flow on.
    double advance(double dt) override {
        // Leftover time is handed from step to step so that a timeline does not drift by part of a
        // frame at each joint. With steps of 0.5 s and 1 s, a first frame of 0.6 s finishes the
        // first and starts the second with about 0.1 s on its clock.
        double remaining = dt;
        while (index_ < steps_.size()) {
            FiniteTimeAction* step = steps_[index_].get();
            if (!started_) {
                step->start(target_);
                if (holdNext_)
                    step->holdFirstFrame();
                started_ = true;
            }
            double left = step->advance(remaining);
            if (done_) // the step's call-back stopped this sequence
                return -1;
            if (left < 0)
                return -1;
            remaining = left;
            ++index_;
            started_ = false;
            // From here on each step begins with leftover time, so it is held: a timed step shows
            // at least one frame before it finishes. Instant steps ignore the hold and run in this
            // same frame.
            holdNext_ = true;
        }
        done_ = true;
        return remaining;
    }

    // Progress mode, used under an easing wrapper.
    void update(double t) override {
        // Finds the step that this moment falls in and completes the ones passed over on the way.
        // With steps of 1 s and 3 s, t = 0.5 is 2 s: the first gets update(1) and the second gets
        // (2 - 1) / 3. Finished steps are not rewound when an eased t falls back.
        double now = t * duration_;
        double begin = 0;
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            FiniteTimeAction* step = steps_[i].get();
            double end = begin + step->duration();
            if (i < index_) {
                begin = end;
                continue;
            }
            if (i > index_ || !started_) {
                if (now < begin - kEpsilon && i > 0)
                    return;
                index_ = i;
                step->start(target_);
                started_ = true;
            }
            if (now >= end - kEpsilon && i + 1 < steps_.size()) {
                // A step jumped over still gets its final update, so its end state is reached and
                // its function runs even if no frame landed inside it.
                step->update(1);
                if (done_)
                    return;
                index_ = i + 1;
                started_ = false;
                begin = end;
                continue;
            }
            // A step without duration goes straight to its end, which also avoids dividing by
            // zero.
            double local = step->duration() > 0 ? (now - begin) / step->duration() : 1;
            // Only the outer ends of the timeline may overshoot; inner steps stay in range.
            if (i > 0)
                local = std::max(local, 0.0);
            if (i + 1 < steps_.size())
                local = std::min(local, 1.0);
            step->update(local);
            return;
        }
    }

private:
    std::vector<ActionPtr> steps_;
    std::size_t index_ = 0;
    bool started_ = false;
    bool holdNext_ = false;
};

class Repeat : public FiniteTimeAction {
public:
    // The base is initialised before inner_, so inner->duration() is read while the parameter
    // still owns the action. A negative count becomes 0, and such a repeat finishes on its first
    // advance with all its time left over.
    Repeat(ActionPtr inner, int times)
        : FiniteTimeAction(inner->duration() * std::max(times, 0)), inner_(std::move(inner)),
          times_(std::max(times, 0)) {}
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        count_ = 0;
        if (times_ > 0)
            inner_->start(target);
    }
    void holdFirstFrame() override { inner_->holdFirstFrame(); }
    void stop() override {
        inner_->stop();
        FiniteTimeAction::stop();
    }
    double advance(double dt) override {
        double remaining = dt;
        while (count_ < times_) {
            double left = inner_->advance(remaining);
            if (done_ || left < 0)
                return -1;
            remaining = left;
            // The inner action is restarted only if another round follows. The leftover of the
            // finished round goes into the new one, and the hold lets that round show a frame
            // before it can end.
            if (++count_ < times_) {
                inner_->start(target_);
                inner_->holdFirstFrame();
            }
        }
        done_ = true;
        return remaining;
    }
    void update(double t) override {
        if (times_ == 0)
            return;
        double scaled = t * times_;
        // Number of rounds that should be complete by now. With 3 rounds, t = 0.5 gives 1.5: one
        // round is finished with update(1), the next is started and gets 0.5. The margin keeps a
        // sum just below a whole number from missing a round, and the cap stops an overshooting
        // curve from adding rounds.
        int cycle = std::min(static_cast<int>(std::floor(scaled + kEpsilon)), times_);
        while (count_ < cycle) {
            inner_->update(1);
            if (++count_ < times_)
                inner_->start(target_);
        }
        if (count_ < times_)
            inner_->update(scaled - count_);
    }

private:
    ActionPtr inner_;
    int times_;
    int count_ = 0;
};

// An action that passes its start, its hold and its stop on to one inner action.
template <class Inner> class Wrapper : public Action {
public:
    explicit Wrapper(std::unique_ptr<Inner> inner) : inner_(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    void holdFirstFrame() override { inner_->holdFirstFrame(); }
    void stop() override {
        inner_->stop();
        Action::stop();
    }

protected:
    std::unique_ptr<Inner> inner_;
};

class RepeatForever : public Wrapper<FiniteTimeAction> {
public:
    using Wrapper::Wrapper;
    // A negative duration stands for no end; advance likewise never reports a leftover.
    double duration() const override { return -1; }
    double advance(double dt) override {
        double remaining = dt;
        // A cycle that takes no time would spin forever; such a cycle runs once a frame.
        for (;;) {
            double left = inner_->advance(remaining);
            if (done_ || left < 0)
                return -1;
            // If the round gave back all the time it was given, the leftover is dropped and the
            // next round waits for the next frame.
            bool tookNoTime = left >= remaining;
            remaining = left;
            inner_->start(target_);
            inner_->holdFirstFrame();
            if (tookNoTime)
                return -1;
        }
    }
};

// Reshapes progress and leaves timing to FiniteTimeAction::advance, so the inner action's own
// advance is not called. The curve may leave the range 0 to 1 on the way, but each curve in the
// easing namespace returns 1 for 1, so the inner action ends exactly on its target.
class Ease : public FiniteTimeAction {
public:
    Ease(ActionPtr inner, std::function<double(double)> curve)
        : FiniteTimeAction(inner->duration()), inner_(std::move(inner)), curve_(std::move(curve)) {}
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        inner_->start(target);
    }
    void stop() override {
        inner_->stop();
        FiniteTimeAction::stop();
    }
    void update(double t) override { inner_->update(curve_(t)); }

private:
    ActionPtr inner_;
    std::function<double(double)> curve_;
};

// Several actions on one target at once; over when the last of them is.
class Together : public FiniteTimeAction {
public:
    // over_ takes its size from actions_ after the move, which works because actions_ is declared
    // first. Keep the two members in that order.
    explicit Together(std::vector<ActionPtr> actions)
        : FiniteTimeAction(0), actions_(std::move(actions)), over_(actions_.size(), false) {
        for (auto& a : actions_)
            duration_ = std::max(duration_, a->duration());
    }
    bool isInstant() const override {
        return std::all_of(actions_.begin(), actions_.end(),
                           [](auto& a) { return a->isInstant(); });
    }
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        for (auto& a : actions_)
            a->start(target);
        std::fill(over_.begin(), over_.end(), false);
    }
    void holdFirstFrame() override {
        for (auto& a : actions_)
            a->holdFirstFrame();
    }
    // Members that have already finished are skipped, so they do not receive a stop after their
    // end.
    void stop() override {
        for (std::size_t i = 0; i < actions_.size(); ++i)
            if (!over_[i])
                actions_[i]->stop();
        FiniteTimeAction::stop();
    }
    double advance(double dt) override {
        // The last to finish decides what is left over; one finishing in this frame leaves the
        // least.
        double left = dt;
        bool running = false;
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (over_[i])
                continue;
            // Each running member gets the full frame time, not what another one left. If two
            // finish in this frame with 0.06 and 0.02 left, the group reports 0.02. An empty group
            // is over at once and hands back all of dt.
            double l = actions_[i]->advance(dt);
            if (done_)
                return -1;
            if (l < 0) {
                running = true;
                continue;
            }
            over_[i] = true;
            left = std::min(left, l);
        }
        if (running)
            return -1;
        done_ = true;
        return left;
    }
    void update(double t) override {
        double now = t * duration_;
        for (auto& a : actions_) {
            double d = a->duration();
            // Each member follows its own length within the group's. With members of 1 s and 2 s,
            // t = 0.75 is 1.5 s, so they get 1 and 0.75. A member that is over keeps receiving 1,
            // which must therefore be harmless to repeat.
            a->update(d > 0 ? std::min(1.0, now / d) : 1.0);
            if (done_)
                return;
        }
    }

private:
    std::vector<ActionPtr> actions_;
    std::vector<bool> over_;
};

} // namespace

namespace detail {
// The actions a timeline has started on other nodes and that are still alive.
struct Crew {
    // Pointers without ownership. They stay valid because Tracked enters itself on construction
    // and erases itself on destruction.
    std::vector<Action*> live;
};
} // namespace detail

namespace {

using detail::Crew;

// An action a timeline started on another node: owned by that node, known to the timeline's crew
// while it lives.
class Tracked : public Wrapper<Action> {
public:
    Tracked(std::unique_ptr<Action> inner, std::shared_ptr<Crew> crew)
        : Wrapper(std::move(inner)), crew_(std::move(crew)) {
        crew_->live.push_back(this);
    }
    ~Tracked() override { std::erase(crew_->live, this); }
    // A copy would not be entered in the crew list, so copying is ruled out.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    double duration() const override { return inner_->duration(); }
    double advance(double dt) override {
        if (done_)
            return -1;
        double left = inner_->advance(dt);
        // The inner action can also end by being stopped, in which case it returns -1; without the
        // isDone check this wrapper would then count as running for good.
        if (left >= 0 || inner_->isDone())
            done_ = true;
        return left;
    }

private:
    std::shared_ptr<Crew> crew_;
};

// The step that starts an action on another node: it takes no time of the timeline. The action
// is started in the timeline's frame and, like any action started during the frame's action pass,
// first advances in the next frame, wherever its node sits in the tree.
class Launch : public FiniteTimeAction {
public:
    // The reference to the node is taken now, so the node must exist when the step is built; it is
    // looked up again only when the step fires.
    Launch(Node* node, Steps::Make make, std::shared_ptr<Crew> crew)
        : FiniteTimeAction(0), node_(node->ref()), make_(std::move(make)), crew_(std::move(crew)) {}
    bool isInstant() const override { return true; }
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        fired_ = false;
    }
    void update(double) override {
        // Fires once per start. When the timeline loops, start clears the flag and the maker is
        // called again for a fresh action.
        if (std::exchange(fired_, true))
            return;
        Node* node = node_.get();
        std::unique_ptr<Action> action = make_ ? make_() : nullptr;
        if (node && action)
            node->runAction(std::make_unique<Tracked>(std::move(action), crew_));
    }

private:
    NodeRef<Node> node_;
    Steps::Make make_;
    std::shared_ptr<Crew> crew_;
    // Set for the rest of the round once the step has fired.
    bool fired_ = false;
};

// A timeline that started actions on other nodes: stopping it stops those still running.
class Chain : public FiniteTimeAction {
public:
    // The duration covers the steps alone. Launched actions may outlast it, and the chain
    // finishing by itself does not stop them.
    Chain(ActionPtr steps, std::shared_ptr<Crew> crew)
        : FiniteTimeAction(steps->duration()), steps_(std::move(steps)), crew_(std::move(crew)) {}
    bool isInstant() const override { return steps_->isInstant(); }
    void start(Node* target) override {
        FiniteTimeAction::start(target);
        steps_->start(target);
    }
    void holdFirstFrame() override { steps_->holdFirstFrame(); }
    void stop() override {
        // The steps go first, then the launched actions. Each pointer in the copy is looked up in
        // the live list before use, because an earlier stop may have destroyed the action it
        // points to.
        steps_->stop();
        // A copy: a stopped action may end others of the crew from its own stop.
        for (Action* action : std::vector<Action*>(crew_->live))
            if (std::find(crew_->live.begin(), crew_->live.end(), action) != crew_->live.end())
                action->stop();
        FiniteTimeAction::stop();
    }
    // Ends the timeline but lets the actions it launched on other nodes run on.
    void stopAlone() override {
        steps_->stop();
        FiniteTimeAction::stop();
    }
    double advance(double dt) override {
        if (done_)
            return -1;
        double left = steps_->advance(dt);
        // A step's function may have stopped this chain during the call; the leftover must then
        // not be passed on as if the chain had finished.
        if (done_)
            return -1;
        if (left >= 0)
            done_ = true;
        return left;
    }
    void update(double t) override { steps_->update(t); }

private:
    ActionPtr steps_;
    std::shared_ptr<Crew> crew_;
};

} // namespace

// Clearing done_ is what lets one action object run again, as the repeating actions need.
void Action::start(Node* target) {
    target_ = target;
    done_ = false;
}

// The hold is cleared here, so holdFirstFrame has an effect only when called after start.
void FiniteTimeAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    hold_ = false;
}

// With a duration of 0.5 s, 0.45 s elapsed and a frame of 0.1 s, this calls update(1) and returns
// about 0.05 s. An instant action uses no time and returns the whole dt, whether held or not.
double FiniteTimeAction::advance(double dt) {
    if (done_)
        return -1;
    if (isInstant()) {
        update(1);
        // update can run game code that stops this action. Returning -1 then keeps a surrounding
        // sequence from treating it as finished and moving on.
        if (done_)
            return -1;
        done_ = true;
        return dt;
    }
    elapsed_ += dt;
    double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
    if (hold_) {
        // Started with leftover time in this frame: show the progress, finish next frame at the
        // earliest.
        hold_ = false;
        update(t);
        return -1;
    }
    // Ten steps of 0.1 add up to slightly less than 1 in floating point; the margin still ends a 1
    // s action on the tenth. Passing exactly 1 puts the node on its target value.
    if (elapsed_ + kEpsilon >= duration_) {
        update(1);
        if (done_)
            return -1;
        done_ = true;
        // Within the margin elapsed_ can lie just below duration_, and a negative result would
        // read as still running.
        return std::max(0.0, elapsed_ - duration_);
    }
    update(t);
    return -1;
}

ActionPtr moveTo(double d, Vec2 p) {
    return std::make_unique<MoveTo>(d, p);
}
ActionPtr moveBy(double d, Vec2 delta) {
    return std::make_unique<MoveBy>(d, delta);
}
ActionPtr bezierTo(double d, Vec2 c1, Vec2 c2, Vec2 end) {
    return std::make_unique<BezierTo>(d, c1, c2, end);
}
ActionPtr scaleTo(double d, float s) {
    return std::make_unique<ScaleTo>(d, s, s);
}
ActionPtr scaleTo(double d, float sx, float sy) {
    return std::make_unique<ScaleTo>(d, sx, sy);
}
ActionPtr rotateTo(double d, float deg) {
    return std::make_unique<RotateTo>(d, deg, false);
}
ActionPtr rotateBy(double d, float deg) {
    return std::make_unique<RotateTo>(d, deg, true);
}
// Fades from the opacity the node has at start, not from 0, so a node that is already opaque shows
// no change.
ActionPtr fadeIn(double d) {
    return std::make_unique<FadeTo>(d, 255);
}
ActionPtr fadeOut(double d) {
    return std::make_unique<FadeTo>(d, 0);
}
ActionPtr fadeTo(double d, uint8_t o) {
    return std::make_unique<FadeTo>(d, o);
}
ActionPtr tintTo(double d, Color3 c) {
    return std::make_unique<TintTo>(d, c);
}
ActionPtr delayTime(double d) {
    return std::make_unique<Delay>(d);
}
ActionPtr callFunc(std::function<void()> f) {
    return std::make_unique<Instant>([f = std::move(f)](Node*) { f(); });
}
ActionPtr show() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(true); });
}
ActionPtr hide() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(false); });
}
ActionPtr place(Vec2 p) {
    return std::make_unique<Instant>([p](Node* n) { n->setPosition(p); });
}
ActionPtr removeSelf() {
    return std::make_unique<Instant>([](Node* n) { n->removeFromParent(); });
}
ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_unique<Sequence>(std::move(steps));
}
ActionPtr together(std::vector<ActionPtr> actions) {
    return std::make_unique<Together>(std::move(actions));
}
ActionPtr repeat(ActionPtr a, int times) {
    return std::make_unique<Repeat>(std::move(a), times);
}
// Returns a plain Action rather than an ActionPtr, so an endless action cannot be put into a
// sequence, group, repeat or easing, which need a duration. Steps::on does accept one.
std::unique_ptr<Action> repeatForever(ActionPtr a) {
    return std::make_unique<RepeatForever>(std::move(a));
}

namespace easing {

double exponentialInOut(double t) {
    // The formula only approaches its ends (at t = 0 it would give about 0.0005), so both are
    // pinned. In between, 0.25 maps to 0.015625 and 0.75 to 0.984375.
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    t *= 2;
    return t < 1 ? 0.5 * std::pow(2.0, 10 * (t - 1)) : 0.5 * (2 - std::pow(2.0, -10 * (t - 1)));
}

// Swings below 0 early and above 1 late, with a strength that fades towards both ends. A period of
// 0 or less is replaced by 0.45, which also keeps the divisions valid.
double elasticInOut(double t, double period) {
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    if (period <= 0)
        period = 0.3 * 1.5;
    // A quarter period of shift makes the sine -1 at the midpoint, so both halves meet at 0.5.
    double s = period / 4;
    t = t * 2 - 1;
    double twoPi = 2 * std::numbers::pi;
    if (t < 0)
        return -0.5 * std::pow(2.0, 10 * t) * std::sin((t - s) * twoPi / period);
    return std::pow(2.0, -10 * t) * std::sin((t - s) * twoPi / period) * 0.5 + 1;
}

static double bounceTime(double t) {
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

// The first half is the bounce mirrored in time and value, the second plays it forwards; each is
// scaled to half height and they meet at 0.5.
double bounceInOut(double t) {
    if (t < 0.5)
        return (1 - bounceTime(1 - t * 2)) * 0.5;
    return bounceTime(t * 2 - 1) * 0.5 + 0.5;
}

double cubicIn(double t) {
    return t * t * t;
}
double cubicOut(double t) {
    t -= 1;
    return t * t * t + 1;
}
// Two half-height cubics that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
double cubicInOut(double t) {
    t *= 2;
    if (t < 1)
        return 0.5 * t * t * t;
    t -= 2;
    return 0.5 * (t * t * t + 2);
}

} // namespace easing

ActionPtr easeExponentialInOut(ActionPtr a) {
    return std::make_unique<Ease>(std::move(a), easing::exponentialInOut);
}
ActionPtr easeElasticInOut(ActionPtr a, float period) {
    return std::make_unique<Ease>(std::move(a),
                                  [period](double t) { return easing::elasticInOut(t, period); });
}
ActionPtr easeBounceInOut(ActionPtr a) {
    return std::make_unique<Ease>(std::move(a), easing::bounceInOut);
}
ActionPtr easeCubicIn(ActionPtr a) {
    return std::make_unique<Ease>(std::move(a), easing::cubicIn);
}
ActionPtr easeCubicOut(ActionPtr a) {
    return std::make_unique<Ease>(std::move(a), easing::cubicOut);
}
ActionPtr easeCubicInOut(ActionPtr a) {
    return std::make_unique<Ease>(std::move(a), easing::cubicInOut);
}

Steps::Steps() : crew_(std::make_shared<Crew>()) {}

Steps& Steps::wait(double seconds) {
    steps_.push_back(delayTime(seconds));
    return *this;
}
Steps& Steps::then(std::function<void()> function) {
    steps_.push_back(callFunc(std::move(function)));
    return *this;
}
Steps& Steps::step(ActionPtr action) {
    steps_.push_back(std::move(action));
    return *this;
}
Steps& Steps::on(Node* node, std::unique_ptr<Action> action) {
    // std::function needs a copyable callable and a unique_ptr is not one, so the action sits in a
    // shared holder. The first call moves it out; with asserts compiled out, a later call yields
    // null and Launch starts nothing.
    auto held = std::make_shared<std::unique_ptr<Action>>(std::move(action));
    return on(node, [held]() -> std::unique_ptr<Action> {
        assert(*held && "an action given as it is starts once; a loop needs a maker");
        return std::move(*held);
    });
}
Steps& Steps::on(Node* node, Make make) {
    assert(node && "a step starts its action on a node");
    steps_.push_back(std::make_unique<Launch>(node, std::move(make), crew_));
    launches_ = true;
    return *this;
}
// Each node gets its own Launch with a copy of the maker, so the maker runs once per node and no
// action is shared between them.
Steps& Steps::together(std::initializer_list<Node*> nodes, const Make& make) {
    for (Node* node : nodes)
        on(node, make);
    return *this;
}
// Empties the builder so that it can be used for another timeline. Without launches the plain
// sequence is enough; with them the crew goes to the chain and the builder takes a new one, so
// stopping one timeline does not stop actions launched by the next.
ActionPtr Steps::build() {
    ActionPtr steps = sequence(std::exchange(steps_, {}));
    if (!std::exchange(launches_, false))
        return steps;
    return std::make_unique<Chain>(std::move(steps),
                                   std::exchange(crew_, std::make_shared<Crew>()));
}

} // namespace hd
