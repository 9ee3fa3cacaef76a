// Launch: the order of the launch steps as the trace shows them, the flags a
// stale store brings along, the stored sound switch, the main menu's intro and
// a screenshot of the menu once the intro has settled.
#include "support/scenario_harness.h"

#include "engine/store.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Ends a script by letting the launch's promotion requests finish inside the run, so that
// their handlers do not write to the trace after its end line.
std::string settled(const std::string& script) {
    // The command is appended directly, so the script passed in must end with a line break. "wait
    // 0.1\n" becomes two commands, "wait 0.1" and "idle 2".
    return script + "idle 2\n";
}

// The order matters: the launch-order test walks this list and expects each flag's write to come
// later in the trace than the one before it.
const char* const kLaunchFlags[] = {"downloadBigBanner", "downloadmoreapps", "dDone",
                                    "exitVisible"};

// Position of the first trace line that matches, or -1.
long indexOf(const hdtest::ScenarioRun& run, const std::function<bool(const json&)>& match) {
    for (std::size_t i = 0; i < run.lines.size(); ++i)
        if (match(run.lines[i]))
            return static_cast<long>(i);
    // Since -1 is below every real position, a missing line also fails the "comes later than"
    // comparisons.
    return -1;
}

std::function<bool(const json&)> is(const std::string& type, const std::string& field,
                                    const json& value) {
    // Captures by copy, because the returned function outlives the arguments, which are often
    // temporaries made from string literals.
    return [=](const json& l) {
        // The field is looked up only after contains() has confirmed it: l is const, and
        // operator[] on a const json must not be given a missing key.
        return l.value("type", "") == type && l.contains(field) && l[field] == value;
    };
}

// The `node` lines of one dump, by node name, taken at a game time.
std::map<std::string, json> dumpAt(const hdtest::ScenarioRun& run, double t) {
    std::map<std::string, json> nodes;
    // Times are floating point, so they are compared with a tolerance of a millisecond. If a name
    // occurs twice at that time, the later line replaces the earlier one.
    for (auto& l : run.ofType("node"))
        if (std::abs(l["t"].get<double>() - t) < 0.001)
            nodes[l["name"]] = l;
    return nodes;
}

// Prepares a data directory whose store already holds the given switches, for a run to start from.
// The name must be unique per test, since the directory is wiped and rebuilt on each call.
fs::path seededDataDir(const std::string& name, const std::map<std::string, bool>& values) {
    fs::path dir = fs::current_path() / "scenario-seeded" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    hd::KeyValueStore store;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a path.
    EXPECT_TRUE(store.open((dir / "helping-day.db").string()));
    for (auto& [key, value] : values)
        EXPECT_TRUE(store.setBool(key, value));
    // Closed before the path is handed out, so this handle is no longer on the database when the
    // game is started on it.
    store.close();
    return dir;
}

TEST(Launch, MenuMusicComesBeforeTheFlagsWhichComeBeforePromotionAndTheFirstScene) {
    auto run = hdtest::runScenario("launch-order", settled("wait 0.1\n"));
    ASSERT_EQ(run.status, 0);

    // Two fields besides the frame identify this line, type and method, and the argument is
    // checked separately below, so a wrong argument is reported as such and not as a missing call.
    long showAd = indexOf(run, [](const json& l) {
        return l.value("type", "") == "host" && l.value("method", "") == "showAd";
    });
    long music = indexOf(run, is("music", "file", "sounds/bg.mp3"));
    ASSERT_GE(showAd, 0);
    ASSERT_GE(music, 0);
    EXPECT_EQ(run.lines[showAd]["arg"], 1);
    EXPECT_LT(showAd, music);
    EXPECT_TRUE(run.lines[music]["loop"].get<bool>());
    EXPECT_TRUE(run.first("log", "text", "sound is on?? 1"));

    // Starts at the music line and moves on to each flag's write in turn, so one comparison per
    // flag checks the whole chain. After the loop it holds the position of the last flag's write,
    // which the first request has to follow.
    long previous = music;
    for (const char* flag : kLaunchFlags) {
        SCOPED_TRACE(flag);
        auto writes = run.storeWrites(flag);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0]["value"], false);
        long at = indexOf(run, is("store", "key", flag));
        EXPECT_GT(at, previous) << "flags are written after the music request and in order";
        previous = at;
    }
    long firstRequest = indexOf(run, [](const json& l) { return l.value("type", "") == "http"; });
    long menuEnters = indexOf(run, is("scene", "name", "MainMenu"));
    ASSERT_GE(firstRequest, 0);
    EXPECT_EQ(run.ofType("http").size(), 2u) << "both promotion feeds are requested";
    EXPECT_GT(firstRequest, previous);
    EXPECT_GT(menuEnters, firstRequest);
    EXPECT_EQ(run.lines[menuEnters]["frame"], 0)
        << "the main menu is the first scene, without a transition";
}

