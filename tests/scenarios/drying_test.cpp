// The drying and repair scene played through the game binary: five dishes picked from the basket,
// dried at the fan (blades, waves, fading drops) and sent off the right edge; the fan and the
// basket leaving and the tool buttons sliding in; wood, nail and hammer in order and four hits on
// the nail; the pointing hand at every step, the ant's walk, taps out of turn, and leaving.
//
// Frames are counted from the scene's `ready` frame R (see chore_test.h for the frame rules).
#include "chore_test.h"

#include "scenes/GamePlaySceneDryCrocry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using chores::json;
using chores::Script;

const std::string kScene = "GamePlaySceneDryCrocry";
const std::string kSelection = "sounds/selection.mp3";
const std::string kIntro = "sounds/8th-Scene/speaking/dryer.mp3";
const std::string kPickSound = "sounds/8th-Scene/pick-dishes.mp3";
const std::string kDryerSound = "sounds/8th-Scene/dryer.mp3";
const std::string kCheer = "sounds/8th-Scene/exression-7.mp3";
const std::string kRepairPrompt = "sounds/8th-2Scene/speaking/start.mp3";
const std::string kWoodSpeech = "sounds/8th-2Scene/speaking/wood.mp3";
const std::string kNailSpeech = "sounds/8th-2Scene/speaking/nails.mp3";
const std::string kHammerSpeech = "sounds/8th-2Scene/speaking/hammer.mp3";
const std::string kKnock = "sounds/8th-2Scene/Hammer Sounds.mp3";

constexpr int kDishes = GamePlaySceneDryCrocry::kDishes;

// The first dish is offered 0.6 s after R.
constexpr long kFirstOffer = 18;
// After a pick: the dish lands at the drying spot, and the fan may be started 0.5 s later.
constexpr long kLanded = 32;
constexpr long kFanOffered = 47;
// After the start tap: the fan goes on 0.4 s later and may be stopped 4.2 s after the tap.
constexpr long kFanOn = 11;
constexpr long kStopOffered = 125;
// After the stop tap: the burst, then the dry dish is offered.
constexpr long kStopBurst = 11;
constexpr long kDishOffered = 20;
// After the tap on the dry dish: it is off the edge, then the next dish is offered.
constexpr long kDishGone = 35;
constexpr long kNextDish = 44;
// After the fifth dish's tap: the fan leaves, the basket leaves, the three buttons slide in one
// after another, and the wood button is offered.
constexpr long kFanLeaves = 59;
constexpr long kBasketLeaves = 83;
constexpr long kButtonsSlide[3] = {113, 122, 131};
constexpr long kWoodOffered = 149;
// After a tool button's tap: its tool shows, the burst, the next target is offered.
constexpr long kToolShown = 5;
constexpr long kToolBurst = 11;
constexpr long kToolDone = 17;
// After a hit: the strike, the hammer back up, the hammer offered again (or the end).
constexpr long kStrike = 5;
constexpr long kHammerBack = 11;
constexpr long kHitDone = 17;

constexpr hd::Vec2 kBasketAt{157, 158};
constexpr hd::Vec2 kFanAt{798, 227};
constexpr hd::Vec2 kDryingSpot{514, 122};
constexpr hd::Vec2 kHammerAt{708, 259};
constexpr hd::Vec2 kButtonsAt[3] = {{90, 458}, {90, 340}, {90, 240}};

constexpr hd::Vec2 kHandAtBasket{174, 310};
constexpr hd::Vec2 kHandAtFan{819, 418};
constexpr hd::Vec2 kHandAtDish{528, 229};
constexpr hd::Vec2 kHandAway{-300, 310};

std::string indexed(const char* name, int i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
}

float x(const json& node) {
    return node.value("x", -1e9f);
}
float y(const json& node) {
    return node.value("y", -1e9f);
}

// The golden path's taps, each on the first frame it counts.
struct Taps {
    long pick[kDishes], fanStart[kDishes], fanStop[kDishes], dish[kDishes];
    long wood, nail, hammerButton;
    long hits[4];
};

Taps goldenTaps(long R) {
    Taps t{};
    long offer = R + kFirstOffer;
    for (int k = 0; k < kDishes; ++k) {
        t.pick[k] = offer + 1;
        t.fanStart[k] = t.pick[k] + kFanOffered + 1;
        t.fanStop[k] = t.fanStart[k] + kStopOffered + 1;
        t.dish[k] = t.fanStop[k] + kDishOffered + 1;
        offer = t.dish[k] + kNextDish;
    }
    t.wood = t.dish[kDishes - 1] + kWoodOffered + 1;
    t.nail = t.wood + kToolDone + 1;
    t.hammerButton = t.nail + kToolDone + 1;
    t.hits[0] = t.hammerButton + kToolDone + 1;
    for (int i = 1; i < 4; ++i)
        t.hits[i] = t.hits[i - 1] + kHitDone + 1;
    return t;
}

