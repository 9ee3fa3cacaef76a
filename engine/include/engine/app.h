// The application base the game derives from, and the frame loop that runs it on
// the engine: on the device backend (a window or a phone's screen, real frame
// pacing) or headless (a virtual clock). Either can follow a scenario script, record
// the player and write a trace.
#pragma once

#include "engine/scenario.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hd {

// Rendering context attributes an application asks for before the surface exists.
struct ContextAttributes {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class Application {
public:
    virtual ~Application() = default;
    // Asks for rendering context attributes (before the window is created).
    virtual void initGLContextAttrs() {}
    // Launch has finished: set up the view and run the first scene. Returns success.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background.
    virtual void applicationDidEnterBackground() = 0;
    // The app came back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
};

// Hands the context attributes to the platform.
void setContextAttributes(const ContextAttributes& attributes);
// The attributes last handed over.
ContextAttributes contextAttributes();

struct RunOptions {
    bool headless = false;
    bool fullscreen = false;
    std::string script;        // scenario file, empty for none
    std::string trace;         // trace file, empty for none
    std::string dataDir;       // writable folder override
    std::string assets;        // asset root
    std::string feedUrl;       // promotion feed address override
    std::string record;        // where to write the player's input as a script, empty for nowhere
    std::string title;         // window title, empty for the view's name
    std::string icon;          // window icon, an asset name; empty for none
    int width = 0, height = 0; // 0: the engine's design size
    // Commands asked for after the script's own, when a program drives the game itself
    // (a random tester); empty for none.
    ScriptSource scriptSource;
};

// The largest window or screenshot side: the biggest texture the usual renderers can make.
constexpr int kMaxFrameSide = 16384;

// Parses the command line into options; on a bad argument returns nothing and fills `error`.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, RunOptions defaults,
                                          std::string& error);
// The usage line.
std::string runUsage(const char* program);
// One line per option parseRunOptions understands, for --help.
std::string runOptionsHelp();
// Runs the application on the process's engine until it ends; returns the exit status.
int runApplication(Application& app, const RunOptions& options);
// The same with an application made by `create` once the platform is up, so that nothing of
// it starts (or logs) when there is no display to run on.
int runApplication(const std::function<Application*()>& create, const RunOptions& options);
// Ends the frame loop and, once the frame is over, the process with a status.
void endProcess(int status);

} // namespace hd
