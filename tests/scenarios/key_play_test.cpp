// Every scene's golden path played without a touch: with the keyboard alone, with a gamepad
// alone and with one switch while the highlight scans. Each run is planned from the touch run
// of the same golden path (which stops the ring offers, and when), and must then tell the same
// story: the same sounds, scenes and stored flags on the same frames, counted from the press
// that stands for each touch. The keyboard runs also show that the ring stands out from the
// pictures under it at every stop a child presses.
#include "chore_test.h"
#include "golden_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using chores::json;
using chores::Script;

enum class Means { Keyboard, Gamepad, Switch };

struct Case {
    chores::golden::ChainScene scene;
    Means means;
};

void PrintTo(const Case& c, std::ostream* os) {
    const char* means[] = {"keyboard", "gamepad", "switch"};
    *os << c.scene.name << "/" << means[static_cast<int>(c.means)];
}

// The switch runs scan every 3 frames.
constexpr double kScanSeconds = 0.1;
constexpr long kScanFrames = 3;
// Frames run after the last touch, for what the scene does at its end.
constexpr long kTail = 90;

// One event of a golden path: the frame its touch is handled in and where.
struct TouchEvent {
    long frame;
    std::string verb;  // down, move or up
    std::string point; // "@NAME" or "X Y"
};

// A golden path's script read back into its touch events, counting frames the way the script
// builder does: a wait of its frames, one frame for every touch event.
std::vector<TouchEvent> touchEvents(const std::string& text) {
    std::vector<TouchEvent> out;
    long next = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        std::vector<std::string> w;
        for (std::size_t p = 0; p < line.size();) {
            std::size_t q = line.find(' ', p);
            if (q == std::string::npos)
                q = line.size();
            if (q > p)
                w.push_back(line.substr(p, q - p));
            p = q + 1;
        }
        if (w.empty())
            continue;
        auto pointAt = [&w](std::size_t i) {
            return w[i][0] == '@' ? w[i] : w[i] + " " + w[i + 1];
        };
        if (w[0] == "wait") {
            next += std::lround(std::stod(w[1]) * 30);
        } else if (w[0] == "tap") {
            out.push_back({next, "down", pointAt(1)});
            out.push_back({next + 1, "up", pointAt(1)});
            next += 2;
        } else if (w[0] == "down" || w[0] == "move" || w[0] == "up") {
            out.push_back({next++, w[0], pointAt(1)});
        } else if (w[0] == "drag") {
            hd::Vec2 a{std::stof(w[1]), std::stof(w[2])}, b{std::stof(w[3]), std::stof(w[4])};
            int steps = std::stoi(w[5]);
            out.push_back({next++, "down", w[1] + " " + w[2]});
            for (int i = 1; i <= steps; ++i) {
                hd::Vec2 p = hd::lerp(a, b, static_cast<float>(i) / steps);
                out.push_back({next++, "move", std::to_string(p.x) + " " + std::to_string(p.y)});
            }
            out.push_back({next++, "up", w[3] + " " + w[4]});
        } else {
            ADD_FAILURE() << "a golden path line this test cannot read: " << line;
        }
    }
    return out;
}

// A touch of the golden path: a tap, or a drag whose moves the ring plays itself.
struct Gesture {
    long frame; // the down
    std::string point;
    bool drag = false;
};

std::vector<Gesture> gestures(const std::vector<TouchEvent>& events) {
    std::vector<Gesture> out;
    for (const TouchEvent& e : events) {
        if (e.verb == "down")
            out.push_back({e.frame, e.point});
        else if (e.verb == "move" && !out.empty())
            out.back().drag = true;
    }
    return out;
}

// The stops the ring offered, as the touch run traced them.
struct Stops {
    long frame;
    std::vector<std::string> names;
    std::vector<std::vector<double>> boxes;
};

std::vector<Stops> stopsOf(const hdtest::ScenarioRun& run) {
    std::vector<Stops> out;
    for (const json& l : run.ofType("ring"))
        out.push_back({l["frame"].get<long>(), l["stops"].get<std::vector<std::string>>(),
                       l["boxes"].get<std::vector<std::vector<double>>>()});
    return out;
}

