// What the software backend draws: pictures under mirroring, rotation and
// negative scale land where a player expects, skewed ones still draw, a fade
// darkens them all alike (overlaid or darkened), and particles look the same drawn as copies or as
// triangles.
#include "support/engine_fixture.h"

#include "engine/particles.h"
#include "engine/render.h"
#include "engine/textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <vector>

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
        return hdtest::drawnColourAt(*backend, assets.path() / "shot.png", design);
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
    // A non-uniformly scaled parent with a rotated child is a skew: drawn as triangles.
    Node* parent = layer->add(std::make_unique<Node>(), 1);
    parent->setPosition({480, 320});
    parent->setScaleX(3);
    Sprite* child = parent->add(Sprite::create("halves.png"));
    child->setRotation(45);
    EXPECT_EQ(colourAt({480, 320}) & 0x00ff00, 0u); // covered by the picture, not the green below
}

TEST_F(RenderTest, AFadeDarkensEveryKindOfPictureAsABlackOverlayWould) {
    // An opaque backdrop, a half see-through picture, an additive one and a skewed one (drawn
    // as triangles), each of its own colour.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 200, 120, 40));
    IMG_SavePNG(rgb, (assets.path() / "backdrop.png").c_str());
    SDL_FreeSurface(rgb);
    hdtest::writePng(assets.path() / "glass.png", 100, 100, 0x8000c0ff);
    hdtest::writePng(assets.path() / "glow.png", 100, 100, 0xff303030);
    layer->add(Sprite::create({.picture = "backdrop.png", .anchor = {0, 0}}));
    layer->add(Sprite::create("glass.png", {200, 320}));
    layer->add(Sprite::create("glow.png", {480, 320}))->setBlendMode(BlendMode::Additive);
    Node* stretched = layer->add(std::make_unique<Node>());
    stretched->setPosition({760, 320});
    stretched->setScaleX(2);
    stretched->add(Sprite::create("halves.png"))->setRotation(30);
    // The last two lie on the backdrop in the window's far corners, where the overlay's black
    // is drawn in part tiles.
    const Vec2 probes[] = {{50, 50}, {200, 320}, {480, 320}, {760, 320}, {930, 610}, {930, 30}};
    auto drawnWith = [&](RenderBackend& drawer, uint8_t fade) {
        RenderQueue queue;
        director().runningScene()->visit(queue, Affine{});
        drawer.drawFrame(queue, fade);
        std::filesystem::path shot = assets.path() / "faded.png";
        EXPECT_TRUE(drawer.saveScreenshot(shot.string()));
        std::vector<uint32_t> colours;
        for (Vec2 p : probes)
            colours.push_back(hdtest::colourInShot(shot, p));
        return colours;
    };
    std::vector<uint32_t> unfaded = drawnWith(*backend, 0);
    for (FadeDrawing fades : {FadeDrawing::Overlay, FadeDrawing::Darken}) {
        SCOPED_TRACE(fades == FadeDrawing::Overlay ? "overlay" : "darkened");
        auto drawer = createSdlRenderBackend(nullptr, 960, 640, QuadBatchDrawing::Auto, fades);
        for (int fade : {1, 64, 128, 200, 254, 255}) {
            SCOPED_TRACE(fade);
            std::vector<uint32_t> faded = drawnWith(*drawer, static_cast<uint8_t>(fade));
            for (std::size_t i = 0; i < faded.size(); ++i)
                for (int shift : {0, 8, 16}) {
                    double full = (unfaded[i] >> shift) & 0xff;
                    int expected = static_cast<int>(std::lround(full * (255 - fade) / 255));
                    int got = static_cast<int>((faded[i] >> shift) & 0xff);
                    EXPECT_NEAR(got, expected, 2) << "probe " << i << ", shift " << shift;
                }
        }
    }
}

TEST_F(RenderTest, ParticlesLookTheSameDrawnAsCopiesOrAsTriangles) {
    hdtest::writePng(assets.path() / "dot.png", 16, 16, 0xffffffff);
    ParticleDef def;
    def.totalParticles = 60;
    def.emissionRate = 100000;
    def.life = 100;
    def.speed = 0;
    def.posVar = {300, 200};
    def.startSize = 24;
    def.startColor = {1, 0.5f, 0.25f, 1};
    def.endColor = def.startColor;
    def.texture = "dot.png";
    Node* parent = layer->add(std::make_unique<Node>());
    parent->setPosition({480, 320});
    parent->add(ParticleSystem::create(def));
    frames(2);
    // What a backend draws: which pixels are lit, and their mean colour.
    struct Look {
        std::vector<bool> lit;
        int count = 0;
        double r = 0, g = 0, b = 0;
    };
    auto look = [&](QuadBatchDrawing quads) {
        auto drawer = createSdlRenderBackend(nullptr, 960, 640, quads);
        std::string path = (assets.path() / "particles.png").string();
        director().draw(*drawer);
        EXPECT_TRUE(drawer->saveScreenshot(path));
        SDL_Surface* shot = IMG_Load(path.c_str());
        SDL_Surface* c = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
        Look out;
        out.lit.assign(static_cast<std::size_t>(c->w * c->h), false);
        for (int y = 0; y < c->h; ++y)
            for (int x = 0; x < c->w; ++x) {
                uint32_t p = static_cast<uint32_t*>(c->pixels)[y * (c->pitch / 4) + x];
                if ((p & 0xffffff) == 0)
                    continue;
                out.lit[static_cast<std::size_t>(y * c->w + x)] = true;
                ++out.count;
                out.r += (p >> 16) & 0xff;
                out.g += (p >> 8) & 0xff;
                out.b += p & 0xff;
            }
        SDL_FreeSurface(c);
        SDL_FreeSurface(shot);
        return out;
    };
    // Turned copies and triangles may each take or leave a pixel along every edge.
    struct Case {
        float rotation;
        double minOverlap; // pixels lit in both over pixels lit in either
    };
    for (Case c : {Case{0, 0.97}, Case{30, 0.85}}) {
        SCOPED_TRACE(c.rotation);
        parent->setRotation(c.rotation);
        Look triangles = look(QuadBatchDrawing::Triangles);
        Look copies = look(QuadBatchDrawing::Copies);
        ASSERT_GT(triangles.count, 60 * 200);
        int both = 0, either = 0;
        for (std::size_t i = 0; i < triangles.lit.size(); ++i) {
            both += triangles.lit[i] && copies.lit[i];
            either += triangles.lit[i] || copies.lit[i];
        }
        EXPECT_GE(static_cast<double>(both) / either, c.minOverlap);
        EXPECT_NEAR(copies.r / copies.count, 255, 2);
        EXPECT_NEAR(copies.g / copies.count, triangles.g / triangles.count, 3);
        EXPECT_NEAR(copies.b / copies.count, triangles.b / triangles.count, 3);
    }
}
