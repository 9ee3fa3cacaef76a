// Every scene's golden path in every language the game speaks: the same timeline as in
// English (every scene, music, effect, node and store line on the same frame; only the log
// differs), every spoken line is the language's own, and no translated line runs past the
// moment the next line starts unless the English one does too, and then no further than it.
// A translated line fits its moment at its own pace, or needs at most a tenth more: each is
// spoken again here with the generator's voice to know how long it lasts at its own pace.
#include "app/Language.h"
#include "assetgen/audio.h"
#include "assetgen/catalog.h"
#include "assetgen/manifest.h"
#include "chore_test.h"
#include "golden_paths.h"
#include "soundings.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using chores::golden::ChainScene;

struct Case {
    ChainScene scene;
    std::string language;
};
// Names a case in the test's output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.scene.name << " in " << c.language;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (auto& scene : chores::golden::speakingScenes())
        for (auto& code : gameLanguages())
            if (code != "en")
                out.push_back({scene, code});
    return out;
}

// How long a sound plays in a language (its own file, or the English one it falls back to),
// decoded as the game's mixer decodes it; and the file that plays.
struct Heard {
    std::string path;
    double seconds = 0;
};
Heard heard(const std::string& file, const std::string& language) {
    static std::map<std::pair<std::string, std::string>, Heard> known;
    auto key = std::pair{file, language};
    if (auto found = known.find(key); found != known.end())
        return found->second;
    hdtest::useGameAssets();
    hd::files::setOverlay(languageFolder(language));
    auto path = hd::files::resolve(file);
    hd::files::setOverlay("");
    Heard h{path.value_or(""), 0};
    if (Mix_Chunk* chunk = path ? Mix_LoadWAV(path->c_str()) : nullptr) {
        h.seconds = double(chunk->alen) / (22050 * 2);
        Mix_FreeChunk(chunk);
    }
    return known[key] = h;
}

// The most a translated line may be sped up to keep its moment; beyond it the words come too
// fast for a small child, and the translation must be shortened.
constexpr double kFastestPace = 1.10;

// How long a line lasts in a language at its own pace: its catalog's words spoken in its
// character's voice, as the generator speaks them before fitting them to a moment.
double ownPaceSeconds(const std::string& file, const std::string& language) {
    namespace ag = hd::assetgen;
    static std::map<std::pair<std::string, std::string>, double> known;
    static std::vector<ag::Entry> manifest;
    auto key = std::pair{file, language};
    if (auto found = known.find(key); found != known.end())
        return found->second;
    std::string source = std::string(HD_TEST_SOURCE_DIR) + "/..";
    if (manifest.empty()) {
        EXPECT_TRUE(ag::parseManifestFolder(source + "/assets/manifest", manifest).empty());
    }
    std::vector<std::string> problems;
    ag::Catalog catalog = ag::readCatalog(source + "/po/" + language + ".po", language, problems);
    EXPECT_TRUE(problems.empty()) << language << ": " << (problems.empty() ? "" : problems.front());
    auto e = std::find_if(manifest.begin(), manifest.end(),
                          [&](const ag::Entry& m) { return ag::treePath(m) == file; });
    if (e == manifest.end()) {
        ADD_FAILURE() << file << " is not in the manifest";
        return known[key] = 0;
    }
    ag::Entry line = *e;
    line.text = catalog.find(file, e->text);
    line.params["lang"] = language;
    auto tmp = std::filesystem::temp_directory_path() / ("hd-pace-" + std::to_string(getpid()));
    std::filesystem::create_directories(tmp);
    ag::Pcm pcm;
    std::string err = ag::speak(line, pcm, tmp.string());
    std::filesystem::remove_all(tmp);
    EXPECT_EQ(err, "") << file << " in " << language;
    return known[key] = double(pcm.samples.size()) / pcm.rate;
}

class EveryLanguage : public chores::ChoreTest, public ::testing::WithParamInterface<Case> {
protected:
    EveryLanguage() : ChoreTest(GetParam().scene.name) {}
    void writeGoldenPath(chores::Script& s, long ready) override {
        GetParam().scene.golden(s, ready);
    }
    static void SetUpTestSuite() { chores::openMixer(); }
    static void TearDownTestSuite() { chores::closeMixer(); }
};

// The trace without what may differ: the log, and the end's wall-clock figures.
std::vector<std::string> timeline(const hdtest::ScenarioRun& run) {
    std::vector<std::string> out;
    for (auto& l : run.lines) {
        std::string type = l.value("type", "");
        if (type != "log" && type != "end")
            out.push_back(l.dump());
    }
    return out;
}

TEST_P(EveryLanguage, TheGoldenPathKeepsItsTimelineAndEveryLineItsMoment) {
    const std::string& language = GetParam().language;
    chores::Script s;
    GetParam().scene.golden(s, ready());
    hdtest::ScenarioOptions options;
    options.extraArgs = {"--lang", language};
    auto run = play(std::string(GetParam().scene.name) + "-" + language, s, options);
    auto english = timeline(golden()), translated = timeline(run);
    auto [a, b] = std::mismatch(english.begin(), english.end(), translated.begin(), translated.end());
    EXPECT_TRUE(a == english.end() && b == translated.end())
        << "the timelines part at line " << (a - english.begin()) << ":\n  English: "
        << (a == english.end() ? "(end)" : *a) << "\n  " << language << ": "
        << (b == translated.end() ? "(end)" : *b);

    struct Line {
        std::string file;
        double at;
    };
    std::vector<Line> lines;
    double end = 0;
    for (auto& l : run.lines) {
        end = std::max(end, l.value("t", 0.0));
        std::string file = l.value("file", "");
        if (l.value("type", "") == "effect" && file.find("/speaking/") != std::string::npos)
            lines.push_back({file, l.value("t", 0.0)});
    }
    ASSERT_FALSE(lines.empty()) << "no spoken line along the golden path";
    for (size_t i = 0; i < lines.size(); ++i) {
        Heard own = heard(lines[i].file, language), en = heard(lines[i].file, "en");
        EXPECT_NE(own.path, en.path) << lines[i].file << " is not spoken in " << language;
        EXPECT_GT(own.seconds, 0.1) << own.path << " does not decode";
        double next = i + 1 < lines.size() ? lines[i + 1].at : end;
        double room = std::max(next - lines[i].at, en.seconds);
        double natural = ownPaceSeconds(lines[i].file, language);
        EXPECT_LE(natural, room * kFastestPace)
            << own.path << " lasts " << natural << " s at its own pace, " << natural / room
            << " times its room of " << room << " s: shorten it";
        // The file may be sped up only as far as it must, and never past that pace (the
        // encoder's frames add a few hundredths of a second).
        EXPECT_GE(own.seconds, std::min(natural, room) - 0.05)
            << own.path << " plays faster than it needs to fit its room of " << room << " s";
        EXPECT_GE(own.seconds * kFastestPace, natural - 0.05)
            << own.path << " is " << natural / own.seconds << " times its own pace";
        EXPECT_LE(own.seconds, room + 0.1)
            << own.path << " lasts " << own.seconds << " s from " << lines[i].at << " s, but "
            << (i + 1 < lines.size() ? lines[i + 1].file : std::string("the scene's end"))
            << " comes " << next - lines[i].at << " s later (English " << en.seconds << " s)";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryLanguage, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.scene.name) + "_" + info.param.language;
                         });

} // namespace
