// The fixed chain of scenes: the main menu, then the ten activity scenes in
// play order, each with the frame values it takes from its place in the chain.
// This table is the one place that knows the order.
#pragma once

#include "engine/director.h"
#include "engine/math.h"

#include <functional>
#include <memory>
#include <string_view>

class ActivityScene;

// Number of activity scenes; the last one leads home instead of on.
inline constexpr int kActivitySceneCount = 10;

// One activity scene's row of the chain: its class, its frame and how it leaves.
struct ChainEntry {
    const char* className = "";
    std::unique_ptr<ActivityScene> (*makeLayer)() = nullptr;
    hd::Vec2 backPosition;
    hd::Vec2 forwardPosition; // Next, or Home in the last scene
    int menuZOrder = 5;
    double fadeSeconds = 0.5; // for every replacement that starts in this scene
    int number = 0;           // 1 to kActivitySceneCount
};

// The chain entry of activity scene `number` (1 to kActivitySceneCount).
const ChainEntry& activityFrame(int number);
// A freshly built scene of a chain position: 0 is the main menu, 1 to kActivitySceneCount the
// activity scenes; nothing if building fails (which is logged).
std::unique_ptr<hd::Scene> buildSceneAt(int position);
// Builds every chain position with `build` instead, for tests of a scene that cannot be built;
// an empty function gives the chain its own builders back.
void setSceneBuilder(std::function<std::unique_ptr<hd::Scene>(int position)> build);
// The chain position of a class name ("MainMenu" or an activity scene's class), or -1.
int chainPosition(std::string_view className);

// A new layer of an activity scene class, not yet built.
template <class T> std::unique_ptr<ActivityScene> makeLayer() {
    return std::make_unique<T>();
}
// A new scene holding one freshly built layer of class T, or nothing if building fails.
template <class T> std::unique_ptr<hd::Scene> sceneWith(std::unique_ptr<T> layer) {
    if (!layer->init())
        return nullptr;
    auto scene = std::make_unique<hd::Scene>();
    scene->add(std::move(layer));
    return scene;
}

// The same for a class built from nothing but its constructor.
template <class T> std::unique_ptr<hd::Scene> sceneWith() {
    return sceneWith(std::make_unique<T>());
}

// Leaves the running scene for one built already, through a fade: first every listener of the
// running scene goes (its touch listener, its menus, its exit popup's), so that no further touch,
// menu tap or key reaches it, while the scene built keeps its own.
void replaceRunningScene(std::unique_ptr<hd::Scene> scene, double fadeSeconds);
