// The monkey: the game itself, played by a seeded random player instead of a script.
// Each command is chosen when the one before has run, from what is on screen then:
// taps on named nodes (the frame buttons that walk the scene chain most of all), taps
// anywhere, drags, lone touches, a second finger that comes down, moves and lifts in
// between (a resting palm), the Back key, screenshots and dumps, and waits between.
// It runs through the same runner, exit and teardown as the game, so a crash, a sanitizer
// report, a hang or a long frame shows in its exit status, its stderr or its trace.
//
//   hd-monkey --seed N --events N [--shot FILE] [--memory-every N] [--stay] [any option of the game]
//
// --memory-every N writes a `memory` trace line after every N events (the events stay the same);
// --stay never answers the exit popup's Yes, so a long life is not cut short by quitting.
#include "app/GameApplication.h"
#include "promo/Promotion.h"

#include "engine/app.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/scenario.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Named nodes weighed up, so that the walk keeps moving along the chain of scenes.
double weightOf(const std::string& name, bool stay) {
    if (name == "nextItem" || name == "playButton" || name == "homeItem")
        return 6;
    if (name == "backItem")
        return 2;
    // Quitting ends the life, so it comes now and then rather than at every popup.
    if (name == "yes")
        return stay ? 0 : 0.4;
    return 1;
}

// Every visible named node of the scene the player sees, with its centre.
void collect(hd::Node* node, std::vector<std::pair<std::string, hd::Vec2>>& out) {
    if (!node->isVisibleInTree())
        return;
    if (!node->name().empty()) {
        hd::Rect box =
            hd::transformRect({{0, 0}, node->contentSize()}, node->nodeToWorldTransform());
        hd::Vec2 c = box.center();
        if (c.x >= 0 && c.x <= 960 && c.y >= 0 && c.y <= 640)
            out.emplace_back(node->name(), c);
    }
    for (hd::Node* child : node->sortedChildren())
        collect(child, out);
}

class Monkey {
public:
    Monkey(unsigned seed, long events, std::string shot, long memoryEvery, bool stay)
        : rng_(seed), left_(events), shot_(std::move(shot)), memoryEvery_(memoryEvery),
          stay_(stay) {}

    std::optional<hd::ScriptCommand> next() {
        using Kind = hd::ScriptCommand::Kind;
        if (memoryEvery_ > 0 && count_ > 0 && count_ % memoryEvery_ == 0 && memoryAt_ != count_) {
            memoryAt_ = count_;
            hd::ScriptCommand memory;
            memory.kind = Kind::Memory;
            memory.line = static_cast<int>(count_);
            return memory;
        }
        if (left_-- <= 0)
            return std::nullopt;
        hd::ScriptCommand c;
        c.line = static_cast<int>(++count_);
        int roll = uniform(0, 99);
        if (roll < 40) {
            c.kind = Kind::Tap;
            c.from.position = target();
        } else if (roll < 50) {
            c.kind = Kind::Tap;
            c.from.position = anywhere();
        } else if (roll < 62) {
            c.kind = Kind::Drag;
            c.from.position = roll < 58 ? target() : anywhere();
            c.to.position = anywhere();
            c.steps = uniform(1, 20);
        } else if (roll < 65) {
            Kind lone[] = {Kind::Down, Kind::Move, Kind::Up};
            c.kind = lone[uniform(0, 2)];
            c.from.position = anywhere();
        } else if (roll < 69) {
            c.kind = Kind::Back;
        } else if (roll < 70 && !shot_.empty()) {
            c.kind = Kind::Screenshot;
            c.argument = shot_;
        } else if (roll < 71) {
            c.kind = Kind::Dump;
        } else if (roll < 76) {
            // The second finger stays down over several commands, drags of the first among them.
            c.finger = 2;
            c.from.position = anywhere();
            c.kind = !secondDown_ ? Kind::Down : roll < 73 ? Kind::Move : Kind::Up;
            secondDown_ = c.kind != Kind::Up;
        } else {
            c.kind = Kind::Wait;
            c.seconds = roll < 95 ? uniform(1, 30) / 30.0 : uniform(30, 120) / 30.0;
        }
        return c;
    }

private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    hd::Vec2 anywhere() {
        hd::Vec2 p{static_cast<float>(uniform(0, 960)), static_cast<float>(uniform(0, 640))};
        return stay_ ? awayFromYes(p) : p;
    }