// Every golden tap, in order, with the point it lands on.
std::vector<std::pair<long, std::string>> goldenTapList(const Taps& t) {
    std::vector<std::pair<long, std::string>> taps;
    for (int k = 0; k < kDishes; ++k) {
        taps.push_back({t.pick[k], "@basket"});
        taps.push_back({t.fanStart[k], "@fan"});
        taps.push_back({t.fanStop[k], "@fan"});
        taps.push_back({t.dish[k], chores::nodeRef(indexed("wetItems", k))});
    }
    taps.push_back({t.wood, "@woodButton"});
    taps.push_back({t.nail, "@nailButton"});
    taps.push_back({t.hammerButton, "@hammerButton"});
    for (long hit : t.hits)
        taps.push_back({hit, "@hammer"});
    return taps;
}

// Where the pointing hand must be after each step, and the frame before the step, so that a
// change is seen where it happens. A step of a sequence is seen right after its frame; a tap's only
// after the finger has lifted, in the next frame.
struct HandAt {
    long before, after;
    hd::Vec2 at;
};

std::vector<HandAt> handSteps(long R, const Taps& t) {
    auto step = [](long frame, hd::Vec2 at) { return HandAt{frame - 1, frame, at}; };
    auto tap = [](long frame, hd::Vec2 at) { return HandAt{frame - 1, frame + 1, at}; };
    std::vector<HandAt> steps = {step(R + kFirstOffer, kHandAtBasket)};
    for (int k = 0; k < kDishes; ++k) {
        steps.push_back(tap(t.pick[k], kHandAway));
        steps.push_back(step(t.pick[k] + kFanOffered, kHandAtFan));
        steps.push_back(tap(t.fanStart[k], kHandAway));
        steps.push_back(step(t.fanStart[k] + kStopOffered, kHandAtFan));
        steps.push_back(tap(t.fanStop[k], kHandAway));
        steps.push_back(step(t.fanStop[k] + kDishOffered, kHandAtDish));
        steps.push_back(tap(t.dish[k], kHandAway));
        steps.push_back(step(t.dish[k] + kNextDish, k + 1 < kDishes ? kHandAtBasket : kHandAway));
    }
    // Away for the whole repair.
    for (long f : {t.wood, t.nail, t.hammerButton, t.hits[0]})
        steps.push_back(tap(f, kHandAway));
    steps.push_back(step(t.hits[3] + kHitDone + 45, kHandAway));
    return steps;
}

// The sounds of the golden path, as (file, frame) pairs.
std::vector<std::pair<std::string, long>> goldenSounds(long R, const Taps& t) {
    std::vector<std::pair<std::string, long>> s = {{kIntro, R}};
    for (int k = 0; k < kDishes; ++k) {
        s.push_back({kPickSound, t.pick[k]});
        s.push_back({kSelection, t.fanStart[k]});
        s.push_back({kDryerSound, t.fanStart[k] + kFanOn});
        s.push_back({kSelection, t.fanStop[k]});
        s.push_back({kCheer, t.fanStop[k] + kDishOffered});
        s.push_back({kSelection, t.dish[k]});
    }
    s.push_back({kRepairPrompt, t.dish[kDishes - 1] + kWoodOffered});
    // The wood's tap stops the prompt first, so its own sound is heard.
    s.push_back({"stop", t.wood});
    s.push_back({kSelection, t.wood});
    s.push_back({kWoodSpeech, t.wood + kToolShown});
    s.push_back({kSelection, t.nail});
    s.push_back({kNailSpeech, t.nail + kToolShown});
    s.push_back({kSelection, t.hammerButton});
    s.push_back({kHammerSpeech, t.hammerButton + kToolShown});
    for (long hit : t.hits) {
        s.push_back({kSelection, hit});
        s.push_back({kKnock, hit + kStrike});
    }
    return s;
}

// The ant's walk draws these: a stop between x = 661 and 700, then an exit past x = 1100.
std::vector<float> antTargets(int rounds) {
    std::minstd_rand random(GamePlaySceneDryCrocry::kAntSeed);
    std::vector<float> out;
    for (int i = 0; i < rounds; ++i) {
        out.push_back(700.0f - static_cast<float>(random() % 40));
        out.push_back(1100.0f + static_cast<float>(random() % 10));
    }
    return out;
}
// The walk's round is 16.8 s; each leg of 8 s starts a frame after its call-back.
constexpr long kAntRound = 504;
constexpr long kAntLeftLegEnds = 241;
constexpr long kAntRightLegStarts = 250;
constexpr long kAntRightLegEnds = 491;

// The waves are dumped every frame in two windows this long: one while the first dish dries, and
// one, hidden, while the fan and the basket leave.
constexpr long kWaveWindow = 75;
long windowShown(const Taps& t) {
    return t.fanStart[0] + kFanOn;
}
long windowHidden(const Taps& t) {
    return t.dish[kDishes - 1] + kFanLeaves;
}

class DryingTest : public chores::ChoreTest {
protected:
    DryingTest() : ChoreTest(kScene) {}

