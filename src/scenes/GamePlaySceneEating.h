// The fourth activity scene: the baby is fed a bite of a sandwich dragged to its lips, five
// spoonfuls from the bowl, a glass of juice and a cup of tea.
#pragma once

#include "app/ActivityScene.h"

class GamePlaySceneEating : public ActivityScene {
protected:
    // The baby asks for food and the dishes slide in; the sandwich may be grabbed 3.5 s later.
    void begin() override;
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
    hd::Sprite *background{}, *baby{}, *babyEye{}, *babyLip{}, *table{}, *firstPlate{};
    hd::Sprite *firstFood{}, *bowlPlate{}, *bowlFood{}, *spoon{}, *glass{}, *glassAtMouth{};
    hd::Sprite *teaSet{}, *teaCup{}, *teaCupAtMouth{}, *teaContent{};
};
