// Node transforms, bounding boxes under scale and rotation, space conversions,
// draw order and the picture cache.
#include "support/engine_fixture.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/textures.h"

#include <fstream>
#include <iterator>

using namespace hd;

namespace {

class NodeTest : public hdtest::EngineTest {};

// Compares with a tolerance because rotated corners come out of floating-point trigonometry and
// rarely land on whole numbers.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

} // namespace

TEST_F(NodeTest, BoundingBoxFollowsPositionAnchorScaleAndRotation) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    // All rows use a 100 x 40 node at (100, 100). Turned by 90 degrees about its centre it is 40
    // wide and 100 high, so it starts at (100 - 20, 100 - 50) = (80, 50). Mirrored about its left
    // edge it covers x from 0 to 100, and the width is still reported as positive.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, 1, 1, 0, {{50, 80}, {100, 40}}},
        {"lower-left anchor", {0, 0}, 1, 1, 0, {{100, 100}, {100, 40}}},
        {"scaled about the anchor", {0.5f, 0.5f}, 2, 0.5f, 0, {{0, 90}, {200, 20}}},
        {"quarter turn swaps the sides", {0.5f, 0.5f}, 1, 1, 90, {{80, 50}, {40, 100}}},
        {"half turn about a corner", {0, 0}, 1, 1, 180, {{0, 60}, {100, 40}}},
        {"mirrored by a negative scale", {0, 0}, -1, 1, 0, {{0, 100}, {100, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node per row, so no transform carries over from the row before.
        Node n;
        n.setContentSize({100, 40});
        n.setPosition({100, 100});
        n.setAnchorPoint(c.anchor);
        n.setScaleX(c.scaleX);
        n.setScaleY(c.scaleY);
        n.setRotation(c.rotation);
        expectRect(n.boundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height);
    }
}

TEST_F(NodeTest, ChildPositionsAreRelativeToTheParentsLowerLeftCorner) {
    Layer* layer = runLayer();
    auto* parent = layer->add(std::make_unique<Node>());
    parent->setContentSize({200, 100});
    parent->setPosition({480, 320}); // anchor in the middle: lower-left at (380, 270)
    auto* child = parent->add(std::make_unique<Node>());
    child->setPosition({10, 20});
    // The parent's corner (380, 270) plus the child's (10, 20) gives (390, 290). The child has no
    // size, so its anchor shifts nothing.
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), (Vec2{390, 290}));
    EXPECT_EQ(parent->convertToNodeSpace({390, 290}), (Vec2{10, 20}));

    // Rotation is clockwise in degrees, so a quarter turn sends +x down.
    parent->setRotation(90);
    // The point (200, 50) is the middle of the right edge, 100 to the right of the anchor. After
    // the turn it lies 100 below it, at (480, 320 - 100).
    Vec2 world = parent->convertToWorldSpace({200, 50});
    EXPECT_NEAR(world.x, 480, 1e-3);
    EXPECT_NEAR(world.y, 220, 1e-3);
    // Converting back must undo the rotation as well as the move, so this checks that the two
    // conversions are inverses.
    Vec2 back = parent->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 200, 1e-3);
    EXPECT_NEAR(back.y, 50, 1e-3);
}

