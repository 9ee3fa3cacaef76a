// The director: the view (design size and exact-fit mapping), the frame loop
// on a fixed step, the running scene and fade transitions, input delivery and
// the end-of-frame destruction of removed nodes.
#pragma once

#include "engine/input.h"
#include "engine/node.h"
#include "engine/render.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace hd {

enum class ResolutionPolicy { ExactFit };

// The view: a named drawing surface with a design resolution stretched over its frame.
class View {
public:
    // A view whose design size and frame are the engine's design size until set.
    explicit View(std::string name);
    const std::string& name() const { return name_; }
    // Sets the design resolution; exact fit stretches each axis over the frame on its own.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const { return design_; }
    // The frame size in pixels (the window or the screen).
    void setFrameSize(Size pixels) { frame_ = pixels; }
    Size frameSize() const { return frame_; }
    // Visible size and origin in design units: the whole design area under exact fit.
    Size visibleSize() const { return design_; }
    Vec2 visibleOrigin() const { return {}; }
    // A pixel position (origin top-left) in design coordinates (origin bottom-left).
    Vec2 screenToDesign(Vec2 pixel) const;
    // A design position in pixels.
    Vec2 designToScreen(Vec2 design) const;

private:
    std::string name_;
    Size design_;
    Size frame_;
};

class Director {
public:
    // The director of the process's engine.
    static Director& instance();
    // Destroys scenes, listeners and queued work and starts over (tests).
    void reset();

    void setView(std::unique_ptr<View> view) { view_ = std::move(view); }
    // The view, or nullptr before one is created.
    View* view() const { return view_.get(); }
    // The view's design size, or the engine's before there is a view.
    Size visibleSize() const;
    Vec2 visibleOrigin() const { return {}; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }
    // Stops the frame loop (background): no frames, no actions.
    void stopAnimation() { animating_ = false; }
    // Restarts the frame loop (foreground).
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the frame loop for good; the program then exits.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    // Runs the first scene, without a transition.
    void runWithScene(std::unique_ptr<Scene> scene);
    // Replaces the running scene through a fade through black lasting `fadeSeconds`.
    void replaceScene(std::unique_ptr<Scene> scene, double fadeSeconds);
    Scene* runningScene() const { return running_.get(); }
    // The scene fading in, during a transition.
    Scene* nextScene() const { return next_.get(); }
    bool inTransition() const { return next_ != nullptr; }
    // Orders nodes by when they were made or added, for touch priority among equals.
    long nextArrival() { return ++arrival_; }

    EventDispatcher& eventDispatcher() { return dispatcher_; }
    // Queues an input event for the next frame; events during a transition are dropped.
    void queueInput(const InputEvent& event) { input_.push_back(event); }

    // Runs one frame of the fixed step: input, main-thread tasks, actions, updates,
    // transition, end-of-frame destruction. Does nothing while stopped or ended.
    void tick();
    // Game time in seconds and frames run.
    double time() const { return time_; }
    // Whether the frame's actions are being advanced right now.
    bool inActionPass() const { return inActionPass_; }
    long frame() const { return frame_; }
    // Draws the current frame with a backend.
    void draw(RenderBackend& backend);
    // Hands a detached node over for destruction at the end of the frame.
    void destroyLater(std::unique_ptr<Node> node);
    // Destroys everything handed over so far.
    void collectGarbage();

private:
    void finishTransition();
    // The frame interval of the engine's definition.
    static double defaultInterval();
    void collectActive(Node* node, std::vector<Node*>& out);

    std::unique_ptr<View> view_;
    double interval_ = 1.0 / 60;
    bool displayStats_ = false;
    bool animating_ = true;
    bool ended_ = false;
    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> next_;
    double fadeDuration_ = 0;
    double fadeElapsed_ = 0;
    EventDispatcher dispatcher_;
    std::deque<InputEvent> input_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    double time_ = 0;
    long frame_ = 0;
    long arrival_ = 0;
    bool inActionPass_ = false;
};

} // namespace hd
