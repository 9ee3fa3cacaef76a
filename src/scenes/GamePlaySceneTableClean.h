// The third activity scene: the table is sprayed and dusted until the stains are gone.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlaySceneTableClean : public ActivityScene {
public:
    GamePlaySceneTableClean() = default;
    // A scene holding a freshly built GamePlaySceneTableClean; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
