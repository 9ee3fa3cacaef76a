// Scripts for the chore scenes written frame by frame. The runner ticks once for every waited
// frame and once for every touch event, so the builder knows the frame each command lands on and
// a test can place a tap on an exact frame after a scene's `ready` frame. Also: reading `node`
// dumps back by frame, and picture sizes from the generated asset tree.
#pragma once

#include "support/engine_fixture.h"
#include "support/game_fixture.h"
#include "support/scenario_harness.h"

#include "engine/files.h"
#include "engine/math.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chores {

using nlohmann::json;

class Script {
public:
    // The frame the next tick will be; the runner's first tick is frame 1.
    long next() const { return next_; }
    const std::string& text() const { return text_; }

    Script& line(const std::string& command) {
        text_ += command + "\n";
        return *this;
    }
    Script& wait(long frames) {
        EXPECT_GE(frames, 0) << "the script is already past that frame";
        if (frames <= 0)
            return *this;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "wait %.9f", frames / 30.0);
        next_ += frames;
        return line(buffer);
    }
    // Waits until the next tick is `frame`.
    Script& until(long frame) { return wait(frame - next_); }
    // Touch down on the next tick and up on the one after.
    Script& tap(const std::string& point) {
        next_ += 2;
        return line("tap " + point);
    }
    Script& tap(hd::Vec2 p) { return tap(std::to_string(p.x) + " " + std::to_string(p.y)); }
    // A tap whose touch-down is handled in `frame`.
    Script& tapAt(long frame, const std::string& point) { return until(frame).tap(point); }
    Script& tapAt(long frame, hd::Vec2 p) { return until(frame).tap(p); }
    // One touch event each, handled on the next tick.
    Script& down(hd::Vec2 p) { return touch("down", p); }
    Script& move(hd::Vec2 p) { return touch("move", p); }
    Script& up(hd::Vec2 p) { return touch("up", p); }
    Script& down(const std::string& point) { return touch("down", point); }
    // A tap, down, move or up of another finger than the first: two ticks for a tap, one else.
    Script& fingerTouch(int finger, const char* verb, hd::Vec2 p) {
        next_ += std::string(verb) == "tap" ? 1 : 0;
        return touch(verb, coordinates(p) + " finger " + std::to_string(finger));
    }
    // The system takes a finger's touch away, on the next tick.
    Script& cancel() {
        next_ += 1;
        return line("cancel");
    }
    // Down at `from`, `steps` moves along the line (one a tick), up at `to`: steps + 2 ticks.
    Script& drag(hd::Vec2 from, hd::Vec2 to, int steps) {
        next_ += steps + 2;
        return line("drag " + coordinates(from) + " " + coordinates(to) + " " +
                    std::to_string(steps));
    }
    // A drag whose touch-down is handled in `frame`.
    Script& dragAt(long frame, hd::Vec2 from, hd::Vec2 to, int steps) {
        return until(frame).drag(from, to, steps);
    }
    // The application goes to the background; waits there advance no frame of the game.
    Script& background(double seconds) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "wait %.9f", seconds);
        return line("background").line(buffer).line("foreground");
    }
    // The state right after the tick of `frame` (a dump line carries that frame).
    Script& dumpAfter(long frame, const std::string& node = "") {
        until(frame + 1);
        return line(node.empty() ? "dump" : "dump @" + node);
    }
    // A screenshot of the state after the last tick so far.
    Script& screenshot(const std::filesystem::path& file) {
        return line("screenshot " + file.string());
    }
    Script& screenshotAfter(long frame, const std::filesystem::path& file) {
        until(frame + 1);
        return line("screenshot " + file.string());
    }

private:
    static std::string coordinates(hd::Vec2 p) {
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }
    Script& touch(const char* verb, hd::Vec2 p) { return touch(verb, coordinates(p)); }
    Script& touch(const char* verb, const std::string& point) {
        next_ += 1;
        return line(std::string(verb) + " " + point);
    }

    std::string text_;
    long next_ = 1;
};

