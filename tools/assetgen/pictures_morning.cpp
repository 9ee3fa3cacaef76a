// Pictures of the morning chores: shopping, making food, table cleaning, eating.
#include "recipes.h"

#include <cmath>

namespace hd::assetgen {
namespace {

// Registers the pictures of four morning scenes, stored in the book by name as functions that
// paint when called with a canvas and an entry. Backgrounds use fixed screen positions, while
// smaller objects mostly scale with their canvas. Things that change or move, such as an arm, a
// lever or the tea, are pictures of their own, so several coordinates here have to agree between
// pictures. The y axis points up and later shapes cover earlier ones. Irregular details use seeded
// random numbers, so their arrangement depends on the seed and not on the moment of drawing.
constexpr double kPi = 3.14159265358979323846;

// Hangs a string of pennants between two points of equal height. The sag is the depth of the
// control points; the string itself drops three quarters of that, so y 610 with a sag of 60 gives
// a lowest point at 565.
void bunting(Canvas& c, double x0, double x1, double y, double sag) {
    const char* cols[] = {"#ff6b6b", "#ffd23f", "#4fc3f7", "#7ed957", "#b388ff"};
    c.curve({x0, y}, {x0 + (x1 - x0) / 3, y - sag}, {x0 + 2 * (x1 - x0) / 3, y - sag}, {x1, y},
            hex("#8a5a2b"), 3);
    // One flag is planned per 46 units: a span of 660 gives 14. A span below 46 gives none and
    // leaves the bare string.
    int n = int((x1 - x0) / 46);
    for (int i = 0; i < n; ++i) {
        // The half step centres the flags in equal shares of the span, so none sits on an end
        // point.
        double t = (i + 0.5) / n;
        double px = x0 + (x1 - x0) * t;
        // This is the height of the curve itself, 3 * sag * t * (1 - t) below y. It holds because
        // the control points lie at thirds of the span, which also makes x grow evenly with t. If
        // the control points are moved, the flags leave the string.
        double py = y - sag * 4 * t * (1 - t) * 0.75;
        c.polygon({{px - 16, py}, {px + 16, py}, {px, py - 30}}, soft(hex(cols[i % 5]), 2));
    }
}

// ---------------- Shopping ----------------

// The child (200 x 400): the eye overlay at (91, 339), the trolley handle it holds at about
// (128, 168). The boy looks to the left, towards the till, so his eyes sit left of the
// overlay's centre, at (72, 339), and the pointing hand, which comes in from the right at eye
// height with its fingertip near (89..119, 345), touches his cheek and covers no eye.
constexpr Pt kShopChildEyes{60, 339};
// Shared by the shirt, the drawn arm and the separate arm picture, whose sleeve has to blend into
// the shirt.
const Rgb kShopShirt = hex("#4fa3f7");

// Paints one of four goods, scaled to the canvas. An unknown type paints nothing, and the label is
// used by the milk alone.
void drawGood(Canvas& c, const std::string& type, const std::string& label) {
    double w = c.width(), h = c.height();
    if (type == "milk") {
        Style carton = {hex("#ffffff"), hex("#eef3f8"), hex("#4a78b8"), 3};
        // The carton's front ends at 0.66 * h + 4, which is exactly where the sloping top begins;
        // change the two together.
        c.rect(8, 4, w - 16, h * 0.66, carton);
        c.polygon(
            {{8, h * 0.66 + 4}, {w - 8, h * 0.66 + 4}, {w / 2 + 10, h - 14}, {w / 2 - 10, h - 14}},
            soft(hex("#4f8fe8")));
        // The cap starts 2 units below the upper edge of the sloping top, so no gap shows between
        // them.
        c.rect(w / 2 - 14, h - 16, 28, 12, soft(hex("#4f8fe8"), 2.5));
        c.ellipse(w * 0.35, h * 0.2, 9, 6, flat(hex("#3b3b3b")));
        c.ellipse(w * 0.7, h * 0.5, 7, 5, flat(hex("#3b3b3b")));
        c.text(w / 2, h * 0.38, label, 18, hex("#2f6cc0"), hex("#ffffff"), 0, w - 24);
    } else if (type == "strawberries") {
        c.polygon({{4, h * 0.55}, {w - 4, h * 0.55}, {w - 12, 4}, {12, 4}}, soft(hex("#4caf50")));
        for (double x = 18; x < w - 12; x += 14)
            c.line({x, 8}, {x - 2, h * 0.53}, hex("#2e7d32"), 2);
        // The berries spread evenly from x 20 to w - 20, and every second one is raised by 8. At a
        // width of 120 they stand at 20, 40, 60, 80 and 100. Painted after the punnet, their tips
        // hang over its front.
        for (int i = 0; i < 5; ++i) {
            double x = 20 + i * (w - 40) / 4, y = h * 0.62 + (i % 2) * 8;
            c.shape(
                [&](cairo_t* cr) {
                    // The berry is drawn with its tip down, at y - 18, and its broad end at y + 6,
                    // where the leaves are put on.
                    cairo_move_to(cr, x - 12, y + 6);
                    cairo_curve_to(cr, x - 12, y - 8, x - 4, y - 16, x, y - 18);
                    cairo_curve_to(cr, x + 4, y - 16, x + 12, y - 8, x + 12, y + 6);
                    cairo_close_path(cr);
                },
                soft(hex("#ff4b5c"), 2));
            c.star(x, y + 7, 8, 3, flat(hex("#3faa3f")), 5);
            c.circle(x - 4, y - 4, 1.5, flat(hex("#ffe066")));
            c.circle(x + 4, y - 8, 1.5, flat(hex("#ffe066")));
        }
    } else if (type == "bananas") {
        for (int i = 0; i < 3; ++i) {
            // Each further banana has its middle raised by 10 and its ends lowered a little, which
            // fans the bunch out. It is painted over the one before.
            double dy = i * 10;
            c.shape(
                [&](cairo_t* cr) {
                    cairo_move_to(cr, 10, h * 0.75 - dy * 0.3);
                    cairo_curve_to(cr, 20, 8 + dy, w - 20, 8 + dy, w - 8, h * 0.6 - dy * 0.2);
                    cairo_curve_to(cr, w - 26, 26 + dy, 26, 26 + dy, 22, h * 0.72 - dy * 0.3);
                    cairo_close_path(cr);
                },
                soft(hex("#ffd93b"), 2.5));
        }
        // The dark stubs come last because they cover the places where the ends of the three
        // bananas meet.
        c.roundRect(w - 16, h * 0.55, 12, 14, 3, soft(hex("#7a5a2b"), 2));
        c.roundRect(6, h * 0.7, 12, 12, 3, soft(hex("#7a5a2b"), 2));
    } else if (type == "bread") {
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, 6, 8);
                cairo_line_to(cr, w - 6, 8);
                cairo_curve_to(cr, w + 4, h * 0.7, w * 0.6, h - 4, w / 2, h - 4);
                cairo_curve_to(cr, w * 0.4, h - 4, -4, h * 0.7, 6, 8);
                cairo_close_path(cr);
            },
            {hex("#f7c76b"), hex("#d9903a"), hex("#9c5f2c"), 3});
        // Three slanting cuts, each 0.22 of the width further right; the last one ends at 0.84 of
        // the width, still on the crust.
        for (int i = 0; i < 3; ++i)
            c.curve({w * (0.25 + i * 0.22), h * 0.45}, {w * (0.3 + i * 0.22), h * 0.6},
                    {w * (0.35 + i * 0.22), h * 0.65}, {w * (0.4 + i * 0.22), h * 0.72},
                    hex("#fff0c8"), 4);
        c.gloss(w * 0.35, h * 0.72, w * 0.15, h * 0.06, 0.4);
    }
}

