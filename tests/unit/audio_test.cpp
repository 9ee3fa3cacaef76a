#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "support/engine_fixture.h"
#include "support/idle_workers.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace hd {
namespace {

// Writes a mono 16-bit PCM WAV of a square wave.
void writeWav(const fs::path& path, double seconds, int amplitude = 12000) {
    fs::create_directories(path.parent_path());
    const uint32_t rate = 22050;
    const auto samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>((i / 25) % 2 ? amplitude : -amplitude)));
}

std::vector<json> readTrace(const fs::path& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line);
        for (auto key : {"t", "frame"})
            j.erase(key);
        lines.push_back(j);
    }
    return lines;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hd_audio_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        writeWav(dir_ / "sounds/bg.wav", 1.0);
        writeWav(dir_ / "sounds/pop.wav", 1.0);
        writeWav(dir_ / "sounds/short.wav", 0.05);
        files::setAssetRoot(dir_.string());
        files::clearSearchPaths();
        files::addSearchPath("sounds");
        auto recorder = std::make_unique<RecorderAudio>();
        recorder_ = recorder.get();
        audio::setBackend(std::move(recorder));
    }
    void TearDown() override {
        hdtest::endEngine();
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    RecorderAudio* recorder_ = nullptr;
    hdtest::LogCapture logs_;
};

TEST_F(AudioTest, FrontCallsReachTheBackendWithResolvedPathsAndTheTraceWithTheCallersNames) {
    ASSERT_TRUE(trace::open(path("trace.jsonl")));
    audio::setBackgroundMusicVolume(0.5f);
    audio::playBackgroundMusic("sounds/bg.wav", true);
    int id = audio::playEffect("pop.wav", true, 1, 0, 0.75f);
    int second = audio::playEffect("sounds/pop.wav");
    audio::fadeOutEffect(id, "pop.wav", 0.08f);
    audio::stopAllEffects();
    trace::close();

    EXPECT_NE(id, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(id, second);
    ASSERT_EQ(recorder_->calls.size(), 6u);
    const struct {
        const char* what;
        std::string file;
        bool loop;
        float value;
    } expected[] = {
        {"volume", "", false, 0.5f},
        {"music", path("sounds/bg.wav"), true, 0},
        {"effect", path("sounds/pop.wav"), true, 0.75f},
        {"effect", path("sounds/pop.wav"), false, 1},
        {"fade_effect", "", false, 0.08f},
        {"stop_effects", "", false, 0},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder_->calls[i].what, expected[i].what);
        EXPECT_EQ(recorder_->calls[i].file, expected[i].file);
        EXPECT_EQ(recorder_->calls[i].loop, expected[i].loop);
        EXPECT_EQ(recorder_->calls[i].value, expected[i].value);
    }
    EXPECT_EQ(recorder_->calls[4].id, id) << "the fade ends another effect";
    EXPECT_EQ(recorder_->music, path("sounds/bg.wav"));
    EXPECT_EQ(recorder_->musicVolume, 0.5f);

    std::vector<json> want = {
        {{"type", "music_volume"}, {"volume", 0.5}},
        {{"type", "music"}, {"file", "sounds/bg.wav"}, {"loop", true}},
        {{"type", "effect"}, {"file", "pop.wav"}, {"loop", true}},
        {{"type", "effect"}, {"file", "sounds/pop.wav"}, {"loop", false}},
        {{"type", "fade_effect"}, {"file", "pop.wav"}, {"seconds", 0.08f}},
        {{"type", "stop_effects"}},
    };
    EXPECT_EQ(readTrace(path("trace.jsonl")), want);
}

TEST_F(AudioTest, RecorderTracksLoopingEffectsUntilStopped) {
    audio::playEffect("sounds/pop.wav", true);
    audio::playEffect("sounds/short.wav", false);
    audio::playBackgroundMusic("sounds/bg.wav", true);
    EXPECT_EQ(recorder_->loopingEffects, std::vector<std::string>{path("sounds/pop.wav")});
    audio::stopAllEffects();
    EXPECT_TRUE(recorder_->loopingEffects.empty());
    EXPECT_EQ(recorder_->music, path("sounds/bg.wav"));
}

