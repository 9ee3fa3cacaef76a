// The fourth activity scene: the baby is fed a bite of a sandwich dragged to its lips, five
// spoonfuls from the bowl, a glass of juice and a cup of tea.
#pragma once

#include "app/ActivityScene.h"

class GamePlaySceneEating : public ActivityScene {
public:
    // The baby asks for food and the dishes slide in; the sandwich may be grabbed 3.5 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override { state = {}; }
    void buildContent() override;
    void onTouchMoved(const hd::Touch& touch) override;

private:
    void bite();
    void spoonful();
    void juice();
    void tea();
    // The lips alternate their two pictures, `perPicture` seconds each, `repeats` times.
    void lipsMove(float perPicture, int repeats);

    struct State {
        bool firstFoodHeld = false;
        int spoonfuls = 0; // fed before the current one
    } state;
    hd::Sprite *background = nullptr, *baby = nullptr, *babyEye = nullptr, *babyLip = nullptr;
    hd::Sprite *table = nullptr, *firstPlate = nullptr, *firstFood = nullptr;
    hd::Sprite *bowlPlate = nullptr, *bowlFood = nullptr, *spoon = nullptr, *glass = nullptr;
    hd::Sprite *glassAtMouth = nullptr, *teaSet = nullptr, *teaCup = nullptr;
    hd::Sprite *teaCupAtMouth = nullptr, *teaContent = nullptr;
};