void addShopping(PictureBook& book) {
    book["shop_bg"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // The wall starts at y 280 and the floor reaches 290. The floor is painted second, so the
        // overlap of 10 hides the seam.
        drawWallpaper(c, 0, 280, w, h - 280, hex("#d5f3e6"), 0);
        drawTileFloor(c, 0, 0, w, 290, hex("#fff4dc"), hex("#f5ddb4"));
        // Shop sign and lamps.
        c.roundRect(560, 570, 260, 56, 20, soft(hex("#ff6f91")));
        c.text(690, 598, "SUPERMARKET", 30, hex("#ffffff"), hex("#a8294f"), 6, 230);
        for (double x : {150.0, 450.0, 760.0}) {
            // The cord ends at y 620, within the lamp, whose upper edge is at 625. The lamp is
            // painted over it.
            c.line({x, 640}, {x, 620}, hex("#666666"), 3);
            c.ellipse(x, 615, 30, 10, soft(hex("#ffe27a"), 2));
        }
        // Shelves behind the child with colourful goods.
        for (int row = 0; row < 3; ++row) {
            // Rows stand 80 apart and the back panels are 80 high, so the panels join without
            // gaps, from y 326 up to 566.
            double y = 330 + row * 80;
            c.rect(560, y - 4, 400, 80, flat(hex("#b9e3f5")));
            drawShelfBoard(c, 560, y, 400, hex("#f3a35a"));
            for (int i = 0; i < 9; ++i) {
                const char* cols[] = {"#ff8a65", "#ffd54f", "#81c784",
                                      "#64b5f6", "#ba68c8", "#f06292"};
                // Nine goods at steps of 43 start at 575 and the last begins at 919. With a width
                // of 32 it ends at 951, inside the shelf's right end at 960.
                double x = 575 + i * 43;
                // The boxes are 34, 44 or 54 high, well below the 80 units to the next board.
                double gh = 34 + ((i + row) % 3) * 10;
                // The sum of column and row decides between box and round item, so the kinds
                // alternate both along a shelf and from one shelf to the next. The two colour
                // formulas differ to keep the rows from repeating one another.
                if ((i + row) % 2)
                    c.roundRect(x, y, 32, gh, 5, soft(hex(cols[(i + row * 2) % 6]), 2));
                else
                    c.ellipse(x + 16, y + 18, 16, 18, soft(hex(cols[(i * 2 + row) % 6]), 2));
            }
        }
        // The shelf the four goods stand on: boards at y 279, 363, 438 and 505.
        c.roundRect(320, 260, 200, 350, 10, soft(hex("#8ed0ef")));
        // The lighter interior leaves a frame 14 units wide at the sides. The sign painted
        // afterwards, from y 580, covers the interior's upper end.
        c.rect(334, 270, 172, 330, flat(hex("#cdeefc")));
        for (double y : {279.0, 363.0, 438.0, 505.0})
            drawShelfBoard(c, 326, y, 188, hex("#f3a35a"));
        c.roundRect(330, 580, 180, 40, 14, soft(hex("#43b649")));
        c.text(420, 600, "Fresh food", 22, hex("#ffffff"), hex("#2d7a33"), 5, 170);
        // The till counter at the left, with the register.
        c.rect(0, 140, 300, 160, soft(hex("#ffb36b")));
        // Seven stripes, at x 20 to 260; the last one ends at 278, inside the counter's 300.
        for (double x = 20; x < 300; x += 40)
            c.rect(x, 150, 18, 140, flat(hex("#ffc98f")));
        // Starting at x -10 pushes the rounded left end out of the picture, so the counter seems
        // to continue past the edge.
        c.roundRect(-10, 292, 320, 18, 8, soft(hex("#fff6e6")));
        // The register begins at y 306, 4 units below the upper edge of the counter top at 310, so
        // it cannot seem to float.
        c.roundRect(232, 306, 64, 48, 8, soft(hex("#7e8ca0")));
        c.roundRect(240, 344, 48, 18, 4, soft(hex("#3f4b5b"), 2));
        c.text(264, 353, "3", 14, hex("#7ed957"), hex("#000000"), 0);
        for (int i = 0; i < 3; ++i)
            c.roundRect(240 + i * 16, 316, 12, 10, 3, soft(hex("#ffffff"), 1.5));
        c.roundRect(40, 590, 120, 40, 14, soft(hex("#ffd23f")));
        c.text(100, 610, "Till", 24, hex("#7b3fa0"), hex("#ffffff"), 0);
        c.line({60, 630}, {60, 640}, hex("#666666"), 3);
        c.line({140, 630}, {140, 640}, hex("#666666"), 3);
    };
    book["good"] = [](Canvas& c, const Entry& e) { drawGood(c, param(e, "type"), e.text); };
    book["shop_child"] = [](Canvas& c, const Entry&) {
        Style skin = {lighter(palette::skin, 0.15), palette::skin, darker(palette::skin, 0.35), 3};
        // Legs and shoes.
        for (double x : {68.0, 104.0}) {
            // The legs run up to y 120 and the trousers begin at 100. The shirt in turn begins at
            // 160, below the trousers' top at 170, so each later garment hides the join.
            c.roundRect(x, 20, 22, 100, 10, skin);
            c.roundRect(x - 8, 4, 36, 22, 10, soft(hex("#e8483f")));
        }
        c.roundRect(56, 100, 88, 70, 16, soft(hex("#3f5fa8")));
        // T-shirt with a star, and the arm that is not on the trolley.
        c.roundRect(48, 160, 104, 140, 30, soft(kShopShirt));
        c.star(100, 225, 22, 10, soft(hex("#ffd23f"), 2));
        // Only this arm belongs to the body. The one on the trolley is a picture of its own, which
        // lets a scene place it in a different layer.
        drawArm(c, {56, 280}, {40, 170}, 20, kShopShirt, palette::skin);
        c.rect(88, 290, 24, 14, skin);
        // The head turned to the left, towards the till: eyes, nose, mouth and cheek keep left
        // of x 89, where the pointing hand's finger stops when it asks for the boy, so the
        // hand touches his ear and never his face.
        drawHead(c, {96, 344}, 56, 48, palette::skin, palette::hairBrown, Hair::Cap,
                 hex("#43b649"));
        // The face is set by absolute positions, not by offsets from the head, because it is
        // turned to the side. If the head moves, eyes, nose, mouth, cheek and ear have to move by
        // the same amount.
        drawOpenEyes(c, kShopChildEyes, character("shop_child"));
        drawNose(c, {46, 329}, 4.5, palette::skin);
        drawMouth(c, {58, 317}, 18, false);
        c.ellipse(80, 322, 7, 6, flat(palette::cheek));
        c.ellipse(124, 336, 9, 13, skin);
        c.ellipse(124, 336, 4, 7, flat(palette::skinShade));
    };
    // A point in this picture plus (34, 143) is the point on the child: the shoulder (106, 93)
    // becomes (140, 236) and the hand (94, 25) becomes (128, 168). Both ends have to keep that
    // same offset.
    book["shop_child_arm"] = [](Canvas& c, const Entry&) {
        // From the shoulder (child (140, 236)) down to the trolley handle (child (128, 168)); the
        // sleeve's round end lies on the T-shirt.
        drawArm(c, {106, 93}, {94, 25}, 20, kShopShirt, palette::skin);
    };
    book["trolley"] = [](Canvas& c, const Entry&) {
        Style metal = soft(hex("#b8c7d9"), 3);
        Rgb bar = hex("#7d8fa3");
        // Wheels and frame. The wheels stand clear of the picture's bottom: where the child
        // stops first, the Back button lies just below it.
        for (double x : {46.0, 196.0}) {
            // The tyre has radius 14 around y 38, so it touches down at y 24.
            c.circle(x, 38, 14, soft(hex("#4a4a4a")));
            c.circle(x, 38, 5.5, soft(hex("#d0d0d0"), 2));
        }
        c.line({46, 48}, {60, 60}, bar, 7);
        c.line({196, 48}, {206, 60}, bar, 7);
        // The frame follows the two struts and covers their upper ends at y 60.
        c.roundRect(30, 56, 200, 12, 6, metal);
        // Back wall of the basket; the goods stand in front of it.
        c.polygon({{34, 92}, {226, 92}, {244, 222}, {14, 222}},
                  {hex("#e3ecf5c0"), hex("#c9d8e8c0"), bar, 4});
        // The bars are drawn a little too long, from y 90 to 224 against the basket's 92 to 222,
        // and across the full width. The clip repeats the basket's four corners, so the two lists
        // have to stay the same.
        c.clipped(
            [](cairo_t* cr) {
                polygonPath(cr, {{34, 92}, {226, 92}, {244, 222}, {14, 222}});
            },
            [&] {
                for (double x = 0; x < 260; x += 20)
                    c.line({x, 90}, {x + 10, 224}, alpha(bar, 0.6), 2);
            });
        c.line({220, 70}, {232, 92}, bar, 7);
        // Handle at the top right, where the child holds it.
        c.line({236, 222}, {240, 236}, bar, 7);
        // The grip is painted over the upper end of its post, which stops at y 236 within the
        // grip's 228 to 244.
        c.roundRect(188, 228, 60, 16, 8, soft(hex("#e8483f")));
    };
    // The front is separate from the trolley's back wall so that goods can be layered between the
    // two.
    book["trolley_front"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Rgb bar = hex("#7d8fa3");
        // A wire front: bars and gaps, so the goods inside stay visible.
        for (double x = 14; x < w - 8; x += 18)
            c.line({x, 6}, {x + 4, h - 8}, bar, 3);
        // The rows start above the lower rail and are slightly transparent, which lets the upright
        // bars stand out against them.
        for (double y = 18; y < h - 8; y += 22)
            c.line({6, y}, {w - 6, y}, alpha(bar, 0.8), 2.5);
        // The rails follow the wires because the wires stop inside them: the upper ends at h - 8
        // lie within the rail from h - 14 to h - 2, and the lower ends at 6 within 2 to 12.
        c.roundRect(2, h - 14, w - 4, 12, 6, soft(hex("#b8c7d9"), 2.5));
        c.roundRect(6, 2, w - 12, 10, 5, soft(hex("#b8c7d9"), 2.5));
        c.roundRect(w / 2 - 26, h / 2 - 12, 52, 24, 6, soft(hex("#e8483f"), 2.5));
        c.text(w / 2, h / 2, "SHOP", 13, hex("#ffffff"), hex("#000000"), 0, 46);
    };
    book["shop_cashier"] = [](Canvas& c, const Entry& e) {
        double w = c.width();
        // Only the exact value "open" opens the mouth; other values leave it closed. The rest of
        // the picture is the same in both cases, so the two can be swapped while she talks.
        bool open = param(e, "mouth") == "open";
        Rgb shirt = hex("#7ed957");
        // The body starts at y 0 with no legs, so something in the scene has to hide its lower
        // edge.
        c.roundRect(10, 0, w - 20, 140, 40, soft(shirt));
        c.roundRect(w / 2 - 30, 40, 60, 100, 12,
                    {hex("#ffffff"), hex("#f1f1f1"), hex("#4a9a3a"), 2.5});
        c.roundRect(w / 2 + 10, 90, 34, 20, 4, soft(hex("#ffd23f"), 2));
        c.rect(w / 2 - 12, 134, 24, 20, soft(palette::skin, 2));
        Pt head{w / 2, 180};
        drawHead(c, head, 52, 50, hex("#f6c49c"), palette::hairBlack, Hair::Bun, hex("#ff6f91"));
        // The features are offsets from the head's centre: eyes 2 above, nose 12 below, mouth 27
        // below.
        drawOpenEyes(c, {head.x, head.y + 2}, character("cashier"));
        drawNose(c, {head.x, head.y - 12}, 4.5, hex("#f6c49c"));
        drawMouth(c, {head.x, head.y - 27}, 24, open);
    };
    // The money the boy pays: the three coins the woman at the till asks for.
    book["money"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // The middle coin is raised by 0.16 of the height. With a radius of 0.3 the coins reach
        // from 0.12 to 0.88 of the height and so stay inside the picture vertically.
        for (int i = 0; i < 3; ++i)
            drawCoin(c, w * (0.26 + i * 0.24), h * (0.42 + (i % 2) * 0.16), h * 0.3);
    };
    book["shopping_basket"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Rgb red = hex("#e8483f");
        // The handle is stroked twice along one curve, dark at width 9 and red at width 5, which
        // leaves a dark edge of 2 on both sides. The control points lie above the picture, but the
        // curve does not: at height 120 its top is 0.9 * 120 + 4.5 = 112.5.
        c.curve({22, h * 0.6}, {26, h + 6}, {w - 26, h + 6}, {w - 22, h * 0.6}, darker(red, 0.4),
                9);
        c.curve({22, h * 0.6}, {26, h + 6}, {w - 26, h + 6}, {w - 22, h * 0.6}, red, 5);
        // Goods peeking out.
        c.roundRect(30, h * 0.5, 30, 40, 5, soft(hex("#ffffff")));
        c.ellipse(78, h * 0.6, 20, 16, soft(hex("#ffd93b")));
        c.roundRect(96, h * 0.5, 34, 30, 8, soft(hex("#f7c76b")));
        // The basket's front comes after the goods and hides their lower parts. Its top is at 0.62
        // of the height and the goods reach higher, so only their upper parts peek out.
        c.polygon({{6, h * 0.62}, {w - 6, h * 0.62}, {w - 18, 4}, {18, 4}}, soft(red));
        for (double x = 30; x < w - 20; x += 22)
            c.roundRect(x, 14, 12, h * 0.36, 5, flat(darker(red, 0.25)));
        c.roundRect(2, h * 0.58, w - 4, 10, 5, soft(lighter(red, 0.1), 2.5));
    };
}