TEST_F(AudioTest, MissingFileIsTracedLoggedOnceAndPlaysNothing) {
    ASSERT_TRUE(trace::open(path("trace.jsonl")));
    EXPECT_EQ(audio::playEffect("sounds/none.mp3"), 0);
    EXPECT_EQ(audio::playEffect("sounds/none.mp3", true), 0);
    audio::playBackgroundMusic("sounds/none-music.mp3", true);
    trace::close();

    EXPECT_TRUE(recorder_->calls.empty());
    EXPECT_TRUE(recorder_->loopingEffects.empty());
    EXPECT_EQ(logs_.warnings(),
              (std::vector<std::string>{"assets: missing file sounds/none.mp3",
                                        "assets: missing file sounds/none-music.mp3"}));
    std::vector<json> want = {
        {{"type", "effect"}, {"file", "sounds/none.mp3"}, {"loop", false}},
        {{"type", "effect"}, {"file", "sounds/none.mp3"}, {"loop", true}},
        {{"type", "music"}, {"file", "sounds/none-music.mp3"}, {"loop", true}},
    };
    EXPECT_EQ(readTrace(path("trace.jsonl")), want);
}

// A game left running without a sound device records every call: the log keeps only the latest,
// in order, and the effects' ids keep counting past what it lets go.
TEST_F(AudioTest, RecorderKeepsABoundedLogOfTheLatestCalls) {
    const std::size_t played = RecorderAudio::kMaxCalls * 5 + 7;
    int last = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < played; ++i) {
        last = audio::playEffect(i % 2 ? "pop.wav" : "short.wav");
        most = std::max(most, recorder_->calls.size());
    }
    audio::stopAllEffects();
    EXPECT_LE(most, RecorderAudio::kMaxCalls);
    EXPECT_GE(recorder_->calls.size(), RecorderAudio::kMaxCalls / 2) << "it keeps the latest calls";
    EXPECT_EQ(last, static_cast<int>(played)) << "ids go on counting";
    ASSERT_GE(recorder_->calls.size(), 3u);
    EXPECT_EQ(recorder_->calls.back().what, "stop_effects");
    const AudioCall& before = recorder_->calls[recorder_->calls.size() - 2];
    EXPECT_EQ(before.id, last);
    EXPECT_EQ(before.file, path((played - 1) % 2 ? "sounds/pop.wav" : "sounds/short.wav"));
    // What is kept has no gap: each effect's id is one more than the one before.
    for (std::size_t i = 1; i + 1 < recorder_->calls.size(); ++i)
        ASSERT_EQ(recorder_->calls[i].id, recorder_->calls[i - 1].id + 1) << "at " << i;
}

TEST_F(AudioTest, NullBackendFallsBackToARecorder) {
    audio::setBackend(nullptr);
    recorder_ = nullptr;
    auto* fresh = dynamic_cast<RecorderAudio*>(&audio::backend());
    ASSERT_NE(fresh, nullptr);
    audio::playEffect("sounds/pop.wav");
    EXPECT_EQ(fresh->calls.size(), 1u);
}

// The mixer's channels that are playing.
std::vector<int> playingChannels() {
    std::vector<int> out;
    for (int i = 0, n = Mix_AllocateChannels(-1); i < n; ++i)
        if (Mix_Playing(i))
            out.push_back(i);
    return out;
}

bool waitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class MixerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

