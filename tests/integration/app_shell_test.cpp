// The app shell in-process, on the generated assets: where each frame button
// leads and how fast, what a tap stops, the two scene sparkles, the last
// scene's Home button, Play tapped during the intro, and the background and
// foreground events.
#include "app/ActivityScene.h"
#include "app/GameApplication.h"
#include "app/MainMenu.h"
#include "app/SceneOrder.h"
#include "app/SceneSounds.h"

#include "support/engine_fixture.h"
#include "support/game_fixture.h"
#include "support/idle_workers.h"
#include "support/queue_pump.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/scenario.h"
#include "engine/store.h"
#include "engine/tasks.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::string className(const hd::Node* node) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*node).name();
    std::free(demangled);
    return name;
}

class SceneFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        hd::setLogToStderr(false);
        fresh();
        hdtest::useGameAssets();
        hd::setDefaultStorePath((data.path() / "store.db").string());
        auto recorder = std::make_unique<hd::RecorderAudio>();
        audio = recorder.get();
        hd::audio::setBackend(std::move(recorder));
        sink = hd::addLogSink([this](hd::LogPriority, std::string_view, std::string_view text) {
            if (text.find("missing file") != std::string_view::npos)
                missing.emplace_back(text);
        });
    }
    void TearDown() override {
        // The scenes go (and may still report a missing file) before the checks.
        hdtest::endEngine();
        EXPECT_TRUE(missing.empty()) << missing.front();
    }

    hd::Director& director() { return hd::Director::instance(); }
    // A director with no scene, on the game's view and frame step.
    void fresh() {
        director().reset();
        director().setView(std::make_unique<hd::View>("test"));
        director().setAnimationInterval(1.0 / 30);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director().tick();
    }
    // Runs a chain position (0 the main menu) as the first scene; returns its layer.
    hd::Node* start(int position) {
        director().runWithScene(buildSceneAt(position));
        return layer();
    }
    hd::Node* layer() const {
        return hd::Director::instance().runningScene()->children().front().get();
    }
    hd::Node* named(const std::string& name) { return director().runningScene()->findByName(name); }
    void tapAt(hd::Vec2 point) {
        director().queueInput({hd::InputEvent::Kind::TouchDown, point});
        frames(1);
        director().queueInput({hd::InputEvent::Kind::TouchUp, point});
        frames(1);
    }
    void tap(const std::string& node) {
        auto centre = hd::namedNodeCentre(node);
        ASSERT_TRUE(centre) << node;
        tapAt(*centre);
    }
    // Frames until the running fade has finished.
    int framesUntilFaded() {
        int n = 0;
        while (director().inTransition() && n < 100) {
            frames(1);
            ++n;
        }
        return n;
    }

    hdtest::TempDir data;
    hd::RecorderAudio* audio = nullptr;
    std::vector<std::string> missing;
    int sink = 0;
};

