// The generated asset tree against its manifest (assets/manifest): every listed file
// exists, resolves through the asset root and the six search folders to exactly that
// file, and is a file of its kind. Then the picture sizes the scene layouts rely on:
// touch targets large enough, goods that overlap where one touch takes two, children
// inside their parents, swapped pictures of one size, full-screen pictures.
#include "assetgen/catalog.h"
#include "assetgen/loudness.h"
#include "assetgen/program.h"
#include "assetgen/voices.h"
#include "app/Music.h"
#include "engine/files.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string folder, name, kind, size, recipe, where;
    std::string recipeLine; // the recipe with its parameters
    std::string text;       // the label, or the sentence a spoken line says
    std::string path() const { return folder == "." ? name : folder + "/" + name; }
    // A recipe parameter ("key=value"), empty when absent.
    std::string param(const std::string& key) const {
        std::stringstream ss(recipeLine);
        for (std::string word; ss >> word;)
            if (word.rfind(key + "=", 0) == 0)
                return word.substr(key.size() + 1);
        return "";
    }
};

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<Entry> loadManifest(std::vector<std::string>& problems) {
    fs::path dir = fs::path(HD_TEST_SOURCE_DIR) / ".." / "assets" / "manifest";
    std::vector<fs::path> files;
    for (auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".txt")
            files.push_back(f.path());
    std::sort(files.begin(), files.end());
    std::vector<Entry> out;
    for (auto& f : files) {
        std::ifstream in(f);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::string t = trim(line);
            if (t.empty() || t[0] == '#')
                continue;
            std::vector<std::string> fields;
            std::stringstream ss(t);
            for (std::string part; std::getline(ss, part, '|');)
                fields.push_back(trim(part));
            std::string where = f.filename().string() + ":" + std::to_string(n);
            if (fields.size() < 5) {
                problems.push_back(where + ": malformed line");
                continue;
            }
            out.push_back({fields[0], fields[1], fields[2], fields[3],
                           fields[4].substr(0, fields[4].find(' ')), where, fields[4],
                           fields.size() > 5 ? fields[5] : ""});
        }
    }
    return out;
}

// The translation catalogs and the languages they make.
fs::path poFolder() {
    return fs::path(HD_TEST_SOURCE_DIR) / ".." / "po";
}
std::vector<std::string> languages() {
    std::vector<std::string> problems;
    return hd::assetgen::listedLanguages(poFolder().string(), problems);
}
hd::assetgen::Catalog catalog(const std::string& code) {
    std::vector<std::string> problems;
    return hd::assetgen::readCatalog((poFolder() / (code + ".po")).string(), code, problems);
}
// The entry as a language has it: the same name under the language's own folder.
Entry inLanguage(Entry e, const std::string& code) {
    e.folder = "lang/" + code + (e.folder == "." ? "" : "/" + e.folder);
    e.where += " (" + code + ")";
    return e;
}
// Whether a manifest entry carries words a language translates: a spoken line, or a picture
// with words drawn on it.
bool hasWords(const Entry& e) {
    return !e.text.empty() && (e.kind == "speech" || e.kind == "png");
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += "\n  " + l;
    return s;
}

// Width and height from a PNG's header.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), 24))
        return std::nullopt;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h) + 12, 4) != "IHDR")
        return std::nullopt;
    auto be = [&](int o) {
        return int(h[o]) << 24 | int(h[o + 1]) << 16 | int(h[o + 2]) << 8 | int(h[o + 3]);
    };
    return std::pair{be(16), be(20)};
}

class AssetTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> problems; // reported by ManifestIsWellFormedAndListsEachFileOnce
        entries_ = loadManifest(problems);
    }
    void SetUp() override { hdtest::useGameAssets(); }
    static const std::vector<Entry>& entries() { return entries_; }
    static std::string root() { return hd::files::assetRoot(); }
    // Runs a check on every entry of a kind and fails once, naming every entry that failed.
    static void checkEach(const std::string& kind,
                          const std::function<std::string(const Entry&)>& check) {
        std::vector<std::string> bad;
        int checked = 0;
        for (auto& e : entries()) {
            if (!kind.empty() && e.kind != kind)
                continue;
            ++checked;
            std::string why = check(e);
            if (!why.empty())
                bad.push_back(e.path() + " (" + e.where + "): " + why);
        }
        EXPECT_GT(checked, 0) << "no manifest entries of kind '" << kind << "'";
        EXPECT_TRUE(bad.empty()) << bad.size() << " of " << checked
                                 << " files are wrong:" << joined(bad);
    }

private:
    static inline std::vector<Entry> entries_;
};

TEST_F(AssetTree, ManifestIsWellFormedAndListsEachFileOnce) {
    std::vector<std::string> problems;
    auto list = loadManifest(problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    ASSERT_GT(list.size(), 250u);
    std::map<std::string, std::string> seen;
    const std::vector<std::string> kinds = {"png", "speech", "sound", "music", "plist", "layout"};
    for (auto& e : list) {
        EXPECT_TRUE(seen.emplace(e.path(), e.where).second)
            << e.path() << " listed twice (" << e.where << ")";
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), e.kind), kinds.end())
            << e.where << ": kind " << e.kind;
    }
}

