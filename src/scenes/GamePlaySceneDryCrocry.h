// The seventh activity scene: the dishes are dried at the fan and the rack is mended.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlaySceneDryCrocry : public ActivityScene {
public:
    GamePlaySceneDryCrocry() = default;
    // A scene holding a freshly built GamePlaySceneDryCrocry; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