// The stops in effect when the input of `frame` is handled: the last change before it.
const Stops* stopsBefore(const std::vector<Stops>& all, long frame) {
    const Stops* found = nullptr;
    for (const Stops& s : all)
        if (s.frame < frame)
            found = &s;
    return found;
}

// Which stop a touch lands on: the named one, or the first whose box holds the point.
long stopIndex(const Stops& stops, const std::string& point) {
    if (point[0] == '@') {
        auto it = std::find(stops.names.begin(), stops.names.end(), point.substr(1));
        return it == stops.names.end() ? -1 : it - stops.names.begin();
    }
    double x = 0, y = 0;
    std::sscanf(point.c_str(), "%lf %lf", &x, &y);
    for (std::size_t i = 0; i < stops.boxes.size(); ++i) {
        const auto& b = stops.boxes[i];
        if (x >= b[0] && x <= b[0] + b[2] && y >= b[1] && y <= b[1] + b[3])
            return static_cast<long>(i);
    }
    return -1;
}

// A press (and, apart from it, a release) of one key or button in a frame of its own.
std::string at(long frame, const std::string& command) {
    return "at " + std::to_string(frame) + " " + command;
}

// A screenshot of both runs with the ring on a stop.
struct ShotAt {
    long frame; // after this one
    std::string stop;
    std::vector<double> box;
};

// The key run of a golden path, and what it is meant to do.
struct Plan {
    Script script;
    std::vector<std::string> pressed;               // the stop each press is meant for
    std::vector<std::pair<long, long>> pressFrames; // touch frame, key frame of each gesture
    std::vector<ShotAt> shots;
    long end = 0; // the key run's last frame
};

class KeyPlay : public ::testing::TestWithParam<Case> {
protected:
    std::string scene() const { return GetParam().scene.name; }

    // The golden path as stamped touch events, with screenshots after the given frames.
    Script touchScript(const std::vector<TouchEvent>& events, const std::vector<ShotAt>& shots,
                       long end) const {
        Script s;
        auto shot = shots.begin();
        for (const TouchEvent& e : events) {
            for (; shot != shots.end() && shot->frame < e.frame; ++shot)
                s.line("at " + std::to_string(shot->frame))
                    .screenshot(shotFile("touch", shot->frame));
            // A stamped command finds its node when it is taken up: only after the frame before.
            if (e.frame > 1)
                s.line("at " + std::to_string(e.frame - 1));
            s.line(at(e.frame, e.verb + " " + e.point));
        }
        s.line("at " + std::to_string(end));
        return s;
    }

    std::filesystem::path shotFile(const std::string& run, long frame) const {
        return chores::runDir("key-play-shots") / scene() /
               (run + "-" + std::to_string(frame) + ".png");
    }