// The template lists every spoken line and pictured word under its path, and nothing the
// manifest has dropped; every language's catalog lists the same, translates all of it and
// passes msgfmt's checks.
TEST_F(AssetTree, EveryCatalogTranslatesEveryLineAndWord) {
    std::vector<std::string> problems;
    auto pot = hd::assetgen::readCatalog((poFolder() / "helping-day.pot").string(), "", problems);
    auto codes = hd::assetgen::listedLanguages(poFolder().string(), problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    EXPECT_GE(codes.size(), 5u);
    std::set<std::pair<std::string, std::string>> wanted;
    for (auto& e : entries())
        if (hasWords(e))
            wanted.insert({e.path(), e.text});
    for (auto& w : wanted)
        EXPECT_TRUE(pot.listed.count(w)) << "the template lacks " << w.first << ": " << w.second;
    for (auto& l : pot.listed)
        EXPECT_TRUE(l.first.empty() || wanted.count(l))
            << "the template has " << l.first << ": \"" << l.second << "\", which no picture or line says";
    for (auto& code : codes) {
        auto c = catalog(code);
        EXPECT_EQ(c.listed, pot.listed) << code << ".po lists other texts than the template";
        for (auto& l : pot.listed)
            EXPECT_TRUE(c.messages.count(l))
                << code << ".po leaves " << l.first << " \"" << l.second << "\" untranslated";
        std::string po = (poFolder() / (code + ".po")).string();
        EXPECT_EQ(hd::assetgen::runProgram({"msgfmt", "--check", "-o", "/dev/null", po}), "");
    }
}

// Every language has its own file for every spoken line, and for every picture whose words
// it says differently, of the English picture's size; the rest falls back to English.
TEST_F(AssetTree, EveryLanguageHasEveryLineAndEveryWord) {
    auto codes = languages();
    ASSERT_FALSE(codes.empty());
    for (auto& code : codes) {
        auto c = catalog(code);
        checkEach("", [&](const Entry& e) -> std::string {
            if (!hasWords(e))
                return "";
            Entry t = inLanguage(e, code);
            std::string path = root() + t.path();
            bool own = e.kind == "speech" || c.find(e.path(), e.text) != e.text;
            if (!own)
                return fs::exists(path) ? "made again though its words stay the same" : "";
            if (!fs::is_regular_file(path))
                return code + " has no file of its own";
            if (e.kind == "png" && pngSize(path) != pngSize(root() + e.path()))
                return code + "'s picture is not the English one's size";
            return "";
        });
    }
}

TEST_F(AssetTree, EveryNameResolvesToItsOwnFile) {
    checkEach("", [](const Entry& e) -> std::string {
        std::string expected = root() + e.path();
        if (!fs::is_regular_file(expected))
            return e.recipe == "authored"
                       ? "authored file is missing (it belongs in assets/" + e.path() + ")"
                       : "not generated";
        auto found = hd::files::resolve(e.name);
        if (!found)
            return "the name does not resolve";
        if (*found != expected)
            return "the name resolves to " + *found + " instead";
        return "";
    });
}

TEST_F(AssetTree, PicturesArePngsOfTheListedSize) {
    checkEach("png", [](const Entry& e) -> std::string {
        auto size = pngSize(root() + e.path());
        if (!size)
            return "not a PNG";
        int w = 0, h = 0;
        std::sscanf(e.size.c_str(), "%dx%d", &w, &h);
        if (size->first != w || size->second != h)
            return "is " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                   ", listed " + e.size;
        SDL_Surface* s = IMG_Load((root() + e.path()).c_str());
        if (!s)
            return std::string("does not decode: ") + IMG_GetError();
        SDL_FreeSurface(s);
        return "";
    });
}

// Where a picture has opaque pixels on its outermost rows and columns: "left", "top", ...
// (the first row in memory is the top), empty when it lies wholly inside.
// A picture as 8-bit RGBA pixels, or null; the caller frees it.
SDL_Surface* rgbaPicture(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return s;
}

std::vector<std::string> opaqueEdges(const std::string& path) {
    std::vector<std::string> edges;
    SDL_Surface* s = rgbaPicture(path);
    if (!s)
        return {"unreadable"};
    auto alphaAt = [&](int x, int y) {
        return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3];
    };
    // Half opaque or more: the soft fringe of a glow fading out at the edge does not count.
    auto opaqueRun = [&](int x0, int y0, int dx, int dy, int n) {
        for (int i = 0; i < n; ++i)
            if (alphaAt(x0 + i * dx, y0 + i * dy) >= 128)
                return true;
        return false;
    };
    if (opaqueRun(0, 0, 0, 1, s->h))
        edges.push_back("left");
    if (opaqueRun(s->w - 1, 0, 0, 1, s->h))
        edges.push_back("right");
    if (opaqueRun(0, 0, 1, 0, s->w))
        edges.push_back("top");
    if (opaqueRun(0, s->h - 1, 1, 0, s->w))
        edges.push_back("bottom");
    SDL_FreeSurface(s);
    return edges;
}

// No figure or object is cut by its own picture's edge. Only pictures that are meant to run
// on past their edge may touch it: those that fill the screen or a part of the room, and
// those marked edge=cut in the manifest (a band, a stream of water), on the edges named.
TEST_F(AssetTree, NothingIsCutByItsPicturesEdge) {
    checkEach("png", [](const Entry& e) -> std::string {
        if (e.size == "960x640")
            return "";
        std::string allowed = e.param("edge");
        std::string bad;
        for (auto& edge : opaqueEdges(root() + e.path()))
            if (allowed != "cut" && allowed.find(edge) == std::string::npos)
                bad += (bad.empty() ? "" : ", ") + edge;
        return bad.empty() ? "" : "cut at its " + bad + " edge";
    });
}

