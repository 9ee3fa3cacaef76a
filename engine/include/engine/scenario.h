// Scenario scripts: the game's automation interface. A script is lines of
// commands (wait, tap, down, move, up, drag, cancel, back, key, button, background,
// foreground, screenshot, dump, memory, idle, at) that feed the same input queue a player's
// touches go through; background and foreground are the application's lifecycle events.
// A recorder writes what a player does as such a script, each line stamped with
// its frame ("at FRAME down X Y"), so that a replay repeats the session frame
// for frame.
#pragma once

#include "engine/input.h"
#include "engine/math.h"

#include <cstdio>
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
        Cancel, // the system takes the touch away
        Back,
        Key,    // a keyboard key: "key NAME", or "key NAME down|up"
        Button, // a gamepad button: "button NAME", or "button NAME down|up"
        Background,
        Foreground,
        Screenshot,
        Dump,
        Memory, // a trace line with the process's memory now and its peak since the last
        Idle,
        At // bare "at FRAME": frames run until FRAME has run
    };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;
    ScriptPoint from, to;
    int steps = 0;
    int finger = 1; // of a touch command ("... finger N")
    std::string
        argument; // file for screenshot, node for dump, "down" or "up" for back, key, button
    KeyCode key = KeyCode::Other; // of a key or button command
    // > 0: the frame this command happens in ("at FRAME COMMAND"); such a command takes no frame
    // of its own, and every command stamped with one frame happens in that frame, in order.
    long frame = 0;
};

// The most a script may ask for: longer waits, longer drags or points further out are
// taken for mistakes rather than run.
constexpr double kScriptMaxSeconds = 24 * 60 * 60;
constexpr int kScriptMaxDragSteps = 100000;
constexpr double kScriptMaxCoordinate = 100000;
constexpr int kScriptMaxFinger = 100;

// Gives further commands one at a time, as each is needed; nothing means the script ends.
using ScriptSource = std::function<std::optional<ScriptCommand>()>;

// Parses a script (a leading UTF-8 byte-order mark is skipped); on an error returns nothing
// and says which line in `error`.
std::optional<std::vector<ScriptCommand>> parseScenario(const std::string& text,
                                                        std::string& error);
// The centre of a node's bounding box in design coordinates, found by name in the running scene.
std::optional<Vec2> namedNodeCentre(const std::string& name);
// Writes `node` trace lines for one named node, or for every named node of the running scene.
bool dumpNodes(const std::string& name);

// The key a script's "key NAME" (or, for a gamepad, "button NAME") names, if any.
std::optional<KeyCode> keyNamed(const std::string& name, bool gamepad);
// The name a recording gives a key or a button; empty for one that is not recorded.
std::string keyName(KeyCode key, bool gamepad);

// Writes what the player does (touches, the Back key, background and foreground) as a script
// of frame-stamped lines that --script replays frame for frame.
class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // Starts a recording; false, with the reason in `why`, if the file cannot be written or is
    // no regular file.
    bool open(const std::string& path, std::string& why);
    // An input event handled in `frame` (keys the game does not know are not recorded).
    void input(const InputEvent& event, long frame);
    // A lifecycle event before `frame` runs.
    void lifecycle(bool background, long frame);
    // Ends the recording after `frames` frames and closes the file.
    void finish(long frames);

private:
    void line(long frame, const std::string& command);
    std::FILE* file_ = nullptr;
};

// Sets what `idle` waits for: a probe that says whether network work is still in flight.
void setBusyProbe(std::function<bool()> probe);
// Whether the busy probe reports work in flight (false when none is set).
bool isBusy();

} // namespace hd
