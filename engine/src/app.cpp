#include "engine/app.h"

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
#include "picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace hd {
namespace {

using Clock = std::chrono::steady_clock;

// One frame's worth of scripted input, or a command that needs no frame.
struct FrameStep {
    std::vector<InputEvent> events;
    bool tick = true;
    std::string screenshot;
    std::optional<std::string> dump;
    double idleSeconds = -1; // >= 0: real-time frames until the network is quiet
    enum class Lifecycle { None, Background, Foreground } lifecycle = Lifecycle::None;
    int line = 0; // the script line it comes from
};

// Hands out a script's frames one at a time. A command becomes frames only as it runs, so a
// long wait, drag or jump to a stamped frame costs no memory, and its node names are looked
// up when it starts.
class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptCommand> commands, ScriptSource more)
        : commands_(commands.begin(), commands.end()), more_(std::move(more)) {}

    // The next step; an unknown node name fills `error`.
    std::optional<FrameStep> next(std::string& error) {
        for (;;) {
            if (plainFrames_ > 0) {
                --plainFrames_;
                return FrameStep{};
            }
            if (done_ < total_)
                return step(done_++);
            std::optional<ScriptCommand> c;
            if (!commands_.empty()) {
                c = std::move(commands_.front());
                commands_.pop_front();
            } else if (more_) {
                c = more_();
            }
            // A stamped frame runs once no more commands are stamped with it.
            if (open_ && (!c || c->frame != openFrame_ || c->kind == ScriptCommand::Kind::At)) {
                if (c)
                    commands_.push_front(std::move(*c));
                open_ = false;
                return FrameStep{};
            }
            if (!c || (c->frame > 0 && !schedule(*c, error)) || !start(*c, error))
                return std::nullopt;
        }
    }

private:
    bool resolve(const ScriptPoint& p, Vec2& out, std::string& error) {
        if (p.node.empty()) {
            out = p.position;
            return true;
        }
        auto centre = namedNodeCentre(p.node);
        if (!centre) {
            error = "line " + std::to_string(current_.line) + ": no node named '" + p.node + "'";
            return false;
        }
        out = *centre;
        return true;
    }

    // The frames before a stamped command: up to the one before its frame, or for a bare "at"
    // through that frame.
    bool schedule(const ScriptCommand& c, std::string& error) {
        Director& d = Director::instance();
        bool bare = c.kind == ScriptCommand::Kind::At;
        long before = (bare ? c.frame : c.frame - 1) - d.frame();
        std::string where = "line " + std::to_string(c.line) + ": frame " + std::to_string(c.frame);
        if (before < 0) {
            error = where + " has already run";
            return false;
        }
        if (before > 0 && !d.isAnimating()) {
            error = where + " cannot come while the game is in the background";
            return false;
        }
        plainFrames_ = before;
        if (!bare) {
            open_ = true;
            openFrame_ = c.frame;
        }
        return true;
    }

    // Takes up a command: resolves its points and says how many steps it makes.
    bool start(const ScriptCommand& c, std::string& error) {
        using Kind = ScriptCommand::Kind;
        current_ = c;
        done_ = 0;
        total_ = 1;
        switch (c.kind) {
        case Kind::Wait:
            total_ = std::lround(c.seconds / Director::instance().animationInterval());
            return true;
        case Kind::Tap:
            total_ = 2;
            return resolve(c.from, from_, error);
        case Kind::Back:
            total_ = c.argument.empty() ? 2 : 1;
            return true;
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            return resolve(c.from, from_, error);
        case Kind::Cancel:
            return true;
        case Kind::Drag:
            total_ = c.steps + 2L;
            return resolve(c.from, from_, error) && resolve(c.to, to_, error);
        case Kind::Dump:
            if (!c.argument.empty() && !namedNodeCentre(c.argument)) {
                error = "line " + std::to_string(c.line) + ": no node named '" + c.argument + "'";
                return false;
            }
            return true;
        case Kind::At: // its frames were scheduled
            total_ = 0;
            return true;
        case Kind::Idle:
        case Kind::Background:
        case Kind::Foreground:
        case Kind::Screenshot:
            return true;
        }
        return false;
    }

    // One event; a command stamped with a frame takes no frame of its own.
    FrameStep event(InputEvent::Kind kind, Vec2 at, KeyCode key = KeyCode::Other) const {
        FrameStep s;
        s.events.push_back({kind, at, key, current_.finger});
        s.tick = current_.frame == 0;
        return s;
    }

    // Step i of the current command.
    FrameStep step(long i) const {
        using Kind = ScriptCommand::Kind;
        using E = InputEvent::Kind;
        const ScriptCommand& c = current_;
        FrameStep s;
        switch (c.kind) {
        case Kind::Wait:
        case Kind::At:
            break;
        case Kind::Idle:
            s.tick = false;
            s.idleSeconds = c.seconds;
            break;
        case Kind::Tap:
            s = event(i == 0 ? E::TouchDown : E::TouchUp, from_);
            break;
        case Kind::Down:
            s = event(E::TouchDown, from_);
            break;
        case Kind::Move:
            s = event(E::TouchMove, from_);
            break;
        case Kind::Up:
            s = event(E::TouchUp, from_);
            break;
        case Kind::Cancel:
            s = event(E::TouchCancel, {});
            break;
        case Kind::Drag:
            if (i == 0)
                s = event(E::TouchDown, from_);
            else if (i == total_ - 1)
                s = event(E::TouchUp, to_);
            else
                s = event(E::TouchMove, lerp(from_, to_, static_cast<float>(i) / c.steps));
            break;
        case Kind::Back: {
            bool down = c.argument.empty() ? i == 0 : c.argument == "down";
            s = event(down ? E::KeyDown : E::KeyUp, {}, KeyCode::Back);
            break;
        }
        case Kind::Background:
        case Kind::Foreground:
            s.tick = false;
            s.lifecycle = c.kind == Kind::Background ? FrameStep::Lifecycle::Background
                                                     : FrameStep::Lifecycle::Foreground;
            break;
        case Kind::Screenshot:
            s.tick = false;
            s.screenshot = c.argument;
            break;
        case Kind::Dump:
            s.tick = false;
            s.dump = c.argument;
            break;
        }
        s.line = c.line;
        return s;
    }

    std::deque<ScriptCommand> commands_;
    ScriptSource more_;
    ScriptCommand current_;
    Vec2 from_, to_;
    long done_ = 0;
    long total_ = 0;
    long plainFrames_ = 0; // empty frames to run before the current command's own
    bool open_ = false;    // commands stamped with openFrame_ are being gathered
    long openFrame_ = 0;
};

