#include "scenes/GamePlaySceneDressing.h"

#include "engine/menu.h"
#include "engine/textures.h"

#include <string>
#include <vector>

namespace {

// The line that asks for every choice of the room, heard again by a child who waits.
constexpr const char* kStartLine = "sounds/11th-dressup-scene/speaking/start.mp3";

// A category as its button's index selects it; the buttons' order is not the thumbnails' rows.
struct CategoryDef {
    const char* name;         // the thumbnails' node names are name + "Thumbs[j]"
    const char* optionPrefix; // option n is optionPrefix + n + ".png", its thumbnail ... "t" + n
    std::vector<const char*> lines;
};
const CategoryDef kCategoryDefs[] = {
    {"wall", "dress/wall/", {"sounds/11th-dressup-scene/speaking/wall.mp3"}},
    {"sofa",
     "dress/sofa/",
     {"sounds/11th-dressup-scene/speaking/sofa.mp3", "sounds/dressup/flower.mp3"}},
    {"floor", "dress/floor/", {"sounds/11th-dressup-scene/speaking/floor.mp3"}},
    {"table", "dress/table/", {"sounds/11th-dressup-scene/speaking/table-cover.mp3"}},
};
// The button indices of the categories in the order of the thumbnail rows: wall, floor, sofa,
// table. Built and hit-tested in this order within each slot.
constexpr int kRowOrder[] = {0, 2, 1, 3};

constexpr hd::Vec2 kButtonAt[] = {{106, 74}, {228, 74}, {346, 74}, {477, 74}};
constexpr hd::Vec2 kGridAt[] = {{874, 414}, {874, 317}, {874, 225}, {874, 123}};

std::string numbered(const std::string& prefix, int n) {
    return prefix + std::to_string(n) + ".png";
}

// The targets: the four buttons, then the thumbnails slot by slot in row order.
std::size_t thumbTarget(int category, int option) {
    int row = 0;
    while (kRowOrder[row] != category)
        ++row;
    return std::size(kRowOrder) * (1 + option) + row;
}

} // namespace

void GamePlaySceneDressing::addFrameItems(hd::Menu& menu) {
    // Far outside the room, so no touch ever reaches it.
    cameraItem = menu.addItem(
        hd::MenuItem::create({.normal = "camera.png",
                              .pressed = "camera.png",
                              .position = {-2107, 199},
                              .callback = [this](hd::MenuItem* item) { eventHandler(item); },
                              .name = "cameraItem"}));
}

// clang-format off
void GamePlaySceneDressing::buildContent() {
    addBurstParticles(100);
    addNodes({
        row(&background, "background", "dress/bg.png").at(480, 320).z(4),
        row(nullptr, "chair", "dress/chair.png").at(480, 260).z(5),
        // The wall and the floor show through the room picture, which is open there.
        row(&roomPictures[0], "wallPicture", "dress/wall/1.png").at(481, 426).z(0),
        row(&roomPictures[2], "floorPicture", "dress/floor/1.png").at(480, 104).z(1),
        row(&roomPictures[1], "sofaPicture", "dress/sofa/1.png").at(110, 232).z(6),
        row(&roomPictures[3], "tablePicture", "dress/table/1.png").at(486, 117).z(9),
    });
    // The buttons answer whether the panel is open or not; the first one hit is taken.
    std::vector<TouchTarget> targets;
    for (int i = 0; i < kCategories; ++i) {
        addNode(row(&categoryButtons[i], indexed("categoryButtons", i), numbered("dress/btn_", i)).at(kButtonAt[i]).z(20));
        pulse(categoryButtons[i]);
        targets.push_back({.node = categoryButtons[i], .step = [this, i] { showThumbs(i); playSelection(); }, .prompt = kStartLine});
    }
    addNode(row(&gridPanel, "gridPanel", "dress/grid.png").at(874, 269).z(13).hidden());
    for (int j = 0; j < kOptions; ++j)
        for (int category : kRowOrder) {
            const CategoryDef& def = kCategoryDefs[category];
            addNode(row(&thumbs[category][j], indexed(std::string(def.name) + "Thumbs", j), numbered(std::string(def.optionPrefix) + "t", j + 1)).at(kGridAt[j]).z(14).hidden());
            targets.push_back({.node = thumbs[category][j], .step = [this, category, j] { choose(category, j); }, .prompt = kStartLine});
        }
    setTouchTargets(std::move(targets));
    for (int i = 0; i < kCategories; ++i)
        offer(i);
    // A chosen option replaces its part of the room in the frame of the tap: every option is
    // loaded now, so in a window it decodes while the child looks and that frame waits for none.
    for (const CategoryDef& def : kCategoryDefs)
        for (int n = 1; n <= kOptions; ++n)
            hd::textureCache().get(numbered(def.optionPrefix, n));
}
// clang-format on

void GamePlaySceneDressing::begin() {
    music.playEffect(kStartLine, false);
}

void GamePlaySceneDressing::choose(int category, int option) {
    completion();
    for (const char* line : kCategoryDefs[category].lines)
        music.playEffect(line, false);
    const std::string picture = numbered(kCategoryDefs[category].optionPrefix, option + 1);
    music.changeTexture(roomPictures[category], picture);
    showThumbs(-1);
}

void GamePlaySceneDressing::showThumbs(int shown) {
    for (int category = 0; category < kCategories; ++category)
        for (int j = 0; j < kOptions; ++j) {
            thumbs[category][j]->setVisible(false);
            take(thumbTarget(category, j));
        }
    gridPanel->setVisible(shown >= 0);
    for (int j = 0; shown >= 0 && j < kOptions; ++j) {
        // Opening or switching the panel cuts whatever line is still speaking.
        music.stopAllEffect();
        thumbs[shown][j]->setVisible(true);
        offer(thumbTarget(shown, j));
    }
    homeItem->setVisible(shown < 0);
    cameraItem->setVisible(shown < 0);
}