// ---------------- Making food ----------------

// The baby (300 x 500): eyes at (177, 425), mouth at (178, 371).
constexpr Pt kFoodBabyEyes{177, 425};

// The body is a symmetric shape about cx: 0.3 of the width to either side at the shoulders and
// 0.45 at the bottom, with control points at 0.55 that make the sides bulge. With cx 177 and width
// 224 the bottom runs from about 76 to 278. Both baby pictures use it.
void drawBabyBody(Canvas& c, double cx, double shoulderY, double width, double bottom, Rgb suit) {
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, cx - width * 0.3, shoulderY);
            cairo_curve_to(cr, cx - width * 0.55, shoulderY - 10, cx - width * 0.55, bottom + 40,
                           cx - width * 0.45, bottom);
            cairo_line_to(cr, cx + width * 0.45, bottom);
            cairo_curve_to(cr, cx + width * 0.55, bottom + 40, cx + width * 0.55, shoulderY - 10,
                           cx + width * 0.3, shoulderY);
            cairo_close_path(cr);
        },
        soft(suit));
}

// Draws a bib with a straight upper edge at top. The h given is the depth of the control points,
// and the bib hangs down three quarters of it: from 320 with h 110 it ends at 237.5. The heart at
// 0.45 of h lies well inside.
void drawBib(Canvas& c, double cx, double top, double w, double h) {
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, cx - w / 2, top);
            cairo_line_to(cr, cx + w / 2, top);
            cairo_curve_to(cr, cx + w / 2, top - h, cx - w / 2, top - h, cx - w / 2, top);
            cairo_close_path(cr);
        },
        {hex("#ffffff"), hex("#f3f3f3"), hex("#c0a0d0"), 3});
    drawHeart(c, cx, top - h * 0.45, h * 0.14, soft(hex("#ff6f91"), 2));
}