TEST_F(SceneFrameTest, FrameButtonsStopLoopingEffectsAndFadeToTheirNeighbour) {
    struct Case {
        int scene;
        const char* button;
        const char* leadsTo;
        int fadeFrames;
    };
    const Case cases[] = {
        {1, "backItem", "MainMenu", 15},
        {1, "nextItem", "GamePlaySceneMakingFood", 15},
        {5, "backItem", "GamePlaySceneEating", 15},
        {7, "nextItem", "GamePlayScenePuttingCabin", 15},
        {9, "nextItem", "GamePlaySceneDressing", 15},
        {10, "backItem", "GamePlayScenePrinting", 24},
        {10, "homeItem", "MainMenu", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + " " + c.button);
        fresh();
        start(c.scene);
        frames(5); // the ad cover holds the frame menu for the first frames
        hd::audio::playEffect("sounds/selection.mp3", true);
        ASSERT_EQ(audio->loopingEffects.size(), 1u);
        tap(c.button);
        EXPECT_TRUE(audio->loopingEffects.empty()) << "a looping effect stops with the tap";
        ASSERT_TRUE(director().inTransition());
        EXPECT_EQ(className(director().nextScene()->children().front().get()), c.leadsTo);
        auto* button = dynamic_cast<hd::MenuItem*>(named(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        // The tap's second frame already belongs to the fade.
        EXPECT_EQ(framesUntilFaded() + 1, c.fadeFrames);
        EXPECT_EQ(className(layer()), c.leadsTo);
    }
}

TEST_F(SceneFrameTest, TouchSparkleMovesToEveryTouchAndStartsAgain) {
    start(3);
    auto* sparkle = dynamic_cast<hd::ParticleSystem*>(named("touchParticles"));
    ASSERT_NE(sparkle, nullptr);
    frames(3);
    EXPECT_FALSE(sparkle->isActive());
    EXPECT_EQ(sparkle->particleCount(), 0);
    for (hd::Vec2 at : {hd::Vec2{300, 200}, hd::Vec2{620, 410}}) {
        tapAt(at);
        EXPECT_EQ(sparkle->position(), at);
        EXPECT_TRUE(sparkle->isActive());
        EXPECT_GT(sparkle->particleCount(), 0);
    }
    EXPECT_FALSE(director().inTransition()) << "a touch beside the buttons leaves the scene alone";
}

TEST_F(SceneFrameTest, EverySceneHasItsBurstWaitingAtTheCentreAndAllButTheLastATouchSparkle) {
    for (int scene = 1; scene <= kActivitySceneCount; ++scene) {
        SCOPED_TRACE(scene);
        fresh();
        start(scene);
        frames(10);
        auto* burst = dynamic_cast<hd::ParticleSystem*>(named("burstParticles"));
        ASSERT_NE(burst, nullptr);
        EXPECT_FALSE(burst->isActive());
        EXPECT_EQ(burst->particleCount(), 0);
        EXPECT_EQ(burst->position(), (hd::Vec2{480, 320}));
        EXPECT_EQ(burst->totalParticles(), 100);
        EXPECT_EQ(burst->texture()->path().ends_with("star.png"), true);
        EXPECT_EQ(burst->blendMode(), hd::BlendMode::Normal) << "overlaps must not add up to white";
        burst->resetSystem();
        frames(2);
        EXPECT_GT(burst->particleCount(), 0) << "restarting it bursts";
        EXPECT_EQ(named("touchParticles") != nullptr, scene != kActivitySceneCount);
        // Its sound effects were handed over for decoding ahead, every one of them found.
        EXPECT_EQ(audio->preloaded.size(), sceneEffects(scene).size());
    }
}

// The pixels of a drawn frame, as 0xRRGGBB, row by row from the top.
std::vector<uint32_t> drawnPixels(hd::RenderBackend& backend, const std::filesystem::path& shot) {
    hd::Director::instance().draw(backend);
    EXPECT_TRUE(backend.saveScreenshot(shot.string()));
    std::vector<uint32_t> pixels;
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* c =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (!c) {
        ADD_FAILURE() << "cannot read " << shot;
    } else {
        for (int y = 0; y < c->h; ++y)
            for (int x = 0; x < c->w; ++x)
                pixels.push_back(static_cast<uint32_t*>(c->pixels)[y * (c->pitch / 4) + x] &
                                 0xffffff);
    }
    SDL_FreeSurface(c);
    SDL_FreeSurface(loaded);
    return pixels;
}

// A completion burst over the scenes where it used to white the deed out: at every frame of the
// burst, in the box around its centre, no pixel that the scene shows in a colour becomes pure
// white, and most pixels stay close to the scene under them. The frame where the burst covers
// most is kept as a screenshot.
TEST_F(SceneFrameTest, TheBurstSparklesAroundTheDeedWithoutWhitingItOut) {
    auto shots = std::filesystem::current_path() / "screenshots" / "burst";
    std::filesystem::create_directories(shots);
    constexpr int kBox = 240; // screen pixels around the burst's centre, at 960 x 640
    for (int scene : {1, 4, 7}) {
        SCOPED_TRACE(scene);
        fresh();
        start(scene);
        frames(40);
        auto* burst = dynamic_cast<hd::ParticleSystem*>(named("burstParticles"));
        ASSERT_NE(burst, nullptr);
        auto backend = hd::createSdlRenderBackend(nullptr, 960, 640);
        burst->resetSystem();
        double fewestKept = 1;
        int mostCoveredFrame = 0;
        for (int frame = 1; frame <= 30; ++frame) {
            frames(1);
            burst->setVisible(false);
            auto under = drawnPixels(*backend, shots / "frame.png");
            burst->setVisible(true);
            auto with = drawnPixels(*backend, shots / "frame.png");
            ASSERT_EQ(with.size(), under.size());
            int whited = 0, kept = 0;
            for (int y = 320 - kBox / 2; y < 320 + kBox / 2; ++y)
                for (int x = 480 - kBox / 2; x < 480 + kBox / 2; ++x) {
                    uint32_t a = with[static_cast<std::size_t>(y * 960 + x)];
                    uint32_t b = under[static_cast<std::size_t>(y * 960 + x)];
                    whited += a == 0xffffff && b != 0xffffff;
                    int most = 0;
                    for (int shift : {0, 8, 16})
                        most = std::max(
                            most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
                    kept += most <= 48;
                }
            EXPECT_EQ(whited, 0) << "frame " << frame << " whites out scene pixels";
            double share = kept / double(kBox * kBox);
            if (share < fewestKept) {
                fewestKept = share;
                mostCoveredFrame = frame;
                std::filesystem::copy_file(shots / "frame.png",
                                           shots / ("scene-" + std::to_string(scene) + ".png"),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        EXPECT_GE(fewestKept, 0.6) << "at frame " << mostCoveredFrame << " only " << fewestKept
                                   << " of the box shows the scene under the burst";
        // The burst really shows: some pixels change.
        EXPECT_LT(fewestKept, 0.98);
        std::filesystem::remove(shots / "frame.png");
    }
}

TEST_F(SceneFrameTest, HiddenHomeButtonDoesNothingWhileBackStillLeaves) {
    start(10);
    frames(5);
    auto* home = named("homeItem");
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(named("nextItem"), nullptr);
    hd::Vec2 homeAt = *hd::namedNodeCentre("homeItem");
    home->setVisible(false);
    tapAt(homeAt);
    EXPECT_FALSE(director().inTransition());
    tap("backItem");
    EXPECT_TRUE(director().inTransition());
}

TEST_F(SceneFrameTest, OnlyTheLastSceneKeepsItsOwnActionsWhileItFadesOut) {
    for (int scene : {1, 6, 10}) {
        SCOPED_TRACE(scene);
        fresh();
        hd::Node* self = start(scene);
        frames(5);
        self->runAction(hd::delayTime(100));
        auto* child = named("frameMenu");
        child->runAction(hd::delayTime(100));
        tap(scene == kActivitySceneCount ? "homeItem" : "nextItem");
        ASSERT_TRUE(director().inTransition());
        EXPECT_EQ(self->numberOfRunningActions(), scene == kActivitySceneCount ? 1u : 0u);
        EXPECT_EQ(child->numberOfRunningActions(), 1u)
            << "children's actions go on until the scene is gone";
    }
}

TEST_F(SceneFrameTest, PlayDuringTheIntroFreezesTheHalfMovedTextAndFadesToShopping) {
    start(0);
    frames(22); // text line 1 slides from 0.6 s to 1.0 s
    auto* line = named("textLine1");
    ASSERT_NE(line, nullptr);
    tap("playButton");
    ASSERT_TRUE(director().inTransition());
    hd::Vec2 halfway = line->position();
    EXPECT_GT(halfway.x, -500);
    EXPECT_LT(halfway.x, 196);
    frames(5);
    EXPECT_EQ(line->position(), halfway);
    EXPECT_EQ(line->numberOfRunningActions(), 0u);
    EXPECT_EQ(named("playButton")->numberOfRunningActions(), 0u);
    EXPECT_FALSE(dynamic_cast<hd::MenuItem*>(named("playButton"))->isEnabled());
    EXPECT_FALSE(hd::defaultStore().getBool("isOnMain", true));
    EXPECT_EQ(className(director().nextScene()->children().front().get()), "GamePlaySceneShoping");
    framesUntilFaded();
    EXPECT_EQ(className(layer()), "GamePlaySceneShoping");
}

} // namespace

namespace {

TEST_F(SceneFrameTest, BackgroundFreezesTheGameAndForegroundResumesItWithoutAudio) {
    GameApplication app;
    hd::Node* self = start(1);
    frames(2);
    hd::Node* mover = self->add(std::make_unique<hd::Node>());
    mover->runAction(hd::moveBy(1.0, {30, 0}));
    frames(10);
    hd::Vec2 stoppedAt = mover->position();
    long frame = director().frame();
    std::size_t audioCalls = audio->calls.size();

    app.applicationDidEnterBackground();
    frames(30);
    EXPECT_EQ(director().frame(), frame);
    EXPECT_EQ(mover->position(), stoppedAt);

    app.applicationWillEnterForeground();
    frames(1);
    EXPECT_GT(mover->position().x, stoppedAt.x) << "the move resumes where it stopped";
    frames(30);
    EXPECT_NEAR(mover->position().x, 30, 0.01);
    EXPECT_EQ(audio->calls.size(), audioCalls);
}

} // namespace

namespace {

// A scene whose own call-back asks for a looped effect at a chosen moment.
class LoopingLater : public ActivityScene {
public:
    void loopAfter(double seconds) {
        hd::Node* timer = add(std::make_unique<hd::Node>());
        timer->runAction(hd::sequence(hd::delayTime(seconds), hd::callFunc([this] {
                                          music.playEffect("sounds/selection.mp3", true);
                                      })));
    }

protected:
    void buildContent() override {
        addBurstParticles(10);
        addTouchParticles(10);
    }
};

TEST_F(SceneFrameTest, ASceneBeingLeftStartsNoLoopingEffect) {
    // Standing in for the first scene, so Next leads to the second.
    static const ChainEntry entry = activityFrame(1);
    auto layer = std::make_unique<LoopingLater>();
    layer->setChainEntry(entry);
    LoopingLater* self = layer.get();
    auto scene = sceneWith(std::move(layer));
    ASSERT_NE(scene, nullptr);
    director().runWithScene(std::move(scene));
    frames(5);

    // Before leaving, the scene's loops play as asked.
    self->loopAfter(0.1);
    frames(4);
    ASSERT_EQ(audio->loopingEffects.size(), 1u);

    // A loop due in the middle of the fade stays silent, also in the next scene.
    self->loopAfter(0.2);
    tap("nextItem");
    ASSERT_TRUE(director().inTransition());
    EXPECT_TRUE(audio->loopingEffects.empty());
    framesUntilFaded();
    EXPECT_EQ(className(this->layer()), "GamePlaySceneMakingFood");
    frames(30);
    EXPECT_TRUE(audio->loopingEffects.empty()) << "the left scene's loop plays on";
}

} // namespace

namespace {

// Leaving for a scene that cannot be built: the scene (or the main menu) stays as it was, its
// buttons, touches, Back key and loops all working, and leaves once building works again.
TEST_F(SceneFrameTest, ASceneThatCannotBeBuiltLeavesTheChildWhereItWas) {
    struct Case {
        const char* button;
        const char* leadsTo;
    };
    const Case cases[] = {
        {"nextItem", "GamePlaySceneMakingFood"},
        {"backItem", "MainMenu"},
        {"playButton", "GamePlaySceneShoping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        fresh();
        bool fromMenu = std::string(c.button) == "playButton";
        LoopingLater* self = nullptr;
        if (fromMenu) {
            start(0);
        } else {
            static const ChainEntry entry = activityFrame(1);
            auto layer = std::make_unique<LoopingLater>();
            layer->setChainEntry(entry);
            self = layer.get();
            director().runWithScene(sceneWith(std::move(layer)));
        }
        frames(5);
        hd::audio::playEffect("sounds/selection.mp3", true);
        int builds = 0;
        setSceneBuilder([&builds](int) {
            ++builds;
            return std::unique_ptr<hd::Scene>();
        });
        hdtest::LogCapture logs;
        tap(c.button);
        setSceneBuilder({});
        EXPECT_EQ(builds, 1);
        EXPECT_FALSE(director().inTransition());
        EXPECT_FALSE(logs.texts("scenes").empty()) << "the failed build is not logged";
        EXPECT_EQ(audio->loopingEffects.size(), 1u) << "the sounds of the scene were stopped";
        EXPECT_TRUE(dynamic_cast<hd::MenuItem*>(named(c.button))->isEnabled());
        if (self) {
            // The scene still hears touches and the Back key, and may start loops.
            tapAt({300, 200});
            EXPECT_EQ(named("touchParticles")->position(), (hd::Vec2{300, 200}));
            director().queueInput({hd::InputEvent::Kind::KeyDown, {}, hd::KeyCode::Back});
            director().queueInput({hd::InputEvent::Kind::KeyUp, {}, hd::KeyCode::Back});
            frames(1);
            EXPECT_TRUE(hd::defaultStore().getBool("exitVisible", false)) << "Back is dead";
            director().queueInput({hd::InputEvent::Kind::KeyUp, {}, hd::KeyCode::Back});
            frames(1);
            self->loopAfter(0.1);
            frames(4);
            EXPECT_EQ(audio->loopingEffects.size(), 2u) << "the scene's loops are refused";
        }
        tap(c.button);
        ASSERT_TRUE(director().inTransition()) << "building works again";
        EXPECT_EQ(className(director().nextScene()->children().front().get()), c.leadsTo);
    }
}

// In a window pictures decode ahead; a room option a child picks takes the place of its part of
// the room in the frame of the tap, so that frame must find it decoded already.
TEST_F(SceneFrameTest, ARoomOptionAChildPicksIsDecodedBeforeTheTap) {
    hd::textureCache().setDecodeAhead(true);
    start(10);
    framesUntilFaded();
    const std::vector<std::string> loaded = hd::textureCache().paths();
    for (const char* option : {"dress/wall/3.png", "dress/floor/2.png", "dress/sofa/4.png"}) {
        SCOPED_TRACE(option);
        bool ahead = std::any_of(loaded.begin(), loaded.end(), [&](const std::string& path) {
            return path.ends_with(std::string("/") + option);
        });
        ASSERT_TRUE(ahead) << "not loaded with the scene";
        hd::TexturePtr picture = hd::textureCache().get(option);
        EXPECT_TRUE(hd::test::pumpUntil(hd::mainTaskQueue(), [&] { return picture->decoded(); }));
    }
    // From here on no file can be read: what the tap shows must be in already.
    auto gate = std::make_shared<hdtest::GatedSource>();
    hd::files::setAssetSource(gate);
    {
        hdtest::GateTimer timer(*gate, 3);
        tap("categoryButtons[0]");
        tap("wallThumbs[2]");
        auto* wall = dynamic_cast<hd::Sprite*>(named("wallPicture"));
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->pictureName(), "dress/wall/3.png");
        EXPECT_TRUE(wall->texture() && wall->texture()->decoded());
        EXPECT_FALSE(gate->letThroughYet()) << "the tap's frames waited for a file";
    }
    gate->letThrough();
    hd::files::setAssetSource(nullptr);
    hd::textureCache().setDecodeAhead(false);
}

} // namespace
