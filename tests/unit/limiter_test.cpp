// The peak limiter at the end of the game's mix, on made-up stereo signals: quiet sound passes
// with the make-up gain only, loud meetings never clip and the gain comes back after them.
#include "engine/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Stereo frames of a signal given as a share of full scale at each frame.
std::vector<int16_t> stereo(int frames, const std::function<double(int)>& at) {
    std::vector<int16_t> out;
    for (int f = 0; f < frames; ++f) {
        auto v = int16_t(std::lround(std::clamp(at(f), -1.0, 1.0) * 32767));
        out.push_back(v);
        out.push_back(int16_t(-v));
    }
    return out;
}

// Runs the limiter over the frames in blocks as the mixer hands them out.
std::vector<int16_t> limited(std::vector<int16_t> x, hd::PeakLimiter& limiter, int block = 1024) {
    int frames = int(x.size() / 2);
    for (int f = 0; f < frames; f += block)
        limiter.process(x.data() + size_t(f) * 2, std::min(block, frames - f));
    return x;
}

TEST(PeakLimiter, QuietSoundOnlyGetsTheMakeUpGainLate) {
    hd::PeakLimiter limiter(hd::LimiterDef{});
    int lag = int(std::lround(0.0015 * kRate));
    auto in = stereo(kRate / 2, [](int f) { return 0.2 * std::sin(2 * kPi * 440 * f / kRate); });
    auto out = limited(in, limiter, 333);
    for (size_t i = size_t(lag) * 2; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 4 * in[i - size_t(lag) * 2], 1) << "sample " << i;
    EXPECT_EQ(limiter.deepestCut(), 1.f);
}

TEST(PeakLimiter, LoudMeetingsNeverClipAndTheGainComesBack) {
    struct Case {
        const char* name;
        std::function<double(int)> loud; // the signal during the first 0.2 s
    };
    // clang-format off
    const Case cases[] = {
        {"a long loud tone",   [](int f) { return 0.6 * std::sin(2 * kPi * 300 * f / kRate); }},
        {"one spike",          [](int f) { return f == 4000 ? 1.0 : 0.0; }},
        {"full-scale square",  [](int f) { return (f / 50) % 2 ? 1.0 : -1.0; }},
        {"bursts of clicks",   [](int f) { return f % 700 < 3 ? 0.9 : 0.05; }},
    };
    // clang-format on
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        hd::PeakLimiter limiter(hd::LimiterDef{});
        // Loud for 0.2 s, then a quiet tone that must come back to the full make-up gain.
        auto in = stereo(kRate, [&](int f) {
            return f < kRate / 5 ? c.loud(f) : 0.1 * std::sin(2 * kPi * 440 * f / kRate);
        });
        auto out = limited(in, limiter);
        int over = 0;
        for (int16_t v : out)
            over += std::abs(int(v)) > int(0.95 * 32767) + 1;
        EXPECT_EQ(over, 0) << "samples over the ceiling";
        EXPECT_LT(limiter.deepestCut(), 1.f);
        // Once the loud part is over the quiet tone comes out with the whole make-up gain.
        double tail = 0, tailIn = 0;
        for (size_t i = out.size() - size_t(kRate / 10) * 2; i < out.size(); i += 2) {
            tail = std::max(tail, std::fabs(double(out[i])));
            tailIn = std::max(tailIn, std::fabs(double(in[i])));
        }
        EXPECT_GT(tail, 4 * tailIn * 0.99) << "the gain did not come back";
    }
}

} // namespace
