// The fifth activity scene: the crockery is tapped into the basket.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlaySceneCocryCollect : public ActivityScene {
public:
    GamePlaySceneCocryCollect() = default;
    // A scene holding a freshly built GamePlaySceneCocryCollect; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
