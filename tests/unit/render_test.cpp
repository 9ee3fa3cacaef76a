// What the software backend draws: pictures under mirroring, rotation and
// negative scale land where a player expects, and skewed ones still draw.
#include "support/engine_fixture.h"

#include "engine/render.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_image.h>

using namespace hd;

namespace {

class RenderTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A picture whose left half is red and right half blue.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 50, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect left{0, 0, 50, 50}, right{50, 0, 50, 50};
        SDL_FillRect(s, &left, 0xffff0000);
        SDL_FillRect(s, &right, 0xff0000ff);
        IMG_SavePNG(s, (assets.path() / "halves.png").c_str());
        SDL_FreeSurface(s);
        layer = runLayer();
        backend = createSdlRenderBackend(nullptr, 960, 640);
    }
    // The colour drawn at a design point.
    uint32_t colourAt(Vec2 design) {
        std::string path = (assets.path() / "shot.png").string();
        director().draw(*backend);
        EXPECT_TRUE(backend->saveScreenshot(path));
        SDL_Surface* shot = IMG_Load(path.c_str());
        SDL_Surface* c = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
        int x = static_cast<int>(design.x), y = 640 - static_cast<int>(design.y);
        uint32_t p = static_cast<uint32_t*>(c->pixels)[y * (c->pitch / 4) + x] & 0xffffff;
        SDL_FreeSurface(c);
        SDL_FreeSurface(shot);
        return p;
    }
    Layer* layer = nullptr;
    std::unique_ptr<RenderBackend> backend;
};

constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kBlack = 0;

} // namespace

TEST_F(RenderTest, PicturesLandWhereTheirTransformPutsThem) {
    struct Case {
        const char* name;
        bool flipped;
        float scaleX, rotation;
        Vec2 redAt, blueAt;
    };
    const Case cases[] = {
        {"plain", false, 1, 0, {460, 320}, {500, 320}},
        {"mirrored", true, 1, 0, {500, 320}, {460, 320}},
        {"negative scale", false, -1, 0, {500, 320}, {460, 320}},
        {"quarter turn clockwise", false, 1, 90, {480, 340}, {480, 300}},
        {"scaled up", false, 2, 0, {400, 320}, {560, 320}},
    };
    Sprite* sprite = layer->add(Sprite::create("halves.png", {480, 320}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setFlippedX(c.flipped);
        sprite->setScaleX(c.scaleX);
        sprite->setRotation(c.rotation);
        EXPECT_EQ(colourAt(c.redAt), kRed);
        EXPECT_EQ(colourAt(c.blueAt), kBlue);
    }
    sprite->setVisible(false);
    EXPECT_EQ(colourAt({480, 320}), kBlack);
}

TEST_F(RenderTest, SkewedAndFullScreenPicturesDraw) {
    hdtest::writePng(assets.path() / "full.png", 960, 640, 0xff00ff00);
    layer->add(Sprite::create({.picture = "full.png", .anchor = {0, 0}}));
    EXPECT_EQ(colourAt({1, 1}), 0x00ff00u);
    EXPECT_EQ(colourAt({958, 638}), 0x00ff00u);
    // A rotated parent with a non-uniformly scaled child is a skew: drawn as triangles.
    Node* parent = layer->add(std::make_unique<Node>(), 1);
    parent->setPosition({480, 320});
    parent->setRotation(45);
    Sprite* child = parent->add(Sprite::create("halves.png"));
    child->setScaleX(3);
    EXPECT_EQ(colourAt({480, 320}) & 0x00ff00, 0u); // covered by the picture, not the green below
}
