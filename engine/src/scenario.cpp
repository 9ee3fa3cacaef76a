/*
 * Turns script text into a list of commands, writes live input out as such text, and finds the
 * scene nodes that scripts refer to by name. parseScenario goes line by line and gives either the
 * whole list or an error for the first bad line. ScriptRecorder writes the same language: open
 * comes first, then input and lifecycle, then finish. Both directions share one table of key
 * names. Node lookups and dumps use the scene being entered while a transition runs.
 */
#include "engine/scenario.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/textures.h"
#include "engine/trace.h"
#include "engine_parts.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace hd {
namespace {

// A finite number; "inf", "nan" and numbers too large for a double are refused.
bool parseNumber(const std::string& token, double& out) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    // from_chars stops at the first character it cannot use, so ptr must reach the end: "12px"
    // parses as 12 but is refused. A leading plus sign is refused too.
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parseBounded(const std::string& token, double low, double high, double& out) {
    return parseNumber(token, out) && out >= low && out <= high;
}

// Reads one point (X Y or @NAME) from the tokens at `i`.
bool parsePoint(const std::vector<std::string>& tokens, std::size_t& i, ScriptPoint& point) {
    if (i >= tokens.size())
        return false;
    // A lone "@" has no name, so it falls through and fails as a number. Only the name's text is
    // kept here; no node is looked up while parsing.
    if (tokens[i].size() > 1 && tokens[i][0] == '@') {
        point.node = tokens[i].substr(1);
        ++i;
        return true;
    }
    double x, y;
    double limit = kScriptMaxCoordinate;
    if (i + 1 >= tokens.size() || !parseBounded(tokens[i], -limit, limit, x) ||
        !parseBounded(tokens[i + 1], -limit, limit, y))
        return false;
    point.position = {static_cast<float>(x), static_cast<float>(y)};
    i += 2;
    return true;
}

// An optional "finger N" at `i`, the last words of a touch command.
bool parseFinger(const std::vector<std::string>& tokens, std::size_t& i, int& finger) {
    // A missing finger is no error: the caller's value stays. Any other word is left at i, and
    // parseScenario then refuses the line for its unused token.
    if (i >= tokens.size() || tokens[i] != "finger")
        return true;
    double n = 0;
    if (i + 1 >= tokens.size() || !parseBounded(tokens[i + 1], 1, kScriptMaxFinger, n) ||
        n != std::floor(n))
        return false;
    finger = static_cast<int>(n);
    i += 2;
    return true;
}

// The keys and buttons scripts name, one a line; the first name of a key is the one a recording
// writes.
struct NamedKey {
    const char* name;
    bool gamepad;
    KeyCode key;
};
// Lookups go from the top and match the gamepad flag too, which lets "up" stand twice. A keyboard
// Activate is recorded as "space", though "enter" reads as the same key.
constexpr NamedKey kNamedKeys[] = {
    {"escape", false, KeyCode::Back},    {"up", false, KeyCode::Up},
    {"down", false, KeyCode::Down},      {"left", false, KeyCode::Left},
    {"right", false, KeyCode::Right},    {"tab", false, KeyCode::Tab},
    {"space", false, KeyCode::Activate}, {"enter", false, KeyCode::Activate},
    {"f2", false, KeyCode::Scan},        {"b", true, KeyCode::Back},
    {"up", true, KeyCode::Up},           {"down", true, KeyCode::Down},
    {"left", true, KeyCode::Left},       {"right", true, KeyCode::Right},
    {"a", true, KeyCode::Activate},      {"y", true, KeyCode::Scan},
};

// The names a key or button command takes, for its error.
std::string keyNames(bool gamepad) {
    std::string names;
    for (const NamedKey& k : kNamedKeys)
        if (k.gamepad == gamepad)
            names.append(names.empty() ? "" : ", ").append(k.name);
    return names;
}

// What a command takes, for the error that refuses it.
std::string hint(ScriptCommand::Kind kind) {
    using Kind = ScriptCommand::Kind;
    auto number = [](double v) { return std::to_string(static_cast<long>(v)); };
    std::string point =
        "a point is X Y (each within " + number(kScriptMaxCoordinate) + " of 0) or @NAME";
    std::string finger = ", optionally followed by finger N (a whole number from 1 to " +
                         number(kScriptMaxFinger) + ")";
    switch (kind) {
    case Kind::Wait:
    case Kind::Idle:
        return " (seconds from 0 to " + number(kScriptMaxSeconds) + ")";
    case Kind::Tap:
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
        return " (" + point + ")" + finger;
    case Kind::Drag:
        return " (FROM TO STEPS: " + point + ", steps a whole number from 0 to " +
               number(kScriptMaxDragSteps) + ")" + finger;
    case Kind::Cancel:
        return " (no point)" + finger;
    case Kind::Key:
    case Kind::Button:
        return " (NAME, optionally followed by down or up; a name is one of " +
               keyNames(kind == Kind::Button) + ")";
    case Kind::Back:
    case Kind::Background:
    case Kind::Foreground:
    case Kind::Screenshot:
    case Kind::Dump:
    case Kind::Memory:
    case Kind::At:
        break;
    }
    return "";
}

} // namespace