    void writeGoldenPath(Script& script, long R) override {
        Taps t = goldenTaps(R);
        chores::Timeline l;
        // The nodes as built, once the zero-length fades have run in the first frame.
        l.dump(R + 1);
        shoot(l, R + kFirstOffer + 8, "start");
        for (auto& [frame, point] : goldenTapList(t))
            l.tap(frame, point);
        for (const HandAt& h : handSteps(R, t)) {
            l.dump(h.before, "pointingHand");
            l.dump(h.after, "pointingHand");
        }
        // The waves while the first dish dries and, hidden, while the fan and the basket leave;
        // the blades around the first start and stop and the second start (not in a tap's own
        // frame, which the finger's lift follows at once).
        for (long from : {windowShown(t), windowHidden(t)})
            for (long f = from; f <= from + kWaveWindow; ++f)
                for (const char* wave : {"wave1", "wave2", "wave3"})
                    l.dump(f, wave);
        auto blades = [&](long from, long to) {
            for (long f = from; f <= to; ++f)
                if (f != t.fanStart[0] && f != t.fanStop[0])
                    l.dump(f, "fanBlades");
        };
        blades(t.fanStart[0] - 2, t.fanStart[0] + kFanOn + 8);
        blades(t.fanStop[0] - 3, t.fanStop[0] + 20);
        blades(t.fanStart[1] + kFanOn - 1, t.fanStart[1] + kFanOn + 2);
        for (const char* wave : {"wave1", "wave2", "wave3"})
            l.dump(t.fanStop[0] + 1, wave);
        // Each dish on its way.
        for (int k = 0; k < kDishes; ++k) {
            for (const char* n : {"basketItems", "wetItems", "dropOverlays"}) {
                l.dump(t.pick[k] + kLanded - 1, indexed(n, k));
                l.dump(t.pick[k] + kLanded + 4, indexed(n, k));
            }
            l.dump(t.fanStart[k] + kFanOn + 90, indexed("dropOverlays", k));
            l.dump(t.dish[k] + kDishGone, indexed("wetItems", k));
        }
        shoot(l, t.fanStart[0] + kFanOn + 40, "drying");
        // The change to the repair.
        long last = t.dish[kDishes - 1];
        for (long f : {last + kFanLeaves - 1, last + kFanLeaves + 20, last + kBasketLeaves + 20})
            for (const char* n : {"fan", "basket", "basketFront"})
                l.dump(f, n);
        for (int i = 0; i < 3; ++i) {
            const char* button = i == 0 ? "woodButton" : i == 1 ? "nailButton" : "hammerButton";
            l.dump(last + kButtonsSlide[i] - 1, button);
            l.dump(last + kButtonsSlide[i] + 16, button);
        }
        l.dump(last + kWoodOffered - 1, "woodButton");
        l.dump(last + kWoodOffered, "woodButton");
        // The ant through its first round and a half, during the change, and after the wood.
        for (long f : {R + kAntLeftLegEnds, R + kAntRightLegStarts - 1, R + kAntRightLegEnds,
                       R + kAntRound, R + kAntRound + 1, R + kAntRound + kAntLeftLegEnds})
            l.dump(f, "ant");
        l.dump(last + kFanLeaves, "ant");
        l.dump(last + kWoodOffered, "ant");
        l.dump(t.wood + 1, "ant");
        l.dump(t.hits[3] + kHitDone + 30, "ant");
        // The tools.
        l.dump(t.wood + kToolShown - 1, "wood");
        l.dump(t.wood + kToolShown, "wood");
        l.dump(t.nail + kToolShown - 1, "nail");
        l.dump(t.nail + kToolShown, "nail");
        l.dump(t.hammerButton + kToolShown - 1, "hammer");
        l.dump(t.hammerButton + kToolShown, "hammer");
        shoot(l, t.hits[1] + kStrike + 1, "hammering");
        for (long hit : t.hits) {
            for (const char* n : {"nail", "hammer", "hammerStrike"}) {
                l.dump(hit + kStrike - 1, n);
                l.dump(hit + kStrike, n);
                l.dump(hit + kHammerBack, n);
            }
            l.dump(hit + kHitDone - 1, "nextItem");
            l.dump(hit + kHitDone, "nextItem");
        }
        long end = t.hits[3] + kHitDone;
        shoot(l, end + 20, "end");
        l.dump(end + 20, "hammer");
        l.dump(end + 20, "nail");
        // After the end: a fifth tap where the hammer was, and on every other target.
        l.tap(end + 25, kHammerAt);
        l.tap(end + 27, kBasketAt);
        l.tap(end + 29, kFanAt);
        for (int i = 0; i < 3; ++i)
            l.tap(end + 31 + 2 * i, kButtonsAt[i]);
        l.dump(end + 200, "nextItem");
        l.dump(end + 200, "nail");
        l.writeTo(script);
    }

    json at(const std::string& name, long frame) {
        return chores::nodeAfter(golden(), name, frame);
    }

