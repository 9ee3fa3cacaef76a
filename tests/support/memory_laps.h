// Laps of the whole chain for measuring the game's memory: the script, and the trend of the
// per-lap figures the game writes. Shared by the growth test and the memory bench.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hdtest {

// A `memory` line at launch, then per lap: Play, every activity scene for one second through
// its Next button, Home, and a `memory` line.
inline std::string memoryLapsScript(int laps) {
    std::string s = "memory\nwait 1\n";
    for (int lap = 0; lap < laps; ++lap) {
        s += "tap @playButton\nwait 1\n";
        for (int scene = 1; scene < 10; ++scene)
            s += "tap @nextItem\nwait 1\n";
        s += "tap @homeItem\nwait 1\nmemory\n";
    }
    return s;
}

// The least-squares slope of values over their index (0 for fewer than two).
inline double leastSquaresSlope(const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    double meanX = (n - 1) / 2, meanY = 0;
    for (double v : values)
        meanY += v / n;
    double num = 0, den = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        double dx = static_cast<double>(i) - meanX;
        num += dx * (values[i] - meanY);
        den += dx * dx;
    }
    return den > 0 ? num / den : 0;
}

} // namespace hdtest
