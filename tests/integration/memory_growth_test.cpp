// Lap after lap of the whole chain, one second in every scene, the game must not creep: a
// tablet left running all day in a child's room plays it hundreds of times. The game measures
// itself at the end of every lap (the peak of the heap in use at any frame's end), and the
// trend of those peaks after the first lap, which fills the caches, must stay flat.
#include "support/memory_laps.h"
#include "support/scenario_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Enough laps that the high-water marks of queues the writer threads fill now and then, which
// rise in steps and stop, weigh little against a lap-by-lap rise.
constexpr int kLaps = 100;
// Bytes a lap that the trend may rise by: what glibc's bins and SQLite's pages wander by.
constexpr double kMaxSlope = 1024;

using hdtest::leastSquaresSlope;

TEST(MemoryGrowth, SlopeOfAStraightLineIsItsRiseAndNoiseAroundAFlatOneStaysSmall) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double low, high;
    };
    const Case cases[] = {
        {"rising by 17 kB a lap", {100e3, 117e3, 134e3, 151e3, 168e3}, 17e3 - 1e-6, 17e3 + 1e-6},
        {"flat", {5, 5, 5, 5}, 0, 0},
        {"falling", {40, 30, 20, 10}, -10 - 1e-9, -10 + 1e-9},
        {"one spike in the middle", {0, 0, 0, 9000, 0, 0, 0}, -1e-9, 1e-9},
        {"one value", {7}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double s = leastSquaresSlope(c.values);
        EXPECT_GE(s, c.low);
        EXPECT_LE(s, c.high);
    }
}

TEST(MemoryGrowth, AHundredLapsOfTheChainLeaveTheHeapPeakFlatAfterTheFirst) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators hold freed blocks in quarantine and keep their own books,
    // out of the C library's sight, so the heap figures say nothing about the game's.
    GTEST_SKIP() << "heap figures are not the game's under a sanitizer";
#else
    auto run = hdtest::runScenario("memory-growth", hdtest::memoryLapsScript(kLaps));
    ASSERT_EQ(run.status, 0);
    auto lines = run.ofType("memory");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLaps + 1));
    ASSERT_EQ(run.where("scene", "phase", "ready").size(), static_cast<std::size_t>(kLaps * 11 + 1))
        << "every lap went through the whole chain";
    std::vector<double> peaks;
    for (std::size_t i = 2; i < lines.size(); ++i)
        peaks.push_back(lines[i]["heap_peak"].get<double>());
    ASSERT_GT(peaks.front(), 0) << "the heap in use is measured";
    double perLap = leastSquaresSlope(peaks);
    std::string figures;
    for (const auto& l : lines)
        figures += std::to_string(l["heap_peak"].get<std::int64_t>() / 1024) + " ";
    EXPECT_LE(perLap, kMaxSlope) << "the heap's peak grows by " << perLap
                                 << " bytes a lap; peaks in kB: " << figures;
    RecordProperty("heap_peak_bytes_per_lap", std::to_string(perLap));
    // The resident size moves in whole pages and by the arenas of other threads, too coarse
    // and too loose to fail on; it is kept beside the heap's trend for the record.
    std::vector<double> resident;
    for (std::size_t i = 2; i < lines.size(); ++i)
        resident.push_back(lines[i]["resident_peak"].get<double>());
    RecordProperty("resident_peak_bytes_per_lap", std::to_string(leastSquaresSlope(resident)));
#endif
}

} // namespace
