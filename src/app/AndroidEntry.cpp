// The library-load hook of the Android build. The host activity loads the game
// library; the Java VM then calls this hook, which keeps the VM for the host
// bridge (on this thread the app's classes are visible) and runs the native
// initialisation entry. Desktop builds start from desktop_main.cpp instead.
#if defined(__ANDROID__)

#include "app/GameApplication.h"

#include "engine/jni.h"

#include <jni.h>

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    hd::jni::setJavaVM(vm);
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    helpingDayNativeInit(env);
    return JNI_VERSION_1_6;
}

#endif
