#include "platform.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render.h"

#include "background_work.h"
#include "engine_parts.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

// The SDL backend: the desktop's window and Android's activity surface, SDL's events
// (the mouse as the finger, touches, keys, the window's minimise and restore, the
// application's lifecycle), the sound device and frame pacing at the frame interval.
namespace hd {
namespace {

using Clock = std::chrono::steady_clock;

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

// Xlib's handler for a lost connection to the X server (the user logging out, the server ending).
// Xlib's own ends the process with exit() from inside the call that failed, which runs every
// destructor under the running frame loop and crashes; this one puts the store on the disk and
// ends at once. It must not return: Xlib would end the process itself.
int onDisplayLost(void*) {
    HD_LOGE("runner", "the connection to the display was lost; the game ends");
    Engine* engine = Engine::currentOrNull();
    if (engine && engine->parts().run.endWithoutDisplay) {
        engine->parts().run.endWithoutDisplay(kDisplayLostStatus);
        flushStderr(); // the process ends without the engine's end, which would write them
        std::_Exit(kDisplayLostStatus);
    }
    // The run had ended and its store was closed already.
    flushStderr();
    std::_Exit(engine ? engine->parts().run.exitStatus : kDisplayLostStatus);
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
    SDL_Surface* icon = path ? IMG_Load_RW(files::open(*path), 1) : nullptr;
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
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Activate;
    case SDLK_F2:
        return KeyCode::Scan;
    default:
        return KeyCode::Other;
    }
}

KeyCode buttonFor(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyCode::Activate;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return KeyCode::Back;
    case SDL_CONTROLLER_BUTTON_Y:
        return KeyCode::Scan;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::Right;
    default:
        return KeyCode::Other;
    }
}

// A gamepad's left stick as four direction buttons: a direction is pressed when the stick leans
// well into it and released only when it is nearly back, so a shaky hand sends one press.
class StickDirections {
public:
    static constexpr int kPress = 20000, kRelease = 8000;

    // The stick moved on one axis: the presses and releases that makes, into `out`.
    void axis(Uint8 axis, Sint16 value, std::vector<InputEvent>& out) {
        bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
        if (!horizontal && axis != SDL_CONTROLLER_AXIS_LEFTY)
            return;
        int& leaning = horizontal ? x_ : y_;
        int now = value >= kPress ? 1 : value <= -kPress ? -1 : leaning;
        if (leaning != 0 && std::abs(value) < kRelease)
            now = 0;
        if (now == leaning)
            return;
        auto key = [horizontal](int side) {
            return horizontal ? (side > 0 ? KeyCode::Right : KeyCode::Left)
                              : (side > 0 ? KeyCode::Down : KeyCode::Up);
        };
        if (leaning != 0)
            out.push_back({InputEvent::Kind::KeyUp, {}, key(leaning), 1, true});
        if (now != 0)
            out.push_back({InputEvent::Kind::KeyDown, {}, key(now), 1, true});
        leaning = now;
    }

private:
    int x_ = 0, y_ = 0;
};

class SdlPlatform : public Platform {
public:
    bool start(const RunOptions&, std::string& why) override {
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (!startVideo(why)) {
            SDL_Quit();
            return false;
        }
        reached("video");
        // Gamepads are a way to play, not a need: without them the game plays on by touch and keys.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            HD_LOGW("runner", "no gamepads: %s", SDL_GetError());
        std::string silent;
        if (auto mixer = createSdlMixerAudio(&silent))
            audio::setBackend(std::move(mixer));
        else
            HD_LOGW("audio", "no sound device (%s): playing on silently", silent.c_str());
        return true;
    }

    bool openWindow(const RunOptions& options, const std::string& title) override {
        width_ = options.width;
        height_ = options.height;
        Uint32 flags =
            SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (!window_) {
            HD_LOGE("runner", "cannot open a window: %s", SDL_GetError());
            return false;
        }
        catchDisplayLoss();
        if (!options.icon.empty())
            setWindowIcon(window_, options.icon);
        reached("window");
        backend_ = createSdlRenderBackend(window_, options.width, options.height);
        reached("renderer");
        // A window's frames as drawn and presented, one line each, for the window bench: set
        // HD_FRAME_LOG to a file.
        if (const char* path = SDL_getenv("HD_FRAME_LOG"); path && *path)
            frameLog_ = std::fopen(path, "w");
        for (auto& [phase, at] : startup_)
            if (frameLog_)
                std::fprintf(frameLog_, "# %s %lld\n", phase, micros(at));
        frameStart_ = Clock::now();
        return true;
    }

