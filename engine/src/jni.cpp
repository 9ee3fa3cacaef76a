/*
 * Calls static Java methods from native code and reports each call to the trace. Both call
 * functions take the same path: get a JNIEnv for the current thread, attaching it if needed, find
 * the class and method, make the call, then clear any exception before going on. The VM pointer
 * and the class references are shared through the engine's JniState, the classes under its mutex.
 * Without the JNI headers the calls do nothing but trace and return their initial status.
 */
#include "engine/jni.h"

#include "engine/log.h"
#include "engine/trace.h"
#include "engine_parts.h"

#include <atomic>

#if HD_HAVE_JNI_HEADERS
#include <jni.h>

#include <map>
#include <mutex>
#endif

namespace hd::jni {
namespace {

JniState& state() {
    return parts().jni;
}

// A null arg means the method takes none, and the field is left out. A call that threw still
// counts as found.
void traceCall(const char* method, const int* arg, CallStatus status) {
    nlohmann::json fields = {{"method", method}};
    if (arg)
        fields["arg"] = *arg;
    fields["found"] = status != CallStatus::NotFound;
    trace::emit("host", std::move(fields));
}

#if HD_HAVE_JNI_HEADERS

const char* const kTag = "jni";

// Detaches a thread that this layer attached when the thread ends.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm)
            vm->DetachCurrentThread();
    }
};
// Its vm is set only on threads that environment() attached, so threads that Java itself started
// are not detached here.
thread_local Attachment t_attachment;

JNIEnv* environment() {
    auto* vm = static_cast<JavaVM*>(state().vm.load());
    if (!vm)
        return nullptr;
    JNIEnv* env = nullptr;
    jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK)
        return env;
    // Only a detached thread can be helped by attaching; any other error, such as an unsupported
    // version, gives no environment.
    if (got != JNI_EDETACHED)
        return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        HD_LOGE(kTag, "cannot attach this thread to the Java VM");
        return nullptr;
    }
    t_attachment.vm = vm;
    return env;
}

// Clears a pending exception; true if there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

// The class as a global reference kept for the process, or nullptr (nothing left pending).
jclass findClass(JNIEnv* env, const char* name) {
    // Kept as global references, so that a class found once (from the main thread, which
    // sees the app's class loader) stays usable from natively attached threads.
    JniState& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    if (it != s.classes.end())
        return static_cast<jclass>(it->second);
    jclass local = env->FindClass(name);
    if (!local) {
        // FindClass leaves an exception pending when it fails, and further JNI calls must not be
        // made with one pending. The miss is not stored, so a later call looks again.
        clearException(env);
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    // The global reference keeps the class alive from here on, so the local one can go.
    env->DeleteLocalRef(local);
    if (!global)
        return nullptr;
    s.classes.emplace(name, global);
    return global;
}

jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* method, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id)
        clearException(env); // NoSuchMethodError
    return id;
}

#endif

} // namespace

void setJavaVM(void* vm) {
#if HD_HAVE_JNI_HEADERS
    {
        // References of a former VM are meaningless now; they are dropped, not deleted.
        std::lock_guard lock(state().mutex);
        // The lock ends with this block because findClass below takes the same mutex, which is not
        // recursive.
        state().classes.clear();
    }
    state().vm.store(vm);
    // Looks the bridge class up now, on the calling thread, so that later calls from other threads
    // find it already stored.
    if (JNIEnv* env = environment(); env && *hostBridgeClass())
        findClass(env, hostBridgeClass());
#else
    state().vm.store(vm);
#endif
}

void* javaVM() {
    return state().vm.load();
}

const char* hostBridgeClass() {
    return parts().def.hostBridgeClass.c_str();
}

bool available() {
#if HD_HAVE_JNI_HEADERS
    return true;
#else
    return false;
#endif
}

CallStatus callStaticVoidInt(const char* className, const char* method, int arg) {
    // Stays NotFound when there is no environment, class or method.
    CallStatus status = CallStatus::NotFound;
#if HD_HAVE_JNI_HEADERS
    if (JNIEnv* env = environment()) {
        jclass cls = findClass(env, className);
        jmethodID id = cls ? findStaticMethod(env, cls, method, "(I)V") : nullptr;
        if (id) {
            env->CallStaticVoidMethod(cls, id, static_cast<jint>(arg));
            status = clearException(env) ? CallStatus::Threw : CallStatus::Ok;
            if (status == CallStatus::Threw)
                HD_LOGW(kTag, "%s.%s(%d) threw", className, method, arg);
        }
    }
#else
    (void)className;
#endif
    traceCall(method, &arg, status);
    return status;
}

StringResult callStaticString(const char* className, const char* method) {
    StringResult result;
#if HD_HAVE_JNI_HEADERS
    if (JNIEnv* env = environment()) {
        jclass cls = findClass(env, className);
        jmethodID id = cls ? findStaticMethod(env, cls, method, "()Ljava/lang/String;") : nullptr;
        if (id) {
            // The exception check has to come before the string is touched, as GetStringUTFChars
            // must not be called with one pending.
            auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
            if (clearException(env)) {
                result.status = CallStatus::Threw;
                HD_LOGW(kTag, "%s.%s() threw", className, method);
            } else {
                result.status = CallStatus::Ok;
            }
            if (text && result.status == CallStatus::Ok) {
                const char* chars = env->GetStringUTFChars(text, nullptr);
                if (chars) {
                    // A Java null also ends with status Ok, so isNull is cleared only once there
                    // are characters to copy.
                    result.isNull = false;
                    result.value = chars;
                    env->ReleaseStringUTFChars(text, chars);
                } else {
                    clearException(env); // OutOfMemoryError
                }
            }
            // A natively attached thread has no Java frame to return to, so its local references
            // would pile up until it detaches.
            if (text)
                env->DeleteLocalRef(text);
        }
    }
#else
    (void)className;
#endif
    traceCall(method, nullptr, result.status);
    return result;
}

} // namespace hd::jni
