// The shopping scene played through the game binary: the shop as it is built, the goods waking up
// 2.5 s after the shop is ready, the trolley filling in the order the goods are taken, one walk to
// the till and one payment request however quickly the goods are taken, the pointing hand, the
// payment and the Next button pulsing 1.6 s after the tap on the child; early taps, overlapping
// goods, and Back and Next in every state.
//
// The game starts straight in the shop. Frames are counted from the scene's `ready` frame R (the
// walk-in sequence is started; it first advances in R + 1). A tap's touch is handled at the start
// of its frame, before the actions of that frame run, so a flag raised by a sequence in frame F
// takes taps from frame F + 1 on, and a sequence started by a tap in frame F already advances in F.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using chores::json;
using chores::Script;

const std::string kScene = "GamePlaySceneShoping";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";
const std::string kStart = "sounds/2nd-shoping/speaking/start.mp3";
const std::string kIntoTrolley = "sounds/2nd-shoping/select-pots.mp3";
const std::string kPayment = "sounds/2nd-shoping/speaking/payment.mp3";
const std::string kThanks = "sounds/2nd-shoping/speaking/thank.mp3";

// Frames after R: the goods wake at R + 75 (0.5 s wait, then 2.0 s).
constexpr long kGoodsReady = 75;
// Frames after a good's tap: it has faded from the shelf and shows up in the trolley, and its
// till check runs 0.4 s later.
constexpr long kArrival = 8;
constexpr long kTillCheck = 20;
// Frames after the till check that starts the walk: the woman speaks 1.0 s later (her sequence
// runs on the layer, which has advanced before the good's call-back, so it starts in the next
// frame), and the child may pay 2.0 s after that.
constexpr long kPaymentAsked = 30;
constexpr long kPayReady = 90;
// Frames after the tap on the child: the thanks, and the end 1.6 s after the tap.
constexpr long kThanksFrame = 11;
constexpr long kDone = 47;

std::string item(int i) {
    return "shelfItems[" + std::to_string(i) + "]";
}
std::string trolleyItem(int i) {
    return "trolleyItems[" + std::to_string(i) + "]";
}

// The frames of a sound played once the shop is ready.
std::vector<long> shopEffects(const hdtest::ScenarioRun& run, const std::string& file, long R) {
    std::vector<long> out;
    for (long f : chores::effectFrames(run, file))
        if (f >= R)
            out.push_back(f);
    return out;
}

// ---- The golden path, run once and read by several tests ---------------------------------

// The goods are taken in the order 2, 0, 3, 1, a second apart, then the child pays.
constexpr int kOrder[4] = {2, 0, 3, 1};
constexpr long kGap = 30;

// Where each step of the golden path falls.
struct Golden {
    long goodTaps[4];
    long walk, pay;
};

class ShoppingTest : public chores::ChoreTest {
protected:
    ShoppingTest() : ChoreTest(kScene) {}

    Golden steps() {
        Golden g;
        long R = ready();
        for (int k = 0; k < 4; ++k)
            g.goodTaps[k] = R + kGoodsReady + 1 + k * kGap;
        g.walk = g.goodTaps[3] + kTillCheck;
        g.pay = g.walk + kPayReady + 20;
        return g;
    }

