// The tenth and last activity scene: the room's wall, sofa, floor and table cover are restyled
// from a panel of thumbnails, as often as the child likes; Home returns to the main menu.
#pragma once

#include "app/ActivityScene.h"

#include "engine/node.h"

#include <array>
#include <memory>

namespace hd {
class Sprite;
} // namespace hd

class GamePlaySceneDressing : public ActivityScene {
public:
    GamePlaySceneDressing() = default;
    // A scene holding a freshly built GamePlaySceneDressing; nothing if building fails.
    static std::unique_ptr<hd::Scene> createScene();

    // The room greets the child; the category buttons already pulse.
    void onEnterTransitionDidFinish() override;

protected:
    void resetState() override;
    void addFrameItems(hd::Menu& menu) override;
    void buildContent() override;
    bool onTouchBegan(const hd::Touch& touch) override;

private:
    static constexpr int kCategories = 4;
    static constexpr int kOptions = 4;
    using Thumbs = std::array<hd::Sprite*, kOptions>;

    // Shows the selected category's four thumbnails and hides Home.
    void gridFun();
    // Hides every thumbnail and the panel and shows Home again.
    void gridFunOut();
    // A thumbnail of a category (by button index) was chosen: option `option` (0-based).
    void choose(int category, int option);
    // The room picture and the thumbnails of a category, by button index.
    hd::Sprite* roomPicture(int category) const;
    Thumbs& thumbs(int category);

    hd::MenuItem* cameraItem = nullptr;
    hd::Sprite* background = nullptr;
    hd::Sprite* wallPicture = nullptr;
    hd::Sprite* floorPicture = nullptr;
    hd::Sprite* sofaPicture = nullptr;
    hd::Sprite* tablePicture = nullptr;
    std::array<hd::Sprite*, kCategories> categoryButtons{};
    hd::Sprite* gridPanel = nullptr;
    Thumbs wallThumbs{};
    Thumbs floorThumbs{};
    Thumbs sofaThumbs{};
    Thumbs tableThumbs{};
    int selectedCategory = 0;
};
