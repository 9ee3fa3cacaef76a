// The ninth activity scene: the printing machine is put together from three loose parts, glued
// and run.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlayScenePrinting : public ActivityScene {
protected:
    // Speaks the start line; the first floor part pulses and the hand shows 0.5 s later.
    void begin() override;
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

    hd::Sprite *background{}, *machine{}, *machineCover{}, *redButton{}, *blueButton{}, *upnPiece{};
    hd::Sprite *machineTray{}, *outputTray{}, *leftHandle{}, *rightHandle{}, *slideButton{};
    hd::Sprite *glue{}, *glueDrop{};
    std::array<hd::Sprite*, kFloorParts> floorTray{}; // floorTray1 .. floorTray3
};