    void writeGoldenPath(Script& s, long R) override {
        Golden g = steps();
        const long* goodTaps = g.goodTaps;
        long walk = g.walk, pay = g.pay;
        s.dumpAfter(R + 1);
        s.screenshotAfter(R + 3, shotPath("start"));
        // The hand bobs from creation on, hidden: one dump a frame for a whole cycle.
        for (long f = R + 3; f <= R + 33; ++f)
            s.dumpAfter(f, "pointingHand");
        s.dumpAfter(R + kGoodsReady, "baby");
        for (int k = 0; k < 4; ++k) {
            s.tapAt(goodTaps[k], chores::nodeRef(item(kOrder[k])));
            // The good has faded from the shelf and its trolley twin has faded in (0.2 s).
            for (int i = 0; i < 4; ++i) {
                s.dumpAfter(goodTaps[k] + kArrival + 6, trolleyItem(i));
                s.dumpAfter(goodTaps[k] + kArrival + 6, item(i));
            }
        }
        s.dumpAfter(walk - 1, "baby");
        s.dumpAfter(walk + 21, "baby");
        s.dumpAfter(walk + kPaymentAsked + 1, "mam");
        s.screenshotAfter(walk + kPaymentAsked + 20, shotPath("asking"));
        s.dumpAfter(walk + kPaymentAsked + 20, "paymentBubble");
        s.dumpAfter(walk + kPayReady - 1, "pointingHand");
        s.dumpAfter(walk + kPayReady, "pointingHand");
        s.dumpAfter(walk + kPayReady + 13, "paymentBubble");

        s.tapAt(pay, "@baby");
        s.dumpAfter(pay + 1, "pointingHand");
        s.dumpAfter(pay + kThanksFrame, "money");
        s.dumpAfter(pay + kThanksFrame + 15, "thankBubble");
        s.dumpAfter(pay + kThanksFrame + 15, "basket");
        for (int i = 0; i < 4; ++i)
            s.dumpAfter(pay + kThanksFrame + 15, trolleyItem(i));
        s.dumpAfter(pay + kDone - 1, "nextItem");
        s.dumpAfter(pay + kDone, "nextItem");
        s.dumpAfter(pay + kDone + 12, "thankBubble");
        s.dumpAfter(pay + kDone + 12, "money");
        s.screenshotAfter(pay + kDone + 20, shotPath("end"));
        // Taken goods stay taken, and the child pays once.
        for (int i = 0; i < 4; ++i)
            s.tapAt(pay + kDone + 30 + 2 * i, chores::nodeRef(item(i)));
        s.tapAt(pay + kDone + 40, "@baby");
        s.dumpAfter(pay + kDone + 200, "nextItem");
    }
};

TEST_F(ShoppingTest, BuildsEveryNodeOfTheShopInItsPlace) {
    const auto& run = golden();
    long R = ready();
    using chores::NodeRow;
    // Before the walk-in moves (R + 1, once the faded-out rows have taken their opacity): the child
    // small at the right edge, the goods still.
    std::vector<NodeRow> table = {
        {"burstParticles", "", "", {480, 320}},
        {"background", "Shoping/bg.png", "", {0, 0}},
        {"shelfItems[0]", "Shoping/item1.png", "", {433, 325}},
        {"shelfItems[1]", "Shoping/item2.png", "", {407, 543}},
        {"shelfItems[2]", "Shoping/item3.png", "", {410, 476}},
        {"shelfItems[3]", "Shoping/item4.png", "", {407, 405}},
        {"baby", "Shoping/baby.png", "", {933, 463}, 0.6f},
        {"babyArm", "Shoping/babyArm.png", "baby", {94, 198}},
        {"trolley", "Shoping/troly.png", "baby", {28, 63}},
        {"trolleyItems[0]", "Shoping/item1.png", "trolley", {136, 173}, 1, 0, 0},
        {"trolleyItems[1]", "Shoping/item2.png", "trolley", {81, 180}, 1, 0, 0},
        {"trolleyItems[2]", "Shoping/item3.png", "trolley", {127, 161}, 1, 0, 0},
        {"trolleyItems[3]", "Shoping/item4.png", "trolley", {80, 147}, 1, 0, 0},
        {"trolleyFront", "Shoping/troly2.png", "trolley", {136, 160}},
        {"mam", "Shoping/1.png", "", {75, 431}},
        {"money", "Shoping/mony.png", "", {183, 380}, 1, 0, 0},
        {"paymentBubble", "Shoping/pop1.png", "", {397, 318}, 0},
        {"thankBubble", "Shoping/pop2.png", "", {397, 318}, 0},
        {"basket", "Shoping/basket.png", "", {86, 247}, 1, 0, 0},
    };
    chores::expectNodes(run, R + 1, table);

    // The eyes blink from creation on: one forever action, the overlay mostly transparent.
    json eye = chores::nodeAfter(run, "babyEye", R + 1);
    EXPECT_EQ(eye.value("actions", 0), 1);
    EXPECT_EQ(eye.value("picture", ""), "Shoping/babyEye.png");

    // The hand, hidden and turned, bobs 15 to either side of (690, 410).
    float lowest = 1e9, highest = -1e9;
    for (long f = R + 3; f <= R + 33; ++f) {
        json hand = chores::nodeAfter(run, "pointingHand", f);
        EXPECT_FALSE(hand.value("visible", true));
        EXPECT_NEAR(hand.value("rotation", 0.0), 90, 1e-4);
        EXPECT_NEAR(hand.value("y", 0.0), 410, 1e-3);
        lowest = std::min(lowest, hand.value("x", 1e9f));
        highest = std::max(highest, hand.value("x", -1e9f));
    }
    EXPECT_NEAR(lowest, 675, 1e-3);
    EXPECT_NEAR(highest, 705, 1e-3);
}

