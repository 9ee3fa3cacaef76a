// The sixth activity scene: five dishes, one after the other, are soaped, scrubbed, rinsed and
// put in the basket.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlaySceneWashing : public ActivityScene {
protected:
    // Greets the child; the first dish is offered 0.5 s later.
    void begin() override;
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
    hd::Sprite *background{}, *basket{}, *basketFront{}, *baby{}, *babyEye{}, *babyLeftArm{};
    hd::Sprite *babyRightArm{}, *table{}, *sink{}, *water1{}, *waterGroup{}, *water2{};
    hd::Sprite *tableUpper{}, *bottle{}, *liquidDrop{};
    Dishes tableItems{}, basketItems{}, washItems{}, dustOverlays{}, foamOverlays{};
};
