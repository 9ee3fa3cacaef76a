// The script player: an input source that hands out a scenario script's frames one
// at a time, for any platform's frame loop.
#pragma once

#include "engine/director.h"
#include "engine/input.h"
#include "engine/scenario.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hd {

// One frame's worth of scripted input, or a command that needs no frame.
struct FrameStep {
    std::vector<InputEvent> events;
    bool tick = true;
    std::string screenshot;
    std::optional<std::string> dump;
    bool memory = false;     // write the process's memory to the trace
    double idleSeconds = -1; // >= 0: real-time frames until the network is quiet
    enum class Lifecycle { None, Background, Foreground } lifecycle = Lifecycle::None;
    int line = 0; // the script line it comes from
};

// Hands out a script's frames one at a time. A command becomes frames only as it runs, so a
// long wait, drag or jump to a stamped frame costs no memory, and its node names are looked
// up when it starts. The script stays whole until the run ends, so the memory it takes does
// not shrink under the game's own and a `memory` line shows the game alone.
class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptCommand> commands, ScriptSource more)
        : commands_(std::move(commands)), more_(std::move(more)) {}

    // The next step; an unknown node name fills `error`.
    std::optional<FrameStep> next(std::string& error) {
        for (;;) {
            if (plainFrames_ > 0) {
                --plainFrames_;
                return FrameStep{};
            }
            if (done_ < total_)
                return step(done_++);
            std::optional<ScriptCommand> c;
            if (held_) {
                c = std::move(held_);
                held_.reset();
            } else if (nextCommand_ < commands_.size()) {
                c = commands_[nextCommand_++];
            } else if (more_) {
                c = more_();
            }
            // A stamped frame runs once no more commands are stamped with it.
            if (open_ && (!c || c->frame != openFrame_ || c->kind == ScriptCommand::Kind::At)) {
                if (c)
                    held_ = std::move(*c);
                open_ = false;
                return FrameStep{};
            }
            if (!c || (c->frame > 0 && !schedule(*c, error)) || !start(*c, error))
                return std::nullopt;
        }
    }

private:
    bool resolve(const ScriptPoint& p, Vec2& out, std::string& error) {
        if (p.node.empty()) {
            out = p.position;
            return true;
        }
        auto centre = namedNodeCentre(p.node);
        if (!centre) {
            error = "line " + std::to_string(current_.line) + ": no node named '" + p.node + "'";
            return false;
        }
        out = *centre;
        return true;
    }

    // The frames before a stamped command: up to the one before its frame, or for a bare "at"
    // through that frame.
    bool schedule(const ScriptCommand& c, std::string& error) {
        Director& d = Director::instance();
        bool bare = c.kind == ScriptCommand::Kind::At;
        long before = (bare ? c.frame : c.frame - 1) - d.frame();
        std::string where = "line " + std::to_string(c.line) + ": frame " + std::to_string(c.frame);
        if (before < 0) {
            error = where + " has already run";
            return false;
        }
        if (before > 0 && !d.isAnimating()) {
            error = where + " cannot come while the game is in the background";
            return false;
        }
        plainFrames_ = before;
        if (!bare) {
            open_ = true;
            openFrame_ = c.frame;
        }
        return true;
    }

    // Takes up a command: resolves its points and says how many steps it makes.
    bool start(const ScriptCommand& c, std::string& error) {
        using Kind = ScriptCommand::Kind;
        current_ = c;
        done_ = 0;
        total_ = 1;
        switch (c.kind) {
        case Kind::Wait:
            total_ = std::lround(c.seconds / Director::instance().animationInterval());
            return true;
        case Kind::Tap:
            total_ = 2;
            return resolve(c.from, from_, error);
        case Kind::Back:
        case Kind::Key:
        case Kind::Button:
            total_ = c.argument.empty() ? 2 : 1;
            return true;
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            return resolve(c.from, from_, error);
        case Kind::Cancel:
            return true;
        case Kind::Drag:
            total_ = c.steps + 2L;
            return resolve(c.from, from_, error) && resolve(c.to, to_, error);
        case Kind::Dump:
            if (!c.argument.empty() && !namedNodeCentre(c.argument)) {
                error = "line " + std::to_string(c.line) + ": no node named '" + c.argument + "'";
                return false;
            }
            return true;
        case Kind::At: // its frames were scheduled
            total_ = 0;
            return true;
        case Kind::Idle:
        case Kind::Background:
        case Kind::Foreground:
        case Kind::Screenshot:
        case Kind::Memory:
            return true;
        }
        return false;
    }

    // One event; a command stamped with a frame takes no frame of its own.
    FrameStep event(InputEvent::Kind kind, Vec2 at, KeyCode key = KeyCode::Other,
                    bool gamepad = false) const {
        FrameStep s;
        s.events.push_back({kind, at, key, current_.finger, gamepad});
        s.tick = current_.frame == 0;
        return s;
    }

    // Step i of the current command.
    FrameStep step(long i) const {
        using Kind = ScriptCommand::Kind;
        using E = InputEvent::Kind;
        const ScriptCommand& c = current_;
        FrameStep s;
        switch (c.kind) {
        case Kind::Wait:
        case Kind::At:
            break;
        case Kind::Idle:
            s.tick = false;
            s.idleSeconds = c.seconds;
            break;
        case Kind::Tap:
            s = event(i == 0 ? E::TouchDown : E::TouchUp, from_);
            break;
        case Kind::Down:
            s = event(E::TouchDown, from_);
            break;
        case Kind::Move:
            s = event(E::TouchMove, from_);
            break;
        case Kind::Up:
            s = event(E::TouchUp, from_);
            break;
        case Kind::Cancel:
            s = event(E::TouchCancel, {});
            break;
        case Kind::Drag:
            if (i == 0)
                s = event(E::TouchDown, from_);
            else if (i == total_ - 1)
                s = event(E::TouchUp, to_);
            else
                s = event(E::TouchMove, lerp(from_, to_, static_cast<float>(i) / c.steps));
            break;
        case Kind::Back: {
            bool down = c.argument.empty() ? i == 0 : c.argument == "down";
            s = event(down ? E::KeyDown : E::KeyUp, {}, KeyCode::Back);
            break;
        }
        case Kind::Key:
        case Kind::Button: {
            bool down = c.argument.empty() ? i == 0 : c.argument == "down";
            s = event(down ? E::KeyDown : E::KeyUp, {}, c.key, c.kind == Kind::Button);
            break;
        }
        case Kind::Background:
        case Kind::Foreground:
            s.tick = false;
            s.lifecycle = c.kind == Kind::Background ? FrameStep::Lifecycle::Background
                                                     : FrameStep::Lifecycle::Foreground;
            break;
        case Kind::Screenshot:
            s.tick = false;
            s.screenshot = c.argument;
            break;
        case Kind::Dump:
            s.tick = false;
            s.dump = c.argument;
            break;
        case Kind::Memory:
            s.tick = false;
            s.memory = true;
            break;
        }
        s.line = c.line;
        return s;
    }

    std::vector<ScriptCommand> commands_;
    std::size_t nextCommand_ = 0;
    std::optional<ScriptCommand> held_; // taken ahead of its frame, runs next
    ScriptSource more_;
    ScriptCommand current_;
    Vec2 from_, to_;
    long done_ = 0;
    long total_ = 0;
    long plainFrames_ = 0; // empty frames to run before the current command's own
    bool open_ = false;    // commands stamped with openFrame_ are being gathered
    long openFrame_ = 0;
};

} // namespace hd
