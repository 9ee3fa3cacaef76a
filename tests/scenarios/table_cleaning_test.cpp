// The table-cleaning scene played through the game binary: the crooked picture straightened, the
// spray bottle fetched and dragged over the table until the spraying is done, the duster fetched
// and rubbed until the stains have gone, and Next pulsing; the move thresholds of both phases,
// moves off the table, drags that miss the tool, moves after a phase and taps out of turn.
#include "chore_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using chores::Script;

const std::string kStart = "sounds/4th-Scene/speaking/start.mp3";
const std::string kPicturePrompt = "sounds/4th-Scene/speaking/picture.mp3";
const std::string kSwish = "sounds/4th-Scene/picture.mp3";
const std::string kTowel = "sounds/4th-Scene/towel.mp3";
const std::string kSelection = "sounds/selection.mp3";
const std::string kCompletion = "sounds/completion.mp3";

constexpr hd::Vec2 kPicture{114, 418};
constexpr hd::Vec2 kBottleButton{244, 165};
constexpr hd::Vec2 kDusterButton{114, 165};
constexpr hd::Vec2 kToolStart{480, 320};
constexpr hd::Vec2 kOnTable{480, 250};
constexpr hd::Vec2 kOffTable{480, 600}; // the tools' boxes end above the table's top at 318

// Frames after the taps, as the scene's sequences add them up.
constexpr long kPictureReady = 36;  // 1.2 s after R
constexpr long kStraightened = 14;  // the picture takes its straight look
constexpr long kButtonReady = 23;   // 0.8 s after the picture tap
constexpr long kToolShown = 5;      // 0.2 s after a button tap
constexpr long kToolReady = 8;      // 0.3 s after a button tap: completion
constexpr long kPhaseOver = 80;     // 2.7 s after the ending move: the next prompt and completion
constexpr long kFliesOff = 15 + 27; // the tool is at x 1300
constexpr int kMovesToEnd = 202;

// Where each step of the golden path falls.
struct Golden {
    long pictureTap, bottleTap, sprayDown, dusterTap, rubDown;
    long sprayEnd() const { return sprayDown + kMovesToEnd; }
    long rubEnd() const { return rubDown + kMovesToEnd; }
};

class TableCleaningTest : public chores::ChoreTest {
protected:
    TableCleaningTest() : ChoreTest("GamePlaySceneTableClean") {}

    Golden steps() {
        Golden g;
        long r = ready();
        g.pictureTap = r + kPictureReady + 1;
        g.bottleTap = g.pictureTap + kButtonReady + 1;
        g.sprayDown = g.bottleTap + kToolReady + 1;
        g.dusterTap = g.sprayEnd() + kPhaseOver + 1;
        g.rubDown = g.dusterTap + kToolReady + 1;
        return g;
    }

    // Down on a tool, then moves on and off the table in the order given, then up.
    static void rubOrSpray(Script& s, hd::Vec2 tool, const std::vector<hd::Vec2>& moves) {
        s.down(tool);
        for (hd::Vec2 p : moves)
            s.move(p);
        s.up(moves.empty() ? tool : moves.back());
    }
    static std::vector<hd::Vec2> onTable(int n) { return std::vector<hd::Vec2>(n, kOnTable); }

    // The golden path up to the moment the duster may be grabbed; `look` adds the golden path's
    // dump of the straightened picture.
    void toRubbing(Script& s, bool look = false) {
        Golden g = steps();
        s.tapAt(g.pictureTap, kPicture);
        if (look)
            s.dumpAfter(g.pictureTap + kStraightened, "pictureFrame");
        s.tapAt(g.bottleTap, kBottleButton).until(g.sprayDown);
        rubOrSpray(s, kToolStart, onTable(kMovesToEnd));
        s.tapAt(g.dusterTap, kDusterButton).until(g.rubDown);
    }

