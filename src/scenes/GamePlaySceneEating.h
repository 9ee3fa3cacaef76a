// The fourth activity scene: the baby is fed a bite of a sandwich dragged to its lips, five
// spoonfuls from the bowl, a glass of juice and a cup of tea.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <cstdint>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneEating : public ActivityScene {
public:
    GamePlaySceneEating() = default;
    // A scene holding a freshly built GamePlaySceneEating; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The baby asks for food and the dishes slide in; the sandwich may be grabbed 3.5 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;
    void onTouchMoved(const hd::Touch& touch) override;

private:
    void bite();
    void spoonful();
    void juice();
    void tea();
    // The lips alternate their two pictures, `perPicture` seconds each, `repeats` times.
    void lipsMove(float perPicture, int repeats);
    // The lips stop on the picture they show at that moment.
    void lipsStop();

    bool firstFoodReady = false;
    bool firstFoodHeld = false;
    bool spoonReady = false;
    bool glassReady = false;
    bool teaReady = false;
    int32_t spoonfuls = 0; // fed before the current one

    hd::Sprite* background = nullptr;
    hd::Sprite* baby = nullptr;
    hd::Sprite* babyEye = nullptr;
    hd::Sprite* babyLip = nullptr;
    hd::Sprite* table = nullptr;
    hd::Sprite* firstPlate = nullptr;
    hd::Sprite* firstFood = nullptr;
    hd::Sprite* bowlPlate = nullptr;
    hd::Sprite* bowlFood = nullptr;
    hd::Sprite* spoon = nullptr;
    hd::Sprite* glass = nullptr;
    hd::Sprite* glassAtMouth = nullptr;
    hd::Sprite* teaSet = nullptr;
    hd::Sprite* teaCup = nullptr;
    hd::Sprite* teaCupAtMouth = nullptr;
    hd::Sprite* teaContent = nullptr;
};
