// The sound and animation toolkit every scene carries: the stored sound switch,
// background music and effects, and four small animations the scenes share.
#pragma once

#include <string>

namespace hd {
class Node;
class Sprite;
} // namespace hd

class Music {
public:
    // Reads the stored sound switch and sets the music volume from it.
    Music();
    // Stops nothing: sounds outlive the scene that started them.
    virtual ~Music() = default;

    // Loops a file as background music if the sound switch allows it.
    void playbackGroundMusic(const std::string& file);
    // Plays a file as an effect, whatever the sound switch says. A spoken line (a file in a
    // "speaking" folder) first fades out the line this toolkit started before, if it still
    // speaks: one voice at a time.
    void playEffect(const std::string& file, bool loop);
    // How long ago the last spoken line this toolkit started began, in game time; very long
    // before the first.
    double secondsSinceVoice() const;
    // Stops every effect; the background music goes on.
    void stopAllEffect();
    // From now on, looped effects asked for through this toolkit are not started (a scene being
    // left starts no loop); single effects still play.
    void refuseLoopingEffects() { loopsRefused_ = true; }

    // Pulses a node forever: wait t, scale to `up`, wait t, scale to `rest`, bounce-eased as a
    // whole.
    void scaleUpDown(hd::Node* node, float t, float up, float rest);
    // Blinks a closed-eyes overlay forever: shown for about `hold` seconds every five seconds.
    void eyeBlink(hd::Node* node, float hold);
    // Plays the pictures prefix1.png .. prefix(n-1).png (or n-1 down to 0 when reversed) `repeats`
    // times.
    void playAnimation(hd::Node* node, int n, const std::string& prefix, float perFrame,
                       int repeats, bool reverse);
    // Gives a sprite a new picture and its whole rectangle.
    void changeTexture(hd::Sprite* sprite, const std::string& file);

    // Whether background music may play; read from "soundState" at construction.
    bool soundOn = false;

    // Every spoken line is shorter than this, so one started this long ago has ended.
    static constexpr double kLongestLineSeconds = 8;
    // How long an earlier spoken line takes to fade out under a new one.
    static constexpr float kVoiceFadeSeconds = 0.08f;

private:
    bool loopsRefused_ = false;
    int voiceId_ = 0; // the last spoken line started, 0 before the first
    std::string voiceFile_;
    double voiceStartedAt_ = 0;
    bool voiced_ = false; // a spoken line was asked for
};
