// The first activity scene: the goods go from the shelf into the trolley and are paid for at the
// till.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <array>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneShoping : public ActivityScene {
public:
    GamePlaySceneShoping() = default;
    // A scene holding a freshly built GamePlaySceneShoping; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // Greets the child and walks it in; the goods start to pulse 2.5 s later.
    void onEnterTransitionDidFinish() override;
    // The woman at the till asks for payment; afterwards the child may be tapped to pay.
    void mamSpeaking();

protected:
    void resetState() override;
    void buildContent() override;

private:
    static constexpr int kGoods = 4;

    void takeShelfItem(int index);
    void arrival(int index);
    void tillCheck();
    void pay();
    void thanks();
    void done();

    std::array<hd::Sprite*, kGoods> shelfItems{};
    std::array<hd::Sprite*, kGoods> trolleyItems{};
    std::array<bool, kGoods> shelfItemReady{};
    bool payReady = false;
    bool paymentAsked = false;
    // Goods that have shown up in the trolley; the walk to the till waits for all of them.
    int goodsInTrolley = 0;

    hd::Sprite* background = nullptr;
    hd::Sprite* baby = nullptr;
    hd::Sprite* babyArm = nullptr;
    hd::Sprite* trolley = nullptr;
    hd::Sprite* babyEye = nullptr;
    hd::Sprite* trolleyFront = nullptr;
    hd::Sprite* mam = nullptr;
    hd::Sprite* money = nullptr;
    hd::Sprite* paymentBubble = nullptr;
    hd::Sprite* thankBubble = nullptr;
    hd::Sprite* basket = nullptr;
    hd::Sprite* pointingHand = nullptr;
};
