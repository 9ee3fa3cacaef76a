// The ad loading screen every activity scene carries as its sound and motion
// toolkit: while the scene is built it covers it with a loading picture,
// disables its frame menu and asks the host to load an ad; a few frames after
// the scene starts, the host is asked to show the ad and the cover goes away.
#pragma once

#include "app/Music.h"

#include "engine/math.h"

namespace hd {
class Layer;
class Node;
class Menu;
class ProgressBar;
class Sprite;
} // namespace hd

class loadAd : public Music {
public:
    // Covers `layer` and holds its frame menu (which may be absent) while the host is asked for an
    // ad.
    void loadInterAd(hd::Layer* layer, hd::Menu* menu);
    // Builds the cover with its strip and bar and starts the two sequences that end it.
    void showImage();
    // Whether the cover is still up over a scene; the frame menu stays disabled while it is.
    static bool isCoverUpOn(const hd::Node* layer);

    // The scene being covered and its frame menu; non-owning, valid for the scene's life.
    hd::Layer* hostLayer = nullptr;
    hd::Menu* hostMenu = nullptr;
    // The cover and its children while it is up; empty once it has been removed.
    hd::Sprite* coverNode = nullptr;
    hd::Sprite* stripNode = nullptr;
    hd::ProgressBar* progressBar = nullptr;
    // Where the strip and the bar sit inside the cover.
    hd::Vec2 barPosition;
};