    // A screenshot to look at, and the same one in the golden run's own folder for the test that
    // reads it: every test program replays the golden path, several at once, into the shared one.
    void shoot(chores::Timeline& l, long frame, const std::string& label) {
        l.screenshot(frame, shotPath(label));
        l.screenshot(frame, ownShot(label));
    }
    std::filesystem::path ownShot(const std::string& label) const {
        auto dir = chores::runDir(chores::runName(scene() + "-golden"));
        std::filesystem::create_directories(dir);
        return dir / (label + ".png");
    }
};

TEST_F(DryingTest, BuildsEveryNodeOfTheSceneInItsPlace) {
    long R = ready();
    using chores::NodeRow;
    std::vector<NodeRow> table = {
        {"burstParticles", "", "", {480, 320}},
        {"background", "DryCrocry/bg.png", "", {0, 0}},
        {"basket", "DryCrocry/basket1.png", "", kBasketAt},
        {"basketFront", "DryCrocry/basket2.png", "", kBasketAt},
        {"babyLeftArm", "DryCrocry/babyArmL.png", "", {453, 220}},
        {"babyRightArm", "DryCrocry/babyArmR.png", "", {619, 212}},
        {"fan", "DryCrocry/fan.png", "", kFanAt},
        {"hole", "DryCrocry/whole.png", "", {856, 114}},
        {"fanPart1", "DryCrocry/fanP1.png", "fan", {132, 164}},
        {"fanBlades", "DryCrocry/fanP2.png", "fan", {110, 138}},
        {"fanPart3", "DryCrocry/fanP3.png", "fan", {110, 136}},
        {"wood", "DryCrocry/wood.png", "", {857, 117}, 1, 0, 255, false},
        {"hammer", "DryCrocry/hamer1.png", "", kHammerAt, 1, 0, 255, false},
        {"nail", "DryCrocry/nail.png", "", {843, 129}, 1, 0, 255, false},
        {"hammerStrike", "DryCrocry/hamer2.png", "", {719, 272}, 1, 0, 255, false},
        {"ant", "DryCrocry/Ant.png", "", {830, 140}},
        {"woodButton", "DryCrocry/btn_0.png", "", {-300, 458}},
        {"nailButton", "DryCrocry/btn_1.png", "", {-300, 340}},
        {"hammerButton", "DryCrocry/btn_2.png", "", {-300, 240}},
    };
    // The rows' names live here; each dish has its three nodes.
    std::vector<std::string> names, pictures;
    for (int k = 0; k < kDishes; ++k) {
        names.push_back(indexed("basketItems", k));
        names.push_back(indexed("wetItems", k));
        names.push_back(indexed("dropOverlays", k));
        pictures.push_back("DryCrocry/Item" + std::to_string(k + 1) + ".png");
    }
    for (int k = 0; k < kDishes; ++k) {
        hd::Size dish = chores::pictureSize(pictures[k]);
        table.push_back({names[3 * k].c_str(), pictures[k].c_str(), "", kBasketAt});
        table.push_back({names[3 * k + 1].c_str(), pictures[k].c_str(), "", kDryingSpot, 1, 0, 0});
        table.push_back({names[3 * k + 2].c_str(),
                         "DryCrocry/drops.png",
                         names[3 * k + 1].c_str(),
                         {dish.width / 2, dish.height / 2},
                         1,
                         0,
                         0});
    }
    chores::expectNodes(golden(), R + 1, table);

    json eye = at("babyEye", R + 1);
    EXPECT_EQ(eye.value("picture", ""), "DryCrocry/babyEye.png");
    EXPECT_NEAR(x(eye), 570, 0.01);
    EXPECT_NEAR(y(eye), 424, 0.01);
    EXPECT_EQ(eye.value("actions", 0), 1) << "the eyes blink from creation on";
    for (const char* wave : {"wave1", "wave2", "wave3"}) {
        json w = at(wave, R + 1);
        EXPECT_EQ(w.value("scale_x", -1.0), 0) << wave;
        EXPECT_EQ(w.value("scale_y", -1.0), 1) << wave;
        EXPECT_FALSE(w.value("visible", true)) << wave;
    }
    json hand = at("pointingHand", R + 1);
    EXPECT_EQ(hand.value("picture", ""), "Shoping/pointing-hand.png");
    EXPECT_FALSE(hand.value("visible", true));
}

TEST_F(DryingTest, EverySoundOnItsFrame) {
    long R = ready();
    EXPECT_EQ(chores::soundsFrom(golden(), R), goldenSounds(R, goldenTaps(R)));
}

TEST_F(DryingTest, PointingHandMovesToEveryTargetAndIsAwayDuringTheRepair) {
    long R = ready();
    std::vector<HandAt> steps = handSteps(R, goldenTaps(R));
    EXPECT_FALSE(at("pointingHand", steps.front().before).value("visible", true))
        << "hidden until the first dish is offered";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("after frame " + std::to_string(steps[i].after));
        json hand = at("pointingHand", steps[i].after);
        // The bob goes on wherever the hand is put, up to 15 units either way.
        EXPECT_NEAR(x(hand), steps[i].at.x, 1e-3);
        EXPECT_NEAR(y(hand), steps[i].at.y, 15.001);
        EXPECT_TRUE(hand.value("visible", false)) << "once shown, never hidden";
        EXPECT_EQ(hand.value("actions", 0), 1) << "it bobs";
        if (i > 0) {
            EXPECT_NEAR(x(at("pointingHand", steps[i].before)), steps[i - 1].at.x, 1e-3)
                << "it moves in this frame, not earlier";
        }
    }
}

