#include "scenes/GamePlaySceneDryCrocry.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlaySceneDryCrocry::createScene() {
    return buildChainScene<GamePlaySceneDryCrocry>();
}

void GamePlaySceneDryCrocry::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the fan and the rack follow the sparkles.
}

bool GamePlaySceneDryCrocry::onTouchBegan(const hd::Touch&) {
    return false;
}
