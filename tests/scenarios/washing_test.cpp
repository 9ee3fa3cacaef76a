// The washing scene played through the game binary: five dishes, strictly one after the other,
// each taken to the sink, soaped by the bottle's five drops, scrubbed under growing foam, rinsed
// and put in the basket, and Next pulsing after the fifth; the pointing hand at every step, the
// drops, taps out of turn, and Back and Next in every state, also in the moment before the scrub
// loop would start.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using chores::json;
using chores::Script;

const std::string kStart = "sounds/7th-Scene/speaking/start.mp3";
const std::string kLiquid = "sounds/7th-Scene/speaking/liquid.mp3";
const std::string kSpongeLine = "sounds/7th-Scene/speaking/sponge.mp3";
const std::string kTapLine = "sounds/7th-Scene/speaking/tab.mp3";
const std::string kSponge = "sounds/7th-Scene/sponge.mp3";
const std::string kTap = "sounds/7th-Scene/tap.mp3";
const std::string kDrop = "sounds/7th-Scene/drop-sound.mp3";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";

constexpr int kDishes = 5;
constexpr hd::Vec2 kTableItemAt[kDishes] = {
    {742, 141}, {302, 146}, {304, 176}, {722, 176}, {772, 181}};
constexpr hd::Vec2 kWashItemAt{500, 123};
constexpr hd::Vec2 kBottleHome{861, 201};
constexpr hd::Vec2 kBottleOverSink{640, 290};
constexpr hd::Vec2 kSinkAt{508, 180};
constexpr hd::Vec2 kDropTop{540, 290};
constexpr float kDropBottomY = 120;

constexpr hd::Vec2 kHandAtBottle{862, 380};
constexpr hd::Vec2 kHandAtTap{630, 338};
constexpr hd::Vec2 kHandAtDish{502, 221};
constexpr hd::Vec2 kHandAway{-300, 200};
constexpr float kBob = 15;

// Frames as the scene's timelines add them up. After R: the first dish pulses.
constexpr long kOffered = 15;
// After a dish's tap: it shows up at the sink; 0.8 s after the tap, the bottle is offered.
constexpr long kAtSink = 8;
constexpr long kLiquidPrompt = 23;
// After the bottle's tap: the bottle tilted over the sink and the drop shown, the first of five
// drops 0.8 s apart, the bottle's completion, the scrub (6.9 s) and its end (10.9 s).
constexpr long kDripShown = 53;
constexpr long kFirstDrop = 56;
constexpr long kDropPeriod = 24;
constexpr long kDrips = 5;
constexpr long kBottleDone = 185;
constexpr long kScrub = 206;
constexpr long kScrubbed = 326;
// After the sink's tap: the rinse is over (3 s) and the clean dish is offered 0.3 s later.
constexpr long kRinsed = 89;
constexpr long kCleanOffered = 98;
// After the clean dish's tap: the basket's copy has faded in; the next dish or the end.
constexpr long kInBasket = 15;
constexpr long kNextOffered = 26;
// The fade to a neighbour.
constexpr long kFade = 15;

// The four taps of one dish.
struct Dish {
    long take, bottle, sink, putAway;
};
using Schedule = std::array<Dish, kDishes>;

// Every tap `late` frames after the first frame it counts in.
Schedule schedule(long r, long late) {
    Schedule s;
    long offered = r + kOffered;
    for (Dish& d : s) {
        d.take = offered + 1 + late;
        d.bottle = d.take + kLiquidPrompt + 1 + late;
        d.sink = d.bottle + kScrubbed + 1 + late;
        d.putAway = d.sink + kCleanOffered + 1 + late;
        offered = d.putAway + kNextOffered;
    }
    return s;
}

long doneFrame(const Schedule& s) {
    return s.back().putAway + kNextOffered;
}

std::string item(const char* field, int k) {
    return std::string(field) + "[" + std::to_string(k) + "]";
}