TEST_F(MixerTest, EffectsOverlapGrowChannelsAndStop) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    int first = mixer->playEffect(path("sounds/pop.wav"), false, 1, 0, 0.25f);
    ASSERT_NE(first, 0);
    mixer->settle();
    auto playing = playingChannels();
    ASSERT_EQ(playing.size(), 1u);
    // Effects are mixed 12 dB down (a quarter) for the limiter to give back.
    EXPECT_EQ(Mix_Volume(playing[0], -1), MIX_MAX_VOLUME / 16);

    // Many more effects than the mixer starts with, all at once.
    const int extra = 40;
    for (int i = 0; i < extra; ++i)
        EXPECT_NE(
            mixer->playEffect(path(i % 2 ? "sounds/pop.wav" : "sounds/bg.wav"), true, 1, 0, 1), 0);
    mixer->settle();
    EXPECT_EQ(playingChannels().size(), static_cast<std::size_t>(extra + 1));

    mixer->playMusic(path("sounds/bg.wav"), true);
    mixer->settle();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    mixer->stopAllEffects();
    mixer->settle();
    EXPECT_TRUE(playingChannels().empty());
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // A freed channel is used again with the new effect's own volume.
    mixer->playEffect(path("sounds/pop.wav"), false, 1, 0.5f, 1);
    mixer->settle();
    playing = playingChannels();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(Mix_Volume(playing[0], -1), MIX_MAX_VOLUME / 4);
}

TEST_F(MixerTest, AFadeEndsOnlyTheEffectItNames) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    int faded = mixer->playEffect(path("sounds/bg.wav"), true, 1, 0, 1);
    int kept = mixer->playEffect(path("sounds/pop.wav"), true, 1, 0, 1);
    mixer->settle();
    ASSERT_EQ(playingChannels().size(), 2u);
    mixer->fadeOutEffect(faded, 0.05f);
    EXPECT_TRUE(waitUntil([&] { return playingChannels().size() == 1; }));
    // The faded effect's channel is free again: a new effect there is not touched by a late
    // fade of the old id, nor is the one that kept playing.
    int next = mixer->playEffect(path("sounds/bg.wav"), true, 1, 0, 1);
    EXPECT_NE(next, faded);
    mixer->fadeOutEffect(faded, 0.05f);
    mixer->settle();
    SDL_Delay(150);
    EXPECT_EQ(playingChannels().size(), 2u);
    mixer->fadeOutEffect(kept, 0.05f);
    EXPECT_TRUE(waitUntil([&] { return playingChannels().size() == 1; }));
}

TEST_F(MixerTest, ShortEffectEndsByItselfAndLoopsKeepGoing) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    mixer->playEffect(path("sounds/short.wav"), false, 1, 0, 1);
    mixer->playEffect(path("sounds/short.wav"), true, 1, 0, 1);
    mixer->settle();
    EXPECT_EQ(playingChannels().size(), 2u);
    EXPECT_TRUE(waitUntil([] { return playingChannels().size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(playingChannels().size(), 1u);
    mixer->stopAllEffects();
    mixer->settle();
    EXPECT_TRUE(playingChannels().empty());
}

TEST_F(MixerTest, MusicVolumeAndRestart) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    mixer->setMusicVolume(0);
    mixer->playMusic(path("sounds/bg.wav"), true);
    mixer->settle();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    // Everything is mixed 12 dB down (a quarter) for the limiter to give back.
    mixer->setMusicVolume(0.5f);
    mixer->settle();
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 8);
    mixer->playMusic(path("sounds/bg.wav"), true);
    mixer->settle();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 8);

    // Music played once ends by itself.
    mixer->playMusic(path("sounds/short.wav"), false);
    EXPECT_TRUE(waitUntil([] { return Mix_PlayingMusic() == 0; }));
}

TEST_F(MixerTest, UndecodableFilesPlayNothing) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    std::ofstream(dir_ / "sounds/broken.wav") << "not a sound";
    // The first request is taken, and found not to decode on the sound thread; from then on
    // the file is refused at once.
    mixer->playEffect(path("sounds/broken.wav"), false, 1, 0, 1);
    mixer->settle();
    EXPECT_EQ(mixer->playEffect(path("sounds/broken.wav"), false, 1, 0, 1), 0);
    mixer->playMusic(path("sounds/broken.wav"), true);
    mixer->settle();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(playingChannels().empty());
    auto warnings = logs_.warnings();
    EXPECT_EQ(
        std::count_if(warnings.begin(), warnings.end(),
                      [](auto& w) { return w.find("cannot load effect") != std::string::npos; }),
        1);
}