TEST_F(DryingTest, DishesFlyToTheFanDryAndFlyOffTheRightEdge) {
    long R = ready();
    Taps t = goldenTaps(R);
    for (int k = 0; k < kDishes; ++k) {
        SCOPED_TRACE("dish " + std::to_string(k));
        long landed = t.pick[k] + kLanded;
        json flying = at(indexed("basketItems", k), landed - 1);
        EXPECT_GT(std::abs(x(flying) - kDryingSpot.x) + std::abs(y(flying) - kDryingSpot.y), 1)
            << "still on its way";
        EXPECT_EQ(at(indexed("wetItems", k), landed - 1).value("opacity", -1), 0);
        json arrived = at(indexed("basketItems", k), landed + 4);
        EXPECT_NEAR(x(arrived), kDryingSpot.x, 0.01);
        EXPECT_NEAR(y(arrived), kDryingSpot.y, 0.01);
        EXPECT_EQ(arrived.value("opacity", -1), 0) << "the basket's dish has faded out";
        EXPECT_EQ(at(indexed("wetItems", k), landed + 4).value("opacity", -1), 255);
        EXPECT_EQ(at(indexed("dropOverlays", k), landed + 4).value("opacity", -1), 255);
        EXPECT_EQ(at(indexed("dropOverlays", k), t.fanStart[k] + kFanOn + 90).value("opacity", -1),
                  0)
            << "the drops have dried off in 3 s";
        json gone = at(indexed("wetItems", k), t.dish[k] + kDishGone);
        EXPECT_NEAR(x(gone), 1100, 0.01);
        EXPECT_NEAR(y(gone), 440, 0.01);
    }
}

TEST_F(DryingTest, BladesTurnOnlyWhileTheFanRunsAndRestWhereTheyStopped) {
    long R = ready();
    Taps t = goldenTaps(R);
    auto angle = [&](long f) { return at("fanBlades", f).value("rotation", -1.0); };
    for (long f : {t.fanStart[0] - 2, t.fanStart[0] - 1, t.fanStart[0] + 1, t.fanStart[0] + kFanOn})
        EXPECT_EQ(angle(f), 0) << "still after frame " << f;
    for (long f = t.fanStart[0] + kFanOn + 1; f <= t.fanStart[0] + kFanOn + 8; ++f)
        EXPECT_GT(angle(f), angle(f - 1)) << "turning after frame " << f;
    for (long f = t.fanStop[0] - 2; f < t.fanStop[0]; ++f)
        EXPECT_GT(angle(f), angle(f - 1)) << "turning until the stop, after frame " << f;
    double rest = angle(t.fanStop[0] - 1);
    EXPECT_GT(rest, 0);
    for (long f = t.fanStop[0] + 1; f <= t.fanStop[0] + 20; ++f)
        EXPECT_EQ(angle(f), rest) << "at rest after frame " << f;
    // The next dish's fan starts turning from where the blades came to rest.
    EXPECT_EQ(angle(t.fanStart[1] + kFanOn), rest);
    EXPECT_GT(angle(t.fanStart[1] + kFanOn + 1), rest);
}

TEST_F(DryingTest, EveryWaveSnapsBackOnEveryCycleHiddenOrShown) {
    long R = ready();
    Taps t = goldenTaps(R);
    struct Window {
        const char* what;
        long from;
        bool visible;
    };
    const Window windows[] = {{"shown", windowShown(t), true}, {"hidden", windowHidden(t), false}};
    struct Wave {
        const char* name;
        long period; // 0.1 s, then the hold
    };
    const Wave waves[] = {{"wave1", 33}, {"wave2", 36}, {"wave3", 36}};
    for (const Wave& wave : waves) {
        std::vector<long> snaps;
        for (const Window& w : windows) {
            SCOPED_TRACE(std::string(wave.name) + " " + w.what);
            std::vector<long> here;
            double highest = 0;
            for (long f = w.from; f <= w.from + kWaveWindow; ++f) {
                json node = at(wave.name, f);
                double sx = node.value("scale_x", -1.0);
                EXPECT_GE(sx, 0);
                EXPECT_LE(sx, 1 + 1e-6);
                EXPECT_EQ(node.value("scale_y", -1.0), 1);
                EXPECT_EQ(node.value("visible", !w.visible), w.visible);
                double before = f > w.from ? at(wave.name, f - 1).value("scale_x", -1.0) : 0;
                if (sx == 0 && before > 0) {
                    EXPECT_GT(highest, 0.96) << "it had grown before the snap after frame " << f;
                    here.push_back(f);
                    highest = 0;
                }
                highest = std::max(highest, sx);
            }
            ASSERT_GE(here.size(), 2u) << "a snap back in every cycle";
            for (std::size_t i = 1; i < here.size(); ++i)
                EXPECT_EQ(here[i] - here[i - 1], wave.period);
            snaps.insert(snaps.end(), here.begin(), here.end());
        }
        // The cycle runs on unseen: the snaps while shown keep the rhythm of those while hidden.
        EXPECT_EQ((snaps.back() - snaps.front()) % wave.period, 0) << wave.name;
        EXPECT_FALSE(at(wave.name, t.fanStop[0] + 1).value("visible", true)) << wave.name;
    }
}

