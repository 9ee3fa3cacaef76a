#include "engine/audio.h"

#include "background_work.h"
#include "engine_parts.h"

#include "engine/assets.h"
#include "engine/files.h"
#include "engine/limiter.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace hd {

void RecorderAudio::record(AudioCall call) {
    if (calls.size() >= kMaxCalls)
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
    calls.push_back(std::move(call));
}

void RecorderAudio::playMusic(const std::string& path, bool loop) {
    record({"music", path, loop, 0});
    music = path;
}

void RecorderAudio::setMusicVolume(float volume) {
    record({"volume", "", false, volume});
    musicVolume = volume;
}

int RecorderAudio::playEffect(const std::string& path, bool loop, float, float, float gain) {
    int id = nextId_++;
    record({"effect", path, loop, gain, id});
    if (loop)
        loopingEffects.push_back(path);
    return id;
}

void RecorderAudio::fadeOutEffect(int id, float seconds) {
    record({"fade_effect", "", false, seconds, id});
}

void RecorderAudio::stopAllEffects() {
    record({"stop_effects", "", false, 0});
    loopingEffects.clear();
}

void RecorderAudio::preloadEffects(const std::vector<std::string>& paths) {
    preloaded = paths;
}

namespace {

const char* const kTag = "audio";
constexpr int kInitialChannels = 16;
// Every source is mixed 12 dB down, so four sounds peaking together stay under full scale
// inside the mixer (whose sum clips); the limiter after it gives the 12 dB back.
constexpr float kHeadroom = 0.25f;

// The mixer's last step, on the audio thread: the limiter is touched by nobody else.
void limitMix(void* limiter, Uint8* stream, int bytes) {
    auto* l = static_cast<PeakLimiter*>(limiter);
    l->process(reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t)) / l->channels());
}

