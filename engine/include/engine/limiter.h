// The last step of the game's mix: a look-ahead peak limiter. The sources are mixed with
// headroom, so their sum never reaches full scale inside the mixer; the limiter gives the
// level back and turns down only the moments where sounds meet loudly enough to clip, so no
// sample clips and a voice keeps its distance from the music around it.
#pragma once

#include <cstdint>
#include <vector>

namespace hd {

struct LimiterDef {
    int channels = 2;
    int rate = 44100;
    float makeUp = 4;          // the gain that gives the headroom back
    float ceiling = 0.95f;     // the loudest sample let out, as a share of full scale
    float lookAhead = 0.0015f; // seconds the gain sees ahead (and the output lags)
    float release = 0.08f;     // seconds the gain takes to come most of the way back up
};

class PeakLimiter {
public:
    explicit PeakLimiter(const LimiterDef& def);
    // Processes interleaved 16-bit frames in place; what comes out lags what goes in by the
    // look-ahead.
    void process(int16_t* samples, int frames);
    // Interleaved samples per frame.
    int channels() const { return def_.channels; }
    // The lowest gain used so far, as a share of the make-up gain (1 when nothing was limited).
    float deepestCut() const { return deepest_; }

private:
    LimiterDef def_;
    int ahead_;                 // look-ahead in frames
    std::vector<float> delay_;  // the last ahead_ frames, made up, interleaved
    std::vector<float> needed_; // the gain each of them needs
    std::vector<float> held_;   // the released minimum for each, averaged into the gain
    double heldSum_ = 0;
    float release_ = 0; // gain recovered per frame, as a share of what is left to 1
    float last_ = 1;
    float deepest_ = 1;
    int at_ = 0;      // the newest frame's place in needed_ and held_
    int delayAt_ = 0; // the oldest frame's place in delay_
};

} // namespace hd
