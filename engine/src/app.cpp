#include "engine/app.h"

#include "background_work.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/net.h"
#include "engine/scenario.h"
#include "engine/store.h"
#include "engine/tasks.h"
#include "engine/textures.h"
#include "engine/trace.h"
#include "engine_parts.h"
#include "memory_use.h"
#include "picture_decoder.h"
#include "platform.h"
#include "script_player.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace hd {
namespace {

using Clock = std::chrono::steady_clock;

// Going to the background also puts the store's queued writes on the disk at once: the
// system may end a program in the background without a word.
constexpr double kBackgroundFlushSeconds = 1;

} // namespace

void setContextAttributes(const ContextAttributes& attributes) {
    parts().run.attributes = attributes;
}
ContextAttributes contextAttributes() {
    return parts().run.attributes;
}

void endProcess(int status) {
    parts().run.exitStatus = status;
    Director::instance().end();
}

namespace {

// "WIDTHxHEIGHT" with nothing around it, each side within what a renderer can make.
bool parseFrameSize(const std::string& text, int& width, int& height) {
    auto side = [](std::string_view digits, int& out) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return ec == std::errc() && end == digits.data() + digits.size() && out >= 1 &&
               out <= kMaxFrameSide;
    };
    std::string_view all = text;
    std::size_t x = all.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !side(all.substr(0, x), w) || !side(all.substr(x + 1), h))
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace

std::string runUsage(const char* program) {
    return std::string("usage: ") + program + " [OPTION]...\n";
}

