// The tenth and last activity scene: the room is decorated by choosing a wall, a floor, a sofa
// and a table cover from thumbnails.
#pragma once

#include "app/ActivityScene.h"

#include <array>

class GamePlaySceneDressing : public ActivityScene {
protected:
    // The room greets the child; the category buttons already pulse.
    void begin() override;
    void addFrameItems(hd::Menu& menu) override;
    void buildContent() override;

private:
    static constexpr int kCategories = 4;
    static constexpr int kOptions = 4;
    // Opens the panel on a category's four thumbnails (by button index) and hides Home; -1 closes
    // it and shows Home again.
    void showThumbs(int category);
    // A thumbnail of a category (by button index) was chosen: option `option` (0-based).
    void choose(int category, int option);

    hd::MenuItem* cameraItem = nullptr;
    hd::Sprite *background{}, *gridPanel{};
    // By button index: wall, sofa, floor, table.
    std::array<hd::Sprite*, kCategories> roomPictures{}, categoryButtons{};
    std::array<std::array<hd::Sprite*, kOptions>, kCategories> thumbs{};
};
