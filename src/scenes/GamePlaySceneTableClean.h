// The third activity scene: the crooked picture is straightened, then the table is sprayed and
// rubbed clean with tools dragged over it.
#pragma once

#include "app/ActivityScene.h"

#include <functional>

class GamePlaySceneTableClean : public ActivityScene {
protected:
    // The child is greeted and, 1.2 s later, the crooked picture starts to pulse.
    void begin() override;
    void resetState() override { state = {}; }
    void buildContent() override;
    void onTouchMoved(const hd::Touch& touch) override;

private:
    void straightenPicture();
    // A tool button's tap: the tool appears and may be grabbed 0.3 s later.
    void fetchTool(std::size_t button, hd::Sprite* tool, std::size_t toolTarget);
    void sprayMove(hd::Vec2 point);
    void rubMove(hd::Vec2 point);
    // The tool flies off to the right and, 2.7 s after the phase ended, the next step begins.
    void sendAway(hd::Sprite* tool, std::function<void()> next);

    struct State {
        bool bottleHeld = false, dusterHeld = false;
        int sprayCount = 0, rubCount = 0;
    } state;
    hd::Sprite *background{}, *pictureFrame{}, *table{};
    hd::Sprite* stain[5] = {}; // stain1 .. stain5
    hd::Sprite *bottleButton{}, *dusterButton{}, *bottle{}, *spray{}, *duster{};
};
