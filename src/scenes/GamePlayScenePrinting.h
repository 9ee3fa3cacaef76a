// The ninth activity scene: the printing machine is assembled and run.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlayScenePrinting : public ActivityScene {
public:
    GamePlayScenePrinting() = default;
    // A scene holding a freshly built GamePlayScenePrinting; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
