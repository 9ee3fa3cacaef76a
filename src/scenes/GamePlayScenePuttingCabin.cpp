#include "scenes/GamePlayScenePuttingCabin.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlayScenePuttingCabin::createScene() {
    return buildChainScene<GamePlayScenePuttingCabin>();
}

void GamePlayScenePuttingCabin::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the cabinet follow the sparkles.
}

bool GamePlayScenePuttingCabin::onTouchBegan(const hd::Touch&) {
    return false;
}
