// The desktop program as a user starts it from a terminal: --help and --version,
// a bad option, no display at all, no sound device, and a display that goes away
// under the running game.
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include "engine/store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

TEST_F(DesktopTest, ScanTakesSecondsAHandCanFollow) {
    for (const char* bad : {"--scan", "--scan 0", "--scan 0.05", "--scan 61", "--scan fast",
                            "--scan 1x", "--scan nan", "--scan ''"}) {
        Outcome o = run("", bad);
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_NE(o.err.find("--scan needs seconds from 0.1 to 60"), std::string::npos)
            << bad << ": " << o.err;
    }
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

namespace {

// Starts a program with arguments and extra environment, its stderr into a file; returns its id.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::filesystem::path& errors) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (const std::string& e : environment)
        putenv(const_cast<char*>(e.c_str()));
    if (FILE* err = std::fopen(errors.c_str(), "w"))
        dup2(fileno(err), 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits for a process to end, at most `seconds`; its wait status, or nothing if it runs on.
std::optional<int> waitFor(pid_t pid, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

} // namespace

// A peer that has gone away fails a write instead of ending the game with a signal: here its
// stderr is a pipe nobody will read (as when the terminal that started it has closed), and the
// game writes log lines from its first moment.
TEST_F(DesktopTest, AStderrNobodyReadsDoesNotEndTheGame) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::string game = script("wait 0.5\n");
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
        putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
        putenv(const_cast<char*>("SDL_AUDIODRIVER=dummy"));
        std::string data = (dir.path() / "data").string();
        execl(HD_GAME_BINARY, HD_GAME_BINARY, "--headless", "--data-dir", data.c_str(), "--script",
              game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    auto status = waitFor(pid, 60);
    if (!status)
        kill(pid, SIGKILL);
    ASSERT_TRUE(status) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// The user logs out, or the X server ends, while the game runs in a window: the game says so in
// one line, puts its store on the disk and ends with status 1, instead of aborting.
TEST_F(DesktopTest, ADisplayThatGoesAwayUnderTheGameEndsItCleanly) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                          "1024x768x24", "-nolisten", "tcp"},
                         {}, dir.path() / "xvfb.txt"); // the pipe stays open across exec
    close(pipeFds[1]);
    // The server writes its display number once it takes connections.
    std::string display;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 20000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(pipeFds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << slurp(dir.path() / "xvfb.txt");

    auto trace = dir.path() / "trace.jsonl";
    auto data = dir.path() / "data";
    // Into the first scene, whose building writes the store, then on and on.
    std::string game = script("wait 0.5\ntap @playButton\nwait 1\ndump @backItem\nwait 60\n");
    pid_t pid = spawn(
        {HD_GAME_BINARY, "--data-dir", data.string(), "--script", game, "--trace", trace.string()},
        {"DISPLAY=:" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
        dir.path() / "err.txt");
    bool running = false;
    for (int i = 0; i < 1000 && !running; ++i) {
        running = slurp(trace).find("\"type\":\"node\"") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    auto status = waitFor(pid, 20);
    if (!status)
        kill(pid, SIGKILL);
    std::string err = slurp(dir.path() / "err.txt");
    ASSERT_TRUE(running) << "the game never reached its first scene: " << err;
    ASSERT_TRUE(status) << "the game ran on without its display";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << err;
    EXPECT_EQ(WEXITSTATUS(*status), 1) << err;
    EXPECT_NE(err.find("the connection to the display was lost"), std::string::npos) << err;
    auto lines = linesOf(slurp(trace));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"type\":\"end\""), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("\"status\":1"), std::string::npos) << lines.back();
    // Closed, not left open: the write-ahead log has gone into the file.
    EXPECT_FALSE(std::filesystem::exists(data / "helping-day.db-wal"));
    hd::KeyValueStore store;
    ASSERT_TRUE(store.open((data / "helping-day.db").string()));
    EXPECT_FALSE(store.getBool("isOnMain", true)) << "Play's write is not in the store";
    EXPECT_TRUE(store.getBool("BigBannerload", false)) << "the first scene's writes are lost";
}