void addMakingFood(PictureBook& book) {
    book["food_kitchen"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 0, w, h, hex("#ffe1cc"), 4);
        // The floor is painted over the wallpaper up to y 150, the line on which the cupboards
        // stand.
        drawTileFloor(c, 0, 0, w, 150, hex("#fdf1d6"), hex("#f2d9a6"));
        drawWindow(c, 170, 370, 200, 190, true, hex("#7ed957"));
        // Counter and cupboards along the left wall.
        drawCabinetDoors(c, 0, 150, 150, 110, hex("#ffb36b"), 2);
        // The slab overlaps the cupboards by 8 units and begins left of the picture, so its
        // rounded end is not seen. Its upper edge, 252 + 16 = 268, is where the two canisters
        // stand.
        c.roundRect(-10, 252, 170, 16, 6, soft(hex("#fff6e6")));
        c.roundRect(20, 268, 50, 40, 10, soft(hex("#e8483f")));
        c.roundRect(80, 268, 40, 52, 10, soft(hex("#4fc3f7")));
        // A tall fridge at the right.
        c.roundRect(820, 120, 150, 380, 20, soft(hex("#dff2ff")));
        // The line at y 330 divides the fridge into two doors; one handle lies above it and one
        // below.
        c.line({820, 330}, {970, 330}, hex("#9ab8cc"), 3);
        c.roundRect(836, 360, 12, 60, 6, soft(hex("#9ab8cc"), 2));
        c.roundRect(836, 250, 12, 60, 6, soft(hex("#9ab8cc"), 2));
        c.circle(900, 440, 14, soft(hex("#ffd23f"), 2));
        c.star(880, 400, 12, 5, soft(hex("#ff7eb6"), 2));
        drawShelfBoard(c, 420, 560, 300, palette::wood);
        for (int i = 0; i < 4; ++i) {
            // The jars are centred at 450, 522, 594 and 666, so with their lids they stay within
            // the shelf's 420 to 720. The lid starts 4 units below the jar's top.
            double x = 450 + i * 72;
            const char* cols[] = {"#ff8a65", "#7ed957", "#4fc3f7", "#ffd54f"};
            c.roundRect(x - 22, 560, 44, 36, 10, soft(hex(cols[i])));
            c.roundRect(x - 26, 592, 52, 8, 4, soft(hex("#666666"), 2));
        }
    };
    book["food_baby"] = [](Canvas& c, const Entry&) {
        Style skin = {lighter(palette::skin, 0.15), palette::skin, darker(palette::skin, 0.35), 3};
        Rgb suit = hex("#ffd23f");
        // Legs first, then the body, arms and head.
        c.ellipse(114, 40, 52, 34, soft(suit));
        c.ellipse(240, 40, 52, 34, soft(suit));
        c.ellipse(80, 26, 24, 21, skin);
        c.ellipse(274, 26, 24, 21, skin);
        drawBabyBody(c, 177, 330, 224, 30, suit);
        drawBib(c, 177, 320, 120, 110);
        drawArm(c, {80, 300}, {50, 170}, 34, suit, palette::skin);
        drawArm(c, {274, 300}, {258, 190}, 34, suit, palette::skin);
        drawHead(c, {177, 408}, 100, 78, palette::skin, palette::hairGold, Hair::Curl);
        drawOpenEyes(c, kFoodBabyEyes, character("food_baby"));
        // No mouth is drawn here, unlike for the child and the woman in the shop; the place given
        // for it above stays plain skin.
        drawNose(c, {177, 396}, 7, palette::skin);
    };
    // The table (560 x 200, its lower edge below the screen) has a deep top face from y 24
    // up, so the tall boiler and toaster (standing at about y 4 of it) stand on it.
    book["food_table"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // A checked cloth: the top face, then the hanging front with a scalloped edge.
        c.roundRect(4, 24, w - 8, h - 28, 16, soft(hex("#fff6f6")));
        // Two sets of half-transparent stripes cross, and where they overlap the red is stronger,
        // which gives the checks. The clip has the same rounded rectangle as the table top and
        // must change with it.
        c.clipped([&](cairo_t* cr) { roundRectPath(cr, 4, 24, w - 8, h - 28, 16); },
                  [&] {
                      for (double x = 4; x < w; x += 40)
                          c.rect(x, 24, 20, h - 28, flat(hex("#ff8a8a60")));
                      for (double y = 24; y < h; y += 34)
                          c.rect(0, y, w, 17, flat(hex("#ff8a8a60")));
                  });
        c.shape(
            [&](cairo_t* cr) {
                // The front reaches y 30 and the top face begins at 24, so the front covers the
                // rounded lower corners there.
                cairo_move_to(cr, 4, 30);
                cairo_line_to(cr, w - 4, 30);
                cairo_line_to(cr, w - 4, 0);
                cairo_line_to(cr, 4, 0);
                cairo_close_path(cr);
            },
            soft(hex("#ff6b6b")));
        // Fourteen dots are spread evenly between the margins of 4. At a width of 560 the step is
        // about 39.4, with the first dot at 23.7 and the last at 536.3.
        for (int i = 0; i < 14; ++i) {
            double x = 4 + (i + 0.5) * (w - 8) / 14;
            c.circle(x, 14, 5, flat(hex("#ffffff90")));
        }
    };
    book["toast_piece"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        // Shape 1 is the triangle and also the default, 2 is the square slice, and other numbers
        // give the slanted piece. The topping below is chosen by the same number.
        int shape = int(paramNumber(e, "shape", 1));
        Style crust = {hex("#e8a24a"), hex("#c97a2a"), hex("#8a4f1c"), 3};
        if (shape == 1)
            c.polygon({{4, 4}, {w - 4, 8}, {w * 0.45, h - 4}}, crust);
        else if (shape == 2)
            c.roundRect(4, 4, w - 8, h - 8, 10, crust);
        else
            c.polygon({{4, h * 0.4}, {w * 0.6, 4}, {w - 4, h * 0.6}, {w * 0.4, h - 4}}, crust);
        if (shape == 2) {
            // Butter on the middle piece.
            c.ellipse(w / 2, h * 0.45, w * 0.22, h * 0.16, flat(hex("#f7d38a")));
            c.ellipse(w * 0.55, h * 0.5, w * 0.1, h * 0.08, flat(hex("#fff0b0")));
        } else {
            // Half a boiled egg on the others: the eggs from the boiler are in the breakfast.
            Pt at = shape == 1 ? Pt{w * 0.45, h * 0.42} : Pt{w * 0.5, h * 0.5};
            // The egg white is sized by both width and height, but the yolk by height alone, so
            // the yolk stays round in a picture of any proportions.
            c.ellipse(at.x, at.y, w * 0.2, h * 0.22, soft(hex("#ffffff"), 2));
            c.circle(at.x + 1, at.y - 1, h * 0.12, soft(hex("#ffb627"), 1.5));
        }
    };
    // The toaster (230 x 240) stands tall: the pointing hand's fingertip comes down to about
    // (128, 196..226) of it, on the toaster's front, and the bread peeks out of the slot at the
    // top. The switch child sits at (115, 50).
    book["toaster"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        Rgb body = hex("#ff8a8a");
        c.roundRect(30, 2, 30, 12, 5, soft(hex("#555555"), 2));
        c.roundRect(w - 60, 2, 30, 12, 5, soft(hex("#555555"), 2));
        // The body begins at y 10 and covers the upper part of the feet, which reach 14.
        c.roundRect(10, 10, w - 20, 226, 46, soft(body));
        c.roundRect(48, 216, 134, 16, 8, flat(hex("#5a2a2a")));
        c.gloss(70, 204, 40, 8, 0.5);
        // A heart on the front, where the hand points, and the lever's track under the switch.
        drawHeart(c, 128, 178, 13, soft(hex("#fff0f4"), 2.5));
        // The track is centred on x 115, the same as the switch, and runs on above it to y 90.
        c.roundRect(108, 20, 14, 70, 7, flat(darker(body, 0.35)));
        c.circle(175, 70, 18, soft(hex("#ffffff"), 2.5));
        c.line({175, 70}, {175, 82}, hex("#555555"), 3);
        for (int i = 0; i < 3; ++i)
            c.circle(46 + i * 14, 40, 4, flat(hex("#ffffffb0")));
    };
    book["bread_slice"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // One outline serves for crust and crumb. The inset pulls the sides, the bottom and the
        // top inwards, while the height at which the sides begin to curve stays at 0.62, so the
        // crumb follows the crust. The crust must be painted first.
        auto slice = [&](cairo_t* cr, double inset) {
            cairo_move_to(cr, 8 + inset, 2 + inset);
            cairo_line_to(cr, w - 8 - inset, 2 + inset);
            cairo_line_to(cr, w - 8 - inset, h * 0.62);
            cairo_curve_to(cr, w + 2 - inset, h * 0.9, w * 0.7, h - 2 - inset, w / 2,
                           h - 6 - inset);
            cairo_curve_to(cr, w * 0.3, h - 2 - inset, -2 + inset, h * 0.9, 8 + inset, h * 0.62);
            cairo_close_path(cr);
        };
        c.shape([&](cairo_t* cr) { slice(cr, 0); },
                {hex("#e0a04a"), hex("#c8862e"), hex("#8a4f1c"), 3});
        c.shape([&](cairo_t* cr) { slice(cr, 9); }, flat(hex("#fff0c8")));
        // The remainder scatters the crumb holes without random numbers: x is 30, 47, 64, 31 and
        // 48, while y climbs by 11 each time.
        for (int i = 0; i < 5; ++i)
            c.circle(30 + (i * 17) % 50, 30 + i * 11, 2.5, flat(hex("#e8d0a0")));
    };
    book["lever"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        bool on = paramNumber(e, "on", 0) != 0;
        // Switched on, the lever sits at 0.3 of the height, and switched off at 0.7, so turning it
        // on moves it down. The tip changes from red to green with it.
        double y = on ? h * 0.3 : h * 0.7;
        c.roundRect(6, y - 9, w - 12, 18, 9, soft(hex("#555d6a")));
        c.circle(w - 10, y, 7, soft(on ? hex("#43d14f") : hex("#ff5a5a"), 2));
        c.gloss(w * 0.35, y + 4, w * 0.2, 2, 0.5);
    };
    // The egg cooker (224 x 240): a glass dome over the eggs with a big lid on top, which the
    // pointing hand's fingertip comes down to (about (143, 199..229)); the base holds the
    // switch child at (112, 36).
    book["egg_boiler"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        Rgb base = hex("#7fc8f8");
        // Glass dome behind the eggs, the tray and the base with the switch panel.
        c.ellipse(w / 2, 92, 100, 86, {hex("#ffffff70"), hex("#dff3ff70"), hex("#5ea9d6"), 4});
        c.ellipse(w / 2 - 40, 140, 16, 26, flat({1, 1, 1, 0.6}));
        // The tray is centred at y 62, where the base ends. The base painted next hides its lower
        // half and leaves only the rear rim in view.
        c.ellipse(w / 2, 62, 92, 14, soft(hex("#dcdcdc"), 2.5));
        c.roundRect(6, 4, w - 12, 58, 22, soft(base));
        // The panel spans x 72 to 152 and y 16 to 56, so its middle is (112, 36), where the switch
        // belongs. Moving one means moving the other.
        c.roundRect(72, 16, 80, 40, 10, flat(darker(base, 0.2)));
        c.circle(40, 34, 7, soft(hex("#ffd23f"), 2));
        // The lid sits on the dome: wide and flat-topped, with a knob.
        c.roundRect(w / 2 - 16, 224, 32, 12, 6, soft(hex("#ff8fb1"), 2.5));
        // The lid begins at y 172, 6 units below the top of the dome, and is painted after the
        // knob, whose lower 6 units it covers.
        c.roundRect(22, 172, w - 44, 58, 28, soft(base));
        c.gloss(80, 216, 34, 5, 0.5);
        for (int i = 0; i < 3; ++i)
            c.circle(w / 2 - 24 + i * 24, 194, 5, flat(hex("#ffffffa0")));
    };
    book["egg"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, w / 2, h - 2);
                cairo_curve_to(cr, w * 0.95, h - 2, w - 2, h * 0.3, w - 2, h * 0.32);
                // This curve closes the broad lower end. Its control points lie at y 2, but the
                // curve turns earlier: its lowest point is 0.08 * h + 1.5, which is 6.3 at a
                // height of 60. An egg set on a surface has to allow for that.
                cairo_curve_to(cr, w - 2, 2, 2, 2, 2, h * 0.32);
                cairo_curve_to(cr, 2, h * 0.3, w * 0.05, h - 2, w / 2, h - 2);
                cairo_close_path(cr);
            },
            {hex("#fffaf0"), hex("#f0dcc0"), hex("#b89a78"), 2.5});
        c.gloss(w * 0.35, h * 0.65, w * 0.1, h * 0.12, 0.7);
    };
    book["switch"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        bool on = paramNumber(e, "on", 0) != 0;
        Rgb col = on ? hex("#43b649") : hex("#e8483f");
        c.roundRect(4, 4, w - 8, h - 8, (h - 8) / 2, soft(col));
        // The word comes from the entry and is not derived from the state, so the entries for on
        // and off each need the text that fits their colour.
        c.text(w / 2, h / 2, e.text, h * 0.45, hex("#ffffff"), darker(col, 0.5), 3, w - 12);
    };
    book["boiling_water"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, 6, 6);
                cairo_line_to(cr, 6, h * 0.6);
                // Five waves share the width. Their ends lie at 0.6 of the height and the control
                // points at 0.85, so the crests rise to about 0.79. Each wave ends where the next
                // begins, which keeps the surface closed.
                for (int i = 0; i < 5; ++i) {
                    double x0 = 6 + i * (w - 12) / 5, x1 = 6 + (i + 1) * (w - 12) / 5;
                    cairo_curve_to(cr, x0 + 10, h * 0.85, x1 - 10, h * 0.85, x1, h * 0.6);
                }
                cairo_line_to(cr, w - 6, 6);
                cairo_close_path(cr);
            },
            {hex("#bfe8ff90"), hex("#8fd0f580"), hex("#6ab3dd"), 2});
        // The seed comes from the picture's name, so pictures with different names can show
        // different bubbles and serve as frames of one boil.
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 12; ++i) {
            double r = rnd.range(3, 8);
            c.circle(rnd.range(12, w - 12), rnd.range(10, h * 0.75), r,
                     {hex("#ffffffd0"), hex("#e6f6ffc0"), hex("#8fc9ee"), 1.5});
        }
    };
    book["steam"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        for (int i = 0; i < 2; ++i) {
            double x = w * (0.38 + i * 0.26);
            // The control points lie 18 units to the left and then 18 to the right, which bends
            // the trail into an S.
            c.curve({x, 6}, {x - 18, h * 0.35}, {x + 18, h * 0.6}, {x - 4, h - 6}, {1, 1, 1, 0.85},
                    9);
        }
        c.circle(w * 0.5, h - 14, 10, flat({1, 1, 1, 0.6}));
    };
}