    void writeGoldenPath(Script& s, long r) override {
        Golden g = steps();
        s.screenshotAfter(r + kPictureReady, shotPath("start"));
        toRubbing(s, true);
        s.down(kToolStart);
        for (int i = 0; i < 100; ++i)
            s.move(kOnTable);
        s.screenshot(shotPath("middle"));
        for (int i = 100; i < kMovesToEnd; ++i)
            s.move(kOnTable);
        // Right after the ending move.
        for (int i = 1; i <= 5; ++i)
            s.line("dump @stain" + std::to_string(i));
        s.up(kOnTable);
        s.dumpAfter(g.rubEnd() + kPhaseOver + 20, "nextItem");
        s.dumpAfter(g.rubEnd() + kPhaseOver + 20, "duster");
        s.screenshotAfter(g.rubEnd() + kPhaseOver + 20, shotPath("end"));
    }
};

TEST_F(TableCleaningTest, GoldenPathEndsWithNextPulsingAndTheStainsGone) {
    const auto& run = golden();
    Golden g = steps();
    long r = ready();

    std::vector<std::pair<std::string, long>> expected = {
        {kStart, r},
        {kPicturePrompt, r + kPictureReady},
        {kSwish, g.pictureTap},
        {kSelection, g.bottleTap},
        {kCompletion, g.bottleTap + kToolReady},
        {kCompletion, g.sprayEnd() + kPhaseOver},
        {kSelection, g.dusterTap},
        {kCompletion, g.dusterTap + kToolReady},
    };
    for (int wipe = 1; wipe <= 10; ++wipe)
        expected.emplace_back(kTowel, g.rubDown + wipe * 20);
    expected.emplace_back(kCompletion, g.rubEnd() + kPhaseOver);
    EXPECT_EQ(chores::soundsFrom(run, r), expected);

    EXPECT_EQ(chores::nodeAfter(run, "pictureFrame", g.pictureTap + kStraightened)["picture"],
              "tableClean/frame-1.png");
    for (int i = 1; i <= 5; ++i) {
        auto stain = chores::nodeAfter(run, "stain" + std::to_string(i), g.rubEnd());
        EXPECT_EQ(stain["opacity"], 0) << "the stains vanish in the ending move";
        EXPECT_EQ(stain["visible"], true);
    }
    auto next = chores::nodeAfter(run, "nextItem", g.rubEnd() + kPhaseOver + 20);
    EXPECT_GT(next["actions"].get<int>(), 0) << "Next pulses";
    EXPECT_NE(next["scale_x"].get<double>(), 1.0);
    EXPECT_EQ(chores::nodeAfter(run, "duster", g.rubEnd() + kPhaseOver + 20)["x"], 1300.0);
}

