#include "engine/scenario.h"

#include "engine/director.h"
#include "engine/textures.h"
#include "engine/trace.h"

#include <charconv>
#include <sstream>

namespace hd {
namespace {

bool parseNumber(const std::string& token, double& out) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// Reads one point (X Y or @NAME) from the tokens at `i`.
bool parsePoint(const std::vector<std::string>& tokens, std::size_t& i, ScriptPoint& point) {
    if (i >= tokens.size())
        return false;
    if (tokens[i].size() > 1 && tokens[i][0] == '@') {
        point.node = tokens[i].substr(1);
        ++i;
        return true;
    }
    double x, y;
    if (i + 1 >= tokens.size() || !parseNumber(tokens[i], x) || !parseNumber(tokens[i + 1], y))
        return false;
    point.position = {static_cast<float>(x), static_cast<float>(y)};
    i += 2;
    return true;
}

} // namespace

std::optional<std::vector<ScriptCommand>> parseScenario(const std::string& text,
                                                        std::string& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    using Kind = ScriptCommand::Kind;
    while (std::getline(in, raw)) {
        ++lineNumber;
        if (auto hash = raw.find('#'); hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;)
            tokens.push_back(w);
        if (tokens.empty())
            continue;
        ScriptCommand c;
        c.line = lineNumber;
        const std::string& verb = tokens[0];
        std::size_t i = 1;
        bool ok = true;
        if (verb == "wait" || verb == "idle") {
            c.kind = verb == "wait" ? Kind::Wait : Kind::Idle;
            ok = tokens.size() == 2 && parseNumber(tokens[1], c.seconds) && c.seconds >= 0;
            i = tokens.size();
        } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            c.kind = verb == "tap"    ? Kind::Tap
                     : verb == "down" ? Kind::Down
                     : verb == "move" ? Kind::Move
                                      : Kind::Up;
            ok = parsePoint(tokens, i, c.from);
        } else if (verb == "drag") {
            c.kind = Kind::Drag;
            double steps = 0;
            ok = parsePoint(tokens, i, c.from) && parsePoint(tokens, i, c.to) &&
                 i < tokens.size() && parseNumber(tokens[i], steps) && steps >= 0 &&
                 steps == static_cast<int>(steps);
            c.steps = static_cast<int>(steps);
            ++i;
        } else if (verb == "back") {
            c.kind = Kind::Back;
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
            error = "line " + std::to_string(lineNumber) + ": bad arguments for '" + verb + "'";
            return std::nullopt;
        }
        commands.push_back(c);
    }
    return commands;
}

namespace {
std::function<bool()> g_busyProbe;
} // namespace

void setBusyProbe(std::function<bool()> probe) {
    g_busyProbe = std::move(probe);
}
bool isBusy() {
    return g_busyProbe && g_busyProbe();
}

static Node* findNamed(const std::string& name) {
    Director& d = Director::instance();
    Scene* scene = d.inTransition() ? d.nextScene() : d.runningScene();
    if (!scene)
        return nullptr;
    return scene->findByName(name);
}

std::optional<Vec2> namedNodeCentre(const std::string& name) {
    Node* node = findNamed(name);
    if (!node)
        return std::nullopt;
    return transformRect({{0, 0}, node->contentSize()}, node->nodeToWorldTransform()).center();
}

static void dumpOne(Node* node) {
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

static void dumpTree(Node* node) {
    if (!node->name().empty())
        dumpOne(node);
    for (Node* child : node->sortedChildren())
        dumpTree(child);
}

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
