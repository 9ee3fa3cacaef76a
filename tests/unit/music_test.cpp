// The scenes' sound and animation toolkit against a recording audio backend,
// a store of its own and small pictures made on the spot.
#include "app/Music.h"

#include "support/engine_fixture.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/textures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Compares only the tail, so a test can check a recorded path without knowing the temporary folder
// in front of it. The length test comes first because the subtraction is unsigned and would wrap
// for a string shorter than its tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class MusicTest : public hdtest::EngineTest {
protected:
    // Gives each test its own store file, a recording backend, a log sink and one-byte sound
    // files. The sounds have no playable content; the tests look only at which calls were made.
    void SetUp() override {
        EngineTest::SetUp();
        hd::setDefaultStorePath((data.path() / "store.db").string());
        auto recorder = std::make_unique<hd::RecorderAudio>();
        // The raw pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards.
        audio = recorder.get();
        hd::audio::setBackend(std::move(recorder));
        sink = hd::addLogSink([this](hd::LogPriority, std::string_view, std::string_view text) {
            logLines.emplace_back(text);
        });
        for (const char* sound : {"sounds/bg.mp3", "sounds/loop.mp3", "sounds/ding.mp3",
                                  "sounds/a/speaking/one.mp3", "sounds/a/speaking/two.mp3"})
            writeFile(sound);
    }
    // The sink's callback writes into logLines through this, so it is removed before the fixture
    // goes away.
    void TearDown() override {
        hd::removeLogSink(sink);
        EngineTest::TearDown();
    }
    void writeFile(const std::string& name) {
        auto path = assets.path() / name;
        // Names such as sounds/a/speaking/one.mp3 need several folder levels, and ofstream creates
        // none.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    // Returns copies in the order the calls were made, so a result stays valid when later calls
    // are recorded or the list is cleared.
    std::vector<hd::AudioCall> callsOf(const std::string& what) const {
        std::vector<hd::AudioCall> out;
        for (auto& c : audio->calls)
            if (c.what == what)
                out.push_back(c);
        return out;
    }

    hdtest::TempDir data;
    // Not owned: the audio layer holds the recorder, so this is usable only while that backend is
    // installed.
    hd::RecorderAudio* audio = nullptr;
    std::vector<std::string> logLines;
    int sink = 0;
};

