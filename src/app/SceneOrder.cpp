/*
 * Keeps the play order as one static table and turns a position in it into a built scene. A class
 * name becomes a position through chainPosition, a position becomes a scene through buildSceneAt,
 * and replaceRunningScene swaps that scene in. The builder set by setSceneBuilder is the one piece
 * of state that changes, and it takes over construction for every position while it is set.
 */
#include "app/SceneOrder.h"

#include "app/ActivityScene.h"
#include "app/MainMenu.h"
#include "engine/log.h"
#include "scenes/GamePlaySceneCocryCollect.h"
#include "scenes/GamePlaySceneDressing.h"
#include "scenes/GamePlaySceneDryCrocry.h"
#include "scenes/GamePlaySceneEating.h"
#include "scenes/GamePlaySceneMakingFood.h"
#include "scenes/GamePlayScenePrinting.h"
#include "scenes/GamePlayScenePuttingCabin.h"
#include "scenes/GamePlaySceneShoping.h"
#include "scenes/GamePlaySceneTableClean.h"
#include "scenes/GamePlaySceneWashing.h"

#include <cassert>

namespace {

// Every scene places its Back and Next buttons where its own pictures leave room.
const ChainEntry kChain[kActivitySceneCount] = {
    {"GamePlaySceneShoping", &makeLayer<GamePlaySceneShoping>, {700, 80}, {880, 80}, 5, 0.5, 1},
    {"GamePlaySceneMakingFood",
     &makeLayer<GamePlaySceneMakingFood>,
     {80, 520},
     {880, 520},
     5,
     0.5,
     2},
    {"GamePlaySceneTableClean",
     &makeLayer<GamePlaySceneTableClean>,
     {720, 490},
     {860, 490},
     5,
     0.5,
     3},
    {"GamePlaySceneEating", &makeLayer<GamePlaySceneEating>, {720, 490}, {860, 490}, 5, 0.5, 4},
    {"GamePlaySceneCocryCollect",
     &makeLayer<GamePlaySceneCocryCollect>,
     {80, 490},
     {880, 490},
     15,
     0.5,
     5},
    {"GamePlaySceneWashing", &makeLayer<GamePlaySceneWashing>, {80, 490}, {860, 490}, 5, 0.5, 6},
    {"GamePlaySceneDryCrocry",
     &makeLayer<GamePlaySceneDryCrocry>,
     {200, 490},
     {350, 490},
     25,
     0.5,
     7},
    {"GamePlayScenePuttingCabin",
     &makeLayer<GamePlayScenePuttingCabin>,
     {80, 490},
     {860, 490},
     5,
     0.5,
     8},
    {"GamePlayScenePrinting", &makeLayer<GamePlayScenePrinting>, {80, 440}, {860, 440}, 5, 0.5, 9},
    {"GamePlaySceneDressing",
     &makeLayer<GamePlaySceneDressing>,
     {90, 460},
     {230, 204},
     15,
     0.8,
     10},
};

} // namespace

// Numbers start at 1 and the array at 0, so scene 3 is kChain[2].
const ChainEntry& activityFrame(int number) {
    assert(number >= 1 && number <= kActivitySceneCount);
    // Catches a row moved or inserted without renumbering: chainPosition returns the written
    // number while building indexes by place, so the two must agree.
    assert(kChain[number - 1].number == number);
    return kChain[number - 1];
}

namespace {

// Empty by default; when set it is asked first, the main menu's position included.
std::function<std::unique_ptr<hd::Scene>(int)> g_builder;

std::unique_ptr<hd::Scene> buildChainPosition(int position) {
    if (g_builder)
        return g_builder(position);
    if (position == 0)
        return MainMenu::createScene();
    const ChainEntry& entry = kChain[position - 1];
    std::unique_ptr<ActivityScene> layer = entry.makeLayer();
    // The entry must be set before sceneWith, which runs init(), so that the layer has its frame
    // values while it builds itself.
    layer->setChainEntry(entry);
    return sceneWith(std::move(layer));
}

// Every listener bound to a node of the tree.
void silence(hd::Node* node) {
    // Goes parent first, then down through every child, so nested nodes lose their listeners too.
    hd::Director::instance().eventDispatcher().removeListenersFor(node);
    for (const auto& child : node->children())
        silence(child.get());
}

} // namespace

std::unique_ptr<hd::Scene> buildSceneAt(int position) {
    assert(position >= 0 && position <= kActivitySceneCount);
    auto scene = buildChainPosition(position);
    // Covers a null from either builder. The null is still returned, so a caller has to test it
    // before replaceRunningScene, which asserts a scene.
    if (!scene)
        HD_LOGE("scenes", "the scene at chain position %d could not be built", position);
    return scene;
}

void setSceneBuilder(std::function<std::unique_ptr<hd::Scene>(int position)> build) {
    g_builder = std::move(build);
}

int chainPosition(std::string_view className) {
    // The menu has no row in kChain, so its name is matched apart.
    if (className == "MainMenu")
        return 0;
    for (const ChainEntry& entry : kChain)
        if (className == entry.className)
            return entry.number;
    return -1;
}

void replaceRunningScene(std::unique_ptr<hd::Scene> scene, double fadeSeconds) {
    assert(scene && "the scene left for is built before the running one is left");
    hd::Director& director = hd::Director::instance();
    // Nothing may be running yet, in which case there is nothing to silence.
    if (hd::Scene* running = director.runningScene())
        silence(running);
    director.replaceScene(std::move(scene), fadeSeconds);
}
