// The second activity scene: eggs are boiled and bread is toasted.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>
#include <string>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneMakingFood : public ActivityScene {
public:
    GamePlaySceneMakingFood() = default;
    // A scene holding a freshly built GamePlaySceneMakingFood; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The baby speaks, the kitchen dims and the egg plate starts to pulse 9.7 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;

private:
    void eggsIntoBoiler();
    void boilerOn();
    void boilerOff();
    void toasterOn();
    void toasterOff();
    // Swaps a sprite's picture, keeping the rectangle it draws.
    static void takePicture(hd::Sprite* sprite, const std::string& picture);

    bool eggPlateReady = false;
    bool boilerOnReady = false;
    bool boilerOffReady = false;
    bool toasterOnReady = false;
    bool toasterOffReady = false;

    hd::Sprite* background = nullptr;
    hd::Sprite* baby = nullptr;
    hd::Sprite* babyMouth = nullptr;
    hd::Sprite* babyEye = nullptr;
    hd::Sprite* speechPopup = nullptr;
    hd::Sprite* table = nullptr;
    hd::Sprite* toastPlate = nullptr;
    hd::Sprite* toastPiece1 = nullptr;
    hd::Sprite* toastPiece2 = nullptr;
    hd::Sprite* toastPiece3 = nullptr;
    hd::Sprite* toaster = nullptr;
    hd::Sprite* breadSlice = nullptr;
    hd::Sprite* toasterSwitch = nullptr;
    hd::Sprite* eggPlate = nullptr;
    hd::Sprite* boiler = nullptr;
    hd::Sprite* boilerEgg[4] = {}; // boilerEgg1 .. boilerEgg4
    hd::Sprite* boilerSwitch = nullptr;
    hd::Sprite* smoke[3] = {}; // smoke1 .. smoke3
    hd::Sprite* boilingOverlay = nullptr;
    hd::Sprite* pointingHand = nullptr;
};
