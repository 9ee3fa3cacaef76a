#include "scenes/GamePlaySceneCocryCollect.h"

#include "app/SceneOrder.h"

#include "engine/actions.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <algorithm>
#include <string>
#include <vector>

std::unique_ptr<hd::Scene> GamePlaySceneCocryCollect::createScene() {
    return buildChainScene<GamePlaySceneCocryCollect>();
}

void GamePlaySceneCocryCollect::resetState() {
    itemPickable.fill(false);
}

void GamePlaySceneCocryCollect::buildContent() {
    addBurstParticles(10);
    addTouchParticles(10);

    using S = StartState;
    addNodes({
        {&background, "background", "Collecting/bg.png", nullptr, {0, 0}, 0, S::Shown, {0, 0}},
        // Off screen to the left until it slides in.
        {&basket, "basket", "Collecting/baskit/2.png", nullptr, {-300, 323}, 2},
        // In front of the table, drawn over the pieces.
        {&chair, "chair", "Collecting/chair.png", nullptr, {470, 92}, 6},
        {&basketFront1, "basketFront1", "Collecting/baskit/3.png", &basket, {93, 71}, 5},
        {&basketFront2, "basketFront2", "Collecting/baskit/4.png", &basket, {93, 71}, 6},
    });
    std::vector<LegacyTarget> targets;
    for (int i = 0; i < kPieces; ++i) {
        std::string picture = "Collecting/" + std::to_string(i + 1) + ".png";
        // Appended: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
        std::string index = std::string("[").append(std::to_string(i)).append("]");
        addNode({&sceneItems[i], "sceneItems" + index, picture, nullptr, sceneItemPositions[i], 3});
        // Behind both basket fronts.
        addNode({&basketItems[i], "basketItems" + index, picture, &basket, basketItemPositions[i],
                 2, S::FadedOut});
        // Every pickable piece under the finger is picked, so one touch may take two.
        targets.push_back({sceneItems[i], &itemPickable[i], [this, i] { pick(i); }});
    }
    setTouchTargets(std::move(targets));
}

void GamePlaySceneCocryCollect::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect("sounds/6th-Scene/speaking/start.mp3", false);
    runSteps(this,
             hd::Steps()
                 .wait(1)
                 .then([this] {
                     basket->runAction(hd::easeElasticInOut(hd::moveTo(0.8, {115, 315}), 0.3f));
                 })
                 .wait(1)
                 .then([this] {
                     for (int i = 0; i < kPieces; ++i) {
                         itemPickable[i] = true;
                         pulse(sceneItems[i]);
                     }
                 }));
}

void GamePlaySceneCocryCollect::pick(int index) {
    music.playEffect("sounds/6th-Scene/pick-plates.mp3", false);
    itemPickable[index] = false;
    // The end belongs to the pick that cleared the last flag, and to it alone: the checks of
    // earlier picks may fall after it, and one touch may take the last two pieces.
    bool last = std::none_of(itemPickable.begin(), itemPickable.end(), [](bool p) { return p; });
    // The piece keeps its pulse while it fades away.
    runSteps(sceneItems[index], hd::Steps()
                                    .step(hd::fadeOut(0.3))
                                    .then([this, index] {
                                        basketItems[index]->runAction(hd::fadeIn(0.2));
                                        completion();
                                    })
                                    .wait(1)
                                    .then([this, last] {
                                        if (!last)
                                            return;
                                        completion();
                                        pulse(nextItem);
                                    }));
}
