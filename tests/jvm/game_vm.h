// Support for the in-process game tests that talk to a real Java VM: starting the
// one VM a process may have with a class path and handing it to the bridge, and a
// fixture that runs the game's scenes on the generated assets with a store of its
// own, driving the director frame by frame.
#pragma once

#include "app/ActivityScene.h"

#include "support/engine_fixture.h"
#include "support/game_fixture.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scenario.h"
#include "engine/store.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <string>

namespace hdtest {

// The VM of this process, or nullptr before startJavaVm.
inline JavaVM*& javaVm() {
    static JavaVM* vm = nullptr;
    return vm;
}

// This thread's environment in the VM.
inline JNIEnv* javaEnv() {
    JNIEnv* env = nullptr;
    javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

// Starts the VM with a class path and hands it to the bridge, as the library-load hook would.
class JavaVmEnvironment : public ::testing::Environment {
public:
    explicit JavaVmEnvironment(std::string classPath) : classPath_(std::move(classPath)) {}
    void SetUp() override {
        std::string option = "-Djava.class.path=" + classPath_;
        JavaVMOption options[] = {
            {const_cast<char*>(option.c_str()), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&javaVm(), reinterpret_cast<void**>(&env), &args), JNI_OK);
        hdtest::setTestJavaVM(javaVm(), "org/helpingday/game/HostBridge");
    }

private:
    std::string classPath_;
};

// The game's scenes on the generated assets, the 960 x 640 view at 30 frames per second
// and a store of their own.
class GameVmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(javaVm(), nullptr);
        ASSERT_TRUE(hd::jni::available()) << "the engine was built without the JNI headers";
        hd::setLogToStderr(false);
        auto& director = hd::Director::instance();
        director.setView(std::make_unique<hd::View>("test"));
        director.view()->setDesignResolutionSize(960, 640, hd::ResolutionPolicy::ExactFit);
        director.setAnimationInterval(1.0 / 30);
        hdtest::useGameAssets();
        hd::setDefaultStorePath((data.path() / "helping-day.db").string());
    }
    void TearDown() override { hdtest::endEngine(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            hd::Director::instance().tick();
    }
    // A tap on the centre of a named node of the running scene, one frame down, one up.
    void tap(const std::string& name) {
        auto at = hd::namedNodeCentre(name);
        ASSERT_TRUE(at) << "no node named " << name;
        hd::Director::instance().queueInput({hd::InputEvent::Kind::TouchDown, *at});
        frames(1);
        hd::Director::instance().queueInput({hd::InputEvent::Kind::TouchUp, *at});
        frames(1);
    }
    void back() {
        hd::Director::instance().queueInput({hd::InputEvent::Kind::KeyDown, {}, hd::KeyCode::Back});
        frames(1);
        hd::Director::instance().queueInput({hd::InputEvent::Kind::KeyUp, {}, hd::KeyCode::Back});
        frames(1);
    }
    // The layer of the running scene as a T, or nullptr.
    template <class T> T* runningLayer() const {
        hd::Scene* scene = hd::Director::instance().runningScene();
        if (!scene || scene->children().empty())
            return nullptr;
        return dynamic_cast<T*>(scene->children().front().get());
    }
    bool hasNamed(const std::string& name) const { return hd::namedNodeCentre(name).has_value(); }

    TempDir data;
};

} // namespace hdtest