TEST_F(ShoppingTest, ChildWalksInAndTheGoodsWakeUp) {
    const auto& run = golden();
    long R = ready();
    EXPECT_EQ(chores::effectFrames(run, kStart), std::vector<long>{R});
    json baby = chores::nodeAfter(run, "baby", R + kGoodsReady);
    EXPECT_NEAR(baby.value("x", 0.0), 816, 0.01);
    EXPECT_NEAR(baby.value("y", 0.0), 380, 0.01);
    EXPECT_NEAR(baby.value("scale_x", 0.0), 1.0, 1e-4);
}

TEST_F(ShoppingTest, TrolleyFillsInTheOrderTheGoodsAreTaken) {
    const auto& run = golden();
    long R = ready();
    Golden g = steps();
    std::vector<long> taps(std::begin(g.goodTaps), std::end(g.goodTaps));
    std::vector<long> arrivals;
    for (long t : taps)
        arrivals.push_back(t + kArrival);
    auto selections = shopEffects(run, kSelection, R);
    ASSERT_GE(selections.size(), 4u);
    EXPECT_EQ(std::vector<long>(selections.begin(), selections.begin() + 4), taps);
    EXPECT_EQ(chores::effectFrames(run, kIntoTrolley), arrivals);
    auto completions = chores::effectFrames(run, kCompletion);
    ASSERT_GE(completions.size(), 4u);
    EXPECT_EQ(std::vector<long>(completions.begin(), completions.begin() + 4), arrivals);

    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("after good " + std::to_string(kOrder[k]));
        long at = g.goodTaps[k] + kArrival + 6;
        for (int i = 0; i < 4; ++i) {
            bool taken = std::find(kOrder, kOrder + k + 1, i) != kOrder + k + 1;
            EXPECT_EQ(chores::nodeAfter(run, trolleyItem(i), at).value("opacity", -1),
                      taken ? 255 : 0)
                << trolleyItem(i);
            json shelf = chores::nodeAfter(run, item(i), at);
            EXPECT_EQ(shelf.value("opacity", -1), taken ? 0 : 255) << item(i);
            if (!taken) {
                EXPECT_EQ(shelf.value("actions", -1), 1) << item(i) << " keeps pulsing";
            }
        }
    }
}