// The sounds of a whole play-through with these taps.
std::vector<std::pair<std::string, long>> expectedSounds(long r, const Schedule& s) {
    std::vector<std::pair<std::string, long>> out = {{kStart, r}};
    for (const Dish& d : s) {
        out.emplace_back(kSelection, d.take);
        out.emplace_back(kLiquid, d.take + kLiquidPrompt);
        out.emplace_back(kSelection, d.bottle);
        for (long i = 0; i < kDrips; ++i)
            out.emplace_back(kDrop, d.bottle + kFirstDrop + i * kDropPeriod);
        out.emplace_back(kCompletion, d.bottle + kBottleDone);
        out.emplace_back(kSpongeLine, d.bottle + kScrub);
        out.emplace_back(kSponge + " (loop)", d.bottle + kScrub);
        out.emplace_back("stop", d.bottle + kScrubbed);
        out.emplace_back(kTapLine, d.bottle + kScrubbed);
        out.emplace_back(kSelection, d.sink);
        out.emplace_back(kTap + " (loop)", d.sink);
        out.emplace_back("stop", d.sink + kRinsed);
        out.emplace_back(kSelection, d.putAway);
    }
    return out;
}

// The golden path's taps on a timeline.
void addTaps(chores::Timeline& l, const Schedule& s) {
    for (int k = 0; k < kDishes; ++k) {
        l.tap(s[k].take, chores::nodeRef(item("tableItems", k)));
        l.tap(s[k].bottle, "@bottle");
        l.tap(s[k].sink, "@sink");
        l.tap(s[k].putAway, chores::nodeRef(item("washItems", k)));
    }
}

// Every dump of a node, by the frame it was taken after.
std::map<long, json> series(const hdtest::ScenarioRun& run, const std::string& name) {
    std::map<long, json> out;
    for (auto& l : run.where("node", "name", name))
        out[l.value("frame", -1L)] = l;
    return out;
}

float x(const json& node) {
    return node.value("x", -1e9f);
}
float y(const json& node) {
    return node.value("y", -1e9f);
}

// The rows of the five dishes in the node table; their names and pictures are kept in `text`,
// which the rows point into.
std::vector<chores::NodeRow> dishRows(std::vector<std::string>& text) {
    text.clear();
    text.reserve(8 * kDishes);
    auto keep = [&](std::string s) {
        text.push_back(std::move(s));
        return text.back().c_str();
    };
    std::vector<chores::NodeRow> rows;
    for (int k = 0; k < kDishes; ++k) {
        std::string n = std::to_string(k + 1);
        const char* clean = keep("Washing/HandItem/hItem" + n + ".png");
        hd::Size size = chores::pictureSize(clean);
        hd::Vec2 centre{size.width / 2, size.height / 2};
        const char* wash = keep(item("washItems", k));
        rows.push_back(
            {keep(item("tableItems", k)), keep("Washing/tItem" + n + ".png"), "", kTableItemAt[k]});
        rows.push_back({keep(item("basketItems", k)), clean, "basket", {115, 72}, 1, 0, 0});
        rows.push_back({wash, clean, "", kWashItemAt, 1, 0, 255, false});
        rows.push_back({keep(item("dustOverlays", k)),
                        keep("Washing/HandItem/hItemDust" + n + ".png"), wash, centre, 1, 0, 255,
                        false});
        rows.push_back({keep(item("foamOverlays", k)), "Washing/animation/4.png", wash, centre, 1,
                        0, 0, false});
    }
    return rows;
}

class WashingTest : public chores::ChoreTest {
protected:
    WashingTest() : ChoreTest("GamePlaySceneWashing") {}

    // The golden path's taps, each on the first frame it counts in.
    Schedule goldenTaps() { return schedule(ready(), 0); }

