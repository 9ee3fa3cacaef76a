// Pictures read in two steps: sizes from the file header at once, pixels only when a frame
// draws them (or ahead, on worker threads, handed back through the main task queue), the
// pixel layouts the renderers get, broken, rewritten and moved files, renderers that come
// and go, and pictures dropped while their decode is under way.
#include "support/engine_fixture.h"

#include "engine/assets.h"
#include "engine/files.h"
#include "engine/render.h"
#include "engine/tasks.h"
#include "engine/textures.h"

#include "support/idle_workers.h"
#include "support/queue_pump.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <thread>

using namespace hd;
namespace fs = std::filesystem;

namespace {

class PicturesTest : public hdtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = runLayer();
        backend = createSdlRenderBackend(nullptr, 960, 640);
    }
    // Writes a picture of one colour in a format: "png", "rgb.png" (no alpha), "jpg",
    // "exif.jpg" (with a metadata segment before the frame) or "bmp".
    fs::path write(const std::string& name, int w, int h, uint32_t argb) {
        fs::path path = assets.path() / name;
        fs::create_directories(path.parent_path());
        bool opaque = name.ends_with("rgb.png") || name.ends_with(".jpg") || name.ends_with(".bmp");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
            0, w, h, opaque ? 24 : 32, opaque ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr,
                     SDL_MapRGBA(s->format, (argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff,
                                 argb >> 24));
        int status = name.ends_with(".jpg")   ? IMG_SaveJPG(s, path.c_str(), 95)
                     : name.ends_with(".bmp") ? SDL_SaveBMP(s, path.c_str())
                                              : IMG_SavePNG(s, path.c_str());
        EXPECT_EQ(status, 0) << SDL_GetError();
        SDL_FreeSurface(s);
        if (name.ends_with(".exif.jpg")) {
            // A camera's metadata segment and fill bytes between the start and the frame.
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            std::string inserted("\xff\xe1\x01\x02", 4);
            inserted.append(256, 'e').append("\xff\xff");
            bytes.insert(2, inserted);
            std::ofstream(path, std::ios::binary) << bytes;
        }
        return path;
    }
    // The colour drawn at a design point, after drawing the frame.
    uint32_t colourAt(Vec2 design) {
        return hdtest::drawnColourAt(*backend, assets.path() / "shot.png", design);
    }
    Layer* layer = nullptr;
    std::unique_ptr<RenderBackend> backend;
};