// The first bad line ends the parse, and the commands before it are dropped. Empty text gives an
// empty list, which counts as success.
std::optional<std::vector<ScriptCommand>> parseScenario(const std::string& text,
                                                        std::string& error) {
    std::vector<ScriptCommand> commands;
    // Left in place, the mark would become part of the first word and make it an unknown command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                           : text);
    std::string raw;
    int lineNumber = 0;
    using Kind = ScriptCommand::Kind;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Cuts at the first # even inside a word, so a node name or path that contains one cannot
        // be written in a script.
        if (auto hash = raw.find('#'); hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> tokens;
        // White space includes the carriage return of Windows line ends. There is no quoting, so a
        // path with spaces becomes several tokens.
        for (std::string w; words >> w;)
            tokens.push_back(w);
        if (tokens.empty())
            continue;
        ScriptCommand c;
        c.line = lineNumber;
        // The prefix is taken off and the rest is read as an ordinary command: "at 120 down 10 20"
        // sets the frame to 120 and leaves "down 10 20".
        if (tokens[0] == "at") {
            double frame = 0;
            if (tokens.size() < 2 || !parseNumber(tokens[1], frame) || frame < 1 ||
                frame != std::floor(frame) || frame > 1e15) {
                error = "line " + std::to_string(lineNumber) + ": bad arguments for 'at'";
                return std::nullopt;
            }
            c.frame = static_cast<long>(frame);
            tokens.erase(tokens.begin(), tokens.begin() + 2);
            if (tokens.empty()) {
                // A bare "at N" is a command of its own; ScriptRecorder::finish ends a recording
                // with one.
                c.kind = Kind::At;
                commands.push_back(c);
                continue;
            }
        }
        // This refers into tokens, so it is taken after the prefix is erased, and tokens must not
        // change from here on.
        const std::string& verb = tokens[0];
        // Counts the tokens used so far, the verb being the first. A branch must bring i to
        // tokens.size() for a valid line, or the check after the branches refuses it: "tap 10 20
        // finger 2" takes i from 1 to 3 to 5.
        std::size_t i = 1;
        bool ok = true;
        if (verb == "wait" || verb == "idle") {
            c.kind = verb == "wait" ? Kind::Wait : Kind::Idle;
            ok = tokens.size() == 2 && parseBounded(tokens[1], 0, kScriptMaxSeconds, c.seconds);
            i = tokens.size();
        } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            c.kind = verb == "tap"    ? Kind::Tap
                     : verb == "down" ? Kind::Down
                     : verb == "move" ? Kind::Move
                                      : Kind::Up;
            ok = parsePoint(tokens, i, c.from) && parseFinger(tokens, i, c.finger);
        } else if (verb == "cancel") {
            c.kind = Kind::Cancel;
            ok = parseFinger(tokens, i, c.finger);
        } else if (verb == "drag") {
            c.kind = Kind::Drag;
            double steps = 0;
            // The calls run in word order, as each moves i on for the next: in "drag 0 0 @menu 10"
            // i goes from 1 to 3 to 4, where the steps stand.
            ok = parsePoint(tokens, i, c.from) && parsePoint(tokens, i, c.to) &&
                 i < tokens.size() && parseBounded(tokens[i], 0, kScriptMaxDragSteps, steps) &&
                 steps == std::floor(steps);
            if (ok)
                c.steps = static_cast<int>(steps);
            ++i;
            ok = ok && parseFinger(tokens, i, c.finger);
        } else if (verb == "back") {
            c.kind = Kind::Back;
            // Any other word leaves i at 1, so the line is refused. Plain "back" keeps an empty
            // argument, which bars it from following "at".
            if (tokens.size() == 2 && (tokens[1] == "down" || tokens[1] == "up")) {
                c.argument = tokens[1];
                i = 2;
            }
        } else if (verb == "key" || verb == "button") {
            c.kind = verb == "key" ? Kind::Key : Kind::Button;
            auto key =
                tokens.size() >= 2 ? keyNamed(tokens[1], c.kind == Kind::Button) : std::nullopt;
            ok = key && (tokens.size() == 2 ||
                         (tokens.size() == 3 && (tokens[2] == "down" || tokens[2] == "up")));
            if (ok) {
                c.key = *key;
                c.argument = tokens.size() == 3 ? tokens[2] : "";
            }
            i = tokens.size();
        } else if (verb == "background") {
            c.kind = Kind::Background;
        } else if (verb == "foreground") {
            c.kind = Kind::Foreground;
        } else if (verb == "screenshot") {
            c.kind = Kind::Screenshot;
            ok = tokens.size() == 2;
            if (ok)
                c.argument = tokens[1];
            i = tokens.size();
        } else if (verb == "memory") {
            c.kind = Kind::Memory;
        } else if (verb == "dump") {
            c.kind = Kind::Dump;
            if (tokens.size() == 2 && tokens[1].size() > 1 && tokens[1][0] == '@')
                c.argument = tokens[1].substr(1);
            else
                ok = tokens.size() == 1;
            i = tokens.size();
        } else {
            error = "line " + std::to_string(lineNumber) + ": unknown command '" + verb + "'";
            return std::nullopt;
        }
        if (!ok || i != tokens.size()) {
            error = "line " + std::to_string(lineNumber) + ": bad arguments for '" + verb + "'" +
                    hint(c.kind);
            return std::nullopt;
        }
        // Only single events can share a frame; a tap or a drag spans several.
        bool pressOrRelease =
            (c.kind == Kind::Back || c.kind == Kind::Key || c.kind == Kind::Button) &&
            !c.argument.empty();
        bool single = c.kind == Kind::Down || c.kind == Kind::Move || c.kind == Kind::Up ||
                      c.kind == Kind::Cancel || pressOrRelease || c.kind == Kind::Background ||
                      c.kind == Kind::Foreground;
        // "at 5 key tab down" passes, while "at 5 key tab" is refused because it names no single
        // press or release.
        if (c.frame > 0 && !single) {
            error = "line " + std::to_string(lineNumber) +
                    ": 'at' takes down, move, up, back down, back up, background, foreground, "
                    "cancel, or key or button with down or up";
            return std::nullopt;
        }
        commands.push_back(c);
    }
    return commands;
}

