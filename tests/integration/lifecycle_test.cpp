// The application's lifecycle in a windowed run: SDL's background, foreground,
// low-memory and terminating events, pushed into the event queue the way the
// system sends them, take the same path as the window's minimise and restore: the
// game's handlers run once per change, the frame loop stops and starts, sound holds
// still, the store's writes reach the disk, and decoded pictures are let go of.
#include "support/engine_fixture.h"

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/store.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

using namespace hd;

namespace {

// A scene with one picture; counts the lifecycle calls it gets.
class CountingApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        auto& d = Director::instance();
        d.setView(std::make_unique<View>("test"));
        d.setAnimationInterval(1.0 / 30);
        auto scene = std::make_unique<Scene>();
        scene->add(Sprite::create({.picture = "red.png", .anchor = {0, 0}, .name = "background"}));
        d.runWithScene(std::move(scene));
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::instance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::instance().startAnimation();
    }
    int backgrounds = 0, foregrounds = 0;
};

SDL_Event appEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// What the run looked like one frame step after a batch of events was pushed.
struct Seen {
    int backgrounds = 0, foregrounds = 0;
    bool animating = true;
    bool musicPaused = false;
    std::size_t cachedPictures = 0;
    bool storedOnDisk = false;
};

bool onDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        std::string sql = "SELECT count(*) FROM kv WHERE key = '" + key + "'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            found = sqlite3_column_int(s, 0) > 0;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return found;
}

class LifecycleTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hdtest::writePng(assets.path() / "red.png", 960, 640, 0xffff0000);
        setDefaultStorePath((assets.path() / "store.db").string());
    }

    // Runs a window for a few frames, pushes each batch of events in turn (the store gets a
    // write just before each), and notes what the next frame step finds. Returns the exit
    // status; `frames` is how many frames ran.
    int run(const std::vector<std::vector<SDL_Event>>& batches, std::vector<Seen>& seen,
            long& frames) {
        CountingApp app;
        RunOptions o;
        o.assets = assets.path().string();
        o.dataDir = (assets.path() / "data").string();
        std::size_t call = 0;
        // A new window is shown (and, on some drivers, hidden and shown again) as it opens:
        // the calls counted are those after the first batch was pushed.
        int backgroundsBefore = 0, foregroundsBefore = 0;
        o.scriptSource = [&]() -> std::optional<ScriptCommand> {
            // Three plain frames, then for each batch: push it, take one step, look.
            std::size_t at = call++;
            if (at >= 3 && (at - 3) % 2 == 1 && (at - 3) / 2 < batches.size()) {
                std::size_t batch = (at - 3) / 2;
                audio::backend().settle();
                Seen s{app.backgrounds - backgroundsBefore,
                       app.foregrounds - foregroundsBefore,
                       Director::instance().isAnimating(),
                       Mix_PausedMusic() == 1,
                       textureCache().size(),
                       onDisk(defaultStorePath(), "before" + std::to_string(batch))};
                seen.push_back(s);
            }
            if (at >= 3 + 2 * batches.size() + 3)
                return std::nullopt;
            if (at == 3) {
                backgroundsBefore = app.backgrounds;
                foregroundsBefore = app.foregrounds;
            }
            if (at >= 3 && (at - 3) % 2 == 0 && (at - 3) / 2 < batches.size()) {
                std::size_t batch = (at - 3) / 2;
                defaultStore().setBool("before" + std::to_string(batch), true);
                for (SDL_Event e : batches[batch])
                    SDL_PushEvent(&e);
            }
            ScriptCommand wait;
            wait.kind = ScriptCommand::Kind::Wait;
            wait.seconds = 1.0 / 30;
            return wait;
        };
        o.trace = (assets.path() / "trace.jsonl").string();
        int status = runApplication(app, o);
        // The run's last line says how many frames ran.
        std::ifstream in(o.trace);
        for (std::string line; std::getline(in, line);)
            if (auto l = nlohmann::json::parse(line); l["type"] == "end")
                frames = l["frames"];
        return status;
    }
};

} // namespace

TEST_F(LifecycleTest, SystemAndWindowEventsTakeTheBackgroundAndForegroundPath) {
    ASSERT_STREQ(SDL_getenv("SDL_VIDEODRIVER"), "dummy");
    struct Case {
        const char* name;
        std::vector<std::vector<SDL_Event>> batches;
        std::vector<std::pair<int, int>> calls; // backgrounds, foregrounds after each batch
    };
    const Case cases[] = {
        {"the system sends the app away and back",
         {{appEvent(SDL_APP_WILLENTERBACKGROUND), appEvent(SDL_APP_DIDENTERBACKGROUND)},
          {appEvent(SDL_APP_WILLENTERFOREGROUND), appEvent(SDL_APP_DIDENTERFOREGROUND)}},
         {{1, 0}, {1, 1}}},
        {"the window is minimised and restored",
         {{windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_HIDDEN)},
          {windowEvent(SDL_WINDOWEVENT_RESTORED), windowEvent(SDL_WINDOWEVENT_SHOWN)}},
         {{1, 0}, {1, 1}}},
        {"a minimised window is sent away by the system as well",
         {{windowEvent(SDL_WINDOWEVENT_MINIMIZED), appEvent(SDL_APP_WILLENTERBACKGROUND)},
          {appEvent(SDL_APP_DIDENTERFOREGROUND), windowEvent(SDL_WINDOWEVENT_RESTORED)}},
         {{1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hdtest::replaceEngine(hdtest::testEngineDef());
        SetUp();
        std::vector<Seen> seen;
        long frames = 0;
        ASSERT_EQ(run(c.batches, seen, frames), 0);
        ASSERT_EQ(seen.size(), c.batches.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE("after batch " + std::to_string(i));
            EXPECT_EQ(seen[i].backgrounds, c.calls[i].first);
            EXPECT_EQ(seen[i].foregrounds, c.calls[i].second);
            bool away = c.calls[i].first > c.calls[i].second;
            EXPECT_EQ(seen[i].animating, !away);
            EXPECT_EQ(seen[i].musicPaused, away) << "sound holds still only in the background";
        }
        EXPECT_TRUE(seen[0].storedOnDisk) << "going away puts the store's writes on the disk";
        // Three frames before, one step away (no frame), and the rest after coming back.
        EXPECT_EQ(frames, 3 + 1 + 4);
    }
}

TEST_F(LifecycleTest, LowMemoryLetsGoOfCachedPicturesAndTheSceneDrawsOn) {
    std::vector<Seen> seen;
    long frames = 0;
    ASSERT_EQ(run({{appEvent(SDL_APP_LOWMEMORY)}}, seen, frames), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].cachedPictures, 0u);
    EXPECT_EQ(seen[0].backgrounds, 0);
    EXPECT_TRUE(seen[0].animating);
    EXPECT_EQ(frames, 3 + 1 + 1 + 3);
}

TEST_F(LifecycleTest, TerminatingPutsTheStoreOnTheDiskAndEndsTheLoop) {
    std::vector<Seen> seen;
    long frames = 0;
    ASSERT_EQ(run({{appEvent(SDL_APP_TERMINATING)}}, seen, frames), 0);
    EXPECT_TRUE(seen.empty()) << "the loop went on after the system ended the app";
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(onDisk((assets.path() / "store.db").string(), "before0"));
}
