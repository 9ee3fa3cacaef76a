// Pictures of the evening chores: the cabinet, the printing machine and the room
// that can be decorated.
#include "recipes.h"

#include <cmath>

namespace hd::assetgen {
namespace {

// Registers the pictures of three evening scenes as small drawing functions, stored in the book
// under the picture's name. Nothing is drawn at registration: a stored function paints when it is
// called with a canvas and an entry, and the entry's parameters choose variants such as a shard, a
// colour or an option number. Coordinates run upwards from the bottom left, and later shapes cover
// earlier ones, so the order of calls is the layering. The option drawings serve both the
// full-size room pictures and the small thumbnails, which keeps the two alike.
constexpr double kPi = 3.14159265358979323846;

// ---------------- Cabinet ----------------

const Rgb kCabinGirlDress = hex("#b388ff");

// The stored functions capture nothing from here, so they stay valid after this function has
// returned. Colours shared between shapes of one figure come from constants at namespace scope.
void addCabinet(PictureBook& book) {
    book["cabin_kitchen"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // The wallpaper fills the whole canvas, and the floor is then painted over its lowest 128
        // units, so no gap can open between the two.
        drawWallpaper(c, 0, 0, w, h, hex("#fff3c4"), 0);
        // The floor reaches up to the wall behind the furniture, so the pieces of the broken
        // dish (down to y 116) lie on it in front of the cabinet.
        drawWoodFloor(c, 0, 0, w, 128, hex("#d99a5e"));
        drawWindow(c, 150, 420, 170, 160, true, hex("#ff9fb8"));
        // High shelf: the fourth dish ends on it at (575, 474).
        drawShelfBoard(c, 470, 446, 230, palette::wood);
        drawPlant(c, 505, 446, 60, hex("#4fc3f7"));
        // A jar standing on the shelf line at y 446. Its body ends at 492 and the lid starts at
        // 488, so they overlap by 4; the lid also sticks out 4 units on either side.
        c.roundRect(640, 446, 36, 46, 8, soft(hex("#ffb347")));
        c.roundRect(636, 488, 44, 8, 4, soft(hex("#ffffff"), 2));
        // The cabinet stands on short feet: a plinth below, and the dark opening the drawer
        // slides down in.
        Style foot = soft(hex("#8a5a2b"), 2);
        // The shadow comes before the feet and the body, which would otherwise be darkened by it.
        c.shadow(610, 104, 150, 8);
        for (double x : {486.0, 710.0})
            c.roundRect(x, 100, 24, 18, 5, foot);
        // The body starts at y 112 while the feet reach 118, so their top 6 units vanish behind
        // it. It spans x 470 to 750, which leaves both feet inset by 16.
        c.roundRect(470, 112, 280, 198, 16, soft(hex("#ff9f43")));
        c.roundRect(492, 146, 236, 120, 10, flat(hex("#5a3420")));
        c.roundRect(490, 120, 240, 18, 8, soft(hex("#ffb36b"), 2));
        // The top board begins at y 300, 10 units below the body's upper end at 310, and overhangs
        // it by 10 on both sides.
        c.roundRect(460, 300, 300, 20, 8, soft(hex("#fff6e6")));
        // Counter at the right, where the fifth dish stands at (733, 330).
        c.shadow(825, 104, 150, 8);
        for (double x : {694.0, 930.0})
            c.roundRect(x, 100, 24, 18, 5, foot);
        // Drawn after the tall cabinet on purpose: the doors start at x 680 and the cabinet ends
        // at 750, so this unit stands in front of that strip.
        drawCabinetDoors(c, 680, 112, 290, 158, hex("#7ec8e3"), 3);
        c.roundRect(670, 266, 300, 22, 8, soft(hex("#fff6e6")));
        // This shadow lies on the upper edge of the counter top (266 + 22 = 288), not on the
        // floor, and must follow the counter top to be seen.
        c.shadow(733, 288, 46, 6);
    };
    book["cabin_girl"] = [](Canvas& c, const Entry&) {
        // One skin style serves the legs and the neck, so both keep the same shading and outline
        // width.
        Style skin = {lighter(palette::skin, 0.15), palette::skin, darker(palette::skin, 0.35), 3};
        // The figure stands in the left part; the right part is room for the raised
        // hands and the dishes they hold at (291, 355) and (292, 362).
        c.with({15, 0}, 0, 1, [&] {
            // The legs and the dress are drawn inside a shift of 15 units to the right, while
            // arms, neck and head use plain canvas coordinates. The dress is centred on x 130
            // here, which lands on 145, the x of the head.
            for (double x : {92.0, 132.0}) {
                // The legs reach up to y 144 and the hem of the dress is at 120, so the dress
                // drawn next hides their upper ends.
                c.roundRect(x, 24, 24, 120, 10, skin);
                c.roundRect(x - 8, 6, 40, 24, 10, soft(hex("#ff6f91")));
            }
            c.shape(
                [](cairo_t* cr) {
                    // The outline runs from the neckline at y 300 down the right side, along the
                    // hem at y 120 and up the left side. The two curves mirror each other about x
                    // 130, so a change to one side needs its counterpart on the other.
                    cairo_move_to(cr, 96, 300);
                    cairo_line_to(cr, 164, 300);
                    cairo_curve_to(cr, 190, 250, 200, 170, 214, 120);
                    cairo_line_to(cr, 46, 120);
                    cairo_curve_to(cr, 60, 170, 70, 250, 96, 300);
                    cairo_close_path(cr);
                },
                soft(kCabinGirlDress));
            c.rect(50, 140, 160, 12, flat(hex("#ffffffa0")));
        });
        // The arms follow the dress, so that the sleeves, in the same colour, lie over its
        // shoulders.
        drawArm(c, {115, 286}, {262, 330}, 24, kCabinGirlDress, palette::skin);
        drawArm(c, {175, 290}, {288, 346}, 24, kCabinGirlDress, palette::skin);
        c.rect(133, 296, 24, 16, skin);
        Pt head{145, 360};
        // Eyes, nose and mouth are placed by offsets below this point, so moving the head takes
        // the whole face along. The neck above has fixed coordinates and has to be moved by hand.
        drawHead(c, head, 62, 56, palette::skin, palette::hairGold, Hair::Bob, hex("#ff6f91"));
        drawOpenEyes(c, {head.x, head.y - 6}, character("cabin_girl"));
        drawNose(c, {head.x, head.y - 18}, 4.5, palette::skin);
        drawMouth(c, {head.x, head.y - 32}, 24, false);
    };
    book["ladder"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Style wood = soft(hex("#e8a24a"));
        // Seven rungs have six gaps, hence the division by 6. In a picture 360 high the step is
        // 50, and the rungs sit at y 30, 80 and so on up to 330.
        for (int i = 0; i < 7; ++i) {
            double y = 30 + i * (h - 60) / 6;
            // The inset grows from 14 at the bottom to 24 at the top because the ladder narrows
            // upwards. Rung ends thus stay within the width of the rails, which are painted
            // afterwards and cover them.
            double inset = 14 + 10 * (y / h);
            c.roundRect(inset, y - 7, w - 2 * inset, 14, 6, wood);
        }
        c.polygon({{6, 3}, {26, 3}, {38, h - 3}, {24, h - 3}}, wood);
        c.polygon({{w - 26, 3}, {w - 6, 3}, {w - 24, h - 3}, {w - 38, h - 3}}, wood);
    };
    book["shard"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        // Piece 1 is the default, 2 has its own outline, and other numbers fall through to the
        // third outline.
        int piece = int(paramNumber(e, "piece", 1));
        std::vector<Pt> pts;
        if (piece == 1)
            pts = {{4, 10},          {w * 0.5, 4},       {w - 4, 16},
                   {w * 0.7, h - 6}, {w * 0.4, h * 0.6}, {w * 0.2, h - 4}};
        else if (piece == 2)
            // Its lowest corner near (49, 3): in the printing scene the hand points there from
            // (681, 171).
            pts = {{6, h * 0.5},     {w * 0.3, h * 0.14}, {w * 0.55, 3},
                   {w - 6, h * 0.3}, {w - 10, h - 6},     {w * 0.3, h - 10}};
        else
            pts = {{4, h - 8}, {w * 0.3, 6}, {w * 0.75, 10}, {w - 4, h * 0.5}, {w * 0.6, h - 4}};
        Rgb yellow = hex("#ffe066");
        c.polygon(pts, {lighter(yellow, 0.3), yellow, darker(yellow, 0.5), 3});
        // The decoration is clipped to the same points as the shard, so the glaze and the dot end
        // at the broken edge. Both calls must use the same list.
        c.clipped([&](cairo_t* cr) { polygonPath(cr, pts); },
                  [&] {
                      // Wider than the picture and centred low, this ellipse shows only its curved
                      // top, at 0.1 + 0.55 = 0.65 of the height. Above that curve the yellow stays
                      // visible as the rim of the dish.
                      c.ellipse(w * 0.55, h * 0.1, w * 0.7, h * 0.55, flat(hex("#ffffff")));
                      c.circle(w * 0.5, h * 0.35, 6, soft(hex("#ff8fb1"), 1.5));
                  });
    };
    book["drawer"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(4, 4, w - 8, h - 8, 12, soft(hex("#ffc46b")));
        c.roundRect(16, 16, w - 32, h - 32, 8,
                    {hex("#ffd690"), hex("#ffc46b"), darker(hex("#ffc46b"), 0.35), 2.5});
        c.roundRect(w / 2 - 30, h / 2 - 9, 60, 18, 9, soft(hex("#8a5a2b")));
        c.gloss(w * 0.3, h - 20, w * 0.2, 4, 0.4);
    };
}

// ---------------- Printing ----------------

void addPrinting(PictureBook& book) {
    book["print_room"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 0, w, h, hex("#dbe8f5"), 1);
        drawWoodFloor(c, 0, 0, w, 170, hex("#d99a5e"));
        // Pegboard with tools.
        c.roundRect(620, 300, 300, 180, 14, soft(hex("#e8c89a")));
        // The holes run from x 640 to 904 and from y 316 to 460, which makes 12 columns and 7 rows
        // inside the board's 620 to 920 by 300 to 480.
        for (double x = 640; x < 910; x += 24)
            for (double y = 316; y < 470; y += 24)
                c.circle(x, y, 2.5, flat(hex("#b0905a")));
        // The origin is moved to the middle of the tool and the icon starts at minus half its
        // size, so it turns about its own centre. A new size therefore needs new offsets: 100 goes
        // with -50, 90 with -45.
        c.with({690, 390}, 30, 1, [&] { drawIcon(c, "hammer", -50, -50, 100); });
        c.with({790, 390}, 0, 1, [&] { drawIcon(c, "wood", -45, -45, 90); });
        c.with({870, 390}, 0, 1, [&] { drawIcon(c, "nails", -40, -40, 80); });
        drawWindow(c, 250, 440, 220, 150, false, hex("#ffffff"));
        c.roundRect(0, 170, w, 10, 4, flat(hex("#ffffff")));
        c.shadow(415, 74, 200, 14);
    };
    book["press_body"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        Rgb body = hex("#4fb6c8");
        // The feet reach y 17 and the body begins at 10, so the body painted later hides their
        // tops.
        c.roundRect(30, 3, 40, 14, 6, soft(hex("#555555"), 2));
        c.roundRect(w - 70, 3, 40, 14, 6, soft(hex("#555555"), 2));
        // Ledges the two handles stand on (y 183), body, top plate.
        c.roundRect(3, 166, 53, 17, 6, soft(darker(body, 0.15)));
        c.roundRect(w - 56, 166, 53, 17, 6, soft(darker(body, 0.15)));
        // The body starts 36 units in from either side and so covers the inner 20 units of the
        // ledges, which run from 3 to 56.
        c.roundRect(36, 10, w - 72, 256, 26, soft(body));
        c.roundRect(20, 250, w - 40, 30, 12, soft(lighter(body, 0.2)));
        // This strip and the output slot have fixed x values, whereas the body and the plate
        // follow the width. If the picture is made wider, these two have to be adjusted
        // separately.
        c.roundRect(84, 262, 208, 14, 6, flat(hex("#2b4f5a")));
        // Output slot at the bottom front.
        c.roundRect(90, 30, 216, 64, 12, flat(hex("#2b4f5a")));
        c.gloss(90, 240, 40, 5, 0.5);
        c.text(w / 2, 110, "PRESS", 20, hex("#ffffff"), darker(body, 0.5), 4);
    };
    book["press_cover"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // A yellow frame round a glass front: the trays the machine takes in stay in sight
        // behind it while it prints (the top tray comes to rest at (116, 66) of this picture).
        c.shape(
            [&](cairo_t* cr) {
                // Both rectangles form one path. Under the even-odd rule the area inside both
                // counts twice and stays empty, which cuts the window; with the winding rule the
                // frame would be filled solid.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                roundRectPath(cr, 4, 4, w - 8, h - 8, 18);
                roundRectPath(cr, 16, 30, w - 32, 72, 10);
            },
            soft(hex("#ffd23f")));
        // The glass has the same position, size and corner radius as the hole, so change both
        // together. Its fill has alpha 0x70, about 44 percent, which lets the trays show through.
        c.roundRect(16, 30, w - 32, 72, 10, {hex("#e8f8ff70"), hex("#bfe6f870"), hex("#3f7f9a"), 3});
        c.line({40, 92}, {70, 40}, hex("#ffffffa0"), 5);
        c.line({62, 92}, {80, 60}, hex("#ffffff80"), 3);
        c.star(30, 114, 9, 4, soft(hex("#ff8fb1"), 1.5));
    };
    book["knob"] = [](Canvas& c, const Entry& e) {
        double s = c.width();
        // The radius stops 2 units short of the edge to leave room for the outline. Only the width
        // is used, so the picture is expected to be square.
        c.circle(s / 2, s / 2, s / 2 - 2, soft(hex(param(e, "color", "#e8483f")), 2));
        c.circle(s / 2 - 3, s / 2 + 3, s * 0.14, flat({1, 1, 1, 0.7}));
    };
    book["press_slider"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // A corner radius of half the bar's height turns the ends into half circles.
        c.roundRect(4, 4, w - 8, h - 8, (h - 8) / 2, soft(hex("#8a9bb0")));
        c.roundRect(w / 2 - 12, 6, 24, h - 12, 5, soft(hex("#e8483f"), 2));
    };
    book["press_tray"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // The tray is wider at the bottom than at the top, as if seen from the front and slightly
        // above; the sheet on it repeats that slant.
        c.polygon({{4, 4}, {w - 4, 4}, {w - 20, h - 6}, {20, h - 6}}, soft(hex("#c9d6e3")));
        c.polygon({{24, 10}, {w - 24, 10}, {w - 34, h - 8}, {34, h - 8}},
                  {hex("#ffffff"), hex("#f4f4f4"), hex("#b0b0b0"), 2});
        c.circle(w / 2, h / 2 + 2, 10, soft(hex("#ffe066"), 2));
    };
    book["press_output"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(4, 4, w - 8, h - 8, 10, soft(hex("#c9d6e3")));
        c.roundRect(30, 10, w - 60, h - 18, 4, {hex("#ffffff"), hex("#f4f4f4"), hex("#b0b0b0"), 2});
        drawPlate(c, w / 2 - 26, 12, 52, h - 22, {hex("#ffe066"), false, 0, "flower"});
    };
    book["press_handle"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // Stands on its bottom edge (anchor at the bottom), so it can flatten downwards.
        c.roundRect(w / 2 - 7, 0, 14, h - 24, 6, soft(hex("#8a9bb0")));
        // The ball reaches down to h - 37 and the rod up to h - 24, so it covers the top 13 units
        // of the rod.
        c.circle(w / 2, h - 20, 17, soft(hex("#e8483f")));
        c.roundRect(2, 0, w - 4, 12, 5, soft(hex("#6d7d90"), 2));
    };
    // The bottle is built upright around its own origin with the nozzle pointing up, then turned.
    // The nozzle's end at (0, 100) lands near (0, 9): 64 - 100 * sin 140 and 86 + 100 * cos 140.
    book["glue_bottle"] = [](Canvas& c, const Entry& e) {
        // Tilted so that its nozzle points down to the lower-left corner.
        c.with({64, 86}, 140, 1, [&] {
            c.roundRect(-32, -52, 64, 104, 20, soft(hex("#ffffff")));
            // The label spans y -30 to 14, so its middle is -8, the point the text is turned
            // about. Turns of 140 and 180 add up to 320, which leaves the word tilted by only 40
            // degrees.
            c.roundRect(-26, -30, 52, 44, 8, soft(hex("#3fb6d8"), 2));
            // The label turns back with it, so the word stands the right way up.
            c.with({0, -8}, 180, 1,
                   [&] { c.text(0, 0, e.text, 15, hex("#ffffff"), hex("#1f6f8a"), 3, 48); });
            c.polygon({{-16, 52}, {16, 52}, {6, 84}, {-6, 84}}, soft(hex("#ff9f43")));
            c.roundRect(-5, 82, 10, 18, 4, soft(hex("#ff9f43"), 2));
        });
    };
    book["glue_drop"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.shape([&](cairo_t* cr) { dropPath(cr, w, h); },
                {hex("#ffffff"), hex("#f0f0e0"), hex("#7a7a60"), 2.5});
    };
}

// ---------------- Room decorating ----------------

void drawWallOption(Canvas& c, double x, double y, double w, double h, int n) {
    // Option numbers start at 1 and wrap after four, so 5 looks like 1. They must not be below 1:
    // for 0 the remainder is -1, which is no valid index. Colour and pattern share the index, so
    // the two arrays must stay equally long.
    const char* colours[] = {"#ffe7a8", "#cdf3df", "#ffd6e5", "#d6e6ff"};
    const int patterns[] = {1, 0, 2, 3};
    drawWallpaper(c, x, y, w, h, hex(colours[(n - 1) % 4]), patterns[(n - 1) % 4]);
}

void drawFloorOption(Canvas& c, double x, double y, double w, double h, int n) {
    switch ((n - 1) % 4) {
    case 0:
        drawWoodFloor(c, x, y, w, h, hex("#d99a5e"));
        break;
    case 1:
        drawTileFloor(c, x, y, w, h, hex("#ffffff"), hex("#9fd0f0"));
        break;
    case 2:
        c.rect(x, y, w, h, soft(hex("#8fd17a"), 0));
        // The star rows are allowed to run past the rectangle; the clip trims them, which matters
        // where the floor is drawn inside a thumbnail card.
        c.clipped([&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); },
                  [&] {
                      // Every second row moves 30 units, half the column step. The heights above y
                      // are 16, 60 and 104, which divided by 44 give rows 0, 1 and 2, so only the
                      // middle one of these shifts.
                      for (double sx = x + 20; sx < x + w; sx += 60)
                          for (double sy = y + 16; sy < y + h; sy += 44)
                              c.star(sx + (int((sy - y) / 44) % 2) * 30, sy,
                                     std::min(w, h) * 0.05 + 4, 3, flat(hex("#c8f0b0")));
                  });
        break;
    default:
        c.rect(x, y, w, h, flat(hex("#d99a5e")));
        c.roundRect(x + w * 0.08, y + h * 0.1, w * 0.84, h * 0.78, std::min(w, h) * 0.2,
                    soft(hex("#5a8ef0")));
        // The transparent fill leaves only the yellow border of the rug. Its width is 3 percent of
        // the height but at least 2, so it survives in a thumbnail: at height 40 the rule alone
        // would give 1.2.
        c.roundRect(x + w * 0.14, y + h * 0.22, w * 0.72, h * 0.54, std::min(w, h) * 0.15,
                    {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#ffd23f"), std::max(2.0, h * 0.03)});
        break;
    }
}

void drawSofa(Canvas& c, double x, double y, double w, double h, int n) {
    // Only the colour wraps after four. The details further down compare n itself, so the squarer
    // back, the cushions and the buttons belong to exactly 2, 3 and 4.
    const char* colours[] = {"#e85d5d", "#4f9de8", "#5cbf5a", "#a66be0"};
    Rgb col = hex(colours[(n - 1) % 4]);
    Style st = soft(col, std::max(1.5, w * 0.013));
    // X and Y turn fractions of the sofa's box into canvas positions, with 0 at the left and at
    // the bottom. This lets one drawing fit the room and the thumbnail.
    auto X = [&](double u) { return x + u * w; };
    auto Y = [&](double v) { return y + v * h; };
    double r = w * 0.08;
    c.roundRect(X(0.08), Y(0.3), w * 0.84, h * 0.62, r * (n == 2 ? 0.4 : 1.2), st); // back
    if (n == 4)
        for (int i = 0; i < 3; ++i)
            c.circle(X(0.3 + i * 0.2), Y(0.72), w * 0.02, flat(darker(col, 0.3)));
    // The order gives the depth: the seat hides the lower part of the back, and the arms then hide
    // the ends of the seat.
    c.roundRect(X(0.04), Y(0.1), w * 0.92, h * 0.32, r, st); // seat
    c.roundRect(X(0.0), Y(0.1), w * 0.16, h * 0.52, r, st);  // arms
    c.roundRect(X(0.84), Y(0.1), w * 0.16, h * 0.52, r, st);
    for (double u : {0.1, 0.86})
        c.rect(X(u), Y(0.0), w * 0.05, h * 0.1, soft(palette::woodDark, 1));
    if (n == 3) {
        c.roundRect(X(0.2), Y(0.4), w * 0.22, h * 0.28, r, soft(hex("#ffd23f"), 1.5));
        c.roundRect(X(0.58), Y(0.4), w * 0.22, h * 0.28, r, soft(hex("#ff8fb1"), 1.5));
    }
    c.gloss(X(0.35), Y(0.82), w * 0.18, h * 0.04, 0.35);
}

void drawTableCover(Canvas& c, double x, double y, double w, double h, int n) {
    const char* colours[] = {"#ffffff", "#ff6b6b", "#ffd23f", "#4fc3f7"};
    Rgb col = hex(colours[(n - 1) % 4]);
    double lw = std::max(1.5, w * 0.01);
    auto X = [&](double u) { return x + u * w; };
    auto Y = [&](double v) { return y + v * h; };
    c.rect(X(0.2), Y(0.0), w * 0.05, h * 0.2, soft(palette::woodDark, 1));
    c.rect(X(0.75), Y(0.0), w * 0.05, h * 0.2, soft(palette::woodDark, 1));
    // The cloth's outline is kept as a function because it is needed twice, once to fill the cloth
    // and once to clip its pattern.
    auto cloth = [&](cairo_t* cr) {
        cairo_move_to(cr, X(0.02), Y(0.72));
        cairo_line_to(cr, X(0.05), Y(0.18));
        // Eight scallops share the hem from 0.05 to 0.95, each 0.1125 wide. They start and end at
        // 0.18 with control points at 0.1, so they sag to 0.25 * 0.18 + 0.75 * 0.1 = 0.12.
        for (int i = 0; i < 8; ++i) {
            double u0 = 0.05 + i * 0.9 / 8, u1 = 0.05 + (i + 1) * 0.9 / 8;
            cairo_curve_to(cr, X(u0), Y(0.1), X(u1), Y(0.1), X(u1), Y(0.18));
        }
        cairo_line_to(cr, X(0.98), Y(0.72));
        cairo_close_path(cr);
    };
    c.shape(cloth, {lighter(col, 0.3), darker(col, 0.05), darker(col, 0.45), lw});
    c.clipped(cloth, [&] {
        switch ((n - 1) % 4) {
        case 0:
            for (int i = 0; i < 9; ++i)
                c.circle(X(0.06 + i * 0.11), Y(0.22), w * 0.025, flat(hex("#ffc0d8")));
            break;
        case 1:
            // Adding 0.1 ten times gives slightly less than 1 in floating point, so an extra
            // stripe is drawn at the right end. The clip removes it, because the cloth stops at
            // 0.98.
            for (double u = 0; u < 1; u += 0.1)
                c.rect(X(u), Y(0), w * 0.05, h, flat(hex("#ffffff70")));
            for (double v = 0; v < 1; v += 0.16)
                c.rect(x, Y(v), w, h * 0.08, flat(hex("#ffffff70")));
            break;
        case 2:
            for (int i = 0; i < 5; ++i) {
                double fx = X(0.12 + i * 0.19), fy = Y(0.42 + (i % 2) * 0.12);
                // Five petals stand 72 degrees apart around the middle. Distances use the width in
                // both directions, so the flower stays round however flat the table is.
                for (int p = 0; p < 5; ++p) {
                    double a = p * 2 * kPi / 5;
                    c.circle(fx + std::cos(a) * w * 0.022, fy + std::sin(a) * w * 0.022, w * 0.018,
                             flat(hex("#ff8fb1")));
                }
                c.circle(fx, fy, w * 0.014, flat(hex("#ffffff")));
            }
            break;
        default:
            for (double v = 0.1; v < 1; v += 0.14)
                c.rect(x, Y(v), w, h * 0.06, flat(hex("#ffffff90")));
            break;
        }
    });
    // The table top comes after the pattern and stays plain. It is 0.48 wide to either side of 0.5
    // and so meets the cloth's corners at 0.02 and 0.98 exactly.
    c.ellipse(X(0.5), Y(0.72), w * 0.48, h * 0.2,
              {lighter(col, 0.45), lighter(col, 0.2), darker(col, 0.45), lw});
    // A little vase on the table.
    c.roundRect(X(0.46), Y(0.72), w * 0.08, h * 0.16, w * 0.02, soft(hex("#b388ff"), lw));
    c.circle(X(0.5), Y(0.93), w * 0.03, soft(hex("#ff6b6b"), lw));
}

void addDecorating(PictureBook& book) {
    book["dress_room"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        // Everything else stays transparent: the wall (above y 211) and the floor
        // (below y 211) are separate pictures underneath this one.
        c.rect(0, 604, w, 36, soft(hex("#fff6e6"), 0));
        c.rect(0, 600, w, 6, flat(hex("#e8d2b0")));
        // The skirting spans y 198 to 224 and so hides the seam at 211 between the two pictures
        // underneath.
        c.rect(0, 198, w, 26, soft(hex("#ffffff")));
        // The corner post at the left: the wall picture starts a unit right of the screen's
        // edge, and the post covers that column from the skirting to the ceiling.
        c.rect(0, 222, 7, 380, soft(hex("#fff6e6"), 0));
        c.rect(6, 222, 2, 380, flat(hex("#e8d2b0")));
        drawWindow(c, 560, 350, 200, 190, true, hex("#ff9fb8"));
        drawWallFrame(c, 250, 470, 130, 100, 0, 1);
        // The cord ends at y 560, inside the lamp shade, whose top is at 565, so the shade painted
        // next covers the cord's end.
        c.line({420, 604}, {420, 560}, hex("#888888"), 3);
        c.ellipse(420, 545, 44, 20, soft(hex("#ffd23f")));
        drawPlant(c, 900, 200, 120, hex("#e8734a"));
    };
    book["armchair"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Rgb col = hex("#ffb347");
        Style st = soft(col);
        c.roundRect(w * 0.12, h * 0.35, w * 0.76, h * 0.62, 40, st);
        c.roundRect(w * 0.08, h * 0.12, w * 0.84, h * 0.32, 24, st);
        c.roundRect(0, h * 0.12, w * 0.2, h * 0.5, 22, st);
        c.roundRect(w * 0.8, h * 0.12, w * 0.2, h * 0.5, 22, st);
        // The legs are 12 units wide at positions that scale with the width, and they are evenly
        // inset at a width of 200: 24 units on both sides.
        c.rect(w * 0.12, 0, 12, h * 0.14, soft(palette::woodDark, 2));
        c.rect(w * 0.82, 0, 12, h * 0.14, soft(palette::woodDark, 2));
        c.roundRect(w * 0.38, h * 0.5, w * 0.24, h * 0.24, 12, soft(hex("#ff6f91"), 2));
    };
    book["thumb_panel"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // The shadow sits lower and further right than the panel and shows 4 units below it and 2
        // units beside it.
        c.roundRect(6, 2, w - 10, h - 6, 26, flat(hex("#00000030")));
        c.roundRect(2, 6, w - 8, h - 8, 26, {hex("#fff6e6"), hex("#ffe6c0"), hex("#e08a2e"), 5});
        c.roundRect(14, 18, w - 32, h - 32, 18, {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#ffc46b"), 3});
    };
    book["wallpaper"] = [](Canvas& c, const Entry& e) {
        drawWallOption(c, 0, 0, c.width(), c.height(), int(paramNumber(e, "option", 1)));
    };
    book["flooring"] = [](Canvas& c, const Entry& e) {
        drawFloorOption(c, 0, 0, c.width(), c.height(), int(paramNumber(e, "option", 1)));
    };
    book["sofa"] = [](Canvas& c, const Entry& e) {
        // The sofa keeps to the left of its picture: the Home button stands over its right
        // part (from x 180), on the wall beside the sofa, pulsing included.
        drawSofa(c, 2, 2, 164, c.height() - 4, int(paramNumber(e, "option", 1)));
    };
    book["table_cover"] = [](Canvas& c, const Entry& e) {
        drawTableCover(c, 2, 2, c.width() - 4, c.height() - 4, int(paramNumber(e, "option", 1)));
    };
    book["thumb"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        int n = int(paramNumber(e, "option", 1));
        // Names other than the three tested below are drawn as a table cover, so a new kind of
        // choice needs its own branch.
        std::string of = param(e, "of");
        auto card = [&](cairo_t* cr) { roundRectPath(cr, 5, 5, w - 10, h - 10, 14); };
        c.roundRect(3, 1, w - 6, h - 4, 16, flat(hex("#00000030")));
        c.shape(card, flat(hex("#ffffff")));
        // Wall and floor fill the card to its edge, while sofa and table are inset so that the
        // whole piece can be seen. The clip keeps the contents within the rounded corners.
        c.clipped(card, [&] {
            if (of == "wallpaper")
                drawWallOption(c, 5, 5, w - 10, h - 10, n);
            else if (of == "flooring")
                drawFloorOption(c, 5, 5, w - 10, h - 10, n);
            else if (of == "sofa")
                drawSofa(c, 16, 10, w - 32, h - 20, n);
            else
                drawTableCover(c, 12, 8, w - 24, h - 16, n);
        });
        // The border comes after the contents, which would otherwise cover its inner half. The
        // number badge follows outside the clip, since it reaches past the card's edge.
        c.shape(card, {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#e08a2e"), 4});
        c.circle(w - 14, h - 14, 10, soft(hex("#7b3fa0"), 2));
        c.text(w - 14, h - 14, std::to_string(n), 12, hex("#ffffff"), hex("#000000"), 0);
    };
}

} // namespace

// The three groups use different names, so their order does not matter. A name used twice would
// leave only the function stored last.
void addEveningPictures(PictureBook& book) {
    addCabinet(book);
    addPrinting(book);
    addDecorating(book);
}

} // namespace hd::assetgen
