// The seventh activity scene: the dishes are dried at the fan and the rack is mended.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneDryCrocry : public ActivityScene {
public:
    // Dishes dried one after the other.
    static constexpr int kDishes = 5;
    // The ant's walk draws from the scene's own engine, always from this seed, so every run of
    // a script sees the same walk.
    static constexpr std::uint32_t kAntSeed = std::minstd_rand::default_seed;

    GamePlaySceneDryCrocry() = default;
    // A scene holding a freshly built GamePlaySceneDryCrocry; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The fan is introduced and the first dish is offered 0.6 s later.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void buildContent() override;

private:
    void startWaveCycle(hd::Sprite* wave, double hold);
    void startAntWalk();
    // One random step of the ant's walk: a fresh non-negative number modulo `range`.
    int antDraw(int range);

    void offerDish();
    void pick(int k);
    void startFan();
    void fanOn();
    void stopFan();
    void sendAway(int k);
    void nextDishOrRepair();
    void changeToRepair();
    void takeWood();
    void takeNail();
    void takeHammer();
    void hit();
    // What a tool button's tap does after its selection sound: speak, show the tool, burst,
    // then offer the next target.
    void useToolButton(hd::Sprite* button, const char* speech, hd::Sprite* tool,
                       std::function<void()> offerNext);
    void pointAt(hd::Vec2 where);
    void putHandAway();
    void burst();

    int currentItem = 0;
    std::array<bool, kDishes> pickReady{};
    std::array<bool, kDishes> dryItemReady{};
    std::array<bool, kDishes> itemPending{};
    bool fanStartReady = false;
    bool fanStopReady = false;
    bool woodButtonReady = false;
    bool nailButtonReady = false;
    bool hammerButtonReady = false;
    bool hammerReady = false;
    int hammerHits = 0;

    std::minstd_rand antRandom{kAntSeed};

    hd::Sprite* background = nullptr;
    hd::Sprite* basket = nullptr;
    hd::Sprite* basketFront = nullptr;
    hd::Sprite* babyEye = nullptr;
    hd::Sprite* babyLeftArm = nullptr;
    hd::Sprite* babyRightArm = nullptr;
    hd::Sprite* fan = nullptr;
    hd::Sprite* hole = nullptr;
    hd::Sprite* fanPart1 = nullptr;
    hd::Sprite* fanBlades = nullptr;
    hd::Sprite* fanPart3 = nullptr;
    hd::Sprite* wood = nullptr;
    hd::Sprite* hammer = nullptr;
    hd::Sprite* nail = nullptr;
    hd::Sprite* hammerStrike = nullptr;
    std::array<hd::Sprite*, 3> waves{}; // wave1 .. wave3
    hd::Sprite* ant = nullptr;
    hd::Sprite* pointingHand = nullptr;
    std::array<hd::Sprite*, kDishes> basketItems{};
    std::array<hd::Sprite*, kDishes> wetItems{};
    std::array<hd::Sprite*, kDishes> dropOverlays{};
    hd::Sprite* woodButton = nullptr;
    hd::Sprite* nailButton = nullptr;
    hd::Sprite* hammerButton = nullptr;
};
