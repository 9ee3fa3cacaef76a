// Pictures of the afternoon chores: crockery collecting, washing, drying and repair.
#include "recipes.h"

#include <cmath>
#include <utility>

namespace hd::assetgen {
namespace {

// Fills a picture book with named drawing functions for the collecting, washing and drying scenes,
// and for the separate props and limbs laid over them. Each entry is a lambda that takes a canvas
// and its entry, and paints back to front, so later calls cover earlier ones. Coordinates start at
// the bottom left and y grows upward. Some pictures are layers of one figure or machine: forearms
// meet the elbows painted on a body, and the fan's cage is placed against its stand. A position
// changed in one of those pictures therefore has to change in its partner too.
constexpr double kPi = 3.14159265358979323846;

// ---------------- Crockery collecting ----------------

void addCollecting(PictureBook& book) {
    book["collect_room"] = [](Canvas& c, const Entry&) {
        // Only the wallpaper and floor follow w and h. The furniture sits at fixed coordinates, so
        // another canvas size would not move or scale it.
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 0, w, h, hex("#d9f2e6"), 4);
        drawWoodFloor(c, 0, 0, w, 120, hex("#d99a5e"));
        drawWindow(c, 420, 380, 240, 180, true, hex("#ff9fb8"));
        drawWallFrame(c, 780, 470, 120, 96, 0, 1);
        // Side cabinet at the left, where the basket stops.
        drawCabinetDoors(c, 0, 60, 240, 180, hex("#ffcf5a"), 2);
        // The board runs from y 232 to 250 and so covers the cabinet's top edge at 240. Starting
        // at x -10 pushes its rounded left end out of the picture.
        c.roundRect(-10, 232, 260, 18, 6, soft(hex("#fff6e6")));
        // The dinner table the pieces stand on: top face from y 100 to 270.
        for (double x : {210.0, 840.0})
            c.roundRect(x, 0, 34, 90, 8, soft(palette::woodDark));
        // The table's edge starts at y 80, below the leg tops at 90, and the cloth starts at 100,
        // below the top of this edge at 110. These overlaps hide the joins, so the order legs,
        // edge, cloth matters.
        c.roundRect(170, 80, 720, 30, 12, soft(darker(palette::wood, 0.1)));
        c.roundRect(160, 100, 740, 172, 26, soft(hex("#fffaf0")));
        // The clip repeats the cloth's own rectangle and radius, and must change with it. Stripes
        // start every 60 from x 160, so the last covers 880 to 910 and is cut at the cloth's right
        // edge, 900; the rounded corners trim the outer ones as well.
        c.clipped([](cairo_t* cr) { roundRectPath(cr, 160, 100, 740, 172, 26); },
                  [&] {
                      for (double x = 160; x < 900; x += 60)
                          c.rect(x, 100, 30, 172, flat(hex("#ffcf5a50")));
                  });
        // No shadows on the cloth: the pieces leave for the basket, and a shadow drawn here
        // would stay behind them.
    };
    book["chair_back"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        Style wood = soft(hex("#e8734a"));
        // Two posts and low rails only: the pieces on the table show above and between them.
        for (double x : {14.0, w - 34.0}) {
            // The right post starts at w - 34 and is 20 wide, so it ends 14 from the edge,
            // matching the left one. The knobs reach h - 2, just inside the picture.
            c.roundRect(x, 4, 20, h - 24, 8, wood);
            c.circle(x + 10, h - 14, 12, wood);
        }
        c.roundRect(8, 58, w - 16, 22, 10, wood);
        c.roundRect(4, 4, w - 8, 24, 10, soft(hex("#ffb36b")));
        // Three bars centred on the quarter points between the posts' outer edges. They run from y
        // 24 to 60, which overlaps the low rail (up to 28) and the upper rail (from 58) so that no
        // gap shows.
        for (int i = 1; i < 4; ++i)
            c.roundRect(14 + i * (w - 28) / 4 - 6, 24, 12, 36, 5, wood);
        c.gloss(w * 0.4, 72, w * 0.25, 3, 0.4);
    };
}

// ---------------- Washing ----------------

// The baby (300 x 480 at (626, 280)): eyes at (95, 387).
constexpr Pt kWashBabyEyes{95, 387};
// Shared by the body, its sleeves and both forearm pictures, so the separately drawn pieces match
// in colour where they join at the elbows.
const Rgb kWashShirt = hex("#ff9f43");

void addWashing(PictureBook& book) {
    book["wash_kitchen"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 0, w, h, hex("#fff0b3"), 1);
        // The tiled band behind the sink, y 170 to 340. The grid lines below repeat these two
        // limits, so they move together.
        c.rect(0, 170, w, 170, flat(hex("#d8f1f7")));
        for (double x = 0; x < w; x += 40)
            c.line({x, 170}, {x, 340}, hex("#b4dce6"), 2);
        // The band is exactly five rows of 34 high, and the <= adds the sixth line, which closes
        // its top edge at 340.
        for (double y = 170; y <= 340; y += 34)
            c.line({0, y}, {w, y}, hex("#b4dce6"), 2);
        drawWindow(c, 330, 360, 220, 190, true, hex("#4fc3f7"));
        drawTileFloor(c, 0, 0, w, 70, hex("#f7d9a8"), hex("#eec08a"));
        // Plate rack at the right.
        drawShelfBoard(c, 720, 400, 200, palette::wood);
        const char* rims[] = {"#ffb36b", "#7ec4f4", "#9be38a", "#f27e9b"};
        // The bound must match the number of rim colours. Plates step by 46, so the last is placed
        // at x 868, on a board that runs from 720 to 920.
        for (int i = 0; i < 4; ++i)
            drawPlate(c, 730 + i * 46, 400, 44, 80, {hex(rims[i]), false, 2, ""});
    };
    book["wash_baby"] = [](Canvas& c, const Entry&) {
        // Body and upper arms; the forearms are separate pictures that join at the elbows.
        c.roundRect(14, 140, 170, 196, 50, soft(kWashShirt));
        c.rect(20, 200, 158, 18, flat(hex("#ffffff90")));
        c.rect(20, 240, 158, 18, flat(hex("#ffffff90")));
        // The upper arms are all sleeve, so the forearms' hands are the only hands seen.
        for (auto [shoulder, elbow] :
             {std::pair<Pt, Pt>{{40, 302}, {50, 236}}, std::pair<Pt, Pt>{{160, 302}, {180, 242}}}) {
            // The wider dark stroke goes first and the shirt colour over it, leaving an outline of
            // (39 - 34) / 2 = 2.5 on either side. Swapping the two would hide the shirt colour.
            c.line(shoulder, elbow, darker(kWashShirt, 0.4), 39);
            c.line(shoulder, elbow, kWashShirt, 34);
        }
        // The head comes after the body and sleeves so that it overlaps the shoulders, and the
        // face parts come after the head so that it does not cover them.
        drawHead(c, {97, 392}, 80, 76, palette::skin, palette::hairBlack, Hair::Curl);
        drawOpenEyes(c, kWashBabyEyes, character("wash_baby"));
        drawNose(c, {97, 374}, 6, palette::skin);
        drawMouth(c, {97, 354}, 34, false);
    };
    book["wash_scrub_arm"] = [](Canvas& c, const Entry& e) {
        // Any frame other than 2 gives the first pose. Both poses keep the elbow at (126, 168) and
        // move only the hand, 50 across and 6 down, so switching frames swings the forearm about a
        // still elbow.
        bool second = paramNumber(e, "frame", 1) == 2;
        Pt hand = second ? Pt{112, 26} : Pt{62, 32};
        drawArm(c, {126, 168}, hand, 26, kWashShirt, palette::skin);
        // The sponge in the hand.
        c.roundRect(hand.x - 30, hand.y - 22, 56, 28, 8, soft(hex("#ffd23f")));
        // The green layer is the lowest 10 units of the sponge, the side facing the counter.
        c.roundRect(hand.x - 30, hand.y - 22, 56, 10, 5, soft(hex("#43b649"), 2));
        // A slightly lighter circle drawn over the sponge's upper edge, so the fingers appear to
        // grip it from above rather than lie behind it.
        c.circle(hand.x + 4, hand.y + 10, 14,
                 {lighter(palette::skin, 0.1), palette::skin, darker(palette::skin, 0.35), 2.5});
    };
    // The resting forearm (150 x 170 at (610, 217)): from the elbow, baby (180, 242), out to
    // the right and down to the counter, clear of the tap's knob at about (628, 238) of the scene.
    book["wash_rest_arm"] = [](Canvas& c, const Entry&) {
        // Pictures are placed by their centres here. The baby's lower left corner is at (626 -
        // 150, 280 - 240) = (476, 40), which puts its elbow at (656, 282). This picture's corner
        // is at (535, 132), so the start point (121, 150) lands on the same spot. Moving or
        // resizing either picture means working out this point again.
        drawArm(c, {121, 150}, {128, 40}, 26, kWashShirt, palette::skin);
    };
    book["wash_counter"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawCabinetDoors(c, 0, 0, w, 86, hex("#7ec8e3"), 4);
        // The worktop begins at y 78, below the cabinet tops at 86, so it covers the seam between
        // them.
        c.roundRect(0, 78, w, h - 80, 14, {hex("#ffffff"), hex("#e9eef2"), hex("#9aaab8"), 3});
        for (int i = 0; i < 6; ++i)
            c.curve({20.0 + i * 110, 90}, {60.0 + i * 110, 130}, {40.0 + i * 110, 150},
                    {90.0 + i * 110, 170}, hex("#dfe6ec"), 2);
    };
    book["wash_sink"] = [](Canvas& c, const Entry&) {
        // Basin around (152, 50), tap at the right: pipe at x 283, spout down at x 198, and the
        // tap's big red knob on the pipe at (283, 158), where the pointing hand points from
        // (630, 338) of the scene.
        c.roundRect(26, 6, 268, 92, 26, soft(palette::steel));
        // The inner basin is inset 14 at the sides and 10 at top and bottom, which leaves the
        // steel rim visible. The drain's x of 160 is the middle of this inner shape, 40 + 240 / 2.
        c.roundRect(
            40, 16, 240, 72, 20,
            {darker(palette::steel, 0.35), darker(palette::steel, 0.1), palette::steelDark, 3});
        c.ellipse(160, 30, 12, 5, flat(palette::steelDark));
        Style metal = soft(palette::steel);
        // The tap is built from overlapping pieces: the upright from y 90 to 190, the arm across
        // its top, the spout hanging from the arm's left end, then the darker nozzle. The upright
        // starts below the rim's top at 98, so it seems to stand on the basin.
        c.roundRect(272, 90, 22, 100, 10, metal);
        c.roundRect(190, 172, 104, 20, 10, metal);
        c.roundRect(188, 154, 22, 34, 8, metal);
        c.roundRect(184, 150, 30, 10, 4, soft(palette::steelDark));
        c.gloss(236, 186, 30, 3, 0.7);
        // The knob has to follow the upright, since it sits on it. Its cross reaches 8 from the
        // centre, well within the radius of 16.
        c.circle(283, 158, 16, soft(hex("#e8483f"), 2.5));
        c.line({275, 158}, {291, 158}, hex("#ffffff"), 4);
        c.line({283, 150}, {283, 166}, hex("#ffffff"), 4);
    };
    book["water_stream"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(w / 2 - 9, 10, 18, h - 10, 9,
                    {hex("#bfe8ffd0"), hex("#8fd0f5c0"), hex("#6ab3dd"), 2});
        c.line({w / 2 - 2, 20}, {w / 2 - 2, h - 6}, {1, 1, 1, 0.8}, 3);
        // Five droplets at the foot of the stream, evenly spaced from x 6 to w - 6, with alternate
        // ones 6 higher.
        for (int i = 0; i < 5; ++i)
            c.circle(6 + i * (w - 12) / 4, 8 + (i % 2) * 6, 4, flat({0.75, 0.92, 1, 0.9}));
    };
    book["splash"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        c.ellipse(w / 2, h * 0.4, w / 2 - 6, h * 0.3,
                  {hex("#bfe8ffc0"), hex("#8fd0f5b0"), hex("#6ab3dd"), 2});
        // The seed comes from the entry's name, so the droplet layout is tied to that name, and
        // renaming the entry can change the picture.
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 12; ++i) {
            // Angles from 18 to 162 degrees keep the sine positive, so the droplets rise above the
            // puddle. At 90 degrees with r = 1 a droplet's centre reaches 0.45h + 0.5h = 0.95h.
            double a = rnd.range(0.1, 0.9) * kPi;
            double r = rnd.range(0.5, 1.0);
            // Angle and distance are drawn in statements of their own, and only the radius inside
            // this call. C++ does not fix the order in which arguments are evaluated, so a second
            // random call here could give different layouts on different compilers.
            c.circle(w / 2 + std::cos(a) * w * 0.45 * r, h * 0.45 + std::sin(a) * h * 0.5 * r,
                     rnd.range(3, 6), flat({0.75, 0.92, 1, 0.9}));
        }
    };
    book["wash_counter_edge"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(0, 4, w, h - 8, 16, soft(hex("#f3f6f9")));
        c.rect(10, h * 0.45, w - 20, 4, flat(hex("#ffffffc0")));
        // Starting at 0.8w and 60 wide, this piece fits only if the picture is at least 300 wide.
        // The white stripe below repeats the 0.8w and must move with it.
        c.roundRect(w * 0.8, 0, 60, h - 4, 10, soft(hex("#ff7eb0"), 2.5));
        c.line({w * 0.8 + 8, 12}, {w * 0.8 + 52, 12}, hex("#ffffff"), 3);
    };
    book["soap_bottle"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Rgb green = hex("#5cd66a");
        c.roundRect(10, 4, w - 20, h * 0.72, 26,
                    {lighter(green, 0.3), darker(green, 0.05), darker(green, 0.5), 3});
        c.roundRect(20, h * 0.2, w - 40, h * 0.3, 10, soft(hex("#ffffff"), 2));
        // The text centre, 0.35h, is the middle of the white label, which runs from 0.2h to 0.5h.
        // The last argument, w - 48, is 8 less than the label's width of w - 40.
        c.text(w / 2, h * 0.35, e.text, 17, hex("#2d8a3a"), hex("#ffffff"), 0, w - 48);
        for (int i = 0; i < 3; ++i)
            c.circle(24 + i * 20, h * 0.62, 5,
                     {hex("#ffffffd0"), hex("#e0f7ffd0"), hex("#8fc9ee"), 1.5});
        c.polygon(
            {{24, h * 0.74}, {w - 24, h * 0.74}, {w / 2 + 12, h * 0.86}, {w / 2 - 12, h * 0.86}},
            soft(hex("#ffffff")));
        // The neck starts 2 below the top of the tapered shoulder, so their outlines overlap
        // instead of leaving a gap.
        c.roundRect(w / 2 - 8, h * 0.86 - 2, 16, h * 0.13, 6, soft(hex("#ff7eb0"), 2.5));
        c.gloss(22, h * 0.45, 5, h * 0.2, 0.5);
    };
    book["liquid_drop"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.shape([&](cairo_t* cr) { dropPath(cr, w, h); },
                {hex("#a8f0a8"), hex("#4cc35a"), hex("#2d7a33"), 2});
        c.ellipse(w * 0.38, h * 0.35, w * 0.1, h * 0.1, flat({1, 1, 1, 0.8}));
    };
    book["foam"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 26; ++i) {
            double r = rnd.range(8, 18);
            // The distance d is picked evenly along the radius, not over the area, so bubbles
            // crowd towards the middle and thin out at the rim.
            double a = rnd.range(0, 2 * kPi), d = rnd.range(0, 1);
            // Taking r + 2 off the reach keeps a bubble inside the picture whatever its size. With
            // w = 100 and r = 18 the centre moves at most 30, so the edge gets no further than 50
            // + 30 + 18 = 98.
            double x = w / 2 + std::cos(a) * d * (w / 2 - r - 2),
                   y = h / 2 + std::sin(a) * d * (h / 2 - r - 2);
            c.circle(x, y, r, {hex("#fffffff0"), hex("#eaf6ffe8"), hex("#a8d4ef"), 1.5});
            c.circle(x - r * 0.3, y + r * 0.3, r * 0.22, flat({1, 1, 1, 1}));
        }
    };
}

