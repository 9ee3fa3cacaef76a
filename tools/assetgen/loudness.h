// How loud a sound is, measured the way the mix is balanced: the integrated loudness of
// mono samples (K-weighted, 400 ms blocks gated at -70 and at 10 below their mean, in
// LUFS, so a full-scale 997 Hz sine reads -3), and the level inside a frequency band.
// Header-only, so the asset tests measure the generated files with the same yardstick
// the generator mixes them with.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace hd::loudness {

// A second-order filter section (direct form II transposed).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

inline constexpr double kPi = 3.14159265358979323846;

// Audio-EQ-cookbook sections, normalised by a0.
inline Biquad highPass(double freq, double q, int rate) {
    double w = 2 * kPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}
inline Biquad lowPass(double freq, double q, int rate) {
    double w = 2 * kPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}
inline Biquad highShelf(double freq, double gainDb, double q, int rate) {
    double a = std::pow(10, gainDb / 40), w = 2 * kPi * freq / rate, c = std::cos(w);
    double alpha = std::sin(w) / (2 * q), s = 2 * std::sqrt(a) * alpha;
    double a0 = (a + 1) - (a - 1) * c + s;
    return {a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
            a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
            ((a + 1) - (a - 1) * c - s) / a0};
}

inline std::vector<double> filtered(const float* x, size_t n, std::vector<Biquad> chain) {
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        double v = x[i];
        for (auto& f : chain)
            v = f.run(v);
        out[i] = v;
    }
    return out;
}

// Mean square over 400 ms blocks (100 ms apart) that pass the absolute gate and then
// the gate 10 dB below the mean of those; a sound shorter than a block is one block.
// In dB (-0.691 so that the K-weighting reads 0 at 997 Hz); -200 for silence.
inline double gatedLevel(const std::vector<double>& y, int rate) {
    size_t block = size_t(rate * 0.4), hop = size_t(rate * 0.1);
    std::vector<double> powers;
    auto power = [&](size_t from, size_t len) {
        double s = 0;
        for (size_t i = from; i < from + len; ++i)
            s += y[i] * y[i];
        return s / double(len);
    };
    if (y.size() <= block) {
        if (!y.empty())
            powers.push_back(power(0, y.size()));
    } else {
        for (size_t at = 0; at + block <= y.size(); at += hop)
            powers.push_back(power(at, block));
    }
    auto level = [](double p) { return -0.691 + 10 * std::log10(p); };
    auto meanAbove = [&](double gate) {
        double s = 0;
        size_t n = 0;
        for (double p : powers)
            if (p > 0 && level(p) > gate) {
                s += p;
                ++n;
            }
        return n ? s / double(n) : 0.0;
    };
    double mean = meanAbove(-70);
    if (mean <= 0)
        return -200;
    double gated = meanAbove(level(mean) - 10);
    return level(gated > 0 ? gated : mean);
}

// Integrated loudness in LUFS.
inline double integrated(const float* x, size_t n, int rate) {
    return gatedLevel(
        filtered(x, n, {highShelf(1500, 4, 1 / std::sqrt(2.0), rate), highPass(38, 0.5, rate)}),
        rate);
}
inline double integrated(const std::vector<float>& x, int rate) {
    return integrated(x.data(), x.size(), rate);
}

// The gated level of what lies between two frequencies (fourth-order slopes on both sides),
// unweighted: how much of a sound competes with speech in that band.
inline double bandLevel(const std::vector<float>& x, int rate, double low, double high) {
    double q = 1 / std::sqrt(2.0);
    return gatedLevel(filtered(x.data(), x.size(),
                               {highPass(low, q, rate), highPass(low, q, rate),
                                lowPass(high, q, rate), lowPass(high, q, rate)}),
                      rate);
}

} // namespace hd::loudness
