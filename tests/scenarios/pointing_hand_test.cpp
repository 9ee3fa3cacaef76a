// The pointing hand, in every scene that shows it, played along the golden path: wherever the
// hand stands and however far it has bobbed, its fingertip lies inside the box of the node the
// child must tap next and on a drawn pixel of that thing (not on the empty corner of a picture,
// nor under something drawn in front of it), so a child who taps where the finger points
// always hits what the finger seems to show. Screenshots of the hand at every
// place are kept under screenshots/<scene>/hand-<n>.png to be looked at.
#include "chore_script.h"
#include "chore_test.h"
#include "golden_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using chores::json;
using chores::Script;

// One place the hand rests at (it bobs away from it by up to 16 units) and what it points at
// there: the first of `targets` that is on screen takes the tap, and the fingertip must lie on
// a drawn pixel of one of `shows` (the target, or what stands in it, such as a dish in a basket).
struct Stop {
    hd::Vec2 rest;
    std::vector<std::string> targets;
    std::vector<std::string> shows; // empty: the targets themselves
};

// A node drawn in front of the things the hand points at, which must not hide the fingertip.
struct Hider {
    std::string name;
    hd::Vec2 anchor{0.5f, 0.5f};
};

// A character's face: the box in its picture (y up from the lower-left corner) that no drawn
// pixel of the hand may ever cover.
struct Face {
    std::string name;
    float left, bottom, right, top;
};

struct HandScene {
    const char* scene;
    hd::Vec2 bob; // how far the hand moves each way from where it stands
    std::vector<Stop> stops;
    std::vector<Hider> hiders;
    std::vector<Face> faces;
};

void PrintTo(const HandScene& s, std::ostream* os) {
    *os << s.scene;
}

std::vector<std::string> indexed(const std::string& name, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(name + "[" + std::to_string(i) + "]");
    return out;
}

std::vector<HandScene> handScenes() {
    auto wash = indexed("washItems", 5), wet = indexed("wetItems", 5);
    auto cabinInBasket = indexed("cabinItems", 4);
    cabinInBasket.insert(cabinInBasket.begin(), {"basket", "basketFront"});
    auto dryBasket = indexed("basketItems", 5);
    dryBasket.insert(dryBasket.begin(), {"basket", "basketFront"});
    return {
        // The boy's head is turned to the till: eyes, nose, mouth and cheek keep left of x 89.
        {"GamePlaySceneShoping", {15, 0}, {{{690, 410}, {"baby"}, {"baby", "babyArm"}}}, {}, {{"baby", 34, 296, 89, 392}}},
        {"GamePlaySceneMakingFood", {0, 15}, {{{613, 361}, {"boiler", "toaster"}, {}}}},
        {"GamePlaySceneWashing",
         {0, 15},
         {{{862, 380}, {"bottle"}, {}}, {{630, 338}, {"sink"}, {}}, {{502, 221}, wash, {}}},
         {{"babyLeftArm", {0.2f, 0.7f}}, {"babyRightArm"}, {"tableUpper"}}},
        {"GamePlaySceneDryCrocry",
         {0, 15},
         {{{174, 310}, {"basket"}, dryBasket},
          {{819, 418}, {"fan"}, {"fan", "fanPart1", "fanBlades", "fanPart3"}},
          {{528, 229}, wet, {}}},
         {{"babyLeftArm"}, {"babyRightArm"}}},
        {"GamePlayScenePuttingCabin",
         {0, 15},
         {{{585, 289}, {"cabinetDrawer"}, {}},
          {{834, 320}, {"basket"}, cabinInBasket},
          {{726, 400}, {"cabinItems[4]"}, {}},
          {{210, 197}, {"girl"}, {}},
          {{318, 277}, {"girl"}, {}}},
         {},
         // The face of her head around (145, 360), 62 by 56 units each way.
         {{"girl", 83, 304, 207, 416}}},
        {"GamePlayScenePrinting",
         {0, 15},
         {{{794, 224}, {"floorTray1"}, {}},
          {{681, 171}, {"floorTray2"}, {}},
          {{877, 202}, {"floorTray3"}, {}},
          {{424, 430}, {"machine"}, {"machine", "machineCover"}}}},
    };
}

