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
    GamePlaySceneMakingFood() : ActivityScene(2) {}
    // A scene holding a freshly built GamePlaySceneMakingFood; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The baby speaks, the kitchen dims and the egg plate starts to pulse 9.7 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;

private:
    void eggsIntoBoiler();
    void boilerOn();
    void boilerOff();
    void toasterOn();
    void toasterOff();
    void completion();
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
    hd::Sprite* boilerEgg1 = nullptr;
    hd::Sprite* boilerEgg2 = nullptr;
    hd::Sprite* boilerEgg3 = nullptr;
    hd::Sprite* boilerEgg4 = nullptr;
    hd::Sprite* boilerSwitch = nullptr;
    hd::Sprite* smoke1 = nullptr;
    hd::Sprite* smoke2 = nullptr;
    hd::Sprite* smoke3 = nullptr;
    hd::Sprite* boilingOverlay = nullptr;
    hd::Sprite* pointingHand = nullptr;
};
