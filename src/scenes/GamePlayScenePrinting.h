// The ninth activity scene: the printing machine is put together from three loose parts, glued
// and run.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <array>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlayScenePrinting : public ActivityScene {
public:
    GamePlayScenePrinting() = default;
    // A scene holding a freshly built GamePlayScenePrinting; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // Speaks the start line; the first floor part pulses and the hand shows 0.5 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;

private:
    static constexpr int kFloorParts = 3;

    // A floor part is tapped: it fades away and shows up on the machine.
    void takeFloorPart(int index);
    // What follows the last floor part: the slide button comes in.
    void slideButtonIn(hd::Steps& steps);
    // The slide button is tapped: the glue drips into the machine.
    void glueMachine();
    // The drop falls from the bottle into the machine, again and again until stopped.
    void startDrip();
    // The machine is tapped for the first time: it prints.
    void printingRun();
    // The machine is tapped for the last time: Next pulses.
    void finish();
    void putHandAway();

    std::array<bool, kFloorParts> floorTrayReady{}; // floorTray1Ready .. floorTray3Ready
    bool slideButtonReady = false;
    bool machineReady = false;
    bool machineFinalReady = false;

    hd::Sprite* background = nullptr;
    hd::Sprite* machine = nullptr;
    hd::Sprite* machineCover = nullptr;
    hd::Sprite* redButton = nullptr;
    hd::Sprite* blueButton = nullptr;
    hd::Sprite* upnPiece = nullptr;
    hd::Sprite* machineTray = nullptr;
    hd::Sprite* outputTray = nullptr;
    hd::Sprite* leftHandle = nullptr;
    hd::Sprite* rightHandle = nullptr;
    hd::Sprite* slideButton = nullptr;
    hd::Sprite* glue = nullptr;
    std::array<hd::Sprite*, kFloorParts> floorTray{}; // floorTray1 .. floorTray3
    hd::Sprite* pointingHand = nullptr;
    hd::Sprite* glueDrop = nullptr;
};