TEST_F(DryingTest, FanAndBasketLeaveAndTheToolButtonsSlideIn) {
    long R = ready();
    long last = goldenTaps(R).dish[kDishes - 1];
    EXPECT_NEAR(x(at("fan", last + kFanLeaves - 1)), kFanAt.x, 0.01);
    json fanGone = at("fan", last + kFanLeaves + 20);
    EXPECT_NEAR(x(fanGone), 1300, 0.01);
    EXPECT_NEAR(y(fanGone), kFanAt.y, 0.01);
    EXPECT_FALSE(at("basketFront", last + kFanLeaves + 20).value("visible", true));
    EXPECT_NEAR(x(at("basket", last + kFanLeaves + 20)), kBasketAt.x, 0.01);
    for (const char* n : {"basket", "basketFront"}) {
        json gone = at(n, last + kBasketLeaves + 20);
        EXPECT_NEAR(x(gone), -600, 0.01) << n;
        EXPECT_NEAR(y(gone), kBasketAt.y, 0.01) << n;
    }
    const char* buttons[] = {"woodButton", "nailButton", "hammerButton"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(buttons[i]);
        EXPECT_NEAR(x(at(buttons[i], last + kButtonsSlide[i] - 1)), -300, 0.01);
        json in = at(buttons[i], last + kButtonsSlide[i] + 16);
        EXPECT_NEAR(x(in), kButtonsAt[i].x, 0.01);
        EXPECT_NEAR(y(in), kButtonsAt[i].y, 0.01);
    }
    EXPECT_EQ(at("woodButton", last + kWoodOffered - 1).value("actions", -1), 0);
    EXPECT_EQ(at("woodButton", last + kWoodOffered).value("actions", -1), 1) << "it pulses";
}

TEST_F(DryingTest, AntWalksToAndFroUntilTheWoodIsTaken) {
    long R = ready();
    Taps t = goldenTaps(R);
    std::vector<float> targets = antTargets(2);
    auto expectAnt = [&](long f, float wantX) {
        json ant = at("ant", f);
        EXPECT_NEAR(x(ant), wantX, 0.01) << "after frame " << f;
        EXPECT_NEAR(y(ant), 140, 0.01) << "after frame " << f;
        EXPECT_TRUE(ant.value("visible", false)) << "after frame " << f;
    };
    expectAnt(R + kAntLeftLegEnds, targets[0]);
    expectAnt(R + kAntRightLegStarts - 1, targets[0]);
    expectAnt(R + kAntRightLegEnds, targets[1]);
    expectAnt(R + kAntRound, 830);
    EXPECT_LT(x(at("ant", R + kAntRound + 1)), 830) << "the next round has begun";
    expectAnt(R + kAntRound + kAntLeftLegEnds, targets[2]);
    long last = t.dish[kDishes - 1];
    // On through the change to the repair; gone for good with the wood.
    EXPECT_TRUE(at("ant", last + kFanLeaves).value("visible", false));
    EXPECT_TRUE(at("ant", last + kWoodOffered).value("visible", false));
    EXPECT_FALSE(at("ant", t.wood + 1).value("visible", true));
    EXPECT_FALSE(at("ant", t.hits[3] + kHitDone + 30).value("visible", true));
}

