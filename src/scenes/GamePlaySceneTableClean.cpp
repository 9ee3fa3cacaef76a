#include "scenes/GamePlaySceneTableClean.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlaySceneTableClean::createScene() {
    return buildChainScene<GamePlaySceneTableClean>();
}

void GamePlaySceneTableClean::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the table follow the sparkles.
}

bool GamePlaySceneTableClean::onTouchBegan(const hd::Touch&) {
    return false;
}
