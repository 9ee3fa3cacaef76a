#include "engine/limiter.h"

#include <algorithm>
#include <cmath>

namespace hd {

PeakLimiter::PeakLimiter(const LimiterDef& def)
    : def_(def), ahead_(std::max(1, int(std::lround(def.lookAhead * float(def.rate))))) {
    delay_.assign(size_t(ahead_) * size_t(def_.channels), 0.f);
    needed_.assign(size_t(ahead_ + 1), 1.f);
    held_.assign(size_t(ahead_ + 1), 1.f);
    heldSum_ = double(ahead_ + 1);
    release_ = 1.f - std::exp(-1.f / (def_.release * float(def_.rate) / 3.f));
}

// A frame goes out `ahead_` frames after it came in, with the mean of the released minimum
// over the ahead_ + 1 frames from it to the newest. Each of those minima spans that frame too,
// so none is above the gain the frame needs and neither is their mean: no frame goes over the
// ceiling, and the mean ramps the gain down ahead of a peak instead of stepping.
void PeakLimiter::process(int16_t* samples, int frames) {
    const int channels = std::min(def_.channels, 8), window = ahead_ + 1;
    const float ceiling = def_.ceiling * 32767.f;
    for (int f = 0; f < frames; ++f) {
        int16_t* frame = samples + size_t(f) * size_t(def_.channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(float(frame[c]) * def_.makeUp));
        needed_[size_t(at_)] = peak > ceiling ? ceiling / peak : 1.f;
        float lowest = *std::min_element(needed_.begin(), needed_.end());
        float held = std::min(lowest, last_ + (1.f - last_) * release_);
        last_ = held;
        heldSum_ += double(held) - double(held_[size_t(at_)]);
        held_[size_t(at_)] = held;
        at_ = (at_ + 1) % window;
        float gain = std::min(1.f, float(heldSum_ / double(window)));
        deepest_ = std::min(deepest_, gain);
        float* slot = &delay_[size_t(delayAt_) * size_t(def_.channels)];
        for (int c = 0; c < channels; ++c) {
            float in = float(frame[c]) * def_.makeUp;
            frame[c] = int16_t(std::lround(std::clamp(slot[c] * gain, -32768.f, 32767.f)));
            slot[c] = in;
        }
        delayAt_ = (delayAt_ + 1) % ahead_;
    }
}

} // namespace hd