TEST_F(DryingTest, ToolsComeInOrderAndTheNailTakesExactlyFourHits) {
    long R = ready();
    Taps t = goldenTaps(R);
    struct Tool {
        const char* node;
        long tap;
    };
    for (const Tool& tool :
         {Tool{"wood", t.wood}, Tool{"nail", t.nail}, Tool{"hammer", t.hammerButton}}) {
        EXPECT_FALSE(at(tool.node, tool.tap + kToolShown - 1).value("visible", true)) << tool.node;
        EXPECT_TRUE(at(tool.node, tool.tap + kToolShown).value("visible", false)) << tool.node;
    }
    double height = 1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("hit " + std::to_string(i + 1));
        long hit = t.hits[i];
        EXPECT_NEAR(at("nail", hit + kStrike - 1).value("scale_y", -1.0), height, 1e-4);
        height -= 0.2;
        json nail = at("nail", hit + kStrike);
        EXPECT_NEAR(nail.value("scale_y", -1.0), height, 1e-4) << "shorter from the top";
        EXPECT_NEAR(nail.value("scale_x", -1.0), 1, 1e-6);
        EXPECT_NEAR(y(nail), 129, 0.01) << "its tip stays in the wood";
        EXPECT_FALSE(at("hammer", hit + kStrike).value("visible", true));
        EXPECT_TRUE(at("hammerStrike", hit + kStrike).value("visible", false));
        EXPECT_TRUE(at("hammer", hit + kHammerBack).value("visible", false));
        EXPECT_FALSE(at("hammerStrike", hit + kHammerBack).value("visible", true));
        EXPECT_EQ(at("nextItem", hit + kHitDone - 1).value("actions", -1), 0);
        EXPECT_EQ(at("nextItem", hit + kHitDone).value("actions", -1), i == 3 ? 1 : 0)
            << "Next pulses after the fourth hit only";
    }
    long end = t.hits[3] + kHitDone;
    json nail = at("nail", end + 20);
    EXPECT_NEAR(nail.value("scale_y", -1.0), 0.05, 1e-6) << "driven home";
    json hammer = at("hammer", end + 20);
    EXPECT_NEAR(x(hammer), 1400, 0.01) << "the hammer has flown off to the right";
    EXPECT_NEAR(y(hammer), kHammerAt.y, 0.01);
    // The taps after the end (the hammer's old place, the basket's, the fan's, the buttons) are
    // not heard, and nothing changes.
    EXPECT_EQ(chores::effectFrames(golden(), kKnock).size(), 4u);
    EXPECT_EQ(chores::effectFrames(golden(), kSelection).back(), t.hits[3]);
    EXPECT_NEAR(at("nail", end + 200).value("scale_y", -1.0), 0.05, 1e-6);
    EXPECT_EQ(at("nextItem", end + 200).value("actions", -1), 1) << "Next pulses on";
}

TEST_F(DryingTest, ScreenshotsShowTheDryingTheRepairAndTheEnd) {
    (void)golden();
    chores::Shot start(ownShot("start")), drying(ownShot("drying")),
        hammering(ownShot("hammering")), end(ownShot("end"));
    ASSERT_TRUE(start.ok() && drying.ok() && hammering.ok() && end.ok());
    // The wicker basket at the lower left at the start, gone at the end.
    chores::Colour basket = start.mean(80, 100, 140, 50);
    EXPECT_GT(basket.r, basket.b + 60) << "the basket";
    EXPECT_GT(chores::distance(basket, end.mean(80, 100, 140, 50)), 60) << "the basket has gone";
    // The blue fan's foot at the right at the start, gone at the end, and its head.
    chores::Colour foot = start.mean(760, 100, 76, 14);
    EXPECT_GT(foot.b, foot.r + 60) << "the fan's foot";
    EXPECT_GT(chores::distance(foot, end.mean(760, 100, 76, 14)), 60) << "the fan has gone";
    EXPECT_GT(chores::distance(start.mean(712, 180, 40, 60), end.mean(712, 180, 40, 60)), 60)
        << "the fan's head";
    // The wet dish, blue with drops, at the drying spot while the fan dries it.
    chores::Colour wet = drying.mean(494, 110, 40, 24);
    EXPECT_GT(wet.b, wet.r + 25) << "the drops on the dish";
    EXPECT_GT(chores::distance(wet, start.mean(494, 110, 40, 24)), 60) << "the dish";
    // The three tool buttons at the left at the end, not at the start.
    for (const hd::Vec2& b : kButtonsAt)
        EXPECT_GT(chores::distance(end.mean(b.x - 20, b.y - 20, 40, 40),
                                   start.mean(b.x - 20, b.y - 20, 40, 40)),
                  60)
            << "a tool button at " << b.y;
    // The striking hammer's grey head over the nail while hammering.
    auto grey = [](chores::Colour c) {
        return std::abs(c.r - c.b) < 40 && c.r > 90 && c.r < 180 && c.g > 100;
    };
    EXPECT_GT(hammering.count(822, 210, 30, 60, grey), 50) << "the hammer's head";
    // The plank over the damaged spot at the end.
    chores::Colour plank = end.mean(810, 100, 90, 30);
    EXPECT_GT(plank.r, plank.b + 60) << "the wood";
}

// ---- Taps out of turn --------------------------------------------------------------------

