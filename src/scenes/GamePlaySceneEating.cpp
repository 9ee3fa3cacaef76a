#include "scenes/GamePlaySceneEating.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlaySceneEating::createScene() {
    return buildChainScene<GamePlaySceneEating>();
}

void GamePlaySceneEating::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the baby's table follow the sparkles.
}

bool GamePlaySceneEating::onTouchBegan(const hd::Touch&) {
    return false;
}