// Spraying and rubbing as one table of drags: the thresholds just below, at and above the end,
// moves off the table, and the stains' steps.
TEST_F(TableCleaningTest, MovesOverTheTableCountAndEndEachPhaseOnTheTwoHundredAndSecond) {
    struct Case {
        const char* name;
        bool rubbing;
        int on, off; // moves over the table, then moves off it, in one drag
        bool ends;
        int opacity; // of every stain after the drag (rubbing only)
        int towels;
    };
    const Case cases[] = {
        {"spray_201", false, 201, 0, false, 255, 0},
        {"spray_202", false, 202, 0, true, 255, 0},
        {"spray_201_and_30_off", false, 201, 30, false, 255, 0},
        {"rub_19", true, 19, 0, false, 255, 0},
        {"rub_20", true, 20, 0, false, 240, 1},
        {"rub_199", true, 199, 0, false, 120, 9},
        {"rub_200", true, 200, 0, false, 105, 10},
        {"rub_201", true, 201, 0, false, 105, 10},
        {"rub_201_and_30_off", true, 201, 30, false, 105, 10},
        {"rub_202", true, 202, 0, true, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Golden g = steps();
        Script s;
        long down;
        if (c.rubbing) {
            toRubbing(s);
            down = g.rubDown;
        } else {
            s.tapAt(g.pictureTap, kPicture).tapAt(g.bottleTap, kBottleButton).until(g.sprayDown);
            down = g.sprayDown;
        }
        std::vector<hd::Vec2> moves = onTable(c.on);
        moves.insert(moves.end(), c.off, kOffTable);
        rubOrSpray(s, kToolStart, moves);
        long after = down + 1 + static_cast<long>(moves.size()) + kPhaseOver + 1;
        const char* tool = c.rubbing ? "duster" : "bottle";
        s.dumpAfter(after, tool);
        s.dumpAfter(after, "stain3");
        s.dumpAfter(after, c.rubbing ? "nextItem" : "dusterButton");
        auto run = play(std::string("table-") + c.name, s);

        auto dumped = chores::nodeAfter(run, tool, after);
        if (c.ends) {
            EXPECT_EQ(dumped["x"], 1300.0) << "the tool flies off after the ending move";
        } else {
            // Still where the finger left it, on or off the table.
            hd::Vec2 last = c.off > 0 ? kOffTable : kOnTable;
            EXPECT_EQ(dumped["x"], last.x);
            EXPECT_EQ(dumped["y"], last.y);
        }
        auto next = chores::nodeAfter(run, c.rubbing ? "nextItem" : "dusterButton", after);
        EXPECT_EQ(next["actions"].get<int>() > 0, c.ends) << "the next prompt pulses";
        if (c.rubbing) {
            EXPECT_EQ(chores::nodeAfter(run, "stain3", after)["opacity"], c.opacity);
            EXPECT_EQ(chores::effectFrames(run, kTowel).size(), static_cast<size_t>(c.towels));
        }
    }
}

// Touches that must change nothing: drags that begin beside the tool, moves after a phase has
// ended, lifting and grabbing again, and taps on the buttons or the picture out of turn.
TEST_F(TableCleaningTest, OnlyTheToolInTurnMovesAndTheCountsSurviveALift) {
    Golden g = steps();
    Script s;
    // Out of turn: both buttons before the picture is straightened.
    s.tapAt(g.pictureTap - 10, kBottleButton).tapAt(g.pictureTap - 5, kDusterButton);
    s.tapAt(g.pictureTap, kPicture).tapAt(g.bottleTap, kBottleButton).until(g.sprayDown);
    // A drag that begins beside the bottle is not taken: no move reaches the bottle.
    rubOrSpray(s, {100, 300}, onTable(kMovesToEnd + 10));
    long missEnd = s.next() - 1;
    s.dumpAfter(missEnd, "bottle");
    // The picture again, after its turn; then two drags with a lift between them end the phase.
    s.tap(kPicture);
    long firstDown = s.next();
    rubOrSpray(s, kToolStart, onTable(150));
    rubOrSpray(s, kOnTable, onTable(kMovesToEnd - 150));
    long ended = s.next() - 2; // the ending move
    // A further drag from where the bottle was dropped moves nothing.
    rubOrSpray(s, kOnTable, std::vector<hd::Vec2>(5, {300, 250}));
    s.dumpAfter(s.next() - 1, "bottle");
    long check = s.next() - 1;
    s.until(ended + kPhaseOver + 2);
    auto run = play("table-out-of-turn", s);

    EXPECT_EQ(chores::effectFrames(run, kSelection), (std::vector<long>{g.bottleTap}))
        << "only the bottle button in its turn is taken";
    EXPECT_EQ(chores::effectFrames(run, kSwish), (std::vector<long>{g.pictureTap}));
    auto missed = chores::nodeAfter(run, "bottle", missEnd);
    EXPECT_EQ(missed["x"], kToolStart.x);
    EXPECT_EQ(missed["y"], kToolStart.y);
    auto after = chores::nodeAfter(run, "bottle", check);
    EXPECT_EQ(after["x"], kOnTable.x) << "moves after the phase leave the bottle";
    EXPECT_EQ(after["y"], kOnTable.y);
    EXPECT_EQ(chores::effectFrames(run, kCompletion),
              (std::vector<long>{g.bottleTap + kToolReady, ended + kPhaseOver}))
        << "the phase ended on the 202nd move counted over both drags (first down " << firstDown
        << ")";
}

} // namespace