// Taps, dumps and screenshots placed on frames in any order, written out in frame order.
class Timeline {
public:
    // A tap whose touch-down is handled in `frame`.
    void tap(long frame, const std::string& point) { add(frame, 1, "tap " + point); }
    void tap(long frame, hd::Vec2 p) {
        tap(frame, std::to_string(p.x) + " " + std::to_string(p.y));
    }
    // The state right after the tick of `frame`.
    void dump(long frame, const std::string& node = "") {
        add(frame + 1, 0, node.empty() ? "dump" : "dump @" + node);
    }
    void screenshot(long frame, const std::filesystem::path& file) {
        add(frame + 1, 0, "screenshot " + file.string());
    }
    // Appends everything to a script in frame order; dumps before a tap on the same frame.
    void writeTo(Script& script) const {
        std::vector<Entry> sorted = entries_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return a.before != b.before ? a.before < b.before : a.order < b.order;
        });
        for (const Entry& e : sorted) {
            script.until(e.before);
            if (e.order == 1)
                script.tap(e.command.substr(4));
            else
                script.line(e.command);
        }
    }

private:
    struct Entry {
        long before; // the tick this comes before
        int order;   // 0 looks, 1 touches
        std::string command;
    };
    void add(long before, int order, std::string command) {
        entries_.push_back({before, order, std::move(command)});
    }
    std::vector<Entry> entries_;
};

// A script's reference to a named node, "@NAME". Built by appending: GCC 12 at -O3 reports a
// false -Wrestrict for "literal" + string&&.
inline std::string nodeRef(const std::string& name) {
    return std::string("@").append(name);
}

// A run's name made unique to the test that asks for it: ctest runs every test in its own process,
// several at once, and runs that share a name share a folder.
inline std::string runName(const std::string& base) {
    std::string name = base;
    if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name += std::string(".") + info->test_suite_name() + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
    }
    return name;
}

// Where runScenario keeps a run, so a script can name its screenshots before the run.
inline std::filesystem::path runDir(const std::string& name) {
    return std::filesystem::current_path() / "scenario-runs" / name;
}

// The `node` line of a node dumped after the tick of `frame`.
inline json nodeAfter(const hdtest::ScenarioRun& run, const std::string& name, long frame) {
    for (auto& l : run.ofType("node"))
        if (l.value("name", "") == name && l.value("frame", -1L) == frame)
            return l;
    ADD_FAILURE() << "no dump of " << name << " after frame " << frame;
    return json::object();
}

// The frames of every effect played from a file.
inline std::vector<long> effectFrames(const hdtest::ScenarioRun& run, const std::string& file) {
    std::vector<long> out;
    for (auto& l : run.where("effect", "file", file))
        out.push_back(l["frame"].get<long>());
    return out;
}

// The effects played from `frame` on, as (file, frame) pairs; a looped one is marked " (loop)" and
// a stop of every effect shows as ("stop", frame).
inline std::vector<std::pair<std::string, long>> soundsFrom(const hdtest::ScenarioRun& run,
                                                            long frame) {
    std::vector<std::pair<std::string, long>> out;
    for (auto& l : run.lines) {
        long at = l.value("frame", -1L);
        if (at < frame)
            continue;
        std::string type = l.value("type", "");
        if (type == "effect")
            out.emplace_back(l.value("file", "") + (l.value("loop", false) ? " (loop)" : ""), at);
        else if (type == "stop_effects")
            out.emplace_back("stop", at);
    }
    return out;
}

// A picture's size in pixels, read from the generated asset tree the game uses.
inline hd::Size pictureSize(const std::string& picture) {
    hdtest::useGameAssets();
    auto path = hd::files::resolve(picture);
    EXPECT_TRUE(path) << picture << " is not in the asset tree";
    if (!path)
        return {};
    SDL_Surface* surface = IMG_Load(path->c_str());
    EXPECT_NE(surface, nullptr) << IMG_GetError();
    if (!surface)
        return {};
    hd::Size size{static_cast<float>(surface->w), static_cast<float>(surface->h)};
    SDL_FreeSurface(surface);
    return size;
}

