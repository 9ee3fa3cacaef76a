// The fifth activity scene: the five pieces of crockery on the table go into the basket.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlaySceneCocryCollect : public ActivityScene {
public:
    // The basket slides in and, 2 s after the fade-in, every piece starts to pulse.
    void onEnterTransitionDidFinish() override;

protected:
    void buildContent() override;

private:
    static constexpr int kPieces = 5;
    void pick(int index);

    std::array<hd::Sprite*, kPieces> sceneItems{}, basketItems{};
    hd::Sprite *background = nullptr, *basket = nullptr, *basketFront1 = nullptr;
    hd::Sprite *basketFront2 = nullptr, *chair = nullptr;
};
