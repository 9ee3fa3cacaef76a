// Forty store writes in one frame, as the promotion handlers write them (names and links
// of the more-apps feed, completion flags): what they cost the frame, where they are only
// kept and queued, and what it takes until they are on the disk (one flush, the writer's
// commit). The store lives in a folder under the working directory, on the same kind of
// disk as the game's writable folder (not a RAM-backed /tmp).
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "one_engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void fortyWrites(benchmark::State& state, hd::StoreSync sync, bool toDisk) {
    hd::setLogToStderr(false);
    auto dir = std::filesystem::current_path() / ("store-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        hd::KeyValueStore store;
        store.open((dir / "helping-day.db").string(), {.sync = sync});
        const std::string link = "https://play.example/store/apps/details?id=org.example.app";
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            for (int i = 0; i < 13; ++i) {
                store.setString("moregameName" + std::to_string(i), "App " + std::to_string(frame));
                store.setString("moregamelinkget" + std::to_string(i), link);
                store.setBool("downloadComplete" + std::string("moregameName") + std::to_string(i),
                              frame % 2 == 0);
            }
            store.setBool("downloadmoreapps", false);
            if (toDisk)
                store.flush(10);
        }
        state.counters["writes_per_frame"] = 40;
        state.counters["per_write_us"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * 40,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    }
    std::filesystem::remove_all(dir);
}

void BM_StoreFortyWritesFrame(benchmark::State& state) {
    fortyWrites(state, hd::StoreSync::Normal, false);
}
void BM_StoreFortyWritesToDiskNormal(benchmark::State& state) {
    fortyWrites(state, hd::StoreSync::Normal, true);
}
void BM_StoreFortyWritesToDiskFull(benchmark::State& state) {
    fortyWrites(state, hd::StoreSync::Full, true);
}

} // namespace

BENCHMARK(BM_StoreFortyWritesFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StoreFortyWritesToDiskNormal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreFortyWritesToDiskFull)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return runBenchmarksOnOneEngine(argc, argv);
}
