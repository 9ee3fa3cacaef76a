// The main menu and an activity scene built in-process against the real host bridge
// class in a Java VM, with a recording host behind it: the main menu's show(1) and a
// scene's load(2) and show(2) arrive in order through one Root, whichever of the two
// creates it, and the Root keeps the host's device identifier.
#include "game_vm.h"
#include "test_hosts.h"

#include "app/MainMenu.h"
#include "app/SceneOrder.h"
#include "promo/Root.h"
#include "scenes/GamePlaySceneShoping.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace hdtest::hosts;

const auto* const g_vm =
    ::testing::AddGlobalTestEnvironment(new hdtest::JavaVmEnvironment(HD_JVM_CLASSPATH));

class HostAdsTest : public hdtest::GameVmTest {
protected:
    void SetUp() override {
        GameVmTest::SetUp();
        // A fresh bridge per test, so each one sees its own first use.
        delete Root::RootObject;
        Root::RootObject = nullptr;
    }
    void TearDown() override {
        unregisterHost();
        GameVmTest::TearDown();
    }
};

TEST_F(HostAdsTest, MenuAndSceneShareOneRootWhicheverComesFirst) {
    struct Case {
        const char* name;
        bool menuFirst;
        const char* calls;
    };
    const Case cases[] = {
        {"main menu first", true, "getUniqueID() showAd(1) loadAd(2) showAd(2)"},
        {"scene first", false, "getUniqueID() loadAd(2) showAd(2) showAd(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete Root::RootObject;
        Root::RootObject = nullptr;
        hd::Director::instance().reset();
        hd::Director::instance().setAnimationInterval(1.0 / 30);
        installRecordingHost("device-42");

        Root* first = nullptr;
        if (c.menuFirst) {
            hd::Director::instance().runWithScene(MainMenu::createScene());
            first = Root::RootObject;
            frames(2);
            // Play leads to Shopping, whose cover goes within the fade.
            tap("playButton");
            frames(20);
            EXPECT_NE(runningLayer<GamePlaySceneShoping>(), nullptr);
        } else {
            auto scene = buildSceneAt(1);
            ASSERT_NE(scene, nullptr);
            first = Root::RootObject;
            hd::Director::instance().runWithScene(std::move(scene));
            frames(5);
            hd::Director::instance().replaceScene(MainMenu::createScene(), 0.5);
            frames(20);
            EXPECT_NE(runningLayer<MainMenu>(), nullptr);
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Root::RootObject, first) << "a second Root was made";
        EXPECT_EQ(recordedCalls(), c.calls);
        EXPECT_EQ(Root::RootObject->uniqueId, "device-42");
    }
}

TEST_F(HostAdsTest, RootKeepsTheDefaultIdentifierWithoutAnAnswer) {
    struct Case {
        const char* name;
        std::function<void()> host;
        const char* expected;
    };
    const Case cases[] = {
        {"host answers", [] { installRecordingHost("abc-\xc3\xa9"); }, "abc-\xc3\xa9"},
        {"host answers null", [] { installRecordingHost(nullptr); }, "1234567890"},
        {"host throws", [] { installThrowingHost(); }, "1234567890"},
        {"no host registered", [] { unregisterHost(); }, "1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.host();
        Root root;
        EXPECT_EQ(root.uniqueId, c.expected);
        EXPECT_FALSE(hdtest::javaEnv()->ExceptionCheck());
    }
}

} // namespace
