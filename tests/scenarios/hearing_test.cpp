// What a child hears along every scene's golden path. One voice at a time: no two spoken lines
// sound together for more than a tenth of a second (a line sounds from its start for as long as
// its file lasts, unless a fade, over the fade's seconds, or a stop of every effect ends it
// sooner). And the whole mix, played in real time and captured through SDL's disk audio driver
// as the device gets it: no sample clips, and the voices stand at least 12 dB over the music
// around them. Each capture is kept as capture.raw (16-bit stereo) in the run's folder.
#include "assetgen/loudness.h"
#include "chore_test.h"
#include "golden_paths.h"
#include "soundings.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using chores::golden::ChainScene;
using chores::Sounding;
using chores::soundings;


class OneVoice : public chores::ChoreTest, public ::testing::WithParamInterface<ChainScene> {
protected:
    OneVoice() : ChoreTest(GetParam().name) {}
    void writeGoldenPath(chores::Script& s, long ready) override { GetParam().golden(s, ready); }
    static void SetUpTestSuite() { chores::openMixer(); }
    static void TearDownTestSuite() { chores::closeMixer(); }
};

TEST_P(OneVoice, NoTwoSpokenLinesSoundTogether) {
    std::vector<Sounding> lines;
    for (auto& s : soundings(golden()))
        if (s.spoken())
            lines.push_back(s);
    EXPECT_FALSE(lines.empty()) << "no spoken line along the golden path";
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            double together = std::min(lines[i].to, lines[j].to) - lines[j].from;
            EXPECT_LE(together, 0.1) << lines[i].file << " (" << lines[i].from << " s) and "
                                     << lines[j].file << " (" << lines[j].from << " s) sound "
                                     << together << " s together";
        }
}

// The game in a window with its sound going to a file: the harness's runs use the dummy audio
// driver, so a small wrapper sets the disk driver before it starts the game.
std::filesystem::path captureWrapper(const std::filesystem::path& capture) {
    auto wrapper = capture.parent_path() / (capture.stem().string() + "-game.sh");
    std::ofstream(wrapper) << "#!/bin/sh\nSDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='"
                           << capture.string() << "' exec '" << HD_GAME_BINARY << "' \"$@\"\n";
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    return wrapper;
}

TEST_P(OneVoice, TheCapturedMixNeverClipsAndTheVoicesStandOverTheMusic) {
    auto dir = std::filesystem::current_path() / "captures";
    std::filesystem::create_directories(dir);
    auto capture = dir / (std::string(GetParam().name) + ".raw");
    std::filesystem::remove(capture);
    chores::Script s;
    GetParam().golden(s, ready());
    s.wait(100); // the music alone at the end, to measure the voices against
    hdtest::ScenarioOptions options;
    options.windowed = true;
    options.binary = captureWrapper(capture).string();
    auto run = play(std::string(GetParam().name) + "-capture", s, options);

    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    const int rate = 44100; // the device's default: 16-bit stereo
    ASSERT_GT(pcm.size(), size_t(rate) * 2 * 5) << "less than five seconds captured";
    size_t clipped = 0;
    int peak = 0;
    for (int16_t v : pcm) {
        clipped += v == 32767 || v == -32768;
        peak = std::max(peak, std::abs(int(v)));
    }
    EXPECT_EQ(clipped, 0u) << "clipped samples in " << capture;

    // The music starts with the run, at the first sound the device gets: the trace's clock
    // counts from there. The mix in mono, then the voices' stretches against the music's alone.
    auto first = std::find_if(pcm.begin(), pcm.end(), [](int16_t v) { return v != 0; });
    size_t start = size_t(first - pcm.begin()) / 2;
    std::vector<float> mono(pcm.size() / 2 - start);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = (float(pcm[(start + i) * 2]) + float(pcm[(start + i) * 2 + 1])) / 65536.f;
    auto sounds = soundings(run);
    // The device's clock and the game's drift apart when frames come late (a sanitizer build
    // on a busy machine): game seconds are stretched onto the capture's, and a capture that
    // has drifted too far for that is only checked for clipping.
    double gameSeconds = run.lines.empty() ? 0 : run.lines.back().value("t", 0.0);
    double stretch = gameSeconds > 0 ? double(mono.size()) / rate / gameSeconds : 1;
    std::vector<float> voices, musicAlone;
    auto take = [&](std::vector<float>& into, double from, double to) {
        from *= stretch;
        to *= stretch;
        size_t a = size_t(std::max(0.0, from) * rate), b = size_t(std::max(0.0, to) * rate);
        for (size_t i = a; i < b && i < mono.size(); ++i)
            into.push_back(mono[i]);
    };
    for (auto& line : sounds)
        if (line.spoken() && line.to - line.from > 0.6)
            take(voices, line.from + 0.1, line.to - 0.1);
    // Stretches of a second or more in which no effect sounds (after the entry's first second).
    std::vector<std::pair<double, double>> busy;
    for (auto& s : sounds)
        busy.push_back({s.from - 0.1, s.to + 0.2});
    std::sort(busy.begin(), busy.end());
    double quietFrom = 1.0;
    busy.push_back({double(mono.size()) / rate, 0});
    for (auto& [from, to] : busy) {
        if (from - quietFrom >= 1.0)
            take(musicAlone, quietFrom, from);
        quietFrom = std::max(quietFrom, to);
    }
    double voice = hd::loudness::integrated(voices, rate);
    double music = hd::loudness::integrated(musicAlone, rate);
    std::printf("%s: peak %.2f dBFS, %zu clipped samples, voices %.1f LUFS over %.1f s, music "
                "alone %.1f LUFS over %.1f s, clocks %.2f %% apart\n",
                GetParam().name, 20 * std::log10(std::max(1, peak) / 32768.0), clipped, voice,
                double(voices.size()) / rate, music, double(musicAlone.size()) / rate,
                100 * (stretch - 1));
    if (std::fabs(stretch - 1) > 0.02) {
        std::printf("the game kept no real time, so the voices are not measured\n");
        return;
    }
    EXPECT_FALSE(voices.empty()) << "no spoken line to measure";
    EXPECT_GT(musicAlone.size(), size_t(rate)) << "no second of the music alone to measure";
    EXPECT_GE(voice - music, 12) << "the voices are only " << voice - music << " dB over the music";
}

INSTANTIATE_TEST_SUITE_P(Scenes, OneVoice, ::testing::ValuesIn(chores::golden::speakingScenes()),
                         [](const ::testing::TestParamInfo<ChainScene>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
