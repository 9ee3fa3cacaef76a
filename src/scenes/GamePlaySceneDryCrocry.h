// The seventh activity scene: five dishes are dried under the fan one after the other, then the
// damaged spot behind the fan is mended with wood, a nail and a hammer.
#pragma once

#include "app/ActivityScene.h"

#include <array>
#include <cstdint>
#include <random>

class GamePlaySceneDryCrocry : public ActivityScene {
public:
    // Dishes dried one after the other.
    static constexpr int kDishes = 5;
    // The ant's walk draws from the scene's own engine, always from this seed, so every run of
    // a script sees the same walk.
    static constexpr std::uint32_t kAntSeed = std::minstd_rand::default_seed;

protected:
    // The fan is introduced and the first dish is offered 0.6 s later.
    void begin() override;
    void resetState() override { state = {}; }
    void buildContent() override;

private:
    void startWaveCycle(hd::Sprite* wave, double hold);
    void startAntWalk();
    // One random step of the ant's walk: a fresh non-negative number modulo `range`.
    int antDraw(int range);
    void pick(int k);
    void startFan();
    void stopFan();
    void sendAway(int k);
    void changeToRepair();
    // A tool button's tap (wood, nail, hammer): speak, show the tool, burst, then offer the next
    // target.
    void useToolButton(int i);
    void hit();

    struct State {
        int currentItem = 0;
        int hammerHits = 0;
    } state;
    std::minstd_rand antRandom{kAntSeed};
    hd::Sprite *background{}, *basket{}, *basketFront{}, *babyEye{}, *babyLeftArm{};
    hd::Sprite *babyRightArm{}, *fan{}, *hole{}, *fanPart1{}, *fanBlades{}, *fanPart3{}, *wood{};
    hd::Sprite *hammer{}, *nail{}, *hammerStrike{}, *ant{};
    std::array<hd::Sprite*, 3> waves{}; // wave1 .. wave3
    std::array<hd::Sprite*, kDishes> basketItems{}, wetItems{}, dropOverlays{};
    std::array<hd::Sprite*, 3> toolButtons{}; // wood, nail, hammer
};
