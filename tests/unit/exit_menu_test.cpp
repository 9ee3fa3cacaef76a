// The exit popup in-process, on the generated assets and a store of its own: what
// the stored flags change in its set-up, the host menu it disables (or its absence),
// which keys it hears, and that a destroyed popup no longer hears the Back key.
#include "promo/exitMenu.h"

#include "support/engine_fixture.h"
#include "support/game_fixture.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the popup's log lines in `steps`, so a test can compare the exact path its set-up took.
// The popup and the tests meet in the default store, which the popup reads its flags from and
// writes its state to.
class ExitMenuTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hdtest::useGameAssets();
        hd::setDefaultStorePath((data.path() / "store.db").string());
        // The sink holds `this`, so it has to be removed before the fixture dies. It keeps only
        // lines tagged exitMenu, since other engine lines would break the exact comparison of the
        // steps.
        sink = hd::addLogSink([this](hd::LogPriority, std::string_view tag, std::string_view text) {
            if (tag == "exitMenu")
                steps.emplace_back(text);
        });
        layer = runLayer();
    }
    void TearDown() override {
        hd::removeLogSink(sink);
        EngineTest::TearDown();
    }
    hd::KeyValueStore& store() { return hd::defaultStore(); }

    // The layer is handed to the popup and then also becomes its owner, so the returned pointer
    // lasts until the popup is removed. A failed creation is reported here and gives null, which
    // callers must check before going on.
    exitMenu* addPopup(hd::Menu* menu) {
        auto popup = exitMenu::createExitMenu(menu, layer);
        EXPECT_NE(popup, nullptr);
        return popup ? layer->add(std::move(popup), 100) : nullptr;
    }
    hd::Menu* addMenu() { return layer->add(hd::Menu::create(), 5); }

    // Press and release go into separate frames, so the popup has handled the first before the
    // second arrives.
    void key(hd::KeyCode code) {
        director().queueInput({hd::InputEvent::Kind::KeyDown, {}, code});
        frames(1);
        director().queueInput({hd::InputEvent::Kind::KeyUp, {}, code});
        frames(1);
    }
    // Takes the visibility of the dimming node as the sign that the popup is open. The child is
    // used unchecked, so the popup must have one of that name.
    bool dimmed(exitMenu* popup) { return popup->getChildByName("dimNode")->visible(); }

    hdtest::TempDir data;
    hd::Layer* layer = nullptr;
    std::vector<std::string> steps;
    int sink = 0;
};

TEST_F(ExitMenuTest, StoredFlagsShapeTheSetUp) {
    struct Case {
        const char* name;
        const char* flag; // stored true before the set-up, or nullptr
        // "EM 7" is expected when either isOnMain or isOnLoading is stored as true.
        bool logs7;
        // Only isOnMain keeps the set-up from writing touchState; the ad screen's flag does not.
        bool writesTouchState;
        std::vector<std::string> tail; // the steps after "EM 11"
    };
    const std::vector<std::string> defaultTail = {"EM 13", "EM 50", "EM 51", "EM 52",
                                                  "EM 53", "EM 54", "EM 55", "EM 14"};
    const Case cases[] = {
        {"fresh store", nullptr, false, true, defaultTail},
        {"on the main menu", "isOnMain", true, false, defaultTail},
        {"ad screen up", "isOnLoading", true, true, defaultTail},
        // An old store may claim a downloaded exit picture; the default popup is built anyway.
        {"exit image claimed",
         "downloadExitImageComplete",
         false,
         true,
         {"EM 12", "EM 50", "EM 51", "EM 52", "EM 53", "EM 54", "EM 55"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before leaves traces: its set-up may have written touchState, and its Back press
        // set exitVisible. Without this the contains() check below could pass or fail on old
        // values.
        for (const char* k :
             {"isOnMain", "isOnLoading", "downloadExitImageComplete", "touchState", "exitVisible"})
            store().remove(k);
        if (c.flag)
            store().setBool(c.flag, true);
        // Cleared last, so that only the lines of the coming set-up are compared.
        steps.clear();

        exitMenu* popup = addPopup(nullptr);
        ASSERT_NE(popup, nullptr);
        std::vector<std::string> expected = {"EM 1", "EM 2", "EM 3", "EM 4", "EM 5", "EM 6"};
        if (c.logs7)
            expected.push_back("EM 7");
        for (auto s : {"EM 8", "EM 9", "EM 10", "EM 11"})
            expected.push_back(s);
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(steps, expected);
        // Asks whether the key exists, not for its value, because a stored false would also count
        // as a write.
        EXPECT_EQ(store().contains("touchState"), c.writesTouchState);
        if (c.writesTouchState) {
            EXPECT_TRUE(store().getBool("touchState"));
        }

        // Whatever the flags, Back opens the popup.
        key(hd::KeyCode::Back);
        EXPECT_TRUE(dimmed(popup));
        EXPECT_TRUE(store().getBool("exitVisible"));
        // The frame after the removal lets the popup be destroyed, so the next row's Back reaches
        // only its own popup.
        popup->removeFromParent();
        frames(1);
    }
}

TEST_F(ExitMenuTest, HostMenuIsDisabledWhileOpenAndMayBeAbsent) {
    for (bool withMenu : {true, false}) {
        SCOPED_TRACE(withMenu ? "with a host menu" : "without a host menu");
        hd::Menu* menu = withMenu ? addMenu() : nullptr;
        exitMenu* popup = addPopup(menu);
        ASSERT_NE(popup, nullptr);
        key(hd::KeyCode::Back);
        EXPECT_TRUE(dimmed(popup));
        if (menu) {
            EXPECT_FALSE(menu->isEnabled());
        }
        // The same key toggles: the second Back closes the popup and must give the host menu back
        // its enabled state.
        key(hd::KeyCode::Back);
        EXPECT_FALSE(dimmed(popup));
        if (menu) {
            EXPECT_TRUE(menu->isEnabled());
        }
        popup->removeFromParent();
        if (menu)
            menu->removeFromParent();
        frames(1);
    }
}

TEST_F(ExitMenuTest, OnlyTheBackKeyOpensIt) {
    exitMenu* popup = addPopup(nullptr);
    // With the key gone beforehand, finding it after the other key could only mean that the popup
    // had reacted.
    store().remove("exitVisible");
    key(hd::KeyCode::Other);
    EXPECT_FALSE(dimmed(popup));
    EXPECT_FALSE(store().contains("exitVisible"));
    key(hd::KeyCode::Back);
    EXPECT_TRUE(dimmed(popup));
}

TEST_F(ExitMenuTest, DestroyedPopupNoLongerHearsBack) {
    // Compared with the count from before the popup, so the test holds however many listeners the
    // popup adds, and catches it if even one stays behind.
    std::size_t before = director().eventDispatcher().listenerCount();
    exitMenu* popup = addPopup(nullptr);
    EXPECT_GT(director().eventDispatcher().listenerCount(), before);
    popup->removeFromParent();
    frames(1);
    EXPECT_EQ(director().eventDispatcher().listenerCount(), before);
    // The set-up itself wrote touchState, so both keys are removed first. If either is there after
    // Back, some listener of the destroyed popup still ran.
    store().remove("exitVisible");
    store().remove("touchState");
    key(hd::KeyCode::Back);
    EXPECT_FALSE(store().contains("exitVisible"));
    EXPECT_FALSE(store().contains("touchState"));
}

} // namespace