TEST_F(ShoppingTest, OneWalkToTheTillAndOnePaymentRequest) {
    const auto& run = golden();
    Golden g = steps();
    json before = chores::nodeAfter(run, "baby", g.walk - 1);
    EXPECT_NEAR(before.value("x", 0.0), 816, 0.01);
    json after = chores::nodeAfter(run, "baby", g.walk + 21);
    EXPECT_NEAR(after.value("x", 0.0), 588, 0.01);
    EXPECT_NEAR(after.value("y", 0.0), 265, 0.01);

    EXPECT_EQ(chores::effectFrames(run, kPayment), std::vector<long>{g.walk + kPaymentAsked});
    json mam = chores::nodeAfter(run, "mam", g.walk + kPaymentAsked + 1);
    EXPECT_EQ(mam.value("actions", 0), 1) << "her mouth moves while she speaks";
    EXPECT_NEAR(
        chores::nodeAfter(run, "paymentBubble", g.walk + kPaymentAsked + 20).value("scale_x", 0.0),
        1.0, 1e-4);

    // The hand shows up with the end of the request, and the bubble has closed 0.4 s later.
    EXPECT_FALSE(
        chores::nodeAfter(run, "pointingHand", g.walk + kPayReady - 1).value("visible", 1));
    EXPECT_TRUE(chores::nodeAfter(run, "pointingHand", g.walk + kPayReady).value("visible", 0));
    EXPECT_NEAR(
        chores::nodeAfter(run, "paymentBubble", g.walk + kPayReady + 13).value("scale_x", 1.0), 0,
        1e-4);
}

TEST_F(ShoppingTest, PaymentThanksAndNextPulsingOnePointSixSecondsAfterTheTap) {
    const auto& run = golden();
    long R = ready();
    Golden g = steps();
    auto selections = shopEffects(run, kSelection, R);
    EXPECT_EQ(selections.size(), 5u) << "four goods and one payment, and nothing twice";
    EXPECT_EQ(selections.back(), g.pay);
    EXPECT_FALSE(chores::nodeAfter(run, "pointingHand", g.pay + 1).value("visible", 1));

    EXPECT_EQ(chores::effectFrames(run, kThanks), std::vector<long>{g.pay + kThanksFrame});
    EXPECT_EQ(chores::nodeAfter(run, "money", g.pay + kThanksFrame).value("opacity", 0), 255);
    EXPECT_NEAR(
        chores::nodeAfter(run, "thankBubble", g.pay + kThanksFrame + 15).value("scale_x", 0.0), 1.0,
        1e-4);
    EXPECT_EQ(chores::nodeAfter(run, "basket", g.pay + kThanksFrame + 15).value("opacity", 0), 255);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            chores::nodeAfter(run, trolleyItem(i), g.pay + kThanksFrame + 15).value("opacity", -1),
            0)
            << "the goods are in the basket now";

    auto completions = chores::effectFrames(run, kCompletion);
    ASSERT_EQ(completions.size(), 5u);
    EXPECT_EQ(completions.back(), g.pay + kDone);
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.pay + kDone - 1).value("actions", -1), 0);
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.pay + kDone).value("actions", -1), 1);
    EXPECT_EQ(chores::nodeAfter(run, "nextItem", g.pay + kDone + 200).value("actions", -1), 1)
        << "Next keeps pulsing until it is tapped";
    EXPECT_NEAR(chores::nodeAfter(run, "thankBubble", g.pay + kDone + 12).value("scale_x", 1.0), 0,
                1e-4);
    EXPECT_EQ(chores::nodeAfter(run, "money", g.pay + kDone + 12).value("opacity", -1), 0);
}

