// What a scene switch costs, side by side with a bare decode of the same picture files:
// the frame that builds each scene, the longest frame of its fade with every frame drawn by
// the software renderer (as in a window), the same switch headless with no drawing, the
// whole headless chain as a process, and the busiest Shopping frame's drawing.
#include "app/GameApplication.h"
#include "app/SceneOrder.h"

#include "engine/director.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/tasks.h"
#include "engine/textures.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace hd;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const fs::path& workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("hd-switch-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The game's view, frame step, asset folders and a private store, as the launch sets them up.
void setUpGame() {
    static bool once = [] {
        setLogToStderr(false);
        // A window on the dummy video driver draws with SDL's software renderer, like a
        // phone without graphics acceleration; an X display gives its accelerated one.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        files::setAssetRoot(HD_BENCH_ASSET_ROOT);
        for (const std::string& folder : GameApplication::searchFolders())
            files::addSearchPath(folder);
        setDefaultStorePath((workDir() / "store.db").string());
        return true;
    }();
    (void)once;
    auto& d = Director::instance();
    d.reset();
    d.setView(std::make_unique<View>("bench"));
    d.setAnimationInterval(1.0 / 30);
}

// A window and its backend, as the desktop runner makes them.
struct Window {
    explicit Window(QuadBatchDrawing quads = QuadBatchDrawing::Auto)
        : window(SDL_CreateWindow("bench", 0, 0, 960, 640, SDL_WINDOW_HIDDEN)),
          backend(createSdlRenderBackend(window, 960, 640, quads)) {}
    ~Window() {
        Director::instance().reset();
        backend.reset();
        SDL_DestroyWindow(window);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    SDL_Window* window;
    std::unique_ptr<RenderBackend> backend;
};

// Chain position `target` is entered from the position before it (the main menu from the last
// scene, through its Home button).
int previousOf(int target) {
    return target == 0 ? kActivitySceneCount : target - 1;
}

const char* nameOf(int position) {
    static const char* const names[] = {"MainMenu",     "Shoping",      "MakingFood", "TableClean",
                                        "Eating",       "CocryCollect", "Washing",    "DryCrocry",
                                        "PuttingCabin", "Printing",     "Dressing"};
    return names[position];
}

double fadeInto(int target) {
    return activityFrame(previousOf(target) == 0 ? 1 : previousOf(target)).fadeSeconds;
}

// Runs the scene before `target` settled, as a player would find it: drawn when a backend is
// given, with its pictures decoded and on the renderer and nothing left in flight. Then queues
// the switch to `target` for the next frame, which is then the building frame.
void readyToSwitch(int target, RenderBackend* backend) {
    setUpGame();
    auto& d = Director::instance();
    d.runWithScene(buildSceneAt(previousOf(target)));
    for (int i = 0; i < 40; ++i)
        d.tick();
    if (backend) {
        d.draw(*backend);
        // Pictures not on screen yet decode meanwhile; their hand-back runs in the next frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int i = 0; i < 10; ++i)
            d.tick();
        d.draw(*backend);
    }
    mainTaskQueue().post([target] { replaceRunningScene(buildSceneAt(target), fadeInto(target)); });
}

// The picture files that building a scene loads.
const std::vector<std::string>& picturesOf(int position) {
    static std::map<int, std::vector<std::string>> lists;
    auto& list = lists[position];
    if (list.empty()) {
        setUpGame();
        auto scene = buildSceneAt(position);
        list = textureCache().paths();
        Director::instance().reset();
    }
    return list;
}

double bareDecodeMs(const std::vector<std::string>& paths) {
    auto start = Clock::now();
    for (const auto& path : paths) {
        SDL_Surface* s = IMG_Load(path.c_str());
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    return msSince(start);
}

// Bare IMG_Load of every picture file a scene's build loads: what decoding alone costs.
void BM_BareDecode(benchmark::State& state) {
    const auto& paths = picturesOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(bareDecodeMs(paths) / 1000);
    state.counters["pictures"] = static_cast<double>(paths.size());
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
}

// One switch as a window sees it, pictures decoding ahead and frames paced at the frame
// interval as the desktop runner paces them: the building frame (the timed figure), then every
// frame of the fade, each ticked and drawn; the longest is `max_frame_ms`.
void BM_SwitchDrawn(benchmark::State& state) {
    int target = static_cast<int>(state.range(0));
    const auto& paths = picturesOf(target);
    double maxFrame = 0, bare = 0;
    textureCache().setDecodeAhead(true);
    for (auto _ : state) {
        Window window;
        readyToSwitch(target, window.backend.get());
        auto& d = Director::instance();
        auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(d.animationInterval()));
        bool building = true;
        do {
            auto start = Clock::now();
            d.tick();
            if (building)
                state.SetIterationTime(msSince(start) / 1000);
            building = false;
            d.draw(*window.backend);
            maxFrame = std::max(maxFrame, msSince(start));
            std::this_thread::sleep_until(start + interval);
        } while (d.inTransition());
        bare += bareDecodeMs(paths);
    }
    textureCache().setDecodeAhead(false);
    state.counters["max_frame_ms"] = maxFrame;
    state.counters["bare_decode_ms"] = bare / static_cast<double>(state.iterations());
    state.SetLabel(nameOf(target));
}

// The same switch headless: no drawing, so no picture needs its pixels. The timed figure is
// the whole switch, from the building frame to the end of the fade; its median and worst
// case are counters.
void BM_SwitchHeadless(benchmark::State& state) {
    int target = static_cast<int>(state.range(0));
    double building = 0;
    std::vector<double> switches;
    for (auto _ : state) {
        readyToSwitch(target, nullptr);
        auto& d = Director::instance();
        auto start = Clock::now();
        d.tick();
        building += msSince(start);
        while (d.inTransition())
            d.tick();
        switches.push_back(msSince(start));
        state.SetIterationTime(switches.back() / 1000);
        d.reset();
    }
    state.counters["building_ms"] = building / static_cast<double>(state.iterations());
    // The mean takes in the odd store write that waits for the disk; the median does not.
    std::sort(switches.begin(), switches.end());
    state.counters["median_ms"] = switches[switches.size() / 2];
    state.counters["worst_ms"] = switches.back();
    state.SetLabel(nameOf(target));
}

// The whole chain with one second per scene, as a headless process (start-up included).
void BM_HeadlessChainProcess(benchmark::State& state) {
    fs::path script = workDir() / "chain.txt", trace = workDir() / "chain.jsonl";
    {
        std::ofstream out(script);
        out << "wait 1\ntap @playButton\nwait 1\n";
        for (int i = 1; i < kActivitySceneCount; ++i)
            out << "tap @nextItem\nwait 1\n";
        out << "tap @homeItem\nwait 1\n";
    }
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                          HD_GAME_BINARY + "' --headless --script '" + script.string() +
                          "' --trace '" + trace.string() + "' --data-dir '" +
                          (workDir() / "chain-data").string() + "' 2>/dev/null";
    double gameSeconds = 0, wall = 0, maxFrame = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the game failed");
        double ms = msSince(start);
        state.SetIterationTime(ms / 1000);
        wall += ms;
        std::ifstream in(trace);
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        // The end line: {"frame":…,"frames":…,"max_frame_ms":…,"status":0,"t":…,"type":"end"}
        auto field = [&](const std::string& key) {
            auto at = last.find("\"" + key + "\":");
            return at == std::string::npos ? 0.0 : std::atof(last.c_str() + at + key.size() + 3);
        };
        gameSeconds = field("t");
        maxFrame = std::max(maxFrame, field("max_frame_ms"));
    }
    state.counters["times_real_time"] =
        gameSeconds / (wall / 1000 / static_cast<double>(state.iterations()));
    state.counters["game_seconds"] = gameSeconds;
    state.counters["max_frame_ms"] = maxFrame;
}

