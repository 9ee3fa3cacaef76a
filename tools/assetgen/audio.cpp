#include "audio.h"
#include "loudness.h"
#include "voices.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace hd::assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 22050;

// The mix, as integrated loudness (LUFS): every spoken line at one level, rewards as loud as
// speech, other effects a little under it, and what plays under speech (the music, effects
// that loop) far enough below it for a small child to make out the words.
constexpr double kVoiceLevel = -16;
constexpr double kRewardLevel = kVoiceLevel;
constexpr double kEffectLevel = kVoiceLevel - 4;
constexpr double kLoopLevel = kVoiceLevel - 15;
constexpr double kMusicLevel = kVoiceLevel - 16;

// A tiny deterministic noise source, so every build makes the same files.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xffffff) / double(0x800000) - 1.0;
    }
    double uniform() { return (next() + 1) / 2; }
};

struct Buffer {
    std::vector<float> d;
    explicit Buffer(double seconds) : d(size_t(std::max(0.01, seconds) * kRate), 0.f) {}
    size_t size() const { return d.size(); }
    void add(size_t i, double v) {
        if (i < d.size())
            d[i] += float(v);
    }
};

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A bell-like tone: a few partials with an exponential decay.
void bell(Buffer& b, double at, double freq, double length, double gain, double decay = 6) {
    size_t start = size_t(at * kRate), n = size_t(length * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = std::exp(-decay * t) * std::min(1.0, t * 400);
        double v = std::sin(2 * kPi * freq * t) + 0.35 * std::sin(2 * kPi * freq * 2.01 * t) +
                   0.12 * std::sin(2 * kPi * freq * 3.02 * t);
        b.add(start + i, gain * env * v);
    }
}

