// Platform backends: what a platform gives the frame loop. A backend owns the
// devices (window, renderer, sound), turns the platform's events into the engine's
// (touches, keys, the application's lifecycle) and paces the frames. Each backend is
// one file, platform_<name>.cpp: the headless one is always built, and the build
// picks one device backend (HD_PLATFORM, "sdl" by default: the desktop and Android),
// which defines createDevicePlatform().
#pragma once

#include "engine/app.h"
#include "engine/input.h"
#include "engine/math.h"

#include <memory>
#include <string>

namespace hd {

class Director;
class RenderBackend;

// Where a backend delivers what happened; the frame loop implements it.
class PlatformEvents {
public:
    virtual ~PlatformEvents() = default;
    // A touch or key, in design coordinates, for the next frame.
    virtual void input(const InputEvent& event) = 0;
    // The application is going to (or went to) the background; repeats are harmless.
    virtual void background() = 0;
    // The application is coming (or came) back; repeats are harmless.
    virtual void foreground() = 0;
    // The system is short of memory.
    virtual void lowMemory() = 0;
    // The system is ending the application.
    virtual void terminating() = 0;
    // The user closed the window.
    virtual void quit() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Starts what the platform needs before the game launches (video, sound); false with the
    // reason in `why` when it cannot run here.
    virtual bool start(const RunOptions& options, std::string& why) = 0;
    // Opens the window once the game has launched; false (logged) when it cannot.
    virtual bool openWindow(const RunOptions& options, const std::string& title) = 0;
    // The frame's size in pixels.
    virtual Size frameSize() const = 0;
    // Delivers the events that arrived since the last call.
    virtual void poll(PlatformEvents& events) = 0;
    // Shows the frame just run (whose tick took `tickMs`, `tickCpuMs` of them on the main
    // thread's core), where there is a screen, and waits for the next frame's time.
    virtual void present(Director& director, double tickMs, double tickCpuMs) = 0;
    // Notes that start-up has reached a phase ("audio", "launch"), for a frame log.
    virtual void reached(const char* phase) { (void)phase; }
    // The renderer screenshots are drawn with, made on first use.
    virtual RenderBackend& screenshots() = 0;
    // Closes the window and the devices.
    virtual void stop() = 0;
};

// No devices: the frame loop runs on a virtual clock as fast as it can; pictures are drawn
// only for screenshots, into a surface.
std::unique_ptr<Platform> createHeadlessPlatform();
// The device backend this build was made with.
std::unique_ptr<Platform> createDevicePlatform();

} // namespace hd
