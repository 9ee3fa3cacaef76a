#include "app/Music.h"

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/textures.h"

#include <cstdio>
#include <vector>

Music::Music() {
    soundOn = hd::defaultStore().getBool("soundState", true);
    hd::audio::setBackgroundMusicVolume(soundOn ? 1.0f : 0.0f);
}

void Music::playbackGroundMusic(const std::string& file) {
    HD_LOGD("music", "sound is on?? %d", soundOn ? 1 : 0);
    if (soundOn)
        hd::audio::playBackgroundMusic(file, true);
}

void Music::playEffect(const std::string& file, bool loop) {
    if (loop && loopsRefused_) {
        HD_LOGD("music", "not starting the loop %s: the scene is being left", file.c_str());
        return;
    }
    // When a child taps on quickly, the newest line is the one about what they see now, so it
    // speaks at once and the earlier one gives way (a queue would keep every moment's line but
    // make the prompts lag further behind the picture with every quick tap).
    bool spoken = file.find("/speaking/") != std::string::npos;
    if (spoken && voiceId_ != 0)
        hd::audio::fadeOutEffect(voiceId_, voiceFile_, kVoiceFadeSeconds);
    int id = hd::audio::playEffect(file, loop, 1.0f, 0.0f, 1.0f);
    if (spoken) {
        voiceId_ = id;
        voiceFile_ = file;
        voiceStartedAt_ = hd::Director::instance().time();
        voiced_ = true;
    }
}

double Music::secondsSinceVoice() const {
    if (!voiced_)
        return 1e9;
    return hd::Director::instance().time() - voiceStartedAt_;
}

void Music::stopAllEffect() {
    hd::audio::stopAllEffects();
}

void Music::scaleUpDown(hd::Node* node, float t, float up, float rest) {
    node->runAction(hd::repeatForever(hd::easeBounceInOut(hd::sequence(
        hd::delayTime(t), hd::scaleTo(t, up), hd::delayTime(t), hd::scaleTo(t, rest)))));
}

void Music::eyeBlink(hd::Node* node, float hold) {
    node->runAction(hd::repeatForever(
        hd::sequence(hd::fadeIn(0.05), hd::delayTime(hold), hd::fadeOut(0.05), hd::delayTime(5))));
}

void Music::playAnimation(hd::Node* node, int n, const std::string& prefix, float perFrame,
                          int repeats, bool reverse) {
    std::vector<std::string> frames;
    auto name = [&](int number) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s%d.png", prefix.c_str(), number);
        return std::string(buffer);
    };
    if (reverse) {
        for (int i = n - 1; i >= 0; --i)
            frames.push_back(name(i));
    } else {
        for (int i = 1; i < n; ++i)
            frames.push_back(name(i));
    }
    // Every frame is loaded now, so a missing picture shows up when the animation is asked for.
    for (auto& frame : frames)
        hd::textureCache().get(frame);
    node->runAction(hd::animate(std::move(frames), perFrame, repeats));
}

void Music::changeTexture(hd::Sprite* sprite, const std::string& file) {
    sprite->setPicture(file);
}