// Going to the background also puts the store's queued writes on the disk at once: the
// system may end a program in the background without a word.
constexpr double kBackgroundFlushSeconds = 1;

// Opens video on a real display. Left to itself SDL falls back to its offscreen driver, whose
// windows nobody sees, so unless the user names a driver only the real ones are tried.
bool startVideo(std::string& why) {
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    if (!named || !*named) {
        // libwayland cannot reach a compositor without a runtime folder (unless the display is
        // an absolute path), and says so on stderr itself when asked to try.
        const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        bool waylandReachable = (runtime && *runtime) || (wayland && wayland[0] == '/');
        std::string drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            std::string d = SDL_GetVideoDriver(i);
            if (d == "offscreen" || d == "dummy" || d == "evdev" ||
                (d == "wayland" && !waylandReachable))
                continue;
            drivers += (drivers.empty() ? "" : ",") + d;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    why = named && *named
              ? std::string("cannot start the ") + named + " video driver: " + SDL_GetError()
              : "no display to open a window on (is DISPLAY or WAYLAND_DISPLAY "
                "set?); --headless runs without one";
    return false;
}

// The status a game ends with when its display goes away under it.
constexpr int kDisplayLostStatus = 1;
// Ends the run in progress without touching the display: set while a windowed run's engine is up.
std::function<void()> g_endWithoutDisplay;

// Xlib's handler for a lost connection to the X server (the user logging out, the server ending).
// Xlib's own ends the process with exit() from inside the call that failed, which runs every
// destructor under the running frame loop and crashes; this one puts the store on the disk and
// ends at once. It must not return: Xlib would end the process itself.
int onDisplayLost(void*) {
    HD_LOGE("runner", "the connection to the display was lost; the game ends");
    if (g_endWithoutDisplay) {
        g_endWithoutDisplay();
        std::_Exit(kDisplayLostStatus);
    }
    std::_Exit(parts().run.exitStatus); // the run had ended and its store was closed already
}

// SDL loads Xlib itself when the window is on an X server, so the handler is set through the
// library SDL loaded rather than by linking it.
void catchDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) {
        HD_LOGW("runner", "no Xlib loaded: a lost display will end the game abruptly");
        return;
    }
    using Handler = int (*)(void*);
    if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler")))
        set(&onDisplayLost);
    dlclose(xlib);
}

void toggleFullscreen(SDL_Window* window) {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        HD_LOGW("runner", "cannot switch fullscreen: %s", SDL_GetError());
}

