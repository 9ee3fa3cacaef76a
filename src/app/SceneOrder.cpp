#include "app/SceneOrder.h"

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
const ActivityFrameDef kFrames[kActivitySceneCount] = {
    {&GamePlaySceneShoping::createScene, {700, 80}, {880, 80}, 5},
    {&GamePlaySceneMakingFood::createScene, {80, 520}, {880, 520}, 5},
    {&GamePlaySceneTableClean::createScene, {720, 490}, {860, 490}, 5},
    {&GamePlaySceneEating::createScene, {720, 490}, {860, 490}, 5},
    {&GamePlaySceneCocryCollect::createScene, {80, 490}, {880, 490}, 15},
    {&GamePlaySceneWashing::createScene, {80, 490}, {860, 490}, 5},
    {&GamePlaySceneDryCrocry::createScene, {200, 490}, {350, 490}, 25},
    {&GamePlayScenePuttingCabin::createScene, {80, 490}, {860, 490}, 5},
    {&GamePlayScenePrinting::createScene, {80, 440}, {860, 440}, 5},
    {&GamePlaySceneDressing::createScene, {90, 460}, {230, 204}, 15, 0.8},
};

} // namespace

const ActivityFrameDef& activityFrame(int number) {
    assert(number >= 1 && number <= kActivitySceneCount);
    return kFrames[number - 1];
}

SceneFactory sceneAt(int position) {
    assert(position >= 0 && position <= kActivitySceneCount);
    return position == 0 ? &MainMenu::createScene : kFrames[position - 1].create;
}

void replaceRunningScene(std::unique_ptr<hd::Scene> scene, double fadeSeconds) {
    if (!scene) {
        HD_LOGE("scenes", "the next scene could not be built; staying on this one");
        return;
    }
    hd::Director::instance().replaceScene(std::move(scene), fadeSeconds);
}