TEST_F(MixerTest, PreloadedEffectsAreDecodedAheadAndTheNextPreloadLetsGoOfWhatIdles) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    std::ofstream(dir_ / "sounds/broken.wav") << "not a sound";
    const std::string pop = path("sounds/pop.wav"), shortOne = path("sounds/short.wav"),
                      bg = path("sounds/bg.wav"), broken = path("sounds/broken.wav");
    mixer->preloadEffects({pop, shortOne, bg, broken});
    EXPECT_TRUE(waitUntil([&] {
        return mixer->effectDecoded(pop) && mixer->effectDecoded(shortOne) &&
               mixer->effectDecoded(bg);
    }));
    // Decoded ahead: the first play needs the files no more.
    std::filesystem::remove(pop);
    std::filesystem::remove(shortOne);
    EXPECT_NE(mixer->playEffect(pop, false, 1, 0, 1), 0);
    EXPECT_NE(mixer->playEffect(shortOne, true, 1, 0, 1), 0);
    mixer->settle();
    EXPECT_EQ(playingChannels().size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return mixer->playEffect(broken, false, 1, 0, 1) == 0; }));

    // The next scene wants only bg: pop has ended and goes, the looping effect plays on and stays.
    EXPECT_TRUE(waitUntil([] { return playingChannels().size() == 1; }));
    mixer->preloadEffects({bg});
    mixer->settle();
    EXPECT_FALSE(mixer->effectDecoded(pop));
    mixer->playEffect(pop, false, 1, 0, 1);
    mixer->settle();
    EXPECT_EQ(mixer->playEffect(pop, false, 1, 0, 1), 0) << "its file is gone";
    EXPECT_TRUE(mixer->effectDecoded(shortOne));
    EXPECT_TRUE(mixer->effectDecoded(bg));
    EXPECT_EQ(mixer->playEffect(broken, false, 1, 0, 1), 0);
    auto warnings = logs_.warnings();
    EXPECT_EQ(
        std::count_if(warnings.begin(), warnings.end(),
                      [](auto& w) { return w.find("cannot load effect") != std::string::npos; }),
        2)
        << "the broken file once and the removed one once";
}

// An ordinary user may not raise the effect decoder back from the idle class, which on a busy
// machine of few cores may not run for a long time: an effect played while such a worker holds
// its decode is decoded again where it is played. The worker is held in the middle of its
// decode; if the main thread waited for it, only the timer would let it go.
TEST_F(MixerTest, AnEffectPlayedNowIsNotWaitedForOnAWorkerThatMayNotBeRaised) {
    hdtest::WithoutNicePrivilege ordinaryUser;
    ASSERT_TRUE(hdtest::WithoutNicePrivilege::raiseRefused());
    auto gate = std::make_shared<hdtest::GatedSource>();
    files::setAssetSource(gate);
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    const std::string pop = path("sounds/pop.wav");
    mixer->preloadEffects({pop});
    ASSERT_TRUE(gate->waitForHeld()) << "with one core the worker decodes in the idle class";
    {
        hdtest::GateTimer timer(*gate, 3);
        EXPECT_NE(mixer->playEffect(pop, false, 1, 0, 1), 0);
        mixer->settle();
        EXPECT_FALSE(gate->letThroughYet()) << "the sound thread waited for the held worker";
        EXPECT_TRUE(mixer->effectDecoded(pop));
        // Let go while the worker still decodes it: the worker finds it gone.
        mixer->stopAllEffects();
        mixer->preloadEffects({});
        mixer->settle();
        EXPECT_FALSE(mixer->effectDecoded(pop));
    }
    gate->letThrough();
    // The worker's own decode is thrown away, not taken for an effect let go.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(mixer->effectDecoded(pop));
    EXPECT_NE(mixer->playEffect(pop, false, 1, 0, 1), 0);
    mixer->settle();
    EXPECT_EQ(playingChannels().size(), 1u);
    EXPECT_EQ(hdtest::refusedRaises(logs_), 1) << "said once";
}