// The busiest Shopping frame: four completion bursts of 500 particles in flight over the
// scene, drawn by the software renderer with the particles as triangles (as before), as
// copies (what the software renderer now gets), or hidden (the scene's pictures alone).
void BM_BusyShoppingDraw(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    setUpGame();
    auto& d = Director::instance();
    d.runWithScene(buildSceneAt(1));
    for (int i = 0; i < 40; ++i)
        d.tick();
    auto* layer = d.runningScene()->children().front().get();
    auto* burst = static_cast<ParticleSystem*>(layer->getChildByName("burstParticles"));
    std::vector<ParticleSystem*> bursts{burst};
    for (int i = 0; i < 3; ++i) {
        auto copy = ParticleSystem::create(burst->definition());
        copy->setPosition(burst->position());
        copy->setSeed(1000 + static_cast<uint64_t>(i));
        bursts.push_back(layer->add(std::move(copy), burst->localZOrder()));
    }
    // Staggered by a frame each, like completions in quick succession.
    for (auto* b : bursts) {
        b->resetSystem();
        d.tick();
    }
    for (int i = 0; i < 3; ++i)
        d.tick();
    long live = 0;
    for (auto* b : bursts) {
        live += b->particleCount();
        b->setVisible(mode != 2);
    }
    auto backend = createSdlRenderBackend(
        nullptr, 960, 640, mode == 0 ? QuadBatchDrawing::Triangles : QuadBatchDrawing::Copies);
    d.draw(*backend);
    for (auto _ : state)
        d.draw(*backend);
    state.counters["live_particles"] = static_cast<double>(live);
    state.SetLabel(mode == 0   ? "particles as triangles"
                   : mode == 1 ? "particles as copies"
                               : "no particles");
    d.reset();
}

void scenes(benchmark::internal::Benchmark* b) {
    for (int position = 1; position <= kActivitySceneCount; ++position)
        b->Arg(position);
    b->Arg(0);
}

BENCHMARK(BM_BareDecode)->Apply(scenes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchDrawn)
    ->Apply(scenes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(BM_SwitchHeadless)->Apply(scenes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessChainProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BusyShoppingDraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Engine engine(GameApplication::engineDef());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Director::instance().reset();
    setDefaultStorePath("");
    fs::remove_all(workDir());
    return 0;
}
