// Pictures of the app shell: sparkles, the exit popup, the ad loading screen and the
// main menu's kitchen with the girl at the sink.
#include "recipes.h"

#include <cmath>

namespace hd::assetgen {
namespace {

// Spaces the flower petals of hanging_vine evenly around a circle, in radians as std::cos and
// std::sin expect.
constexpr double kPi = 3.14159265358979323846;

// Main menu geometry in picture coordinates, from the absolute node positions: the
// girl's picture (240 x 440 at (642, 276)) has its lower-left corner at (522, 56).
constexpr Pt kGirlEyes{72, 365};
// The face hangs from this point: the eyes sit 7 below it at y 365, the nose 14 below and the
// mouth 30 below. Moving it without kGirlEyes would pull the eyes out of place.
constexpr Pt kGirlHead{72, 372};
// Shared by menu_girl's dress and the sleeves of menu_arm, which are separate pictures and must
// match in colour.
const Rgb kDress = hex("#ff7eb0");

// The symbol of an answer: a play triangle (go on playing) or a door with an arrow out of it
// (leave), centred on (cx, cy) and s high.
void answerSymbol(Canvas& c, const std::string& symbol, double cx, double cy, double s, Rgb ink,
                  Rgb rim) {
    // Any symbol other than "play", an empty one included, falls through to the door, so a
    // misspelt name shows "leave".
    if (symbol == "play") {
        // With s = 100 the back edge stands 36 left of the centre and the tip 46 right of it, both
        // relative to cx.
        std::vector<Pt> tri = {
            {cx - s * 0.36, cy - s * 0.48}, {cx - s * 0.36, cy + s * 0.48}, {cx + s * 0.46, cy}};
        c.polygon(tri, {ink, ink, rim, s * 0.1});
        return;
    }
    // A door ajar and an arrow leaving it to the right.
    c.rect(cx - s * 0.5, cy - s * 0.5, s * 0.5, s, outlined({0, 0, 0, 0}, ink, s * 0.09));
    // The door leaf fills 0.3 s of the 0.5 s wide frame and leaves a gap for the arrow. Its free
    // edge sits higher than its hinge edge, which makes it look ajar: for s = 100 the hinge edge
    // runs from -50 to 50, the free edge from -38 to 58.
    c.polygon({{cx - s * 0.5, cy - s * 0.5},
               {cx - s * 0.2, cy - s * 0.38},
               {cx - s * 0.2, cy + s * 0.58},
               {cx - s * 0.5, cy + s * 0.5}},
              flat(ink));
    // The shaft starts just inside the frame's right side and stops at 0.42 s, short of the
    // arrowhead's tip at 0.46 s, so its blunt end does not poke out.
    c.line({cx - s * 0.02, cy}, {cx + s * 0.42, cy}, ink, s * 0.1);
    c.polyline({{cx + s * 0.24, cy + s * 0.2}, {cx + s * 0.46, cy}, {cx + s * 0.24, cy - s * 0.2}},
               ink, s * 0.1);
}

// Here s is the radius of the middle puff, not the width: the cloud reaches 1.85 s to the left and
// 1.95 s to the right, so s = 40 gives one 152 wide. The four parts overlap, so a much lower
// opacity would let the overlaps show.
void cloud(Canvas& c, double x, double y, double s, double opacity = 0.95) {
    Style st = flat({1, 1, 1, opacity});
    c.circle(x, y, s, st);
    c.circle(x - s * 1.1, y - s * 0.35, s * 0.75, st);
    c.circle(x + s * 1.15, y - s * 0.3, s * 0.8, st);
    c.roundRect(x - s * 1.8, y - s * 1.0, s * 3.7, s * 0.9, s * 0.45, st);
}

void addSparkles(PictureBook& book) {
    // Sized from the width alone, so the manifest entry has to be square for the star to sit in
    // the middle.
    book["sparkle_star"] = [](Canvas& c, const Entry&) {
        double s = c.width();
        // The glow fades to zero alpha at half the width, just where it meets the picture's edges,
        // so no hard border shows.
        c.glow(s / 2, s / 2, s / 2, {1, 1, 0.85, 0.55}, {1, 1, 0.8, 0});
        c.star(s / 2, s / 2 - 1, s * 0.44, s * 0.19,
               {hex("#ffffff"), hex("#fff3b0"), hex("#ffe27a"), 2});
        c.star(s / 2, s / 2, s * 0.2, s * 0.09, flat({1, 1, 1, 0.9}));
    };
    // Both ends are white and differ in alpha alone, so the fade does not pass through another
    // tint.
    book["soft_glow"] = [](Canvas& c, const Entry&) {
        double s = c.width();
        c.glow(s / 2, s / 2, s / 2, {1, 1, 1, 1}, {1, 1, 1, 0});
    };
}

void addExitAndAd(PictureBook& book) {
    book["panel"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        // The manifest entry may choose the colour; the cream here is used when it gives none.
        Rgb base = hex(param(e, "color", "#fff1cf"));
        // The shadow goes first and starts 8 lower than the panel, so a strip of it stays visible
        // along the bottom.
        c.roundRect(8, 2, w - 16, h - 12, 44, flat(hex("#00000030")));
        c.roundRect(6, 10, w - 12, h - 16, 44, {lighter(base, 0.4), base, hex("#7b3fa0"), 7});
        // The transparent fill keeps the panel visible inside this line. It runs 16 inside the
        // panel on all four sides, so a change to one rectangle needs the same change to the
        // other.
        c.roundRect(22, 26, w - 44, h - 48, 32, {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#f5a623"), 4});
        // Six stars need five gaps, hence the division by 5: they run from x = 60 to w - 60, and
        // for w = 620 they stand at 60, 160 and so on up to 560. At h - 34 with radius 10 they
        // stay just under the inner line at h - 22.
        for (int i = 0; i < 6; ++i) {
            double x = 60 + i * (w - 120) / 5;
            c.star(x, h - 34, 10, 4.5, soft(hex(i % 2 ? "#ff7eb0" : "#ffd23f"), 2));
        }
    };
    // The popup's answers. Staying is the inviting one, a big glossy button with a play
    // symbol; leaving is plain, flat and pale, so the friendly-looking choice never ends the
    // game.
    book["answer_button"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Rgb col = hex(param(e, "color", "#43b649"));
        std::string symbol = param(e, "symbol", "play");
        // Just the exact value "plain" gives the pale look; anything else draws the glossy button
        // below.
        if (param(e, "look") == "plain") {
            Rgb ink = hex("#8a8a96");
            // A corner radius of half the height makes the ends full half circles. The insets are
            // larger than the glossy button's, so this answer also looks smaller at the same
            // picture size.
            c.roundRect(10, 12, w - 20, h - 24, (h - 24) / 2, outlined(col, ink, 3));
            answerSymbol(c, symbol, w * 0.3, h / 2, h * 0.3, ink, ink);
            c.text(w * 0.64, h / 2, e.text, h * 0.24, ink, col, 0, w * 0.4);
            return;
        }
        // A darker copy lies under the button and starts 6 lower, which shows as a thick lower
        // edge. It has to be drawn before the face.
        c.roundRect(4, 2, w - 8, h - 10, (h - 10) / 2, flat(darker(col, 0.4)));
        c.roundRect(4, 8, w - 8, h - 12, (h - 12) / 2,
                    {lighter(col, 0.3), darker(col, 0.08), darker(col, 0.5), 3});
        c.gloss(w * 0.4, h * 0.78, w * 0.28, h * 0.08, 0.4);
        answerSymbol(c, symbol, w * 0.28, h * 0.52, h * 0.4, hex("#ffffff"), darker(col, 0.5));
        c.text(w * 0.64, h * 0.52, e.text, h * 0.3, hex("#ffffff"), darker(col, 0.5), 5, w * 0.42);
    };
    book["ad_cover"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        c.rect(0, 0, w, h, {hex("#8fd8ff"), hex("#d9f3ff"), {}, 0});
        c.glow(w * 0.82, h * 0.8, 160, {1, 0.95, 0.6, 0.8}, {1, 0.95, 0.6, 0});
        c.circle(w * 0.82, h * 0.8, 70, soft(hex("#ffd84a")));
        // These positions are absolute, while the sun, hills and text scale with the canvas, so a
        // new picture size in the manifest means placing the clouds again. They come after the sun
        // because they may pass in front of it.
        for (auto [x, y, s] : std::vector<std::tuple<double, double, double>>{
                 {150, 520, 40}, {420, 560, 30}, {620, 470, 36}, {250, 380, 26}})
            cloud(c, x, y, s);
        // Both hills have their centres below the picture, so just their tops show: this one peaks
        // at -60 + 220 = 160, the next at 140 and in front of it.
        c.ellipse(w * 0.3, -60, w * 0.6, 220, soft(hex("#8fd17a"), 0));
        c.ellipse(w * 0.8, -80, w * 0.5, 220, soft(hex("#6fc460"), 0));
        c.text(w / 2, h * 0.5, e.text, 84, hex("#ffffff"), hex("#7b3fa0"), 14, w - 100);
        // Five stars 100 apart, from 200 left of the middle to 200 right of it.
        for (int i = 0; i < 5; ++i)
            c.star(w / 2 - 200 + i * 100, h * 0.34, 16, 7,
                   soft(hex(i % 2 ? "#ff7eb0" : "#ffd23f"), 2));
    };
    book["ad_strip"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(4, 4, w - 8, h - 8, (h - 8) / 2,
                    {hex("#5a3b7ae0"), hex("#3f2860e0"), hex("#ffffff"), 4});
    };
    book["ad_bar"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        cairo_t* cr = c.cr();
        // The gradient line runs from x = 0 to w at constant y, so the colours change from left to
        // right only.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        const char* stops[] = {"#ff6b6b", "#ffb347", "#ffe066", "#7ed957", "#4fc3f7", "#b388ff"};
        // Dividing by 5.0 spreads the six stops over 0, 0.2 and so on to 1. An integer division
        // would put the first five at 0.
        for (int i = 0; i < 6; ++i) {
            Rgb s = hex(stops[i]);
            cairo_pattern_add_color_stop_rgb(p, i / 5.0, s.r, s.g, s.b);
        }
        // Drops any path left on the shared context, which the fill below would otherwise paint
        // too.
        cairo_new_path(cr);
        roundRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // cairo_set_source holds its own reference, so this releases the one from the create call;
        // without it each drawing would leak a pattern.
        cairo_pattern_destroy(p);
        c.roundRect(12, h * 0.55, w - 24, h * 0.22, h * 0.11, flat({1, 1, 1, 0.45}));
    };
}

void addMainMenu(PictureBook& book) {
    book["menu_kitchen"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // The room is painted from back to front and later parts cover earlier ones, so the order
        // of the calls decides what stands in front.
        drawWallpaper(c, 0, 0, w, h, hex("#ffe7a8"), 1);
        // Tiles behind the counter.
        c.rect(340, 170, w - 340, 150, flat(hex("#d8f1f7")));
        for (double x = 340; x < w; x += 40)
            c.line({x, 170}, {x, 320}, hex("#b4dce6"), 2);
        // The bound is inclusive so that the top edge at 320 gets its line too: 170, 200 and so on
        // to 320 closes five rows of tiles.
        for (double y = 170; y <= 320; y += 30)
            c.line({340, y}, {w, y}, hex("#b4dce6"), 2);
        drawWindow(c, 640, 360, 240, 200, true, hex("#ff9fb8"));
        drawClock(c, 500, 560, 40);
        // Shelf with jars at the upper left of the counter wall.
        drawShelfBoard(c, 760, 330, 180, palette::wood);
        // The jars stand on the board's y of 330, with centres at 790, 845 and 900, inside its
        // span from 760 to 940.
        for (int i = 0; i < 3; ++i) {
            double x = 790 + i * 55;
            c.roundRect(x - 18, 330, 36, 44, 8,
                        soft(hex(i == 0   ? "#ffb347"
                                 : i == 1 ? "#7ed957"
                                          : "#ff7eb0")));
            // The lid starts 4 below the jar's top at 374 and is 2 wider on each side, so it hides
            // the jar's upper outline.
            c.roundRect(x - 20, 370, 40, 10, 4, soft(hex("#f3f3f3"), 2));
        }
        // Floor and the counter with its cabinets.
        drawTileFloor(c, 0, 0, w, 60, hex("#f7d9a8"), hex("#eec08a"));
        // Drawn after the floor, which spans the full width, so the cabinets hide it from x = 340
        // on.
        drawCabinetDoors(c, 340, 0, w - 340, 160, hex("#7ec8e3"), 4);
        // The worktop spans y 150 to 176 and so covers both the cabinets' top at 160 and the
        // tiles' lower edge at 170. It runs 10 past the right edge, which cuts off its rounded
        // corners there.
        c.roundRect(330, 150, w - 320, 26, 8, soft(hex("#f5f0e6")));
        drawPlant(c, 90, 40, 120, hex("#e8734a"));
    };
    book["menu_girl"] = [](Canvas& c, const Entry&) {
        // Body first; the counter hides everything below about y 100.
        Style dress = soft(kDress);
        c.shape(
            [](cairo_t* cr) {
                // The outline goes from the left shoulder down to the hem, across and up to the
                // right shoulder; closing the path draws the neckline at y 292. The hem at y 40
                // lies well inside the part the counter hides.
                cairo_move_to(cr, 30, 292);
                cairo_curve_to(cr, 12, 290, 4, 260, 6, 230);
                cairo_line_to(cr, 4, 40);
                cairo_line_to(cr, 144, 40);
                cairo_line_to(cr, 142, 230);
                cairo_curve_to(cr, 144, 260, 136, 290, 114, 292);
                cairo_close_path(cr);
            },
            dress);
        // Apron with a pocket.
        c.roundRect(30, 40, 84, 220, 20, {hex("#ffffff"), hex("#f1f1f1"), hex("#d46a93"), 3});
        c.roundRect(48, 130, 48, 36, 10, {hex("#ffe0ec"), hex("#ffd0e2"), hex("#d46a93"), 2.5});
        c.rect(60, 292, 24, 20, soft(palette::skin, 2));
        // The head comes before the eyes, nose and mouth, which drawHead leaves to its caller and
        // which it would paint over if called later.
        drawHead(c, kGirlHead, 58, 56, palette::skin, palette::hairBrown, Hair::Ponytail,
                 hex("#ffd23f"));
        // The eye sizes come from the shared character table, so a closed-eyes overlay made for
        // the same id fits exactly over these eyes.
        drawOpenEyes(c, kGirlEyes, character("menu_girl"));
        drawNose(c, {kGirlHead.x, kGirlHead.y - 14}, 5, palette::skin);
        drawMouth(c, {kGirlHead.x, kGirlHead.y - 30}, 26, false);
    };
    book["menu_arm"] = [](Canvas& c, const Entry& e) {
        // Any side other than "left" gives the right arm.
        bool left = param(e, "side") == "left";
        // Shoulders and hands in the arm pictures' own coordinates (see manifest).
        Pt shoulder = left ? Pt{116, 192} : Pt{84, 192};
        // Both hands end 150 below their shoulders and to the left of them: the left arm reaches
        // 80 across, the right one 18.
        Pt hand = left ? Pt{36, 42} : Pt{66, 42};
        drawArm(c, shoulder, hand, 26, kDress, palette::skin);
    };
    book["menu_basin"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(3, 3, w - 6, h - 6, 26, soft(palette::steel));
        // The darker inner shape over the steel one leaves a light rim and makes the basin look
        // hollow.
        c.roundRect(
            18, 14, w - 36, h - 30, 20,
            {darker(palette::steel, 0.35), darker(palette::steel, 0.1), palette::steelDark, 3});
        c.ellipse(w / 2, 40, 14, 6, flat(palette::steelDark));
        c.gloss(70, h - 10, 40, 4, 0.6);
    };
    book["menu_basin_front"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(2, 4, w - 4, h - 8, (h - 8) / 2, soft(palette::steel));
        c.roundRect(20, h * 0.55, w * 0.4, 6, 3, flat({1, 1, 1, 0.7}));
        // A little towel over the edge.
        c.roundRect(w * 0.72, 3, 50, h - 5, 8, soft(hex("#7ed957"), 2.5));
        c.line({w * 0.72 + 6, 12}, {w * 0.72 + 44, 12}, hex("#ffffff"), 3);
    };
    book["menu_faucet"] = [](Canvas& c, const Entry&) {
        Style metal = soft(palette::steel);
        c.roundRect(16, 70, 30, 70, 10, metal);                    // wall plate
        // Pipe and spout both end at y 118 on top, so the bend is flush, and they overlap from x
        // 112 to 130 to leave no gap.
        c.roundRect(30, 96, 100, 22, 11, metal);                   // pipe
        c.roundRect(112, 40, 22, 78, 11, metal);                   // spout going down
        c.roundRect(106, 32, 34, 14, 6, soft(palette::steelDark)); // nozzle
        // The stem stands on the pipe's top at 118 and ends at 144, inside the knob, which is
        // drawn next and covers its upper end.
        c.rect(60, 118, 10, 26, metal);
        c.circle(65, 150, 16, soft(hex("#4fa3f7")));
        c.circle(65, 150, 6, flat({1, 1, 1, 0.7}));
        c.gloss(70, 112, 30, 3, 0.7);
    };
    book["menu_plates"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        const char* rims[] = {"#7fc8f8", "#ffb36b", "#9be38a"};
        for (int i = 0; i < 3; ++i)
            c.with({w * (0.32 + i * 0.18), h * 0.52}, 12 - i * 12, 1, [&] {
                // The offsets are half the plate's size, so each plate turns about its own centre,
                // by 12, 0 and -12 from left to right.
                drawPlate(c, -44, -46, 88, 92, {hex(rims[i]), false, 2, ""});
            });
    };
    book["bubbles"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        // Seeding from the entry's name gives the same bubbles on every run. Renaming the entry,
        // or adding, removing or reordering a draw in the loop, changes the picture.
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 9; ++i) {
            double r = std::min(w, h) * rnd.range(0.1, 0.24);
            // The radius is drawn first because the position depends on it: on a 100 x 100 canvas
            // with r = 20, x and y fall between 22 and 78, so the bubble and its outline stay
            // inside.
            double x = rnd.range(r + 2, w - r - 2), y = rnd.range(r + 2, h - r - 2);
            c.circle(x, y, r, {hex("#ffffff70"), hex("#bfe8ff60"), hex("#8fc9ee"), 2});
            c.circle(x - r * 0.35, y + r * 0.35, r * 0.22, flat({1, 1, 1, 0.85}));
        }
    };
    book["soapy_water"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, 4, 4);
                cairo_line_to(cr, 4, h * 0.55);
                // Six bumps joined end to end, each starting where the last one stopped. The curve
                // does not reach its control points at 0.75 h: the crest lies at 0.25 * 0.55 h +
                // 0.75 * 0.75 h = 0.7 h.
                for (int i = 0; i < 6; ++i) {
                    double x0 = 4 + i * (w - 8) / 6, x1 = 4 + (i + 1) * (w - 8) / 6;
                    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, h * 0.75, x0 + (x1 - x0) * 0.7,
                                   h * 0.75, x1, h * 0.55);
                }
                cairo_line_to(cr, w - 4, 4);
                cairo_close_path(cr);
            },
            {hex("#bfe8ffd0"), hex("#8fd0f5c0"), hex("#6ab3dd"), 2.5});
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 14; ++i) {
            double r = rnd.range(5, 12);
            // The foam starts at half the height, a little below the water line at 0.55 h, so some
            // bubbles sink in and others stand above it. With radii up to 12 the picture must be
            // at least 26 high, or the y range would run backwards.
            double x = rnd.range(r + 4, w - r - 4), y = rnd.range(h * 0.5, h - r - 1);
            c.circle(x, y, r, {hex("#ffffffd0"), hex("#e6f6ffc0"), hex("#9bd0ef"), 1.5});
            c.circle(x - r * 0.3, y + r * 0.3, r * 0.25, flat({1, 1, 1, 0.9}));
        }
    };
    book["menu_sign"] = [](Canvas& c, const Entry& e) {
        // The board ends at y 262; above it the left part stays transparent, because the
        // hint picture is a child drawn behind the sign and peeks over its top edge there.
        double w = c.width(), h = c.height();
        // Board, shadow, ribbon and strings are all placed from this value, and the ribbon gets
        // the height left above it, so the picture has to be clearly taller than 272.
        double top = 262;
        c.roundRect(6, 0, w - 12, top - 4, 36, flat(hex("#00000022")));
        c.roundRect(4, 6, w - 8, top - 6, 36, {hex("#fffdf2"), hex("#fff0c8"), hex("#e08a2e"), 6});
        // This line keeps 16 from the board's edge all round; the coloured dots below sit in the
        // band it leaves at the bottom.
        c.roundRect(20, 22, w - 40, top - 38, 26, {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#ffc46b"), 3});
        for (int i = 0; i < 4; ++i)
            c.circle(40 + i * (w - 80) / 3, 16, 6, soft(hex(i % 2 ? "#7ed957" : "#4fc3f7"), 2));
        // Ribbon with the game's name at the upper right.
        double rx = 170, ry = top + 6, rw = w - rx - 6, rh = h - ry - 4;
        // The ribbon's tail is drawn before its body, which ends at x = w - 26 and covers the
        // tail's straight inner side. The notch reaches in to the same x, so it just touches the
        // body.
        c.polygon({{w - 2, ry + 4},
                   {w - 26, ry + rh / 2},
                   {w - 2, ry + rh - 4},
                   {w - 40, ry + rh - 4},
                   {w - 40, ry + 4}},
                  soft(hex("#d9436a")));
        c.roundRect(rx, ry, rw - 20, rh, 20, soft(hex("#ff6f91")));
        c.text(rx + (rw - 20) / 2, ry + rh / 2, e.text, 34, hex("#ffffff"), hex("#a8294f"), 7,
               rw - 44);
        // The strings bridge the gap between the board's top at 262 and the ribbon at 268, and
        // overlap both a little.
        c.line({rx + 20, ry}, {rx + 30, top - 4}, hex("#a8294f"), 4);
        c.line({rx + rw - 50, ry}, {rx + rw - 60, top - 4}, hex("#a8294f"), 4);
    };
    book["helping_hands"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.circle(w / 2, h / 2, std::min(w, h) / 2 - 2, soft(hex("#ffd23f")));
        // Two little hands making a heart.
        for (int side : {-1, 1}) {
            // One drawing serves both hands: side mirrors the offset from the middle and the turn,
            // so the hands lean in opposite ways.
            c.with({w / 2 + side * 14, h / 2 - 2}, side * 18, 1, [&] {
                // The palm ends at y 14 and the fingers start at 10, so they join without a gap;
                // three fingers of 7 fill the palm's width.
                c.roundRect(-11, -18, 22, 32, 10, soft(palette::skin, 2.5));
                for (int f = 0; f < 3; ++f)
                    c.roundRect(-10 + f * 7, 10, 7, 16, 3.5, soft(palette::skin, 2));
            });
        }
        double hx = w / 2, hy = h / 2 + 2, s = 7;
        c.shape(
            [&](cairo_t* cr) {
                // The path starts at the heart's lower point, goes up the left lobe to the dip at
                // hy + 0.6 s and back down the right. The control points mirror each other around
                // hx, so a change on one side belongs on the other too.
                cairo_move_to(cr, hx, hy - s);
                cairo_curve_to(cr, hx - s * 2, hy + s * 0.3, hx - s * 0.6, hy + s * 1.6, hx,
                               hy + s * 0.6);
                cairo_curve_to(cr, hx + s * 0.6, hy + s * 1.6, hx + s * 2, hy + s * 0.3, hx,
                               hy - s);
                cairo_close_path(cr);
            },
            soft(hex("#ff4f7a"), 2));
    };
    book["hanging_vine"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.line({w / 2, h}, {w / 2, 80}, hex("#8a5a2b"), 4);
        for (double y = h - 20; y > 100; y -= 34) {
            // Each step lowers y by 34 and so y / 34 by one, which flips the parity and puts the
            // leaves on alternate sides. For h = 300, y is 280, 246 and 212, the whole parts are
            // 8, 7 and 6, and the sides are -1, 1 and -1.
            int side = int(y / 34) % 2 ? 1 : -1;
            c.with({w / 2 + side * 12, y}, side * 40, 1,
                   [&] { c.ellipse(0, 0, 9, 16, soft(hex("#5cbf5a"), 2)); });
        }
        // The hanging pot with flowers is what shows below the top edge.
        c.polygon({{w * 0.15, 80}, {w * 0.85, 80}, {w * 0.7, 14}, {w * 0.3, 14}},
                  soft(hex("#e8734a")));
        // The rim is wider than the pot and spans its top edge at y 80, which hides the stem's
        // lower end as well.
        c.roundRect(w * 0.1, 74, w * 0.8, 14, 6, soft(hex("#d65f36")));
        for (int i = 0; i < 4; ++i) {
            double x = w * (0.22 + i * 0.19), y = 96 + (i % 2) * 12;
            for (int p = 0; p < 5; ++p) {
                // Five petals 72 degrees apart. Their centres lie 8 from the flower's middle with
                // radius 6, so neighbours overlap, and the white middle drawn afterwards covers
                // where they meet.
                double a = p * 2 * kPi / 5;
                c.circle(x + 8 * std::cos(a), y + 8 * std::sin(a), 6,
                         soft(hex(i % 2 ? "#ff7eb6" : "#ffd23f"), 1.5));
            }
            c.circle(x, y, 5, soft(hex("#ffffff"), 1.5));
        }
    };
    book["hanging_tap"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Style metal = soft(palette::steel);
        // The pipe ends at h + 10, above the picture, so its rounded end is cut off and it seems
        // to come from beyond the edge.
        c.roundRect(w / 2 - 12, 80, 24, h - 70, 10, metal);
        c.roundRect(w / 2 - 30, 62, 60, 34, 14, metal);
        c.roundRect(w / 2 - 10, 8, 20, 60, 8, metal);
        c.roundRect(w / 2 - 14, 4, 28, 12, 5, soft(palette::steelDark));
        // The handle starts inside the joint, which reaches w / 2 + 30, and ends under the knob,
        // so neither end shows.
        c.rect(w / 2 + 26, 74, 24, 10, metal);
        c.circle(w / 2 + 52, 79, 13, soft(hex("#ff6b6b")));
        c.gloss(w / 2 - 4, h * 0.5, 4, h * 0.3, 0.5);
    };
    book["water_drop"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, w / 2, h - 2);
                // Four curves run down the left side, round the bottom and up the right. At the
                // widest points and at the bottom the control points line up, which keeps the
                // outline smooth; at the tip they do not, which keeps it sharp. Left and right are
                // mirror images and have to change together.
                cairo_curve_to(cr, w * 0.35, h * 0.6, 2, h * 0.45, 2, h * 0.33);
                cairo_curve_to(cr, 2, h * 0.1, w * 0.25, 2, w / 2, 2);
                cairo_curve_to(cr, w * 0.75, 2, w - 2, h * 0.1, w - 2, h * 0.33);
                cairo_curve_to(cr, w - 2, h * 0.45, w * 0.65, h * 0.6, w / 2, h - 2);
                cairo_close_path(cr);
            },
            {hex("#a8e2ff"), hex("#4fb3f0"), hex("#2f86c0"), 2.5});
        c.ellipse(w * 0.38, h * 0.35, w * 0.1, h * 0.12, flat({1, 1, 1, 0.8}));
    };
    book["play_button"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Rgb col = hex("#43b649");
        c.roundRect(4, 2, w - 8, h - 10, (h - 10) / 2, flat(darker(col, 0.4)));
        c.roundRect(4, 8, w - 8, h - 12, (h - 12) / 2,
                    {lighter(col, 0.3), darker(col, 0.08), darker(col, 0.5), 4});
        c.gloss(w * 0.45, h * 0.78, w * 0.32, h * 0.09, 0.4);
        // The disc and its triangle are measured in heights, so they keep their shape whatever the
        // button's width. For h = 100 the disc is centred at x 55, and the triangle's corners at
        // 47, 47 and 72 average about 55, so it looks centred.
        c.circle(h * 0.55, h * 0.54, h * 0.3, soft(hex("#ffffff"), 3));
        c.polygon({{h * 0.47, h * 0.38}, {h * 0.47, h * 0.7}, {h * 0.72, h * 0.54}}, flat(col));
        c.text(w * 0.62, h * 0.54, e.text, h * 0.42, hex("#ffffff"), darker(col, 0.5), 7, w * 0.5);
    };
}

