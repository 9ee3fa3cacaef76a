// The native-interface bridge against a real Java VM that has the host bridge class and
// test hosts on its class path: calls arrive with their arguments, the identifier comes
// back, and missing methods and throwing hosts are reported without harming the VM.
// The VM runs with -Xcheck:jni and its messages are captured, so a call made with an
// exception pending or any other misuse the VM notices fails the test.
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "support/engine_fixture.h"
#include "test_hosts.h"

#include <gtest/gtest.h>
#include <jni.h>
#include <nlohmann/json.hpp>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace hd {
namespace {

using namespace hdtest::hosts;

using jni::CallStatus;

JavaVM* g_vm = nullptr;
std::mutex g_outputMutex;
std::string g_vmOutput;

jint JNICALL captureVmOutput(FILE*, const char* format, va_list args) {
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard lock(g_outputMutex);
    g_vmOutput += buffer;
    return n;
}

std::string vmOutput() {
    std::lock_guard lock(g_outputMutex);
    return g_vmOutput;
}

class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + HD_JVM_CLASSPATH;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
        // Every test's engine is given the VM, as the game's engine is given the host's.
        hdtest::setTestJavaVM(g_vm, kHostBridgeClass);
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

JNIEnv* env() {
    JNIEnv* e = nullptr;
    g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
}

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_vm, nullptr);
        ASSERT_TRUE(jni::available()) << "the engine was built without the JNI headers";
        outputBefore = vmOutput().size();
        setLogToStderr(false);
    }
    void TearDown() override {
        setLogToStderr(true);
        unregisterHost();
        EXPECT_FALSE(env()->ExceptionCheck()) << "an exception was left pending";
        std::string said = vmOutput().substr(outputBefore);
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
        EXPECT_EQ(said.find("FATAL"), std::string::npos) << said;
    }
    std::size_t outputBefore = 0;
};

TEST_F(HostBridgeTest, AdCallsArriveWithTheirKinds) {
    installRecordingHost("unused");
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "loadAd", 2), CallStatus::Ok);
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "showAd", 2), CallStatus::Ok);
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "showAd", 1), CallStatus::Ok);
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "hideAd", -7), CallStatus::Ok);
    EXPECT_EQ(recordedCalls(), "loadAd(2) showAd(2) showAd(1) hideAd(-7)");
}

TEST_F(HostBridgeTest, UniqueIdComesBackAsUtf8) {
    installRecordingHost("device-\xc3\xa9-42");
    jni::StringResult result = jni::callStaticString(kHostBridgeClass, "getUniqueID");
    EXPECT_EQ(result.status, CallStatus::Ok);
    EXPECT_FALSE(result.isNull);
    EXPECT_EQ(result.value, "device-\xc3\xa9-42");
    EXPECT_EQ(recordedCalls(), "getUniqueID()");
}

TEST_F(HostBridgeTest, NullIdentifierIsReportedAsNull) {
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "host answers null" : "no host registered");
        if (registered)
            installRecordingHost(nullptr);
        else
            unregisterHost();
        jni::StringResult result = jni::callStaticString(kHostBridgeClass, "getUniqueID");
        EXPECT_EQ(result.status, CallStatus::Ok);
        EXPECT_TRUE(result.isNull);
        EXPECT_EQ(result.value, "");
    }
}

TEST_F(HostBridgeTest, MissingClassesAndMethodsAreNotFound) {
    struct Case {
        const char* className;
        const char* method;
    };
    const Case voidCases[] = {
        {"org/helpingday/test/NoMethods", "loadAd"}, // takes a String
        {"org/helpingday/test/NoMethods", "showAd"}, // not static
        {"org/helpingday/test/NoMethods", "hideAd"}, // absent
        {"org/helpingday/NoSuchClass", "loadAd"},    {kHostBridgeClass, "loadAds"},
    };
    for (auto& c : voidCases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.method);
        EXPECT_EQ(jni::callStaticVoidInt(c.className, c.method, 2), CallStatus::NotFound);
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    const Case stringCases[] = {
        {"org/helpingday/test/NoMethods", "getUniqueID"}, // returns int
        {"org/helpingday/NoSuchClass", "getUniqueID"},
    };
    for (auto& c : stringCases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.method);
        EXPECT_EQ(jni::callStaticString(c.className, c.method).status, CallStatus::NotFound);
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    // The VM is still fine for the real bridge.
    installRecordingHost("id");
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "loadAd", 2), CallStatus::Ok);
    EXPECT_EQ(recordedCalls(), "loadAd(2)");
}