// ---------------- Drying and repair ----------------

const Rgb kDryShirt = hex("#b388ff");

// Draws an ant facing left, its feet at y 2. Legs go first so that the body covers their upper
// ends. Head, middle and legs have fixed positions, while the rear follows w and the feeler tips
// follow h.
void drawAnt(Canvas& c, double w, double h) {
    Style body = {hex("#8a4a3a"), hex("#5a2a20"), hex("#3a1a14"), 2};
    for (int i = 0; i < 3; ++i) {
        double x = 18 + i * 10;
        c.line({x, 12}, {x - 6, 2}, hex("#3a1a14"), 2.5);
        c.line({x, 12}, {x + 4, 2}, hex("#3a1a14"), 2.5);
    }
    // The rear part spans w - 26 to w - 2 and the middle part ends at x 36, so they touch only up
    // to a width of 62.
    c.ellipse(w - 14, 14, 12, 9, body);
    c.ellipse(28, 13, 8, 7, body);
    c.ellipse(12, 16, 10, 9, body);
    c.circle(8, 19, 3, flat(palette::white));
    c.circle(7, 19, 1.5, flat(hex("#000000")));
    c.curve({8, 24}, {4, 30}, {0, 30}, {2, h - 2}, hex("#3a1a14"), 2);
    c.curve({12, 24}, {12, 30}, {16, 31}, {18, h - 2}, hex("#3a1a14"), 2);
}