    Plan plan(const std::vector<Gesture>& touches, const std::vector<Stops>& stops,
              long touchEnd) const {
        Means means = GetParam().means;
        const std::string next = means == Means::Gamepad ? "button right" : "key tab";
        const std::string press = means == Means::Gamepad ? "button a" : "key space";
        Plan p;
        long shift = 0;
        bool shown = means == Means::Switch;
        long lastPress = -1, lastIndex = 0;
        for (const Gesture& g : touches) {
            const Stops* now = stopsBefore(stops, g.frame);
            EXPECT_NE(now, nullptr) << "no stops before the touch at " << g.frame;
            if (!now)
                return p;
            long index = stopIndex(*now, g.point);
            EXPECT_GE(index, 0) << "the ring cannot reach " << g.point << " at " << g.frame
                                << " (stops of frame " << now->frame << ": "
                                << ::testing::PrintToString(now->names) << ")";
            if (index < 0)
                return p;
            long key = g.frame + shift;
            if (means == Means::Switch) {
                // Wait for the scan to reach the stop: it starts again from the first stop in
                // the frame the stops change, and from where it stands in the frame of a press,
                // and steps on every kScanFrames frames after.
                long from = now->frame + shift, base = 0;
                if (lastPress > from)
                    from = lastPress, base = lastIndex;
                auto n = static_cast<long>(now->names.size());
                while ((base + (key - from) / kScanFrames) % n != index)
                    ++key;
                shift = key - g.frame;
            } else {
                // The moves come a frame before the press when the stops stay put that long, so
                // the ring can be shot where it stands.
                bool settled = now->frame < g.frame - 1;
                long navigate = settled ? key - 1 : key;
                if (!shown) {
                    p.script.line(at(navigate, next + " down")).line(at(navigate, next + " up"));
                    shown = true;
                }
                for (long i = 0; i < index; ++i)
                    p.script.line(at(navigate, next + " down")).line(at(navigate, next + " up"));
                if (settled && means == Means::Keyboard) {
                    p.script.line("at " + std::to_string(navigate))
                        .screenshot(shotFile("key", navigate));
                    p.shots.push_back({navigate, now->names[static_cast<std::size_t>(index)],
                                       now->boxes[static_cast<std::size_t>(index)]});
                }
            }
            p.script.line(at(key, press + " down")).line(at(key + 1, press + " up"));
            if (g.drag)
                p.script.line(at(key + 1, press + " down")).line(at(key + 2, press + " up"));
            p.pressed.push_back(now->names[static_cast<std::size_t>(index)]);
            if (g.drag)
                p.pressed.push_back("");
            p.pressFrames.push_back({g.frame, key});
            lastPress = g.drag ? key + 1 : key;
            lastIndex = g.drag ? 0 : index;
        }
        p.end = touchEnd + shift;
        p.script.line("at " + std::to_string(p.end));
        return p;
    }

    // A run's story: every line but the log's and the ring's, each at the frame of the golden
    // path it stands for, counted from the press of the touch it follows.
    static std::vector<std::string> story(const hdtest::ScenarioRun& run,
                                          const std::vector<std::pair<long, long>>& presses,
                                          bool keyRun) {
        std::vector<std::string> out;
        for (json l : run.lines) {
            std::string type = l.value("type", "");
            if (type == "log" || type == "ring" || type == "ring_press" || type == "end")
                continue;
            long frame = l.value("frame", 0L);
            long mapped = frame;
            for (auto [touch, key] : presses)
                if (frame >= (keyRun ? key : touch))
                    mapped = frame - (keyRun ? key - touch : 0);
            l.erase("t");
            l["frame"] = mapped;
            out.push_back(l.dump());
        }
        return out;
    }
};