TEST_F(HostBridgeTest, ThrowingHostIsReportedAndCleared) {
    installThrowingHost();
    for (const char* method : {"loadAd", "showAd", "hideAd"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, method, 2), CallStatus::Threw);
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    jni::StringResult result = jni::callStaticString(kHostBridgeClass, "getUniqueID");
    EXPECT_EQ(result.status, CallStatus::Threw);
    EXPECT_TRUE(result.isNull);
    EXPECT_FALSE(env()->ExceptionCheck());
    installRecordingHost("after");
    EXPECT_EQ(jni::callStaticString(kHostBridgeClass, "getUniqueID").value, "after");
}

TEST_F(HostBridgeTest, CallsReleaseTheirLocalReferences) {
    // This thread never returns to Java, so any reference left behind piles up; the checked
    // VM warns once a frame holds more than its capacity.
    installRecordingHost("a fairly long identifier, so that every call makes a new string");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(jni::callStaticString(kHostBridgeClass, "getUniqueID").status, CallStatus::Ok);
        ASSERT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "loadAd", i), CallStatus::Ok);
        ASSERT_EQ(jni::callStaticVoidInt("org/helpingday/test/NoMethods", "hideAd", i),
                  CallStatus::NotFound);
    }
}

TEST_F(HostBridgeTest, NativeThreadIsAttachedForTheCallAndDetachedAfter) {
    installRecordingHost("id");
    auto activeThreads = [] {
        JNIEnv* e = env();
        jclass cls = e->FindClass("java/lang/Thread");
        jmethodID id = e->GetStaticMethodID(cls, "activeCount", "()I");
        jint count = e->CallStaticIntMethod(cls, id);
        EXPECT_FALSE(e->ExceptionCheck());
        e->DeleteLocalRef(cls);
        return count;
    };
    jint before = activeThreads();
    CallStatus status = CallStatus::NotFound;
    jint during = 0;
    std::thread native([&] {
        status = jni::callStaticVoidInt(kHostBridgeClass, "showAd", 9);
        during = activeThreads();
    });
    native.join();
    EXPECT_EQ(status, CallStatus::Ok);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(activeThreads(), before) << "the native thread was left attached";
    EXPECT_EQ(recordedCalls(), "showAd(9)");
}

TEST_F(HostBridgeTest, WithoutAVmEverythingIsNotFound) {
    installRecordingHost("id");
    jni::setJavaVM(nullptr);
    EXPECT_EQ(jni::javaVM(), nullptr);
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "loadAd", 2), CallStatus::NotFound);
    EXPECT_EQ(jni::callStaticString(kHostBridgeClass, "getUniqueID").status, CallStatus::NotFound);
    jni::setJavaVM(g_vm);
    EXPECT_EQ(jni::javaVM(), g_vm);
    EXPECT_EQ(recordedCalls(), "") << "a call went through without a VM";
    EXPECT_EQ(jni::callStaticVoidInt(kHostBridgeClass, "loadAd", 2), CallStatus::Ok);
}

TEST_F(HostBridgeTest, EveryCallWritesAHostTraceLine) {
    auto path =
        std::filesystem::temp_directory_path() / ("hd-host-trace-" + std::to_string(getpid()));
    installRecordingHost("id");
    ASSERT_TRUE(trace::open(path.string()));
    jni::callStaticVoidInt(kHostBridgeClass, "loadAd", 2);
    jni::callStaticString(kHostBridgeClass, "getUniqueID");
    jni::callStaticVoidInt("org/helpingday/test/NoMethods", "hideAd", 1);
    trace::close();
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"t", 0},
                                        {"frame", 0},
                                        {"type", "host"},
                                        {"method", "loadAd"},
                                        {"arg", 2},
                                        {"found", true}}));
    EXPECT_EQ(lines[1]["method"], "getUniqueID");
    EXPECT_FALSE(lines[1].contains("arg"));
    EXPECT_EQ(lines[1]["found"], true);
    EXPECT_EQ(lines[2]["method"], "hideAd");
    EXPECT_EQ(lines[2]["arg"], 1);
    EXPECT_EQ(lines[2]["found"], false);
}

} // namespace
} // namespace hd
