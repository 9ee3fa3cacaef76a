// The whole day in one run, as a child plays it: Play on the main menu, then every scene's golden
// path in turn, each ending with its Next button pulsing and left through it, the room restyled
// in the last scene and Home back to a fresh main menu. Screenshots of every scene's end are
// kept under screenshots/whole-chain/.
#include "chore_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using chores::Script;

// Each golden path starts at the scene's ready frame R and leaves the script on the frame its
// end button is pulsing, with margins after every step so that no tap comes before its turn.
using GoldenPath = std::function<void(Script&, long ready)>;

void shopping(Script& s, long r) {
    s.until(r + 80);
    for (int i : {2, 0, 3, 1})
        s.tap("@shelfItems[" + std::to_string(i) + "]").wait(28);
    s.wait(130).tap("@baby").wait(60);
}

void makingFood(Script& s, long r) {
    s.tapAt(r + 295, "@eggPlate").wait(15);
    s.tap("@boiler").wait(195);
    s.tap("@boiler").wait(230);
    s.tap("@toaster").wait(195);
    s.tap("@toaster").wait(60);
}

void tableCleaning(Script& s, long r) {
    s.tapAt(r + 40, "@pictureFrame").wait(30);
    s.tap("@bottleButton").wait(12);
    s.drag({480, 320}, {480, 250}, 202).wait(90);
    s.tap("@dusterButton").wait(12);
    s.drag({480, 320}, {480, 250}, 202).wait(90);
}

void crockery(Script& s, long r) {
    s.until(r + 65);
    for (int i = 0; i < 5; ++i)
        s.tap("@sceneItems[" + std::to_string(i) + "]").wait(20);
    s.wait(45);
}

void printing(Script& s, long r) {
    s.until(r + 30);
    for (int i = 1; i <= 3; ++i)
        s.tap("@floorTray" + std::to_string(i)).wait(28);
    s.wait(40).tap("@slideButton").wait(140);
    s.tap("@machine").wait(155);
    s.tap("@machine").wait(40);
}

void washing(Script& s, long r) {
    s.until(r + 20);
    for (int k = 0; k < 5; ++k) {
        s.tap("@tableItems[" + std::to_string(k) + "]").wait(26);
        s.tap("@bottle").wait(330);
        s.tap("@sink").wait(102);
        s.tap("@washItems[" + std::to_string(k) + "]").wait(30);
    }
    s.wait(10);
}

void eating(Script& s, long r) {
    s.until(r + 110).down(hd::Vec2{262, 204});
    for (hd::Vec2 p : {hd::Vec2{300, 250}, hd::Vec2{400, 300}, hd::Vec2{420, 350}})
        s.move(p);
    s.up(hd::Vec2{420, 350}).wait(60);
    for (int i = 0; i < 5; ++i)
        s.tap(hd::Vec2{452, 217}).wait(110);
    s.tap(hd::Vec2{616, 222}).wait(252);
    s.tap(hd::Vec2{587, 227}).wait(165);
}

void drying(Script& s, long r) {
    s.until(r + 22);
    for (int k = 0; k < 5; ++k) {
        s.tap("@basket").wait(48);
        s.tap("@fan").wait(126);
        s.tap("@fan").wait(22);
        s.tap("@wetItems[" + std::to_string(k) + "]").wait(44);
    }
    s.wait(110);
    for (const char* tool : {"@woodButton", "@nailButton", "@hammerButton"})
        s.tap(tool).wait(18);
    for (int hit = 0; hit < 4; ++hit)
        s.tap("@hammer").wait(18);
    s.wait(40);
}

void cabinet(Script& s, long r) {
    s.tapAt(r + 22, "@cabinetDrawer").wait(16);
    for (int k = 0; k < 4; ++k)
        s.tap("@basket").wait(36);
    s.tap("@cabinItems[4]").wait(36);
    s.tap("@stairButton").wait(24);
    s.tap("@girl").wait(80);
    s.tap("@girl").wait(70);
}

struct ChainScene {
    const char* name;
    GoldenPath golden;
};
const std::vector<ChainScene> kChain = {
    {"GamePlaySceneShoping", shopping},         {"GamePlaySceneMakingFood", makingFood},
    {"GamePlaySceneTableClean", tableCleaning}, {"GamePlaySceneEating", eating},
    {"GamePlaySceneCocryCollect", crockery},    {"GamePlaySceneWashing", washing},
    {"GamePlaySceneDryCrocry", drying},         {"GamePlayScenePuttingCabin", cabinet},
    {"GamePlayScenePrinting", printing},
};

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
}

} // namespace