// The stored sound switch decides the music volume and whether music starts, never the effects.
TEST_F(MusicTest, StoredSoundSwitchGovernsMusicButNotEffects) {
    struct Case {
        const char* name;
        // An empty optional stands for a key that is not in the store at all, which is a different
        // state from a stored false.
        std::optional<bool> stored;
        float volume;
        bool musicPlays;
        const char* logLine;
    };
    const Case cases[] = {
        {"fresh install", std::nullopt, 1.0f, true, "sound is on?? 1"},
        {"stored on", true, 1.0f, true, "sound is on?? 1"},
        {"stored off", false, 0.0f, false, "sound is on?? 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the key first keeps one row's value from reaching the next.
        hd::defaultStore().remove("soundState");
        if (c.stored)
            hd::defaultStore().setBool("soundState", *c.stored);
        // Cleared before Music is built, because the constructor itself sends the volume call that
        // is counted below.
        audio->calls.clear();
        logLines.clear();

        Music music;
        EXPECT_EQ(music.soundOn, c.musicPlays);
        auto volumes = callsOf("volume");
        // An ASSERT rather than an EXPECT, since the next line indexes the vector.
        ASSERT_EQ(volumes.size(), 1u);
        EXPECT_EQ(volumes[0].value, c.volume);

        music.playbackGroundMusic("sounds/bg.mp3");
        // Compares the whole log, so constructing the toolkit and asking for music must together
        // write exactly this one line.
        EXPECT_EQ(logLines, std::vector<std::string>{c.logLine});
        auto songs = callsOf("music");
        ASSERT_EQ(songs.size(), c.musicPlays ? 1u : 0u);
        if (c.musicPlays) {
            EXPECT_TRUE(endsWith(songs[0].file, "sounds/bg.mp3"));
            EXPECT_TRUE(songs[0].loop);
        }

        music.playEffect("sounds/ding.mp3", false);
        auto effects = callsOf("effect");
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_TRUE(endsWith(effects[0].file, "sounds/ding.mp3"));
        EXPECT_EQ(effects[0].value, 1.0f);
        EXPECT_FALSE(effects[0].loop);
        // On a fresh install the key must still be absent here; writing the default back while
        // reading it would fail this row.
        EXPECT_EQ(hd::defaultStore().contains("soundState"), c.stored.has_value())
            << "the switch is only read";
    }
}

// The toolkit does not filter out a repeated request for the same file: two calls reach the
// backend as two.
TEST_F(MusicTest, MusicIsRequestedAgainOnEveryCall) {
    Music music;
    music.playbackGroundMusic("sounds/bg.mp3");
    music.playbackGroundMusic("sounds/bg.mp3");
    EXPECT_EQ(callsOf("music").size(), 2u);
}

TEST_F(MusicTest, LoopingEffectOutlivesItsOwnerUntilStoppedAndMusicPlaysOn) {
    {
        // The inner scope destroys this toolkit before the next one is made. The loop must survive
        // that, and a different instance must be able to stop it, so stopping works on the
        // backend's effects and not on a list kept by one toolkit.
        Music owner;
        owner.playbackGroundMusic("sounds/bg.mp3");
        owner.playEffect("sounds/loop.mp3", true);
    }
    ASSERT_EQ(audio->loopingEffects.size(), 1u);
    Music next;
    next.stopAllEffect();
    EXPECT_TRUE(audio->loopingEffects.empty());
    EXPECT_TRUE(endsWith(audio->music, "sounds/bg.mp3"));
}

// One voice at a time: a spoken line fades out the line the same toolkit (the same scene)
// started before it; effects neither fade a line nor are faded by one.
TEST_F(MusicTest, ASpokenLineFadesOutTheEarlierLineOfItsSceneAndNothingElse) {
    Music scene;
    scene.playEffect("sounds/a/speaking/one.mp3", false);
    // Taking the id from the last call relies on a play being recorded after any fade it causes.
    // The lines used here lie in a speaking folder, the plain effects directly under sounds.
    int first = audio->calls.back().id;
    scene.playEffect("sounds/ding.mp3", false);
    scene.playEffect("sounds/loop.mp3", true);
    EXPECT_TRUE(callsOf("fade_effect").empty()) << "an effect faded a line";
    scene.playEffect("sounds/a/speaking/two.mp3", false);
    int second = audio->calls.back().id;
    auto fades = callsOf("fade_effect");
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].id, first);
    // For a fade the recorded value is its length in seconds. The bound below keeps two voices
    // from overlapping for more than a tenth of a second.
    EXPECT_FLOAT_EQ(fades[0].value, Music::kVoiceFadeSeconds);
    EXPECT_LE(Music::kVoiceFadeSeconds, 0.1f);
    // The same line again fades itself out first; another scene's toolkit has a line of its own.
    scene.playEffect("sounds/a/speaking/two.mp3", false);
    Music other;
    other.playEffect("sounds/a/speaking/one.mp3", false);
    fades = callsOf("fade_effect");
    // The total is two: line one faded by line two, and line two faded by its own repeat. The play
    // from the other toolkit adds none.
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_EQ(fades[1].id, second);
    EXPECT_EQ(audio->loopingEffects.size(), 1u) << "the loop was faded";
}

