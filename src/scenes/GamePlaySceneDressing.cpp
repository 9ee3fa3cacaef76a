#include "scenes/GamePlaySceneDressing.h"

#include "app/SceneOrder.h"

#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/textures.h"

#include <string>
#include <vector>

namespace {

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

constexpr hd::Vec2 btnPositions_dress[] = {{106, 74}, {228, 74}, {346, 74}, {477, 74}};
constexpr hd::Vec2 gridPositions[] = {{874, 414}, {874, 317}, {874, 225}, {874, 123}};

std::string numbered(const std::string& prefix, int n) {
    return prefix + std::to_string(n) + ".png";
}

} // namespace

std::unique_ptr<hd::Scene> GamePlaySceneDressing::createScene() {
    return buildChainScene<GamePlaySceneDressing>();
}

void GamePlaySceneDressing::resetState() {
    selectedCategory = 0;
}

void GamePlaySceneDressing::addFrameItems(hd::Menu& menu) {
    // Far outside the room, so no touch ever reaches it.
    cameraItem = menu.addItem(
        hd::MenuItem::create({.normal = "camera.png",
                              .pressed = "camera.png",
                              .position = {-2107, 199},
                              .callback = [this](hd::MenuItem* item) { eventHandler(item); },
                              .name = "cameraItem"}));
}

void GamePlaySceneDressing::buildContent() {
    addBurstParticles(100);

    addNodes({
        {&background, "background", "dress/bg.png", nullptr, {480, 320}, 4},
        {nullptr, "chair", "dress/chair.png", nullptr, {480, 260}, 5},
        // The wall and the floor show through the room picture, which is open there.
        {&wallPicture, "wallPicture", "dress/wall/1.png", nullptr, {481, 426}, 0},
        {&floorPicture, "floorPicture", "dress/floor/1.png", nullptr, {480, 104}, 1},
        {&sofaPicture, "sofaPicture", "dress/sofa/1.png", nullptr, {110, 232}, 6},
        {&tablePicture, "tablePicture", "dress/table/1.png", nullptr, {486, 117}, 9},
    });
    for (int i = 0; i < kCategories; ++i) {
        addNode({&categoryButtons[i], "categoryButtons[" + std::to_string(i) + "]",
                 numbered("dress/btn_", i), nullptr, btnPositions_dress[i], 20});
        pulse(categoryButtons[i]);
    }
    addNode(
        {&gridPanel, "gridPanel", "dress/grid.png", nullptr, {874, 269}, 13, StartState::Hidden});
    for (int j = 0; j < kOptions; ++j) {
        for (int category : kRowOrder) {
            const CategoryDef& def = kCategoryDefs[category];
            hd::Sprite*& thumb = thumbs(category)[j];
            addNode({&thumb, std::string(def.name) + "Thumbs[" + std::to_string(j) + "]",
                     numbered(std::string(def.optionPrefix) + "t", j + 1), nullptr,
                     gridPositions[j], 14, StartState::Hidden});
        }
    }
}

void GamePlaySceneDressing::onEnterTransitionDidFinish() {
    ActivityScene::onEnterTransitionDidFinish();
    music.playEffect("sounds/11th-dressup-scene/speaking/start.mp3", false);
}

bool GamePlaySceneDressing::onTouchBegan(const hd::Touch& touch) {
    hd::Vec2 point = convertToNodeSpace(touch.location);
    // The buttons answer whether the panel is open or not; the first one hit is taken.
    for (int i = 0; i < kCategories; ++i) {
        if (!categoryButtons[i]->boundingBox().contains(point))
            continue;
        selectedCategory = i;
        gridPanel->setVisible(true);
        gridFun();
        playSelection();
        return false;
    }
    // Only the selected category's thumbnails are shown, so at most one of them can match.
    for (int j = 0; j < kOptions; ++j) {
        for (int category : kRowOrder) {
            hd::Sprite* thumb = thumbs(category)[j];
            if (thumb->visible() && thumb->boundingBox().contains(point)) {
                choose(category, j);
                return false;
            }
        }
    }
    return false;
}

void GamePlaySceneDressing::choose(int category, int option) {
    completion();
    for (const char* line : kCategoryDefs[category].lines)
        music.playEffect(line, false);
    music.changeTexture(roomPicture(category),
                        numbered(kCategoryDefs[category].optionPrefix, option + 1));
    gridFunOut();
}

void GamePlaySceneDressing::gridFun() {
    for (int category = 0; category < kCategories; ++category)
        for (hd::Sprite* thumb : thumbs(category))
            thumb->setVisible(false);
    for (hd::Sprite* thumb : thumbs(selectedCategory)) {
        // Opening or switching the panel cuts whatever line is still speaking.
        music.stopAllEffect();
        thumb->setVisible(true);
    }
    homeItem->setVisible(false);
    cameraItem->setVisible(false);
}

void GamePlaySceneDressing::gridFunOut() {
    for (int category = 0; category < kCategories; ++category)
        for (hd::Sprite* thumb : thumbs(category))
            thumb->setVisible(false);
    homeItem->setVisible(true);
    cameraItem->setVisible(true);
    gridPanel->setVisible(false);
}

hd::Sprite* GamePlaySceneDressing::roomPicture(int category) const {
    hd::Sprite* const pictures[] = {wallPicture, sofaPicture, floorPicture, tablePicture};
    return pictures[category];
}

GamePlaySceneDressing::Thumbs& GamePlaySceneDressing::thumbs(int category) {
    Thumbs* rows[] = {&wallThumbs, &sofaThumbs, &floorThumbs, &tableThumbs};
    return *rows[category];
}
