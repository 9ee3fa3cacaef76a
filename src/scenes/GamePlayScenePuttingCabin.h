// The eighth activity scene: three dishes go into the drawer, the girl takes two more up the
// ladder, puts one on the high shelf and drops the other, which breaks on the floor.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <array>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlayScenePuttingCabin : public ActivityScene {
public:
    GamePlayScenePuttingCabin() = default;
    // A scene holding a freshly built GamePlayScenePuttingCabin; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The child is greeted and, 0.6 s later, the drawer starts to pulse under the pointing hand.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;

private:
    static constexpr int kDishes = 5;

    void openDrawer();
    // The tap on an offered dish: the hand goes away and the dish stops pulsing; returns it.
    hd::Sprite* takeDish(int index);
    // Dish 1, 2 or 3 (index 0 to 2) drops into the open drawer.
    void dishIntoDrawer(int index);
    void dishFourToHand();
    void dishFiveToHand();
    void showLadder();
    void climb();
    // Dish 4 goes onto the high shelf and dish 5 falls and breaks.
    void placeAndDrop();
    // The next dish pulses under the hand; all but the first come with a burst and a sound.
    void offerDish(int index, hd::Vec2 hand);
    // Two opposite vertical moves of the girl at once, which add up to standing still.
    void pairedClimbMoves(float rise);
    void moveHand(hd::Vec2 point);

    bool drawerReady = false;
    std::array<bool, kDishes> itemReady{};
    bool stairButtonReady = false;
    bool climbReady = false;
    bool placeReady = false;

    hd::Sprite* background = nullptr;
    hd::Sprite* basket = nullptr;
    hd::Sprite* basketFront = nullptr;
    hd::Sprite* pointingHand = nullptr;
    hd::Sprite* girl = nullptr;
    hd::Sprite* heldItem5 = nullptr;
    hd::Sprite* heldItem4 = nullptr;
    hd::Sprite* stairs = nullptr;
    hd::Sprite* floorTray1 = nullptr;
    hd::Sprite* floorTray2 = nullptr;
    hd::Sprite* floorTray3 = nullptr;
    hd::Sprite* stairButton = nullptr;
    hd::Sprite* cabinetDrawer = nullptr;
    std::array<hd::Sprite*, kDishes> cabinItems{};
};
