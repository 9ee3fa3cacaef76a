// Record and replay: a session run with --record, headless or in a window, replays
// headless from its recording to the same trace, frame for frame, and recording the
// replay gives the same recording again.
#include "support/scenario_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

// A session with what a player does: taps by name and by place, a drag, a slow touch, the exit
// popup opened with Back and closed again, the app sent to the background and back, two touches
// handled in one frame (a quick click in a window), and a scene change.
const std::string kSession = "wait 1\n"
                             "tap @playButton\n"
                             "wait 1.5\n"
                             "drag 200 300 700 300 10\n"
                             "tap 480 320\n"
                             "down 500 200\nmove 520 210\nwait 0.2\nup 520 210\n"
                             "back\nwait 1\n"
                             "tap @no\nwait 1\n"
                             "background\nwait 2\nforeground\n"
                             "wait 0.5\n"
                             "at 200 down 300 400\nat 200 up 300 400\n"
                             "tap @nextItem\nwait 1.5\n";

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines that show the game's state: scenes, sounds and store writes, with their frames.
std::vector<json> stateLines(const hdtest::ScenarioRun& run) {
    std::vector<json> out;
    for (auto& l : run.lines) {
        std::string type = l.value("type", "");
        if (type == "scene" || type == "effect" || type == "music" || type == "stop_effects" ||
            type == "store")
            out.push_back(l);
    }
    return out;
}

void expectSameSession(const hdtest::ScenarioRun& recorded, const hdtest::ScenarioRun& replayed) {
    auto a = stateLines(recorded), b = stateLines(replayed);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        EXPECT_EQ(a[i], b[i]) << "line " << i;
        if (a[i] != b[i])
            break;
    }
    ASSERT_FALSE(recorded.ofType("end").empty());
    ASSERT_FALSE(replayed.ofType("end").empty());
    EXPECT_EQ(recorded.ofType("end").back()["frames"], replayed.ofType("end").back()["frames"]);
    EXPECT_EQ(replayed.status, 0);
}

} // namespace

TEST(RecordReplay, AHeadlessSessionReplaysToTheSameTraceAndTheSameRecording) {
    auto dir = std::filesystem::current_path() / "scenario-runs";
    auto recording = dir / "record_headless.txt", again = dir / "record_headless_again.txt";
    auto recorded = hdtest::runScenario("record_headless", kSession,
                                        {.extraArgs = {"--record", recording.string()}});
    ASSERT_EQ(recorded.status, 0);
    // The scene change came and the popup opened, so the session did reach the game.
    EXPECT_TRUE(recorded.readyFrame("GamePlaySceneShoping"));
    EXPECT_FALSE(recorded.where("store", "key", "exitVisible").empty());

    std::string text = slurp(recording);
    for (const char* expected : {"back down", "back up", "background", "foreground",
                                 "at 200 down 300 400\nat 200 up 300 400\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    auto replayed =
        hdtest::runScenario("replay_headless", text, {.extraArgs = {"--record", again.string()}});
    expectSameSession(recorded, replayed);
    EXPECT_EQ(slurp(again), text);
}

TEST(RecordReplay, ASessionRecordedInAWindowReplaysHeadless) {
    auto dir = std::filesystem::current_path() / "scenario-runs";
    auto recording = dir / "record_window.txt";
    // The harness runs headless; without --headless after it the game opens a window, here on
    // SDL's dummy video driver.
    auto recorded =
        hdtest::runScenario("record_window", kSession,
                            {.extraArgs = {"--record", recording.string()}, .windowed = true});
    ASSERT_EQ(recorded.status, 0);
    auto replayed = hdtest::runScenario("replay_window", slurp(recording));
    expectSameSession(recorded, replayed);
}
