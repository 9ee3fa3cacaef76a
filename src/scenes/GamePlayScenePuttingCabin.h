// The eighth activity scene: three dishes go into the drawer, one onto the high shelf by the
// ladder, and the last one falls and breaks.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlayScenePuttingCabin : public ActivityScene {
protected:
    // The child is greeted and, 0.6 s later, the drawer starts to pulse under the pointing hand.
    void begin() override;
    void buildContent() override;

private:
    static constexpr int kDishes = 5;
    void openDrawer();
    // Dish 1, 2 or 3 (index 0 to 2) drops into the open drawer.
    void dishIntoDrawer(int index);
    void dishFourToHand();
    void dishFiveToHand();
    void showLadder();
    void climb();
    // Dish 4 goes onto the high shelf and dish 5 falls and breaks.
    void placeAndDrop();
    // The tap on an offered dish: its sound, and the dish is taken; returns it.
    hd::Sprite* takeDish(int index);

    hd::Sprite *background{}, *basket{}, *basketFront{}, *girl{}, *heldItem5{}, *heldItem4{};
    hd::Sprite *stairs{}, *stairButton{}, *cabinetDrawer{};
    std::array<hd::Sprite*, 3> floorTrays{};
    std::array<hd::Sprite*, kDishes> cabinItems{};
};
