// The fourth activity scene: the baby is fed by drag and by tap.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlaySceneEating : public ActivityScene {
public:
    GamePlaySceneEating() = default;
    // A scene holding a freshly built GamePlaySceneEating; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