TEST_F(DryingTest, TapsOutOfTurnOnlyMoveTheTouchSparkle) {
    long R = ready();
    Taps t = goldenTaps(R);
    long last = t.dish[kDishes - 1];
    // The basket's box is its whole picture, 220 x 150 around its centre.
    hd::Size basketSize = chores::pictureSize("DryCrocry/basket1.png");
    hd::Vec2 insideCorner{kBasketAt.x - basketSize.width / 2 + 3,
                          kBasketAt.y - basketSize.height / 2 + 3};
    hd::Vec2 outsideCorner{kBasketAt.x + basketSize.width / 2 + 3,
                           kBasketAt.y + basketSize.height / 2 + 3};
    struct OutOfTurn {
        const char* what;
        long frame;
        hd::Vec2 point;
    };
    const std::vector<OutOfTurn> taps = {
        {"basket before the first dish is offered", R + 5, kBasketAt},
        {"just outside the basket while a dish is offered", t.pick[0] - 2, outsideCorner},
        {"basket during the flight", t.pick[0] + 10, kBasketAt},
        {"fan during the flight", t.pick[0] + 20, kFanAt},
        {"fan right after the start", t.fanStart[0] + 2, kFanAt},
        {"basket while drying", t.fanStart[0] + 40, kBasketAt},
        {"fan inside the drying window", t.fanStart[0] + 60, kFanAt},
        {"dish before the fan is stopped", t.fanStart[0] + 90, kDryingSpot},
        {"fan on the drying window's last tap frame", t.fanStart[1] + kStopOffered - 1, kFanAt},
        {"dish while the fan stops", t.fanStop[0] + 5, kDryingSpot},
        {"fan while it stops", t.fanStop[0] + 8, kFanAt},
        {"basket while the dish flies off", t.dish[0] + 10, kBasketAt},
        {"wood before it is offered", last + kWoodOffered - 1, kButtonsAt[0]},
        {"nail while the wood is offered", t.wood - 4, kButtonsAt[1]},
        {"hammer button while the wood is offered", t.wood - 6, kButtonsAt[2]},
        {"wood again while the nail is offered", t.nail - 6, kButtonsAt[0]},
        {"hammer button while the nail is offered", t.nail - 4, kButtonsAt[2]},
        {"wood while the hammer button is offered", t.hammerButton - 6, kButtonsAt[0]},
        {"nail while the hammer button is offered", t.hammerButton - 4, kButtonsAt[1]},
        {"hammer before it is offered", t.hammerButton + 8, kHammerAt},
        {"hammer during a hit", t.hits[0] + 8, kHammerAt},
    };
    chores::Timeline l;
    // The first dish is picked from the basket's far corner.
    for (auto& [frame, point] : goldenTapList(t)) {
        if (frame == t.pick[0])
            l.tap(frame, insideCorner);
        else
            l.tap(frame, point);
    }
    for (const OutOfTurn& tap : taps) {
        l.tap(tap.frame, tap.point);
        // The finger's lift in the next frame leaves the sparkle where it is.
        l.dump(tap.frame + 1, "touchParticles");
    }
    l.dump(t.hits[3] + kHitDone, "nextItem");
    Script s;
    l.writeTo(s);
    s.wait(30);
    auto run = play(scene() + "-out-of-turn", s);

    EXPECT_EQ(chores::soundsFrom(run, R), goldenSounds(R, t)) << "every step on its golden frame";
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", t.hits[3] + kHitDone).value("actions", -1), 1);
    for (const OutOfTurn& tap : taps) {
        json sparkle = chores::nodeAfter(run, "touchParticles", tap.frame + 1);
        EXPECT_NEAR(x(sparkle), tap.point.x, 0.01) << tap.what;
        EXPECT_NEAR(y(sparkle), tap.point.y, 0.01) << tap.what;
    }
}

// ---- Back and Next in any state -----------------------------------------------------------

TEST_F(DryingTest, FrameButtonsLeaveInEveryState) {
    long R = ready();
    Taps t = goldenTaps(R);
    auto taps = goldenTapList(t);
    struct Leave {
        const char* what;
        const char* button;
        std::size_t tapsFirst; // golden taps before the button
        long after;            // frames after the last of them
        const char* leadsTo;
    };
    const Leave cases[] = {
        {"back while the fan dries", "backItem", 2, 30, "GamePlaySceneWashing"},
        {"next while the wood is offered", "nextItem", 4 * kDishes, kWoodOffered + 10,
         "GamePlayScenePuttingCabin"},
        {"next at the end", "nextItem", taps.size(), kHitDone + 30, "GamePlayScenePuttingCabin"},
    };
    for (const Leave& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        long lastTap = R;
        for (std::size_t i = 0; i < c.tapsFirst; ++i) {
            s.tapAt(taps[i].first, taps[i].second);
            lastTap = taps[i].first;
        }
        long tap = lastTap + c.after;
        s.tapAt(tap, std::string("@") + c.button);
        s.wait(60);
        auto run = play(scene() + "-leave-" + std::to_string(&c - cases), s);
        auto entered = run.where("scene", "phase", "enter");
        ASSERT_GE(entered.size(), 2u);
        EXPECT_EQ(entered.back().value("name", ""), c.leadsTo);
        EXPECT_EQ(entered.back().value("frame", -1L), tap + 1) << "when the finger lifts";
        auto stops = run.ofType("stop_effects");
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(stops.back().value("frame", -1L), tap + 1);
        // None of this scene's own sounds comes after the tap.
        for (const std::string& own : {kPickSound, kDryerSound, kCheer, kRepairPrompt, kKnock})
            for (long f : chores::effectFrames(run, own))
                EXPECT_LT(f, tap) << own;
    }
}

} // namespace
