// The test host classes, driven from native code: install a recording or a
// throwing host into the bridge, read back what it recorded.
#pragma once

#include "engine/jni.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <string>

namespace hdtest::hosts {

// The host bridge class the tests load.
inline constexpr const char* kHostBridgeClass = "org/helpingday/game/HostBridge";

// This thread's environment in the process's Java VM.
inline JNIEnv* currentJavaEnv() {
    JavaVM* vm = nullptr;
    jsize count = 0;
    JNIEnv* env = nullptr;
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) == JNI_OK && count > 0)
        vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

// Calls a static method of a test class, failing the test on any exception.
template <typename... Args>
void callStatic(const char* className, const char* method, const char* signature, Args... args) {
    JNIEnv* e = currentJavaEnv();
    jclass cls = e->FindClass(className);
    ASSERT_NE(cls, nullptr) << className;
    jmethodID id = e->GetStaticMethodID(cls, method, signature);
    ASSERT_NE(id, nullptr) << method;
    e->CallStaticVoidMethod(cls, id, args...);
    ASSERT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(cls);
}

inline void installRecordingHost(const char* id) {
    JNIEnv* e = currentJavaEnv();
    jstring text = id ? e->NewStringUTF(id) : nullptr;
    callStatic("org/helpingday/test/RecordingHost", "install", "(Ljava/lang/String;)V", text);
    if (text)
        e->DeleteLocalRef(text);
}

inline void installThrowingHost() {
    callStatic("org/helpingday/test/ThrowingHost", "install", "()V");
}

inline void unregisterHost() {
    callStatic(kHostBridgeClass, "register", "(Lorg/helpingday/game/HostBridge$Host;)V",
               static_cast<jobject>(nullptr));
}

inline std::string recordedCalls() {
    JNIEnv* e = currentJavaEnv();
    jclass cls = e->FindClass("org/helpingday/test/RecordingHost");
    jmethodID id = e->GetStaticMethodID(cls, "calls", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(e->CallStaticObjectMethod(cls, id));
    EXPECT_FALSE(e->ExceptionCheck());
    const char* chars = e->GetStringUTFChars(text, nullptr);
    std::string result = chars;
    e->ReleaseStringUTFChars(text, chars);
    e->DeleteLocalRef(text);
    e->DeleteLocalRef(cls);
    return result;
}

} // namespace hdtest::hosts