class AudioTree : public AssetTree {
protected:
    void SetUp() override {
        AssetTree::SetUp();
        // Decoding needs an open device, never a real one.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    // Decodes one MP3 as an effect; an error text, empty when it holds at least a tenth of a
    // second.
    static std::string decodes(const Entry& e) {
        std::string path = root() + e.path();
        std::ifstream in(path, std::ios::binary);
        char head[3] = {};
        in.read(head, 3);
        bool id3 = std::string(head, 3) == "ID3";
        bool frame = (static_cast<unsigned char>(head[0]) == 0xff && (head[1] & 0xe0) == 0xe0);
        if (!id3 && !frame)
            return "not an MP3";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk)
            return std::string("does not decode: ") + Mix_GetError();
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        double seconds = double(chunk->alen) / (freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
        Mix_FreeChunk(chunk);
        return seconds < 0.1 ? "decodes to only " + std::to_string(seconds) + " s" : "";
    }
    // The decoded samples of one sound, as the game's mixer gets them (the device is opened
    // 16-bit mono above); empty when it does not decode.
    static std::vector<float> samples(const Entry& e) {
        std::vector<float> out;
        Mix_Chunk* chunk = Mix_LoadWAV((root() + e.path()).c_str());
        if (!chunk)
            return out;
        const auto* s16 = reinterpret_cast<const int16_t*>(chunk->abuf);
        out.reserve(chunk->alen / 2);
        for (Uint32 i = 0; i < chunk->alen / 2; ++i)
            out.push_back(float(s16[i]) / 32768.f);
        Mix_FreeChunk(chunk);
        return out;
    }
    static constexpr int kRate = 22050;
};

TEST_F(AudioTree, EffectsAndSpokenLinesDecode) {
    checkEach("sound", decodes);
    checkEach("speech", decodes);
}

TEST_F(AudioTree, BackgroundMusicLoadsAsMusic) {
    checkEach("music", [](const Entry& e) -> std::string {
        std::string err = decodes(e);
        if (!err.empty())
            return err;
        Mix_Music* music = Mix_LoadMUS((root() + e.path()).c_str());
        if (!music)
            return std::string("does not load as music: ") + Mix_GetError();
        bool mp3 = Mix_GetMusicType(music) == MUS_MP3;
        Mix_FreeMusic(music);
        return mp3 ? "" : "is not MP3 music";
    });
}

// --- The mix: what a small child hears ---

TEST(Loudness, MeasuresASineAndLeavesSilenceOut) {
    const int rate = 22050;
    auto sine = [&](double freq, double amplitude, double seconds) {
        std::vector<float> x(size_t(seconds * rate));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = float(amplitude * std::sin(2 * hd::loudness::kPi * freq * double(i) / rate));
        return x;
    };
    // A full-scale 997 Hz sine reads -3 LUFS; half of it 6 dB less.
    auto half = sine(997, 0.5, 2);
    EXPECT_NEAR(hd::loudness::integrated(half, rate), -9.03, 0.2);
    // Pauses between words hardly make a line quieter: only the blocks across the edge of
    // the sound count at all.
    auto paused = half;
    paused.insert(paused.end(), size_t(3 * rate), 0.f);
    EXPECT_NEAR(hd::loudness::integrated(paused, rate), hd::loudness::integrated(half, rate), 0.5);
    EXPECT_LT(hd::loudness::integrated(std::vector<float>(rate, 0.f), rate), -150);
    // The band level keeps a hum and a whistle out of the speech band.
    double inside = hd::loudness::bandLevel(sine(700, 0.5, 1), rate, 200, 2000);
    EXPECT_LT(hd::loudness::bandLevel(sine(70, 0.5, 1), rate, 200, 2000), inside - 24);
    EXPECT_LT(hd::loudness::bandLevel(sine(4000, 0.5, 1), rate, 200, 2000), inside - 20);
}

// Every spoken line at one loudness, so no prompt is lost: each within a decibel of the
// lines' median.
TEST_F(AudioTree, EverySpokenLineHasTheSameLoudness) {
    std::vector<std::pair<double, std::string>> lines;
    for (auto& e : entries())
        if (e.kind == "speech")
            lines.push_back({hd::loudness::integrated(samples(e), kRate), e.path()});
    ASSERT_GT(lines.size(), 20u);
    std::sort(lines.begin(), lines.end());
    double median = lines[lines.size() / 2].first;
    std::vector<std::string> off;
    for (auto& [lufs, path] : lines)
        if (std::fabs(lufs - median) > 1.0)
            off.push_back(path + ": " + std::to_string(lufs) + " LUFS");
    EXPECT_TRUE(off.empty()) << "the lines' median is " << median << " LUFS" << joined(off);
}

// The same in every language: each line within a decibel of the language's median, which is
// within a decibel of the English lines' median (so the music and the loops stay as far under
// every language's voices), and the music out of the language's speech band.
TEST_F(AudioTree, EveryLanguageSpeaksAtTheVoicesLevel) {
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -200 : v[v.size() / 2];
    };
    std::vector<double> english, musicBand;
    for (auto& e : entries()) {
        if (e.kind == "speech")
            english.push_back(hd::loudness::integrated(samples(e), kRate));
        if (e.kind == "music")
            musicBand.push_back(hd::loudness::bandLevel(samples(e), kRate, 200, 2000));
    }
    ASSERT_FALSE(musicBand.empty());
    double englishMedian = median(english);
    double loudestMusicBand = *std::max_element(musicBand.begin(), musicBand.end());
    for (auto& code : languages()) {
        std::vector<std::pair<double, std::string>> lines;
        std::vector<double> levels, bands;
        for (auto& e : entries())
            if (e.kind == "speech") {
                auto x = samples(inLanguage(e, code));
                EXPECT_FALSE(x.empty()) << code << ": " << e.path() << " does not decode";
                levels.push_back(hd::loudness::integrated(x, kRate));
                bands.push_back(hd::loudness::bandLevel(x, kRate, 200, 2000));
                lines.push_back({levels.back(), e.path()});
            }
        double m = median(levels);
        std::vector<std::string> off;
        for (auto& [lufs, path] : lines)
            if (std::fabs(lufs - m) > 1.0)
                off.push_back(path + ": " + std::to_string(lufs) + " LUFS");
        EXPECT_TRUE(off.empty()) << code << ": the lines' median is " << m << " LUFS" << joined(off);
        EXPECT_NEAR(m, englishMedian, 1.0) << code << "'s lines against the English ones";
        EXPECT_LE(loudestMusicBand, median(bands) - 24)
            << "the music puts " << loudestMusicBand << " dB into " << code << "'s speech band";
    }
}

// A reminder of a waiting child takes a line started that long ago to have ended: in every
// language every line is shorter.
TEST_F(AudioTree, EverySpokenLineEndsWithinTheLongestLinesTime) {
    std::vector<std::string> codes = languages();
    codes.insert(codes.begin(), "");
    for (auto& code : codes)
        for (auto& e : entries())
            if (e.kind == "speech") {
                double seconds = double(samples(code.empty() ? e : inLanguage(e, code)).size()) / kRate;
                EXPECT_LT(seconds, Music::kLongestLineSeconds) << e.path() << " " << code;
            }
}