int mixerVolume(float share) {
    return static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Silences stderr while it lives. Probing for a sound device, the audio libraries print
// their own errors for every driver they try; the caller reports the outcome in one line.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Every mixer call takes the sound device's lock, which SDL's mixing thread holds while it
// mixes a buffer: a frame that called the mixer itself would wait up to a buffer's mixing
// time, more when that thread is pre-empted. So once the device is open only the sound
// thread calls the mixer; the other calls put requests in its queue and return at once.
class SdlMixerAudio : public AudioBackend {
public:
    ~SdlMixerAudio() override {
        if (!opened_)
            return;
        {
            // What was asked for still reaches the mixer, then the sound thread ends.
            std::lock_guard lock(requestMutex_);
            closing_ = true;
        }
        requested_.notify_one();
        soundThread_.join();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        work_.notify_all();
        if (worker_.joinable())
            worker_.join();
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_)
            Mix_FreeMusic(music_);
        for (auto& [path, effect] : effects_)
            if (effect.chunk)
                Mix_FreeChunk(effect.chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the device; on failure says why, and the caller decides how to report it.
    bool open(std::string& why) {
        {
            QuietStderr quiet;
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                why = std::string("no audio subsystem: ") + SDL_GetError();
                return false;
            }
        }
        if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
            HD_LOGW(kTag, "no MP3 decoder: %s", Mix_GetError());
        bool opened;
        {
            QuietStderr quiet;
            opened = Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        }
        if (!opened) {
            why = Mix_GetError();
            Mix_Quit();
            // Taking the sound driver down here would hold the start: ALSA's device watcher
            // sleeps a tenth of a second between its looks, and SDL waits for it. The game plays
            // on silently, so the driver stays up until SDL ends with the game.
            return false;
        }
        Mix_AllocateChannels(kInitialChannels);
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        if (format == AUDIO_S16SYS && channels > 0 && channels <= 8) {
            LimiterDef def;
            def.channels = channels;
            def.rate = rate;
            def.makeUp = 1 / kHeadroom;
            limiter_ = std::make_unique<PeakLimiter>(def);
            headroom_ = kHeadroom;
            Mix_SetPostMix(limitMix, limiter_.get());
        } else {
            HD_LOGW(kTag, "the device took format %#x with %d channels: mixed without the limiter",
                    unsigned(format), channels);
        }
        opened_ = true;
        soundThread_ = std::thread([this] { serveRequests(); });
        return true;
    }

    void playMusic(const std::string& path, bool loop) override {
        post([this, path, loop] { startMusic(path, loop); });
    }

    void setMusicVolume(float volume) override {
        post([this, volume] {
            volume_ = volume;
            Mix_VolumeMusic(mixerVolume(volume * headroom_));
        });
    }

    int playEffect(const std::string& path, bool loop, float pitch, float pan,
                   float gain) override {
        if (pitch != 1.0f)
            HD_LOGI(kTag, "pitch %g not supported; %s plays at pitch 1", double(pitch),
                    path.c_str());
        if (knownUndecodable(path))
            return 0;
        int id = nextId_++;
        post([this, path, loop, pan, gain, id] { startEffect(path, loop, pan, gain, id); });
        return id;
    }

    void stopAllEffects() override {
        post([] {
            // Halting takes the device's lock once per channel: only the channels that play
            // are halted.
            for (int channel = 0, n = Mix_AllocateChannels(-1); channel < n; ++channel)
                if (Mix_Playing(channel))
                    Mix_HaltChannel(channel);
        });
    }

    void preloadEffects(const std::vector<std::string>& paths) override {
        post([this, paths] { keepAndDecodeAhead(paths); });
    }

    bool effectDecoded(const std::string& path) override {
        std::lock_guard lock(mutex_);
        auto it = effects_.find(path);
        return it != effects_.end() && it->second.state == State::Done && it->second.chunk;
    }

    void fadeOutEffect(int id, float seconds) override {
        post([this, id, seconds] {
            // A channel is reused once its effect ends, so it is faded only while it still
            // plays the effect with that id.
            for (auto& [channel, started] : channelIds_)
                if (started == id && Mix_Playing(channel))
                    Mix_FadeOutChannel(channel, std::max(1, int(std::lround(seconds * 1000))));
        });
    }

    void settle() override {
        std::unique_lock lock(requestMutex_);
        drained_.wait(lock, [&] { return requests_.empty() && !serving_; });
    }

    // Going to the background waits until the mixer holds still: the system may stop the
    // program right after.
    void pause() override {
        post([] {
            Mix_Pause(-1);
            Mix_PauseMusic();
        });
        settle();
    }

    void resume() override {
        post([] {
            Mix_Resume(-1);
            Mix_ResumeMusic();
        });
    }

private:
    void post(std::function<void()> request) {
        bool first;
        {
            std::lock_guard lock(requestMutex_);
            first = requests_.empty();
            requests_.push_back(std::move(request));
        }
        // The sound thread looks for more requests before it waits, so only the first of a
        // frame's requests needs to wake it.
        if (first)
            requested_.notify_one();
    }

    // The sound thread: runs the requests in the order they were made.
    void serveRequests() {
        std::unique_lock lock(requestMutex_);
        for (;;) {
            requested_.wait(lock, [&] { return closing_ || !requests_.empty(); });
            if (requests_.empty())
                break;
            std::function<void()> request = std::move(requests_.front());
            requests_.pop_front();
            serving_ = true;
            lock.unlock();
            request();
            lock.lock();
            serving_ = false;
            if (requests_.empty())
                drained_.notify_all();
        }
        drained_.notify_all();
        // SDL keeps this thread's last error in storage of its own, which a thread SDL did not
        // start has to give back.
        SDL_TLSCleanup();
    }

    // Whether the effect's file is known not to decode; the first time it is asked for, that
    // is reported.
    bool knownUndecodable(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto it = effects_.find(path);
        if (it == effects_.end() || it->second.state != State::Done || it->second.chunk)
            return false;
        reportUndecodable(path, it->second.whyNot);
        return true;
    }

    // Called with the lock held: a file that does not decode is reported once and not tried
    // again.
    void reportUndecodable(const std::string& path, const std::string& whyNot) {
        if (undecodable_.insert(path).second)
            HD_LOGW(kTag, "cannot load effect %s: %s", path.c_str(), whyNot.c_str());
    }

    void startMusic(const std::string& path, bool loop) {
        // Every request starts the music again, also when the same file is playing.
        Mix_HaltMusic();
        if (!music_ || path != musicPath_) {
            if (music_)
                Mix_FreeMusic(music_);
            music_ = loadMusic(path);
            musicPath_ = music_ ? path : "";
            if (!music_) {
                HD_LOGW(kTag, "cannot load music %s: %s", path.c_str(), Mix_GetError());
                return;
            }
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
            HD_LOGW(kTag, "cannot play music %s: %s", path.c_str(), Mix_GetError());
        Mix_VolumeMusic(mixerVolume(volume_ * headroom_));
    }

    void startEffect(const std::string& path, bool loop, float pan, float gain, int id) {
        Mix_Chunk* chunk = loadChunk(path);
        if (!chunk)
            return;
        int channel = freeChannel();
        // Volume and panning are set before the channel starts so the first samples use them.
        Mix_Volume(channel, mixerVolume(gain * headroom_));
        float p = std::clamp(pan, -1.0f, 1.0f);
        auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
        auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
        Mix_SetPanning(channel, left, right);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            HD_LOGW(kTag, "cannot play effect %s: %s", path.c_str(), Mix_GetError());
            return;
        }
        channelIds_[channel] = id;
    }

    void keepAndDecodeAhead(const std::vector<std::string>& paths) {
        std::set<std::string> wanted(paths.begin(), paths.end());
        {
            std::lock_guard lock(mutex_);
            // What the last scene wanted and this one does not goes, unless it still plays;
            // what still plays goes at a later preload.
            for (auto it = effects_.begin(); it != effects_.end();) {
                Effect& e = it->second;
                // Files that do not decode stay known, so they are not tried again.
                bool idle = (e.state == State::Done && e.chunk) || e.state == State::Queued;
                if (!wanted.count(it->first) && idle && !playing(e.chunk)) {
                    if (e.chunk)
                        Mix_FreeChunk(e.chunk);
                    it = effects_.erase(it);
                } else {
                    ++it;
                }
            }
            queue_.clear();
            for (const std::string& path : paths) {
                Effect& e = effects_[path];
                if (e.state == State::Queued || e.state == State::Idle) {
                    e.state = State::Queued;
                    queue_.push_back(path);
                }
            }
            if (!queue_.empty() && !worker_.joinable())
                worker_ = std::thread([this] { decodeAhead(); });
        }
        work_.notify_one();
    }

    // Music streams from its asset while it plays; the stream closes with it, and the source
    // is kept for as long.
    Mix_Music* loadMusic(const std::string& path) {
        musicSource_ = files::sharedAssetSource();
        SDL_RWops* in = musicSource_->open(path);
        if (!in) {
            Mix_SetError("cannot open %s", path.c_str());
            return nullptr;
        }
        // The name's extension says the type, as it does for music loaded by file name.
        Mix_MusicType type = MUS_NONE;
        if (path.ends_with(".mp3"))
            type = MUS_MP3;
        else if (path.ends_with(".ogg"))
            type = MUS_OGG;
        else if (path.ends_with(".wav"))
            type = MUS_WAV;
        return Mix_LoadMUSType_RW(in, type, 1);
    }

    enum class State { Idle, Queued, Running, Done };
    struct Effect {
        State state = State::Idle;
        Mix_Chunk* chunk = nullptr; // nullptr when Done: the file does not decode
        std::string whyNot;
        long worker = 0; // the thread decoding it, while Running
    };

    // The file is closed here: SDL_mixer 2.6 leaks it when it cannot decode it.
    static Mix_Chunk* decode(const std::string& path, std::string& whyNot) {
        SDL_RWops* file = files::open(path);
        Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
        if (!chunk)
            whyNot = Mix_GetError(); // SDL keeps its last error per thread
        if (file)
            SDL_RWclose(file);
        return chunk;
    }

    // Whether a channel plays the chunk.
    static bool playing(const Mix_Chunk* chunk) {
        if (!chunk)
            return false;
        for (int channel = 0, n = Mix_AllocateChannels(-1); channel < n; ++channel)
            if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk)
                return true;
        return false;
    }

    // The worker: decodes queued effects one at a time, only when the cores are idle.
    void decodeAhead() {
        const long self = currentThreadId();
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (!stopping_ && gate_) {
                lock.unlock();
                gate_->pass();
                lock.lock();
            }
            if (stopping_) {
                // SDL keeps this thread's last error in storage of its own, which a thread SDL
                // did not start has to give back.
                SDL_TLSCleanup();
                return;
            }
            if (queue_.empty())
                continue; // the sound thread took what was queued meanwhile
            std::string path = std::move(queue_.front());
            queue_.pop_front();
            auto it = effects_.find(path);
            if (it == effects_.end() || it->second.state != State::Queued)
                continue;
            decodeHere(path, self, lock);
        }
    }

    // Decodes one effect on the calling thread (`worker` 0: the sound thread) and keeps the
    // result; called and returning with the lock held, which it lets go meanwhile.
    void decodeHere(const std::string& path, long worker, std::unique_lock<std::mutex>& lock) {
        Effect& e = effects_[path];
        e.state = State::Running;
        e.worker = worker;
        lock.unlock();
        if (worker)
            workOnlyWhenIdle();
        std::string whyNot;
        Mix_Chunk* chunk = decode(path, whyNot);
        lock.lock();
        auto it = effects_.find(path);
        if (it == effects_.end() || it->second.state != State::Running ||
            it->second.worker != worker) {
            // The sound thread took the decode over (and may have let the effect go since).
            // Freeing takes the device's lock, never held together with this one.
            lock.unlock();
            if (chunk)
                Mix_FreeChunk(chunk);
            lock.lock();
            return;
        }
        Effect& done = it->second;
        done.chunk = chunk;
        done.whyNot = std::move(whyNot);
        done.state = State::Done;
        decoded_.notify_all();
    }

    // The decoded effect: decoded here if no worker has started on it, else waited for.
    Mix_Chunk* loadChunk(const std::string& path) {
        std::unique_lock lock(mutex_);
        Effect& e = effects_[path];
        if (e.state == State::Idle || e.state == State::Queued ||
            (e.state == State::Running && !runAtNormalPriority(e.worker))) {
            // Not preloaded, or not reached yet, or left to a worker in the idle class that runs
            // only when nothing else wants a core: the sound thread decodes it now.
            decodeHere(path, 0, lock);
        } else if (e.state == State::Running) {
            decoded_.wait(lock, [&] { return effects_[path].state == State::Done; });
        }
        Effect& done = effects_[path];
        if (!done.chunk)
            reportUndecodable(path, done.whyNot);
        return done.chunk;
    }

    // A channel with nothing playing; the mixer gets more channels when all are busy.
    int freeChannel() {
        int channel = Mix_GroupAvailable(-1);
        if (channel >= 0)
            return channel;
        int count = Mix_AllocateChannels(-1);
        Mix_AllocateChannels(count * 2);
        return count;
    }

    Mix_Music* music_ = nullptr;
    std::shared_ptr<AssetSource> musicSource_;
    std::string musicPath_;
    float volume_ = 1;
    // Every effect asked for, by path; the worker reaches it only under the lock, and only
    // the sound thread erases entries (never one that is Running).
    std::map<std::string, Effect> effects_;
    std::deque<std::string> queue_;
    std::mutex mutex_;
    std::condition_variable work_, decoded_;
    std::thread worker_;
    // Held off by a window's frames on few cores (none without an engine).
    FrameGate* gate_ = Engine::currentOrNull() ? &parts().frameGate : nullptr;
    bool stopping_ = false;
    std::set<std::string> undecodable_;    // reported already; under the lock
    std::map<int, int> channelIds_;        // channel -> id of the effect it last started
    std::unique_ptr<PeakLimiter> limiter_; // after the mixer, when the device takes 16 bits
    float headroom_ = 1;
    int nextId_ = 1; // the caller's: ids are given out as effects are asked for
    bool opened_ = false;
    // The requests for the sound thread, and whether it is running one.
    std::deque<std::function<void()>> requests_;
    std::mutex requestMutex_;
    std::condition_variable requested_, drained_;
    std::thread soundThread_;
    bool serving_ = false;
    bool closing_ = false;
};