    void writeGoldenPath(Script& s, long r) override {
        Schedule g = schedule(r, 0);
        long done = doneFrame(g);
        chores::Timeline l;
        addTaps(l, g);
        l.dump(r + 1);
        // The hand in every frame, and the drop in every frame of every pour; a tap's frame cannot
        // be looked at, as its finger lifts in the next.
        std::set<long> tapFrames;
        for (const Dish& d : g)
            tapFrames.insert({d.take, d.bottle, d.sink, d.putAway});
        for (long f = r + 1; f <= done + 60; ++f)
            if (!tapFrames.count(f))
                l.dump(f, "pointingHand");
        for (const Dish& d : g)
            for (long f = d.bottle + 1; f <= d.bottle + kScrub; ++f)
                l.dump(f, "liquidDrop");
        // Two looks at a node: on the frame before a step and on its frame.
        auto around = [&](long frame, std::initializer_list<std::string> names) {
            for (const std::string& n : names) {
                l.dump(frame - 1, n);
                l.dump(frame, n);
            }
        };
        for (int k = 0; k < kDishes; ++k) {
            const Dish& d = g[k];
            long offered = k == 0 ? r + kOffered : g[k - 1].putAway + kNextOffered;
            for (int i = 0; i < kDishes; ++i)
                l.dump(offered, item("tableItems", i));
            around(d.take + kAtSink, {item("washItems", k), item("tableItems", k)});
            l.dump(d.bottle + kDripShown, "bottle");
            l.dump(d.bottle + kScrub + 4, "bottle");
            around(d.bottle + kScrub, {item("foamOverlays", k), "babyLeftArm"});
            l.dump(d.bottle + kScrub + 27, "babyLeftArm");
            around(d.bottle + kScrubbed, {item("foamOverlays", k), "babyLeftArm"});
            l.dump(d.bottle + kScrubbed + 6, item("dustOverlays", k));
            for (const char* water : {"water1", "water2", "waterGroup"}) {
                l.dump(d.sink - 1, water);
                l.dump(d.sink + 1, water);
                l.dump(d.sink + 45, water);
                around(d.sink + kRinsed, {water});
            }
            around(d.sink + kRinsed, {item("foamOverlays", k)});
            around(d.sink + kCleanOffered, {item("washItems", k)});
            for (int i = 0; i < kDishes; ++i)
                l.dump(d.putAway + kInBasket, item("basketItems", i));
            l.dump(d.putAway + kInBasket, item("washItems", k));
        }
        around(done, {"nextItem"});
        for (int i = 0; i < kDishes; ++i)
            l.dump(done + 60, item("tableItems", i));
        l.dump(done + 60, "nextItem");
        const std::pair<long, const char*> shots[] = {{r + kOffered, "start"},
                                                      {g[0].bottle + kFirstDrop + 10, "drip"},
                                                      {g[0].bottle + kScrubbed - 3, "middle"},
                                                      {g[0].sink + 50, "rinse"},
                                                      {done + 40, "end"}};
        for (const auto& [frame, label] : shots) {
            l.screenshot(frame, shotPath(label));
            l.screenshot(frame, runShot(label));
        }
        l.writeTo(s);
        s.until(done + 62);
    }

    // A screenshot of the golden path kept with its run: the copy in shotPath() is shared by every
    // test process of the scene, which all play the golden path at the same time.
    std::filesystem::path runShot(const std::string& label) const {
        return chores::runDir(chores::runName(scene() + "-golden")) / (label + ".png");
    }

    json at(const std::string& name, long frame) {
        return chores::nodeAfter(golden(), name, frame);
    }
};

TEST_F(WashingTest, BuildsEveryNodeOfTheSinkInItsPlace) {
    long r = ready();
    // The copies at the sink are hidden, and so are their dirt and foam with them.
    std::vector<chores::NodeRow> table = {
        {"burstParticles", "", "", {480, 320}},
        {"background", "Washing/bg.png", "", {0, 0}},
        {"basket", "Washing/basket1.png", "", {141, 154}},
        {"basketFront", "Washing/basket2.png", "basket", {115, 72}},
        {"baby", "Washing/baby/baby.png", "", {626, 280}},
        {"babyEye", "Washing/baby/babyEye.png", "", {571, 427}},
        {"babyLeftArm", "Washing/baby/babyArmLeft1.png", "", {430, 228}},
        {"babyRightArm", "Washing/baby/babyArmRight.png", "", {610, 217}},
        {"table", "Washing/table.png", "", {488, 89}},
        {"sink", "Washing/animation/sink.png", "", kSinkAt},
        {"water1", "Washing/animation/water1.png", "", {546, 148}, 1, 0, 255, false},
        {"waterGroup", "Washing/animation/waterGrop.png", "", {492, 82}, 1, 0, 255, false},
        {"water2", "Washing/animation/water2.png", "", {502, 120}, 1, 0, 255, false},
        {"tableUpper", "Washing/animation/table_uper.png", "", {488, 70}},
        {"bottle", "Washing/bottle.png", "", kBottleHome},
        {"liquidDrop", "Washing/water-drop.png", "", kDropTop, 1, 0, 255, false},
    };
    std::vector<std::string> text;
    for (const chores::NodeRow& row : dishRows(text))
        table.push_back(row);
    // One frame in, so that the faded-out copies have taken their zero-length fade.
    chores::expectNodes(golden(), r + 1, table);

    // The eyes blink and the hidden hand bobs over the bottle from creation on.
    EXPECT_EQ(at("babyEye", r + 1).value("actions", 0), 1);
    json hand = at("pointingHand", r + 1);
    EXPECT_EQ(hand.value("picture", ""), "Shoping/pointing-hand.png");
    EXPECT_FALSE(hand.value("visible", true));
    EXPECT_EQ(hand.value("actions", 0), 1);
    EXPECT_NEAR(x(hand), kHandAtBottle.x, 1e-3);
    EXPECT_NEAR(y(hand), kHandAtBottle.y, kBob);
    // Before the first dish is offered nothing pulses.
    for (int k = 0; k < kDishes; ++k)
        EXPECT_EQ(at(item("tableItems", k), r + 1).value("actions", -1), 0) << k;
}

