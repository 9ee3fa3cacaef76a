// The main menu: the kitchen with the girl at the sink, the sliding title
// text, the greeting and the Play button that starts the activity scenes.
#pragma once

#include "app/Music.h"

#include "engine/node.h"

#include <memory>

namespace hd {
class MenuItem;
class Sprite;
} // namespace hd

class MainMenu : public hd::Layer {
public:
    // A scene holding a freshly built main menu; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // Builds the nodes, starts the music and asks the host to show its ads.
    bool init();
    // Plays the greeting and slides the text lines in.
    void onEnterTransitionDidFinish() override;
    // The Play button: freezes the menu and fades to the first activity scene.
    void eventHandler(hd::MenuItem* item);

private:
    void introStep(int step);

    Music music;
    hd::Sprite* title = nullptr;
    hd::Sprite* hintPicture = nullptr;
    hd::Sprite* textLine1 = nullptr;
    hd::Sprite* textLine2 = nullptr;
    hd::Sprite* textLine3 = nullptr;
    hd::Sprite* sidePicture1 = nullptr;
    hd::Sprite* sidePicture2 = nullptr;
    hd::Sprite* waterDrop = nullptr;
    hd::MenuItem* playButton = nullptr;
};