std::unique_ptr<AudioBackend>& backendSlot() {
    return parts().audio.backend;
}

// The full path of a sound, or nothing (logged once per name) if no asset folder holds it.
std::optional<std::string> resolveSound(const std::string& file) {
    auto path = files::resolve(file);
    if (!path) {
        if (parts().audio.reportedMissing.insert(file).second)
            HD_LOGW("assets", "missing file %s", file.c_str());
    }
    return path;
}

} // namespace

std::unique_ptr<AudioBackend> createSdlMixerAudio(std::string* why) {
    auto audio = std::make_unique<SdlMixerAudio>();
    std::string reason;
    if (!audio->open(reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    return audio;
}

namespace audio {

void setBackend(std::unique_ptr<AudioBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_unique<RecorderAudio>();
}

AudioBackend& backend() {
    return *backendSlot();
}

void playBackgroundMusic(const std::string& file, bool loop) {
    trace::emit("music", {{"file", file}, {"loop", loop}});
    if (auto path = resolveSound(file))
        backend().playMusic(*path, loop);
}

void setBackgroundMusicVolume(float volume) {
    trace::emit("music_volume", {{"volume", volume}});
    backend().setMusicVolume(volume);
}

int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    trace::emit("effect", {{"file", file}, {"loop", loop}});
    auto path = resolveSound(file);
    return path ? backend().playEffect(*path, loop, pitch, pan, gain) : 0;
}

void stopAllEffects() {
    trace::emit("stop_effects");
    backend().stopAllEffects();
}

void preloadEffects(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    for (const std::string& file : files)
        if (auto path = files::resolve(file))
            paths.push_back(*path);
    backend().preloadEffects(paths);
}

void fadeOutEffect(int id, const std::string& file, float seconds) {
    trace::emit("fade_effect", {{"file", file}, {"seconds", seconds}});
    backend().fadeOutEffect(id, seconds);
}

} // namespace audio
} // namespace hd