TEST_F(WashingTest, GoldenPathSoundsEveryStepOnItsFrame) {
    long r = ready();
    // Five drops for every bottle tap, each scrub loop and each running tap stopped by its step.
    EXPECT_EQ(chores::soundsFrom(golden(), r), expectedSounds(r, goldenTaps()));
}

TEST_F(WashingTest, DishesGoOneByOneInOrderAndNextPulsesAfterTheFifth) {
    Schedule g = goldenTaps();
    long r = ready();
    for (int k = 0; k < kDishes; ++k) {
        SCOPED_TRACE("dish " + std::to_string(k + 1));
        const Dish& d = g[k];
        long offered = k == 0 ? r + kOffered : g[k - 1].putAway + kNextOffered;
        // Only the dish in turn pulses; the ones before it have left the table.
        for (int i = 0; i < kDishes; ++i) {
            json dish = at(item("tableItems", i), offered);
            EXPECT_EQ(dish.value("actions", -1), i == k ? 1 : 0) << i;
            EXPECT_EQ(dish.value("opacity", -1), i < k ? 0 : 255) << i;
        }
        // It shows up at the sink as it has faded from the table.
        EXPECT_FALSE(at(item("washItems", k), d.take + kAtSink - 1).value("visible", true));
        EXPECT_TRUE(at(item("washItems", k), d.take + kAtSink).value("visible", false));
        EXPECT_EQ(at(item("tableItems", k), d.take + kAtSink).value("opacity", -1), 0);
        // Clean, it pulses at the sink, then it is in the basket with the ones before it.
        EXPECT_EQ(at(item("washItems", k), d.sink + kCleanOffered - 1).value("actions", -1), 0);
        EXPECT_EQ(at(item("washItems", k), d.sink + kCleanOffered).value("actions", -1), 1);
        EXPECT_EQ(at(item("washItems", k), d.putAway + kInBasket).value("opacity", -1), 0);
        for (int i = 0; i < kDishes; ++i)
            EXPECT_EQ(at(item("basketItems", i), d.putAway + kInBasket).value("opacity", -1),
                      i <= k ? 255 : 0)
                << i;
    }
    long done = doneFrame(g);
    EXPECT_EQ(at("nextItem", done - 1).value("actions", -1), 0);
    EXPECT_EQ(at("nextItem", done).value("actions", -1), 1);
    EXPECT_EQ(at("nextItem", done + 60).value("actions", -1), 1) << "Next keeps pulsing";
    for (int i = 0; i < kDishes; ++i)
        EXPECT_EQ(at(item("tableItems", i), done + 60).value("actions", -1), 0)
            << "no dish is offered after the fifth";
}

TEST_F(WashingTest, PointingHandStandsWhereEveryStepSendsItAndStaysInSight) {
    Schedule g = goldenTaps();
    long r = ready();
    // Where each step puts the hand, from the frame of the step on.
    struct Placement {
        long frame;
        hd::Vec2 at;
        bool visible;
        const char* step;
    };
    std::vector<Placement> placements = {{r + 1, kHandAtBottle, false, "built"}};
    for (const Dish& d : g) {
        placements.push_back({d.take + kLiquidPrompt, kHandAtBottle, true, "the bottle offered"});
        placements.push_back({d.bottle, kHandAway, true, "the bottle tapped"});
        placements.push_back({d.bottle + kScrubbed, kHandAtTap, true, "the tap offered"});
        placements.push_back({d.sink, kHandAway, true, "the sink tapped"});
        placements.push_back({d.sink + kCleanOffered, kHandAtDish, true, "the clean dish offered"});
        placements.push_back({d.putAway, kHandAway, true, "the clean dish tapped"});
    }
    auto hand = series(golden(), "pointingHand");
    ASSERT_FALSE(hand.empty());
    long last = hand.rbegin()->first;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        long until = i + 1 < placements.size() ? placements[i + 1].frame : last + 1;
        float lowest = 1e9, highest = -1e9;
        int seen = 0;
        for (auto it = hand.lower_bound(p.frame); it != hand.end() && it->first < until; ++it) {
            const json& h = it->second;
            ++seen;
            ASSERT_EQ(h.value("visible", !p.visible), p.visible)
                << p.step << ", frame " << it->first;
            ASSERT_NEAR(x(h), p.at.x, 1e-3) << p.step << ", frame " << it->first;
            ASSERT_NEAR(y(h), p.at.y, kBob + 1e-3) << p.step << ", frame " << it->first;
            lowest = std::min(lowest, y(h));
            highest = std::max(highest, y(h));
        }
        EXPECT_GE(seen, until - p.frame - 2) << p.step << ": only the taps' frames are not seen";
        // It bobs on wherever it is, parked off screen too, over a whole cycle of 2 s.
        if (until - p.frame >= 60) {
            EXPECT_GT(highest - lowest, kBob - 0.5f) << p.step;
        }
        if (i > 0) {
            ASSERT_TRUE(hand.count(p.frame - 1)) << p.step;
            const json& before = hand[p.frame - 1];
            EXPECT_TRUE(std::abs(x(before) - p.at.x) > 1 ||
                        before.value("visible", false) != p.visible)
                << p.step << " moves or shows the hand on its frame";
        }
    }
}

