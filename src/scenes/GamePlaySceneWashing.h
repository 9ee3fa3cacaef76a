// The sixth activity scene: five dishes are washed, rinsed and put in the basket, one after the
// other.
#pragma once

#include "app/ActivityScene.h"

#include "engine/math.h"
#include "engine/node.h"

#include <array>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneWashing : public ActivityScene {
public:
    GamePlaySceneWashing() = default;
    // A scene holding a freshly built GamePlaySceneWashing; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // Greets the child; the first dish is offered 0.5 s later.
    void onEnterTransitionDidFinish() override;
    // The bottle goes over the sink, tilts, drips five drops and comes back.
    void shampooMovement();

protected:
    void resetState() override;
    void buildContent() override;

private:
    static constexpr int kDishes = 5;
    using Points = std::array<hd::Vec2, kDishes>;
    using Dishes = std::array<hd::Sprite*, kDishes>;
    using Flags = std::array<bool, kDishes>;

    static constexpr Points basketItemPositions = {
        {{115, 72}, {115, 72}, {115, 72}, {115, 72}, {115, 72}}};
    static constexpr Points tableItemPositions = {
        {{590, 143}, {388, 130}, {502, 148}, {642, 123}, {633, 122}}};
    static constexpr Points washItemPositions = {
        {{500, 123}, {500, 123}, {500, 123}, {500, 123}, {500, 123}}};

    void addDish(int k);
    void offerDish();
    void takeDish();
    void pourLiquid();
    void drip();
    void scrub();
    void scrubbed();
    void rinse();
    void putAway();
    void nextDish();

    int currentItem = 0;
    Flags tableItemReady{};
    Flags washItemReady{};
    Flags itemPending{};
    bool bottleReady = false;
    bool tapReady = false;

    hd::Sprite* background = nullptr;
    hd::Sprite* pointingHand = nullptr;
    hd::Sprite* basket = nullptr;
    hd::Sprite* basketFront = nullptr;
    hd::Sprite* baby = nullptr;
    hd::Sprite* babyEye = nullptr;
    hd::Sprite* babyLeftArm = nullptr;
    hd::Sprite* babyRightArm = nullptr;
    hd::Sprite* table = nullptr;
    hd::Sprite* sink = nullptr;
    hd::Sprite* water1 = nullptr;
    hd::Sprite* waterGroup = nullptr;
    hd::Sprite* water2 = nullptr;
    hd::Sprite* tableUpper = nullptr;
    hd::Sprite* bottle = nullptr;
    hd::Sprite* liquidDrop = nullptr;
    Dishes tableItems{};
    Dishes basketItems{};
    Dishes washItems{};
    Dishes dustOverlays{};
    Dishes foamOverlays{};
};