TEST_F(ShoppingTest, ScreenshotsShowTheShopAtTheStartAndTheBasketAtTheEnd) {
    ASSERT_EQ(golden().status, 0);
    chores::Shot start(shotPath("start")), asking(shotPath("asking")), end(shotPath("end"));
    ASSERT_TRUE(start.ok() && asking.ok() && end.ok());
    // The milk carton (white) on the shelf at the start, gone at the end.
    chores::Colour milkStart = start.mean(411, 300, 44, 40);
    EXPECT_GT(milkStart.r + milkStart.g + milkStart.b, 3 * 200) << "the milk on the shelf";
    EXPECT_GT(chores::distance(milkStart, end.mean(411, 300, 44, 40)), 60) << "the shelf is empty";
    // The red basket on the counter only at the end.
    chores::Colour basket = end.mean(40, 215, 90, 40);
    EXPECT_GT(basket.r, basket.g + 60) << "the basket";
    EXPECT_GT(chores::distance(basket, start.mean(40, 215, 90, 40)), 60);
    // The payment bubble opens up and to the left of its corner at (397, 318): white inside with
    // the three gold coins asked for, and its words, where the wall and the shelf were.
    chores::Colour bubble = asking.mean(200, 350, 150, 90);
    EXPECT_GT(std::min(bubble.r, bubble.g), 180) << "the payment bubble";
    auto gold = [](chores::Colour c) { return c.r > 200 && c.g > 140 && c.b < 120; };
    EXPECT_GT(asking.count(200, 395, 120, 50, gold), 150) << "the coins in the bubble";
    EXPECT_LT(start.count(200, 395, 120, 50, gold), 15);
    auto purple = [](chores::Colour c) { return c.b > c.g + 40 && c.r > c.g + 20 && c.g < 120; };
    EXPECT_GT(asking.count(170, 330, 220, 130, purple), 300) << "the payment request's words";
    EXPECT_LT(start.count(170, 330, 220, 130, purple), 30);
}

// ---- However quickly the goods are taken, one walk after the last arrival ----------------

struct QuickCase {
    const char* name;
    long gap;  // frames between the four taps
    long walk; // frames from the first tap to the till check that starts the walk
};

void PrintTo(const QuickCase& c, std::ostream* os) {
    *os << c.name;
}

class ShoppingQuickTaps : public ShoppingTest, public ::testing::WithParamInterface<QuickCase> {};