TEST_F(WashingTest, EveryDropFallsFromTheBottlesMouthIntoTheSink) {
    Schedule g = goldenTaps();
    const auto& run = golden();
    auto drops = chores::effectFrames(run, kDrop);
    auto drop = series(run, "liquidDrop");
    ASSERT_EQ(drops.size(), static_cast<std::size_t>(kDishes * kDrips));
    for (int k = 0; k < kDishes; ++k) {
        SCOPED_TRACE("dish " + std::to_string(k + 1));
        const Dish& d = g[k];
        // Tilted over the sink while it drips, upright at its place again when the scrub starts.
        json tilted = at("bottle", d.bottle + kDripShown);
        EXPECT_NEAR(x(tilted), kBottleOverSink.x, 1e-3);
        EXPECT_NEAR(y(tilted), kBottleOverSink.y, 1e-3);
        EXPECT_NEAR(tilted.value("rotation", 0.0), -75, 1e-3);
        json back = at("bottle", d.bottle + kScrub + 4);
        EXPECT_NEAR(x(back), kBottleHome.x, 1e-3);
        EXPECT_NEAR(y(back), kBottleHome.y, 1e-3);
        EXPECT_NEAR(back.value("rotation", 1.0), 0, 1e-3);

        // Each drop sound is a drop leaving the mouth.
        for (long i = 0; i < kDrips; ++i) {
            long sound = d.bottle + kFirstDrop + i * kDropPeriod;
            EXPECT_EQ(drops[k * kDrips + i], sound);
            const json& leaving = drop[sound];
            EXPECT_TRUE(leaving.value("visible", false));
            EXPECT_NEAR(x(leaving), kDropTop.x, 1e-3) << "drop " << i + 1;
            EXPECT_NEAR(y(leaving), kDropTop.y, 0.01) << "drop " << i + 1;
            // It reaches the bottom of its fall before the next drop starts.
            EXPECT_LT(y(drop[sound + kDropPeriod - 4]), kDropBottomY + 10) << "drop " << i + 1;
        }
        // In every frame of the pour, the drop is between the mouth and the sink.
        int shown = 0;
        for (auto it = drop.lower_bound(d.bottle); it != drop.upper_bound(d.bottle + kScrub);
             ++it) {
            const json& dr = it->second;
            if (!dr.value("visible", false))
                continue;
            ++shown;
            ASSERT_NEAR(x(dr), kDropTop.x, 1e-3) << "frame " << it->first;
            ASSERT_LE(y(dr), kDropTop.y + 1e-3) << "frame " << it->first;
            ASSERT_GE(y(dr), kDropBottomY - 1e-3) << "frame " << it->first;
        }
        EXPECT_EQ(shown, kDrips * kDropPeriod) << "shown for the 4 s of the drip";
        const json& after = drop[d.bottle + kBottleDone];
        EXPECT_FALSE(after.value("visible", true));
        EXPECT_EQ(after.value("actions", -1), 0);
    }
}

