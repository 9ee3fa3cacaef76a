// The desktop program as a user starts it from a terminal: --help and --version,
// a bad option, no display at all, and no sound device.
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class DesktopTest : public ::testing::Test {
protected:
    // Runs the game with a shell prefix (environment changes) and arguments. A run that does
    // not end by itself is cut off after a while, so a game that runs on fails instead of hanging.
    Outcome run(const std::string& prefix, const std::string& args) {
        auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        std::string command = prefix;
        command.append(" timeout 20 ")
            .append(HD_GAME_BINARY)
            .append(" --data-dir ")
            .append((dir.path() / "data").string())
            .append(" ")
            .append(args)
            .append(" > ")
            .append(out.string())
            .append(" 2> ")
            .append(err.string());
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }
    std::string script(const std::string& text) {
        auto path = dir.path() / "script.txt";
        std::ofstream(path) << text;
        return path.string();
    }
    hdtest::TempDir dir;
};

} // namespace

TEST_F(DesktopTest, HelpListsEveryOptionOnALineOfItsOwn) {
    Outcome o = run("", "--help");
    EXPECT_EQ(o.status, 0);
    auto lines = linesOf(o.out);
    for (const char* option : {"--fullscreen", "--size WxH", "--headless", "--script FILE",
                               "--trace FILE", "--record FILE", "--data-dir DIR", "--assets DIR",
                               "--feed-url URL", "--help", "--version"}) {
        int found = 0;
        for (auto& line : lines)
            if (line.rfind(std::string("  ") + option + " ", 0) == 0)
                ++found;
        EXPECT_EQ(found, 1) << option << " in\n" << o.out;
    }
    // Every line after the heading is one option with its explanation.
    auto heading = std::find(lines.begin(), lines.end(), "Options:");
    ASSERT_NE(heading, lines.end());
    for (auto it = heading + 1; it != lines.end(); ++it)
        EXPECT_EQ(it->rfind("  --", 0), 0u) << *it;
}

TEST_F(DesktopTest, VersionAndBadOptions) {
    Outcome version = run("", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "helping-day " HD_TEST_VERSION "\n");

    Outcome bad = run("", "--no-such-option");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option --no-such-option"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("--help"), std::string::npos) << bad.err;
}

TEST_F(DesktopTest, WithoutADisplayTheGameSaysSoInOneLineAndFails) {
    // No display of any kind, and no driver named: the game must not fall back to a window that
    // nobody sees.
    Outcome o = run("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER", "");
    EXPECT_EQ(o.status, 1);
    auto lines = linesOf(o.err);
    ASSERT_EQ(lines.size(), 1u) << o.err;
    EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
}

TEST_F(DesktopTest, WithoutASoundDeviceTheGamePlaysOnSilentlyAndSaysSoOnce) {
    auto trace = dir.path() / "trace.jsonl";
    Outcome o = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-device",
                    "--script " + script("wait 1\n") + " --trace " + trace.string());
    EXPECT_EQ(o.status, 0) << o.err;
    int said = 0;
    for (auto& line : linesOf(o.err))
        if (line.find("no sound device") != std::string::npos) {
            ++said;
            EXPECT_NE(line.find("playing on silently"), std::string::npos) << line;
        }
    EXPECT_EQ(said, 1) << o.err;
    // The game went on: the menu's music was asked for and the script ran to its end.
    std::string lines = slurp(trace);
    EXPECT_NE(lines.find("\"type\":\"music\""), std::string::npos);
    EXPECT_NE(lines.find("\"type\":\"end\""), std::string::npos);
}