// A picture's pixels, to ask whether a point of it is drawn.
class Picture {
public:
    explicit Picture(const std::string& name) {
        hdtest::useGameAssets();
        auto path = hd::files::resolve(name);
        if (!path)
            return;
        if (SDL_Surface* loaded = IMG_Load(path->c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // The opacity at a point in picture coordinates (y up from the lower-left corner).
    int alpha(double x, double y) const {
        int px = int(std::floor(x)), py = height() - 1 - int(std::floor(y));
        if (!surface_ || px < 0 || py < 0 || px >= width() || py >= height())
            return 0;
        return static_cast<const Uint8*>(surface_->pixels)[py * surface_->pitch + px * 4 + 3];
    }

private:
    SDL_Surface* surface_ = nullptr;
};

const Picture& picture(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Picture>> cache;
    auto& slot = cache[name];
    if (!slot)
        slot = std::make_unique<Picture>(name);
    return *slot;
}

// The fingertip in the hand's picture, from its centre (y up): the middle of the lowest drawn
// row, where the finger points down.
hd::Vec2 fingertip() {
    const Picture& hand = picture("Shoping/pointing-hand.png");
    EXPECT_TRUE(hand.ok());
    for (int y = 0; y < hand.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < hand.width(); ++x)
            if (hand.alpha(x + 0.5, y + 0.5) >= 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            return {float((first + last + 1) / 2.0 - hand.width() / 2.0),
                    float(y - hand.height() / 2.0)};
    }
    ADD_FAILURE() << "the pointing hand is empty";
    return {};
}

// The drawn pixels of the hand's picture (every other one), from its centre (y up).
const std::vector<hd::Vec2>& handPixels() {
    static const std::vector<hd::Vec2> pixels = [] {
        std::vector<hd::Vec2> out;
        const Picture& hand = picture("Shoping/pointing-hand.png");
        for (int y = 0; y < hand.height(); y += 2)
            for (int x = 0; x < hand.width(); x += 2)
                if (hand.alpha(x + 0.5, y + 0.5) >= 128)
                    out.push_back({float(x + 0.5 - hand.width() / 2.0),
                                   float(y + 0.5 - hand.height() / 2.0)});
        return out;
    }();
    return pixels;
}

// A point in a dumped node's picture coordinates (rotation clockwise about the anchor).
hd::Vec2 intoPicture(const json& node, hd::Vec2 p, const Picture& pic,
                     hd::Vec2 anchor = {0.5f, 0.5f}) {
    double a = node.value("rotation", 0.0) * 3.14159265358979323846 / 180;
    double dx = p.x - node.value("x", 0.0), dy = p.y - node.value("y", 0.0);
    // Undo the clockwise rotation, then the scale.
    double rx = dx * std::cos(a) - dy * std::sin(a), ry = dx * std::sin(a) + dy * std::cos(a);
    return {float(rx / node.value("scale_x", 1.0) + pic.width() * anchor.x),
            float(ry / node.value("scale_y", 1.0) + pic.height() * anchor.y)};
}

bool onScreen(const json& node) {
    return node.value("visible", false) && node.value("opacity", 0) > 0 &&
           node.value("x", -1000.0) > -50 && node.value("x", 2000.0) < 1010;
}

// How many frames a script line runs (the runner ticks once per waited frame and once per
// touch event); a wait's frames are returned through `wait` instead.
long ticks(const std::string& line, long* wait = nullptr) {
    std::stringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "wait") {
        double seconds = 0;
        words >> seconds;
        if (wait)
            *wait = std::lround(seconds * 30);
        return wait ? 0 : std::lround(seconds * 30);
    }
    if (verb == "tap")
        return 2;
    if (verb == "down" || verb == "move" || verb == "up")
        return 1;
    if (verb == "drag") {
        std::string from, to;
        float x = 0, y = 0;
        long steps = 0;
        words >> x >> y >> x >> y >> steps;
        return steps + 2;
    }
    return 0;
}

// The script with its waits cut into steps of at most `every` frames once the scene is ready,
// and `after(frame)` written after each step (the frame that step ends before).
template <class After>
std::string cutWaits(const std::string& script, long ready, long every, After after) {
    std::stringstream in(script), out;
    long frame = 1;
    for (std::string line; std::getline(in, line);) {
        long frames = 0;
        long run = ticks(line, &frames);
        if (frames == 0) {
            out << line << "\n";
            frame += run;
            after(frame, out);
            continue;
        }
        for (long left = frames; left > 0;) {
            long step = frame < ready ? std::min(left, ready - frame) : std::min(left, every);
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "wait %.9f\n", step / 30.0);
            out << buffer;
            frame += step;
            left -= step;
            after(frame, out);
        }
    }
    return out.str();
}

class PointingHand : public chores::ChoreTest, public ::testing::WithParamInterface<HandScene> {
protected:
    PointingHand() : ChoreTest(GetParam().scene) {}
    void writeGoldenPath(Script&, long) override {}

