// A child who waits, in every scene: the game reaches one step and then nobody touches it. After
// 10 s the step's prompt comes again (its own line, or "tap right here" for a tap that has none;
// its pulse; the hand where the scene has one, a drag shown again where the step is a drag), then
// after 20 s more and 40 s more, never over another line; a touch starts the waiting over and
// ends a drag being shown. Along the golden paths no reminder ever comes.
#include "chore_script.h"
#include "chore_test.h"
#include "golden_paths.h"
#include "soundings.h"

#include "app/ActivityScene.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using chores::json;
using chores::Script;

constexpr const char* kTapHere = ActivityScene::kTapHereLine;
// Where the hand's centre stands while its fingertip rests on a point.
constexpr float kFingertipBelow = 95;
// A place no target of any scene takes, for a touch that does nothing.
constexpr hd::Vec2 kNowhere{480, 630};

struct Drag {
    hd::Vec2 from, to;
};

struct Waiting {
    const char* scene;
    const char* step;                     // the step the child waits on
    std::function<void(Script&, long)> reach; // from the ready frame R to the step
    long readyAt;                         // the frame after R the waiting starts in
    std::string line;                     // what is said again; empty: nothing
    std::optional<hd::Vec2> hand;         // where the hand points again
    std::optional<Drag> drag;             // the drag the hand shows again
};

void PrintTo(const Waiting& w, std::ostream* os) {
    *os << w.scene << " (" << w.step << ")";
}

void none(Script&, long) {}

// clang-format off
const std::vector<Waiting> kWaitings = {
    {"GamePlaySceneShoping", "the goods on the shelf", none, 75, "sounds/2nd-shoping/speaking/start.mp3", {}, {}},
    {"GamePlaySceneMakingFood", "the boiler's switch", [](Script& s, long r) { s.tapAt(r + 295, "@eggPlate"); }, 306, kTapHere, hd::Vec2{613, 361}, {}},
    {"GamePlaySceneTableClean", "the spray bottle, a drag",
     [](Script& s, long r) { s.tapAt(r + 40, "@pictureFrame").wait(30).tap("@bottleButton"); }, 80, "", {}, Drag{{480, 320}, {480, 190}}},
    {"GamePlaySceneEating", "the sandwich, a drag", none, 105, "sounds/5th-eat-scene/speaking/start.mp3", {}, Drag{{262, 204}, {485, 402}}},
    {"GamePlaySceneCocryCollect", "the dishes on the table", none, 60, "sounds/6th-Scene/speaking/start.mp3", {}, {}},
    {"GamePlaySceneWashing", "the soap bottle", [](Script& s, long r) { s.tapAt(r + 20, "@tableItems[0]"); }, 43, "sounds/7th-Scene/speaking/liquid.mp3", hd::Vec2{862, 380}, {}},
    {"GamePlaySceneDryCrocry", "the fan", [](Script& s, long r) { s.tapAt(r + 22, "@basket"); }, 69, kTapHere, hd::Vec2{819, 418}, {}},
    {"GamePlayScenePuttingCabin", "the drawer", none, 18, "sounds/9th-plate-broke-scene/speaking/start.mp3", hd::Vec2{585, 289}, {}},
    {"GamePlayScenePrinting", "the slide button",
     [](Script& s, long r) { s.until(r + 30); for (int i = 1; i <= 3; ++i) s.tap("@floorTray" + std::to_string(i)).wait(28); }, 146, kTapHere, {}, {}},
    {"GamePlaySceneDressing", "the category buttons", none, 0, "sounds/11th-dressup-scene/speaking/start.mp3", {}, {}},
};
// clang-format on

// The reminders come 10, 30 and 70 s after the waiting starts (30 frames a second).
const long kReminderFrames[] = {300, 900, 2100};

class Reminder : public chores::ChoreTest, public ::testing::WithParamInterface<Waiting> {
protected:
    Reminder() : ChoreTest(GetParam().scene) {}
    void writeGoldenPath(Script&, long) override {}
    static void SetUpTestSuite() { chores::openMixer(); }
    static void TearDownTestSuite() { chores::closeMixer(); }
    // The frames after `from` a file was started in.
    static std::vector<long> startsAfter(const hdtest::ScenarioRun& run, const std::string& file,
                                         long from) {
        std::vector<long> out;
        for (long f : chores::effectFrames(run, file))
            if (f > from)
                out.push_back(f);
        return out;
    }
    // The hand's dumps written `after` each frame of `at`.
    static void dumpHandAt(Script& s, const std::vector<long>& at) {
        for (long f : at)
            s.until(f + 1).line("dump @pointingHand");
    }
};

// The frames the game reminded a waiting child in, from its log.
std::vector<long> reminders(const hdtest::ScenarioRun& run) {
    std::vector<long> out;
    for (auto& l : run.ofType("log"))
        if (l.value("text", "").find("reminding a child who waits") != std::string::npos)
            out.push_back(l.value("frame", -1L));
    return out;
}

// Where the hand stands for its fingertip to rest on a point.
hd::Vec2 over(hd::Vec2 p) {
    return {p.x, p.y + kFingertipBelow};
}

void expectHandAt(const json& hand, hd::Vec2 at, float slack, const char* when) {
    EXPECT_TRUE(hand.value("visible", false)) << when;
    EXPECT_NEAR(hand.value("x", 0.0), at.x, slack) << when;
    EXPECT_NEAR(hand.value("y", 0.0), at.y, slack) << when;
}