// What plays under the voices (the music and the effects that loop) stays at least 12 dB
// below them, the music keeps out of the speech band, and the rewards ring out over the
// music.
TEST_F(AudioTree, MusicAndLoopsStayUnderTheVoicesAndRewardsRingOut) {
    std::vector<double> voice, voiceBand;
    for (auto& e : entries())
        if (e.kind == "speech") {
            auto x = samples(e);
            voice.push_back(hd::loudness::integrated(x, kRate));
            voiceBand.push_back(hd::loudness::bandLevel(x, kRate, 200, 2000));
        }
    ASSERT_FALSE(voice.empty());
    std::sort(voice.begin(), voice.end());
    std::sort(voiceBand.begin(), voiceBand.end());
    double speech = voice[voice.size() / 2], speechBand = voiceBand[voiceBand.size() / 2];
    double loudestMusic = -200;
    int loops = 0, rewards = 0;
    for (auto& e : entries()) {
        bool loop = e.kind == "sound" && e.param("mix") == "loop";
        if (e.kind != "music" && !loop)
            continue;
        loops += loop;
        auto x = samples(e);
        double lufs = hd::loudness::integrated(x, kRate);
        EXPECT_LE(lufs, speech - 12)
            << e.path() << " is only " << speech - lufs << " dB under the voices";
        if (e.kind == "music") {
            loudestMusic = std::max(loudestMusic, lufs);
            double band = hd::loudness::bandLevel(x, kRate, 200, 2000);
            EXPECT_LE(band, speechBand - 24)
                << e.path() << " puts " << band << " dB into the speech band, the voices "
                << speechBand;
        }
    }
    EXPECT_GT(loops, 0) << "no effect is marked mix=loop";
    ASSERT_GT(loudestMusic, -150) << "no music";
    for (auto& e : entries()) {
        if (e.kind != "sound" || e.param("mix") != "reward")
            continue;
        ++rewards;
        double lufs = hd::loudness::integrated(samples(e), kRate);
        EXPECT_GE(lufs, loudestMusic + 12) << e.path() << " does not stand out over the music";
        EXPECT_GE(lufs, speech - 3) << e.path() << " is much quieter than the voices";
    }
    EXPECT_GT(rewards, 0) << "no effect is marked mix=reward";
}

// --- The voices: words a small child can make out ---

// The words of a text, lower case, without punctuation ("Let's" stays one word).
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

// Word error rate: the fewest words substituted, left out or put in to turn the heard text
// into the line's, per word of the line.
double wordErrorRate(const std::string& said, const std::string& heard) {
    auto r = words(said), h = words(heard);
    std::vector<size_t> d(h.size() + 1);
    for (size_t j = 0; j <= h.size(); ++j)
        d[j] = j;
    for (size_t i = 1; i <= r.size(); ++i) {
        size_t diagonal = d[0];
        d[0] = i;
        for (size_t j = 1; j <= h.size(); ++j) {
            size_t next = std::min({d[j] + 1, d[j - 1] + 1, diagonal + (r[i - 1] != h[j - 1])});
            diagonal = d[j];
            d[j] = next;
        }
    }
    return r.empty() ? 0 : double(d[h.size()]) / double(r.size());
}

TEST(WordErrorRate, CountsSubstitutionsGapsAndInsertionsPerWordSaid) {
    struct Case {
        const char* said;
        const char* heard;
        double rate;
    };
    // clang-format off
    const Case cases[] = {
        {"Tap the soap bottle.",  "tap the soap bottle", 0},
        {"Let's go shopping!",    "LET'S GO SHOPPING",   0},
        {"Tap the soap bottle.",  "tampa soap bottle",   0.5},   // one changed, one lost
        {"Oh no, what a mess!",   "oh no no what a mess", 0.2},  // one put in
        {"A shiny new floor!",    "",                    1},
        {"Tap the boy.",          "a tap the toy boy",   2.0 / 3},
        {"Tap!",                  "cap it",              2},     // more wrong than said
    };
    // clang-format on
    for (auto& c : cases)
        EXPECT_NEAR(wordErrorRate(c.said, c.heard), c.rate, 1e-9) << c.said << " / " << c.heard;
}

// Writes 16-bit mono samples as a WAV file.
bool writeWav(const std::string& path, const std::vector<float>& x, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(uint32_t(36 + x.size() * 2));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(uint32_t(x.size() * 2));
    for (float v : x)
        u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767))));
    return bool(out);
}

// Every spoken line as an offline recognizer hears it (a child's line lowered back to a grown
// voice first, since the recognizer knows only grown-ups): the words must come through, or a
// four-year-old will not make them out either. A mean word error rate over 0.35 or any line
// over 0.75 fails.
TEST_F(AudioTree, ARecognizerUnderstandsEverySpokenLine) {
    struct Line {
        const Entry* entry;
        std::vector<float> samples;
        std::string heard;
        bool ran = false;
    };
    std::vector<Line> lines;
    for (auto& e : entries())
        if (e.kind == "speech")
            lines.push_back({&e, samples(e), "", false});
    ASSERT_GT(lines.size(), 20u);
    fs::path tmp = fs::temp_directory_path() /
                   ("hd-recognizer-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < lines.size(); i = next++) {
            Line& line = lines[i];
            std::string who = line.entry->param("who").empty() ? "narrator"
                                                               : line.entry->param("who");
            auto voice = hd::assetgen::voices().find(who);
            if (voice == hd::assetgen::voices().end())
                continue;
            std::string base = (tmp / std::to_string(i)).string();
            std::vector<std::string> sox = {"sox", "-D", base + ".wav", "-r", "16000", base + ".16k.wav"};
            if (voice->second.child) {
                sox.push_back("pitch");
                sox.push_back(std::to_string(-voice->second.shiftCents));
            }
            using hd::assetgen::runProgram;
            line.ran = writeWav(base + ".wav", line.samples, kRate) && runProgram(sox).empty() &&
                       runProgram({"pocketsphinx_continuous", "-infile", base + ".16k.wav",
                                   "-logfn", "/dev/null"},
                                  base + ".txt")
                           .empty();
            std::ifstream in(base + ".txt");
            for (std::string part; std::getline(in, part);)
                line.heard += part + " ";
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    fs::remove_all(tmp);

    double sum = 0, worst = 0;
    std::string worstLine;
    std::vector<std::string> report, unclear;
    for (auto& line : lines) {
        ASSERT_TRUE(line.ran) << line.entry->path() << ": sox or pocketsphinx_continuous failed";
        double rate = wordErrorRate(line.entry->text, line.heard);
        sum += rate;
        std::string said = line.entry->path() + ": " + std::to_string(rate).substr(0, 4) +
                           " \"" + line.entry->text + "\" heard as \"" + line.heard + "\"";
        if (rate >= worst) {
            worst = rate;
            worstLine = said;
        }
        report.push_back(said);
        if (rate > 0.75)
            unclear.push_back(said);
    }
    double mean = sum / double(lines.size());
    EXPECT_LE(mean, 0.35) << "the lines' mean word error rate" << joined(report);
    EXPECT_TRUE(unclear.empty()) << "lines the recognizer cannot follow" << joined(unclear);
    std::printf("spoken lines: word error rate %.3f on average over %zu lines; the worst: %s\n",
                mean, lines.size(), worstLine.c_str());
}

TEST_F(AssetTree, ParticleFilesParseAndNameAPicture) {
    checkEach("plist", [](const Entry& e) -> std::string {
        pugi::xml_document doc;
        auto result = doc.load_file((root() + e.path()).c_str());
        if (!result)
            return std::string("invalid XML: ") + result.description();
        pugi::xml_node dict = doc.child("plist").child("dict");
        if (!dict)
            return "no <plist><dict>";
        for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
            std::string k = key.text().get();
            if (k != "texture" && k != "textureFileName")
                continue;
            std::string texture = key.next_sibling().text().get();
            auto found = hd::files::resolve(texture);
            if (!found)
                return "texture " + texture + " does not resolve";
            return pngSize(*found) ? "" : "texture " + texture + " is not a PNG";
        }
        return "names no texture";
    });
}

