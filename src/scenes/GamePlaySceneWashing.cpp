#include "scenes/GamePlaySceneWashing.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlaySceneWashing::createScene() {
    return buildChainScene<GamePlaySceneWashing>();
}

void GamePlaySceneWashing::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the sink follow the sparkles.
}

bool GamePlaySceneWashing::onTouchBegan(const hd::Touch&) {
    return false;
}