TEST_P(Reminder, ThePromptComesAgainAfterTenSecondsAndLongerWaitsNeverOverAnotherLine) {
    const Waiting& w = GetParam();
    long r = ready();
    long start = r + w.readyAt;
    Script s;
    w.reach(s, r);
    std::vector<long> dumps;
    for (long f : kReminderFrames)
        for (long k : {-1L, 6L, 10L, 54L, 75L})
            dumps.push_back(start + f + k);
    if (w.hand || w.drag)
        dumpHandAt(s, dumps);
    s.until(start + 2200);
    // The first reminder half a second on (a drag halfway), to be looked at.
    Script shot;
    w.reach(shot, r);
    shot.until(start + kReminderFrames[0] + 16).line("screenshot " + shotPath("reminder").string());
    play(std::string(scene()) + "-reminder-shot", shot);
    auto run = play(std::string(scene()) + "-waiting", s);

    std::vector<long> expected;
    for (long f : kReminderFrames)
        expected.push_back(start + f);
    EXPECT_EQ(reminders(run), expected);
    if (!w.line.empty()) {
        EXPECT_EQ(startsAfter(run, w.line, start), expected)
            << "the line is heard again 10, 30 and 70 s into the wait";
    }
    if (w.line != kTapHere) {
        EXPECT_EQ(startsAfter(run, kTapHere, start), std::vector<long>{})
            << "a step with a line of its own, or a drag, is not asked for with \"tap right here\"";
    }

    // No reminder starts while another line sounds.
    auto sounds = chores::soundings(run);
    for (auto& mine : sounds) {
        if (w.line.empty() || mine.file != w.line || mine.from < (start + kReminderFrames[0]) / 30.0)
            continue;
        for (auto& other : sounds) {
            if (!other.spoken() || &other == &mine)
                continue;
            EXPECT_FALSE(other.from < mine.from && other.to > mine.from + 0.05)
                << other.file << " still sounds when the reminder starts at " << mine.from << " s";
        }
    }

    for (long f : kReminderFrames) {
        long at = start + f;
        if (w.hand)
            expectHandAt(chores::nodeAfter(run, "pointingHand", at + 10), *w.hand, 16,
                         "pointing at the step again");
        if (w.drag) {
            EXPECT_FALSE(chores::nodeAfter(run, "pointingHand", at - 1).value("visible", true))
                << "no drag is shown before the reminder";
            expectHandAt(chores::nodeAfter(run, "pointingHand", at + 6), over(w.drag->from), 2,
                         "the fingertip on the thing to drag");
            expectHandAt(chores::nodeAfter(run, "pointingHand", at + 54), over(w.drag->to), 2,
                         "the fingertip where it goes");
            EXPECT_FALSE(chores::nodeAfter(run, "pointingHand", at + 75).value("visible", true))
                << "the drag is shown once";
        }
    }
}

TEST_P(Reminder, ATouchStartsTheWaitingOverAndEndsADragBeingShown) {
    const Waiting& w = GetParam();
    long r = ready();
    long start = r + w.readyAt;
    long first = start + kReminderFrames[0];
    Script s;
    w.reach(s, r);
    // Down in `touched`, while the reminder's line speaks and its drag is being shown.
    s.until(first + 20);
    long touched = s.next();
    s.down(kNowhere);
    if (w.drag)
        s.line("dump @pointingHand");
    s.up(kNowhere);
    if (w.drag)
        s.line("dump @pointingHand");
    s.until(touched + kReminderFrames[0] + 30);
    auto run = play(std::string(scene()) + "-touched", s);

    // The touch is handled at the start of its frame, so the new wait runs from that frame on.
    std::vector<long> expected = {first, touched + kReminderFrames[0] - 1};
    EXPECT_EQ(reminders(run), expected) << "after the touch the next reminder is 10 s away again";
    if (!w.line.empty()) {
        EXPECT_EQ(startsAfter(run, w.line, start), expected);
    }
    if (w.drag) {
        EXPECT_FALSE(chores::nodeAfter(run, "pointingHand", touched).value("visible", true))
            << "the drag shown gives way to the child's touch";
        EXPECT_FALSE(chores::nodeAfter(run, "pointingHand", touched + 1).value("visible", true));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Reminder, ::testing::ValuesIn(kWaitings),
                         [](const ::testing::TestParamInfo<Waiting>& info) {
                             return std::string(info.param.scene);
                         });

// The golden paths never wait long enough for a reminder: none is given along them.
class NoReminderOnTheGoldenPath : public chores::ChoreTest,
                                  public ::testing::WithParamInterface<chores::golden::ChainScene> {
protected:
    NoReminderOnTheGoldenPath() : ChoreTest(GetParam().name) {}
    void writeGoldenPath(Script& s, long ready) override { GetParam().golden(s, ready); }
};

TEST_P(NoReminderOnTheGoldenPath, NoneIsGiven) {
    EXPECT_EQ(reminders(golden()), std::vector<long>{});
    EXPECT_EQ(chores::effectFrames(golden(), kTapHere), std::vector<long>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, NoReminderOnTheGoldenPath,
                         ::testing::ValuesIn(chores::golden::speakingScenes()),
                         [](const ::testing::TestParamInfo<chores::golden::ChainScene>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
