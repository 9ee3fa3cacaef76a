// What every chore scene's test does, written once: start the game straight in the scene, learn
// the frame its entry transition finishes on, and play its golden path once for every test of the
// program that reads it. A scene's test file then holds only its cases.
//
// Frames are counted from the scene's `ready` frame R; its entry sequence first advances in R + 1.
// A tap's touch is handled at the start of its frame, before that frame's actions, so a step that
// raises its flag in frame F takes taps from F + 1 on, and a sequence started by a tap in frame F
// advances in F already.
#pragma once

#include "chore_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace chores {

// The ready frame of a scene started straight in it (--start-scene); the clock is virtual, so
// every run reaches it on the same frame. Probed once per program.
inline long readyFrame(const std::string& scene) {
    static std::map<std::string, long> probed;
    auto found = probed.find(scene);
    if (found != probed.end())
        return found->second;
    Script s;
    s.wait(2);
    hdtest::ScenarioOptions o;
    o.extraArgs = {"--start-scene", scene};
    auto probe = hdtest::runScenario(runName(scene + "-probe"), s.text(), o);
    auto frame = probe.readyFrame(scene);
    EXPECT_TRUE(frame) << scene << " never became ready";
    return probed[scene] = frame.value_or(0);
}

// Runs a script in a scene started straight in it.
inline hdtest::ScenarioRun playIn(const std::string& scene, const std::string& name,
                                  const Script& script, hdtest::ScenarioOptions extra = {}) {
    extra.extraArgs.insert(extra.extraArgs.begin(), {"--start-scene", scene});
    return hdtest::runScenario(runName(name), script.text(), extra);
}

class ChoreTest : public ::testing::Test {
protected:
    explicit ChoreTest(std::string scene) : scene_(std::move(scene)) {}

    // The scene's class name.
    const std::string& scene() const { return scene_; }

    // The scene's ready frame.
    long ready() { return readyFrame(scene_); }

    // Runs a script in the scene; fails the test if the scene was not ready on the probed frame.
    hdtest::ScenarioRun play(const std::string& name, const Script& script,
                             hdtest::ScenarioOptions extra = {}) {
        long expected = ready();
        auto run = playIn(scene_, name, script, std::move(extra));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.readyFrame(scene_), expected) << "the script's frames no longer line up";
        return run;
    }

    // The golden path from the ready frame R to the end, with the dumps and screenshots the
    // scene's tests read; written by the scene's test.
    virtual void writeGoldenPath(Script& script, long ready) = 0;

    // The golden path, played once per test program.
    const hdtest::ScenarioRun& golden() {
        static std::map<std::string, hdtest::ScenarioRun> played;
        auto found = played.find(scene_);
        if (found != played.end())
            return found->second;
        Script s;
        writeGoldenPath(s, ready());
        return played[scene_] = play(scene_ + "-golden", s);
    }

    // Where a screenshot of the scene is kept to be looked at: screenshots/<scene>/<label>.png
    // in the test folder.
    std::filesystem::path shotPath(const std::string& label) const {
        auto dir = std::filesystem::current_path() / "screenshots" / scene_;
        std::filesystem::create_directories(dir);
        return dir / (label + ".png");
    }

private:
    std::string scene_;
};

} // namespace chores
