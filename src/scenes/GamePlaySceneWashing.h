// The sixth activity scene: five dishes, one after the other, are soaped, scrubbed, rinsed and
// put in the basket.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlaySceneWashing : public ActivityScene {
public:
    // Greets the child; the first dish is offered 0.5 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override { currentItem = 0; }
    void buildContent() override;

private:
    static constexpr int kDishes = 5;
    using Dishes = std::array<hd::Sprite*, kDishes>;
    void addDish(int k);
    void takeDish();
    void pourLiquid();
    // The bottle goes over the sink, tilts, drips five drops and comes back.
    hd::ActionPtr shampooMovement();
    void rinse();
    void putAway();
    void nextDish();

    int currentItem = 0; // the dish in hand
    hd::Sprite *background = nullptr, *basket = nullptr, *basketFront = nullptr, *baby = nullptr;
    hd::Sprite *babyEye = nullptr, *babyLeftArm = nullptr, *babyRightArm = nullptr;
    hd::Sprite *table = nullptr, *sink = nullptr, *water1 = nullptr, *waterGroup = nullptr;
    hd::Sprite *water2 = nullptr, *tableUpper = nullptr, *bottle = nullptr, *liquidDrop = nullptr;
    Dishes tableItems{}, basketItems{}, washItems{}, dustOverlays{}, foamOverlays{};
};