std::string runOptionsHelp() {
    const EngineDef& def = parts().def;
    std::string size = std::to_string(std::lround(def.designSize.width)) + "x" +
                       std::to_string(std::lround(def.designSize.height));
    // Descriptions start in column 23, where the game's own options put theirs too.
    return "  --fullscreen        start in fullscreen (F11 or Alt+Enter switches)\n"
           "  --size WxH          window size in pixels, each side 1 to 16384 (default " +
           size +
           ")\n"
           "  --headless          no window or sound; a virtual clock, at full speed\n"
           "  --script FILE       follow a scenario script (see the README)\n"
           "  --trace FILE        write what happens as JSON lines\n"
           "  --record FILE       write what the player does as a script for --script\n"
           "  --data-dir DIR      the writable folder (default ~/.local/share/" +
           def.application +
           ")\n"
           "  --assets DIR        the asset root (default: the installed assets)\n"
           "  --feed-url URL      the promotion feed address for this run\n";
}

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, RunOptions o,
                                          std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--script") {
            if (!value(o.script))
                return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.trace))
                return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir))
                return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assets))
                return std::nullopt;
        } else if (a == "--feed-url") {
            if (!value(o.feedUrl))
                return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record))
                return std::nullopt;
        } else if (a == "--size") {
            std::string size;
            if (!value(size))
                return std::nullopt;
            if (!parseFrameSize(size, o.width, o.height)) {
                error = "bad --size " + size +
                        ": give WIDTHxHEIGHT, each a whole number from 1 to " +
                        std::to_string(kMaxFrameSide);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

int runApplication(Application& app, const RunOptions& options) {
    return runApplication([&app] { return &app; }, options);
}

namespace {

// Reads and parses a script file; nothing (logged) on failure.
std::optional<std::vector<ScriptCommand>> readScript(const std::string& file) {
    std::error_code ec;
    std::ifstream in(file);
    if (!in || std::filesystem::is_directory(file, ec)) {
        HD_LOGE("runner", "cannot read script %s: %s", file.c_str(),
                in ? "it is a folder" : std::strerror(errno));
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        HD_LOGE("runner", "cannot read script %s: %s", file.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::string error;
    auto commands = parseScenario(text.str(), error);
    if (!commands)
        HD_LOGE("runner", "%s: %s", file.c_str(), error.c_str());
    return commands;
}

// One run of the frame loop: the application, its platform and its input sources (the
// platform's events, the script player, the recorder), all meeting in the same calls.
class Runner : public PlatformEvents {
public:
    Runner(Application& app, Platform& platform, const RunOptions& options)
        : app_(app), platform_(platform), options_(options), director_(Director::instance()) {}

    std::optional<ScriptPlayer> player;
    std::unique_ptr<ScriptRecorder> recorder;
    double maxFrameMs = 0;

    // Everything the player or the script does goes through these, so a recording sees it all
    // with the frame it is handled in: the next one, also when queued in the background.
    void input(const InputEvent& e) override {
        if (recorder)
            recorder->input(e, director_.frame() + 1);
        director_.queueInput(e);
    }
    void background() override {
        if (inBackground_)
            return;
        inBackground_ = true;
        if (recorder)
            recorder->lifecycle(true, director_.frame() + 1);
        app_.applicationDidEnterBackground();
        audio::backend().pause();
        flushDefaultStore(kBackgroundFlushSeconds);
    }
    void foreground() override {
        if (!inBackground_)
            return;
        inBackground_ = false;
        if (recorder)
            recorder->lifecycle(false, director_.frame() + 1);
        audio::backend().resume();
        app_.applicationWillEnterForeground();
    }
    void lowMemory() override {
        HD_LOGW("runner", "the system is short of memory: decoded pictures are dropped");
        dropDecodedPictures();
    }
    void terminating() override {
        flushDefaultStore(kBackgroundFlushSeconds);
        director_.end();
    }
    void quit() override { director_.end(); }

    // What the end of a run does, for a platform whose display has gone: the recording, the
    // network, the store and the trace end, and nothing that needs the display is touched.
    void endWithoutDisplay(int status) {
        if (recorder)
            recorder->finish(director_.frame());
        shutdownNetworking();
        closeDefaultStore();
        trace::emit(
            "end",
            {{"frames", director_.frame()}, {"max_frame_ms", maxFrameMs}, {"status", status}});
        trace::close();
    }

    // The frame loop.
    void run() {
        while (!director_.hasEnded()) {
            platform_.poll(*this);
            if (director_.hasEnded())
                break;
            bool tick = true;
            if (player && !scriptStep(tick))
                break;
            if (!tick)
                continue;
            double tickMs = timedTick();
            platform_.present(director_, tickMs, lastTickCpuMs_);
        }
    }

private:
    // Runs one frame; returns how long it took in milliseconds, and keeps how long of that it
    // ran on a core in lastTickCpuMs_ (for a window's frame log; headless runs skip the two
    // clock reads, a tenth of their frames' time).
    double timedTick() {
        auto start = Clock::now();
        double cpuStart = options_.headless ? 0 : threadCpuMs();
        director_.tick();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        lastTickCpuMs_ = options_.headless ? 0 : threadCpuMs() - cpuStart;
        maxFrameMs = std::max(maxFrameMs, ms);
        if (memoryPeak_)
            memoryPeak_->sample();
        return ms;
    }
    double lastTickCpuMs_ = 0;

    // Takes the script's next step; false when the script ends (or fails). `tick` says whether
    // the step takes a frame.
    bool scriptStep(bool& tick) {
        std::string error;
        auto step = player->next(error);
        if (!step) {
            if (!error.empty()) {
                HD_LOGE("runner", "%s: %s", options_.script.c_str(), error.c_str());
                parts().run.exitStatus = 2;
            }
            return false;
        }
        for (auto& e : step->events)
            input(e);
        // The same calls the window's minimise and restore make.
        if (step->lifecycle == FrameStep::Lifecycle::Background)
            background();
        else if (step->lifecycle == FrameStep::Lifecycle::Foreground)
            foreground();
        if (!step->screenshot.empty()) {
            RenderBackend& backend = platform_.screenshots();
            director_.draw(backend);
            if (!backend.saveScreenshot(step->screenshot)) {
                HD_LOGE("runner", "%s: line %d: cannot write screenshot %s",
                        options_.script.c_str(), step->line, step->screenshot.c_str());
                parts().run.exitStatus = 2;
                return false;
            }
        }
        if (step->dump)
            dumpNodes(*step->dump);
        if (step->memory)
            traceMemory();
        if (step->idleSeconds >= 0) {
            auto until = Clock::now() + std::chrono::duration<double>(step->idleSeconds);
            auto interval = std::chrono::duration<double>(director_.animationInterval());
            while (isBusy() && Clock::now() < until && !director_.hasEnded()) {
                auto start = Clock::now();
                timedTick();
                std::this_thread::sleep_until(start + interval);
            }
        }
        tick = step->tick;
        return true;
    }

    // The memory line: the use now and the peak at the frames' ends since the last such line.
    // Frames are measured only once a script has asked, so other runs pay nothing for it.
    void traceMemory() {
        if (!memoryPeak_)
            memoryPeak_.emplace();
        // One look gives both, so the peak holds the use given even while other threads
        // allocate and free.
        MemoryUse now = measureMemory();
        MemoryUse peak = memoryPeak_->take(now);
        trace::emit("memory", {{"heap", now.heap},
                               {"resident", now.resident},
                               {"heap_peak", peak.heap},
                               {"resident_peak", peak.resident}});
    }

    Application& app_;
    Platform& platform_;
    const RunOptions& options_;
    Director& director_;
    bool inBackground_ = false;
    std::optional<MemoryPeak> memoryPeak_;
};

} // namespace

int runApplication(const std::function<Application*()>& create, const RunOptions& given) {
    keepLargeBlocksMapped();
    // A peer gone away (the display server, a stderr nobody reads, a server mid-transfer) makes a
    // write fail; the signal it would raise by default ends the game before it can say so.
    std::signal(SIGPIPE, SIG_IGN);
    RunOptions options = given;
    if (options.width <= 0 || options.height <= 0) {
        Size design = parts().def.designSize;
        options.width = static_cast<int>(std::lround(design.width));
        options.height = static_cast<int>(std::lround(design.height));
    }
    parts().run.exitStatus = 0;
    if (!options.assets.empty())
        files::setAssetRoot(options.assets);
    if (!options.dataDir.empty())
        files::setWritablePath(options.dataDir);

    std::optional<std::vector<ScriptCommand>> commands;
    if (!options.script.empty() && !(commands = readScript(options.script)))
        return 2;
    std::unique_ptr<ScriptRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<ScriptRecorder>();
        std::string why;
        if (!recorder->open(options.record, why)) {
            HD_LOGE("runner", "cannot write the recording %s: %s", options.record.c_str(),
                    why.c_str());
            return 2;
        }
    }
    if (std::string why; !options.trace.empty() && !trace::open(options.trace, why)) {
        HD_LOGE("runner", "cannot write trace %s: %s", options.trace.c_str(), why.c_str());
        return 2;
    }
    std::thread::id mainThread = std::this_thread::get_id();
    int sink = addLogSink([mainThread](LogPriority, std::string_view tag, std::string_view text) {
        if (!trace::active())
            return;
        nlohmann::json fields = {{"tag", std::string(tag)}, {"text", std::string(text)}};
        if (std::this_thread::get_id() == mainThread)
            trace::emit("log", fields);
        else
            mainTaskQueue().post([fields] { trace::emit("log", fields); });
    });

    // libcurl's global set-up must happen before any other thread exists.
    initNetworking();
    restartNetworking();
    writeStderrInBackground();
    // Downloads of a run that was killed leave partial files; none can be live before launch.
    removeStalePartialDownloads(files::writablePath());
    std::unique_ptr<Platform> platform =
        options.headless ? createHeadlessPlatform() : createDevicePlatform();
    std::string why;
    if (!platform->start(options, why)) {
        HD_LOGE("runner", "%s", why.c_str());
        removeLogSink(sink);
        trace::close();
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    HD_LOGD("runner", "assets from %s", files::assetRoot().c_str());
    // The scenes after the first find their files and picture sizes in the index.
    files::indexAssets();
    // A window draws every frame, so pictures decode ahead on worker threads; headless runs
    // draw only for screenshots and decode only what a screenshot shows.
    textureCache().setDecodeAhead(!options.headless);

    Director& director = Director::instance();
    Application& app = *create();
    app.initGLContextAttrs();
    platform->reached("audio");
    app.applicationDidFinishLaunching();
    platform->reached("launch");

    std::string title = !options.title.empty() ? options.title
                        : director.view()      ? director.view()->name()
                                               : parts().def.application;
    if (!platform->openWindow(options, title)) {
        parts().run.exitStatus = 1;
        director.end();
    }
    if (director.view())
        director.view()->setFrameSize(platform->frameSize());

    // `idle` waits for the network: requests and downloads whose handlers have not run yet, and
    // the work their handlers left for the next frames (a long feed's later entries).
    setBusyProbe([] { return transfersInFlight() > 0 || mainTaskQueue().pending() > 0; });
    Runner runner(app, *platform, options);
    runner.recorder = std::move(recorder);
    if (commands || options.scriptSource)
        runner.player.emplace(commands ? std::move(*commands) : std::vector<ScriptCommand>{},
                              options.scriptSource);
    parts().run.endWithoutDisplay = [&runner](int status) { runner.endWithoutDisplay(status); };
    runner.run();

    long frames = director.frame();
    if (runner.recorder)
        runner.recorder->finish(frames);
    // Every network worker stops before anything it could post to goes, whatever is in flight.
    shutdownNetworking();
    // Tearing down runs the last queued tasks (log lines from workers among them); the end line
    // stays last.
    director.reset();
    closeDefaultStore();
    int& status = parts().run.exitStatus;
    trace::emit("end",
                {{"frames", frames}, {"max_frame_ms", runner.maxFrameMs}, {"status", status}});
    parts().run.endWithoutDisplay = nullptr;
    platform->stop();
    audio::setBackend(nullptr);
    removeLogSink(sink);
    std::string traceError;
    if (!trace::close(traceError)) {
        HD_LOGE("runner", "cannot write trace %s: %s", options.trace.c_str(), traceError.c_str());
        if (status == 0)
            status = 2;
    }
    finishPictureDecodes();
    textureCache().setDecodeAhead(false);
    IMG_Quit();
    SDL_Quit();
    return status;
}

} // namespace hd
