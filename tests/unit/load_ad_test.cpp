// The ad loading screen in-process, on the generated assets and a store of its own:
// the cover holds the frame menu disabled until it goes, a few frames after the scene
// starts, for every stored "useCase" and with no menu at all.
#include "promo/loadAd.h"

#include "support/engine_fixture.h"
#include "support/game_fixture.h"

#include "engine/files.h"
#include "engine/menu.h"
#include "engine/store.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class LoadAdTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hdtest::useGameAssets();
        hd::setDefaultStorePath((data.path() / "store.db").string());
    }
    void TearDown() override { EngineTest::TearDown(); }

    hdtest::TempDir data;
};

TEST_F(LoadAdTest, CoverHoldsTheMenuUntilItGoes) {
    struct Case {
        const char* name;
        std::optional<int> useCase;
        bool withMenu;
    };
    const Case cases[] = {
        {"fresh store", std::nullopt, true},
        {"useCase 1", 1, true},
        {"useCase 2", 2, true},
        {"useCase 0", 0, true},
        {"useCase 99", 99, true},
        {"no menu", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        director().setAnimationInterval(1.0 / 30);
        hd::KeyValueStore& store = hd::defaultStore();
        store.remove("useCase");
        if (c.useCase)
            store.setInt("useCase", *c.useCase);

        // Built before the scene runs, as a scene's building does.
        auto scene = std::make_unique<hd::Scene>();
        auto* layer = scene->add(std::make_unique<hd::Layer>());
        hd::Menu* menu = c.withMenu ? layer->add(hd::Menu::create(), 5) : nullptr;
        loadAd ad;
        ad.loadInterAd(layer, menu);
        ASSERT_NE(ad.coverNode, nullptr);
        EXPECT_EQ(ad.coverNode->parent(), layer);
        EXPECT_TRUE(ad.coverNode->texture()) << "the cover picture is missing";
        EXPECT_FLOAT_EQ(ad.barPosition.x, 480);
        if (menu) {
            EXPECT_FALSE(menu->isEnabled());
        }
        EXPECT_TRUE(store.getBool("isOnLoading"));
        EXPECT_FALSE(store.getBool("BigBannerload", true));
        EXPECT_EQ(store.getInt("load"), 1);

        // Nothing moves until the scene runs.
        frames(5);
        EXPECT_NE(ad.coverNode, nullptr);

        director().runWithScene(std::move(scene));
        int covered = 0;
        while (ad.coverNode && covered < 30) {
            frames(1);
            ++covered;
        }
        EXPECT_EQ(ad.coverNode, nullptr) << "the cover never went";
        EXPECT_LE(covered, 4) << "the cover should go within a few frames";
        EXPECT_EQ(layer->getChildByName("coverNode"), nullptr);
        if (menu) {
            EXPECT_TRUE(menu->isEnabled());
        }
        EXPECT_FALSE(store.getBool("isOnLoading", true));
        EXPECT_TRUE(store.getBool("BigBannerload"));
        director().reset();
    }
}

} // namespace
