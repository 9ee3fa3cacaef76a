// The tenth and last activity scene: the room is restyled, and Home returns to the main menu.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <memory>

class GamePlaySceneDressing : public ActivityScene {
public:
    GamePlaySceneDressing() = default;
    // A scene holding a freshly built GamePlaySceneDressing; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

protected:
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;
};