// A sine whose frequency slides from f0 to f1, with attack and release.
void sweep(Buffer& b, double at, double f0, double f1, double length, double gain,
           double attack = 0.005, double release = 0.05, double vibrato = 0) {
    size_t start = size_t(at * kRate), n = size_t(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double f = f0 + (f1 - f0) * (t / length) + vibrato * std::sin(2 * kPi * 6 * t) * f0 * 0.03;
        phase += 2 * kPi * f / kRate;
        double env = std::min(1.0, t / attack) * std::min(1.0, (length - t) / release);
        b.add(start + i, gain * env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
}

// Noise through a one-pole low-pass (cutoff in Hz), shaped by an envelope function.
template <class Env>
void noise(Buffer& b, double at, double length, double gain, double cutoff, uint32_t seed, Env env,
           bool highPass = false) {
    Noise rnd(seed);
    size_t start = size_t(at * kRate), n = size_t(length * kRate);
    double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double low = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double x = rnd.next();
        low += a * (x - low);
        double v = highPass ? x - low : low;
        b.add(start + i, gain * env(t) * v);
    }
}

auto decayEnv(double rate) {
    return [rate](double t) { return std::exp(-rate * t) * std::min(1.0, t * 500); };
}

Pcm finish(Buffer& b, double peak) {
    double m = 0;
    for (float v : b.d)
        m = std::max(m, double(std::fabs(v)));
    if (m > 0)
        for (auto& v : b.d)
            v = float(v * peak / m);
    // Short fades at both ends so no file starts or stops with a click.
    size_t f = std::min(b.size() / 4, size_t(kRate / 200));
    for (size_t i = 0; i < f; ++i) {
        b.d[i] *= float(i) / f;
        b.d[b.size() - 1 - i] *= float(i) / f;
    }
    return {kRate, std::move(b.d)};
}

Pcm pop(const Entry& e) {
    Buffer b(e.seconds);
    sweep(b, 0, 520, 1250, e.seconds * 0.7, 0.8, 0.002, 0.06);
    bell(b, 0.02, 1568, e.seconds - 0.03, 0.25, 25);
    return finish(b, 0.8);
}

Pcm fanfare(const Entry& e) {
    Buffer b(e.seconds);
    int steps[] = {3, 7, 10, 15}; // C, E, G, C above A4
    for (int i = 0; i < 4; ++i)
        bell(b, i * 0.1, note(steps[i]), e.seconds - i * 0.1, i == 3 ? 0.7 : 0.5, i == 3 ? 3.5 : 7);
    bell(b, 0.3, note(10), e.seconds - 0.3, 0.35, 3.5);
    Noise rnd(7);
    for (int i = 0; i < 8; ++i)
        bell(b, 0.32 + 0.05 * i, 2600 + 1400 * rnd.uniform(), 0.25, 0.08, 18);
    return finish(b, 0.85);
}

Pcm plink(const Entry& e) {
    Buffer b(e.seconds);
    bell(b, 0, note(22), e.seconds, 0.6, 14);
    bell(b, 0.07, note(27), e.seconds - 0.07, 0.5, 12);
    return finish(b, 0.75);
}

Pcm click(const Entry& e) {
    Buffer b(e.seconds);
    noise(b, 0, 0.02, 0.8, 6000, 3, decayEnv(250));
    bell(b, 0.0, 2100, e.seconds, 0.4, 60);
    bell(b, 0.045, 1500, e.seconds - 0.045, 0.3, 70);
    return finish(b, 0.7);
}

Pcm bubbling(const Entry& e) {
    Buffer b(e.seconds);
    Noise rnd(11);
    noise(b, 0, e.seconds, 0.25, 300, 5, [](double) { return 1.0; });
    // Bubbles stay inside the loop, so it repeats without a jump.
    for (double t = 0.02; t < e.seconds - 0.08; t += 0.03 + 0.05 * rnd.uniform()) {
        double f = 180 + 380 * rnd.uniform();
        sweep(b, t, f, f * 2.2, 0.035 + 0.03 * rnd.uniform(), 0.35 + 0.3 * rnd.uniform(), 0.003,
              0.015);
    }
    return finish(b, 0.6);
}

Pcm ding(const Entry& e) {
    Buffer b(e.seconds);
    sweep(b, 0, 260, 620, 0.12, 0.6, 0.002, 0.03, 1);
    bell(b, 0.1, note(22), e.seconds - 0.1, 0.8, 5);
    bell(b, 0.1, note(26), e.seconds - 0.1, 0.4, 6);
    return finish(b, 0.8);
}

Pcm swish(const Entry& e) {
    Buffer b(e.seconds);
    double len = e.seconds;
    noise(
        b, 0, len, 1.0, 2500, 21, [len](double t) { return std::sin(kPi * t / len); }, true);
    sweep(b, 0.05, 300, 700, len * 0.6, 0.15, 0.05, 0.1);
    return finish(b, 0.6);
}

Pcm rub(const Entry& e) {
    Buffer b(e.seconds);
    double len = e.seconds;
    noise(b, 0, len, 1.0, 1800, 31,
          [len](double t) { return std::pow(std::sin(kPi * t * 4 / len), 2); });
    return finish(b, 0.55);
}

Pcm munch(const Entry& e) {
    Buffer b(e.seconds);
    int bites = e.seconds > 0.6 ? 3 : 2;
    for (int i = 0; i < bites; ++i) {
        double at = 0.02 + i * 0.2;
        noise(b, at, 0.15, 1.0, 3000, 40 + i, decayEnv(28));
        sweep(b, at, 220, 150, 0.08, 0.35, 0.002, 0.03);
    }
    return finish(b, 0.7);
}

Pcm happyHum(const Entry& e) {
    Buffer b(e.seconds);
    sweep(b, 0, 330, 470, e.seconds, 0.6, 0.05, 0.12, 1);
    sweep(b, 0, 660, 940, e.seconds, 0.12, 0.05, 0.12, 1);
    return finish(b, 0.6);
}

Pcm slurp(const Entry& e) {
    Buffer b(e.seconds);
    Noise rnd(51);
    for (double t = 0.05; t < e.seconds - 0.3; t += 0.35 + 0.1 * rnd.uniform()) {
        noise(
            b, t, 0.25, 0.7, 1200 + 800 * rnd.uniform(), uint32_t(t * 1000),
            [](double x) { return std::sin(kPi * x / 0.25); }, true);
        sweep(b, t + 0.05, 500, 900, 0.15, 0.15, 0.02, 0.05);
    }
    return finish(b, 0.5);
}

Pcm gulp(const Entry& e) {
    Buffer b(e.seconds);
    for (double t = 0.05; t < e.seconds - 0.25; t += 0.45) {
        sweep(b, t, 240, 110, 0.14, 0.8, 0.01, 0.05);
        noise(b, t + 0.1, 0.1, 0.15, 900, uint32_t(t * 77), decayEnv(30));
    }
    return finish(b, 0.6);
}

Pcm clink(const Entry& e) {
    Buffer b(e.seconds);
    bell(b, 0, 2637, e.seconds, 0.6, 16);
    bell(b, 0.09, 3136, e.seconds - 0.09, 0.45, 18);
    noise(b, 0, 0.01, 0.3, 8000, 61, decayEnv(400));
    return finish(b, 0.7);
}

Pcm scrub(const Entry& e) {
    Buffer b(e.seconds);
    double len = e.seconds;
    noise(
        b, 0, len, 1.0, 3500, 71,
        [len](double t) { return 0.3 + 0.7 * std::pow(std::sin(kPi * t * 6 / len), 2); }, true);
    return finish(b, 0.45);
}

Pcm runningWater(const Entry& e) {
    Buffer b(e.seconds);
    Noise rnd(81);
    noise(b, 0, e.seconds, 1.0, 1500, 82, [](double) { return 1.0; });
    for (double t = 0.02; t < e.seconds - 0.1; t += 0.06 + 0.08 * rnd.uniform()) {
        double f = 700 + 900 * rnd.uniform();
        sweep(b, t, f, f * 1.4, 0.04, 0.25, 0.005, 0.02);
    }
    return finish(b, 0.5);
}

Pcm plop(const Entry& e) {
    Buffer b(e.seconds);
    sweep(b, 0, 1200, 280, 0.09, 0.9, 0.002, 0.03);
    bell(b, 0.05, 700, e.seconds - 0.05, 0.2, 20);
    return finish(b, 0.7);
}

Pcm fanHum(const Entry& e) {
    Buffer b(e.seconds);
    double len = e.seconds;
    auto env = [len](double t) { return std::min(1.0, t / 0.4) * std::min(1.0, (len - t) / 0.5); };
    noise(b, 0, len, 0.9, 900, 91, env);
    size_t n = b.size();
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        b.add(i, 0.12 * env(t) * (std::sin(2 * kPi * 110 * t) + 0.5 * std::sin(2 * kPi * 220 * t)));
    }
    return finish(b, 0.55);
}

