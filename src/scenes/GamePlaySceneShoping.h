// The first activity scene: the goods go from the shelf into the trolley and are paid for at the
// till.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlaySceneShoping : public ActivityScene {
protected:
    // Greets the child and walks it in; the goods start to pulse 2.5 s later.
    void begin() override;
    void resetState() override { state = {}; }
    void buildContent() override;

private:
    static constexpr int kGoods = 4;
    void takeShelfItem(int index);
    void tillCheck();
    void pay();

    struct State {
        bool paymentAsked = false;
        // Goods that have shown up in the trolley; the walk to the till waits for all of them.
        int goodsInTrolley = 0;
    } state;
    std::array<hd::Sprite*, kGoods> shelfItems{}, trolleyItems{};
    hd::Sprite *background{}, *baby{}, *babyArm{}, *trolley{}, *babyEye{}, *trolleyFront{}, *mam{};
    hd::Sprite *money{}, *paymentBubble{}, *thankBubble{}, *basket{};
};