// The game's icon: the girl of the main menu with a sparkle, drawn on a 256 grid and scaled,
// so every size of the icon theme shows the same picture.
void addIcon(PictureBook& book) {
    book["app_icon"] = [](Canvas& c, const Entry&) {
        // Everything inside uses 256-grid units, line widths included: at 48 pixels the scale is
        // 0.1875 and an outline of 5 becomes just under one pixel. The height is not looked at, so
        // the icon has to be square.
        c.with({0, 0}, 0, c.width() / 256.0, [&c] {
            c.roundRect(10, 6, 236, 236, 56, flat(hex("#00000030")));
            c.roundRect(8, 12, 240, 236, 56, {hex("#a6e2ff"), hex("#4fb3f0"), hex("#2a78b5"), 5});
            c.gloss(110, 214, 80, 18, 0.35);
            Pt head{120, 112};
            drawHead(c, head, 78, 70, palette::skin, palette::hairBrown, Hair::Ponytail,
                     hex("#ffd23f"));
            // The icon gives its own eye measures instead of a table entry, since its head is
            // larger than the menu girl's.
            drawOpenEyes(c, {head.x, head.y - 2}, {palette::skin, 26, 9.5, 12});
            drawNose(c, {head.x, head.y - 20}, 6, palette::skin);
            drawMouth(c, {head.x, head.y - 40}, 34, false);
            c.star(204, 204, 34, 15, soft(hex("#ffd23f"), 4));
        });
    };
}

} // namespace

// Each call stores recipes under the names the manifest uses and draws nothing yet. Storing with
// book[name] replaces an existing recipe silently, so names must stay unique across the groups.
void addShellPictures(PictureBook& book) {
    addIcon(book);
    addSparkles(book);
    addExitAndAd(book);
    addMainMenu(book);
}

// The groups fill one map one after the other, so for a name stored twice by assignment the later
// group wins. The shell recipes capture nothing, so they stay valid in the returned book.
PictureBook allPictures() {
    PictureBook book;
    addPartPictures(book);
    addShellPictures(book);
    addMorningPictures(book);
    addAfternoonPictures(book);
    addEveningPictures(book);
    return book;
}

} // namespace hd::assetgen
