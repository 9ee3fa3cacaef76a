/*
 * Runs the progress bar and its timed fill inside a real engine loop, with a picture made on the
 * spot as the only asset. The fixture writes a 200 by 20 PNG, points the asset root at it and
 * starts a scene that holds one bar. Tests then go one of two ways: they advance the director by
 * whole frames and read the percentage, or they visit the bar into a private render queue and
 * inspect the vertices. The raw pointers kept by the fixture are usable only between set-up and
 * tear-down.
 */
#include "support/engine_fixture.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/progress.h"
#include "engine/render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hd {
namespace {

class ProgressTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running at the same time apart. The
    // picture must be on disk and the asset root set before the bar is created, because the bar is
    // asked for by relative path.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("hd_progress_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "promotion/Adloading");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 0, 255));
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / "promotion/Adloading/bar.png").c_str()), 0);
        SDL_FreeSurface(s);
        files::setAssetRoot(dir_.string());
        files::clearSearchPaths();

        // Fixes the frame step, so the expected values can be counted in ticks: 0.1 s is three of
        // them.
        Director::instance().setAnimationInterval(1.0f / 30);
        auto scene = std::make_unique<Scene>();
        // The pointer is taken before the move, since the local unique_ptr is null once the
        // director has the scene.
        scene_ = scene.get();
        Director::instance().runWithScene(std::move(scene));
        bar_ = scene_->add(ProgressBar::create("promotion/Adloading/bar.png"));
    }
    void TearDown() override {
        hdtest::endEngine();
        fs::remove_all(dir_);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            Director::instance().tick();
    }
    // The drawn commands of the bar alone.
    std::vector<DrawCommand> drawBar() {
        // A fresh queue and an identity transform mean that only the bar's own position and size
        // shape the vertices, and nothing else in the scene can add commands.
        RenderQueue queue;
        bar_->visit(queue, Affine{});
        return queue.sorted();
    }

    fs::path dir_;
    Scene* scene_ = nullptr;
    ProgressBar* bar_ = nullptr;
};

TEST_F(ProgressTest, ProgressToFillsOnTheFrameStep) {
    EXPECT_EQ(bar_->contentSize(), (Size{200, 20}));
    EXPECT_EQ(bar_->percentage(), 0);
    bar_->runAction(progressTo(0.1, 100));
    // Three frames fill 0.1 s, so each adds a third of 100. The fourth value checks that a further
    // tick leaves the finished bar at 100.
    const float expected[] = {100.0f / 3, 200.0f / 3, 100, 100};
    for (float e : expected) {
        ticks(1);
        EXPECT_NEAR(bar_->percentage(), e, 1e-3);
    }
    EXPECT_EQ(bar_->numberOfRunningActions(), 0u);

    // A second fill starts from where the bar is, also downwards.
    bar_->setPercentage(50);
    // 0.2 s is six frames, so three of them cover half the way from 50 to 0, which is 25.
    bar_->runAction(progressTo(0.2, 0));
    ticks(3);
    EXPECT_NEAR(bar_->percentage(), 25, 1e-3);
    ticks(3);
    EXPECT_NEAR(bar_->percentage(), 0, 1e-3);
}

TEST_F(ProgressTest, ThousandthOfASecondStepsEachTakeAFrame) {
    // The loading cover's sequence: every timed step lasts at least one frame, so the step
    // after the fill runs in the second frame, with the bar full.
    long filledAt = -1;
    float percentWhenFilled = -1;
    // The lambda writes to locals by reference, so the ticks that run it have to happen before
    // this test returns. Frame one goes to the delay, frame two to the fill and the call together.
    bar_->runAction(sequence(delayTime(0.001), progressTo(0.001, 100), callFunc([&] {
                                 filledAt = Director::instance().frame();
                                 percentWhenFilled = bar_->percentage();
                             })));
    ticks(1);
    EXPECT_EQ(filledAt, -1);
    ticks(1);
    EXPECT_EQ(filledAt, Director::instance().frame());
    EXPECT_EQ(percentWhenFilled, 100);
}

