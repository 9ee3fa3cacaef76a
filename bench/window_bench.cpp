// The game in a real window, frame by frame as drawn and presented: a whole scripted
// playthrough per game binary, side by side in one run with a bare SDL loop that presents one
// full-screen picture a frame (the floor the machine allows). Every run is its own process,
// started from here, so the first frame after exec is measured too. With no display the bench
// starts itself again under xvfb-run. Pin it to the cores to measure on (taskset -c 0,1 …):
// Xvfb, the game and the bare loop inherit the pinning. Not a Google Benchmark program: its
// figures are whole runs, not repetitions of one function.
//
//   bench_window_bench --script FILE [--game LABEL=BINARY]... [--rounds N] [--bare-seconds S]
//                      [--renderer opengl|software] [--keep DIR]
//
// --renderer names the renderer every run draws with (SDL_RENDER_DRIVER; software draws into
// the window's own pixels). By default it is the one the game picks: software where the machine
// has no graphics device, else the first SDL offers.
// --keep writes every run's frame log (LABEL-ROUND.frames) and stderr to DIR.
// The script is a scenario script (the whole-chain test writes the whole day's); screenshot
// and dump lines are left out, since they would be timed with the frames.
#include "xvfb.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBudgetMs = 1000.0 / 60; // 16.7 ms
const char* const kSwitchNames[] = {"Shopping", "Making food",     "Table cleaning", "Eating",
                                    "Crockery", "Washing",         "Drying, repair", "Cabinet",
                                    "Printing", "Room decorating", "Main menu"};

long long steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

struct Frame {
    long number = 0;
    bool switching = false;
    double tickMs = 0, drawMs = 0;
    long long endMicros = 0;
    double tickCpuMs = -1; // the tick's time on the core; -1 where the log does not say
    double work() const { return tickMs + drawMs; }
};

struct FrameLog {
    std::vector<std::pair<std::string, long long>> startup; // phase, steady µs at its end
    std::vector<Frame> frames;
};

// The lines "# phase end_us" and "frame switching tick_ms draw_ms end_us tick_cpu_ms" that
// HD_FRAME_LOG asks for (logs without the last field are read too).
FrameLog readFrames(const fs::path& path) {
    FrameLog log;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        if (line.starts_with("# ")) {
            std::string hash, phase;
            long long at = 0;
            if (fields >> hash >> phase >> at)
                log.startup.emplace_back(phase, at);
            continue;
        }
        Frame f;
        int switching = 0;
        if (fields >> f.number >> switching >> f.tickMs >> f.drawMs >> f.endMicros) {
            f.switching = switching != 0;
            if (!(fields >> f.tickCpuMs))
                f.tickCpuMs = -1;
            log.frames.push_back(f);
        }
    }
    return log;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// ---- The bare loop (run as a child of the bench) ----

int bareLoop(double seconds, const char* picture, const char* logPath) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 960, 640, SDL_WINDOW_RESIZABLE);
    // The renderer the game's window asks for (the bench names it in SDL_RENDER_DRIVER).
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Surface* pixels = IMG_Load(picture);
    SDL_Texture* texture =
        renderer && pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::FILE* log = std::fopen(logPath, "w");
    // Which OpenGL the renderer got: llvmpipe is Mesa's software rasteriser.
    using GetString = const unsigned char* (*)(unsigned);
    auto glString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = glString && std::strcmp(info.name, "opengl") == 0
                                  ? glString(0x1F01) // GL_RENDERER
                                  : nullptr;
    std::printf("renderer: %s%s%s\n", info.name, gl ? ", " : "",
                gl ? reinterpret_cast<const char*>(gl) : "");
    std::fflush(stdout);
    auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 30));
    auto next = Clock::now();
    auto until =
        next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (long frame = 1; Clock::now() < until; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        auto start = Clock::now();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::fprintf(log, "%ld 0 0 %.3f %lld\n", frame, ms, steadyMicros());
        next += interval;
        if (next < Clock::now())
            next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    std::fclose(log);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(pixels);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// ---- Runs ----

// Starts a program with extra environment variables; its exit status, and in `startMicros`
// the steady clock just before exec.
int runProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const fs::path& errors, long long& startMicros) {
    std::vector<std::string> envText(env);
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : envText)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    startMicros = steadyMicros();
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RunFigures {
    std::string label;
    std::string startup; // "phase ms, …" after exec
    double firstFrameMs = 0;
    std::vector<double> work;
    double maxTick = 0;
    double maxTickCpu = -1; // the most a tick ran on a core: what a tick itself spends
    long ticksOver2 = 0;    // ticks over 2 ms
    double share = 0;       // of frames over the budget
    // Per switch: building frame's work and the worst frame from it to the end of the fade.
    std::vector<std::pair<double, double>> switches;
};