// A store left behind by a run that downloaded the promotion pictures and was killed with the
// exit popup open, and whose sound switch is off.
TEST(Launch, StaleFlagsAreClearedAndTheSoundSwitchMutesOnlyTheMusic) {
    // Each flag is seeded with the opposite of what the launch should leave behind, so a flag that
    // is never written stays true and is noticed.
    auto dataDir = seededDataDir("stale-store", {{"downloadBigBanner", true},
                                                 {"downloadmoreapps", true},
                                                 {"dDone", true},
                                                 {"exitVisible", true},
                                                 {"soundState", false}});
    auto run = hdtest::runScenario("launch-stale-store", settled("wait 0.1\n"),
                                   {.dataDir = dataDir.string()});
    ASSERT_EQ(run.status, 0);

    for (const char* flag : kLaunchFlags) {
        auto writes = run.storeWrites(flag);
        ASSERT_EQ(writes.size(), 1u) << flag;
        EXPECT_EQ(writes[0]["frame"], 0) << flag << " is cleared before the first frame";
    }
    hd::KeyValueStore store;
    ASSERT_TRUE(store.open((dataDir / "helping-day.db").string()));
    // The fallback is true, so a key missing from the store fails here as well; only a stored
    // false passes. The sound switch below is read the same way.
    for (const char* flag : kLaunchFlags)
        EXPECT_FALSE(store.getBool(flag, true)) << flag;
    EXPECT_FALSE(store.getBool("soundState", true)) << "the sound switch keeps its stored value";

    EXPECT_TRUE(run.ofType("music").empty());
    auto volumes = run.ofType("music_volume");
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(volumes.empty());
    for (auto& v : volumes)
        EXPECT_EQ(v["volume"], 0.0);
    EXPECT_TRUE(run.first("log", "text", "sound is on?? 0"));
    EXPECT_FALSE(run.first("log", "text", "sound is on?? 1"));
    EXPECT_TRUE(run.first("effect", "file", "sounds/1-main-page/main-page.mp3"))
        << "effects still play";
}

// Counts pixels of a rectangle (design coordinates) that pass a colour test.
int countPixels(SDL_Surface* shot, int left, int bottom, int width, int height,
                const std::function<bool(Uint8, Uint8, Uint8)>& test) {
    // The rectangle is not clipped, so it has to lie inside the picture. Design units and pixels
    // are taken as one to one.
    int count = 0;
    for (int y = bottom; y < bottom + height; ++y)
        for (int x = left; x < left + width; ++x) {
            // In a picture 640 high, design y 0 is row 639 and design y 639 is row 0.
            int row = shot->h - 1 - y; // design y runs up, picture rows run down
            // The pitch is in bytes, and dividing by 4 gives pixels per row. This holds only for
            // surfaces with 32 bits a pixel, so callers convert the picture first.
            Uint32 pixel = static_cast<Uint32*>(shot->pixels)[row * (shot->pitch / 4) + x];
            Uint8 r, g, b;
            SDL_GetRGB(pixel, shot->format, &r, &g, &b);
            count += test(r, g, b) ? 1 : 0;
        }
    return count;
}

