// The second activity scene: eggs are boiled and bread is toasted.
#pragma once

#include "app/ActivityScene.h"

#include <string>

class GamePlaySceneMakingFood : public ActivityScene {
protected:
    // The baby speaks, the kitchen dims and the egg plate starts to pulse 9.7 s later.
    void begin() override;
    void buildContent() override;

private:
    void eggsIntoBoiler();
    void boilerOn();
    void boilerOff();
    void toasterOn();
    void toasterOff();
    // The shake of the boiler or the toaster, with the steps that come with its swings.
    hd::Steps& shake(hd::Steps& steps, hd::Sprite* sprite);

    hd::Sprite *background{}, *baby{}, *babyMouth{}, *babyEye{}, *speechPopup{}, *table{};
    hd::Sprite* toastPlate{};
    hd::Sprite* toastPieces[3] = {};
    hd::Sprite *toaster{}, *breadSlice{}, *toasterSwitch{}, *eggPlate{}, *boiler{}, *boilerSwitch{};
    hd::Sprite* boilerEgg[4] = {};
    hd::Sprite* smoke[3] = {};
    hd::Sprite* boilingOverlay = nullptr;
};