TEST_F(NodeTest, MenuHitTestsUseTheScaledAndRotatedBox) {
    hdtest::writePng(assets.path() / "btn.png", 100, 50);
    Layer* layer = runLayer();
    auto menu = Menu::create();
    int taps = 0;
    // The returned pointer does not own the item. It stays valid after the menu is moved into the
    // layer, because the item still belongs to the menu.
    auto* item = menu->addItem(MenuItem::create(
        {.normal = "btn.png", .position = {300, 300}, .callback = [&](MenuItem*) { ++taps; }}));
    layer->add(std::move(menu));
    // Queues the press and the release together and lets one frame deliver both, so a whole tap
    // costs one frame.
    auto tap = [&](Vec2 p) {
        director().queueInput({InputEvent::Kind::TouchDown, p});
        director().queueInput({InputEvent::Kind::TouchUp, p});
        frames(1);
    };
    struct Case {
        const char* name;
        float scale, rotation;
        Vec2 point;
        bool hit;
    };
    // The 100 x 50 item centred on (300, 300) covers x 250 to 350 and y 275 to 325. At scale 1.5
    // it reaches x = 375, which takes in 370; at 0.5 it ends at 325, which leaves out 340. Turned
    // by 90 degrees it covers x 275 to 325 and y 250 to 350.
    const Case cases[] = {
        {"inside", 1, 0, {340, 320}, true},
        {"outside the unscaled box", 1, 0, {370, 300}, false},
        {"inside once scaled up", 1.5f, 0, {370, 300}, true},
        {"outside once scaled down", 0.5f, 0, {340, 300}, false},
        {"rotated box reaches up", 1, 90, {300, 345}, true},
        {"rotated box is narrow", 1, 90, {340, 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item->setScale(c.scale);
        item->setRotation(c.rotation);
        // The counter runs on through all rows, so each row compares against its own starting
        // value.
        int before = taps;
        tap(c.point);
        EXPECT_EQ(taps - before, c.hit ? 1 : 0);
    }
    // Disabled and hidden items are never hit.
    item->setScale(1);
    item->setRotation(0);
    item->setEnabled(false);
    tap({300, 300});
    item->setEnabled(true);
    item->setVisible(false);
    tap({300, 300});
    item->setVisible(true);
    // The menu was moved into the layer, so it is reached again through the item's parent.
    static_cast<Menu*>(item->parent())->setEnabled(false);
    tap({300, 300});
    // Three is the number of hits in the table above; the taps on the disabled item, the hidden
    // item and the disabled menu must add nothing.
    EXPECT_EQ(taps, 3);
    // A touch that began on the item but ends outside does not fire.
    static_cast<Menu*>(item->parent())->setEnabled(true);
    director().queueInput({InputEvent::Kind::TouchDown, {300, 300}});
    director().queueInput({InputEvent::Kind::TouchMove, {600, 600}});
    director().queueInput({InputEvent::Kind::TouchUp, {600, 600}});
    frames(1);
    EXPECT_EQ(taps, 3);
}

TEST_F(NodeTest, PictureCacheRemoveAllKeepsLiveSpritesDrawable) {
    hdtest::writePng(assets.path() / "misc/black.png", 20, 10);
    // Lets the picture be found by its bare name although it lies in a subfolder.
    files::addSearchPath("misc");
    auto sprite = Sprite::create("black.png");
    EXPECT_EQ(sprite->contentSize(), (Size{20, 10}));
    EXPECT_EQ(textureCache().size(), 1u);
    // A weak pointer watches the texture without keeping it alive, so its expiry shows exactly
    // when the last owner lets go.
    std::weak_ptr<Texture> weak = sprite->texture();
    textureCache().removeAll();
    EXPECT_EQ(textureCache().size(), 0u);
    EXPECT_FALSE(weak.expired());
    // With the cache emptied, the sprite is the texture's last owner. If removeAll had left a
    // reference behind, the texture would outlive this line.
    sprite.reset();
    EXPECT_TRUE(weak.expired());

    // A missing picture gives an empty sprite and one log line, however often it is asked for.
    hdtest::LogCapture logs;
    auto empty = Sprite::create("nothere.png");
    auto again = Sprite::create("nothere.png");
    auto assetLines = logs.texts("assets");
    long missing = std::count(assetLines.begin(), assetLines.end(), "missing file nothere.png");
    EXPECT_EQ(empty->contentSize(), (Size{0, 0}));
    EXPECT_EQ(missing, 1);
}

TEST_F(NodeTest, APictureThatIsThereButDoesNotDecodeIsNotCalledMissing) {
    {
        std::ofstream(assets.path() / "text.png") << "this is no picture";
        hdtest::writePng(assets.path() / "whole.png", 8, 8);
        std::ifstream whole(assets.path() / "whole.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        // The first 40 bytes hold the PNG signature (8) and the header chunk (25) but no complete
        // chunk after them, so the file starts as a valid picture and then breaks off. The
        // enclosing scope closes the input stream before the cases run.
        std::ofstream(assets.path() / "cut.png", std::ios::binary) << bytes.substr(0, 40);
    }
    const std::pair<const char*, const char*> cases[] = {
        {"absent.png", "missing file absent.png"},
        {"text.png", "cannot decode text.png: "},
        {"cut.png", "cannot decode cut.png: "},
    };
    for (auto [name, line] : cases) {
        SCOPED_TRACE(name);
        // A new capture per row, so the single line expected below can come only from this
        // picture.
        hdtest::LogCapture logs;
        EXPECT_EQ(Sprite::create(name)->contentSize(), (Size{0, 0}));
        auto assetLines = logs.texts("assets");
        ASSERT_EQ(assetLines.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(assetLines[0].rfind(line, 0), 0u) << assetLines[0];
        // A line that ends in a colon and a space must be followed by a reason, so the text has to
        // be longer than the prefix.
        if (std::string_view(line).ends_with(": ")) {
            EXPECT_GT(assetLines[0].size(), std::string(line).size()) << "no reason given";
        }
    }
}

// Each picture has its own width, which tells which file was found: the root's bg.png (1) wins
// over the one in misc (2), and scenes (3) wins over sounds (4) because it was added earlier.
TEST_F(NodeTest, SearchFoldersAreTriedInOrderAfterTheRoot) {
    hdtest::writePng(assets.path() / "bg.png", 1, 1);
    hdtest::writePng(assets.path() / "misc/bg.png", 2, 2);
    hdtest::writePng(assets.path() / "scenes/x.png", 3, 3);
    hdtest::writePng(assets.path() / "sounds/x.png", 4, 4);
    for (const char* f : {"Armatures", "misc", "scenes", "sounds"})
        files::addSearchPath(f);
    EXPECT_EQ(Sprite::create("bg.png")->contentSize().width, 1);
    EXPECT_EQ(Sprite::create("x.png")->contentSize().width, 3);
}

TEST_F(NodeTest, DrawOrderFollowsLocalZThenGlobalZ) {
    Layer* layer = runLayer();
    std::vector<std::string> order;
    // Writes down its name instead of drawing, so the test sees the order in which visit calls
    // draw and not any sorting done later by the queue. The out pointer must be set before the
    // first visit.
    struct Probe : Node {
        std::vector<std::string>* out;
        void draw(RenderQueue&, const Affine&) override { out->push_back(name()); }
    };
    auto make = [&](const char* name, int z, Node* parent) {
        auto p = std::make_unique<Probe>();
        p->out = &order;
        p->setName(name);
        // The parent takes ownership; the returned pointer is only for further set-up.
        return static_cast<Probe*>(parent->addChild(std::move(p), z));
    };
    auto* a = make("a", 2, layer);
    make("b", -1, layer);
    make("c", 2, layer); // same z as a: after it, in order of addition
    // A child's z counts only among its parent's children. At -5 it comes before a itself, yet
    // still after b, which is at -1 in the layer.
    make("a-child-below", -5, a);
    make("hidden-parent", 0, layer)->setVisible(false);
    RenderQueue queue;
    layer->visit(queue, {});
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a-child-below", "a", "c"}));
}