    Size frameSize() const override {
        int w = width_, h = height_;
        if (window_)
            SDL_GetWindowSize(window_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    void poll(PlatformEvents& events) override {
        Director& director = Director::instance();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                events.quit();
                break;
            // The system's lifecycle (Android) arrives as its own events; the window's
            // minimise and restore are the desktop's way of saying the same.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                events.background();
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                events.foreground();
                break;
            case SDL_APP_LOWMEMORY:
                events.lowMemory();
                break;
            case SDL_APP_TERMINATING:
                events.terminating();
                break;
            case SDL_WINDOWEVENT:
                // Touches whose lift the window will not see end where their fingers were.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    cancelTouches(events);
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    events.background();
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                         e.window.event == SDL_WINDOWEVENT_SHOWN)
                    events.foreground();
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && director.view())
                    director.view()->setFrameSize(frameSize());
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
                Vec2 px = e.type == SDL_MOUSEMOTION ? Vec2{float(e.motion.x), float(e.motion.y)}
                                                    : Vec2{float(e.button.x), float(e.button.y)};
                touchEvent(events,
                           e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::TouchDown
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
                touchEvent(events,
                           e.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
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
                        toggleFullscreen(window_);
                    break;
                }
                events.input(
                    {e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                     {},
                     keyFor(e.key.keysym.sym)});
                break;
            case SDL_CONTROLLERDEVICEADDED:
                openGamepad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                closeGamepad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (KeyCode key = buttonFor(e.cbutton.button); key != KeyCode::Other)
                    events.input({e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::KeyDown
                                                                     : InputEvent::Kind::KeyUp,
                                  {},
                                  key,
                                  1,
                                  true});
                break;
            case SDL_CONTROLLERAXISMOTION: {
                std::vector<InputEvent> presses;
                stick_.axis(e.caxis.axis, e.caxis.value, presses);
                for (const InputEvent& press : presses)
                    events.input(press);
                break;
            }
            default:
                break;
            }
        }
    }

    void reached(const char* phase) override { startup_.emplace_back(phase, Clock::now()); }

    void present(Director& director, double tickMs, double tickCpuMs) override {
        if (!backend_)
            return;
        auto drawStart = Clock::now();
        director.draw(*backend_);
        if (frameLog_) {
            auto end = Clock::now();
            // frame, in a switch, tick ms, draw and present ms, end on the steady clock in µs,
            // the tick's time on the core (the rest it waited: for a lock, or for a core)
            std::fprintf(frameLog_, "%ld %d %.3f %.3f %lld %.3f\n", director.frame(),
                         director.inTransition() ? 1 : 0, tickMs,
                         std::chrono::duration<double, std::milli>(end - drawStart).count(),
                         micros(end), tickCpuMs);
        }
        auto interval = std::chrono::duration<double>(director.animationInterval());
        frameStart_ += std::chrono::duration_cast<Clock::duration>(interval);
        auto now = Clock::now();
        if (frameStart_ < now)
            frameStart_ = now; // fell behind: do not try to catch up with a burst of frames
        // Decoders and other workers have the cores between frames; with few cores they wait
        // while a frame is worked on, drawn and presented.
        FrameGate& gate = parts().frameGate;
        gate.open();
        std::this_thread::sleep_until(frameStart_);
        if (fewCores_)
            gate.close();
    }

    RenderBackend& screenshots() override {
        if (!backend_)
            backend_ = createSdlRenderBackend(nullptr, width_, height_);
        return *backend_;
    }

    void stop() override {
        for (SDL_GameController* pad : gamepads_)
            SDL_GameControllerClose(pad);
        gamepads_.clear();
        if (frameLog_)
            std::fclose(frameLog_);
        frameLog_ = nullptr;
        backend_.reset();
        if (window_)
            SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

private:
    // A finger or the mouse button going down, moving or lifting: a move or a lift of something
    // not down (a button pressed outside the window, say) is not a touch.
    void touchEvent(PlatformEvents& events, InputEvent::Kind kind, FingerNumbers::Source source,
                    Vec2 pixel) {
        int finger =
            kind == InputEvent::Kind::TouchDown ? fingers_.down(source) : fingers_.find(source);
        if (finger == 0)
            return;
        if (kind == InputEvent::Kind::TouchUp)
            fingers_.up(source);
        events.input(
            {kind, Director::instance().view()->screenToDesign(pixel), KeyCode::Other, finger});
    }

    void openGamepad(int deviceIndex) {
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            HD_LOGW("runner", "cannot open a gamepad: %s", SDL_GetError());
            return;
        }
        HD_LOGI("runner", "a gamepad: %s",
                SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        gamepads_.push_back(pad);
    }

    void closeGamepad(SDL_JoystickID id) {
        std::erase_if(gamepads_, [id](SDL_GameController* pad) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id)
                return false;
            SDL_GameControllerClose(pad);
            return true;
        });
    }

    void cancelTouches(PlatformEvents& events) {
        for (int finger : fingers_.takeAll())
            events.input({InputEvent::Kind::TouchCancel, {}, KeyCode::Other, finger});
    }

    static long long micros(Clock::time_point t) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
    }

    // Where start-up went, for the frame log.
    std::vector<std::pair<const char*, Clock::time_point>> startup_;
    std::FILE* frameLog_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<RenderBackend> backend_;
    int width_ = 0, height_ = 0;
    FingerNumbers fingers_;
    std::vector<SDL_GameController*> gamepads_;
    StickDirections stick_;
    Clock::time_point frameStart_ = Clock::now();
    const bool fewCores_ = usableCores() <= 2;
};

} // namespace

std::unique_ptr<Platform> createDevicePlatform() {
    return std::make_unique<SdlPlatform>();
}

} // namespace hd
