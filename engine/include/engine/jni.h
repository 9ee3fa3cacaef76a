// Bridge to static Java methods of the host app through the Java Native Interface.
// The layer keeps the Java VM it is given and finds each calling thread's environment,
// attaching the thread when needed. A missing class or method, or a method that throws,
// is reported back and never aborts the game. Without a VM (the desktop game) every
// look-up reports "not found". Main thread unless a function says otherwise.
#pragma once

#include <string>

namespace hd::jni {

enum class CallStatus {
    NotFound, // no VM, no such class, or no static method of that name and signature
    Ok,       // the method ran and returned normally
    Threw,    // the method ran and threw; the exception has been cleared
};

struct StringResult {
    CallStatus status = CallStatus::NotFound;
    bool isNull = true; // the method returned null (or did not return)
    std::string value;  // the returned text as UTF-8
};

// Keeps the VM (a JavaVM*, passed untyped because JDKs and the Android NDK spell that type
// differently) for later calls; nullptr forgets it. The engine calls it with its definition's
// VM on the main thread, which sees the app's classes, so the host bridge class is looked
// up right away.
void setJavaVM(void* vm);
// The host's bridge class of the engine's definition ("" for none).
const char* hostBridgeClass();
// The VM given last, or nullptr.
void* javaVM();
// Whether this build can reach a VM at all (false when built without the JNI headers).
bool available();

// Calls the static method `void method(int)` of className; any thread.
CallStatus callStaticVoidInt(const char* className, const char* method, int arg);
// Calls the static method `String method()` of className; any thread.
StringResult callStaticString(const char* className, const char* method);

} // namespace hd::jni
