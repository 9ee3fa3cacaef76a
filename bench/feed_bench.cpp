// The longest frame a more-apps feed just under the client's 1 MiB cap takes: the handler's own
// frame and each later one that writes a slice of its entries, until the last.
#include "promo/Promotion.h"

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/tasks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Puts all name and link pairs first, then 11 image links that point at the local machine, so no
// outside host is named for pictures.
std::string feed(int apps) {
    std::string body;
    for (int i = 0; i < apps; ++i)
        body += "<name>App " + std::to_string(i) + " of the publisher, ages 2-5</name><link>" +
                "https://play.example/store/apps/details?id=org.example.app" + std::to_string(i) +
                "</link>";
    for (int i = 0; i < 11; ++i)
        body += "<image>http://127.0.0.1:1/" + std::to_string(i) + "</image>";
    return body;
}

void longestFeedFrame(benchmark::State& state) {
    hd::Engine engine;
    hd::setLogToStderr(false);
    // The game's log goes somewhere; a sink that keeps the lines stands in for the platform log.
    std::size_t lines = 0;
    // The sink captures the local count by reference, so it has to be removed before this function
    // returns.
    int sink = hd::addLogSink([&](hd::LogPriority, std::string_view, std::string_view text) {
        lines += text.size() > 0;
    });
    auto dir = std::filesystem::current_path() / ("feed-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    hd::files::setWritablePath(dir.string());
    hd::setDefaultStorePath((dir / "store.db").string());
    Promotion promotion;
    promotion.downloader.reset();
    hd::HttpResponse response;
    // The response is filled by hand and reused by each iteration, so no network time enters the
    // figures.
    response.succeeded = true;
    std::string body = feed(static_cast<int>(state.range(0)));
    response.body.assign(body.begin(), body.end());
    // Both are the worst case over all iterations, not means; the handler's frame counts towards
    // the longest too.
    double longest = 0, first = 0;
    long frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        promotion.onHttpRequestCompletedMoreApps(nullptr, response);
        auto ms = [](auto from) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             from)
                .count();
        };
        first = std::max(first, ms(start));
        longest = std::max(longest, ms(start));
        ++frames;
        // Each drain counts as one frame. The queue is asked again after each, so work still
        // pending then gets a further frame: a handler call followed by three drains adds 4 to the
        // count.
        while (hd::mainTaskQueue().pending() > 0) {
            start = std::chrono::steady_clock::now();
            hd::mainTaskQueue().drain();
            longest = std::max(longest, ms(start));
            ++frames;
        }
    }
    state.counters["feed_bytes"] = static_cast<double>(body.size());
    state.counters["longest_frame_ms"] = longest;
    state.counters["handler_frame_ms"] = first;
    state.counters["frames_per_feed"] = static_cast<double>(frames) / state.iterations();
    hd::removeLogSink(sink);
    // The store is closed before the folder that holds its file is deleted.
    hd::closeDefaultStore();
    std::filesystem::remove_all(dir);
}

} // namespace

// 11 entries make a small feed to compare with; 7,900 come to about 970,000 bytes, under the
// 1,048,576 of 1 MiB. Longer entry text needs a smaller count to stay below the cap.
BENCHMARK(longestFeedFrame)->Arg(11)->Arg(7900)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
