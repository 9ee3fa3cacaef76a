// The third activity scene: the picture on the wall is straightened, then the table is sprayed and
// dusted until the stains are gone.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneTableClean : public ActivityScene {
public:
    GamePlaySceneTableClean() = default;
    // A scene holding a freshly built GamePlaySceneTableClean; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The child is greeted and, 1.2 s later, the crooked picture starts to pulse.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;
    void onTouchMoved(const hd::Touch& touch) override;

private:
    void straightenPicture();
    // A tool button's tap: the tool appears and may be grabbed 0.3 s later.
    void fetchTool(hd::Sprite* button, bool& buttonReady, hd::Sprite* tool, bool& toolReady);
    void sprayMove(hd::Vec2 point);
    void rubMove(hd::Vec2 point);
    // The tool flies off to the right and, 2.7 s after the phase ended, the next step begins.
    void sendAway(hd::Sprite* tool, std::function<void()> next);

    bool pictureFrameReady = false;
    bool bottleButtonReady = false;
    bool bottleReady = false;
    bool bottleHeld = false;
    bool dusterButtonReady = false;
    bool dusterReady = false;
    bool dusterHeld = false;
    int32_t sprayCount = 0;
    int32_t rubCount = 0;

    hd::Sprite* background = nullptr;
    hd::Sprite* pictureFrame = nullptr;
    hd::Sprite* table = nullptr;
    hd::Sprite* stain[5] = {}; // stain1 .. stain5
    hd::Sprite* bottleButton = nullptr;
    hd::Sprite* dusterButton = nullptr;
    hd::Sprite* bottle = nullptr;
    hd::Sprite* spray = nullptr;
    hd::Sprite* duster = nullptr;
};