TEST_F(WashingTest, FoamGrowsWhileTheBabyScrubsAndTheWaterRinsesItOff) {
    Schedule g = goldenTaps();
    for (int k = 0; k < kDishes; ++k) {
        SCOPED_TRACE("dish " + std::to_string(k + 1));
        const Dish& d = g[k];
        const std::string foam = item("foamOverlays", k);
        long scrub = d.bottle + kScrub, scrubbed = d.bottle + kScrubbed;
        EXPECT_EQ(at(foam, scrub - 1).value("opacity", -1), 0);
        EXPECT_EQ(at("babyLeftArm", scrub - 1).value("actions", -1), 0);
        EXPECT_EQ(at("babyLeftArm", scrub).value("actions", -1), 1) << "the arm scrubs";
        EXPECT_EQ(at("babyLeftArm", scrub).value("picture", ""), "Washing/baby/babyArmLeft1.png");
        EXPECT_EQ(at("babyLeftArm", scrub + 27).value("picture", ""),
                  "Washing/baby/babyArmLeft2.png");
        EXPECT_LT(at(foam, scrubbed - 1).value("opacity", -1), 255);
        EXPECT_GT(at(foam, scrubbed - 1).value("opacity", -1), 240);
        EXPECT_EQ(at(foam, scrubbed).value("opacity", -1), 255);
        EXPECT_EQ(at("babyLeftArm", scrubbed).value("actions", -1), 0) << "the arm rests";
        EXPECT_EQ(at("babyLeftArm", scrubbed).value("picture", ""),
                  "Washing/baby/babyArmLeft1.png");
        EXPECT_EQ(at(item("dustOverlays", k), scrubbed + 6).value("opacity", -1), 0);

        // The water runs while the foam fades, the soapy water filling in; nothing of it stays.
        for (const char* water : {"water1", "water2", "waterGroup"}) {
            EXPECT_FALSE(at(water, d.sink - 1).value("visible", true)) << water;
            EXPECT_TRUE(at(water, d.sink + 1).value("visible", false)) << water;
            EXPECT_TRUE(at(water, d.sink + kRinsed - 1).value("visible", false)) << water;
            EXPECT_FALSE(at(water, d.sink + kRinsed).value("visible", true)) << water;
        }
        EXPECT_LT(at("waterGroup", d.sink + 1).value("opacity", -1), 20);
        EXPECT_EQ(at("waterGroup", d.sink + 45).value("opacity", -1), 255);
        EXPECT_GT(at(foam, d.sink + kRinsed - 1).value("opacity", -1), 0);
        EXPECT_EQ(at(foam, d.sink + kRinsed).value("opacity", -1), 0);
    }
}

TEST_F(WashingTest, ScreenshotsShowTheDripTheFoamAndTheWater) {
    golden();
    chores::Shot start(runShot("start")), drip(runShot("drip")), middle(runShot("middle")),
        rinse(runShot("rinse")), end(runShot("end"));
    ASSERT_TRUE(start.ok() && drip.ok() && middle.ok() && rinse.ok() && end.ok());
    auto dirt = [](chores::Colour c) { return c.r > 90 && c.r < 190 && c.g < 140 && c.b < 90; };
    auto green = [](chores::Colour c) { return c.g > 150 && c.r < 140 && c.b < 140; };
    auto water = [](chores::Colour c) { return c.b > 200 && c.r < 210 && c.b > c.r + 30; };
    // The plate at the sink: dirty, then under foam, then gone; the drop in the air above it.
    auto onPlate = [](const chores::Shot& shot, auto test) {
        return shot.count(490, 95, 60, 50, test);
    };
    EXPECT_GT(onPlate(drip, dirt), 60) << "the dirty plate at the sink";
    EXPECT_LT(4 * onPlate(middle, dirt), onPlate(drip, dirt)) << "foam over the plate";
    EXPECT_LT(onPlate(end, dirt), 5) << "no dish left at the sink";
    EXPECT_GT(drip.count(528, 130, 24, 150, green), 20) << "a green drop over the sink";
    EXPECT_GT(rinse.count(536, 90, 20, 120, water), 80) << "the stream from the tap";
    EXPECT_LT(end.count(536, 90, 20, 120, water), 10) << "the tap is off at the end";
    // At the start every dish stands on the counter, none in the sink: the first dish is seen
    // going there.
    EXPECT_LT(onPlate(start, dirt), 5) << "the sink is empty before the first dish is brought";
    for (int k = 0; k < kDishes; ++k) {
        hd::Vec2 at = kTableItemAt[k];
        EXPECT_GT(start.count(at.x - 25, at.y - 15, 50, 30, dirt), 5) << "dirty dish " << k
                                                                       << " on the counter";
    }
    // The first dish, which pulses first, stands in front of the others: its orange is seen
    // (half hidden behind a mug, under half as much of it shows).
    auto orange = [](chores::Colour c) { return c.r > 230 && c.g > 150 && c.g < 205 && c.b < 150; };
    EXPECT_GT(start.count(kTableItemAt[0].x - 55, kTableItemAt[0].y - 35, 110, 70, orange), 150)
        << "the first dish in sight";
}