// The mean colour of a design-space box in a screenshot, or nothing if it cannot be read.
struct Colour {
    double r = 0, g = 0, b = 0;
};
class Shot {
public:
    explicit Shot(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
        EXPECT_NE(surface_, nullptr) << "cannot read " << file;
    }
    ~Shot() { SDL_FreeSurface(surface_); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return surface_ != nullptr; }
    // Mean colour of the box with lower-left corner (x, y) in design coordinates.
    Colour mean(double x, double y, double width, double height) const {
        Colour sum;
        int n = 0;
        visit(x, y, width, height, [&](Colour c) {
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            ++n;
        });
        return n > 0 ? Colour{sum.r / n, sum.g / n, sum.b / n} : Colour{};
    }
    // How many of the box's pixels (every second one each way) pass a test.
    template <class Test>
    int count(double x, double y, double width, double height, Test test) const {
        int n = 0;
        visit(x, y, width, height, [&](Colour c) { n += test(c) ? 1 : 0; });
        return n;
    }

private:
    template <class Visit>
    void visit(double x, double y, double width, double height, Visit visit) const {
        for (double px = x; px < x + width; px += 2)
            for (double py = y; py < y + height; py += 2) {
                int sx = static_cast<int>(px * surface_->w / 960);
                int sy = static_cast<int>((640 - py) * surface_->h / 640);
                if (sx < 0 || sy < 0 || sx >= surface_->w || sy >= surface_->h)
                    continue;
                auto* row = static_cast<const uint8_t*>(surface_->pixels) + sy * surface_->pitch;
                uint32_t argb = reinterpret_cast<const uint32_t*>(row)[sx];
                visit(Colour{static_cast<double>((argb >> 16) & 0xff),
                             static_cast<double>((argb >> 8) & 0xff),
                             static_cast<double>(argb & 0xff)});
            }
    }

    SDL_Surface* surface_ = nullptr;
};

// How far apart two colours are (sum of the channel differences).
inline double distance(Colour a, Colour b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// One row of a scene's node table as a dump shows it.
struct NodeRow {
    const char* name;
    const char* picture;
    const char* parent; // "" for the scene's layer
    hd::Vec2 position;  // from the lower-left corner of the parent's picture
    float scale = 1;
    float rotation = 0;
    int opacity = 255;
    bool visible = true; // seen on screen: the node and all its parents shown
};

// Checks every row against the dump taken after `frame`. A child's design position follows from
// its parent's dumped position and scale and the parent's picture size (parents are centred).
inline void expectNodes(const hdtest::ScenarioRun& run, long frame,
                        const std::vector<NodeRow>& rows) {
    auto find = [&](const std::string& name) -> const NodeRow* {
        for (auto& s : rows)
            if (name == s.name)
                return &s;
        return nullptr;
    };
    for (const NodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        json line = nodeAfter(run, row.name, frame);
        if (line.empty())
            continue;
        EXPECT_EQ(line.value("picture", ""), row.picture);
        hd::Vec2 expected = row.position;
        if (const NodeRow* parent = find(row.parent)) {
            json pl = nodeAfter(run, parent->name, frame);
            float worldScale = 1;
            for (const NodeRow* p = parent; p; p = find(p->parent))
                worldScale *= nodeAfter(run, p->name, frame).value("scale_x", 1.0f);
            hd::Size size = pictureSize(parent->picture);
            expected = {pl.value("x", 0.0f) + (row.position.x - size.width / 2) * worldScale,
                        pl.value("y", 0.0f) + (row.position.y - size.height / 2) * worldScale};
        }
        EXPECT_NEAR(line.value("x", -1e9), expected.x, 0.01);
        EXPECT_NEAR(line.value("y", -1e9), expected.y, 0.01);
        EXPECT_NEAR(line.value("scale_x", -1.0), row.scale, 1e-4);
        EXPECT_NEAR(line.value("scale_y", -1.0), row.scale, 1e-4);
        EXPECT_NEAR(line.value("rotation", -1.0), row.rotation, 1e-4);
        EXPECT_EQ(line.value("opacity", -1), row.opacity);
        EXPECT_EQ(line.value("visible", !row.visible), row.visible);
    }
}

} // namespace chores