TEST_F(AssetTree, LayoutFilesHaveARootNodeAndTheirPicturesResolve) {
    checkEach("layout", [](const Entry& e) -> std::string {
        std::ifstream in(root() + e.path());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded())
            return "invalid JSON";
        if (!j.is_object() || !j.contains("root") || !j["root"].is_object() ||
            !j["root"].contains("name"))
            return "no named root node";
        std::vector<std::string> missing;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.contains("picture") && node["picture"].is_string() &&
                !hd::files::resolve(node["picture"].get<std::string>()))
                missing.push_back(node["picture"].get<std::string>());
            if (node.contains("children") && node["children"].is_array())
                for (auto& child : node["children"])
                    walk(child);
        };
        walk(j["root"]);
        return missing.empty() ? "" : "pictures missing:" + joined(missing);
    });
}

// --- Sizes the layouts rely on ---

struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(const Box& o) const {
        return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1;
    }
};

std::pair<int, int> sizeOf(const std::string& name) {
    auto path = hd::files::resolve(name);
    auto size = path ? pngSize(*path) : std::nullopt;
    return size ? *size : std::pair{0, 0};
}

// The picture's rectangle at a position, with the anchor in the middle unless given.
Box boxOf(const std::string& name, double x, double y, double scale = 1, double ax = 0.5,
          double ay = 0.5) {
    auto [w, h] = sizeOf(name);
    return {x - ax * w * scale, y - ay * h * scale, x + (1 - ax) * w * scale,
            y + (1 - ay) * h * scale};
}

TEST_F(AssetTree, TouchTargetsAreLargeEnoughForASmallFinger) {
    const std::vector<std::string> targets = {"back_btn.png",
                                              "next_btn.png",
                                              "home.png",
                                              "mainMenu/play_btn.png",
                                              "Armatures/exit/yes.png",
                                              "Armatures/exit/no.png",
                                              "Shoping/item1.png",
                                              "Shoping/item2.png",
                                              "Shoping/item3.png",
                                              "Shoping/item4.png",
                                              "Shoping/baby.png",
                                              "MakingFood/boiler/plate.png",
                                              "MakingFood/boiler/1.png",
                                              "MakingFood/braed/1.png",
                                              "tableClean/frame-2.png",
                                              "tableClean/btn1.png",
                                              "tableClean/btn2.png",
                                              "tableClean/img_bottle.png",
                                              "tableClean/img_duster.png",
                                              "Eating/1/2.png",
                                              "Eating/2/1.png",
                                              "Eating/glass1.png",
                                              "Eating/tea/2.png",
                                              "Collecting/1.png",
                                              "Collecting/2.png",
                                              "Collecting/3.png",
                                              "Collecting/4.png",
                                              "Collecting/5.png",
                                              "Washing/tItem1.png",
                                              "Washing/tItem2.png",
                                              "Washing/tItem3.png",
                                              "Washing/tItem4.png",
                                              "Washing/tItem5.png",
                                              "Washing/HandItem/hItem1.png",
                                              "Washing/HandItem/hItem2.png",
                                              "Washing/HandItem/hItem3.png",
                                              "Washing/HandItem/hItem4.png",
                                              "Washing/HandItem/hItem5.png",
                                              "Washing/bottle.png",
                                              "Washing/animation/sink.png",
                                              "DryCrocry/basket1.png",
                                              "DryCrocry/fan.png",
                                              "DryCrocry/Item1.png",
                                              "DryCrocry/Item2.png",
                                              "DryCrocry/Item3.png",
                                              "DryCrocry/Item4.png",
                                              "DryCrocry/Item5.png",
                                              "DryCrocry/btn_0.png",
                                              "DryCrocry/btn_1.png",
                                              "DryCrocry/btn_2.png",
                                              "DryCrocry/hamer1.png",
                                              "PuttingCabin/cabinClose.png",
                                              "PuttingCabin/basket1.png",
                                              "PuttingCabin/item5.png",
                                              "PuttingCabin/stair-button.png",
                                              "PuttingCabin/girl.png",
                                              "PuttingCabin/fTray1.png",
                                              "PuttingCabin/fTray2.png",
                                              "PuttingCabin/fTray3.png",
                                              "Printing/btn_0.png",
                                              "Printing/machine.png",
                                              "dress/btn_0.png",
                                              "dress/btn_1.png",
                                              "dress/btn_2.png",
                                              "dress/btn_3.png",
                                              "dress/wall/t1.png",
                                              "dress/floor/t4.png",
                                              "dress/sofa/t2.png",
                                              "dress/table/t3.png"};
    std::vector<std::string> small;
    for (auto& t : targets) {
        auto [w, h] = sizeOf(t);
        if (w < 60 || h < 60)
            small.push_back(t + " is " + std::to_string(w) + "x" + std::to_string(h));
    }
    EXPECT_TRUE(small.empty()) << joined(small);
}