// With the taps 0.5 s apart, the third good's check finds every flag down while the last good is
// still fading from the shelf; the child waits for it and sets off with the last good's check.
// With taps 2 frames apart every good is in before the first check, which starts the walk.
INSTANTIATE_TEST_SUITE_P(Gaps, ShoppingQuickTaps,
                         ::testing::Values(QuickCase{"back_to_back", 2, kTillCheck},
                                           QuickCase{"half_a_second_apart", 15,
                                                     3 * 15 + kTillCheck},
                                           QuickCase{"far_apart", 25, 3 * 25 + kTillCheck}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ShoppingQuickTaps, ChildWalksToTheTillOnceAfterTheLastGoodArrives) {
    const QuickCase& c = GetParam();
    long R = ready();
    long first = R + kGoodsReady + 1;
    long lastArrival = first + 3 * c.gap + kArrival;
    long walk = first + c.walk;
    Script s;
    for (int k = 0; k < 4; ++k)
        s.tapAt(first + k * c.gap, chores::nodeRef(item(3 - k)));
    s.dumpAfter(lastArrival, "baby");
    s.dumpAfter(walk - 1, "baby");
    s.dumpAfter(walk + 21, "baby");
    s.wait(kPayReady + 30);
    auto run = play(std::string("shopping_quick_") + c.name, s);

    EXPECT_EQ(chores::effectFrames(run, kIntoTrolley).size(), 4u);
    EXPECT_EQ(chores::effectFrames(run, kIntoTrolley).back(), lastArrival);
    EXPECT_EQ(chores::effectFrames(run, kPayment), std::vector<long>{walk + kPaymentAsked});
    for (long f : {lastArrival, walk - 1}) {
        json baby = chores::nodeAfter(run, "baby", f);
        EXPECT_NEAR(baby.value("x", 0.0), 816, 0.01) << "still by the shelf after frame " << f;
    }
    json atTill = chores::nodeAfter(run, "baby", walk + 21);
    EXPECT_NEAR(atTill.value("x", 0.0), 588, 0.01);
    EXPECT_NEAR(atTill.value("y", 0.0), 265, 0.01);
}

// ---- Early taps and the sparkle -----------------------------------------------------------

TEST_F(ShoppingTest, TapsBeforeTheirTurnOnlyMoveTheTouchSparkle) {
    long R = ready();
    struct EarlyTap {
        long frame;
        std::string target;
    };
    // The tap in the frame the goods wake lasts two frames, so the goods are taken from R + 77.
    long first = R + kGoodsReady + 2;
    long walk = first + kTillCheck; // the four goods are taken two frames apart
    // Goods before they wake (the last one in the very frame they wake), then the child while it
    // walks, while the woman asks, and in the frame the pointing hand appears.
    std::vector<EarlyTap> early = {
        {R + 5, item(0)},           {R + 40, item(1)},  {R + kGoodsReady - 2, item(2)},
        {R + kGoodsReady, item(3)}, {walk + 5, "baby"}, {walk + kPaymentAsked + 10, "baby"},
        {walk + kPayReady, "baby"}};
    Script s;
    std::size_t next = 0;
    auto tapEarlyUntil = [&](long frame) {
        for (; next < early.size() && early[next].frame < frame; ++next) {
            // The target's centre one frame before, where the tap will land.
            s.dumpAfter(early[next].frame - 1, early[next].target);
            s.tapAt(early[next].frame, "@" + early[next].target);
            // The finger lifts in the next frame, which leaves the sparkle where it is.
            s.dumpAfter(early[next].frame + 1, "touchParticles");
        }
    };
    tapEarlyUntil(first);
    for (int k = 0; k < 4; ++k)
        s.tapAt(first + 2 * k, chores::nodeRef(item(k)));
    tapEarlyUntil(walk + kPayReady + 1);
    long pay = walk + kPayReady + 2;
    s.tapAt(pay, "@baby");
    s.wait(kDone + 5);
    auto run = play("shopping_early_taps", s);

    std::vector<long> selections = {first, first + 2, first + 4, first + 6, pay};
    EXPECT_EQ(shopEffects(run, kSelection, R), selections);
    for (const EarlyTap& tap : early) {
        SCOPED_TRACE(tap.target + " at R + " + std::to_string(tap.frame - R));
        json target = chores::nodeAfter(run, tap.target, tap.frame - 1);
        json sparkle = chores::nodeAfter(run, "touchParticles", tap.frame + 1);
        EXPECT_NEAR(sparkle.value("x", 0.0), target.value("x", 1.0), 0.01);
        EXPECT_NEAR(sparkle.value("y", 0.0), target.value("y", 1.0), 0.01);
    }
    EXPECT_EQ(chores::effectFrames(run, kThanks), std::vector<long>{pay + kThanksFrame});
}

// ---- Overlapping goods ---------------------------------------------------------------------

// The centre of the overlap of two goods' rectangles on the shelf, from the pictures' sizes.
std::optional<hd::Vec2> overlap(hd::Vec2 a, const char* pictureA, hd::Vec2 b,
                                const char* pictureB) {
    hd::Size sa = chores::pictureSize(pictureA), sb = chores::pictureSize(pictureB);
    hd::Rect ra{{a.x - sa.width / 2, a.y - sa.height / 2}, sa};
    hd::Rect rb{{b.x - sb.width / 2, b.y - sb.height / 2}, sb};
    float x0 = std::max(ra.minX(), rb.minX()), x1 = std::min(ra.maxX(), rb.maxX());
    float y0 = std::max(ra.minY(), rb.minY()), y1 = std::min(ra.maxY(), rb.maxY());
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;
    return hd::Vec2{(x0 + x1) / 2, (y0 + y1) / 2};
}

TEST_F(ShoppingTest, OneTouchWhereTwoGoodsOverlapTakesBoth) {
    // The shelf's neighbours 1 and 2, and 0 and 3, overlap; each pair is taken by one touch.
    auto upper = overlap({407, 543}, "Shoping/item2.png", {410, 476}, "Shoping/item3.png");
    auto lower = overlap({433, 325}, "Shoping/item1.png", {407, 405}, "Shoping/item4.png");
    ASSERT_TRUE(upper && lower) << "the goods on the shelf no longer overlap";
    long R = ready();
    long first = R + kGoodsReady + 1, second = first + 20;
    Script s;
    s.tapAt(first, *upper);
    s.dumpAfter(first + kArrival + 6);
    s.tapAt(second, *lower);
    s.wait(kTillCheck + kPaymentAsked + 5);
    auto run = play("shopping_overlap", s);

    EXPECT_EQ(shopEffects(run, kSelection, R), (std::vector<long>{first, first, second, second}));
    EXPECT_EQ(chores::effectFrames(run, kIntoTrolley),
              (std::vector<long>{first + kArrival, first + kArrival, second + kArrival,
                                 second + kArrival}));
    for (int i = 0; i < 4; ++i) {
        bool taken = i == 1 || i == 2;
        EXPECT_EQ(chores::nodeAfter(run, trolleyItem(i), first + kArrival + 6).value("opacity", -1),
                  taken ? 255 : 0)
            << trolleyItem(i);
    }
    EXPECT_EQ(chores::effectFrames(run, kPayment).size(), 1u);
}

// ---- Back and Next in every state ----------------------------------------------------------

struct LeaveCase {
    const char* name;
    const char* button; // "backItem" or "nextItem"
    long afterReady;    // frames after R of the tap
    bool takeGoods;     // the four goods are taken first, from R + 76, two frames apart
    const char* leadsTo;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class ShoppingLeaving : public ShoppingTest, public ::testing::WithParamInterface<LeaveCase> {};

constexpr long kFirstGood = kGoodsReady + 1;
constexpr long kWalk = kFirstGood + kTillCheck;
// A game started straight in the shop takes its first touch in frame 4, once it has started up.
constexpr long kFirstTouch = 4;

INSTANTIATE_TEST_SUITE_P(
    States, ShoppingLeaving,
    ::testing::Values(
        LeaveCase{"next_at_once", "nextItem", kFirstTouch, false, "GamePlaySceneMakingFood"},
        LeaveCase{"back_while_walking_in", "backItem", 30, false, "MainMenu"},
        LeaveCase{"next_while_choosing", "nextItem", kGoodsReady + 10, false,
                  "GamePlaySceneMakingFood"},
        LeaveCase{"back_while_asking_payment", "backItem", kWalk + 10, true, "MainMenu"},
        LeaveCase{"next_while_waiting_for_payment", "nextItem", kWalk + kPayReady + 5, true,
                  "GamePlaySceneMakingFood"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(ShoppingLeaving, FrameButtonLeavesAtOnceAndTheSceneStopsItsOwnSequence) {
    const LeaveCase& c = GetParam();
    long R = ready();
    Script s;
    if (c.takeGoods)
        for (int k = 0; k < 4; ++k)
            s.tapAt(R + kFirstGood + 2 * k, chores::nodeRef(item(k)));
    long tap = R + c.afterReady;
    s.tapAt(tap, std::string("@") + c.button);
    s.wait(kPayReady + 40);
    auto run = play(std::string("shopping_leave_") + c.name, s);

    // The menu answers when the finger lifts, in the frame after the touch-down.
    auto entered = run.where("scene", "phase", "enter");
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0].value("name", ""), kScene);
    EXPECT_EQ(entered[1].value("name", ""), c.leadsTo);
    EXPECT_EQ(entered[1].value("frame", -1L), tap + 1);
    EXPECT_TRUE(run.readyFrame(c.leadsTo));
    auto stops = run.ofType("stop_effects");
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().value("frame", -1L), tap + 1);
    // The woman's request runs on the scene itself, so it ends with the tap.
    for (long f : chores::effectFrames(run, kPayment))
        EXPECT_LT(f, tap) << "the payment request went on after leaving";
}

} // namespace
