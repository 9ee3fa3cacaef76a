// The eighth activity scene: the dishes go into the drawer and onto the shelf, and one breaks.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlayScenePuttingCabin : public ActivityScene {
public:
    GamePlayScenePuttingCabin() = default;
    // A scene holding a freshly built GamePlayScenePuttingCabin; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