// Channel by channel within a tolerance (JPEG is lossy).
bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xff) -
                     static_cast<int>((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

TEST_F(PicturesTest, SizesComeFromTheHeaderAndPixelsOnlyWithTheFrameThatDrawsThem) {
    struct Case {
        const char* file;
        bool decodedAtOnce; // a format without a header the cache reads
        int tolerance;
    };
    const Case cases[] = {{"a.png", false, 0},
                          {"b.rgb.png", false, 0},
                          {"c.jpg", false, 8},
                          {"e.exif.jpg", false, 8},
                          {"d.bmp", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, 123, 45, 0xff2080c0);
        Sprite* sprite = layer->add(Sprite::create(c.file, {480, 320}));
        EXPECT_EQ(sprite->contentSize(), (Size{123, 45}));
        EXPECT_EQ(sprite->boundingBox(), (Rect{{418.5f, 297.5f}, {123, 45}}));
        EXPECT_EQ(sprite->texture()->decoded(), c.decodedAtOnce);
        frames(3);
        EXPECT_EQ(sprite->texture()->decoded(), c.decodedAtOnce) << "ticks need no pixels";
        EXPECT_TRUE(near(colourAt({480, 320}), 0x2080c0, c.tolerance));
        EXPECT_TRUE(sprite->texture()->decoded());
        sprite->removeFromParent();
    }
}

TEST_F(PicturesTest, OnlyPicturesAFrameShowsAreDecoded) {
    write("shown.png", 10, 10, 0xffff0000);
    write("hidden.png", 10, 10, 0xff00ff00);
    write("unused.png", 10, 10, 0xff0000ff);
    Sprite* shown = layer->add(Sprite::create("shown.png", {100, 100}));
    Sprite* hidden = layer->add(Sprite::create("hidden.png", {200, 100}));
    hidden->setVisible(false);
    TexturePtr unused = textureCache().get("unused.png");
    EXPECT_EQ(colourAt({100, 100}), 0xff0000u);
    EXPECT_TRUE(shown->texture()->decoded());
    EXPECT_FALSE(hidden->texture()->decoded());
    EXPECT_FALSE(unused->decoded());
}

TEST_F(PicturesTest, DecodingAheadHandsThePixelsBackThroughTheMainTaskQueue) {
    textureCache().setDecodeAhead(true);
    write("ahead.png", 300, 200, 0xff336699);
    TexturePtr texture = textureCache().get("ahead.png");
    ASSERT_NE(texture, nullptr);
    // Whatever the workers do meanwhile, only the main thread takes the pixels in.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(texture->decoded());
    EXPECT_TRUE(test::pumpUntil(mainTaskQueue(), [&] { return texture->decoded(); }));
    ASSERT_NE(texture->surface(), nullptr);
    EXPECT_EQ(texture->surface()->w, 300);
}

TEST_F(PicturesTest, PixelsStayAsTheDecoderGivesThemWhereEveryRendererTakesThem) {
    struct Case {
        const char* file;
        uint32_t format;
    };
    const Case cases[] = {{"alpha.png", SDL_PIXELFORMAT_RGBA32},
                          {"opaque.rgb.png", SDL_PIXELFORMAT_ARGB8888},
                          {"photo.jpg", SDL_PIXELFORMAT_ARGB8888}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, 8, 8, 0xff808080);
        TexturePtr texture = textureCache().get(c.file);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->surface(), nullptr);
        EXPECT_EQ(texture->surface()->format->format, c.format)
            << SDL_GetPixelFormatName(texture->surface()->format->format);
    }
}

TEST_F(PicturesTest, APictureWithoutTransparencyHidesWhatIsUnderItOnlyWhenDrawnPlainly) {
    // A blue picture over a red one; an opaque picture may skip blending only where the result
    // is the same, so a fading, additive or turned one still shows the red.
    struct Case {
        const char* file;
        bool opaque;
        uint8_t opacity;
        BlendMode blend;
        float degrees;
        Vec2 probe; // a turned picture leaves the corners of its rectangle to what is under it
        uint32_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"plain.rgb.png",  true,  255, BlendMode::Normal,   0,  {480, 320}, 0x0000ff},
        {"fading.rgb.png", true,  128, BlendMode::Normal,   0,  {480, 320}, 0x7f0080},
        {"added.rgb.png",  true,  255, BlendMode::Additive, 0,  {480, 320}, 0xff00ff},
        {"turned.rgb.png", true,  255, BlendMode::Normal,   45, {435, 275}, 0xff0000},
        {"photo.jpg",      true,  255, BlendMode::Normal,   0,  {480, 320}, 0x0000fe},
        {"alpha.png",      false, 255, BlendMode::Normal,   0,  {480, 320}, 0x0000ff},
    };
    // clang-format on
    write("under.png", 960, 640, 0xffff0000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Sprite* under = layer->add(Sprite::create("under.png", {480, 320}));
        write(c.file, 100, 100, 0xff0000ff);
        Sprite* top = layer->add(Sprite::create(c.file, {480, 320}));
        top->setOpacity(c.opacity);
        top->setBlendMode(c.blend);
        top->setRotation(c.degrees);
        EXPECT_TRUE(near(colourAt(c.probe), c.expected, 2)) << std::hex << colourAt(c.probe);
        EXPECT_EQ(top->texture()->opaque(), c.opaque);
        top->removeFromParent();
        under->removeFromParent();
    }
}

