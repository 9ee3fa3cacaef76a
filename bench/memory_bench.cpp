// The game's memory lap after lap of the whole chain (Play, one second in every scene, Home),
// headless and in a real window, per game binary given. The game measures itself at the end of
// every lap (a `memory` line: the heap in use and the resident size, now and at their highest at
// any frame's end in the lap); the figures are those peaks and the trend of them over the laps
// after the first, which fills the caches. With no display the window runs under xvfb-run.
// Not a Google Benchmark program: its figures are whole runs, not repetitions of one function.
//
//   bench_memory_bench [--game LABEL=BINARY]... [--laps N] [--window-laps N] [--keep DIR]
//
// A window plays in real time, 12.7 s a lap; headless laps take a few milliseconds.
#include "support/memory_laps.h"
#include "xvfb.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Plays the laps in one process and prints the peaks and their trends.
bool measure(const std::string& label, const std::string& game, bool window, int laps,
             const fs::path& dir) {
    std::string name = label + (window ? "-window" : "-headless");
    fs::path script = dir / (name + ".txt"), trace = dir / (name + ".jsonl");
    std::ofstream(script) << hdtest::memoryLapsScript(laps);
    fs::remove_all(dir / (name + "-data"));
    std::string command = "SDL_AUDIODRIVER=dummy " + quote(game) + (window ? "" : " --headless") +
                          " --script " + quote(script.string()) + " --trace " +
                          quote(trace.string()) + " --data-dir " +
                          quote((dir / (name + "-data")).string()) + " 2> " +
                          quote((dir / (name + ".stderr")).string());
    if (std::system(command.c_str()) != 0) {
        std::printf("%s: the game failed (%s)\n", name.c_str(), (dir / (name + ".stderr")).c_str());
        return false;
    }
    std::vector<double> heap, resident;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("type", "") == "memory") {
            heap.push_back(j.value("heap_peak", -1.0));
            resident.push_back(j.value("resident_peak", -1.0));
        }
    }
    if (heap.size() < 3) {
        std::printf("%s: too few memory lines\n", name.c_str());
        return false;
    }
    // The first line is the launch, the second the first lap's peak.
    auto afterFirst = [](const std::vector<double>& v) {
        return std::vector<double>(v.begin() + 2, v.end());
    };
    std::printf("%-24s laps %3d  heap peak %8.1f kB -> %8.1f kB, %+8.2f kB/lap   "
                "resident peak %8.1f MB -> %8.1f MB, %+8.2f kB/lap\n",
                name.c_str(), laps, heap[1] / 1024, heap.back() / 1024,
                hdtest::leastSquaresSlope(afterFirst(heap)) / 1024, resident[1] / 1048576,
                resident.back() / 1048576, hdtest::leastSquaresSlope(afterFirst(resident)) / 1024);
    std::printf("  resident peak per lap, MB:");
    for (std::size_t i = 1; i < resident.size(); ++i)
        std::printf(" %.2f", resident[i] / 1048576);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--game LABEL=BINARY]... [--laps N] [--window-laps N] [--keep DIR]\n",
                 self);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> games;
    int laps = 40, windowLaps = 8;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            return usage(argv[0]);
        std::string value = argv[++i];
        if (a == "--game" && value.find('=') != std::string::npos)
            games.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
        else if (a == "--laps")
            laps = std::max(2, std::atoi(value.c_str()));
        else if (a == "--window-laps")
            windowLaps = std::max(0, std::atoi(value.c_str()));
        else if (a == "--keep")
            keep = value;
        else
            return usage(argv[0]);
    }
    if (games.empty())
        games.emplace_back("game", HD_GAME_BINARY);

    // No display: the same command again under a virtual X server.
    if (windowLaps > 1 && !rerunUnderXvfbWithoutDisplay(argc, argv, "HD_MEMORY_BENCH_XVFB"))
        return 1;

    fs::path dir =
        !keep.empty() ? fs::path(keep)
                      : fs::temp_directory_path() / ("hd-memory-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    bool ok = true;
    for (const auto& [label, game] : games) {
        ok = measure(label, game, false, laps, dir) && ok;
        if (windowLaps > 1)
            ok = measure(label, game, true, windowLaps, dir) && ok;
    }
    if (keep.empty())
        fs::remove_all(dir);
    return ok ? 0 : 1;
}
