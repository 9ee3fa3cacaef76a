// The game in-process against a Java VM whose host bridge class has none of the four
// host methods (tests/jvm/bare): every host call finds nothing, yet the main menu and
// the activity scenes build and play, and the device identifier keeps its default.
#include "game_vm.h"

#include "app/MainMenu.h"
#include "promo/Root.h"
#include "scenes/GamePlaySceneMakingFood.h"
#include "scenes/GamePlaySceneShoping.h"

#include "engine/trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <vector>

namespace {

const auto* const g_vm =
    ::testing::AddGlobalTestEnvironment(new hdtest::JavaVmEnvironment(HD_JVM_BARE_CLASSPATH));

class BareHostTest : public hdtest::GameVmTest {};

TEST_F(BareHostTest, ScenesBuildAndPlayWithoutHostMethods) {
    // The class itself is reachable, so "not found" below means the methods, not the class path.
    ASSERT_EQ(hd::jni::callStaticVoidInt(hd::jni::hostBridgeClass(), "present", 1),
              hd::jni::CallStatus::Ok);

    auto tracePath = data.path() / "trace.jsonl";
    ASSERT_TRUE(hd::trace::open(tracePath.string()));
    hd::Director::instance().runWithScene(MainMenu::createScene());
    frames(2);
    tap("playButton");
    frames(20);

    auto* shopping = runningLayer<GamePlaySceneShoping>();
    ASSERT_NE(shopping, nullptr);
    EXPECT_FALSE(hasNamed("coverNode")) << "the cover is still up";
    auto* menu = dynamic_cast<hd::Menu*>(shopping->getChildByName("frameMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isEnabled());

    // The exit popup answers Back.
    back();
    EXPECT_TRUE(hd::defaultStore().getBool("exitVisible"));
    EXPECT_FALSE(menu->isEnabled());
    back();
    frames(3);
    EXPECT_FALSE(hd::defaultStore().getBool("exitVisible", true));
    EXPECT_TRUE(menu->isEnabled());

    tap("nextItem");
    frames(20);
    EXPECT_NE(runningLayer<GamePlaySceneMakingFood>(), nullptr) << "Next did not lead on";
    hd::trace::close();

    ASSERT_NE(Root::RootObject, nullptr);
    EXPECT_EQ(Root::RootObject->uniqueId, "1234567890");

    std::vector<std::string> calls;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("type", "") != "host")
            continue;
        EXPECT_EQ(j.value("found", true), false) << line;
        std::string call = j.value("method", "");
        if (j.contains("arg"))
            // Appended: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
            call.append("(").append(std::to_string(j["arg"].get<int>())).append(")");
        calls.push_back(call);
    }
    const std::vector<std::string> expected = {"getUniqueID", "showAd(1)", "loadAd(2)",
                                               "showAd(2)",   "loadAd(2)", "showAd(2)"};
    EXPECT_EQ(calls, expected);
}

} // namespace