// WCAG's relative luminance of an sRGB colour and the contrast of two of them.
double luminance(uint32_t argb) {
    auto channel = [](uint32_t v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xff) + 0.7152 * channel((argb >> 8) & 0xff) +
           0.0722 * channel(argb & 0xff);
}
double contrast(uint32_t a, uint32_t b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Pixels {
    explicit Pixels(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Pixels() { SDL_FreeSurface(surface); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    uint32_t at(int x, int y) const {
        auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    SDL_Surface* surface = nullptr;
};

// How the ring looks over a stop: how many pixels it changed around the box, and how many of
// them stand out at 3:1 or more from what the same pixel shows without the ring.
struct RingLook {
    int changed = 0;
    int standingOut = 0;
};

RingLook ringOver(const Pixels& with, const Pixels& without, const std::vector<double>& box) {
    RingLook look;
    constexpr int kAround = 30; // the ring lies within this much of the box
    int h = with.surface->h;
    for (int y = std::max(0, static_cast<int>(h - box[1] - box[3]) - kAround);
         y < std::min(h, static_cast<int>(h - box[1]) + kAround); ++y)
        for (int x = std::max(0, static_cast<int>(box[0]) - kAround);
             x < std::min(with.surface->w, static_cast<int>(box[0] + box[2]) + kAround); ++x) {
            uint32_t a = with.at(x, y), b = without.at(x, y);
            if (a == b)
                continue;
            ++look.changed;
            look.standingOut += contrast(a, b) >= 3 ? 1 : 0;
        }
    return look;
}

TEST_P(KeyPlay, GoldenPathCompletesWithoutATouchAndTellsTheSameStory) {
    long ready = chores::readyFrame(scene());
    Script golden;
    GetParam().scene.golden(golden, ready);
    auto events = touchEvents(golden.text());
    ASSERT_FALSE(events.empty());
    long touchEnd = events.back().frame + kTail;

    // The touch run first, for the stops; then again with screenshots where the key run shoots.
    auto touch =
        chores::playIn(scene(), scene() + "-key-play-stops", touchScript(events, {}, touchEnd));
    ASSERT_EQ(touch.status, 0);
    auto stops = stopsOf(touch);
    Plan p = plan(gestures(events), stops, touchEnd);
    ASSERT_FALSE(p.pressed.empty());
    if (!p.shots.empty()) {
        std::filesystem::create_directories(shotFile("touch", 0).parent_path());
        touch = chores::playIn(scene(), scene() + "-key-play-touch",
                               touchScript(events, p.shots, touchEnd));
        ASSERT_EQ(touch.status, 0);
    }

    hdtest::ScenarioOptions options;
    if (GetParam().means == Means::Switch)
        options.extraArgs = {"--scan", std::to_string(kScanSeconds)};
    auto keys = chores::playIn(scene(), scene() + "-key-play", p.script, options);
    ASSERT_EQ(keys.status, 0);
    EXPECT_EQ(keys.readyFrame(scene()), ready);

    // Every press landed where it was meant to; the drop of a drag lands on its destination.
    auto presses = keys.ofType("ring_press");
    ASSERT_EQ(presses.size(), p.pressed.size());
    for (std::size_t i = 0; i < presses.size(); ++i) {
        if (!p.pressed[i].empty()) {
            EXPECT_EQ(presses[i]["name"], p.pressed[i]) << "press " << i;
        }
    }
    auto told = story(keys, p.pressFrames, true);
    auto expected = story(touch, p.pressFrames, false);
    EXPECT_EQ(told, expected);

    for (const ShotAt& shot : p.shots) {
        Pixels with(shotFile("key", shot.frame)), without(shotFile("touch", shot.frame));
        ASSERT_TRUE(with.surface && without.surface) << "no screenshots after " << shot.frame;
        // Things slide and pulse after the stops are traced: the ring stands where the press
        // that follows the shot lands, in the frame after it.
        auto press = std::find_if(presses.begin(), presses.end(), [&shot](const json& l) {
            return l["frame"] == shot.frame + 1 && l["name"] == shot.stop;
        });
        ASSERT_NE(press, presses.end()) << "no press of " << shot.stop << " after " << shot.frame;
        std::vector<double> box = shot.box;
        box[0] = (*press)["x"].get<double>() - box[2] / 2;
        box[1] = (*press)["y"].get<double>() - box[3] / 2;
        RingLook look = ringOver(with, without, box);
        double perimeter = 2 * (shot.box[2] + shot.box[3]);
        // Two bands of 5 pixels all the way round, less what the screen's edge cuts off.
        EXPECT_GE(look.changed, perimeter * 5)
            << shot.stop << " after " << shot.frame << ": the ring is faint around "
            << ::testing::PrintToString(box);
        EXPECT_GE(look.standingOut, look.changed * 45 / 100)
            << shot.stop << " after " << shot.frame << ": the ring does not stand out";
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& scene : chores::golden::speakingScenes())
        for (Means m : {Means::Keyboard, Means::Gamepad, Means::Switch})
            out.push_back({scene, m});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const char* means[] = {"Keyboard", "Gamepad", "Switch"};
    return std::string(info.param.scene.name) + means[static_cast<int>(info.param.means)];
}

INSTANTIATE_TEST_SUITE_P(EveryScene, KeyPlay, ::testing::ValuesIn(cases()), caseName);

} // namespace