Pcm yay(const Entry& e) {
    Buffer b(e.seconds);
    sweep(b, 0, 420, 880, e.seconds * 0.8, 0.7, 0.02, 0.1, 1);
    bell(b, e.seconds * 0.6, note(27), e.seconds * 0.4, 0.3, 8);
    return finish(b, 0.7);
}

Pcm knock(const Entry& e) {
    Buffer b(e.seconds);
    sweep(b, 0, 180, 70, e.seconds * 0.8, 1.0, 0.001, 0.08);
    noise(b, 0, 0.05, 0.8, 5000, 101, decayEnv(80));
    bell(b, 0, 1900, 0.15, 0.2, 30);
    return finish(b, 0.85);
}

Pcm drawerSlide(const Entry& e) {
    Buffer b(e.seconds);
    double len = e.seconds * 0.75;
    noise(b, 0, len, 0.8, 700, 111, [len](double t) { return std::sin(kPi * t / len); });
    for (double t = 0; t < len; t += 0.045)
        noise(b, t, 0.02, 0.25, 3000, uint32_t(t * 999), decayEnv(200));
    sweep(b, len, 140, 80, e.seconds - len, 0.7, 0.002, 0.05);
    return finish(b, 0.7);
}

Pcm oops(const Entry& e) {
    Buffer b(e.seconds);
    double half = e.seconds / 2;
    sweep(b, 0, 620, 600, half * 0.9, 0.6, 0.02, 0.05, 1);
    sweep(b, half, 470, 400, half * 0.95, 0.6, 0.02, 0.08, 1);
    return finish(b, 0.65);
}

