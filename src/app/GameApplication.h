// The one application object: configures the view and the asset folders at
// launch, resets the launch flags and runs the main menu.
#pragma once

#include "engine/app.h"

#include <memory>

class GameApplication : public hd::Application {
public:
    // The native initialisation entry: creates the application object, replacing any former one.
    static void nativeInit(void* nativeInterface);
    // The current application object, or nullptr.
    static GameApplication* instance();

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