RunFigures figuresOf(const std::string& label, const FrameLog& log, long long startMicros) {
    RunFigures r;
    r.label = label;
    const std::vector<Frame>& frames = log.frames;
    for (const auto& [phase, at] : log.startup) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%s %.0f", r.startup.empty() ? "" : ", ", phase.c_str(),
                      static_cast<double>(at - startMicros) / 1000);
        r.startup += text;
    }
    if (frames.empty())
        return r;
    r.firstFrameMs = static_cast<double>(frames.front().endMicros - startMicros) / 1000;
    long over = 0;
    // The first frame is start-up, measured on its own.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        r.work.push_back(f.work());
        r.maxTick = std::max(r.maxTick, f.tickMs);
        r.maxTickCpu = std::max(r.maxTickCpu, f.tickCpuMs);
        r.ticksOver2 += f.tickMs > 2;
        over += f.work() > kBudgetMs;
        bool starts = f.switching && !frames[i - 1].switching;
        if (starts)
            r.switches.push_back({f.work(), f.work()});
        else if (f.switching && !r.switches.empty())
            r.switches.back().second = std::max(r.switches.back().second, f.work());
    }
    r.share = 100.0 * static_cast<double>(over) / static_cast<double>(r.work.size());
    return r;
}

void printRun(const RunFigures& r) {
    std::printf("%-16s frames %5zu  first frame %6.1f ms  p50 %5.2f  p99 %5.2f  max %5.2f ms  "
                "over 16.7 ms %.2f %%  longest tick %.2f ms\n",
                r.label.c_str(), r.work.size() + 1, r.firstFrameMs, percentile(r.work, 0.5),
                percentile(r.work, 0.99), percentile(r.work, 1.0), r.share, r.maxTick);
    if (r.maxTickCpu >= 0)
        std::printf("%-16s ticks over 2 ms %ld, the most a tick ran on a core %.2f ms\n", "",
                    r.ticksOver2, r.maxTickCpu);
    if (!r.startup.empty())
        std::printf("%-16s start-up after exec (ms): %s, first frame %.0f\n", "", r.startup.c_str(),
                    r.firstFrameMs);
}