// Closes a recording that finish did not end. finish clears file_, so the file is not closed
// twice.
ScriptRecorder::~ScriptRecorder() {
    if (file_)
        std::fclose(file_);
}

bool ScriptRecorder::open(const std::string& path, std::string& why) {
    file_ = files::openOutput(path, why);
    // With file_ null, the methods that record events write nothing, so callers need not check for
    // a failed open each time.
    if (!file_)
        return false;
    std::fputs("# A recorded session. Replay it with: --headless --script FILE\n", file_);
    std::fflush(file_);
    return true;
}

void ScriptRecorder::line(long frame, const std::string& command) {
    if (!file_)
        return;
    std::fprintf(file_, "at %ld %s\n", frame, command.c_str());
    // Line by line, so a session that ends in a crash keeps what led to it.
    std::fflush(file_);
}

void ScriptRecorder::input(const InputEvent& event, long frame) {
    using Kind = InputEvent::Kind;
    // A float takes at most 15 characters in this format, as in -1.23456789e-38, so two of them
    // with their spaces fit.
    char point[64];
    // Nine significant digits bring every float back unchanged.
    std::snprintf(point, sizeof point, " %.9g %.9g", static_cast<double>(event.location.x),
                  static_cast<double>(event.location.y));
    // The first finger is the one every touch command means unless told otherwise.
    std::string finger;
    if (event.finger != 1)
        finger.append(" finger ").append(std::to_string(event.finger));
    switch (event.kind) {
    case Kind::TouchDown:
        line(frame, std::string("down").append(point).append(finger));
        break;
    case Kind::TouchMove:
        line(frame, std::string("move").append(point).append(finger));
        break;
    case Kind::TouchUp:
        line(frame, std::string("up").append(point).append(finger));
        break;
    case Kind::TouchCancel:
        line(frame, std::string("cancel").append(finger));
        break;
    case Kind::KeyDown:
    case Kind::KeyUp: {
        const char* edge = event.kind == Kind::KeyDown ? " down" : " up";
        // The keyboard's back key has a verb of its own, though the table would name it "escape".
        // The gamepad's goes on to be written as "button b".
        if (event.key == KeyCode::Back && !event.gamepad) {
            line(frame, std::string("back").append(edge));
            break;
        }
        // A key with no name in the table is left out, since a line without a name would make the
        // parser refuse the whole recording.
        std::string name = keyName(event.key, event.gamepad);
        if (!name.empty())
            line(frame, std::string(event.gamepad ? "button " : "key ").append(name).append(edge));
        break;
    }
    }
}

