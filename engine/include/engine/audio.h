// Audio: one looping background-music channel with a volume and any number of
// overlapping effects. Every request to play is written to the trace. The desktop
// plays through SDL2_mixer on a sound thread of its own, which decodes effects ahead
// of their first play on a worker thread; headless runs and tests use a recorder.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void setMusicVolume(float volume) = 0;
    // Returns an effect id; 0 if it cannot play (known not to decode, or no such file).
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan,
                           float gain) = 0;
    virtual void stopAllEffects() = 0;
    // Decodes the effect files off the main thread so that their first play finds them ready;
    // effects decoded before and not named here may be let go (unless playing).
    virtual void preloadEffects(const std::vector<std::string>& paths) { (void)paths; }
    // Whether an effect is decoded, so that playing it decodes nothing.
    virtual bool effectDecoded(const std::string& path) {
        (void)path;
        return false;
    }
    // The application went to the background: everything that plays holds still.
    virtual void pause() {}
    // It came back: what was held plays on.
    virtual void resume() {}
    // Fades one effect out over `seconds` and stops it; nothing if it has ended already.
    virtual void fadeOutEffect(int id, float seconds) = 0;
    // Waits until every request made so far has reached the sound device.
    virtual void settle() {}
};

// One recorded audio request.
struct AudioCall {
    std::string what; // "music", "volume", "effect", "stop_effects", "fade_effect"
    std::string file;
    bool loop = false;
    float value = 0; // volume, gain for effects, seconds for a fade
    int id = 0;      // the effect's id: the one an effect got, or the one a fade ends
};

// Records requests instead of playing them. A game left running without a sound device
// records for hours, so only the latest calls are kept.
class RecorderAudio : public AudioBackend {
public:
    // The most calls kept: when full, the older half is let go.
    static constexpr std::size_t kMaxCalls = 256;

    void playMusic(const std::string& path, bool loop) override;
    void setMusicVolume(float volume) override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    void preloadEffects(const std::vector<std::string>& paths) override;
    void fadeOutEffect(int id, float seconds) override;
    std::vector<AudioCall> calls;
    // The paths of the latest preload.
    std::vector<std::string> preloaded;
    // Effects started with the loop flag and not stopped since.
    std::vector<std::string> loopingEffects;
    std::string music;
    float musicVolume = 1;

private:
    void record(AudioCall call);
    int nextId_ = 1;
};

// Plays through SDL2_mixer; nullptr if the audio device cannot be opened, and then `why`, if
// given, says why. Requests return at once: a thread of its own hands them to the mixer,
// whose every call waits while the device mixes.
std::unique_ptr<AudioBackend> createSdlMixerAudio(std::string* why = nullptr);

namespace audio {
// Installs the backend (the default is a recorder).
void setBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend& backend();
// Plays a file as background music.
void playBackgroundMusic(const std::string& file, bool loop);
// Sets the background-music volume (0 to 1).
void setBackgroundMusicVolume(float volume);
// Plays a file as an effect; returns its id.
int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
               float gain = 1);
// Stops every effect; the music goes on.
void stopAllEffects();
// Decodes the effect files a scene is about to play ahead, off the main thread; effects it does
// not name may be let go. Files no asset folder holds are left out.
void preloadEffects(const std::vector<std::string>& files);
// Fades one effect (an id playEffect returned, naming its file for the trace) out and stops it.
void fadeOutEffect(int id, const std::string& file, float seconds);
} // namespace audio

} // namespace hd