Pcm crash(const Entry& e) {
    Buffer b(e.seconds);
    noise(b, 0, e.seconds, 1.0, 5000, 121, decayEnv(7), true);
    Noise rnd(122);
    for (int i = 0; i < 14; ++i)
        bell(b, 0.02 + 0.4 * rnd.uniform(), 2000 + 3000 * rnd.uniform(), 0.4, 0.25, 12);
    sweep(b, 0, 160, 90, 0.15, 0.6, 0.001, 0.05);
    return finish(b, 0.8);
}

Pcm machine(const Entry& e) {
    Buffer b(e.seconds);
    size_t n = b.size();
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        b.add(i, 0.12 * (std::sin(2 * kPi * 92 * t) + 0.4 * std::sin(2 * kPi * 184 * t)));
    }
    // Four evenly spaced strokes, so the loop keeps its rhythm when it repeats.
    for (int i = 0; i < 4; ++i) {
        double at = i * e.seconds / 4;
        noise(b, at, 0.12, 0.9, 1400, 130 + i, decayEnv(35));
        bell(b, at + 0.06, 1200, 0.1, 0.15, 40);
    }
    return finish(b, 0.6);
}

Pcm sparkle(const Entry& e) {
    Buffer b(e.seconds);
    for (int i = 0; i < 7; ++i)
        bell(b, i * 0.06, note(15 + i * 2), e.seconds - i * 0.06, 0.45, 7);
    return finish(b, 0.75);
}

// A cheerful looping tune: eight bars of melody over bass and a soft beat. It keeps out of
// the band speech lives in (200 Hz to 2 kHz), so a spoken line always stands clear of it:
// the melody is a music box two octaves up, the bass a low hum, the beat a bright tick.
Pcm tune(const Entry& e) {
    Buffer b(e.seconds);
    const double beat = e.seconds / 32; // eight bars of four beats
    // Melody in semitones above A4 (-99 is a rest), one entry per half beat.
    const int melody[] = {3,  7,  10, 7,  12, 10, 7,  -99, 5,  8,  12, 8,  10, 8,   5, -99,
                          3,  7,  10, 15, 14, 12, 10, -99, 12, 10, 8,  7,  5,  7,   3, -99,
                          7,  10, 12, 10, 7,  5,  3,  -99, 5,  7,  8,  10, 12, 10,  8, -99,
                          10, 12, 14, 15, 14, 12, 10, 7,   8,  7,  5,  3,  3,  -99, 3, -99};
    const int roots[] = {-33, -26, -30, -28, -33, -26, -28, -33}; // C G A F C G F C
    const int up = 24;
    size_t total = b.size();
    for (int i = 0; i < 64; ++i) {
        if (melody[i] == -99)
            continue;
        double at = i * beat / 2, len = beat * 0.9;
        double f = note(melody[i] + up);
        size_t start = size_t(at * kRate), n = size_t(len * kRate);
        for (size_t k = 0; k < n && start + k < total; ++k) {
            double t = double(k) / kRate;
            double env =
                std::min(1.0, t / 0.004) * std::exp(-6 * t) * std::min(1.0, (len - t) / 0.02);
            b.add(start + k,
                  0.3 * env * (std::sin(2 * kPi * f * t) + 0.15 * std::sin(4 * kPi * f * t)));
        }
    }
    for (int bar = 0; bar < 8; ++bar) {
        for (int q = 0; q < 4; ++q) {
            double at = (bar * 4 + q) * beat;
            double f = note(roots[bar] + (q % 2 ? 7 : 0));
            double len = beat * 0.9;
            size_t start = size_t(at * kRate), n = size_t(len * kRate);
            for (size_t k = 0; k < n && start + k < total; ++k) {
                double t = double(k) / kRate;
                double env =
                    std::min(1.0, t / 0.02) * std::exp(-3 * t) * std::min(1.0, (len - t) / 0.03);
                b.add(start + k, 0.5 * env * std::sin(2 * kPi * f * t));
            }
            noise(b, at, 0.04, q % 2 ? 0.05 : 0.03, 9000, uint32_t(bar * 4 + q + 300),
                  decayEnv(120), true);
        }
    }
    // The loop restarts at the top of the tune, so only the very ends are faded by finish().
    return finish(b, 0.55);
}

} // namespace

