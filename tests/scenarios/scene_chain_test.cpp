// The chain of scenes as a player walks it: Play, Next through all ten
// activity scenes, Home; Back all the way down to the main menu; the fades
// between them, the sounds of a frame button and quick second taps.
#include "support/scenario_harness.h"

#include "app/SceneOrder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Ends a script by letting the launch's promotion requests finish inside the run, so that
// their handlers do not write to the trace after its end line.
std::string settled(const std::string& script) {
    return script + "idle 2\n";
}

// The activity scenes in play order, as the scene order lists them.
const std::vector<std::string> kActivityScenes = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= kActivitySceneCount; ++n)
        names.push_back(activityFrame(n).className);
    return names;
}();

std::string repeat(const std::string& lines, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += lines;
    return out;
}

// Scene `enter` lines paired with the `ready` line that follows each.
struct Entry {
    std::string name;
    json enter, ready;
};

std::vector<Entry> entries(const hdtest::ScenarioRun& run) {
    std::vector<Entry> out;
    for (auto& l : run.ofType("scene")) {
        if (l["phase"] == "enter")
            out.push_back({l["name"], l, json()});
        else if (!out.empty() && out.back().name == l["name"])
            out.back().ready = l;
    }
    return out;
}

// Every trace line of a type at one frame, in order.
std::vector<json> atFrame(const hdtest::ScenarioRun& run, long frame) {
    std::vector<json> out;
    for (auto& l : run.lines)
        if (l.value("frame", -1L) == frame && l.value("type", "") != "log")
            out.push_back(l);
    return out;
}

void expectFrameButtonTap(const hdtest::ScenarioRun& run, const Entry& leaving,
                          const Entry& arriving) {
    // The tap that starts a fade stops every effect, then plays the selection sound, then builds
    // the next scene.
    auto lines = atFrame(run, arriving.enter["frame"].get<long>());
    std::vector<std::string> seen;
    for (auto& l : lines) {
        std::string type = l["type"];
        if (type == "stop_effects" || (type == "effect" && l["file"] == "sounds/selection.mp3") ||
            (type == "scene" && l["phase"] == "enter"))
            seen.push_back(type);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"stop_effects", "effect", "scene"}))
        << "leaving " << leaving.name << " for " << arriving.name;
}

TEST(SceneChain, PlayThenNextNineTimesThenHomeAndBackAgain) {
    auto run =
        hdtest::runScenario("chain-forward-home", settled("wait 0.2\n"
                                                          "tap @playButton\n"
                                                          "wait 0.7\n" +
                                                          repeat("tap @nextItem\nwait 0.7\n", 9) +
                                                          "tap @homeItem\n"
                                                          "wait 1.0\n"));
    ASSERT_EQ(run.status, 0);
    auto seen = entries(run);
    std::vector<std::string> expected = {"MainMenu"};
    expected.insert(expected.end(), kActivityScenes.begin(), kActivityScenes.end());
    expected.push_back("MainMenu");
    std::vector<std::string> names;
    for (auto& e : seen)
        names.push_back(e.name);
    ASSERT_EQ(names, expected);

    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].name);
        ASSERT_FALSE(seen[i].ready.is_null()) << "the fade finished";
        // The frame of the tap already runs the first step of the fade.
        double fade =
            seen[i].ready["t"].get<double>() - seen[i].enter["t"].get<double>() + 1.0 / 30;
        double wanted = seen[i - 1].name == "GamePlaySceneDressing" ? 0.8 : 0.5;
        EXPECT_NEAR(fade, wanted, 0.5 / 30);
        expectFrameButtonTap(run, seen[i - 1], seen[i]);
    }

    auto isOnMain = run.storeWrites("isOnMain");
    ASSERT_EQ(isOnMain.size(), 1u);
    EXPECT_EQ(isOnMain[0]["value"], false);
    EXPECT_EQ(isOnMain[0]["frame"], seen[1].enter["frame"]);

    // The menu built again asks for its music again and greets again once it has faded in.
    auto music = run.where("music", "file", "sounds/bg.mp3");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[1]["frame"], seen.back().enter["frame"]);
    auto greetings = run.where("effect", "file", "sounds/1-main-page/main-page.mp3");
    ASSERT_EQ(greetings.size(), 2u);
    EXPECT_EQ(greetings[1]["frame"], seen.back().ready["frame"]);
}