TEST_F(AssetTree, FullScreenPicturesCoverTheDesignArea) {
    for (const char* name :
         {"mainMenu/bg.png", "Shoping/bg.png", "MakingFood/bg.png", "tableClean/bg.png",
          "Eating/bg.png", "Collecting/bg.png", "Washing/bg.png", "DryCrocry/bg.png",
          "PuttingCabin/bg.png", "Printing/bg.png", "dress/bg.png", "promotion/Adloading/bg.png",
          "Armatures/exit/dim.png"})
        EXPECT_EQ(sizeOf(name), (std::pair{960, 640})) << name;
    // The top band: scaled by 9.8 it must span the whole width.
    EXPECT_GE(sizeOf("black.png").first * 9.8, 960);
    // The room's wall and floor options fill the width between them and the skirting.
    for (int n = 1; n <= 4; ++n) {
        Box wall = boxOf("dress/wall/" + std::to_string(n) + ".png", 481, 426);
        Box floor = boxOf("dress/floor/" + std::to_string(n) + ".png", 480, 104);
        EXPECT_LE(wall.y0, floor.y1) << "gap between wall and floor, option " << n;
        EXPECT_LE(floor.x0, 0);
        EXPECT_GE(floor.x1, 960);
        EXPECT_LE(floor.y0, 0);
        EXPECT_GE(wall.y1, 640);
    }
}

TEST_F(AssetTree, GoodsAndCrockeryOverlapWhereOneTouchTakesTwo) {
    struct Pair {
        const char* a;
        double ax, ay;
        const char* b;
        double bx, by;
    };
    for (const Pair& p : std::vector<Pair>{
             {"Shoping/item2.png", 407, 543, "Shoping/item3.png", 410, 476},
             {"Shoping/item3.png", 410, 476, "Shoping/item4.png", 407, 405},
             {"Collecting/2.png", 473, 194, "Collecting/4.png", 476, 141},
         })
        EXPECT_TRUE(boxOf(p.a, p.ax, p.ay).overlaps(boxOf(p.b, p.bx, p.by)))
            << p.a << " and " << p.b;
}

TEST_F(AssetTree, FrameButtonsStayApartWhilePulsing) {
    struct Pair {
        const char* scene;
        double bx, by, nx, ny;
    };
    for (const Pair& p : std::vector<Pair>{{"shopping", 700, 80, 880, 80},
                                           {"making food", 80, 520, 880, 520},
                                           {"table cleaning and eating", 720, 490, 860, 490},
                                           {"collecting and cabinet", 80, 490, 880, 490},
                                           {"drying", 200, 490, 350, 490},
                                           {"printing", 80, 440, 860, 440}})
        EXPECT_FALSE(
            boxOf("back_btn.png", p.bx, p.by, 1.1).overlaps(boxOf("next_btn.png", p.nx, p.ny, 1.1)))
            << p.scene;
    for (int i = 0; i < 3; ++i) {
        const double xs[] = {106, 228, 346, 477};
        EXPECT_FALSE(
            boxOf("dress/btn_" + std::to_string(i) + ".png", xs[i], 74, 1.1)
                .overlaps(boxOf("dress/btn_" + std::to_string(i + 1) + ".png", xs[i + 1], 74, 1.1)))
            << "category buttons " << i << " and " << i + 1;
    }
}

TEST_F(AssetTree, ChildrenLieInsideTheirParents) {
    struct Child {
        const char* parent;
        const char* child;
        double x, y, ax = 0.5, ay = 0.5;
    };
    const std::vector<Child> children = {
        {"mainMenu/girl.png", "mainMenu/girlEyes.png", 72, 365},
        {"mainMenu/text/title.png", "mainMenu/text/hands.png", 111, 302},
        {"Shoping/baby.png", "Shoping/babyEye.png", 91, 339},
        {"Shoping/baby.png", "Shoping/babyArm.png", 94, 198},
        {"Shoping/troly.png", "Shoping/item1.png", 136, 173},
        {"Shoping/troly.png", "Shoping/item2.png", 81, 180},
        {"Shoping/troly.png", "Shoping/item3.png", 127, 161},
        {"Shoping/troly.png", "Shoping/item4.png", 80, 147},
        {"Shoping/troly.png", "Shoping/troly2.png", 136, 160},
        {"MakingFood/baby/baby.png", "MakingFood/baby/1.png", 178, 371},
        {"MakingFood/baby/baby.png", "MakingFood/baby/eye.png", 177, 425},
        {"MakingFood/plate/plate.png", "MakingFood/plate/1.png", 133, 70},
        {"MakingFood/plate/plate.png", "MakingFood/plate/2.png", 122, 70},
        {"MakingFood/plate/plate.png", "MakingFood/plate/3.png", 118, 59},
        {"MakingFood/braed/1.png", "MakingFood/braed/off.png", 115, 50},
        {"MakingFood/boiler/1.png", "MakingFood/boiler/egg.png", 63, 108},
        {"MakingFood/boiler/1.png", "MakingFood/boiler/egg.png", 111, 143},
        {"MakingFood/boiler/1.png", "MakingFood/boiler/egg.png", 158, 107},
        {"MakingFood/boiler/1.png", "MakingFood/boiler/egg.png", 107, 79},
        {"MakingFood/boiler/1.png", "MakingFood/boiler/off.png", 112, 36},
        {"MakingFood/boiler/1.png", "MakingFood/boiler/2.png", 110, 91},
        {"Eating/tea/tea/1.png", "Eating/tea/tea/2.png", 27, 24},
        {"Collecting/baskit/2.png", "Collecting/baskit/3.png", 93, 71},
        {"Collecting/baskit/2.png", "Collecting/baskit/4.png", 93, 71},
        {"Collecting/baskit/2.png", "Collecting/1.png", 92, 71},
        {"Collecting/baskit/2.png", "Collecting/2.png", 110, 68},
        {"Collecting/baskit/2.png", "Collecting/3.png", 92, 71},
        {"Collecting/baskit/2.png", "Collecting/4.png", 92, 71},
        {"Collecting/baskit/2.png", "Collecting/5.png", 92, 53},
        {"Washing/basket1.png", "Washing/basket2.png", 115, 72},
        {"Washing/basket1.png", "Washing/HandItem/hItem1.png", 115, 72},
        {"Washing/basket1.png", "Washing/HandItem/hItem3.png", 115, 72},
        {"DryCrocry/fan.png", "DryCrocry/fanP1.png", 132, 164},
        {"DryCrocry/fan.png", "DryCrocry/fanP2.png", 110, 138},
        {"DryCrocry/fan.png", "DryCrocry/fanP3.png", 110, 136},
        {"DryCrocry/Item2.png", "DryCrocry/drops.png", 50, 45},
        {"DryCrocry/Item4.png", "DryCrocry/drops.png", 55, 38},
        {"PuttingCabin/girl.png", "PuttingCabin/item5.png", 291, 355},
        {"PuttingCabin/girl.png", "PuttingCabin/item4.png", 292, 362},
        {"Printing/machine.png", "Printing/mCover.png", 193, 183},
        {"Printing/machine.png", "Printing/mRedBtn.png", 180, 169},
        {"Printing/machine.png", "Printing/mBlueBtn.png", 212, 169},
        {"Printing/machine.png", "Printing/upn.png", 250, 217},
        {"Printing/machine.png", "Printing/tray1.png", 188, 271},
        {"Printing/machine.png", "Printing/try2.png", 199, 65},
        {"Printing/machine.png", "Printing/tray-handle.png", 26, 183, 0.5, 0},
        {"Printing/machine.png", "Printing/tray-handle.png", 362, 183, 0.5, 0},
        {"dress/grid.png", "dress/wall/t1.png", 80, 414 - 54},
        {"dress/grid.png", "dress/wall/t1.png", 80, 123 - 54},
    };
    for (auto& c : children) {
        auto [w, h] = sizeOf(c.parent);
        Box parent{0, 0, double(w), double(h)};
        EXPECT_TRUE(parent.contains(boxOf(c.child, c.x, c.y, 1, c.ax, c.ay)))
            << c.child << " at (" << c.x << ", " << c.y << ") sticks out of " << c.parent;
    }
}

