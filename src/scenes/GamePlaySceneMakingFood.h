// The second activity scene: eggs are boiled and bread is toasted.
#pragma once

#include "app/ActivityScene.h"

#include <string>

class GamePlaySceneMakingFood : public ActivityScene {
public:
    // The baby speaks, the kitchen dims and the egg plate starts to pulse 9.7 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void buildContent() override;

private:
    void eggsIntoBoiler();
    void boilerOn();
    void boilerOff();
    void toasterOn();
    void toasterOff();
    // The shake of the boiler or the toaster, with the steps that come with its swings.
    hd::Steps& shake(hd::Steps& steps, hd::Sprite* sprite);

    hd::Sprite *background = nullptr, *baby = nullptr, *babyMouth = nullptr, *babyEye = nullptr;
    hd::Sprite *speechPopup = nullptr, *table = nullptr, *toastPlate = nullptr;
    hd::Sprite* toastPieces[3] = {};
    hd::Sprite *toaster = nullptr, *breadSlice = nullptr, *toasterSwitch = nullptr;
    hd::Sprite *eggPlate = nullptr, *boiler = nullptr, *boilerSwitch = nullptr;
    hd::Sprite* boilerEgg[4] = {};
    hd::Sprite* smoke[3] = {};
    hd::Sprite* boilingOverlay = nullptr;
};