TEST_F(MusicTest, ScaleUpDownPulsesOncePerFourStepTimesForever) {
    auto* node = runLayer()->add(std::make_unique<hd::Node>());
    Music music;
    music.scaleUpDown(node, 0.3f, 1.1f, 1.0f);
    // Frame-exact checkpoints of a 1.2 s cycle on the 1/30 s step: rest, peak (end of the
    // first scale, eased), rest again, and the same a cycle later.
    frames(18); // 0.6 s: end of "scale to 1.1"
    EXPECT_NEAR(node->scaleX(), 1.1f, 0.02f);
    frames(18); // 1.2 s: the cycle is over
    EXPECT_NEAR(node->scaleX(), 1.0f, 0.02f);
    frames(18); // 1.8 s
    EXPECT_NEAR(node->scaleX(), 1.1f, 0.02f);
    // 360 frames are 12 s, ten more cycles. The action is still running after them and ends only
    // when it is stopped.
    frames(18 * 20);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(MusicTest, EyeBlinkShowsTheClosedEyesBrieflyEveryFiveSeconds) {
    auto* eyes = runLayer()->add(std::make_unique<hd::Node>());
    Music music;
    // The 0.07 s fade is shorter than the three frames (0.1 s) before the first check, so that
    // check falls in the hold.
    music.eyeBlink(eyes, 0.07f);
    frames(3); // 0.1 s: faded in (already opaque), holding
    EXPECT_EQ(eyes->opacity(), 255);
    frames(3); // 0.2 s: faded out
    EXPECT_EQ(eyes->opacity(), 0);
    // 3 + 3 + 152 = 158 frames, or about 5.27 s, which lands inside the hold of the second cycle.
    frames(152); // 5.27 s: the next cycle has closed the eyes again
    EXPECT_EQ(eyes->opacity(), 255);
}

// Frame numbering: 1 .. n-1 forward, n-1 .. 0 reversed, nothing below n = 2 forward.
TEST_F(MusicTest, PlayAnimationNumbersItsFramesAndEndsOnTheLast) {
    // Pictures 0 to 3 cover both extremes of the table: forward with n = 4 ends on 3, and reversed
    // ends on 0.
    for (int i = 0; i <= 3; ++i)
        hdtest::writePng(assets.path() / ("Eating/babyLip" + std::to_string(i) + ".png"), 8, 8);
    struct Case {
        int n;
        bool reverse;
        // The pictures of a single pass; the expected list below repeats them once per pass.
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {3, false, {"Eating/babyLip1.png", "Eating/babyLip2.png"}},
        {3, true, {"Eating/babyLip2.png", "Eating/babyLip1.png", "Eating/babyLip0.png"}},
        {4, false, {"Eating/babyLip1.png", "Eating/babyLip2.png", "Eating/babyLip3.png"}},
        {1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + (c.reverse ? " reversed" : ""));
        director().reset();
        // Set after the reset so that every row runs on the 1/30 s step that the frame counts
        // assume.
        director().setAnimationInterval(1.0 / 30);
        auto* sprite = runLayer()->add(hd::Sprite::create());
        Music music;
        music.playAnimation(sprite, c.n, "Eating/babyLip", 0.3f, 2, c.reverse);
        std::vector<std::string> seen;
        // At 0.3 s a picture lasts 9 frames. Two passes of up to four pictures, plus 3 spare
        // frames, give 75; the longest row needs 3 * 9 * 2 = 54.
        for (int f = 0; f < 9 * 2 * 4 + 3; ++f) {
            frames(1);
            // Notes a picture only when it changes. Passes are still told apart because each one
            // starts on a different picture from the one it ended on, as in 1, 2, 1, 2.
            if (!sprite->pictureName().empty() &&
                (seen.empty() || seen.back() != sprite->pictureName()))
                seen.push_back(sprite->pictureName());
        }
        std::vector<std::string> expected;
        for (int r = 0; r < 2; ++r)
            expected.insert(expected.end(), c.seen.begin(), c.seen.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    }
}

TEST_F(MusicTest, PlayAnimationTakesTenRepeatsOfTwoFramesInSixSeconds) {
    for (int i = 1; i <= 2; ++i)
        hdtest::writePng(assets.path() / ("Eating/babyLip" + std::to_string(i) + ".png"), 8, 8);
    auto* sprite = runLayer()->add(hd::Sprite::create());
    Music music;
    music.playAnimation(sprite, 3, "Eating/babyLip", 0.3f, 10, false);
    // 10 repeats * 2 pictures * 0.3 s = 6 s, or 180 frames. The action must be alive at 179 and
    // gone by 181, which leaves one frame for rounding.
    frames(179);
    EXPECT_EQ(sprite->numberOfRunningActions(), 1u);
    frames(2);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    // The sprite stays on the last picture when the animation ends.
    EXPECT_EQ(sprite->pictureName(), "Eating/babyLip2.png");
}

TEST_F(MusicTest, ChangeTextureTakesTheWholeNewPictureAndKeepsThePlacement) {
    hdtest::writePng(assets.path() / "small.png", 10, 20);
    hdtest::writePng(assets.path() / "large.png", 40, 30);
    auto sprite = hd::Sprite::create("small.png", {100, 200});
    // Each property gets a value that would show if the texture change put it back to a default.
    sprite->setAnchorPoint({0, 1});
    sprite->setScale(2);
    sprite->setRotation(30);
    Music music;
    music.changeTexture(sprite.get(), "large.png");
    EXPECT_EQ(sprite->pictureName(), "large.png");
    EXPECT_EQ(sprite->contentSize(), (hd::Size{40, 30}));
    // The texture rectangle is checked as well as the size: if it stayed at 10 x 20, only part of
    // the larger picture would be drawn.
    EXPECT_EQ(sprite->textureRect().size, (hd::Size{40, 30}));
    EXPECT_EQ(sprite->position(), (hd::Vec2{100, 200}));
    EXPECT_EQ(sprite->anchorPoint(), (hd::Vec2{0, 1}));
    EXPECT_EQ(sprite->scaleX(), 2);
    EXPECT_EQ(sprite->rotation(), 30);
}

} // namespace