// ---------------- Table cleaning ----------------

void addTableCleaning(PictureBook& book) {
    book["clean_room"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 200, w, h - 200, hex("#e8dcff"), 0);
        c.rect(0, 200, w, 110, soft(hex("#c7b3f0"), 0));
        // The white rail begins at y 306, below the panel's upper edge at 310, and so covers the
        // line where panel and wallpaper meet.
        c.rect(0, 306, w, 10, flat(hex("#ffffff")));
        drawWoodFloor(c, 0, 0, w, 200, hex("#e0a86a"));
        drawWindow(c, 380, 380, 220, 190, true, hex("#ffb36b"));
        drawPlant(c, 890, 180, 110, hex("#4fc3f7"));
        // The cord in the separate wall picture runs to a point in the middle of that picture, 6
        // units below its top. That point has to land on this nail.
        c.circle(114, 488, 5, soft(hex("#999999"), 2)); // the nail the picture hangs on
        c.line({700, 640}, {700, 600}, hex("#666666"), 3);
        c.ellipse(700, 585, 46, 22, soft(hex("#ffd23f")));
    };
    book["wall_picture"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        double tilt = paramNumber(e, "tilt", 0);
        Pt centre{w / 2, 64};
        double fw = 140, fh = 100;
        // The cord from the frame's top corners to the nail above its centre.
        double a = -tilt * kPi / 180;
        // Gives a cord end on the frame, 10 units in from a corner, turned about the frame's
        // centre; sx is -1 for left and 1 for right. Without tilt the ends are 60 to either side
        // and 50 above. A tilt of 10 moves the right one to about 67.8 and 38.8, so positive
        // values turn the picture clockwise.
        auto corner = [&](double sx) {
            double x = sx * fw / 2 - 10 * sx, y = fh / 2;
            return Pt{centre.x + x * std::cos(a) - y * std::sin(a),
                      centre.y + x * std::sin(a) + y * std::cos(a)};
        };
        // This point does not depend on the tilt, so the picture swings while the nail stays put.
        Pt apex{w / 2, h - 6};
        c.line(corner(-1), apex, hex("#8a5a2b"), 3);
        c.line(corner(1), apex, hex("#8a5a2b"), 3);
        // The frame takes the angle in degrees with the same sign change as the cord ends,
        // otherwise cord and frame would turn apart. Painted last, it covers the ends of the cord.
        drawWallFrame(c, centre.x, centre.y, fw, fh, -tilt, 0);
    };
    book["clean_table"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        for (double x : {40.0, w - 80.0})
            c.roundRect(x, 4, 40, 56, 8, soft(palette::woodDark));
        c.roundRect(10, 40, w - 20, 30, 10, soft(darker(palette::wood, 0.1)));
        c.roundRect(4, 60, w - 8, 234, 24, {hex("#f4c48a"), hex("#e3a35f"), hex("#9c5f2c"), 4});
        // The fixed seed has the effect that the grain does not depend on the entry.
        Random rnd(5);
        for (int i = 0; i < 9; ++i) {
            // The lines stand 22 apart and start up to 4 off their row. The control points add at
            // most three quarters of 8, so a line strays no more than 10 and neighbours cannot
            // cross.
            double y = 90 + i * 22 + rnd.range(-4, 4);
            c.curve({40, y}, {w * 0.3, y + rnd.range(-8, 8)}, {w * 0.6, y + rnd.range(-8, 8)},
                    {w - 40, y}, alpha(hex("#c98a4a"), 0.5), 2);
        }
        c.gloss(w * 0.25, 270, 120, 8, 0.3);
    };
    book["stain"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Rgb col = hex(param(e, "color", "#a0623a"));
        // Different seed numbers give differently shaped stains, so several can lie on the table
        // without looking copied.
        Random rnd(unsigned(paramNumber(e, "seed", 1)) * 97);
        std::vector<Pt> pts;
        // Ten points go round the centre in steps of 36 degrees. Only their distance is random,
        // between 0.55 and 0.9 of the room available, so they stay in order and the outline cannot
        // cross itself.
        for (int k = 0; k < 10; ++k) {
            double a = k * 2 * kPi / 10;
            double r = rnd.range(0.55, 0.9);
            pts.push_back(
                {w / 2 + std::cos(a) * (w / 2 - 12) * r, h / 2 + std::sin(a) * (h / 2 - 8) * r});
        }
        c.blob(pts,
               {alpha(lighter(col, 0.1), 0.9), alpha(col, 0.9), alpha(darker(col, 0.3), 0.9), 2.5});
        // The splashes draw from the same generator as the outline. Changing the number of outline
        // points therefore moves the splashes as well.
        for (int k = 0; k < 4; ++k)
            c.circle(rnd.range(8, w - 8), rnd.range(6, h - 6), rnd.range(3, 6),
                     flat(alpha(col, 0.85)));
        c.ellipse(w * 0.4, h * 0.6, w * 0.12, h * 0.08, flat({1, 1, 1, 0.35}));
    };
    book["spray_bottle"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        // Body, neck and the trigger head whose nozzle points left at (6, 137).
        c.roundRect(16, 4, w - 28, 96, 18, {hex("#a8e6ffd0"), hex("#5ec4f0d0"), hex("#2f86c0"), 3});
        // The liquid fills the bottle to y 58, and the label painted next covers its surface in
        // the middle.
        c.rect(22, 8, w - 40, 50, flat(hex("#4fc3f7a0")));
        c.roundRect(28, 40, w - 52, 34, 8, soft(hex("#ffffff"), 2));
        c.text(w / 2 - 6, 57, "Clean", 11, hex("#2f86c0"), hex("#ffffff"), 0, w - 56);
        c.rect(34, 98, 28, 18, soft(hex("#ffffff"), 2.5));
        c.roundRect(14, 114, 62, 30, 10, soft(hex("#ff7eb0")));
        c.roundRect(4, 126, 18, 14, 4, soft(hex("#ff7eb0"), 2.5));
        c.roundRect(40, 96, 14, 26, 6, soft(hex("#e85d9a"), 2.5));
        c.gloss(28, 70, 5, 22, 0.5);
    };
    book["spray_mist"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 16; ++i) {
            // The spray starts at the upper right, and t is the distance travelled to the left.
            // Drops further out have fallen lower, grow from about 2.6 to 8 in radius and fade
            // from 0.82 to 0.55, so the cloud widens and thins out.
            double t = rnd.range(0.1, 1.0);
            double x = w - 4 - t * (w - 10);
            double y = h - 4 - t * rnd.range(0.1, 0.8) * (h - 8);
            c.circle(x, y, 2 + t * 6, flat({0.75, 0.92, 1, 0.85 - t * 0.3}));
        }
    };
    book["duster"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Rgb pink = hex("#f28bb2");
        c.blob({{10, 20},
                {w * 0.35, 6},
                {w * 0.7, 10},
                {w - 8, 26},
                {w - 14, h * 0.6},
                {w * 0.6, h - 8},
                {w * 0.25, h - 12},
                {8, h * 0.55}},
               soft(pink));
        // Four darker folds at steps of 26 units. Their x values are fixed while the cloth scales
        // with its width, so a different width calls for a new step.
        for (int i = 0; i < 4; ++i)
            c.curve({24.0 + i * 26, 18}, {30.0 + i * 26, h * 0.4}, {20.0 + i * 26, h * 0.6},
                    {28.0 + i * 26, h - 16}, alpha(darker(pink, 0.25), 0.8), 3);
        c.gloss(w * 0.35, h * 0.7, w * 0.15, h * 0.08, 0.4);
    };
}

