#include "scenes/GamePlaySceneDressing.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlaySceneDressing::createScene() {
    return buildChainScene<GamePlaySceneDressing>();
}

void GamePlaySceneDressing::buildContent() {
    addBurstParticles(100);
    // The pictures of the room follow the sparkles.
}

bool GamePlaySceneDressing::onTouchBegan(const hd::Touch&) {
    return false;
}
