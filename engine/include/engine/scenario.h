// Scenario scripts: the game's automation interface. A script is lines of
// commands (wait, tap, down, move, up, drag, back, background, foreground,
// screenshot, dump, idle) that feed the same input queue a player's touches go
// through; background and foreground are the application's lifecycle events.
#pragma once

#include "engine/math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hd {

// A point given as coordinates or as the centre of a named node.
struct ScriptPoint {
    Vec2 position;
    std::string node; // non-empty: resolve @node when the command runs
};

struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Down,
        Move,
        Up,
        Drag,
        Back,
        Background,
        Foreground,
        Screenshot,
        Dump,
        Idle
    };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;
    ScriptPoint from, to;
    int steps = 0;
    std::string argument; // file for screenshot, node for dump
};

// Parses a script; on an error returns nothing and says which line in `error`.
std::optional<std::vector<ScriptCommand>> parseScenario(const std::string& text,
                                                        std::string& error);
// The centre of a node's bounding box in design coordinates, found by name in the running scene.
std::optional<Vec2> namedNodeCentre(const std::string& name);
// Writes `node` trace lines for one named node, or for every named node of the running scene.
bool dumpNodes(const std::string& name);

// Sets what `idle` waits for: a probe that says whether network work is still in flight.
void setBusyProbe(std::function<bool()> probe);
// Whether the busy probe reports work in flight (false when none is set).
bool isBusy();

} // namespace hd