    std::vector<std::string> dumpedNames() const {
        std::vector<std::string> names = {"pointingHand"};
        for (auto& hider : GetParam().hiders)
            names.push_back(hider.name);
        for (auto& face : GetParam().faces)
            if (std::find(names.begin(), names.end(), face.name) == names.end())
                names.push_back(face.name);
        for (auto& stop : GetParam().stops)
            for (auto* list : {&stop.targets, &stop.shows})
                for (auto& n : *list)
                    if (std::find(names.begin(), names.end(), n) == names.end())
                        names.push_back(n);
        return names;
    }
    std::string script(long ready) const {
        for (auto& c : chores::golden::kChain)
            if (scene() == c.name) {
                Script s;
                c.golden(s, ready);
                return s.text();
            }
        ADD_FAILURE() << "no golden path for " << scene();
        return "";
    }
};

TEST_P(PointingHand, FingertipLandsOnTheThingToTapWhereverTheHandStands) {
    long r = ready();
    auto names = dumpedNames();
    Script s;
    s.line(cutWaits(script(r), r, 2, [&](long frame, std::stringstream& out) {
        if (frame > r)
            for (auto& n : names)
                out << "dump @" << n << "\n";
    }));
    auto run = play(std::string(scene()) + "-hand", s);
    ASSERT_EQ(run.status, 0);

    std::map<long, std::map<std::string, json>> frames;
    for (auto& l : run.ofType("node"))
        frames[l.value("frame", -1L)][l.value("name", "")] = l;
    hd::Vec2 tip = fingertip();
    std::vector<int> seen(GetParam().stops.size(), 0);
    std::map<std::string, long> firstFrame; // by place and target
    std::vector<std::string> misses;
    // What is wrong with the fingertip of a hand standing at `at` (its rotation taken from the
    // dump) in a frame, empty when it lands on the thing to tap.
    auto check = [&](const Stop& stop, hd::Vec2 at, const json& hand,
                     std::map<std::string, json>& nodes) -> std::string {
        double a = hand.value("rotation", 0.0) * 3.14159265358979323846 / 180;
        hd::Vec2 finger{float(at.x + tip.x * std::cos(a) + tip.y * std::sin(a)),
                        float(at.y - tip.x * std::sin(a) + tip.y * std::cos(a))};
        char where[80];
        std::snprintf(where, sizeof where, "hand at (%.0f, %.0f), fingertip (%.0f, %.0f)", at.x,
                      at.y, finger.x, finger.y);
        const json* target = nullptr;
        for (auto& name : stop.targets)
            if (onScreen(nodes[name])) {
                target = &nodes[name];
                break;
            }
        if (!target)
            return std::string(where) + ": points at nothing on screen";
        std::string targetName = target->value("name", "");
        const Picture& pic = picture(target->value("picture", ""));
        hd::Vec2 local = intoPicture(*target, finger, pic);
        if (local.x < 0 || local.y < 0 || local.x > pic.width() || local.y > pic.height())
            return std::string(where) + ": outside " + targetName + "'s box";
        auto drawnAt = [&](const json& node, hd::Vec2 anchor) {
            if (!onScreen(node) || node.value("opacity", 0) < 128)
                return false;
            const Picture& shown = picture(node.value("picture", ""));
            hd::Vec2 p = intoPicture(node, finger, shown, anchor);
            return shown.alpha(p.x, p.y) >= 128;
        };
        for (auto& hider : GetParam().hiders)
            if (drawnAt(nodes[hider.name], hider.anchor))
                return std::string(where) + ": hidden behind " + hider.name;
        for (auto& name : stop.shows.empty() ? stop.targets : stop.shows)
            if (drawnAt(nodes[name], {0.5f, 0.5f}))
                return "";
        return std::string(where) + ": on an empty part of " + targetName + "'s picture";
    };
    // Which face, if any, a drawn pixel of a hand standing at `at` covers.
    auto overAFace = [&](hd::Vec2 at, const json& hand,
                         std::map<std::string, json>& nodes) -> std::string {
        double a = hand.value("rotation", 0.0) * 3.14159265358979323846 / 180;
        for (const Face& face : GetParam().faces) {
            const json& character = nodes[face.name];
            if (!onScreen(character))
                continue;
            const Picture& pic = picture(character.value("picture", ""));
            for (hd::Vec2 d : handPixels()) {
                hd::Vec2 world{float(at.x + d.x * std::cos(a) + d.y * std::sin(a)),
                               float(at.y - d.x * std::sin(a) + d.y * std::cos(a))};
                hd::Vec2 p = intoPicture(character, world, pic);
                if (p.x >= face.left && p.x <= face.right && p.y >= face.bottom && p.y <= face.top) {
                    char where[96];
                    std::snprintf(where, sizeof where, "hand at (%.0f, %.0f) covers %s's face at (%.0f, %.0f)",
                                  at.x, at.y, face.name.c_str(), p.x, p.y);
                    return where;
                }
            }
        }
        return "";
    };
    for (auto& [frame, nodes] : frames) {
        const json& hand = nodes["pointingHand"];
        if (!onScreen(hand))
            continue;
        hd::Vec2 at{hand.value("x", 0.0f), hand.value("y", 0.0f)};
        std::string when = "frame " + std::to_string(frame) + ", ";
        size_t index = GetParam().stops.size();
        for (size_t i = 0; i < GetParam().stops.size(); ++i) {
            hd::Vec2 rest = GetParam().stops[i].rest;
            if (std::abs(at.x - rest.x) <= 16 && std::abs(at.y - rest.y) <= 16)
                index = i;
        }
        if (index == GetParam().stops.size()) {
            misses.push_back(when + "a place this test does not know");
            continue;
        }
        const Stop& stop = GetParam().stops[index];
        ++seen[index];
        for (auto& name : stop.targets)
            if (onScreen(nodes[name])) {
                firstFrame.emplace(std::to_string(index) + " " + name, frame);
                break;
            }
        // Where the hand stands now, and the ends of its bob, which a child who waits sees.
        hd::Vec2 bob = GetParam().bob;
        for (hd::Vec2 p : {at, hd::Vec2{stop.rest.x - bob.x, stop.rest.y - bob.y},
                           hd::Vec2{stop.rest.x + bob.x, stop.rest.y + bob.y}}) {
            std::string why = check(stop, p, hand, nodes);
            if (!why.empty())
                misses.push_back(when + why);
            why = overAFace(p, hand, nodes);
            if (!why.empty())
                misses.push_back(when + why);
        }
    }
    EXPECT_TRUE(misses.empty()) << misses.size() << " of the hand's frames miss:\n  " << [&] {
        std::string all;
        for (size_t i = 0; i < misses.size() && i < 40; ++i)
            all += misses[i] + "\n  ";
        return all;
    }();
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_GT(seen[i], 0) << "the hand never stood at (" << GetParam().stops[i].rest.x << ", "
                              << GetParam().stops[i].rest.y << ")";

    // One screenshot of each place, right after the hand arrived there, to be looked at.
    std::vector<long> at;
    for (auto& [place, frame] : firstFrame)
        at.push_back(frame + 1);
    std::sort(at.begin(), at.end());
    size_t next = 0;
    Script shots;
    shots.line(cutWaits(script(r), r, 1, [&](long frame, std::stringstream& out) {
        while (next < at.size() && frame > at[next])
            out << "screenshot " << shotPath("hand-" + std::to_string(next++)).string() << "\n";
    }));
    play(std::string(scene()) + "-hand-shots", shots);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PointingHand, ::testing::ValuesIn(handScenes()),
                         [](const ::testing::TestParamInfo<HandScene>& info) {
                             return std::string(info.param.scene);
                         });

} // namespace
