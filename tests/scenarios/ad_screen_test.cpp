// The ad loading screen of the activity scenes, played through the game binary on
// the desktop, where the host bridge finds no host: the cover flashes for a few
// frames, the host is asked for load(2) then show(2) after the main menu's show(1),
// and the frame buttons work once the cover is gone, whatever "useCase" holds.
#include "support/scenario_harness.h"

#include "engine/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string kEnterScene = "wait 1\ntap @playButton\nwait 1\n";

std::string hostCalls(const hdtest::ScenarioRun& run) {
    std::string out;
    for (auto& h : run.ofType("host")) {
        std::string method = h.value("method", "");
        if (method == "getUniqueID")
            continue;
        out += method + "(" + std::to_string(h.value("arg", -1)) + ") ";
    }
    return out;
}

long frameOf(const json& line) {
    return line.value("frame", -1L);
}

struct Case {
    const char* name;
    std::optional<int> useCase; // nothing: a fresh store
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AdScreen : public ::testing::TestWithParam<Case> {};

TEST_P(AdScreen, CoverFlashesAndTheButtonsWorkAfterwards) {
    const Case& c = GetParam();
    hdtest::ScenarioOptions options;
    std::filesystem::path seeded;
    if (c.useCase) {
        seeded = std::filesystem::current_path() / "scenario-seeds" / c.name;
        std::filesystem::remove_all(seeded);
        std::filesystem::create_directories(seeded);
        hd::KeyValueStore store;
        ASSERT_TRUE(store.open((seeded / "helping-day.db").string()));
        ASSERT_TRUE(store.setInt("useCase", *c.useCase));
        store.close();
        options.dataDir = seeded.string();
    }
    auto run = hdtest::runScenario(std::string("ad_screen_") + c.name,
                                   kEnterScene + "dump\ntap @nextItem\nwait 1\n", options);
    EXPECT_EQ(run.status, 0);

    // The main menu's show(1), then Shopping's load(2) and show(2), then Making food's.
    EXPECT_EQ(hostCalls(run), "showAd(1) loadAd(2) showAd(2) loadAd(2) showAd(2) ");

    auto entered = run.first("scene", "name", "GamePlaySceneShoping");
    ASSERT_TRUE(entered);
    long built = frameOf(*entered);
    auto banner = run.storeWrites("BigBannerload");
    auto loading = run.storeWrites("isOnLoading");
    ASSERT_GE(banner.size(), 2u);
    ASSERT_GE(loading.size(), 2u);
    EXPECT_EQ(banner[0]["value"], false);
    EXPECT_EQ(banner[1]["value"], true);
    EXPECT_EQ(loading[0]["value"], true);
    EXPECT_EQ(loading[1]["value"], false);
    EXPECT_EQ(frameOf(banner[0]), built);
    EXPECT_EQ(frameOf(loading[0]), built);
    // Three steps of at least a frame each, the first one in the frame the scene starts.
    EXPECT_EQ(frameOf(loading[1]), built + 1);
    EXPECT_EQ(frameOf(banner[1]), built + 2) << "the cover should go away two frames later";
    auto load = run.storeWrites("load");
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(load[0]["value"], 1);
    EXPECT_FALSE(run.where("log", "text", "i am back form hell").empty());

    // Gone from the scene once it has faded in.
    auto ready = run.readyFrame("GamePlaySceneShoping");
    ASSERT_TRUE(ready);
    for (auto& n : run.ofType("node"))
        EXPECT_NE(n.value("name", ""), "coverNode") << "the cover is still up";
    EXPECT_TRUE(run.readyFrame("GamePlaySceneMakingFood")) << "Next did not work after the cover";
}

INSTANTIATE_TEST_SUITE_P(UseCases, AdScreen,
                         ::testing::Values(Case{"fresh", std::nullopt}, Case{"use_case_1", 1},
                                           Case{"use_case_7", 7}, Case{"use_case_negative", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Back in the first frames of a scene, while the cover is still up: the popup opens above the
// cover, the cover's end leaves the frame menu disabled while the popup is open, and no scene is
// entered with "exitVisible" true.
TEST(AdScreenBack, ThePopupOpenedOverTheCoverKeepsTheFrameMenuUntilItCloses) {
    struct Case {
        const char* name;
        const char* backs; // frame-stamped Back presses
        bool openAtNext;   // the popup is open when Next is tapped in frame 8
    };
    // clang-format off
    const Case cases[] = {
        {"opened_in_frame_1", "at 1 back down\nat 1 back up\n", true},
        {"opened_in_frame_2", "at 2 back down\nat 2 back up\n", true},
        {"opened_and_closed_under_the_cover", "at 1 back down\nat 1 back up\nat 2 back down\nat 2 back up\n", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Next in frame 8; then Back closes the popup and Next is tapped again.
        std::string script = std::string(c.backs) + "at 8 down @nextItem\nat 9 up @nextItem\n" +
                             "at 12 back down\nat 12 back up\n" +
                             "at 16 down @nextItem\nat 17 up @nextItem\nwait 1\n";
        auto run = hdtest::runScenario(std::string("ad_screen_back_") + c.name, script,
                                       {.extraArgs = {"--start-scene", "GamePlaySceneShoping"}});
        EXPECT_EQ(run.status, 0);
        auto entered = run.first("scene", "name", "GamePlaySceneMakingFood");
        ASSERT_TRUE(entered) << "Next never worked";
        // Open at the first Next: the tap is dead and the second one leaves; closed again by
        // frame 12 otherwise, when the first one has left already.
        EXPECT_EQ(frameOf(*entered), c.openAtNext ? 17 : 9);
        bool visible = false;
        for (auto& w : run.storeWrites("exitVisible"))
            if (frameOf(w) <= frameOf(*entered))
                visible = w["value"].get<bool>();
        EXPECT_FALSE(visible) << "the next scene started with \"exitVisible\" true";
    }
}

} // namespace
