// The whole day in one run, as a child plays it: Play on the main menu, then every scene's golden
// path in turn, each ending with its Next button pulsing and left through it, the room restyled
// in the last scene and Home back to a fresh main menu. Screenshots of every scene's end are
// kept under screenshots/whole-chain/.
#include "chore_script.h"
#include "golden_paths.h"

#include "app/SceneSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using chores::Script;
using namespace chores::golden;

// The fade after a frame button lasts 0.5 s; the next scene is ready 15 frames after the tap.
constexpr long kFade = 15;
constexpr long kHomeFade = 24;

TEST(WholeChain, EveryScenesGoldenPathEndsWithNextPulsingAndHomeLeadsBackToTheMenu) {
    auto shots = std::filesystem::current_path() / "screenshots" / "whole-chain";
    std::filesystem::create_directories(shots);

    // The menu's Play button: the first scene is ready a fixed number of frames after it.
    Script s;
    s.wait(6).tap("@playButton");
    long ready = 6 + 1 + kFade;
    std::vector<long> readies, ends;
    for (const ChainScene& scene : kChain) {
        readies.push_back(ready);
        scene.golden(s, ready);
        ends.push_back(s.next() - 1);
        s.line("dump @nextItem");
        s.screenshot(shots / (std::string(scene.name) + ".png"));
        long tap = s.next();
        s.tap("@nextItem");
        ready = tap + kFade;
    }
    // The last scene: restyle the wall and the sofa, then Home.
    readies.push_back(ready);
    s.until(ready + 5).tap("@categoryButtons[0]").wait(5).tap(hd::Vec2{874, 317}).wait(10);
    s.tap("@categoryButtons[1]").wait(5).tap(hd::Vec2{874, 123}).wait(10);
    s.line("dump @wallPicture").line("dump @sofaPicture");
    s.screenshot(shots / "GamePlaySceneDressing.png");
    long home = s.next();
    s.tap("@homeItem").wait(kHomeFade + 30);
    s.line("idle 2");
    auto run = hdtest::runScenario(chores::runName("whole-chain"), s.text());
    ASSERT_EQ(run.status, 0);

    for (std::size_t i = 0; i < kChain.size(); ++i) {
        SCOPED_TRACE(kChain[i].name);
        EXPECT_EQ(run.readyFrame(kChain[i].name), readies[i]) << "the scene did not arrive in time";
        auto next = chores::nodeAfter(run, "nextItem", ends[i]);
        EXPECT_GT(next.value("actions", 0), 0) << "Next is not pulsing at the scene's end";
    }
    EXPECT_EQ(run.readyFrame("GamePlaySceneDressing"), readies.back());
    EXPECT_EQ(chores::nodeAfter(run, "wallPicture", home - 1)["picture"], "dress/wall/2.png");
    EXPECT_EQ(chores::nodeAfter(run, "sofaPicture", home - 1)["picture"], "dress/sofa/4.png");
    // Home builds the menu anew: it is entered a second time and becomes ready after its fade.
    EXPECT_EQ(run.readyFrame("MainMenu", 1), home + kHomeFade);

    // Every effect played was decoded ahead when its scene was built: a scene plays from the
    // frame it is ready until the next one is (its fade-out included).
    for (const auto& effect : run.lines) {
        if (effect.value("type", "") != "effect")
            continue;
        long frame = effect["frame"].get<long>();
        auto after = std::upper_bound(readies.begin(), readies.end(), frame);
        int position = frame >= home + kHomeFade ? 0 : static_cast<int>(after - readies.begin());
        auto preloaded = sceneEffects(position);
        std::string file = effect["file"];
        EXPECT_NE(std::find(preloaded.begin(), preloaded.end(), file), preloaded.end())
            << file << " at frame " << frame << " is not among chain position " << position
            << "'s effects";
    }
}

} // namespace
