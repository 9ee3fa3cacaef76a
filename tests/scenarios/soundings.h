// When each sound of a run is heard, read from its trace: from its start for as long as its file
// lasts (a loop until it is stopped), cut short by a fade or a stop of every effect. The files
// are decoded as the game's mixer decodes them, with SDL_mixer opened by openMixer.
#pragma once

#include "support/game_fixture.h"
#include "support/scenario_harness.h"

#include "engine/files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace chores {

// Opens SDL_mixer as the sounds are decoded here, for a test suite's whole run.
inline void openMixer() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
}
inline void closeMixer() {
    Mix_CloseAudio();
    SDL_Quit();
}

// How long a sound file plays, decoded as the game's mixer decodes it.
inline double secondsOf(const std::string& file) {
    static std::map<std::string, double> known;
    auto found = known.find(file);
    if (found != known.end())
        return found->second;
    hdtest::useGameAssets();
    auto path = hd::files::resolve(file);
    double seconds = 0;
    if (Mix_Chunk* chunk = path ? Mix_LoadWAV(path->c_str()) : nullptr) {
        seconds = double(chunk->alen) / (22050 * 2);
        Mix_FreeChunk(chunk);
    }
    return known[file] = seconds;
}

// When each effect of a run sounds, from the trace: from its start for as long as its file
// lasts (a loop until it is stopped), cut short by a fade or a stop of every effect.
struct Sounding {
    std::string file;
    double from, to;
    bool spoken() const { return file.find("/speaking/") != std::string::npos; }
};

inline std::vector<Sounding> soundings(const hdtest::ScenarioRun& run) {
    std::vector<Sounding> out;
    for (auto& l : run.lines) {
        std::string type = l.value("type", ""), file = l.value("file", "");
        double t = l.value("t", 0.0);
        if (type == "effect") {
            double seconds = l.value("loop", false) ? 1e9 : secondsOf(file);
            EXPECT_GT(seconds, 0.05) << file << " does not decode";
            out.push_back({file, t, t + seconds});
        } else if (type == "fade_effect") {
            for (auto& s : out)
                if (s.file == file && s.from <= t && s.to > t)
                    s.to = std::min(s.to, t + l.value("seconds", 0.0));
        } else if (type == "stop_effects") {
            for (auto& s : out)
                s.to = std::min(s.to, std::max(s.from, t));
        }
    }
    return out;
}

} // namespace chores
