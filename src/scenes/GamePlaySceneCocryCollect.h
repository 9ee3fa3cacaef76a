// The fifth activity scene: a basket slides in and the crockery is tapped into it, in any order.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <array>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneCocryCollect : public ActivityScene {
public:
    GamePlaySceneCocryCollect() = default;
    // A scene holding a freshly built GamePlaySceneCocryCollect; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The basket slides in and, 2 s after the fade-in, every piece starts to pulse.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;

private:
    static constexpr int kPieces = 5;

    void pick(int index);

    std::array<hd::Sprite*, kPieces> sceneItems{};
    std::array<hd::Sprite*, kPieces> basketItems{};
    static constexpr std::array<hd::Vec2, kPieces> sceneItemPositions = {
        {{264, 194}, {473, 194}, {616, 216}, {476, 141}, {790, 198}}};
    // Three pieces share one spot: they lie on top of each other in the basket.
    static constexpr std::array<hd::Vec2, kPieces> basketItemPositions = {
        {{92, 71}, {110, 68}, {92, 71}, {92, 71}, {92, 53}}};
    std::array<bool, kPieces> itemPickable{};

    hd::Sprite* background = nullptr;
    hd::Sprite* basket = nullptr;
    hd::Sprite* basketFront1 = nullptr;
    hd::Sprite* basketFront2 = nullptr;
    hd::Sprite* chair = nullptr;
};