// Where a step pulses one thing but takes the tap on another (the spoon over the bowl, a dish
// standing in the basket), the pulsing thing lies on the tap's target: nearly all of its drawn
// pixels inside the target's box, so a child who taps what pulses is heard.
TEST_F(AssetTree, PulsingThingsLieOnTheTargetThatTakesTheirTap) {
    struct Placed {
        const char* picture;
        double x, y;
    };
    const Placed dryBasket{"DryCrocry/basket1.png", 157, 158},
        cabinBasket{"PuttingCabin/basket1.png", 822, 173};
    for (auto [pulsing, target] : std::vector<std::pair<Placed, Placed>>{
             {{"Eating/2/spoon.png", 486, 261}, {"Eating/2/1.png", 452, 217}},
             {{"DryCrocry/Item1.png", 157, 158}, dryBasket},
             {{"DryCrocry/Item2.png", 157, 158}, dryBasket},
             {{"DryCrocry/Item5.png", 157, 158}, dryBasket},
             {{"PuttingCabin/item1.png", 819, 198}, cabinBasket},
             {{"PuttingCabin/item2.png", 817, 187}, cabinBasket},
             {{"PuttingCabin/item3.png", 821, 175}, cabinBasket},
             {{"PuttingCabin/item4.png", 811, 164}, cabinBasket},
         }) {
        Box box = boxOf(target.picture, target.x, target.y);
        SDL_Surface* s = rgbaPicture(hd::files::resolve(pulsing.picture).value_or(""));
        ASSERT_NE(s, nullptr) << pulsing.picture;
        int drawn = 0, inside = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                if (static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] < 128)
                    continue;
                ++drawn;
                double dx = pulsing.x - s->w / 2.0 + x + 0.5, dy = pulsing.y + s->h / 2.0 - y - 0.5;
                inside += box.contains(Box{dx, dy, dx, dy}) ? 1 : 0;
            }
        SDL_FreeSurface(s);
        EXPECT_GT(drawn, 0) << pulsing.picture;
        EXPECT_GE(inside, 0.9 * drawn) << pulsing.picture << ": only " << inside << " of its "
                                       << drawn << " drawn pixels lie on " << target.picture;
    }
}

TEST_F(AssetTree, PicturesOneNodeSwapsShareOneSize) {
    const std::vector<std::vector<std::string>> groups = {
        {"MakingFood/boiler/plate.png", "MakingFood/plate/plate.png"},
        {"MakingFood/boiler/off.png", "MakingFood/boiler/on.png"},
        {"MakingFood/braed/off.png", "MakingFood/braed/onn.png"},
        {"MakingFood/baby/1.png", "MakingFood/baby/2.png"},
        {"tableClean/frame-2.png", "tableClean/frame-1.png"},
        {"Eating/2/spoon.png", "Eating/2/spoon1.png"},
        {"Eating/babyLip1.png", "Eating/babyLip2.png"},
        {"Shoping/1.png", "Shoping/2.png"},
        {"Washing/baby/babyArmLeft1.png", "Washing/baby/babyArmLeft2.png"},
        {"dress/wall/1.png", "dress/wall/2.png", "dress/wall/3.png", "dress/wall/4.png"},
        {"dress/floor/1.png", "dress/floor/2.png", "dress/floor/3.png", "dress/floor/4.png"},
        {"dress/sofa/1.png", "dress/sofa/2.png", "dress/sofa/3.png", "dress/sofa/4.png"},
        {"dress/table/1.png", "dress/table/2.png", "dress/table/3.png", "dress/table/4.png"},
    };
    for (auto& g : groups)
        for (auto& name : g)
            EXPECT_EQ(sizeOf(name), sizeOf(g.front())) << name << " differs from " << g.front();
}