TEST_F(PicturesTest, APictureBrokenInsideKeepsItsHeaderSizeAndDrawsNothing) {
    // A valid signature, header and end chunk around a body no decoder can read.
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,  0, 0,
                                    13,   'I', 'H', 'D', 'R',  0,    0,    0,    64, 0, 0,
                                    0,    32,  8,   6,   0,    0,    0,    1,    2,  3, 4};
    const unsigned char end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    {
        std::ofstream out(assets.path() / "broken.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out << std::string(100, 'x');
        out.write(reinterpret_cast<const char*>(end), sizeof end);
    }
    hdtest::LogCapture logs;
    Sprite* sprite = layer->add(Sprite::create("broken.png", {480, 320}));
    EXPECT_EQ(sprite->contentSize(), (Size{64, 32}));
    EXPECT_TRUE(logs.warnings().empty()) << "only a decode finds out";
    EXPECT_EQ(colourAt({480, 320}), 0u);
    EXPECT_EQ(colourAt({480, 320}), 0u);
    EXPECT_TRUE(sprite->texture()->decoded());
    EXPECT_EQ(sprite->texture()->surface(), nullptr);
    ASSERT_EQ(logs.warnings().size(), 1u) << "once, however often it is drawn";
    std::string line = "assets: cannot decode ";
    line.append((assets.path() / "broken.png").string()).append(": ");
    EXPECT_EQ(logs.warnings()[0].rfind(line, 0), 0u) << logs.warnings()[0];
    EXPECT_GT(logs.warnings()[0].size(), line.size()) << "no reason given";
}

// Bytes of a PNG: the signature, a header chunk claiming w x h, `body` and the end chunk.
std::string pngClaiming(uint32_t w, uint32_t h, const std::string& body = std::string(64, 'x')) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5) + be32(0);
    bytes += body;
    bytes += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return bytes;
}

