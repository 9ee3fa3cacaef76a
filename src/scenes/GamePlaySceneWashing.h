// The sixth activity scene: five dishes are washed, rinsed and put in the basket.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlaySceneWashing : public ActivityScene {
public:
    GamePlaySceneWashing() = default;
    // A scene holding a freshly built GamePlaySceneWashing; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