TEST_F(AssetTree, TheHeldToolsAndFoodCanReachTheirTargets) {
    // The spray bottle and the duster start just above the table and touch it as soon as
    // they are dragged down; the first food touches the lips well before its centre
    // reaches them, so the bite does not need pixel-precise aim.
    Box table = boxOf("tableClean/table.png", 480, 168);
    for (const char* tool : {"tableClean/img_bottle.png", "tableClean/img_duster.png"})
        EXPECT_TRUE(table.overlaps(boxOf(tool, 480, 300))) << tool;
    Box lips = boxOf("Eating/babyLip1.png", 485, 402);
    EXPECT_TRUE(lips.overlaps(boxOf("Eating/1/2.png", 485, 402 - 50)));
    EXPECT_FALSE(lips.overlaps(boxOf("Eating/1/2.png", 262, 204))) << "the food starts on the lips";
}

} // namespace

namespace {

// A picture placed in the design area: centred on a point, scaled, turned clockwise.
struct Placement {
    const char* picture;
    double x, y;
    double scale = 1;
    double degrees = 0;
};

// The design points of a placed picture's drawn (half opaque or more) pixels.
std::vector<std::pair<double, double>> drawnPoints(const Placement& p) {
    std::vector<std::pair<double, double>> out;
    SDL_Surface* s = rgbaPicture(hd::files::resolve(p.picture).value_or(""));
    if (!s)
        return out;
    double a = p.degrees * hd::loudness::kPi / 180, c = std::cos(a), sn = std::sin(a);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            if (static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] < 128)
                continue;
            double lx = (x + 0.5 - s->w / 2.0) * p.scale, ly = (s->h / 2.0 - y - 0.5) * p.scale;
            out.push_back({p.x + lx * c + ly * sn, p.y - lx * sn + ly * c});
        }
    SDL_FreeSurface(s);
    return out;
}

// Where a character's face lies in the design area: around its pupils (dark pixels with an
// eye's white gleam beside them), a quarter of their span wider each side and their span
// down, over the nose and the mouth.
std::optional<Box> faceOf(const Placement& p) {
    SDL_Surface* s = rgbaPicture(hd::files::resolve(p.picture).value_or(""));
    if (!s)
        return std::nullopt;
    auto at = [&](int x, int y) {
        return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    };
    auto dark = [&](int x, int y) {
        auto* px = at(x, y);
        return px[3] >= 200 && px[0] < 70 && px[1] < 45 && px[2] < 45;
    };
    auto gleam = [&](int x, int y) {
        for (int v = std::max(0, y - 6); v <= std::min(s->h - 1, y + 6); ++v)
            for (int u = std::max(0, x - 6); u <= std::min(s->w - 1, x + 6); ++u) {
                auto* px = at(u, v);
                if (px[3] >= 200 && px[0] > 235 && px[1] > 235 && px[2] > 235)
                    return true;
            }
        return false;
    };
    Box eyes{1e9, 1e9, -1e9, -1e9};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            if (!dark(x, y) || !gleam(x, y))
                continue;
            double dx = p.x + (x + 0.5 - s->w / 2.0) * p.scale;
            double dy = p.y + (s->h / 2.0 - y - 0.5) * p.scale;
            eyes = {std::min(eyes.x0, dx), std::min(eyes.y0, dy), std::max(eyes.x1, dx),
                    std::max(eyes.y1, dy)};
        }
    SDL_FreeSurface(s);
    if (eyes.x0 > eyes.x1)
        return std::nullopt;
    double span = eyes.x1 - eyes.x0;
    return Box{eyes.x0 - span / 4, eyes.y0 - span, eyes.x1 + span / 4, eyes.y1};
}

} // namespace

// The pointing hand asks for a character without hiding who it is: at every place of its bob,
// none of its drawn pixels lies on the character's face.
TEST_F(AssetTree, ThePointingHandNeverCoversAFace) {
    struct Case {
        const char* where;
        Placement hand;
        double bobX, bobY; // how far the hand moves each way
        Placement character;
    };
    // clang-format off
    const Case cases[] = {
        {"Shopping: pay with the boy", {"Shoping/pointing-hand.png", 690, 410, 1, 90}, 15, 0,
         {"Shoping/baby.png", 588, 265}},
    };
    // clang-format on
    for (auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto face = faceOf(c.character);
        ASSERT_TRUE(face) << "no eyes found in " << c.character.picture;
        auto hand = drawnPoints(c.hand);
        ASSERT_FALSE(hand.empty());
        int covered = 0;
        for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0})
            for (auto [x, y] : hand)
                covered += face->contains(Box{x + t * c.bobX, y + t * c.bobY, x + t * c.bobX,
                                              y + t * c.bobY});
        EXPECT_EQ(covered, 0) << "hand pixels on the face (" << face->x0 << ", " << face->y0
                              << ") - (" << face->x1 << ", " << face->y1 << ")";
    }
}

// The frame buttons stand on the scene's background only: no drawn pixel of a thing beside
// them lies under their round face, where the child's finger would take the thing for the
// button or the button for the thing.
TEST_F(AssetTree, FrameButtonsStandClearOfTheThingsBesideThem) {
    struct Case {
        const char* where;
        Placement button; // scaled as far as it pulses
        Placement thing;
    };
    // clang-format off
    const Case cases[] = {
        // The boy stops at (816, 380) with his trolley (at (28, 63) of his 200 x 400 picture).
        {"Shopping: Back and the trolley", {"back_btn.png", 700, 80}, {"Shoping/troly.png", 744, 243}},
        {"Decorating: Home and the sofa", {"home.png", 230, 204, 1.1}, {"dress/sofa/1.png", 110, 232}},
        {"Decorating: Home and sofa 4", {"home.png", 230, 204, 1.1}, {"dress/sofa/4.png", 110, 232}},
    };
    // clang-format on
    for (auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto [w, h] = sizeOf(c.button.picture);
        double r = std::min(w, h) / 2.0 * c.button.scale;
        auto points = drawnPoints(c.thing);
        ASSERT_FALSE(points.empty()) << c.thing.picture;
        int under = 0;
        for (auto [x, y] : points)
            under += std::hypot(x - c.button.x, y - c.button.y) < r;
        EXPECT_EQ(under, 0) << c.thing.picture << " reaches under " << c.button.picture;
    }
}