// ---- Taps out of turn ----------------------------------------------------------------------

TEST_F(WashingTest, TapsOutOfTurnOnlyMoveTheTouchSparkle) {
    long r = ready();
    // Every accepted tap comes four frames after its target is offered, leaving room for taps in
    // the frame the target is offered (handled before it is) and just after.
    Schedule s = schedule(r, 4);
    struct OutOfTurn {
        long frame;
        hd::Vec2 point;
        std::string what;
    };
    // Whether a point is on dish k on the table, pulsing at its largest.
    auto onDish = [](int k, hd::Vec2 p) {
        hd::Size size = chores::pictureSize("Washing/tItem" + std::to_string(k + 1) + ".png");
        return std::abs(p.x - kTableItemAt[k].x) <= size.width * 0.55f &&
               std::abs(p.y - kTableItemAt[k].y) <= size.height * 0.55f;
    };
    std::vector<OutOfTurn> taps = {
        {r + 3, kBottleHome, "the bottle during the greeting"},
        {r + 6, kTableItemAt[4], "the last dish before the first is offered"},
        {r + 9, kSinkAt, "the sink during the greeting"},
    };
    for (int k = 0; k < kDishes; ++k) {
        const Dish& d = s[k];
        long offered = d.take - 5;
        std::string n = " (dish " + std::to_string(k + 1) + ")";
        taps.push_back({offered, kTableItemAt[k], "the dish in the frame it is offered" + n});
        // Dish 5 lies almost wholly under dish 4, so a tap on it takes dish 4 when that is offered.
        if (k + 1 < kDishes && !onDish(k, kTableItemAt[k + 1]))
            taps.push_back(
                {offered + 2, kTableItemAt[k + 1], "the next dish while one is offered" + n});
        taps.push_back({d.take + 10, kBottleHome, "the bottle while the dish moves" + n});
        taps.push_back(
            {d.take + kLiquidPrompt, kBottleHome, "the bottle in the frame it is offered" + n});
        if (k + 1 < kDishes)
            taps.push_back({d.take + kLiquidPrompt + 2, kTableItemAt[k + 1],
                            "the next dish while the bottle is offered" + n});
        taps.push_back({d.bottle + 30, kBottleOverSink, "the bottle while it pours" + n});
        taps.push_back({d.bottle + 100, kSinkAt, "the sink while the bottle drips" + n});
        taps.push_back({d.bottle + 250, kSinkAt, "the sink while scrubbing" + n});
        taps.push_back({d.bottle + 260, kWashItemAt, "the dish while scrubbing" + n});
        taps.push_back({d.bottle + kScrubbed, kSinkAt, "the sink in the frame it is offered" + n});
        taps.push_back(
            {d.bottle + kScrubbed + 2, kBottleHome, "the bottle while the sink is offered" + n});
        taps.push_back({d.sink + 40, kWashItemAt, "the clean dish while rinsing" + n});
        taps.push_back({d.sink + 60, kSinkAt, "the sink while rinsing" + n});
        taps.push_back(
            {d.sink + kCleanOffered, kWashItemAt, "the clean dish in the frame it is offered" + n});
        taps.push_back({d.putAway + 10, kWashItemAt, "the clean dish while it goes away" + n});
    }
    long done = doneFrame(s);
    taps.push_back({done + 10, kBottleHome, "the bottle at the end"});
    taps.push_back({done + 14, kSinkAt, "the sink at the end"});
    taps.push_back({done + 18, kWashItemAt, "the last dish's place at the sink at the end"});
    taps.push_back({done + 22, kTableItemAt[0], "the first dish's place at the end"});

    chores::Timeline l;
    addTaps(l, s);
    for (const OutOfTurn& t : taps) {
        l.tap(t.frame, t.point);
        // The finger lifts in the next frame, which leaves the sparkle where it is.
        l.dump(t.frame + 1, "touchParticles");
    }
    for (int i = 0; i < kDishes; ++i)
        l.dump(done + 30, item("basketItems", i));
    l.dump(done + 30, "nextItem");
    Script script;
    l.writeTo(script);
    script.until(done + 32);
    auto run = play("washing-out-of-turn", script);

    EXPECT_EQ(chores::soundsFrom(run, r), expectedSounds(r, s))
        << "no tap out of turn plays, starts or stops anything";
    for (const OutOfTurn& t : taps) {
        json sparkle = chores::nodeAfter(run, "touchParticles", t.frame + 1);
        EXPECT_NEAR(x(sparkle), t.point.x, 0.01) << t.what;
        EXPECT_NEAR(y(sparkle), t.point.y, 0.01) << t.what;
    }
    for (int i = 0; i < kDishes; ++i)
        EXPECT_EQ(chores::nodeAfter(run, item("basketItems", i), done + 30).value("opacity", -1),
                  255);
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", done + 30).value("actions", -1), 1);
}

