// Shared fixture for engine tests. Every test of a program that links this support
// runs on an engine of its own, made before the test and thrown away after it. The
// fixture adds the 1/30 s step, a temporary asset root with small pictures made on
// the spot, and helpers to run frames and capture the trace.
#pragma once

#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hdtest {

// Writes a solid-colour PNG of a size to a path (folders created).
void writePng(const std::filesystem::path& path, int width, int height, uint32_t argb = 0xff3080ff);

// The RGB colour (0xRRGGBB) at a design point of a saved screenshot; a test failure and 0 if
// the file cannot be read.
uint32_t colourInShot(const std::filesystem::path& shot, hd::Vec2 design);

// Draws the current frame with a backend, saves it to `shot` and returns the RGB colour
// (0xRRGGBB) at a design point.
uint32_t drawnColourAt(hd::RenderBackend& backend, const std::filesystem::path& shot,
                       hd::Vec2 design);

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The running test's name, usable as one path component (parameterised names hold '/').
std::string testName();

// Collects log lines for the life of the object and keeps them off stderr meanwhile. Lines may
// come from any thread (network workers log too).
class LogCapture {
public:
    struct Line {
        hd::LogPriority priority;
        std::string tag, text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Every line so far.
    std::vector<Line> lines() const;
    // Warnings so far, each as "tag: text".
    std::vector<std::string> warnings() const;
    // The texts of the lines with a tag, in order.
    std::vector<std::string> texts(std::string_view tag) const;
    // Forgets the lines so far.
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int sink_ = 0;
};

// The definition of every test's engine: the 960 x 640 design area and a neutral name.
hd::EngineDef testEngineDef();
// Replaces the running test's engine with one made from another definition (a fixture that
// needs the game's, say); the new one is thrown away after the test as well.
void replaceEngine(const hd::EngineDef& def);
// Throws the running test's engine away now, while the fixture that used it is still whole.
void endEngine();
// A Java VM and host bridge class that every later test's engine is given.
void setTestJavaVM(void* vm, std::string hostBridgeClass);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a number of frames.
    void frames(int count);
    // A running scene with one layer, returned for adding nodes.
    hd::Layer* runLayer();
    hd::Director& director() { return hd::Director::instance(); }

    TempDir assets;
};

} // namespace hdtest
