// The crockery-collecting scene played through the game binary: the basket slides in, the five
// pieces are tapped in any order and each shows up in the basket, and the end (a completion and
// the Next pulse) comes exactly once, 1.3 s after the pick that took the last piece, however the
// picks are timed; taps before the pieces are ready and second taps on a piece change nothing.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using chores::Script;

const std::string kStart = "sounds/6th-Scene/speaking/start.mp3";
const std::string kPick = "sounds/6th-Scene/pick-plates.mp3";
const std::string kCompletion = "sounds/completion.mp3";

constexpr hd::Vec2 kPieces[5] = {{264, 194}, {473, 194}, {616, 216}, {476, 141}, {790, 198}};
// Inside both the cup's (piece 2) and the bowl's (piece 4) boxes.
constexpr hd::Vec2 kCupAndBowl{476, 165};

constexpr long kBasketArrives = 54; // after R: 1 s, then 0.8 s of sliding
constexpr long kPickable = 60;      // after R: 2 s
constexpr long kArrival = 8;        // after a pick: the piece is in the basket, completion
constexpr long kInBasket = 14;      // after a pick: its copy has faded in
constexpr long kEnd = 38;           // after the last pick: completion and the Next pulse

// One pick: a tap at a point, on a frame after R.
struct Pick {
    long frame;
    hd::Vec2 at;
    int pieces; // how many pieces the tap takes
};

class CrockeryTest : public chores::ChoreTest {
protected:
    CrockeryTest() : ChoreTest("GamePlaySceneCocryCollect") {}

    // Slow picks, two seconds apart, in the order 3, 1, 5, 2, 4, and a second tap on piece 3.
    std::vector<Pick> slowPicks() {
        long first = ready() + kPickable + 1;
        std::vector<Pick> picks;
        int order[] = {2, 0, 4, 1, 3};
        for (int k = 0; k < 5; ++k)
            picks.push_back({first + 60 * k, kPieces[order[k]], 1});
        return picks;
    }

    void writeGoldenPath(Script& s, long r) override {
        // Too early: the basket is still sliding in.
        s.tapAt(r + 40, kPieces[0]);
        s.screenshotAfter(r + kBasketArrives + 1, shotPath("start"));
        auto picks = slowPicks();
        for (std::size_t k = 0; k < picks.size(); ++k) {
            s.tapAt(picks[k].frame, picks[k].at);
            for (int i = 0; i < 5; ++i)
                s.dumpAfter(picks[k].frame + kInBasket, "basketItems[" + std::to_string(i) + "]");
            if (k == 2)
                s.screenshot(shotPath("middle"));
        }
        // Once more on a piece already in the basket.
        s.tapAt(picks.back().frame + 20, kPieces[2]);
        long end = picks.back().frame + kEnd;
        s.dumpAfter(end + 20, "nextItem");
        s.screenshotAfter(end + 20, shotPath("end"));
    }
};

TEST_F(CrockeryTest, EachPickShowsItsOwnPieceInTheBasketAndTheLastEndsTheScene) {
    const auto& run = golden();
    auto picks = slowPicks();
    int order[] = {2, 0, 4, 1, 3};
    std::vector<bool> inBasket(5, false);
    for (std::size_t k = 0; k < picks.size(); ++k) {
        inBasket[order[k]] = true;
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("pick " + std::to_string(k) + ", piece " + std::to_string(i));
            auto copy = chores::nodeAfter(run, "basketItems[" + std::to_string(i) + "]",
                                          picks[k].frame + kInBasket);
            EXPECT_EQ(copy["opacity"], inBasket[i] ? 255 : 0);
        }
    }
    // The early tap and the second tap on a picked piece play nothing.
    std::vector<long> pickFrames;
    for (const Pick& p : picks)
        pickFrames.push_back(p.frame);
    EXPECT_EQ(chores::effectFrames(run, kPick), pickFrames);
    EXPECT_EQ(chores::effectFrames(run, kStart), (std::vector<long>{ready()}));
    auto next = chores::nodeAfter(run, "nextItem", picks.back().frame + kEnd + 20);
    EXPECT_EQ(next["actions"], 1);
}

// However the picks are timed, the end comes once: one completion per arrival plus one for the
// end, 1.3 s after the pick that took the last piece, and a single pulse on Next.
TEST_F(CrockeryTest, TheEndComesExactlyOnceWhateverThePicksTiming) {
    long first = ready() + kPickable + 1;
    struct Case {
        const char* name;
        std::vector<Pick> picks;
    };
    const Case cases[] = {
        {"slow", slowPicks()},
        {"last_two_half_a_second_apart",
         {{first, kPieces[4], 1},
          {first + 10, kPieces[3], 1},
          {first + 20, kPieces[2], 1},
          {first + 30, kPieces[1], 1},
          {first + 45, kPieces[0], 1}}},
        {"last_two_in_one_touch",
         {{first, kPieces[0], 1},
          {first + 10, kPieces[2], 1},
          {first + 20, kPieces[4], 1},
          {first + 30, kCupAndBowl, 2}}},
        {"as_fast_as_frames_allow",
         {{first, kPieces[0], 1},
          {first + 2, kPieces[1], 1},
          {first + 4, kPieces[2], 1},
          {first + 6, kPieces[3], 1},
          {first + 8, kPieces[4], 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        std::vector<long> expectedPicks, expectedCompletions;
        for (const Pick& p : c.picks) {
            s.tapAt(p.frame, p.at);
            for (int n = 0; n < p.pieces; ++n) {
                expectedPicks.push_back(p.frame);
                expectedCompletions.push_back(p.frame + kArrival);
            }
        }
        long end = c.picks.back().frame + kEnd;
        expectedCompletions.push_back(end);
        std::sort(expectedCompletions.begin(), expectedCompletions.end());
        s.dumpAfter(end - 1, "nextItem");
        s.dumpAfter(end + 60, "nextItem");
        auto run = play(std::string("crockery-") + c.name, s);

        EXPECT_EQ(chores::effectFrames(run, kPick), expectedPicks);
        EXPECT_EQ(chores::effectFrames(run, kCompletion), expectedCompletions);
        EXPECT_EQ(chores::nodeAfter(run, "nextItem", end - 1)["actions"], 0);
        EXPECT_EQ(chores::nodeAfter(run, "nextItem", end + 60)["actions"], 1)
            << "Next pulses as one pulse";
    }
}

} // namespace