TEST_F(ProgressTest, PercentagesAreClamped) {
    struct Case {
        float asked, kept;
    };
    for (Case c : {Case{-5, 0}, Case{0, 0}, Case{42.5f, 42.5f}, Case{100, 100}, Case{150, 100}}) {
        bar_->setPercentage(c.asked);
        EXPECT_EQ(bar_->percentage(), c.kept) << c.asked;
    }
    bar_->setPercentage(10);
    // The target lies beyond the range, and 0.05 s is one and a half frames, so three ticks are
    // enough to finish. The exact comparison shows that the action's end value is clamped as well.
    bar_->runAction(progressTo(0.05, 250));
    ticks(3);
    EXPECT_EQ(bar_->percentage(), 100);
}

TEST_F(ProgressTest, DrawsOnlyTheLeftShareOfThePicture) {
    bar_->setPosition({480, 70});
    bar_->setOpacity(200);
    struct Case {
        float percent;
        float right; // right edge of the quad in design space
        float u;     // right edge in the picture
    };
    // The bar is centred on x 480 and 200 wide, so it spans 380 to 580. At 40 percent the right
    // edge is 380 + 80 = 460 and the texture is cut at 0.4, which crops the picture instead of
    // squeezing it.
    for (Case c : {Case{40, 460, 0.4f}, Case{100, 580, 1}, Case{2.5f, 385, 0.025f}}) {
        SCOPED_TRACE(c.percent);
        bar_->setPercentage(c.percent);
        auto commands = drawBar();
        ASSERT_EQ(commands.size(), 1u);
        const auto& v = commands[0].vertices;
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(commands[0].texture, bar_->texture().get());
        auto [minX, maxX] = std::minmax_element(
            v.begin(), v.end(), [](auto& a, auto& b) { return a.position.x < b.position.x; });
        auto [minY, maxY] = std::minmax_element(
            v.begin(), v.end(), [](auto& a, auto& b) { return a.position.y < b.position.y; });
        // The left edge stays where the whole picture's left edge is.
        EXPECT_NEAR(minX->position.x, 380, 1e-3);
        EXPECT_NEAR(maxX->position.x, c.right, 1e-3);
        EXPECT_NEAR(minY->position.y, 60, 1e-3);
        EXPECT_NEAR(maxY->position.y, 80, 1e-3);
        for (const Vertex& vertex : v) {
            bool leftEdge = std::abs(vertex.position.x - 380) < 1e-3;
            EXPECT_NEAR(vertex.uv.x, leftEdge ? 0 : c.u, 1e-5);
            EXPECT_EQ(vertex.a, 200);
        }
    }
}

TEST_F(ProgressTest, EmptyHiddenOrPicturelessBarsDrawNothing) {
    bar_->setPercentage(0);
    EXPECT_TRUE(drawBar().empty());
    bar_->setPercentage(50);
    bar_->setVisible(false);
    EXPECT_TRUE(drawBar().empty());

    setLogToStderr(false);
    auto none = ProgressBar::create("promotion/Adloading/none.png");
    setLogToStderr(true);
    EXPECT_EQ(none->texture(), nullptr);
    EXPECT_EQ(none->contentSize(), (Size{0, 0}));
    // A full percentage rules out the empty-bar case, leaving the absent texture as the reason
    // that nothing is drawn.
    none->setPercentage(100);
    RenderQueue queue;
    none->visit(queue, Affine{});
    EXPECT_TRUE(queue.sorted().empty());
}

TEST_F(ProgressTest, ProgressToOnAnotherNodeDoesNothing) {
    Node* plain = scene_->addChild(std::make_unique<Node>());
    setLogToStderr(false);
    // Three ticks outlast the 0.05 s, so the action must be gone from a node that has no
    // percentage to change.
    plain->runAction(progressTo(0.05, 100));
    ticks(3);
    setLogToStderr(true);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

} // namespace
} // namespace hd