TEST_F(PicturesTest, PicturesBeyondTheSizeLimitsAreRefusedFromTheirHeaderAndTheScenePlaysOn) {
    auto bmpClaiming = [](int32_t w, int32_t h) {
        std::string bytes = "BM" + std::string(16, '\0');
        for (int32_t v : {w, h})
            for (int i = 0; i < 4; ++i)
                bytes += char((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
        return bytes + std::string(64, '\0');
    };
    // A JPEG start, then a frame header claiming 65535 x 65535.
    const std::string jpegHuge =
        std::string("\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03", 12) + std::string(64, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // nullptr: taken in
    };
    const Case cases[] = {
        {"budget.png", pngClaiming(4096, 4096), nullptr},
        {"over_budget.png", pngClaiming(4097, 4096),
         "it is 4097x4096, over the budget of 16777216 pixels"},
        {"valid_huge.png", pngClaiming(16384, 16384), "it is 16384x16384, over the "},
        {"wide.png", pngClaiming(20000, 100), "it is 20000x100, over the largest side of "},
        {"absurd.png", pngClaiming(100000, 100000), "it is 100000x100000, over the "},
        {"beyond_libpng.png", pngClaiming(0x7fffffff, 1), "it is 1000001x1, over the "},
        {"huge.jpg", jpegHuge, "it is 65535x65535, over the "},
        {"huge.bmp", bmpClaiming(100000, -100000), "it is 100000x100000, over the "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(assets.path() / c.name, std::ios::binary) << c.bytes;
        hdtest::LogCapture logs;
        Sprite* sprite = layer->add(Sprite::create(c.name, {480, 320}));
        if (!c.reason) {
            EXPECT_EQ(sprite->contentSize(), (Size{4096, 4096}));
            EXPECT_FALSE(sprite->texture()->decoded()) << "nothing decoded to know its size";
            EXPECT_TRUE(logs.warnings().empty());
        } else {
            EXPECT_EQ(sprite->texture(), nullptr);
            EXPECT_EQ(sprite->contentSize(), (Size{0, 0}));
            frames(2);
            auto lines = logs.warnings();
            ASSERT_EQ(lines.size(), 1u);
            std::string line = std::string("assets: picture ") + c.name + " is too large to use: ";
            EXPECT_EQ(lines[0].rfind(line + c.reason, 0), 0u) << lines[0];
        }
        sprite->removeFromParent();
    }
    frames(2);
}

TEST_F(PicturesTest, DamagedPicturesAreRefusedFromTheirHeaderWithoutADecode) {
    std::string whole;
    {
        fs::path path = write("whole.png", 40, 20, 0xff10c020);
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::string noise;
    for (int i = 0; i < 200000; ++i)
        noise += char((i * 7919 + 13) & 0xff);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        // Letters after the signature read as a huge chunk of a valid name, which libpng would
        // read and checksum to the end of the file before it gave up.
        {"letters.png", signature + std::string(400000, 'a'),
         "no header chunk after the PNG signature"},
        {"noise.png", signature + noise, "no header chunk after the PNG signature"},
        {"signature_only.png", signature, "no header chunk after the PNG signature"},
        {"cut.png", whole.substr(0, whole.size() - 20),
         "the PNG is cut short before its end chunk"},
        {"bogus_length.png", pngClaiming(8, 8, "\x7f\xff\xff\xf0IDAT" + std::string(100, 'z')),
         nullptr},
        {"garbage.jpg", "\xff\xd8" + std::string(300000, 'j'),
         "no frame header among the JPEG's markers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(assets.path() / c.name, std::ios::binary) << c.bytes;
        hdtest::LogCapture logs;
        Sprite* sprite = layer->add(Sprite::create(c.name, {480, 320}));
        frames(1);
        if (!c.reason) {
            // A chunk length running past the end, yet a file that ends in its end chunk: the
            // size comes from the header, and the decode stops at that length instead of
            // reading and checksumming as much.
            EXPECT_EQ(sprite->contentSize(), (Size{8, 8}));
            EXPECT_TRUE(logs.warnings().empty());
            EXPECT_EQ(colourAt({480, 320}), 0u);
            std::string line = "assets: cannot decode " + (assets.path() / c.name).string() +
                               ": a chunk of the PNG runs past the end of the file";
            EXPECT_EQ(logs.warnings(), std::vector<std::string>{line});
        } else {
            EXPECT_EQ(sprite->texture(), nullptr);
            std::string line = std::string("assets: cannot decode ") + c.name + ": " + c.reason;
            EXPECT_EQ(logs.warnings(), std::vector<std::string>{line});
        }
        sprite->removeFromParent();
    }
    // Bytes after the end chunk are no damage: such a picture is taken in and drawn.
    std::ofstream(assets.path() / "trailing.png", std::ios::binary) << whole + "trailing bytes";
    hdtest::LogCapture logs;
    Sprite* sprite = layer->add(Sprite::create("trailing.png", {480, 320}));
    EXPECT_EQ(sprite->contentSize(), (Size{40, 20}));
    EXPECT_FALSE(sprite->texture()->decoded());
    EXPECT_EQ(colourAt({480, 320}), 0x10c020u);
    EXPECT_TRUE(logs.warnings().empty());
}

TEST_F(PicturesTest, APictureStillShownIsTakenUpAgainUntilItsFileChanges) {
    write("same.png", 20, 10, 0xffff0000);
    Sprite* old = layer->add(Sprite::create("same.png", {100, 100}));
    EXPECT_EQ(colourAt({100, 100}), 0xff0000u);
    textureCache().removeAll();
    EXPECT_EQ(textureCache().size(), 0u);
    // The same file, still on screen: the same pixels, nothing decoded again.
    TexturePtr again = textureCache().get("same.png");
    EXPECT_EQ(again, old->texture());
    EXPECT_TRUE(again->decoded());

    textureCache().removeAll();
    again.reset();
    auto before = fs::file_size(assets.path() / "same.png");
    write("same.png", 200, 100, 0xff0000ff);
    // A rewrite within one tick of the file clock is told apart by its length.
    ASSERT_NE(fs::file_size(assets.path() / "same.png"), before);
    Sprite* fresh = layer->add(Sprite::create("same.png", {300, 100}));
    EXPECT_NE(fresh->texture(), old->texture());
    EXPECT_EQ(fresh->contentSize(), (Size{200, 100}));
    EXPECT_EQ(colourAt({300, 100}), 0x0000ffu);
    EXPECT_EQ(colourAt({100, 100}), 0xff0000u) << "the old sprite keeps its own picture";
}

// The file source, counting the files opened for a look at their header.
class CountingSource : public AssetSource {
public:
    SDL_RWops* open(const std::string& path) const override { return files_->open(path); }
    bool exists(const std::string& path) const override { return files_->exists(path); }
    AssetStamp stamp(const std::string& path) const override { return files_->stamp(path); }
    SDL_RWops* probe(const std::string& path, AssetStamp& stamp) const override {
        ++probes;
        return files_->probe(path, stamp);
    }
    bool listsFiles() const override { return files_->listsFiles(); }
    mutable int probes = 0;

private:
    std::shared_ptr<AssetSource> files_ = fileAssetSource();
};

TEST_F(PicturesTest, AHeaderIsReadAgainOnlyOnceItsFileChanges) {
    auto source = std::make_shared<CountingSource>();
    files::setAssetSource(source);
    write("kept.png", 20, 10, 0xffff0000);
    EXPECT_EQ(textureCache().get("kept.png")->width(), 20);
    EXPECT_EQ(source->probes, 1);
    // Nothing holds the picture any more: the next scene to show it reads no header again.
    textureCache().removeAll();
    TexturePtr again = textureCache().get("kept.png");
    EXPECT_EQ(again->width(), 20);
    EXPECT_EQ(again->height(), 10);
    EXPECT_EQ(source->probes, 1);

    again.reset();
    textureCache().removeAll();
    auto before = fs::file_size(assets.path() / "kept.png");
    write("kept.png", 200, 100, 0xff0000ff);
    ASSERT_NE(fs::file_size(assets.path() / "kept.png"), before);
    Sprite* fresh = layer->add(Sprite::create("kept.png", {300, 100}));
    EXPECT_EQ(source->probes, 2);
    EXPECT_EQ(fresh->contentSize(), (Size{200, 100}));
    EXPECT_EQ(colourAt({300, 100}), 0x0000ffu);
}

// Once the asset tree is indexed, a name is found where the folders put it with one look at the
// disk, and a picture's size is known without opening it; names the index does not hold (a file
// added later) or no longer finds (one removed) are looked for in every folder as before.
TEST_F(PicturesTest, TheAssetIndexFindsNamesAndSizesAsTheFoldersDoWithoutOpeningPictures) {
    files::addSearchPath("scenes");
    files::addSearchPath("misc");
    write("top.png", 4, 4, 0xffff0000);
    write("scenes/deep/a.png", 20, 10, 0xff00ff00);
    write("misc/deep/a.png", 30, 10, 0xff0000ff); // a later folder: not the one found
    write("misc/b.png", 6, 8, 0xff0000ff);
    write("scenes/gone.png", 5, 5, 0xff0000ff);
    write("misc/gone.png", 7, 7, 0xff0000ff);
    auto source = std::make_shared<CountingSource>();
    files::setAssetSource(source);
    files::indexAssets();
    ASSERT_TRUE(hd::test::pumpUntil(mainTaskQueue(), [] { return files::indexed(); }));

    fs::remove(assets.path() / "scenes/gone.png");
    write("scenes/later.png", 9, 9, 0xff00ff00);
    const std::string root = files::assetRoot();
    const struct {
        const char* name;
        const char* found; // under the root; nullptr for none
        int width;
    } cases[] = {
        {"top.png", "top.png", 4},
        {"deep/a.png", "scenes/deep/a.png", 20},
        {"b.png", "misc/b.png", 6},
        {"gone.png", "misc/gone.png", 7},
        {"later.png", "scenes/later.png", 9},
        {"none.png", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = files::resolve(c.name);
        ASSERT_EQ(path.has_value(), c.found != nullptr);
        if (!c.found)
            continue;
        EXPECT_EQ(*path, root + c.found);
        int before = source->probes;
        ASSERT_NE(textureCache().get(c.name), nullptr);
        EXPECT_EQ(textureCache().get(c.name)->width(), c.width);
        bool addedLater = std::string(c.name) == "later.png";
        EXPECT_EQ(source->probes - before, addedLater ? 1 : 0) << "headers read from the index";
    }
    // Another root is not the one indexed.
    files::setAssetRoot((assets.path() / "scenes").string());
    EXPECT_FALSE(files::indexed());
    EXPECT_EQ(files::resolve("deep/a.png"), (assets.path() / "scenes/deep/a.png").string());
}

// A window draws every frame: the pixels of pictures let go wait for the next frame it draws
// (a scene's worth freed in one tick would make that tick long); without a window they go at
// once. A reference of the test's own on the pixels shows when the engine lets go of its own.
TEST_F(PicturesTest, PicturesLetGoWhileAWindowDrawsAreFreedByTheFramesItDrawsAfter) {
    enum class Then { DrawAFrame, CloseTheWindow };
    const struct {
        const char* name;
        bool window;
        Then then;
    } cases[] = {
        {"a window, the next frame", true, Then::DrawAFrame},
        {"a window that closes", true, Then::CloseTheWindow},
        {"no window", false, Then::DrawAFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Window* window =
            c.window ? SDL_CreateWindow("pictures", 0, 0, 960, 640, SDL_WINDOW_HIDDEN) : nullptr;
        ASSERT_EQ(window != nullptr, c.window) << SDL_GetError();
        backend = createSdlRenderBackend(window, 960, 640);
        write("gone.png", 40, 40, 0xff00ff00);
        Sprite* sprite = layer->add(Sprite::create("gone.png", {200, 200}));
        director().draw(*backend);
        SDL_Surface* pixels = sprite->texture()->surface();
        ASSERT_NE(pixels, nullptr);
        ++pixels->refcount;
        textureCache().removeAll();
        sprite->removeFromParent();
        director().tick();
        EXPECT_EQ(pixels->refcount, c.window ? 2 : 1) << "after the frame that let it go";
        if (c.then == Then::DrawAFrame)
            director().draw(*backend);
        else
            backend.reset();
        EXPECT_EQ(pixels->refcount, 1);
        SDL_FreeSurface(pixels);
        backend.reset();
        if (window)
            SDL_DestroyWindow(window);
        backend = createSdlRenderBackend(nullptr, 960, 640);
    }
}

TEST_F(PicturesTest, WhereANameWasFoundIsLookedUpAgainOnceTheFileOrTheFoldersChange) {
    files::addSearchPath("misc");
    files::addSearchPath("scenes");
    write("scenes/a.png", 20, 20, 0xffffffff);
    EXPECT_EQ(textureCache().get("a.png")->width(), 20);
    textureCache().removeAll();
    EXPECT_EQ(textureCache().get("a.png")->width(), 20);

    textureCache().removeAll();
    fs::remove(assets.path() / "scenes/a.png");
    write("misc/a.png", 10, 10, 0xffffffff);
    EXPECT_EQ(textureCache().get("a.png")->width(), 10) << "gone from where it was found";

    textureCache().removeAll();
    files::clearSearchPaths();
    files::addSearchPath("other");
    write("other/a.png", 30, 30, 0xffffffff);
    EXPECT_EQ(textureCache().get("a.png")->width(), 30) << "other folders";

    textureCache().removeAll();
    fs::remove(assets.path() / "other/a.png");
    hdtest::LogCapture logs;
    EXPECT_EQ(textureCache().get("a.png"), nullptr);
    EXPECT_EQ(logs.warnings(), (std::vector<std::string>{"assets: missing file a.png"}));
}

TEST_F(PicturesTest, APictureOutlivesTheBackendsThatDrewIt) {
    write("lasting.png", 40, 40, 0xff00ff00);
    layer->add(Sprite::create("lasting.png", {200, 200}));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A new renderer may well take the old one's address; the old copy went with it.
        backend.reset();
        backend = createSdlRenderBackend(nullptr, 960, 640);
        EXPECT_EQ(colourAt({200, 200}), 0x00ff00u);
    }
}

// The name of the stress test's picture i.
std::string numbered(int i) {
    std::string name = "p";
    return name.append(std::to_string(i)).append(".png");
}

TEST_F(PicturesTest, PicturesDroppedOrDrawnWhileWorkersDecodeThemAreSafe) {
    textureCache().setDecodeAhead(true);
    for (int i = 0; i < 24; ++i)
        write(numbered(i), 200 + i, 100, 0xff000000u | (i * 10 << 16));
    for (int round = 0; round < 3; ++round) {
        // Dropped at once, while queued or under way.
        for (int i = 0; i < 24; ++i)
            textureCache().get(numbered(i));
        textureCache().removeAll();
        // Drawn at once: the frame decodes what no worker has started and waits for the rest.
        std::vector<Sprite*> sprites;
        for (int i = 0; i < 24; ++i)
            sprites.push_back(
                layer->add(Sprite::create(numbered(i), {40.0f * static_cast<float>(i) + 20, 320})));
        director().draw(*backend);
        for (Sprite* s : sprites) {
            EXPECT_TRUE(s->texture()->decoded());
            EXPECT_NE(s->texture()->surface(), nullptr);
        }
        EXPECT_EQ(colourAt({20 + 40.0f * 23, 320}), 230u << 16);
        for (Sprite* s : sprites)
            s->removeFromParent();
        textureCache().removeAll();
        frames(1);
    }
    // Whatever is still on its way arrives for pictures that are gone.
    test::pumpUntil(
        mainTaskQueue(), [] { return false; }, 0.2);
}

// An ordinary user may not raise a decode worker back from the idle class, which on a busy
// machine of few cores may not run for a long time: a picture needed now that such a worker
// has started is decoded again where it is needed, not waited for. The worker here is held
// in the middle of its decode; if the main thread waited for it, only the timer would let it go.
TEST_F(PicturesTest, APictureNeededNowIsNotWaitedForOnAWorkerThatMayNotBeRaised) {
    hdtest::WithoutNicePrivilege ordinaryUser;
    ASSERT_TRUE(hdtest::WithoutNicePrivilege::raiseRefused());
    hdtest::LogCapture logs;
    auto gate = std::make_shared<hdtest::GatedSource>();
    files::setAssetSource(gate);
    textureCache().setDecodeAhead(true);
    write("held.png", 120, 80, 0xff336699);
    TexturePtr texture = textureCache().get("held.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(gate->waitForHeld()) << "with one core the worker decodes in the idle class";
    SDL_Surface* pixels = nullptr;
    {
        hdtest::GateTimer timer(*gate, 3);
        pixels = texture->surface();
        EXPECT_FALSE(gate->letThroughYet()) << "the main thread waited for the held worker";
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->w, 120);
    }
    gate->letThrough();
    // The worker's own pixels are thrown away (the sanitizer build would see them leak) and
    // never replace the ones taken.
    test::pumpUntil(
        mainTaskQueue(), [] { return false; }, 0.2);
    EXPECT_EQ(texture->surface(), pixels);
    layer->add(Sprite::create("held.png", {100, 100}));
    EXPECT_EQ(colourAt({100, 100}), 0x336699u);
    EXPECT_EQ(hdtest::refusedRaises(logs), 1) << "said once";
}

} // namespace