// F11 and Alt+Enter belong to the window, not to the game.
bool isFullscreenKey(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 ||
           ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT));
}

void setWindowIcon(SDL_Window* window, const std::string& name) {
    auto path = files::resolve(name);
    SDL_Surface* icon = path ? IMG_Load(path->c_str()) : nullptr;
    if (!icon) {
        HD_LOGW("runner", "no window icon %s", name.c_str());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Numbers the fingers on the screen from 1 as they come down, each taking the smallest number
// free, so that the game and a recording speak of finger 1 and finger 2 rather than of the
// device's own identifiers. The mouse is numbered like a finger.
class FingerNumbers {
public:
    using Source = std::pair<SDL_TouchID, SDL_FingerID>;
    static constexpr Source kMouse{SDL_MOUSE_TOUCHID, 0};

    // The number of a source going down (the one it has, if its lift was never seen).
    int down(Source source) {
        if (int n = find(source))
            return n;
        int n = 1;
        while (std::any_of(down_.begin(), down_.end(), [n](auto& d) { return d.second == n; }))
            ++n;
        down_.emplace_back(source, n);
        return n;
    }
    // The number of a source that is down, or 0.
    int find(Source source) const {
        for (auto& [s, n] : down_)
            if (s == source)
                return n;
        return 0;
    }
    // A source lifts; its number is free again.
    void up(Source source) {
        std::erase_if(down_, [source](auto& d) { return d.first == source; });
    }
    // Every number down, and none afterwards.
    std::vector<int> takeAll() {
        std::vector<int> all;
        for (auto& d : down_)
            all.push_back(d.second);
        down_.clear();
        return all;
    }

private:
    std::vector<std::pair<Source, int>> down_;
};

KeyCode keyFor(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    default:
        return KeyCode::Other;
    }
}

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

int runApplication(const std::function<Application*()>& create, const RunOptions& given) {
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
    if (!options.script.empty()) {
        std::error_code ec;
        std::ifstream in(options.script);
        if (!in || std::filesystem::is_directory(options.script, ec)) {
            HD_LOGE("runner", "cannot read script %s: %s", options.script.c_str(),
                    in ? "it is a folder" : std::strerror(errno));
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            HD_LOGE("runner", "cannot read script %s: %s", options.script.c_str(),
                    std::strerror(errno));
            return 2;
        }
        std::string error;
        commands = parseScenario(text.str(), error);
        if (!commands) {
            HD_LOGE("runner", "%s: %s", options.script.c_str(), error.c_str());
            return 2;
        }
    }
    std::unique_ptr<ScriptRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<ScriptRecorder>();
        if (!recorder->open(options.record)) {
            HD_LOGE("runner", "cannot write the recording %s", options.record.c_str());
            return 2;
        }
    }
    if (!options.trace.empty() && !trace::open(options.trace)) {
        HD_LOGE("runner", "cannot write trace %s", options.trace.c_str());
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

    // Where a window's start-up goes, for the frame log below.
    std::vector<std::pair<const char*, Clock::time_point>> startup;
    auto reached = [&](const char* phase) { startup.emplace_back(phase, Clock::now()); };
    // libcurl's global set-up must happen before any other thread exists.
    initNetworking();
    restartNetworking();
    // Downloads of a run that was killed leave partial files; none can be live before launch.
    removeStalePartialDownloads(files::writablePath());
    if (options.headless) {
        SDL_Init(0);
    } else {
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        std::string why;
        if (!startVideo(why)) {
            HD_LOGE("runner", "%s", why.c_str());
            removeLogSink(sink);
            trace::close();
            SDL_Quit();
            return 1;
        }
        reached("video");
        if (auto mixer = createSdlMixerAudio(&why))
            audio::setBackend(std::move(mixer));
        else
            HD_LOGW("audio", "no sound device (%s): playing on silently", why.c_str());
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    HD_LOGD("runner", "assets from %s", files::assetRoot().c_str());
    // A window draws every frame, so pictures decode ahead on worker threads; headless runs
    // draw only for screenshots and decode only what a screenshot shows.
    textureCache().setDecodeAhead(!options.headless);

    Director& director = Director::instance();
    Application& app = *create();
    app.initGLContextAttrs();
    reached("audio");
    app.applicationDidFinishLaunching();
    reached("launch");

    SDL_Window* window = nullptr;
    std::unique_ptr<RenderBackend> backend;
    if (!options.headless) {
        std::string title = !options.title.empty() ? options.title
                            : director.view()      ? director.view()->name()
                                                   : parts().def.application;
        Uint32 flags =
            SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
        if (!window) {
            HD_LOGE("runner", "cannot open a window: %s", SDL_GetError());
            parts().run.exitStatus = 1;
            director.end();
        } else {
            catchDisplayLoss();
            if (!options.icon.empty())
                setWindowIcon(window, options.icon);
            reached("window");
            backend = createSdlRenderBackend(window, options.width, options.height);
            reached("renderer");
        }
    }
    auto updateFrameSize = [&] {
        if (!director.view())
            return;
        int w = options.width, h = options.height;
        if (window)
            SDL_GetWindowSize(window, &w, &h);
        director.view()->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    };
    updateFrameSize();

    // `idle` waits for the network: requests and downloads whose handlers have not run yet.
    setBusyProbe([] { return transfersInFlight() > 0; });
    std::optional<ScriptPlayer> player;
    if (commands || options.scriptSource)
        player.emplace(commands ? std::move(*commands) : std::vector<ScriptCommand>{},
                       options.scriptSource);

    // Everything the player or the script does goes through these, so a recording sees it all
    // with the frame it is handled in: the next one, also when queued in the background.
    auto queueInput = [&](const InputEvent& e) {
        if (recorder)
            recorder->input(e, director.frame() + 1);
        director.queueInput(e);
    };
    auto toBackground = [&] {
        if (recorder)
            recorder->lifecycle(true, director.frame() + 1);
        app.applicationDidEnterBackground();
        flushDefaultStore(kBackgroundFlushSeconds);
    };
    auto toForeground = [&] {
        if (recorder)
            recorder->lifecycle(false, director.frame() + 1);
        app.applicationWillEnterForeground();
    };

    // A finger or the mouse button going down, moving or lifting: a move or a lift of something
    // not down (a button pressed outside the window, say) is not a touch.
    FingerNumbers fingers;
    auto touchEvent = [&](InputEvent::Kind kind, FingerNumbers::Source source, Vec2 pixel) {
        int finger =
            kind == InputEvent::Kind::TouchDown ? fingers.down(source) : fingers.find(source);
        if (finger == 0)
            return;
        if (kind == InputEvent::Kind::TouchUp)
            fingers.up(source);
        queueInput({kind, director.view()->screenToDesign(pixel), KeyCode::Other, finger});
    };
    auto cancelTouches = [&] {
        for (int finger : fingers.takeAll())
            queueInput({InputEvent::Kind::TouchCancel, {}, KeyCode::Other, finger});
    };

    double maxFrameMs = 0;
    // A window's frames as drawn and presented, one line each, for the window bench: set
    // HD_FRAME_LOG to a file.
    std::FILE* frameLog = nullptr;
    if (const char* path = SDL_getenv("HD_FRAME_LOG"); path && *path && window)
        frameLog = std::fopen(path, "w");
    auto micros = [](Clock::time_point t) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
    };
    for (auto& [phase, at] : startup)
        if (frameLog)
            std::fprintf(frameLog, "# %s %lld\n", phase, micros(at));
    auto frameStart = Clock::now();
    // What the end below does, but for what needs the display.
    auto endWithoutDisplay = [&] {
        if (recorder)
            recorder->finish(director.frame());
        shutdownNetworking();
        closeDefaultStore();
        trace::emit("end", {{"frames", director.frame()},
                            {"max_frame_ms", maxFrameMs},
                            {"status", kDisplayLostStatus}});
        trace::close();
    };
    if (window)
        g_endWithoutDisplay = endWithoutDisplay;
    while (!director.hasEnded()) {
        if (window) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT:
                    director.end();
                    break;
                case SDL_WINDOWEVENT:
                    // Touches whose lift the window will not see end where their fingers were.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                        e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        cancelTouches();
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        toBackground();
                    else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                             e.window.event == SDL_WINDOWEVENT_SHOWN)
                        toForeground();
                    else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        updateFrameSize();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION: {
                    // Touches arrive as finger events; their mouse copies would deliver them twice.
                    if ((e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) ==
                        SDL_TOUCH_MOUSEID)
                        break;
                    if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT)
                        break;
                    if (!director.view())
                        break;
                    Vec2 px = e.type == SDL_MOUSEMOTION
                                  ? Vec2{float(e.motion.x), float(e.motion.y)}
                                  : Vec2{float(e.button.x), float(e.button.y)};
                    touchEvent(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::TouchDown
                               : e.type == SDL_MOUSEBUTTONUP ? InputEvent::Kind::TouchUp
                                                             : InputEvent::Kind::TouchMove,
                               FingerNumbers::kMouse, px);
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    if (!director.view())
                        break;
                    Size frame = director.view()->frameSize();
                    touchEvent(e.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
                               : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                                        : InputEvent::Kind::TouchMove,
                               {e.tfinger.touchId, e.tfinger.fingerId},
                               {e.tfinger.x * frame.width, e.tfinger.y * frame.height});
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat)
                        break;
                    if (isFullscreenKey(e.key.keysym)) {
                        if (e.type == SDL_KEYDOWN)
                            toggleFullscreen(window);
                        break;
                    }
                    queueInput({e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown
                                                      : InputEvent::Kind::KeyUp,
                                {},
                                keyFor(e.key.keysym.sym)});
                    break;
                default:
                    break;
                }
            }
        }
        if (director.hasEnded())
            break;

        bool tick = true;
        if (player) {
            std::string error;
            auto step = player->next(error);
            if (!step) {
                if (!error.empty()) {
                    HD_LOGE("runner", "%s: %s", options.script.c_str(), error.c_str());
                    parts().run.exitStatus = 2;
                }
                break;
            }
            for (auto& e : step->events)
                queueInput(e);
            // The same calls the window's minimise and restore make.
            if (step->lifecycle == FrameStep::Lifecycle::Background)
                toBackground();
            else if (step->lifecycle == FrameStep::Lifecycle::Foreground)
                toForeground();
            if (!step->screenshot.empty()) {
                if (!backend)
                    backend = createSdlRenderBackend(nullptr, options.width, options.height);
                director.draw(*backend);
                if (!backend->saveScreenshot(step->screenshot)) {
                    HD_LOGE("runner", "%s: line %d: cannot write screenshot %s",
                            options.script.c_str(), step->line, step->screenshot.c_str());
                    parts().run.exitStatus = 2;
                    break;
                }
            }
            if (step->dump)
                dumpNodes(*step->dump);
            if (step->idleSeconds >= 0) {
                auto until = Clock::now() + std::chrono::duration<double>(step->idleSeconds);
                auto interval = std::chrono::duration<double>(director.animationInterval());
                while (isBusy() && Clock::now() < until && !director.hasEnded()) {
                    auto start = Clock::now();
                    director.tick();
                    maxFrameMs = std::max(
                        maxFrameMs,
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    std::this_thread::sleep_until(start + interval);
                }
            }
            tick = step->tick;
        }
        if (!tick)
            continue;
        auto start = Clock::now();
        director.tick();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        maxFrameMs = std::max(maxFrameMs, ms);
        if (window && backend) {
            auto drawStart = Clock::now();
            director.draw(*backend);
            if (frameLog) {
                auto end = Clock::now();
                // frame, in a switch, tick ms, draw and present ms, end on the steady clock in µs
                std::fprintf(frameLog, "%ld %d %.3f %.3f %lld\n", director.frame(),
                             director.inTransition() ? 1 : 0, ms,
                             std::chrono::duration<double, std::milli>(end - drawStart).count(),
                             micros(end));
            }
            auto interval = std::chrono::duration<double>(director.animationInterval());
            frameStart += std::chrono::duration_cast<Clock::duration>(interval);
            auto now = Clock::now();
            if (frameStart < now)
                frameStart = now; // fell behind: do not try to catch up with a burst of frames
            std::this_thread::sleep_until(frameStart);
        }
    }

    long frames = director.frame();
    if (frameLog)
        std::fclose(frameLog);
    if (recorder)
        recorder->finish(frames);
    // Every network worker stops before anything it could post to goes, whatever is in flight.
    shutdownNetworking();
    // Tearing down runs the last queued tasks (log lines from workers among them); the end line
    // stays last.
    director.reset();
    closeDefaultStore();
    trace::emit(
        "end",
        {{"frames", frames}, {"max_frame_ms", maxFrameMs}, {"status", parts().run.exitStatus}});
    g_endWithoutDisplay = nullptr;
    backend.reset();
    if (window)
        SDL_DestroyWindow(window);
    audio::setBackend(nullptr);
    removeLogSink(sink);
    std::string traceError;
    if (!trace::close(traceError)) {
        HD_LOGE("runner", "cannot write trace %s: %s", options.trace.c_str(), traceError.c_str());
        if (parts().run.exitStatus == 0)
            parts().run.exitStatus = 2;
    }
    finishPictureDecodes();
    textureCache().setDecodeAhead(false);
    IMG_Quit();
    SDL_Quit();
    return parts().run.exitStatus;
}

} // namespace hd