// ---- Back and Next in every state ----------------------------------------------------------

struct LeaveCase {
    const char* name;
    const char* button;
    int dishesFirst; // whole dishes done first
    int tapsFirst;   // then this many taps of the next dish
    long afterLast;  // frames after the last of them (after R when there are none)
    const char* leadsTo;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class WashingLeaving : public WashingTest, public ::testing::WithParamInterface<LeaveCase> {};

// The menu answers when the finger lifts, so a tap at kScrub - 6 leaves at kScrub - 5: the scrub's
// call-back then falls in the fade, while the scene still runs.
INSTANTIATE_TEST_SUITE_P(
    States, WashingLeaving,
    ::testing::Values(
        LeaveCase{"back_during_the_greeting", "backItem", 0, 0, 5, "GamePlaySceneCocryCollect"},
        LeaveCase{"next_while_the_first_dish_is_offered", "nextItem", 0, 0, kOffered + 20,
                  "GamePlaySceneDryCrocry"},
        LeaveCase{"next_just_before_the_scrub_loop", "nextItem", 0, 2, kScrub - 6,
                  "GamePlaySceneDryCrocry"},
        LeaveCase{"back_just_before_the_scrub_loop", "backItem", 1, 2, kScrub - 14,
                  "GamePlaySceneCocryCollect"},
        LeaveCase{"next_while_scrubbing", "nextItem", 2, 2, kScrub + 40, "GamePlaySceneDryCrocry"},
        LeaveCase{"back_while_the_tap_runs", "backItem", 3, 3, 30, "GamePlaySceneCocryCollect"},
        LeaveCase{"next_at_the_end", "nextItem", 5, 0, kNextOffered + 30,
                  "GamePlaySceneDryCrocry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(WashingLeaving, FrameButtonLeavesAtOnceAndNoLoopOutlivesTheScene) {
    const LeaveCase& c = GetParam();
    long r = ready();
    Schedule g = schedule(r, 0);
    chores::Timeline l;
    long last = r;
    for (int k = 0; k <= c.dishesFirst && k < kDishes; ++k) {
        const Dish& d = g[k];
        const std::pair<long, std::string> steps[] = {
            {d.take, chores::nodeRef(item("tableItems", k))},
            {d.bottle, "@bottle"},
            {d.sink, "@sink"},
            {d.putAway, chores::nodeRef(item("washItems", k))}};
        int count = k < c.dishesFirst ? 4 : c.tapsFirst;
        for (int i = 0; i < count; ++i) {
            l.tap(steps[i].first, steps[i].second);
            last = steps[i].first;
        }
    }
    long tap = last + c.afterLast;
    l.tap(tap, std::string("@") + c.button);
    Script s;
    l.writeTo(s);
    s.wait(kFade + 60);
    auto run = play(std::string("washing-leave-") + c.name, s);

    json entered;
    for (auto& e : run.where("scene", "phase", "enter"))
        if (e.value("frame", -1L) > r)
            entered = e;
    EXPECT_EQ(entered.value("name", ""), c.leadsTo);
    EXPECT_EQ(entered.value("frame", -1L), tap + 1) << "the menu answers when the finger lifts";
    auto stops = run.ofType("stop_effects");
    ASSERT_FALSE(stops.empty());
    long left = stops.back().value("frame", -1L);
    EXPECT_EQ(left, tap + 1);
    for (auto& e : run.ofType("effect")) {
        long f = e.value("frame", -1L);
        std::string file = e.value("file", "");
        if (e.value("loop", false)) {
            EXPECT_LT(f, left) << file << " loops on after the scene was left";
        }
        if (file.rfind("sounds/7th-Scene/", 0) == 0) {
            EXPECT_LE(f, left + kFade) << file << " played after the scene was gone";
        }
    }
}

} // namespace