// ---------------- Eating ----------------

// The baby (300 x 460 at (528, 288)): eyes at (100, 386), lips at (107, 344).
constexpr Pt kEatBabyEyes{100, 386};

void addEating(PictureBook& book) {
    book["eat_room"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 0, w, h, hex("#ffe6cf"), 3);
        drawWoodFloor(c, 0, 0, w, 140, hex("#e0a86a"));
        drawWindow(c, 70, 350, 200, 190, true, hex("#b388ff"));
        // The string hangs from x 300 to 960 at y 610, and at its lowest point it is down to 565,
        // with flags reaching 30 lower.
        bunting(c, 300, 960, 610, 60);
        // Balloons.
        const char* cols[] = {"#ff6b6b", "#4fc3f7", "#ffd23f"};
        for (int i = 0; i < 3; ++i) {
            double x = 800 + i * 44, y = 340 + (i % 2) * 30;
            // The three strings end at one point, (860, 230), so the balloons look like a tied
            // bunch. They are painted before the balloon and so lie behind it.
            c.line({x, y - 40}, {860, 230}, hex("#888888"), 2);
            c.ellipse(x, y, 28, 34, soft(hex(cols[i])));
            c.gloss(x - 8, y + 12, 7, 10, 0.5);
        }
    };
    book["eat_baby"] = [](Canvas& c, const Entry&) {
        Rgb chair = hex("#8fd3a8");
        // High chair behind the baby, then body, waving arm and head.
        c.roundRect(10, 110, 250, 300, 60, soft(chair));
        c.roundRect(30, 130, 210, 260, 50, flat(lighter(chair, 0.35)));
        Rgb suit = hex("#4fc3f7");
        // The body follows the chair and hides part of its back; bib, arms and head are laid over
        // it in that order.
        drawBabyBody(c, 103, 292, 190, 60, suit);
        drawBib(c, 103, 286, 110, 100);
        drawArm(c, {36, 270}, {30, 160}, 30, suit, palette::skin);
        drawArm(c, {172, 270}, {250, 330}, 30, suit, palette::skin);
        drawHead(c, {103, 372}, 84, 76, palette::skin, palette::hairBrown, Hair::Curl);
        drawOpenEyes(c, kEatBabyEyes, character("eat_baby"));
        // The face ends with the nose. The lips, whose place is noted above, are not part of this
        // picture, which leaves room to lay a changing mouth over it.
        drawNose(c, {104, 364}, 6.5, palette::skin);
    };
    book["eat_table"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        for (double x : {60.0, w - 100.0})
            c.roundRect(x, 0, 40, 60, 8, soft(palette::woodDark));
        // The table top begins at y 40 and the legs reach 60, so their upper 20 units disappear
        // behind it.
        c.roundRect(4, 40, w - 8, 206, 20, soft(hex("#cfe9ff")));
        c.clipped([&](cairo_t* cr) { roundRectPath(cr, 4, 40, w - 8, 206, 20); },
                  [&] {
                      for (double x = 0; x < w; x += 44)
                          c.rect(x, 40, 22, 206, flat(hex("#7fb6e860")));
                      for (double y = 40; y < 250; y += 40)
                          c.rect(0, y, w, 20, flat(hex("#7fb6e860")));
                  });
        // The plain band covers the lowest 36 units of the checks and reads as the table's front
        // edge, so it has to come after them.
        c.roundRect(4, 40, w - 8, 36, 14, soft(hex("#7fb6e8")));
        c.gloss(w * 0.3, 230, 140, 6, 0.3);
    };
    book["sandwich"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // Draws one slice of bread, raised by dy. The base rises by the full amount but the tip by
        // only 0.3 of it: for 16 the base goes from 8 to 24 and the tip up by 4.8, which makes the
        // sandwich look thick at the front.
        auto tri = [&](double dy, const Style& st) {
            c.polygon({{8, 8 + dy}, {w - 8, 8 + dy}, {w * 0.55, h - 8 + dy * 0.3}}, st);
        };
        tri(0, {hex("#fff0c8"), hex("#f7d38a"), hex("#c8862e"), 3});
        // The lettuce runs between y 16 and 24, in the strip left open between the bases of the
        // two slices. It must come after the lower slice and before the upper one.
        c.polyline({{10, 22}, {30, 16}, {50, 24}, {70, 16}, {90, 22}}, hex("#5cbf5a"), 6);
        c.polyline({{16, 28}, {w - 16, 28}}, hex("#ff6b6b"), 5);
        tri(16, {hex("#fff0c8"), hex("#f7d38a"), hex("#c8862e"), 3});
    };
    book["spoon"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        bool full = paramNumber(e, "full", 0) != 0;
        Style metal = soft(hex("#c9d6e3"));
        c.roundRect(46, h / 2 - 6, w - 52, 12, 6, metal);
        c.roundRect(w - 40, h / 2 - 8, 34, 16, 8, soft(hex("#ff7eb0"), 2.5));
        // The bowl reaches x 52 and the handle starts at 46, so the bowl covers the handle's blunt
        // end.
        c.ellipse(28, h / 2, 24, 17, metal);
        c.ellipse(28, h / 2 + 1, 17, 11, flat(darker(hex("#c9d6e3"), 0.15)));
        if (full) {
            // The food has the same size as the hollow below it but sits 1 unit higher, so it
            // fills the spoon without spilling over the metal rim.
            c.ellipse(28, h / 2 + 2, 17, 11, {hex("#fff3d1"), hex("#f1d9a0"), hex("#c9a86a"), 2});
            c.circle(24, h / 2 + 4, 3.5, soft(hex("#e84a5f"), 1.5));
        }
    };
    book["saucer"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Rgb col = hex(param(e, "color", "#b99af0"));
        c.shadow(w / 2, h * 0.35, w / 2 - 4, h * 0.3);
        c.ellipse(w / 2, h / 2, w / 2 - 4, h / 2 - 6, soft(col));
        // The pale well lies 2 units higher than the plate's centre, which leaves more of the
        // coloured rim showing at the front.
        c.ellipse(w / 2, h / 2 + 2, w / 2 - 26, h / 2 - 16,
                  {hex("#ffffff"), hex("#f0f0f0"), darker(col, 0.3), 2});
    };
    // The cup at the baby's mouth, tipped towards the drinker and seen into: its opening at the
    // lower left holds the tea surface (a picture of its own, placed at (27, 24)), the raised
    // bottom points to the upper right.
    book["tipped_cup"] = [](Canvas& c, const Entry& e) {
        Rgb col = hex(param(e, "color", "#b99af0"));
        Style body = {lighter(col, 0.35), darker(col, 0.08), darker(col, 0.5), 3};
        c.shape(
            [&](cairo_t* cr) {
                // Two ellipses around one centre form the handle. The even-odd rule leaves the
                // inner one empty, so the handle becomes a ring through which the background
                // shows.
                ellipsePath(cr, 84, 38, 13, 16);
                ellipsePath(cr, 84, 38, 6, 9);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            },
            body);
        // The fill rule belongs to the cairo context and can outlast the shape that set it.
        // Putting back the winding rule keeps it from affecting the shapes that follow.
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
        // The body is painted over the left part of the ring, so the handle seems to grow out of
        // the cup.
        c.blob({{6, 40}, {26, 64}, {58, 76}, {82, 68}, {84, 44}, {66, 14}, {38, 4}}, body);
        c.gloss(66, 62, 9, 5, 0.5);
        Pt rim{37, 31};
        c.ellipse(rim.x, rim.y, 34.5, 27, {palette::white, hex("#e8eef2"), darker(col, 0.5), 2.5});
        // The inner ellipse is 3 units smaller in both directions, which leaves an even pale rim
        // around the opening.
        c.ellipse(rim.x, rim.y, 31.5, 24,
                  {lighter(col, 0.75), lighter(col, 0.5), darker(col, 0.25), 1.5});
    };
    book["tea_surface"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2,
                  {hex("#c98a4a"), hex("#a0602a"), hex("#7a4a20"), 2});
        c.ellipse(w * 0.4, h * 0.6, w * 0.15, h * 0.12, flat({1, 1, 1, 0.4}));
    };
}

} // namespace

// The one function here that other files can call. The four groups store under different names, so
// they can be added in any order.
void addMorningPictures(PictureBook& book) {
    addShopping(book);
    addMakingFood(book);
    addTableCleaning(book);
    addEating(book);
}

} // namespace hd::assetgen