std::string scriptWithoutShots(const fs::path& script, const fs::path& dir) {
    std::ifstream in(script);
    if (!in)
        return {};
    fs::path out = dir / "script.txt";
    std::ofstream o(out);
    for (std::string line; std::getline(in, line);) {
        std::string word = line.substr(0, line.find(' '));
        if (word != "screenshot" && word != "dump")
            o << line << '\n';
    }
    return out.string();
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --script FILE [--game LABEL=BINARY]... [--rounds N] "
                 "[--bare-seconds S] [--renderer opengl|software] [--keep DIR]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--bare-loop") == 0)
        return bareLoop(std::atof(argv[2]), argv[3], argv[4]);

    std::string script;
    std::vector<std::pair<std::string, std::string>> games;
    int rounds = 1;
    double bareSeconds = 10;
    std::string keep;
    std::string renderer;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            return usage(argv[0]);
        std::string value = argv[++i];
        if (a == "--script") {
            script = value;
        } else if (a == "--game" && value.find('=') != std::string::npos) {
            games.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
        } else if (a == "--rounds") {
            rounds = std::max(1, std::atoi(value.c_str()));
        } else if (a == "--renderer") {
            renderer = value;
        } else if (a == "--keep") {
            keep = value;
        } else if (a == "--bare-seconds") {
            bareSeconds = std::max(1.0, std::atof(value.c_str()));
        } else {
            return usage(argv[0]);
        }
    }
    if (script.empty())
        return usage(argv[0]);
    if (games.empty())
        games.emplace_back("game", HD_GAME_BINARY);

    // No display: the same command again under a virtual X server.
    if (!rerunUnderXvfbWithoutDisplay(argc, argv, "HD_WINDOW_BENCH_XVFB"))
        return 1;

    fs::path dir =
        !keep.empty() ? fs::path(keep)
                      : fs::temp_directory_path() / ("hd-window-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string shotless = scriptWithoutShots(script, dir);
    if (shotless.empty()) {
        std::fprintf(stderr, "cannot read the script %s\n", script.c_str());
        return 2;
    }
    std::string self = fs::canonical("/proc/self/exe").string();
    std::string picture = std::string(HD_BENCH_ASSET_ROOT) + "scenes/mainMenu/bg.png";
    std::printf("%s, DISPLAY=%s\n", SDL_GetRevision(), std::getenv("DISPLAY"));
    std::fflush(stdout);

    // What the game picks by itself: no graphics device, no OpenGL.
    if (renderer.empty()) {
        std::error_code ec;
        renderer = "software";
        for (const auto& entry : fs::directory_iterator("/dev/dri", ec))
            if (entry.path().filename().string().starts_with("renderD") ||
                entry.path().filename().string().starts_with("card"))
                renderer.clear();
    }
    std::vector<std::string> env{"SDL_AUDIODRIVER=dummy"};
    if (!renderer.empty())
        env.push_back("SDL_RENDER_DRIVER=" + renderer);
    if (renderer == "software")
        env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");

    std::map<std::string, std::vector<RunFigures>> all;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        long long start = 0;
        std::string n = "-" + std::to_string(round);
        fs::path log = dir / ("bare" + n + ".frames");
        if (runProcess({self, "--bare-loop", std::to_string(bareSeconds), picture, log.string()},
                       env, dir / ("bare" + n + ".stderr"), start) != 0)
            std::fprintf(stderr, "the bare loop failed\n");
        all["bare loop"].push_back(figuresOf("bare loop", readFrames(log), start));
        printRun(all["bare loop"].back());
        for (const auto& [label, binary] : games) {
            fs::path frames = dir / (label + n + ".frames");
            fs::path data = dir / (label + "-data");
            fs::remove_all(data);
            int status = runProcess(
                {binary, "--script", shotless, "--data-dir", data.string(), "--size", "960x640"},
                [&] {
                    auto e = env;
                    e.push_back("HD_FRAME_LOG=" + frames.string());
                    return e;
                }(),
                dir / (label + n + ".stderr"), start);
            if (status != 0)
                std::fprintf(stderr, "%s ended with status %d\n", label.c_str(), status);
            all[label].push_back(figuresOf(label, readFrames(frames), start));
            printRun(all[label].back());
        }
    }

    // Every switch's worst frame, round by round, against twice the bare loop's p99.
    std::printf("\nswitches (building frame / worst frame to the fade's end, ms; goal: worst under "
                "twice the bare loop's p99)\n");
    for (int round = 0; round < rounds; ++round) {
        double floor = 2 * percentile(all["bare loop"][static_cast<std::size_t>(round)].work, 0.99);
        std::printf("round %d, twice the bare p99 = %.2f ms\n", round + 1, floor);
        for (const auto& [label, binary] : games) {
            const RunFigures& r = all[label][static_cast<std::size_t>(round)];
            std::printf("  %-14s", label.c_str());
            for (std::size_t i = 0; i < r.switches.size(); ++i)
                std::printf(" %s %.1f/%.1f%s;", i < std::size(kSwitchNames) ? kSwitchNames[i] : "?",
                            r.switches[i].first, r.switches[i].second,
                            r.switches[i].second > floor ? "!" : "");
            std::printf("\n");
        }
    }
    if (keep.empty())
        fs::remove_all(dir);
    return 0;
}