void addDrying(PictureBook& book) {
    book["dry_kitchen"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        drawWallpaper(c, 0, 0, w, h, hex("#e0f0ff"), 2);
        drawWoodFloor(c, 0, 0, w, 110, hex("#d99a5e"));
        drawWindow(c, 660, 380, 220, 180, true, hex("#ffd23f"));
        // The baby behind the counter, open eyes at (570, 424).
        Pt head{572, 430};
        // The body reaches down to y 180 and the counter's top face, drawn later, reaches up to
        // 200. The counter hides the lowest 20, which puts the baby behind it.
        c.roundRect(486, 180, 170, 200, 50, soft(kDryShirt));
        c.star(571, 280, 26, 11, soft(hex("#ffd23f"), 2));
        // Upper arms down to the elbows, where the forearm pictures start.
        drawArm(c, {505, 345}, {507, 259}, 30, kDryShirt, palette::skin, false);
        drawArm(c, {640, 345}, {639, 251}, 30, kDryShirt, palette::skin, false);
        drawHead(c, head, 88, 76, palette::skin, palette::hairGold, Hair::Curl);
        drawOpenEyes(c, {570, 424}, character("dry_baby"));
        drawNose(c, {571, 408}, 6, palette::skin);
        drawMouth(c, {571, 388}, 34, false);
        // The counter: top face from y 40 to 200, where the dish dries and the ant walks.
        drawCabinetDoors(c, 300, 0, w - 300, 48, hex("#7ec8e3"), 4);
        // The worktop ends at w + 4, so its right outline falls outside the picture and the
        // counter seems to carry on. It overlaps the cabinet tops by 8 to cover the seam.
        c.roundRect(300, 40, w - 296, 160, 18, {hex("#fff6e6"), hex("#f0dcc0"), hex("#b89a78"), 3});
        for (int i = 0; i < 5; ++i)
            c.line({330.0 + i * 130, 60}, {350.0 + i * 130, 190}, hex("#ead2b0"), 3);
        // The low bench at the left for the basket.
        c.roundRect(20, 40, 280, 46, 12, soft(hex("#ff9f43")));
        for (double x : {40.0, 260.0})
            c.roundRect(x, 0, 20, 44, 6, soft(darker(hex("#ff9f43"), 0.2)));
    };
    book["dry_arm"] = [](Canvas& c, const Entry& e) {
        // Any side other than "left" gives the right arm.
        bool left = param(e, "side") == "left";
        // Forearms resting on the counter, coming from the elbows in the background.
        Pt elbow = left ? Pt{124, 94} : Pt{90, 94};
        Pt hand = left ? Pt{30, 30} : Pt{124, 30};
        // Skin is passed in the place where the washing arms pass the shirt colour, so these
        // forearms are bare and the shirt ends at the elbow.
        drawArm(c, elbow, hand, 28, palette::skin, palette::skin);
    };
    book["fan_stand"] = [](Canvas& c, const Entry&) {
        double w = c.width();
        Rgb body = hex("#4fc3f7");
        // The base, neck and small discs are centred on w / 2, but the head is fixed at x 110.
        // They line up only while the picture is 220 wide.
        c.ellipse(w / 2, 18, 80, 16, soft(darker(body, 0.1)));
        c.roundRect(w / 2 - 14, 20, 28, 40, 8, soft(body));
        // The carry handle on top, then the head, with the rear guard's ring round the blades.
        c.roundRect(82, 228, 64, 26, 12, soft(darker(body, 0.15)));
        // The head reaches from y 42 to 234. Coming after the neck and the handle, it covers the
        // neck's top and the handle's lowest 6 units, so both seem to be attached behind it.
        c.circle(110, 138, 96, soft(body));
        c.circle(110, 138, 82, flat(lighter(body, 0.55)));
        // Both fill colours are fully transparent, so only the ring's outline is painted and the
        // pale disc beneath stays visible.
        c.circle(110, 138, 80, {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#7d8fa3"), 4});
        for (int i = 0; i < 3; ++i)
            c.circle(w / 2 - 20 + i * 20, 18, 5,
                     soft(i == 0 ? hex("#43d14f") : hex("#ffffff"), 1.5));
    };
    book["fan_cage"] = [](Canvas& c, const Entry&) {
        // The front grille, centred on the head's centre, which lies at (66, 62) of this
        // picture (it stands at (132, 164) of the fan, the head's centre at (110, 138)).
        const Pt o{66, 62};
        // The ring, spokes and inner ring are all measured from o and r, so the grille can be
        // moved or resized through these two values. The spokes' inner start of 14 is a fixed
        // distance.
        const double r = 56;
        c.circle(o.x, o.y, r, {{0, 0, 0, 0}, {0, 0, 0, 0}, hex("#7d8fa3"), 4});
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            // Spokes every 30 degrees. They start 14 out, leaving the middle open, and stop at r -
            // 2 = 54, the inner edge of the ring's stroke of width 4.
            c.line({o.x + std::cos(a) * 14, o.y + std::sin(a) * 14},
                   {o.x + std::cos(a) * (r - 2), o.y + std::sin(a) * (r - 2)},
                   alpha(hex("#7d8fa3"), 0.7), 2);
        }
        c.circle(o.x, o.y, r * 0.55, {{0, 0, 0, 0}, {0, 0, 0, 0}, alpha(hex("#7d8fa3"), 0.7), 2});
    };
    book["fan_blades"] = [](Canvas& c, const Entry&) {
        // Width alone sets the scale on both axes, so the picture is expected to be square.
        double s = c.width();
        for (int i = 0; i < 4; ++i)
            c.with({s / 2, s / 2}, i * 90 + 20, 1, [&] {
                // One blade in coordinates relative to the picture's centre, repeated by the loop
                // at 20, 110, 200 and 290 degrees. The farthest listed point, (0.4s, -0.14s), is
                // about 0.42s from the centre, inside the half width of 0.5s, which leaves room to
                // turn the picture about its middle.
                c.blob({{8, 6},
                        {s * 0.22, s * 0.1},
                        {s * 0.42, s * 0.02},
                        {s * 0.4, -s * 0.14},
                        {s * 0.18, -s * 0.1},
                        {8, -6}},
                       {hex("#fff3b0e0"), hex("#ffd23fe0"), hex("#c99a1a"), 2.5});
            });
    };
    book["fan_hub"] = [](Canvas& c, const Entry&) {
        double s = c.width();
        c.circle(s / 2, s / 2, s / 2 - 3, soft(hex("#ff6f91")));
        c.star(s / 2, s / 2, s * 0.22, s * 0.1, flat(palette::white));
    };
    book["broken_board"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(4, 4, w - 8, h - 8, 10, soft(hex("#c98a52")));
        c.polygon({{w * 0.2, h * 0.5},
                   {w * 0.35, h * 0.8},
                   {w * 0.5, h * 0.55},
                   {w * 0.65, h * 0.85},
                   {w * 0.82, h * 0.45},
                   {w * 0.6, h * 0.2},
                   {w * 0.45, h * 0.35},
                   {w * 0.3, h * 0.18}},
                  {hex("#4a2a1a"), hex("#2a160e"), hex("#2a160e"), 2});
        // Splinter lines that alternate between the lower and upper side of the hole and point
        // away from it. For i = 0 the line goes from 0.3h down to 0.15h, and for i = 1 from 0.7h
        // up to 0.85h.
        for (int i = 0; i < 4; ++i)
            c.line({w * (0.25 + i * 0.16), h * (0.3 + (i % 2) * 0.4)},
                   {w * (0.2 + i * 0.17), h * (0.15 + (i % 2) * 0.7)}, hex("#e8b884"), 3);
    };
    book["plank"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        c.roundRect(4, 6, w - 8, h - 12, 8, {hex("#f4c48a"), hex("#d99a5e"), hex("#9c5f2c"), 3});
        c.curve({14, h * 0.4}, {w * 0.3, h * 0.5}, {w * 0.6, h * 0.3}, {w - 14, h * 0.45},
                hex("#c98a4a"), 2);
        c.curve({14, h * 0.62}, {w * 0.4, h * 0.7}, {w * 0.7, h * 0.55}, {w - 14, h * 0.65},
                hex("#c98a4a"), 2);
        c.ellipse(w * 0.7, h * 0.5, 6, 4, flat(hex("#b0703a")));
    };
    book["nail"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // Anchored at its tip at the bottom; the head is at the top.
        c.polygon({{w / 2 - 4, h - 10},
                   {w / 2 + 4, h - 10},
                   {w / 2 + 3, 10},
                   {w / 2, 1},
                   {w / 2 - 3, 10}},
                  soft(hex("#b8c7d9"), 2));
        // The head covers h - 12 to h - 2 and is drawn after the shaft, whose top at h - 10 is
        // hidden beneath it.
        c.roundRect(3, h - 12, w - 6, 10, 4, soft(hex("#8a9bb0"), 2));
    };
    book["hammer"] = [](Canvas& c, const Entry& e) {
        // Any pose other than "strike" gives the raised hammer.
        bool strike = param(e, "pose") == "strike";
        Style handle = soft(hex("#e8a24a"));
        Style head = soft(hex("#8a9bb0"));
        if (strike) {
            // Head at the right, its face coming down at (264, 8).
            c.with({30, 96}, -8, 1, [&] { c.roundRect(0, -11, 220, 22, 10, handle); });
            // The handle, 220 long and tilted 8 degrees down from (30, 96), ends near (248, 65).
            // That is just inside this head, about halfway up it, so the head must be drawn after
            // the handle.
            c.roundRect(242, 8, 38, 120, 10, head);
            c.roundRect(238, 8, 42, 20, 6, soft(hex("#6d7d90")));
            c.roundRect(14, 92, 50, 28, 12, soft(hex("#e8483f")));
        } else {
            // Raised: head at the upper right.
            c.with({40, 30}, 40, 1, [&] { c.roundRect(0, -11, 180, 22, 10, handle); });
            // The pivot is the handle's far end: 180 long at 40 degrees from (40, 30) gives (40 +
            // 138, 30 + 116) = (178, 146). A change to the handle's length, angle or start needs a
            // new pivot here.
            c.with({178, 146}, 40, 1, [&] {
                c.roundRect(-20, -48, 34, 96, 10, head);
                c.roundRect(-22, -48, 38, 18, 6, soft(hex("#6d7d90")));
            });
            // The grip reuses the handle's pivot and angle so that it lies along it, and comes
            // last so that it wraps over the handle's near end.
            c.with({40, 30}, 40, 1,
                   [&] { c.roundRect(-10, -14, 50, 28, 12, soft(hex("#e8483f"))); });
        }
    };
    book["air_wave"] = [](Canvas& c, const Entry&) {
        double w = c.width(), h = c.height();
        // A wavy gust that fades towards its far (left) end.
        std::vector<Pt> pts;
        // Points run from right to left, so index 0 is the near end and the fade below can follow
        // the index. One full wave takes about 138 units, 2 * pi * 22.
        for (double x = w - 6; x > 6; x -= 4)
            pts.push_back({x, h / 2 + std::sin((w - x) / 22) * h * 0.28});
        // Writing i + 1 < size() instead of subtracting 1 from the unsigned size keeps the loop
        // from running when a picture 12 wide or less yields no points.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            // Falls from 1 at the right end to just above 0.35 at the left. With 50 points the
            // last segment, i = 48, gets 0.35 + 0.65 * 0.04 = 0.376.
            double fade = 0.35 + 0.65 * (1 - double(i) / pts.size());
            // A wide blue stroke with a narrower white one on top leaves a blue border of 2 along
            // both sides of the gust.
            c.line(pts[i], pts[i + 1], {0.45, 0.75, 0.95, 0.8 * fade}, 9);
            c.line(pts[i], pts[i + 1], {1, 1, 1, fade}, 5);
        }
    };
    book["ant"] = [](Canvas& c, const Entry&) { drawAnt(c, c.width(), c.height()); };
    book["water_drops"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        Random rnd(seedOf(e.name));
        for (int i = 0; i < 9; ++i) {
            // The margins allow for the largest drop, s = 10. Its point rises 1.6s = 16 above y,
            // so the limit of h - 18 keeps it 2 below the top edge, and its sides stay at least 6
            // from the left and right edges.
            double x = rnd.range(16, w - 16), y = rnd.range(14, h - 18);
            double s = rnd.range(6, 10);
            c.shape(
                [&](cairo_t* cr) {
                    // Starts at the point on top, goes down the left side, round the bottom and
                    // back up the right side. Every offset is a multiple of s, so all the drops
                    // share one shape at different sizes.
                    cairo_move_to(cr, x, y + s * 1.6);
                    cairo_curve_to(cr, x - s * 0.4, y + s * 0.6, x - s, y + s * 0.3, x - s, y);
                    cairo_curve_to(cr, x - s, y - s * 0.9, x + s, y - s * 0.9, x + s, y);
                    cairo_curve_to(cr, x + s, y + s * 0.3, x + s * 0.4, y + s * 0.6, x,
                                   y + s * 1.6);
                    cairo_close_path(cr);
                },
                {hex("#d0f0ffe0"), hex("#7fcdf5e0"), hex("#3f8fc0"), 1.5});
            c.circle(x - s * 0.35, y + s * 0.1, s * 0.22, flat({1, 1, 1, 0.9}));
        }
    };
}

} // namespace

// The one function here with external linkage; the three helpers are local to this source file.
// Their entry names are all different, so the order of the calls does not matter. A reused name
// would assign over the earlier entry.
void addAfternoonPictures(PictureBook& book) {
    addCollecting(book);
    addWashing(book);
    addDrying(book);
}

} // namespace hd::assetgen
