// Scene replacement through a fade: input blocked, both scenes animated, the
// old scene destroyed at the end and the new one told in order.
#include "support/engine_fixture.h"

#include "engine/actions.h"
#include "engine/tasks.h"

#include <thread>

using namespace hd;

namespace {

// Points at the running test's own list from SetUp to TearDown. Recording writes through it
// without a null check, in its destructor too, so every Recording must be gone before the pointer
// is cleared.
std::vector<std::string>* g_events = nullptr;

// Logs its life as tagged lines. It logs after the base call on the way in and before it on the
// way out, so each line is written while the layer is in its entered state.
class Recording : public Layer {
public:
    explicit Recording(std::string tag) : tag_(std::move(tag)) {}
    ~Recording() override { g_events->push_back(tag_ + " destroyed"); }
    void onEnter() override {
        Layer::onEnter();
        g_events->push_back(tag_ + " enter");
    }
    void onExit() override {
        g_events->push_back(tag_ + " exit");
        Layer::onExit();
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        g_events->push_back(tag_ + " ready");
    }

private:
    std::string tag_;
};

class DirectorTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events = &events;
    }
    void TearDown() override {
        // The scenes go while the events they report to are still there.
        hdtest::endEngine();
        g_events = nullptr;
    }
    // The caller owns the returned scene. The pointer written to `layer` owns nothing and is valid
    // only as long as that scene lives.
    std::unique_ptr<Scene> scene(const std::string& tag, Recording** layer = nullptr) {
        auto s = std::make_unique<Scene>();
        auto* l = s->add(std::make_unique<Recording>(tag));
        if (layer)
            *layer = l;
        return s;
    }
    std::vector<std::string> events;
};

} // namespace

TEST_F(DirectorTest, FadeBlocksInputAdvancesBothScenesAndNotifiesInOrder) {
    Recording* oldLayer = nullptr;
    Recording* newLayer = nullptr;
    director().runWithScene(scene("old", &oldLayer));
    int touches = 0;
    director().eventDispatcher().addTouchListener(
        {.onBegan = [&](const Touch&) { return ++touches, true; }}, oldLayer);
    oldLayer->runAction(moveBy(1.0, {30, 0}));
    frames(1);
    // Drops the lines of the old scene's own start, so the lists compared below hold only what the
    // replacement causes.
    events.clear();

    // A frame is 1/30 s, so 0.5 s takes 15 frames: the 14 in the loop stay inside the fade and the
    // one after it ends the fade.
    director().replaceScene(scene("new", &newLayer), 0.5);
    director().eventDispatcher().addTouchListener(
        {.onBegan = [&](const Touch&) { return ++touches, true; }}, newLayer);
    newLayer->runAction(moveBy(1.0, {30, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"new enter"}));
    for (int i = 0; i < 14; ++i) {
        director().queueInput({InputEvent::Kind::TouchDown, {5, 5}});
        director().queueInput({InputEvent::Kind::KeyUp, {}, KeyCode::Back});
        frames(1);
        EXPECT_TRUE(director().inTransition());
    }
    EXPECT_EQ(touches, 0);
    EXPECT_NEAR(oldLayer->position().x, 15 * 1.0, 1e-3); // 15 frames of the old scene's move
    // The new layer's move was started after the first frame, so it has run one frame less than
    // the old one: 14 frames of 30/30 = 1 unit each.
    EXPECT_NEAR(newLayer->position().x, 14 * 1.0, 1e-3);
    frames(1); // 0.5 s: the fade is over
    EXPECT_FALSE(director().inTransition());
    EXPECT_EQ(director().runningScene()->children().front().get(), newLayer);
    EXPECT_EQ(events,
              (std::vector<std::string>{"new enter", "old exit", "new ready", "old destroyed"}));

    director().queueInput({InputEvent::Kind::TouchDown, {5, 5}});
    frames(1);
    // Exactly one: the new layer's listener hears the touch, and the old layer's went with its
    // scene.
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, TheFadeDarkensTheOldSceneThenLightensTheNewOne) {
    struct Backend : RenderBackend {
        std::vector<uint8_t> fades;
        void drawFrame(RenderQueue&, uint8_t fade) override { fades.push_back(fade); }
        bool saveScreenshot(const std::string&) override { return true; }
    } backend;
    director().runWithScene(scene("old"));
    // 0.8 s is 24 frames, so index 11, the 12th frame, lies at 0.4 s, halfway, and index 23 is the
    // last.
    director().replaceScene(scene("new"), 0.8);
    for (int i = 0; i < 24; ++i) {
        frames(1);
        director().draw(backend);
    }
    ASSERT_EQ(backend.fades.size(), 24u);
    EXPECT_LT(backend.fades[0], 30);
    EXPECT_GT(backend.fades[11], 230); // the middle of the fade is black
    EXPECT_LT(backend.fades[22], 30);
    EXPECT_EQ(backend.fades[23], 0);
}

TEST_F(DirectorTest, TasksFromOtherThreadsRunOnTheMainThreadInTheNextFrame) {
    director().runWithScene(scene("only"));
    std::thread::id ranOn;
    std::thread worker([&] { mainTaskQueue().post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    // A default-constructed id stands for no thread. After the join the task is surely posted, so
    // this shows that posting alone does not run it.
    EXPECT_EQ(ranOn, std::thread::id());
    frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
