/*
 * Runs the scene life cycle and the frame step, and maps between screen pixels and design
 * coordinates. A tick dispatches input, drains the task queue, advances actions and updates over
 * the live nodes, moves a transition on, and last destroys what was retired. During a transition
 * both scenes are entered and ticked, while draw shows one of them under a fade. Retired scenes
 * and nodes wait in graveyard_, so code still running inside them stays valid until
 * collectGarbage.
 */
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tasks.h"
#include "engine/textures.h"
#include "engine/trace.h"

#include <typeinfo>

#include <cxxabi.h>

namespace hd {

View::View(std::string name)
    : name_(std::move(name)), design_(Engine::current().def().designSize), frame_(design_) {}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    design_ = {width, height};
}

// Screen y grows downwards and design y upwards, hence the flip. With a 1280x720 design on a
// 2560x1440 frame, pixel (200, 100) becomes (100, 670).
Vec2 View::screenToDesign(Vec2 pixel) const {
    // A frame without size yet gives scale 1 instead of a division by zero.
    float sx = frame_.width > 0 ? design_.width / frame_.width : 1;
    float sy = frame_.height > 0 ? design_.height / frame_.height : 1;
    return {pixel.x * sx, design_.height - pixel.y * sy};
}

Vec2 View::designToScreen(Vec2 design) const {
    float sx = design_.width > 0 ? frame_.width / design_.width : 1;
    float sy = design_.height > 0 ? frame_.height / design_.height : 1;
    return {design.x * sx, (design_.height - design.y) * sy};
}

Director& Director::instance() {
    return Engine::current().director();
}

Size Director::visibleSize() const {
    return view_ ? view_->visibleSize() : Engine::current().def().designSize;
}

double Director::defaultInterval() {
    double fps = Engine::current().def().framesPerSecond;
    return fps > 0 ? 1.0 / fps : 1.0 / 60;
}

namespace {

// The class name of a scene's first layer, as the trace reports it.
std::string sceneName(Scene* scene) {
    if (!scene)
        return "";
    Node* subject =
        scene->children().empty() ? static_cast<Node*>(scene) : scene->children().front().get();
    // The demangled name is a malloc'ed buffer that the caller must free; on failure it is null,
    // which free accepts, and the mangled name is used.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*subject).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*subject).name();
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

void traceScene(Scene* scene, const char* phase) {
    if (trace::active())
        trace::emit("scene", {{"name", sceneName(scene)}, {"phase", phase}});
}

} // namespace

void Director::reset() {
    // Scenes go first: their nodes unregister listeners as they are destroyed.
    if (running_) {
        running_->stopAllActionsRecursive();
        graveyard_.push_back(std::move(running_));
    }
    if (next_)
        graveyard_.push_back(std::move(next_));
    // Destroys the scenes while the dispatcher still has their listeners; only then are the
    // remaining ones dropped.
    collectGarbage();
    dispatcher_.removeAllListeners();
    input_.clear();
    mainTaskQueue().drain();
    textureCache().removeAll();
    view_.reset();
    interval_ = defaultInterval();
    displayStats_ = false;
    animating_ = true;
    ended_ = false;
    time_ = 0;
    frame_ = 0;
    fadeDuration_ = fadeElapsed_ = 0;
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (running_)
        graveyard_.push_back(std::move(running_));
    running_ = std::move(scene);
    traceScene(running_.get(), "enter");
    running_->onEnterRecursive();
    running_->onEnterTransitionDidFinish();
    traceScene(running_.get(), "ready");
}

// The new scene is entered at once but becomes running_ only in finishTransition, at the end of a
// tick even when the fade is zero.
void Director::replaceScene(std::unique_ptr<Scene> scene, double fadeSeconds) {
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    if (next_) {
        HD_LOGW("director", "scene replaced during a transition; the earlier one finishes at once");
        // next_ holds one scene, so the earlier newcomer is promoted to running_ and the new fade
        // starts from it.
        finishTransition();
    }
    next_ = std::move(scene);
    fadeDuration_ = fadeSeconds > 0 ? fadeSeconds : 0;
    fadeElapsed_ = 0;
    traceScene(next_.get(), "enter");
    next_->onEnterRecursive();
    input_.clear();
}

// Needs next_ to be set. Both pointers change before any hook runs, so a replaceScene called from
// a hook starts a fresh transition.
void Director::finishTransition() {
    std::unique_ptr<Scene> old = std::move(running_);
    running_ = std::move(next_);
    if (old) {
        old->onExitRecursive();
        old->stopAllActionsRecursive();
        graveyard_.push_back(std::move(old));
    }
    running_->onEnterTransitionDidFinish();
    traceScene(running_.get(), "ready");
}

void Director::collectActive(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (auto& child : node->children())
        collectActive(child.get(), out);
}

void Director::tick() {
    if (!animating_ || ended_)
        return;
    ++frame_;
    time_ += interval_;
    trace::setClock(time_, frame_);

    // Input first, so a tap handled in this frame starts actions that advance in it.
    while (!input_.empty()) {
        // Copied and popped before dispatch, because a handler that calls replaceScene clears the
        // queue. Events met during a transition are dropped.
        InputEvent event = input_.front();
        input_.pop_front();
        if (!next_ && running_)
            dispatcher_.dispatch(event, running_.get());
    }
    mainTaskQueue().drain();

    // A snapshot, parents before children, lets call-backs change the tree during the loops; nodes
    // they add wait for the next tick.
    std::vector<Node*> active;
    if (running_)
        collectActive(running_.get(), active);
    if (next_)
        collectActive(next_.get(), active);
    // Nodes removed by an earlier node's call-back are detached but not yet destroyed.
    inActionPass_ = true;
    for (Node* node : active)
        if (node->isRunning())
            node->advanceActions(interval_);
    inActionPass_ = false;
    for (Node* node : active)
        if (node->isRunning() && node->wantsUpdate())
            node->update(static_cast<float>(interval_));

    if (next_) {
        fadeElapsed_ += interval_;
        // The tolerance absorbs rounding: thirty steps of 1/60 may sum to just under 0.5 and would
        // cost an extra frame.
        if (fadeElapsed_ + 1e-7 >= fadeDuration_)
            finishTransition();
    }
    collectGarbage();
}

// The old scene darkens over the first half and the new one clears over the second. For a 1 s
// fade, 0.25 s and 0.75 s both give 127, and 0.5 s shows the new scene at 255.
void Director::draw(RenderBackend& backend) {
    RenderQueue queue;
    uint8_t fade = 0;
    Scene* shown = running_.get();
    if (next_ && fadeDuration_ > 0) {
        double half = fadeDuration_ / 2;
        double t = fadeElapsed_;
        if (t < half) {
            fade = static_cast<uint8_t>(255 * (t / half));
        } else {
            shown = next_.get();
            fade = static_cast<uint8_t>(255 * std::max(0.0, 1 - (t - half) / half));
        }
    }
    if (shown)
        shown->visit(queue, Affine{});
    backend.drawFrame(queue, fade);
}

void Director::destroyLater(std::unique_ptr<Node> node) {
    graveyard_.push_back(std::move(node));
}

void Director::collectGarbage() {
    // Destructors may remove further nodes; keep going until nothing is left.
    while (!graveyard_.empty()) {
        // Destructors that call destroyLater append to graveyard_, not to the batch being
        // destroyed.
        auto batch = std::move(graveyard_);
        graveyard_.clear();
        batch.clear();
    }
}

} // namespace hd