std::optional<KeyCode> keyNamed(const std::string& name, bool gamepad) {
    for (const NamedKey& k : kNamedKeys)
        if (k.gamepad == gamepad && name == k.name)
            return k.key;
    return std::nullopt;
}

std::string keyName(KeyCode key, bool gamepad) {
    for (const NamedKey& k : kNamedKeys)
        if (k.gamepad == gamepad && k.key == key)
            return k.name;
    return "";
}

void ScriptRecorder::lifecycle(bool background, long frame) {
    line(frame, background ? "background" : "foreground");
}

// The closing "at N" keeps the frames that ran after the last event, which the script would
// otherwise not show. No frames means no such line, since the parser refuses "at 0". A second call
// does nothing.
void ScriptRecorder::finish(long frames) {
    if (!file_)
        return;
    if (frames > 0)
        std::fprintf(file_, "at %ld\n", frames);
    std::fclose(file_);
    file_ = nullptr;
}

void setBusyProbe(std::function<bool()> probe) {
    parts().run.busyProbe = std::move(probe);
}
// Without a probe the answer is false. The probe is tested first because calling an empty
// std::function throws.
bool isBusy() {
    auto& probe = parts().run.busyProbe;
    return probe && probe();
}

// During a transition the scene being entered is searched, so a script can name its nodes before
// the change is over. Null means no scene or no such name.
static Node* findNamed(const std::string& name) {
    Director& d = Director::instance();
    Scene* scene = d.inTransition() ? d.nextScene() : d.runningScene();
    if (!scene)
        return nullptr;
    return scene->findByName(name);
}

// The rectangle starts in the node's own space, so a node of 100 by 40 spans 0 to 100 and 0 to 40
// there, and is taken to world space before its centre is read.
std::optional<Vec2> namedNodeCentre(const std::string& name) {
    Node* node = findNamed(name);
    if (!node)
        return std::nullopt;
    return transformRect({{0, 0}, node->contentSize()}, node->nodeToWorldTransform()).center();
}

static void dumpOne(Node* node) {
    // A node's position is relative to its parent, so the parent converts it. A node without a
    // parent has nothing to convert through and reports its position as it is.
    Vec2 world =
        node->parent() ? node->parent()->convertToWorldSpace(node->position()) : node->position();
    auto* sprite = dynamic_cast<Sprite*>(node);
    trace::emit("node", {{"name", node->name()},
                         {"picture", sprite ? sprite->pictureName() : ""},
                         {"x", world.x},
                         {"y", world.y},
                         {"scale_x", node->scaleX()},
                         {"scale_y", node->scaleY()},
                         {"rotation", node->rotation()},
                         {"opacity", node->opacity()},
                         {"visible", node->isVisibleInTree()},
                         {"actions", node->numberOfRunningActions()}});
}

// Nodes without a name print nothing, but their children are still visited. A parent comes out
// before its children, and hidden nodes are included, with "visible" telling them apart.
static void dumpTree(Node* node) {
    if (!node->name().empty())
        dumpOne(node);
    for (Node* child : node->sortedChildren())
        dumpTree(child);
}

// False only when a name was given and not found. An empty name dumps the named nodes of the whole
// tree, and gives true even when there is no scene.
bool dumpNodes(const std::string& name) {
    if (!name.empty()) {
        Node* node = findNamed(name);
        if (!node)
            return false;
        dumpOne(node);
        return true;
    }
    Director& d = Director::instance();
    Scene* scene = d.inTransition() ? d.nextScene() : d.runningScene();
    if (scene)
        dumpTree(scene);
    return true;
}

} // namespace hd
