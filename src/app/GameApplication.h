// The one application object: configures the view and the asset folders at
// launch, resets the launch flags, starts the promotion requests and runs the
// main menu. Background and foreground only stop and restart the frame loop.
#pragma once

#include "engine/app.h"
#include "engine/engine.h"

#include <string>
#include <vector>

class GameApplication : public hd::Application {
public:
    // The current application object, or nullptr before the native entry has run.
    static GameApplication* instance();

    // The asset search folders, in the order they are appended after the asset root.
    static const std::vector<std::string>& searchFolders();
    // What the engine is told about the game: design size, frame rate, names and folders.
    static hd::EngineDef engineDef();

    // Starts the game straight in a chain position (0 the main menu) after the launch steps.
    void setStartPosition(int position) { startPosition_ = position; }
    // Speaks a language (a code gameLanguages() lists) instead of the system's.
    void setLanguage(const std::string& code) { language_ = code; }

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    int startPosition_ = 0;
    std::string language_; // empty: the system's
};

// The native initialisation entry the host's library-load hook calls: creates the
// application object, replacing any former one. The host's native interface is not used.
extern "C" void helpingDayNativeInit(void* nativeInterface);