// The mixing thread holds the sound device's lock while it mixes, and every mixer call takes
// it: requests made meanwhile return at once and reach the mixer in their order afterwards.
// The mix is held until released (or for 3 s), so a request that waited for the lock would
// return only once the hold timed out.
struct HeldMix {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, released = false, timedOut = false;

    static void hold(void* self, Uint8*, int) {
        auto* h = static_cast<HeldMix*>(self);
        std::unique_lock lock(h->mutex);
        if (h->released)
            return;
        h->holding = true;
        h->changed.notify_all();
        if (!h->changed.wait_for(lock, std::chrono::seconds(3), [&] { return h->released; }))
            h->timedOut = h->released = true;
    }
};

TEST_F(MixerTest, RequestsReturnWhileTheDeviceMixes) {
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    const std::string pop = path("sounds/pop.wav"), bg = path("sounds/bg.wav"),
                      shortOne = path("sounds/short.wav");
    HeldMix held;
    Mix_SetPostMix(HeldMix::hold, &held);
    {
        std::unique_lock lock(held.mutex);
        ASSERT_TRUE(
            held.changed.wait_for(lock, std::chrono::seconds(3), [&] { return held.holding; }));
    }
    mixer->preloadEffects({pop, shortOne});
    mixer->playMusic(bg, true);
    mixer->setMusicVolume(0.5f);
    int faded = mixer->playEffect(shortOne, true, 1, 0, 1);
    mixer->stopAllEffects();
    mixer->playEffect(pop, true, 1, 0, 1);
    mixer->fadeOutEffect(faded, 0.05f);
    {
        std::lock_guard lock(held.mutex);
        EXPECT_FALSE(held.timedOut) << "a request waited for the device";
        held.released = true;
    }
    held.changed.notify_all();
    mixer->settle();
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 8);
    auto playing = playingChannels();
    ASSERT_EQ(playing.size(), 1u) << "the stop came after the first effect and before the second";
    Mix_Chunk* popAlone = Mix_LoadWAV(pop.c_str());
    ASSERT_NE(popAlone, nullptr);
    EXPECT_EQ(Mix_GetChunk(playing[0])->alen, popAlone->alen) << "the one playing is pop";
    Mix_FreeChunk(popAlone);
}

TEST_F(MixerTest, SoundsPlayFromAnAssetSourceInMemory) {
    auto source = std::make_shared<MemoryAssetSource>();
    for (const char* name : {"sounds/pop.wav", "sounds/bg.wav"}) {
        std::ifstream in(dir_ / name, std::ios::binary);
        source->add(std::string("/in-memory/") + name,
                    std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove_all(dir_ / "sounds");
    files::setAssetSource(source);
    auto mixer = createSdlMixerAudio();
    ASSERT_NE(mixer, nullptr);
    EXPECT_NE(mixer->playEffect("/in-memory/sounds/pop.wav", false, 1, 0, 1), 0);
    mixer->settle();
    EXPECT_EQ(playingChannels().size(), 1u);
    mixer->playMusic("/in-memory/sounds/bg.wav", true);
    mixer->playEffect("/in-memory/sounds/none.wav", false, 1, 0, 1);
    mixer->settle();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(playingChannels().size(), 1u);
    EXPECT_EQ(mixer->playEffect("/in-memory/sounds/none.wav", false, 1, 0, 1), 0);
}

TEST_F(MixerTest, EffectReallyReachesTheOutput) {
    // The disk driver writes the mixed output to a file, so the samples can be checked.
    const std::string out = path("output.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    auto mixer = createSdlMixerAudio();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(mixer, nullptr);
    mixer->playEffect(path("sounds/pop.wav"), false, 1, 0, 1);
    auto loud = [&] {
        std::ifstream in(out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
    };
    EXPECT_TRUE(waitUntil(loud));
    mixer.reset();
}

} // namespace
} // namespace hd
