// The frame every activity scene is built in: the building order, the Back and
// Next (or Home) buttons, the single-touch listener feeding the scene's own
// handlers, the two scene sparkles, the top band and the hooks for the ad
// loading screen and the exit popup. A scene class derives from it, names its
// place in the chain and adds its counters, its content and its touch logic.
#pragma once

#include "promo/loadAd.h"

#include "engine/input.h"
#include "engine/node.h"

namespace hd {
class Menu;
class MenuItem;
class ParticleSystem;
} // namespace hd

class ActivityScene : public hd::Layer {
public:
    // Runs the building steps in order; the scene's own steps come from the overrides below.
    bool init();
    // Callback of every frame button: leaves for the neighbour the tapped button leads to.
    void eventHandler(hd::MenuItem* item);
    // The scene's place in the chain, 1 to kActivitySceneCount.
    int sceneNumber() const { return number_; }

protected:
    explicit ActivityScene(int number) : number_(number) {}

    // Building step 3: the scene's counters and flags.
    virtual void resetState() {}
    // Building step 5, after Back and Next (or Home): further items of the scene's frame menu.
    virtual void addFrameItems(hd::Menu& menu) { (void)menu; }
    // Building step 7: the scene's content, starting with its sparkles.
    virtual void buildContent() = 0;
    // Touch began, after the touch sparkle has moved there; true claims the touch for its moves.
    virtual bool onTouchBegan(const hd::Touch& touch) = 0;
    virtual void onTouchMoved(const hd::Touch& touch) { (void)touch; }
    virtual void onTouchEnded(const hd::Touch& touch) { (void)touch; }

    // The sparkle burst that marks a finished step, stopped until restarted.
    void addBurstParticles(int z);
    // The sparkle that follows every touch, stopped until the first touch.
    void addTouchParticles(int z);

    loadAd music;
    hd::MenuItem* backItem = nullptr;
    hd::MenuItem* nextItem = nullptr; // every scene but the last
    hd::MenuItem* homeItem = nullptr; // the last scene only
    hd::Menu* frameMenu = nullptr;
    hd::ParticleSystem* burstParticles = nullptr;
    hd::ParticleSystem* touchParticles = nullptr;

private:
    void addFrameMenu();
    void registerTouchListener();
    bool touchBegan(const hd::Touch& touch);
    bool isLastScene() const;

    int number_ = 0;
};