TEST(Launch, TheGreetingPlaysAndTheTextSlidesInDuringTheIntro) {
    // The two dumps straddle the moment the intro settles: one at 1.7 s, the other at 1.7 + 0.1 =
    // 1.8 s. The checks below compare the same nodes in both.
    auto run = hdtest::runScenario("launch-intro", settled("wait 1.7\n"
                                                           "dump\n"
                                                           "wait 0.1\n"
                                                           "dump\n"));
    ASSERT_EQ(run.status, 0);

    // The greeting plays the moment the menu is in place.
    auto ready = run.readyFrame("MainMenu");
    ASSERT_TRUE(ready);
    auto greeting = run.first("effect", "file", "sounds/1-main-page/main-page.mp3");
    ASSERT_TRUE(greeting);
    EXPECT_EQ((*greeting)["frame"], *ready);

    auto before = dumpAt(run, 1.7);
    auto after = dumpAt(run, 1.8);
    ASSERT_TRUE(before.count("textLine3") && after.count("textLine3"));
    EXPECT_LT(before["textLine3"]["x"].get<double>(), 240) << "line 3 is still sliding in at 1.7 s";
    struct End {
        const char* node;
        double x, y;
    };
    // Where the lines come to rest. The screenshot test centres its colour rectangles on these
    // same points, so a moved line has to be changed in both places.
    for (const End& e :
         {End{"textLine1", 196, 430}, End{"textLine2", 233, 357}, End{"textLine3", 248, 278}}) {
        SCOPED_TRACE(e.node);
        EXPECT_NEAR(after[e.node]["x"].get<double>(), e.x, 0.01);
        EXPECT_NEAR(after[e.node]["y"].get<double>(), e.y, 0.01);
    }
    for (const char* appears : {"waterDrop", "hintPicture"}) {
        EXPECT_FALSE(before[appears]["visible"].get<bool>()) << appears;
        EXPECT_TRUE(after[appears]["visible"].get<bool>()) << appears;
    }
    // Only the running action is checked in the second dump, not the opacity, as the fade has just
    // begun.
    for (const char* side : {"sidePicture1", "sidePicture2"}) {
        EXPECT_EQ(before[side]["opacity"], 0) << side;
        EXPECT_EQ(after[side]["actions"], 1) << side << " starts fading in";
    }
}

TEST(Launch, ThreeSecondsInTheMenuShowsTheGirlTheThreeLinesAndPlay) {
    const std::string name = "launch-screenshot";
    const fs::path shot = fs::current_path() / "scenario-runs" / name / "main-menu-3s.png";
    auto run = hdtest::runScenario(name, settled("wait 3\nscreenshot " + shot.string() + "\n"));
    ASSERT_EQ(run.status, 0);

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // countPixels reads whole 32-bit pixels, whatever format the file was loaded in.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Released before the result is checked, so a failed conversion does not leak the loaded
    // picture.
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 960);
    EXPECT_EQ(image->h, 640);
    auto dark = [](Uint8 r, Uint8 g, Uint8 b) { return r < 30 && g < 30 && b < 30; };
    // At most a tenth of the picture, 61440 of 614400 pixels, may be nearly black.
    EXPECT_LT(countPixels(image, 0, 0, 960, 640, dark), 960 * 640 / 10)
        << "the menu covers the screen";
    // The three lines' letters in their colours, where the lines came to rest.
    auto red = [](Uint8 r, Uint8 g, Uint8 b) { return r > 200 && g < 120 && b < 110; };
    auto blue = [](Uint8 r, Uint8 g, Uint8 b) { return b > 180 && r < 110 && g > 110 && g < 190; };
    auto green = [](Uint8 r, Uint8 g, Uint8 b) { return g > 140 && r < 120 && b < 120; };
    // Each rectangle is centred on its line's resting point: here x runs from 66 to 326 and y from
    // 405 to 455, 13000 pixels in all, of which more than 1500 must be red.
    EXPECT_GT(countPixels(image, 196 - 130, 430 - 25, 260, 50, red), 1500) << "text line 1";
    EXPECT_GT(countPixels(image, 233 - 150, 357 - 25, 300, 50, blue), 1500) << "text line 2";
    EXPECT_GT(countPixels(image, 248 - 140, 278 - 25, 280, 50, green), 1500) << "text line 3";
    EXPECT_GT(countPixels(image, 301 - 80, 150 - 30, 160, 60, green), 2000) << "the Play button";
    // The girl's pink top at the sink, right of the sign.
    auto pink = [](Uint8 r, Uint8 g, Uint8 b) { return r > 220 && g > 80 && g < 170 && b > 150; };
    EXPECT_GT(countPixels(image, 560, 250, 140, 150, pink), 3000) << "the girl";
    // Reached even when a count is too low, because a failed EXPECT does not leave the test.
    SDL_FreeSurface(image);
}

} // namespace
