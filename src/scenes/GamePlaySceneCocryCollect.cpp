#include "scenes/GamePlaySceneCocryCollect.h"

#include "engine/actions.h"
#include "engine/menu.h"

#include <string>
#include <vector>

namespace {

constexpr hd::Vec2 kSceneItemAt[] = {{264, 194}, {473, 194}, {616, 216}, {476, 141}, {790, 198}};
// Three pieces share one spot: they lie on top of each other in the basket.
constexpr hd::Vec2 kBasketItemAt[] = {{92, 71}, {110, 68}, {92, 71}, {92, 71}, {92, 53}};

} // namespace

void GamePlaySceneCocryCollect::buildContent() {
    addSparkles(10);
    // clang-format off
    addNodes({
        row(&background, "background", "Collecting/bg.png").anchor(0, 0),
        // Off screen to the left until it slides in.
        row(&basket, "basket", "Collecting/baskit/2.png").at(-300, 323).z(2),
        // In front of the table, drawn over the pieces.
        row(&chair, "chair", "Collecting/chair.png").at(470, 92).z(6),
        row(&basketFront1, "basketFront1", "Collecting/baskit/3.png").in(&basket).at(93, 71).z(5),
        row(&basketFront2, "basketFront2", "Collecting/baskit/4.png").in(&basket).at(93, 71).z(6),
    });
    std::vector<TouchTarget> targets;
    for (int i = 0; i < kPieces; ++i) {
        std::string picture = "Collecting/" + std::to_string(i + 1) + ".png";
        addNode(row(&sceneItems[i], indexed("sceneItems", i), picture).at(kSceneItemAt[i]).z(3));
        // Behind both basket fronts.
        addNode(row(&basketItems[i], indexed("basketItems", i), picture).in(&basket).at(kBasketItemAt[i]).z(2).fadedOut());
        targets.push_back({.node = sceneItems[i], .step = [this, i] { pick(i); }, .prompt = "sounds/6th-Scene/speaking/start.mp3"});
    }
    // Every pickable piece under the finger is picked, so one touch may take two.
    setTouchTargets(std::move(targets), TouchRule::EveryStep);
}

// The timelines are tables of beats, one a line: how long after the last one, and what.
void GamePlaySceneCocryCollect::begin() {
    music.playEffect("sounds/6th-Scene/speaking/start.mp3", false);
    // The pieces are no pulse targets: each keeps its pulse while it fades.
    runSteps(this, hd::Steps()
        .wait(1).on(basket, hd::easeElasticInOut(hd::moveTo(0.8, {115, 315}), 0.3f))
        .wait(1).then([this] {
            for (int i = 0; i < kPieces; ++i) {
                offer(i);
                pulse(sceneItems[i]);
            }
        }));
}

void GamePlaySceneCocryCollect::pick(int index) {
    music.playEffect("sounds/6th-Scene/pick-plates.mp3", false);
    take(index);
    // The end belongs to the pick that took the last piece, and to it alone: the checks of
    // earlier picks may fall after it, and one touch may take the last two pieces.
    bool last = true;
    for (int i = 0; i < kPieces; ++i)
        last = last && !offered(i);
    runSteps(sceneItems[index], hd::Steps()
        .step(hd::fadeOut(0.3)).on(basketItems[index], hd::fadeIn(0.2)).then([this] { completion(); })
        .wait(1).then([this, last] {
            if (last) {
                completion();
                pulse(nextItem);
            }
        }));
}
// clang-format on
