// The exit popup every activity scene adds on top of itself; it owns the
// scene's Back key. Back opens a question over a dimmed screen, Back again or
// "no" closes it and "yes" quits. While it is open the scene's frame menu is
// disabled. The popup's state is mirrored in the persistent store ("exitVisible",
// "touchState") for readers outside the game.
#pragma once

#include "engine/input.h"
#include "engine/node.h"

#include <memory>
#include <vector>

namespace hd {
class Menu;
class Timeline;
} // namespace hd

class exitMenu : public hd::Layer {
public:
    // Builds the popup for a scene and its frame menu; nothing if the set-up fails.
    static std::unique_ptr<exitMenu> createExitMenu(hd::Menu* menu, hd::Layer* layer);
    // The same as createExitMenu.
    static std::unique_ptr<exitMenu> create(hd::Menu* menu, hd::Layer* layer);

    // Removes the key listener, which is not tied to the scene graph.
    ~exitMenu() override;
    // Nothing to do once the scene has faded in.
    void onEnterTransitionDidFinish() override;

    // Set-up: keeps the host menu and layer, reads the stored flags, registers the
    // touch listener and builds the default popup. Fails only if the layer cannot start.
    bool init(hd::Menu* menu, hd::Layer* layer);
    // Builds the dimming node, the popup with its timeline paused closed, and the key listener.
    void loadDefault();
    // Whether the popup of a scene is open; the frame menu stays disabled while it is.
    static bool isOpenOn(const hd::Node* layer);
    // The open popup's answers of a scene, "no" first, so that a stray press stays; none when
    // it is closed.
    static std::vector<const hd::Node*> answersOn(const hd::Node* layer);

private:
    bool onTouchBegan(const hd::Touch& touch);
    void onKeyReleased(hd::KeyCode key);
    void open();
    // Back while open: "exitVisible" is cleared at once and again 0.1 s later.
    void closeByKey();
    // "no": "exitVisible" is cleared only 0.1 s later.
    void closeByNo();
    // The part of closing both ways share before their "exitVisible" writes.
    void beginClose();
    void enableHostMenu();
    void quit();

    hd::Menu* hostMenu = nullptr;
    hd::Layer* hostLayer = nullptr;
    hd::ListenerId touchListener = 0;
    hd::ListenerId keyListener = 0;
    hd::Node* dimNode = nullptr;
    hd::Node* popupNode = nullptr;
    hd::Timeline* popupTimeline = nullptr;
    hd::Node* textNode = nullptr;
    hd::Node* yesNode = nullptr;
    hd::Node* noNode = nullptr;
    bool popupShown = false;
    bool touchLocked = false;
    bool onMainMenu = false;
    bool exitImageReady = false;
};
