// Every asset is read through the engine's asset source: a run whose source holds the
// generated asset tree in memory, under a root that is no folder on the disk, plays
// the same scenes frame for frame, draws the same screenshot and writes the same
// trace as a run that reads the files.
#include "app/GameApplication.h"
#include "app/SceneOrder.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"

#include "engine/app.h"
#include "engine/assets.h"
#include "engine/log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMemoryRoot = "/no-such-folder/assets/";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The generated asset tree, each file under the memory root.
std::shared_ptr<hd::MemoryAssetSource> assetsInMemory() {
    auto source = std::make_shared<hd::MemoryAssetSource>();
    fs::path root = HD_TEST_ASSET_ROOT;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            source->add(kMemoryRoot + fs::relative(entry.path(), root).string(),
                        readFile(entry.path()));
    return source;
}

struct Played {
    int status = -1;
    std::vector<nlohmann::json> trace;
    std::string screenshot;
    std::vector<std::string> missing;
};

// Plays the start of the shopping scene: its entry, a tap on the first goods, a screenshot.
Played play(const hdtest::TempDir& dir, const std::string& name, const std::string& assets) {
    Played run;
    hdtest::LogCapture log;
    fs::path folder = dir.path() / name;
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << "wait 2\ntap 480 320\nwait 1\nscreenshot "
                                         << (folder / "shot.png").string() << "\n";
    hd::RunOptions o;
    o.headless = true;
    o.assets = assets;
    o.script = (folder / "script.txt").string();
    o.trace = (folder / "trace.jsonl").string();
    o.dataDir = (folder / "data").string();
    run.status = hd::runApplication(
        [] {
            helpingDayNativeInit(nullptr);
            GameApplication::instance()->setStartPosition(chainPosition("GamePlaySceneShoping"));
            return static_cast<hd::Application*>(GameApplication::instance());
        },
        o);
    std::ifstream in(o.trace);
    for (std::string line; std::getline(in, line);) {
        auto l = nlohmann::json::parse(line);
        // Where the assets came from and how long frames took differ by design; the host bridge
        // and the promotion client live once per process, and say some things only once.
        if (l["type"] == "end")
            l.erase("max_frame_ms");
        if (l["type"] == "host" || (l["type"] == "log" && (l["tag"] == "runner" ||
                                                          l["tag"] == "promotion")))
            continue;
        run.trace.push_back(l);
    }
    run.screenshot = readFile(folder / "shot.png");
    for (auto& line : log.lines())
        if (line.tag == "assets") // a missing file, or one that does not decode
            run.missing.push_back(line.text);
    return run;
}

// How many different colours a PNG holds (a drawn scene has many, a blank frame one).
std::size_t coloursIn(const std::string& png) {
    SDL_Surface* loaded =
        IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    if (!loaded)
        return 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    std::set<Uint32> colours;
    for (int y = 0; y < argb->h; y += 4)
        for (int x = 0; x < argb->w; x += 4)
            colours.insert(static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x]);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return colours.size();
}

} // namespace

TEST(MemoryAssets, AScenePlaysTheSameWithNoAssetFileOnTheDisk) {
    ASSERT_FALSE(fs::exists(kMemoryRoot));
    hdtest::TempDir dir;
    hdtest::useGameEngine();
    Played files = play(dir, "files", HD_TEST_ASSET_ROOT);

    hd::EngineDef def = GameApplication::engineDef();
    def.assets = assetsInMemory();
    hdtest::replaceEngine(def);
    Played memory = play(dir, "memory", kMemoryRoot);

    ASSERT_EQ(files.status, 0);
    ASSERT_EQ(memory.status, 0);
    EXPECT_TRUE(files.missing.empty()) << files.missing.front();
    EXPECT_TRUE(memory.missing.empty()) << memory.missing.front();
    EXPECT_GT(files.trace.size(), 10u);
    EXPECT_EQ(memory.trace, files.trace);
    ASSERT_FALSE(files.screenshot.empty());
    EXPECT_TRUE(memory.screenshot == files.screenshot) << "the screenshots differ";
    EXPECT_GT(coloursIn(memory.screenshot), 50u) << "the screenshot shows no scene";
}
