// The fixed chain of scenes: the main menu, then the ten activity scenes in
// play order, and the frame values each activity scene takes from its place
// in the chain.
#pragma once

#include "engine/director.h"
#include "engine/math.h"

#include <memory>

using SceneFactory = std::unique_ptr<hd::Scene> (*)();

// Number of activity scenes; the last one leads home instead of on.
inline constexpr int kActivitySceneCount = 10;

// What the frame of one activity scene looks like and how it leaves.
struct ActivityFrameDef {
    SceneFactory create = nullptr;
    hd::Vec2 backPosition;
    hd::Vec2 forwardPosition; // Next, or Home in the last scene
    int menuZOrder = 5;
    double fadeSeconds = 0.5; // for every replacement that starts in this scene
};

// The frame entry of activity scene `number` (1 to kActivitySceneCount).
const ActivityFrameDef& activityFrame(int number);
// The factory of a chain position: 0 is the main menu, 1 to kActivitySceneCount the activity
// scenes.
SceneFactory sceneAt(int position);

// A new scene holding one freshly built layer of class T, or nothing if building fails.
template <class T> std::unique_ptr<hd::Scene> sceneWith() {
    auto layer = std::make_unique<T>();
    if (!layer->init())
        return nullptr;
    auto scene = std::make_unique<hd::Scene>();
    scene->add(std::move(layer));
    return scene;
}

// Fades the running scene over to a built one; a scene that failed to build leaves the running one
// in place.
void replaceRunningScene(std::unique_ptr<hd::Scene> scene, double fadeSeconds);
