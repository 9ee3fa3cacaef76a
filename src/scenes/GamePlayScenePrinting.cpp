#include "scenes/GamePlayScenePrinting.h"

#include "app/SceneOrder.h"

std::unique_ptr<hd::Scene> GamePlayScenePrinting::createScene() {
    return buildChainScene<GamePlayScenePrinting>();
}

void GamePlayScenePrinting::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);
    // The pictures of the printing machine follow the sparkles.
}

bool GamePlayScenePrinting::onTouchBegan(const hd::Touch&) {
    return false;
}
