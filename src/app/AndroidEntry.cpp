// The Android build's entry points. The host activity (android/) loads the game
// library; the Java VM then calls the library-load hook, which keeps the VM for the
// host bridge and runs the native initialisation entry. SDL's activity then calls
// SDL_main on its own thread, which runs the game: assets come from the package,
// the writable folder is the app's private storage. Desktop builds start from
// desktop_main.cpp instead.
#if defined(__ANDROID__)

#include "app/GameApplication.h"

#include "engine/app.h"
#include "engine/engine.h"

#include <jni.h>

namespace {

// The host's VM, handed to the engine when it starts.
JavaVM* g_hostVm = nullptr;

} // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    g_hostVm = vm;
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    helpingDayNativeInit(env);
    return JNI_VERSION_1_6;
}

// SDL's activity calls this on its thread (SDL_main.h names the game's main so on Android).
extern "C" JNIEXPORT int SDL_main(int, char*[]) {
    hd::EngineDef def = GameApplication::engineDef();
    def.javaVM = g_hostVm;
    hd::Engine engine(def);
    hd::RunOptions options;
    options.fullscreen = true;
    return hd::runApplication(
        [] { return static_cast<hd::Application*>(GameApplication::instance()); }, options);
}

#endif