double mixLevel(const Entry& entry) {
    switch (entry.kind) {
    case Kind::Speech:
        return kVoiceLevel;
    case Kind::Music:
        return kMusicLevel;
    default: {
        std::string mix = param(entry, "mix");
        return mix == "loop" ? kLoopLevel : mix == "reward" ? kRewardLevel : kEffectLevel;
    }
    }
}

void setLoudness(Pcm& pcm, double lufs) {
    const float ceiling = 0.89f; // -1 dBFS, room for the encoder's overshoot
    auto& x = pcm.samples;
    // Twice: the limiter takes a little off the loudness of a peaky sound, the second
    // pass makes that up.
    for (int pass = 0; pass < 2; ++pass) {
        double now = loudness::integrated(x, pcm.rate);
        if (now < -150)
            return;
        float gain = float(std::pow(10.0, (lufs - now) / 20));
        for (auto& v : x)
            v *= gain;
        // A look-ahead peak limiter: the gain each sample needs, then ramps at most
        // 1/attack per sample down before a peak and 1/release per sample back up after it,
        // so no sample exceeds the ceiling and nothing clicks.
        std::vector<float> g(x.size(), 1.f);
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > ceiling)
                g[i] = ceiling / std::fabs(x[i]);
        const float attack = 1.f / (0.002f * pcm.rate), release = 1.f / (0.06f * pcm.rate);
        for (size_t i = x.size(); i-- > 1;)
            g[i - 1] = std::min(g[i - 1], g[i] + attack);
        for (size_t i = 1; i < x.size(); ++i)
            g[i] = std::min(g[i], g[i - 1] + release);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] *= g[i];
    }
}

const std::map<std::string, SoundRecipe>& allSounds() {
    static const std::map<std::string, SoundRecipe> recipes = {
        {"pop", pop},
        {"fanfare", fanfare},
        {"plink", plink},
        {"click", click},
        {"bubbling", bubbling},
        {"ding", ding},
        {"swish", swish},
        {"rub", rub},
        {"munch", munch},
        {"happy_hum", happyHum},
        {"slurp", slurp},
        {"gulp", gulp},
        {"clink", clink},
        {"scrub", scrub},
        {"running_water", runningWater},
        {"plop", plop},
        {"fan_hum", fanHum},
        {"yay", yay},
        {"knock", knock},
        {"drawer_slide", drawerSlide},
        {"oops", oops},
        {"crash", crash},
        {"machine", machine},
        {"sparkle", sparkle},
        {"tune", tune},
    };
    return recipes;
}