    // A point that staying leaves off the exit popup's Yes: just below its box. The open popup
    // answers a touch there even while Yes is still fading in, so its visibility does not count.
    static hd::Vec2 awayFromYes(hd::Vec2 p) {
        hd::Scene* scene = hd::Director::instance().runningScene();
        hd::Node* yes = scene ? findNamed(scene, "yes") : nullptr;
        if (!yes)
            return p;
        hd::Rect box = hd::transformRect({{0, 0}, yes->contentSize()}, yes->nodeToWorldTransform());
        if (!box.contains(p))
            return p;
        return {p.x, box.origin.y - 4};
    }

    static hd::Node* findNamed(hd::Node* node, const std::string& name) {
        if (node->name() == name)
            return node;
        for (hd::Node* child : node->sortedChildren())
            if (hd::Node* found = findNamed(child, name))
                return found;
        return nullptr;
    }

    // The centre of a named node on screen, a little off it now and then.
    hd::Vec2 target() {
        auto& director = hd::Director::instance();
        hd::Scene* scene = director.inTransition() ? director.nextScene() : director.runningScene();
        std::vector<std::pair<std::string, hd::Vec2>> named;
        if (scene)
            collect(scene, named);
        if (named.empty())
            return anywhere();
        std::vector<double> weights;
        for (auto& [name, centre] : named)
            weights.push_back(weightOf(name, stay_));
        std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
        hd::Vec2 at = named[pick(rng_)].second;
        hd::Vec2 p{at.x + uniform(-8, 8), at.y + uniform(-8, 8)};
        return stay_ ? awayFromYes(p) : p;
    }

    std::mt19937 rng_;
    long left_;
    std::string shot_;
    long memoryEvery_;
    bool stay_;
    long count_ = 0;
    long memoryAt_ = 0; // the event count after which the last memory line was written
    bool secondDown_ = false;
};

bool number(const std::string& text, long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

} // namespace

int main(int argc, char** argv) {
    hd::Engine engine(GameApplication::engineDef());
    long seed = 1, events = 1000, memoryEvery = 0;
    bool stay = false;
    std::string shot;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool takesValue = a == "--seed" || a == "--events" || a == "--shot" || a == "--memory-every";
        if (takesValue && i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return 2;
        }
        if ((a == "--seed" && !number(argv[++i], seed)) ||
            (a == "--events" && !number(argv[++i], events)) ||
            (a == "--memory-every" && !number(argv[++i], memoryEvery))) {
            std::fprintf(stderr, "bad %s %s\n", a.c_str(), argv[i]);
            return 2;
        }
        if (a == "--shot")
            shot = argv[++i];
        else if (a == "--stay")
            stay = true;
        else if (!takesValue)
            rest.push_back(a);
    }
    hd::RunOptions defaults;
    defaults.assets = HD_MONKEY_ASSET_ROOT; // the build's generated tree
    defaults.headless = true;
    std::string error;
    auto options = hd::parseRunOptions(rest, defaults, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!options->feedUrl.empty())
        Promotion::setFeedAddress(options->feedUrl);
    Monkey monkey(static_cast<unsigned>(seed), events, shot, memoryEvery, stay);
    options->script.clear();
    options->scriptSource = [&monkey] { return monkey.next(); };
    helpingDayNativeInit(nullptr);
    return hd::runApplication(*GameApplication::instance(), *options);
}