TEST(SceneChain, BackLeadsDownTheChainToTheMainMenu) {
    auto run = hdtest::runScenario("chain-back", settled("tap @playButton\n"
                                                         "wait 0.7\n" +
                                                         repeat("tap @nextItem\nwait 0.7\n", 9) +
                                                         // The last scene fades out for longer.
                                                         "tap @backItem\nwait 1.0\n" +
                                                         repeat("tap @backItem\nwait 0.7\n", 9)));
    ASSERT_EQ(run.status, 0);
    auto seen = entries(run);
    std::vector<std::string> expected = {"MainMenu"};
    expected.insert(expected.end(), kActivityScenes.begin(), kActivityScenes.end());
    expected.insert(expected.end(), kActivityScenes.rbegin() + 1, kActivityScenes.rend());
    expected.push_back("MainMenu");
    std::vector<std::string> names;
    for (auto& e : seen)
        names.push_back(e.name);
    EXPECT_EQ(names, expected);
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back().ready.is_null()) << "the main menu faded in";
    EXPECT_EQ(run.where("music", "file", "sounds/bg.mp3").size(), 2u);
}

// The second tap lands one frame after the first, where the button was, while the fade runs.
TEST(SceneChain, QuickSecondTapsStartNoSecondTransition) {
    auto run = hdtest::runScenario("chain-double-tap", settled("tap @playButton\n"
                                                               "tap 301 150\n"
                                                               "wait 0.7\n"
                                                               "tap @nextItem\n"
                                                               "tap 880 80\n"
                                                               "wait 0.7\n"
                                                               "tap @backItem\n"
                                                               "tap 80 520\n"
                                                               "wait 0.7\n"));
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> names;
    for (auto& e : entries(run))
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"MainMenu", "GamePlaySceneShoping",
                                               "GamePlaySceneMakingFood", "GamePlaySceneShoping"}));
    EXPECT_EQ(run.where("effect", "file", "sounds/selection.mp3").size(), 3u);
    for (auto& l : run.ofType("log"))
        EXPECT_EQ(l.value("text", "").find("during a transition"), std::string::npos) << l.dump();
}

} // namespace

namespace {

TEST(SceneChain, StartSceneBeginsInTheNamedSceneAfterTheLaunchSteps) {
    for (const std::string& name :
         {std::string("MainMenu"), kActivityScenes[4], kActivityScenes.back()}) {
        SCOPED_TRACE(name);
        auto run = hdtest::runScenario("start-scene-" + name, settled("wait 1\n"),
                                       {.extraArgs = {"--start-scene", name}});
        ASSERT_EQ(run.status, 0);
        auto scenes = entries(run);
        ASSERT_FALSE(scenes.empty());
        EXPECT_EQ(scenes.front().name, name);
        EXPECT_FALSE(scenes.front().ready.is_null()) << "the first scene never became ready";
        // The launch itself is unchanged: the menu's music and both feed requests.
        EXPECT_TRUE(run.first("music", "file", "sounds/bg.mp3"));
        EXPECT_EQ(run.ofType("http").size(), 2u);
    }
    // An unknown name is refused before anything starts.
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                          HD_GAME_BINARY + "' --headless --start-scene NoSuchScene 2>/dev/null";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
}

TEST(SceneChain, BackgroundStopsTheFrameLoopAndForegroundResumesIt) {
    auto run = hdtest::runScenario("lifecycle", settled("wait 1\n"
                                                        "background\n"
                                                        "wait 2\n"
                                                        "foreground\n"
                                                        "wait 1\n"));
    ASSERT_EQ(run.status, 0);
    auto end = run.ofType("end");
    ASSERT_EQ(end.size(), 1u);
    // Two seconds in the background advance no frame.
    EXPECT_LT(end[0]["frames"].get<long>(), 2 * 30 + 15);
    EXPECT_GE(end[0]["frames"].get<long>(), 2 * 30);
}

} // namespace