bool writeWav(const std::string& path, const Pcm& pcm) {
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = uint32_t(pcm.samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(pcm.rate));
    u32(uint32_t(pcm.rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : pcm.samples) {
        int s = int(std::lround(std::clamp(v, -1.f, 1.f) * 32767));
        u16(uint16_t(int16_t(s)));
    }
    return bool(out);
}

namespace {

// Reads a 16-bit PCM WAV file (mono, or the first channel of more) into samples.
bool readWav(const std::string& path, Pcm& pcm) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, &d[at], 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, &d[at], 2);
        return v;
    };
    if (d.size() < 44 || std::string(d.data(), 4) != "RIFF" || std::string(&d[8], 4) != "WAVE")
        return false;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
        std::string id(&d[at], 4);
        size_t len = std::min<size_t>(u32(at + 4), d.size() - at - 8);
        if (id == "fmt " && len >= 16) {
            channels = u16(at + 10);
            pcm.rate = int(u32(at + 12));
            bits = u16(at + 22);
        } else if (id == "data" && channels > 0 && bits == 16) {
            size_t frame = size_t(channels) * 2;
            pcm.samples.clear();
            for (size_t i = 0; i + frame <= len; i += frame)
                pcm.samples.push_back(float(int16_t(u16(at + 8 + i))) / 32768.f);
            return !pcm.samples.empty();
        }
        at += 8 + len + (len & 1);
    }
    return false;
}

} // namespace

std::string speak(const Entry& entry, Pcm& pcm, const std::string& tmpDir) {
    auto who = voices().find(param(entry, "who", "narrator"));
    if (who == voices().end())
        return "no voice for '" + param(entry, "who") + "'";
    // The sentence goes through a file, so no text can be mistaken for an option or code.
    std::string base = tmpDir + "/" + std::to_string(std::hash<std::string>{}(treePath(entry)));
    std::string textPath = base + ".txt", setupPath = base + ".scm";
    std::string rawPath = base + ".raw.wav", wavPath = base + ".speech.wav";
    const Voice& v = who->second;
    {
        std::ofstream t(textPath);
        t << entry.text << "\n";
        std::ofstream s(setupPath);
        s << "(voice_cmu_us_slt_arctic_hts)\n"
          << "(set! hts_engine_params (append hts_engine_params (list '(\"-r\" " << v.speed
          << ") '(\"-fm\" " << v.pitchSteps << "))))\n";
        if (!t || !s)
            return "cannot write " + textPath;
    }
    std::string err = runProgram({"text2wave", "-o", rawPath, "-eval", setupPath, textPath});
    // The pitch shift and the move to the mix's rate in one step; the synthesiser speaks at
    // its own moderate amplitude and the line's level is set afterwards with the mix.
    std::vector<std::string> shift = {"sox", "-q", "-D", rawPath, "-r", std::to_string(kRate), "-b",
                                      "16", "-c", "1", wavPath};
    if (v.shiftCents != 0) {
        shift.push_back("pitch");
        shift.push_back(std::to_string(v.shiftCents));
    }
    if (err.empty())
        err = runProgram(shift);
    for (auto* path : {&textPath, &setupPath, &rawPath})
        std::remove(path->c_str());
    if (err.empty() && !readWav(wavPath, pcm))
        err = "the voice wrote no readable WAV";
    std::remove(wavPath.c_str());
    // The speech engine pads a line with silence; a line that ends when its words end leaves
    // the next prompt room.
    auto& x = pcm.samples;
    auto loud = [](float v) { return std::fabs(v) > 0.003f; };
    size_t keep = size_t(pcm.rate * 0.03);
    auto first = std::find_if(x.begin(), x.end(), loud);
    auto last = std::find_if(x.rbegin(), x.rend(), loud).base();
    if (first < last) {
        size_t from = size_t(first - x.begin()), to = size_t(last - x.begin());
        from = from > keep ? from - keep : 0;
        to = std::min(x.size(), to + keep);
        x = std::vector<float>(x.begin() + long(from), x.begin() + long(to));
    }
    return err;
}

std::string encodeMp3(const std::string& wavPath, const std::string& mp3Path, int kbps) {
    return runProgram({"lame", "--quiet", "-m", "m", "-b", std::to_string(kbps), wavPath, mp3Path});
}

} // namespace hd::assetgen
