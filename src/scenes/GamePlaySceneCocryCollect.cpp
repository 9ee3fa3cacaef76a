#include "scenes/GamePlaySceneCocryCollect.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlaySceneCocryCollect::createScene() {
    return buildChainScene<GamePlaySceneCocryCollect>();
}

void GamePlaySceneCocryCollect::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the table and the basket follow the sparkles.
}

bool GamePlaySceneCocryCollect::onTouchBegan(const hd::Touch&) {
    return false;
}
