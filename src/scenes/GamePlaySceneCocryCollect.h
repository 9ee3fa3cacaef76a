// The fifth activity scene: the five pieces of crockery on the table go into the basket.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlaySceneCocryCollect : public ActivityScene {
protected:
    // The basket slides in and, 2 s after the fade-in, every piece starts to pulse.
    void begin() override;
    void buildContent() override;

private:
    static constexpr int kPieces = 5;
    void pick(int index);

    std::array<hd::Sprite*, kPieces> sceneItems{}, basketItems{};
    hd::Sprite *background{}, *basket{}, *basketFront1{}, *basketFront2{}, *chair{};
};
