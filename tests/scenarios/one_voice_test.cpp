// One voice at a time: along every scene's golden path, tapped on as soon as each step allows,
// no two spoken lines sound together for more than a tenth of a second. A line sounds from its
// start for as long as its file lasts, unless a fade (over the fade's seconds) or a stop of every
// effect ends it sooner.
#include "chore_test.h"
#include "golden_paths.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using chores::golden::ChainScene;

// The room: a category and a choice, then the next, each as soon as the panel takes it.
void decorating(chores::Script& s, long r) {
    s.until(r + 5).tap("@categoryButtons[0]").wait(3).tap(hd::Vec2{874, 317}).wait(3);
    s.tap("@categoryButtons[1]").wait(3).tap(hd::Vec2{874, 123}).wait(3);
    s.tap("@categoryButtons[2]").wait(3).tap(hd::Vec2{874, 317}).wait(90);
}

std::vector<ChainScene> scenes() {
    auto all = chores::golden::kChain;
    all.push_back({"GamePlaySceneDressing", decorating});
    return all;
}

// How long a sound file plays, decoded as the game's mixer decodes it.
double secondsOf(const std::string& file) {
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

class OneVoice : public chores::ChoreTest, public ::testing::WithParamInterface<ChainScene> {
protected:
    OneVoice() : ChoreTest(GetParam().name) {}
    void writeGoldenPath(chores::Script& s, long ready) override { GetParam().golden(s, ready); }
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST_P(OneVoice, NoTwoSpokenLinesSoundTogether) {
    struct Line {
        std::string file;
        double from, to;
    };
    std::vector<Line> lines;
    for (auto& l : golden().lines) {
        std::string type = l.value("type", ""), file = l.value("file", "");
        double t = l.value("t", 0.0);
        if (type == "effect" && file.find("/speaking/") != std::string::npos) {
            double seconds = secondsOf(file);
            EXPECT_GT(seconds, 0.2) << file << " does not decode";
            lines.push_back({file, t, t + seconds});
        } else if (type == "fade_effect") {
            for (auto& line : lines)
                if (line.file == file && line.from <= t && line.to > t)
                    line.to = std::min(line.to, t + l.value("seconds", 0.0));
        } else if (type == "stop_effects") {
            for (auto& line : lines)
                line.to = std::min(line.to, std::max(line.from, t));
        }
    }
    EXPECT_FALSE(lines.empty()) << "no spoken line along the golden path";
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            double together = std::min(lines[i].to, lines[j].to) - lines[j].from;
            EXPECT_LE(together, 0.1) << lines[i].file << " (" << lines[i].from << " s) and "
                                     << lines[j].file << " (" << lines[j].from << " s) sound "
                                     << together << " s together";
        }
}

INSTANTIATE_TEST_SUITE_P(Scenes, OneVoice, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<ChainScene>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
