// The ninth activity scene: the printing machine is put together from three loose parts, glued
// and run.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlayScenePrinting : public ActivityScene {
public:
    // Speaks the start line; the first floor part pulses and the hand shows 0.5 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void buildContent() override;

private:
    static constexpr int kFloorParts = 3;
    // A floor part is tapped: it fades away and shows up on the machine.
    void takeFloorPart(int index);
    // The slide button is tapped: the glue drips into the machine.
    void glueMachine();
    // The machine is tapped for the first time: it prints.
    void printingRun();
    // The machine is tapped for the last time: Next pulses.
    void finish();

    hd::Sprite *background = nullptr, *machine = nullptr, *machineCover = nullptr;
    hd::Sprite *redButton = nullptr, *blueButton = nullptr, *upnPiece = nullptr;
    hd::Sprite *machineTray = nullptr, *outputTray = nullptr, *leftHandle = nullptr;
    hd::Sprite *rightHandle = nullptr, *slideButton = nullptr, *glue = nullptr, *glueDrop = nullptr;
    std::array<hd::Sprite*, kFloorParts> floorTray{}; // floorTray1 .. floorTray3
};
