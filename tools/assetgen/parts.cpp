// Picture parts shared by several scenes: faces, dishes, furniture, buttons.
#include "recipes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hd::assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

Pt lerp(Pt a, Pt b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

} // namespace

void dropPath(cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w / 2, h - 1);
    cairo_curve_to(cr, w * 0.35, h * 0.6, 2, h * 0.45, 2, h * 0.33);
    cairo_curve_to(cr, 2, h * 0.1, w * 0.25, 2, w / 2, 2);
    cairo_curve_to(cr, w * 0.75, 2, w - 2, h * 0.1, w - 2, h * 0.33);
    cairo_curve_to(cr, w - 2, h * 0.45, w * 0.65, h * 0.6, w / 2, h - 1);
    cairo_close_path(cr);
}

double Random::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xffffff) / double(0x1000000);
}

unsigned seedOf(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char ch : s)
        h = (h ^ ch) * 16777619u;
    return h;
}

namespace palette {
const Rgb skin = hex("#ffd7b5");
const Rgb skinShade = hex("#f0b48e");
const Rgb cheek = hex("#ff8fa3a0");
const Rgb hairBrown = hex("#8a4b26");
const Rgb hairBlack = hex("#3b2a28");
const Rgb hairGold = hex("#f2b53c");
const Rgb white = hex("#ffffff");
const Rgb ink = hex("#4a2c2a");
const Rgb wood = hex("#d9964f");
const Rgb woodDark = hex("#9c5f2c");
const Rgb steel = hex("#c9d6e3");
const Rgb steelDark = hex("#7d8fa3");
const Rgb cream = hex("#fff6e0");
const Rgb sky = hex("#9fdcff");
} // namespace palette

// --- Faces ---

const Character& character(const std::string& who) {
    static const std::map<std::string, Character> people = {
        {"menu_girl", {palette::skin, 22, 8, 10}},  {"shop_child", {palette::skin, 11, 6, 8}},
        {"food_baby", {palette::skin, 30, 10, 12}}, {"eat_baby", {palette::skin, 30, 10, 12}},
        {"wash_baby", {palette::skin, 27, 9, 11}},  {"dry_baby", {palette::skin, 27, 9, 11}},
        {"cashier", {hex("#f6c49c"), 20, 7, 9}},    {"cabin_girl", {palette::skin, 20, 7, 9}},
    };
    auto it = people.find(who);
    if (it == people.end())
        throw std::runtime_error("unknown character '" + who + "'");
    return it->second;
}

void drawOpenEyes(Canvas& c, Pt centre, const Character& who) {
    for (int side : {-1, 1}) {
        double x = centre.x + side * who.eyeGap;
        c.ellipse(x, centre.y, who.eyeRx, who.eyeRy, {hex("#5a3a36"), hex("#2a1614"), {}, 0});
        c.circle(x - who.eyeRx * 0.3, centre.y + who.eyeRy * 0.35, who.eyeRx * 0.42,
                 flat({1, 1, 1, 0.95}));
        c.circle(x + who.eyeRx * 0.35, centre.y - who.eyeRy * 0.35, who.eyeRx * 0.18,
                 flat({1, 1, 1, 0.8}));
    }
}

void drawClosedEyes(Canvas& c, Pt centre, const Character& who) {
    for (int side : {-1, 1}) {
        double x = centre.x + side * who.eyeGap;
        // Skin over the whole open eye, so the overlay hides it completely.
        c.ellipse(x, centre.y, who.eyeRx + 5, who.eyeRy + 5, flat(who.skin));
        c.ellipse(x, centre.y + 1, who.eyeRx + 3, who.eyeRy + 2,
                  flat(alpha(palette::skinShade, 0.45)));
        double w = who.eyeRx + 2;
        c.curve({x - w, centre.y + 1}, {x - w * 0.5, centre.y - who.eyeRy * 0.7},
                {x + w * 0.5, centre.y - who.eyeRy * 0.7}, {x + w, centre.y + 1}, palette::ink,
                std::max(2.5, who.eyeRx * 0.35));
        for (int i = -1; i <= 1; ++i) {
            double lx = x + i * w * 0.5;
            double ly = centre.y - who.eyeRy * 0.45 - (i == 0 ? 1 : 0);
            c.line({lx, ly}, {lx + i * 2.0, ly - who.eyeRy * 0.4}, palette::ink, 2);
        }
    }
}

void drawMouth(Canvas& c, Pt m, double width, bool open) {
    double w = width / 2;
    if (!open) {
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, m.x - w, m.y + w * 0.15);
                cairo_curve_to(cr, m.x - w * 0.5, m.y - w * 0.55, m.x + w * 0.5, m.y - w * 0.55,
                               m.x + w, m.y + w * 0.15);
                cairo_curve_to(cr, m.x + w * 0.5, m.y - w * 0.2, m.x - w * 0.5, m.y - w * 0.2,
                               m.x - w, m.y + w * 0.15);
                cairo_close_path(cr);
            },
            outlined(hex("#e0606e"), hex("#9c3040"), 2.5));
        return;
    }
    double h = w * 1.1;
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, m.x - w, m.y + h * 0.35);
            cairo_curve_to(cr, m.x - w, m.y - h * 0.9, m.x + w, m.y - h * 0.9, m.x + w,
                           m.y + h * 0.35);
            cairo_curve_to(cr, m.x + w * 0.4, m.y + h * 0.5, m.x - w * 0.4, m.y + h * 0.5, m.x - w,
                           m.y + h * 0.35);
            cairo_close_path(cr);
        },
        outlined(hex("#8c2233"), hex("#6a1626"), 2.5));
    c.ellipse(m.x, m.y - h * 0.4, w * 0.5, h * 0.25, flat(hex("#ff7f8f")));
    c.roundRect(m.x - w * 0.55, m.y + h * 0.12, w * 1.1, h * 0.2, 3, flat(palette::white));
}

void drawNose(Canvas& c, Pt at, double r, Rgb skin) {
    c.ellipse(at.x, at.y, r, r * 0.75, flat(darker(skin, 0.12)));
    c.circle(at.x - r * 0.3, at.y + r * 0.25, r * 0.3, flat({1, 1, 1, 0.5}));
}

void drawHead(Canvas& c, Pt o, double rx, double ry, Rgb skin, Rgb hair, Hair style, Rgb accent) {
    Style hairStyle = soft(hair, 3);
    Style skinStyle = {lighter(skin, 0.15), darker(skin, 0.05), darker(skin, 0.35), 3};
    // Hair behind the head.
    if (style == Hair::Bob)
        c.roundRect(o.x - rx * 1.08, o.y - ry * 0.75, rx * 2.16, ry * 1.75, rx * 0.5, hairStyle);
    if (style == Hair::Ponytail) {
        c.blob({{o.x + rx * 0.7, o.y + ry * 0.5},
                {o.x + rx * 1.45, o.y + ry * 0.25},
                {o.x + rx * 1.6, o.y - ry * 0.45},
                {o.x + rx * 1.3, o.y - ry * 0.95},
                {o.x + rx * 1.05, o.y - ry * 0.3},
                {o.x + rx * 0.8, o.y + ry * 0.1}},
               hairStyle);
    }
    if (style == Hair::Bun)
        c.circle(o.x, o.y + ry * 1.05, rx * 0.42, hairStyle);
    // Ears and face.
    for (int side : {-1, 1})
        c.ellipse(o.x + side * rx * 0.97, o.y - ry * 0.05, rx * 0.2, ry * 0.24, skinStyle);
    c.ellipse(o.x, o.y, rx, ry, skinStyle);
    c.ellipse(o.x - rx * 0.55, o.y - ry * 0.28, rx * 0.17, ry * 0.11, flat(palette::cheek));
    c.ellipse(o.x + rx * 0.55, o.y - ry * 0.28, rx * 0.17, ry * 0.11, flat(palette::cheek));
    // Hair in front.
    switch (style) {
    case Hair::Curl:
        c.curve({o.x - rx * 0.05, o.y + ry * 0.92}, {o.x - rx * 0.05, o.y + ry * 1.12},
                {o.x + rx * 0.22, o.y + ry * 1.1}, {o.x + rx * 0.18, o.y + ry * 0.95}, hair,
                std::max(4.0, rx * 0.07));
        c.curve({o.x + rx * 0.18, o.y + ry * 0.95}, {o.x + rx * 0.12, o.y + ry * 0.85},
                {o.x + rx * 0.02, o.y + ry * 0.9}, {o.x + rx * 0.06, o.y + ry * 0.98}, hair,
                std::max(4.0, rx * 0.07));
        break;
    case Hair::Bob:
    case Hair::Ponytail:
    case Hair::Bun:
    case Hair::Short:
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, o.x - rx * 1.02, o.y + ry * 0.05);
                cairo_curve_to(cr, o.x - rx * 1.05, o.y + ry * 1.25, o.x + rx * 1.05,
                               o.y + ry * 1.25, o.x + rx * 1.02, o.y + ry * 0.05);
                cairo_curve_to(cr, o.x + rx * 0.8, o.y + ry * 0.45, o.x + rx * 0.4, o.y + ry * 0.5,
                               o.x + rx * 0.1, o.y + ry * 0.42);
                cairo_curve_to(cr, o.x - rx * 0.2, o.y + ry * 0.62, o.x - rx * 0.7, o.y + ry * 0.55,
                               o.x - rx * 1.02, o.y + ry * 0.05);
                cairo_close_path(cr);
            },
            hairStyle);
        c.gloss(o.x - rx * 0.35, o.y + ry * 0.82, rx * 0.25, ry * 0.08, 0.35);
        break;
    case Hair::Cap:
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, o.x - rx * 1.0, o.y + ry * 0.3);
                cairo_curve_to(cr, o.x - rx * 1.0, o.y + ry * 1.3, o.x + rx * 1.0, o.y + ry * 1.3,
                               o.x + rx * 1.0, o.y + ry * 0.3);
                cairo_close_path(cr);
            },
            soft(accent));
        c.roundRect(o.x - rx * 1.55, o.y + ry * 0.22, rx * 1.2, ry * 0.2, ry * 0.1,
                    soft(darker(accent, 0.1)));
        c.circle(o.x, o.y + ry * 1.02, rx * 0.09, soft(lighter(accent, 0.3)));
        c.ellipse(o.x + rx * 0.95, o.y + ry * 0.15, rx * 0.12, ry * 0.2, hairStyle);
        break;
    }
    if (style == Hair::Ponytail) {
        // A bow where the ponytail starts.
        Pt b{o.x + rx * 0.85, o.y + ry * 0.55};
        c.polygon({b, {b.x - rx * 0.25, b.y + ry * 0.18}, {b.x - rx * 0.25, b.y - ry * 0.18}},
                  soft(accent, 2));
        c.polygon({b, {b.x + rx * 0.25, b.y + ry * 0.18}, {b.x + rx * 0.25, b.y - ry * 0.18}},
                  soft(accent, 2));
        c.circle(b.x, b.y, rx * 0.07, soft(accent, 2));
    }
}

void drawArm(Canvas& c, Pt shoulder, Pt hand, double t, Rgb sleeve, Rgb skin, bool withHand) {
    Pt elbow = lerp(shoulder, hand, 0.45);
    c.line(shoulder, hand, darker(skin, 0.35), t + 5);
    c.line(shoulder, hand, skin, t);
    c.line(shoulder, elbow, darker(sleeve, 0.4), t + 9);
    c.line(shoulder, elbow, sleeve, t + 4);
    if (withHand)
        c.circle(hand.x, hand.y, t * 0.72, {lighter(skin, 0.1), skin, darker(skin, 0.35), 2.5});
}

// --- Dishes ---

void drawDirt(Canvas& c, double x, double y, double w, double h, unsigned seed, double amount) {
    Random rnd(seed);
    int n = int(4 + amount * 5);
    for (int i = 0; i < n; ++i) {
        double cx = x + w * rnd.range(0.22, 0.78);
        double cy = y + h * rnd.range(0.25, 0.75);
        double r = std::min(w, h) * rnd.range(0.06, 0.16);
        Rgb col =
            i % 3 == 0 ? hex("#8a5a2bd0") : (i % 3 == 1 ? hex("#a8743cc0") : hex("#6f7d2ec0"));
        std::vector<Pt> pts;
        for (int k = 0; k < 7; ++k) {
            double a = k * 2 * kPi / 7;
            double rr = r * rnd.range(0.6, 1.25);
            pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.8});
        }
        c.blob(pts, flat(col));
    }
}

void drawPlate(Canvas& c, double x, double y, double w, double h, const DishLook& look) {
    double cx = x + w / 2, cy = y + h / 2;
    double rx = w / 2 - 3, ry = h / 2 - 3;
    if (look.tilt == 0)
        c.shadow(cx, cy - ry * 0.15, rx, ry * 0.9, 0.15);
    Rgb rim = look.colour;
    c.ellipse(cx, cy, rx, ry, {lighter(rim, 0.35), darker(rim, 0.1), darker(rim, 0.45), 3});
    double band = std::min(rx, ry) * 0.26;
    c.ellipse(cx, cy + ry * 0.03, rx - band, ry - band,
              {palette::white, hex("#eef3f7"), alpha(darker(rim, 0.3), 0.6), 2});
    // Dots along the rim.
    for (int i = 0; i < 12; ++i) {
        double a = i * 2 * kPi / 12;
        c.circle(cx + (rx - band / 2) * std::cos(a), cy + (ry - band / 2) * std::sin(a),
                 std::max(1.5, band * 0.18), flat(alpha(palette::white, 0.8)));
    }
    if (look.pattern == "flower") {
        double r = std::min(rx, ry) * 0.22;
        for (int i = 0; i < 5; ++i) {
            double a = i * 2 * kPi / 5;
            c.circle(cx + r * std::cos(a), cy + r * std::sin(a), r * 0.6,
                     soft(hex("#ff8fb1"), 1.5));
        }
        c.circle(cx, cy, r * 0.55, soft(hex("#ffd23f"), 1.5));
    }
    c.gloss(cx - rx * 0.35, cy + ry * 0.45, rx * 0.25, ry * 0.12, 0.5);
    if (look.dirty)
        drawDirt(c, x, y, w, h, unsigned(w * 7 + h), 1.0);
}

void drawCup(Canvas& c, double x, double y, double w, double h, const DishLook& look,
             bool withTea) {
    double bw = w * 0.72;
    double top = y + h - 6, bottom = y + 6;
    double l = x + 4, r = x + 4 + bw;
    Style body = {lighter(look.colour, 0.35), darker(look.colour, 0.08), darker(look.colour, 0.5),
                  3};
    // Handle on the right.
    c.shape(
        [&](cairo_t* cr) {
            ellipsePath(cr, r - 2, y + h * 0.52, w * 0.2, h * 0.24);
            ellipsePath(cr, r - 2, y + h * 0.52, w * 0.1, h * 0.13);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        },
        body);
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, l, top);
            cairo_line_to(cr, r, top);
            cairo_curve_to(cr, r, top - h * 0.5, r - bw * 0.1, bottom, r - bw * 0.25, bottom);
            cairo_line_to(cr, l + bw * 0.25, bottom);
            cairo_curve_to(cr, l + bw * 0.1, bottom, l, top - h * 0.5, l, top);
            cairo_close_path(cr);
        },
        body);
    c.ellipse((l + r) / 2, top, bw / 2, h * 0.09,
              {palette::white, hex("#e8eef2"), darker(look.colour, 0.5), 2.5});
    if (withTea)
        c.ellipse((l + r) / 2, top - 1, bw / 2 - 5, h * 0.065, flat(hex("#b0703a")));
    c.circle((l + r) / 2, y + h * 0.45, h * 0.1, flat(alpha(palette::white, 0.7)));
    c.gloss(l + bw * 0.22, y + h * 0.55, bw * 0.07, h * 0.18, 0.5);
    if (look.dirty)
        drawDirt(c, l, bottom, bw, top - bottom, unsigned(w * 5 + h), 0.8);
}

void drawMug(Canvas& c, double x, double y, double w, double h, const DishLook& look) {
    double bw = w * 0.7;
    double l = x + 4, r = l + bw;
    Style body = soft(look.colour);
    c.shape(
        [&](cairo_t* cr) {
            roundRectPath(cr, r - 14, y + h * 0.25, w * 0.3 + 8, h * 0.5, h * 0.2);
            roundRectPath(cr, r - 6, y + h * 0.35, w * 0.3 - 8, h * 0.3, h * 0.1);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        },
        body);
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    c.roundRect(l, y + 5, bw, h - 12, 10, body);
    c.ellipse(l + bw / 2, y + h - 8, bw / 2, 6,
              {palette::white, hex("#e0e6ea"), darker(look.colour, 0.5), 2.5});
    // A little heart on the side.
    double hx = l + bw / 2, hy = y + h * 0.45, s = h * 0.12;
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, hx, hy - s);
            cairo_curve_to(cr, hx - s * 2, hy + s * 0.3, hx - s * 0.6, hy + s * 1.6, hx,
                           hy + s * 0.6);
            cairo_curve_to(cr, hx + s * 0.6, hy + s * 1.6, hx + s * 2, hy + s * 0.3, hx, hy - s);
            cairo_close_path(cr);
        },
        flat(hex("#ff6f91")));
    c.gloss(l + bw * 0.2, y + h * 0.55, bw * 0.07, h * 0.2, 0.45);
    if (look.dirty)
        drawDirt(c, l, y + 5, bw, h - 12, unsigned(w * 3 + h), 0.8);
}

void drawBowl(Canvas& c, double x, double y, double w, double h, const DishLook& look,
              const std::string& food) {
    double cx = x + w / 2;
    double rimY = y + h * 0.66;
    double rx = w / 2 - 3;
    Style body = soft(look.colour);
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, cx - rx, rimY);
            cairo_curve_to(cr, cx - rx, y + 2, cx + rx, y + 2, cx + rx, rimY);
            cairo_close_path(cr);
        },
        body);
    c.roundRect(cx - rx * 0.35, y + 2, rx * 0.7, h * 0.1, 3, soft(darker(look.colour, 0.1), 2));
    c.ellipse(cx, rimY, rx, h * 0.17,
              {hex("#fbfbfb"), hex("#e6ecef"), darker(look.colour, 0.5), 3});
    if (food == "porridge") {
        c.shape(
            [&](cairo_t* cr) {
                cairo_move_to(cr, cx - rx * 0.85, rimY);
                cairo_curve_to(cr, cx - rx * 0.6, rimY + h * 0.4, cx + rx * 0.6, rimY + h * 0.4,
                               cx + rx * 0.85, rimY);
                cairo_curve_to(cr, cx + rx * 0.5, rimY - h * 0.1, cx - rx * 0.5, rimY - h * 0.1,
                               cx - rx * 0.85, rimY);
                cairo_close_path(cr);
            },
            {hex("#fff3d1"), hex("#f1d9a0"), hex("#c9a86a"), 2});
        c.circle(cx - rx * 0.25, rimY + h * 0.12, h * 0.06, soft(hex("#e84a5f"), 1.5));
        c.circle(cx + rx * 0.2, rimY + h * 0.16, h * 0.06, soft(hex("#5b6ee1"), 1.5));
        c.circle(cx + rx * 0.02, rimY + h * 0.05, h * 0.05, soft(hex("#e84a5f"), 1.5));
    } else {
        c.ellipse(cx, rimY - 1, rx - 7, h * 0.11, flat(hex("#dde6ea")));
    }
    for (int i = -2; i <= 2; ++i)
        c.circle(cx + i * rx * 0.35, y + h * 0.3, h * 0.05, flat(alpha(palette::white, 0.7)));
    c.gloss(cx - rx * 0.55, y + h * 0.42, rx * 0.1, h * 0.12, 0.45);
    if (look.dirty)
        drawDirt(c, cx - rx, y + h * 0.35, rx * 2, h * 0.5, unsigned(w + h * 11), 1.0);
}

void drawGlass(Canvas& c, double x, double y, double w, double h, Rgb juice, bool empty) {
    double l = x + 4, r = x + w - 4, b = y + 4, t = y + h - 4;
    auto body = [&](cairo_t* cr) {
        cairo_move_to(cr, l, t);
        cairo_line_to(cr, r, t);
        cairo_line_to(cr, r - w * 0.1, b + 6);
        cairo_curve_to(cr, r - w * 0.1, b, l + w * 0.1, b, l + w * 0.1, b + 6);
        cairo_close_path(cr);
    };
    c.shape(body, {hex("#e9f7ffc0"), hex("#c9e9fab0"), hex("#6aa6c8"), 3});
    if (!empty) {
        double level = b + (t - b) * 0.72;
        c.clipped(body, [&] {
            c.rect(l, b, r - l, level - b, {lighter(juice, 0.2), darker(juice, 0.1), juice, 0});
            c.ellipse((l + r) / 2, level, (r - l) / 2, 4, flat(lighter(juice, 0.4)));
            c.circle(l + (r - l) * 0.6, b + (level - b) * 0.4, 3, flat(alpha(palette::white, 0.6)));
            c.circle(l + (r - l) * 0.4, b + (level - b) * 0.7, 2, flat(alpha(palette::white, 0.6)));
        });
    }
    c.ellipse((l + r) / 2, t, (r - l) / 2, 4,
              {hex("#ffffffd0"), hex("#ffffffd0"), hex("#6aa6c8"), 2});
    c.roundRect(l + w * 0.16, b + h * 0.2, w * 0.1, h * 0.55, 3, flat(alpha(palette::white, 0.7)));
}

void drawTeapot(Canvas& c, double x, double y, double w, double h, Rgb colour) {
    Style body = soft(colour);
    double cx = x + w * 0.5, cy = y + h * 0.4;
    // Spout on the left, handle on the right.
    c.polygon({{cx - w * 0.25, cy - h * 0.05},
               {x + 3, cy + h * 0.35},
               {x + 12, cy + h * 0.38},
               {cx - w * 0.22, cy + h * 0.15}},
              body);
    c.shape(
        [&](cairo_t* cr) {
            ellipsePath(cr, cx + w * 0.3, cy + h * 0.02, w * 0.17, h * 0.22);
            ellipsePath(cr, cx + w * 0.3, cy + h * 0.02, w * 0.08, h * 0.12);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        },
        body);
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    c.ellipse(cx, cy, w * 0.3, h * 0.33, body);
    c.ellipse(cx, cy + h * 0.33, w * 0.2, h * 0.06, soft(darker(colour, 0.1), 2));
    c.circle(cx, cy + h * 0.42, h * 0.06, soft(hex("#ff8fb1"), 2));
    for (int i = -1; i <= 1; ++i)
        c.circle(cx + i * w * 0.12, cy - h * 0.05, h * 0.04, flat(alpha(palette::white, 0.8)));
    c.gloss(cx - w * 0.14, cy + h * 0.15, w * 0.07, h * 0.1, 0.5);
}

// --- Furniture and rooms ---

void drawWallpaper(Canvas& c, double x, double y, double w, double h, Rgb base, int pattern) {
    c.rect(x, y, w, h, {lighter(base, 0.15), base, base, 0});
    Rgb mark = alpha(lighter(base, 0.55), 0.8);
    Rgb mark2 = alpha(darker(base, 0.1), 0.5);
    c.clipped([&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); },
              [&] {
                  switch (pattern) {
                  case 0: // soft stripes
                      for (double sx = x; sx < x + w; sx += 48)
                          c.rect(sx, y, 20, h, flat(mark));
                      break;
                  case 1: // dots
                      for (double sy = y + 20; sy < y + h; sy += 46)
                          for (double sx = x + ((int((sy - y) / 46) % 2) ? 23 : 0); sx < x + w + 20;
                               sx += 46)
                              c.circle(sx, sy, 6, flat(mark));
                      break;
                  case 2: // hearts
                      for (double sy = y + 30; sy < y + h; sy += 70)
                          for (double sx = x + ((int((sy - y) / 70) % 2) ? 35 : 0); sx < x + w + 30;
                               sx += 70) {
                              double s = 8;
                              c.shape(
                                  [&](cairo_t* cr) {
                                      cairo_move_to(cr, sx, sy - s);
                                      cairo_curve_to(cr, sx - s * 2, sy + s * 0.3, sx - s * 0.6,
                                                     sy + s * 1.6, sx, sy + s * 0.6);
                                      cairo_curve_to(cr, sx + s * 0.6, sy + s * 1.6, sx + s * 2,
                                                     sy + s * 0.3, sx, sy - s);
                                      cairo_close_path(cr);
                                  },
                                  flat(mark));
                          }
                      break;
                  case 3: // stars
                      for (double sy = y + 30; sy < y + h; sy += 74)
                          for (double sx = x + ((int((sy - y) / 74) % 2) ? 37 : 0); sx < x + w + 30;
                               sx += 74)
                              c.star(sx, sy, 12, 5, flat(mark));
                      break;
                  case 4: // diamonds
                      for (double sy = y; sy < y + h + 40; sy += 40)
                          for (double sx = x + ((int((sy - y) / 40) % 2) ? 30 : 0); sx < x + w + 30;
                               sx += 60)
                              c.polygon(
                                  {{sx, sy - 14}, {sx + 14, sy}, {sx, sy + 14}, {sx - 14, sy}},
                                  flat(mark2));
                      break;
                  default:
                      break;
                  }
              });
}

void drawWoodFloor(Canvas& c, double x, double y, double w, double h, Rgb base) {
    c.rect(x, y, w, h, {lighter(base, 0.1), darker(base, 0.1), base, 0});
    Random rnd(unsigned(w + h));
    double rowH = 34;
    int row = 0;
    for (double sy = y + h; sy > y; sy -= rowH, ++row) {
        c.line({x, sy}, {x + w, sy}, alpha(darker(base, 0.35), 0.7), 2);
        double off = (row % 2) * 90 + rnd.range(0, 40);
        for (double sx = x + off; sx < x + w; sx += 180)
            c.line({sx, sy}, {sx, sy - rowH}, alpha(darker(base, 0.35), 0.6), 2);
        c.rect(x, sy - 6, w, 4, flat(alpha(lighter(base, 0.3), 0.35)));
    }
}

void drawTileFloor(Canvas& c, double x, double y, double w, double h, Rgb a, Rgb b) {
    c.rect(x, y, w, h, flat(a));
    // Rows grow towards the viewer for a little depth.
    double sy = y + h;
    double rowH = 26;
    int row = 0;
    while (sy > y) {
        double tile = rowH * 1.6;
        for (int i = 0; x + i * tile < x + w; ++i)
            if ((i + row) % 2 == 0)
                c.rect(x + i * tile, std::max(y, sy - rowH), tile, std::min(rowH, sy - y), flat(b));
        sy -= rowH;
        rowH *= 1.25;
        ++row;
    }
    c.rect(x, y + h - 6, w, 6, flat(alpha(darker(a, 0.3), 0.4)));
}

void drawWindow(Canvas& c, double x, double y, double w, double h, bool curtains, Rgb curtain) {
    c.roundRect(x - 8, y - 8, w + 16, h + 16, 12, soft(palette::white));
    c.rect(x, y, w, h, {hex("#bfe9ff"), hex("#8fd3fb"), hex("#5ea9d6"), 3});
    c.clipped([&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); },
              [&] {
                  c.circle(x + w * 0.78, y + h * 0.78, std::min(w, h) * 0.13, soft(hex("#ffd84a")));
                  for (auto [cx, cy, s] : std::vector<std::tuple<double, double, double>>{
                           {0.25, 0.7, 1.0}, {0.55, 0.45, 0.8}, {0.9, 0.3, 0.7}}) {
                      double px = x + w * cx, py = y + h * cy, r = std::min(w, h) * 0.08 * s;
                      c.circle(px, py, r, flat(alpha(palette::white, 0.95)));
                      c.circle(px - r, py - r * 0.3, r * 0.75, flat(alpha(palette::white, 0.95)));
                      c.circle(px + r, py - r * 0.3, r * 0.8, flat(alpha(palette::white, 0.95)));
                  }
                  c.rect(x, y, w, h * 0.18, flat(hex("#8fd17a")));
              });
    c.rect(x + w / 2 - 5, y, 10, h, soft(palette::white, 2));
    c.rect(x, y + h / 2 - 5, w, 10, soft(palette::white, 2));
    c.roundRect(x - 18, y - 20, w + 36, 16, 6, soft(hex("#f3f3f3")));
    if (curtains) {
        for (int side : {0, 1}) {
            double cx0 = side == 0 ? x - 30 : x + w - w * 0.22 + 30;
            double cw = w * 0.22;
            c.shape(
                [&](cairo_t* cr) {
                    cairo_move_to(cr, cx0, y + h + 28);
                    cairo_line_to(cr, cx0 + cw, y + h + 28);
                    cairo_curve_to(cr, cx0 + cw * (side == 0 ? 0.6 : 0.9), y + h * 0.4,
                                   cx0 + cw * (side == 0 ? 0.9 : 0.1), y + h * 0.2,
                                   cx0 + cw * (side == 0 ? 0.7 : 0.3), y - 10);
                    cairo_line_to(cr, cx0 + (side == 0 ? 0 : cw * 0.0), y - 10);
                    cairo_close_path(cr);
                },
                soft(curtain));
            for (int i = 1; i < 3; ++i)
                c.line({cx0 + cw * i / 3, y + h + 20}, {cx0 + cw * i / 3.5, y + h * 0.4},
                       alpha(darker(curtain, 0.25), 0.6), 3);
        }
        c.roundRect(x - 50, y + h + 22, w + 100, 12, 6, soft(palette::woodDark));
    }
}

void drawCabinetDoors(Canvas& c, double x, double y, double w, double h, Rgb base, int doors) {
    c.roundRect(x, y, w, h, 8, soft(base));
    double dw = (w - 12) / doors;
    for (int i = 0; i < doors; ++i) {
        double dx = x + 6 + i * dw;
        c.roundRect(dx + 4, y + 8, dw - 8, h - 16, 8,
                    {lighter(base, 0.35), lighter(base, 0.1), darker(base, 0.35), 2.5});
        double kx = (i % 2 == 0) ? dx + dw - 20 : dx + 20;
        if (doors == 1)
            kx = dx + dw / 2;
        c.circle(kx, y + h / 2, 6, soft(hex("#f5c542"), 2));
    }
}

void drawShelfBoard(Canvas& c, double x, double y, double w, Rgb base) {
    c.rect(x, y - 12, w, 12, soft(base, 2));
    c.rect(x, y - 16, w, 4, flat(alpha(darker(base, 0.4), 0.5)));
}

void drawPlant(Canvas& c, double cx, double y, double size, Rgb pot) {
    Style leaf = soft(hex("#5cbf5a"), 2.5);
    for (int i = 0; i < 7; ++i) {
        double a = kPi * (0.15 + 0.7 * i / 6.0);
        double lx = cx + std::cos(a) * size * 0.55, ly = y + size * 0.5 + std::sin(a) * size * 0.55;
        c.with({lx, ly}, a * 180 / kPi - 90, 1,
               [&] { c.ellipse(0, 0, size * 0.12, size * 0.28, leaf); });
    }
    c.polygon({{cx - size * 0.3, y + size * 0.45},
               {cx + size * 0.3, y + size * 0.45},
               {cx + size * 0.22, y},
               {cx - size * 0.22, y}},
              soft(pot));
    c.roundRect(cx - size * 0.34, y + size * 0.38, size * 0.68, size * 0.12, 4,
                soft(darker(pot, 0.1)));
}

void drawClock(Canvas& c, double cx, double cy, double r) {
    c.circle(cx, cy, r, soft(hex("#ff8a65")));
    c.circle(cx, cy, r * 0.8, {palette::white, hex("#f2f2f2"), hex("#c76a4f"), 2});
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        c.circle(cx + std::cos(a) * r * 0.66, cy + std::sin(a) * r * 0.66, r * 0.05,
                 flat(palette::ink));
    }
    c.line({cx, cy}, {cx, cy + r * 0.55}, palette::ink, 3);
    c.line({cx, cy}, {cx + r * 0.38, cy + r * 0.1}, palette::ink, 3);
    c.circle(cx, cy, r * 0.08, flat(hex("#ff5a5f")));
}

void drawWallFrame(Canvas& c, double cx, double cy, double w, double h, double tiltDeg, int motif) {
    c.with({cx, cy}, tiltDeg, 1, [&] {
        c.roundRect(-w / 2, -h / 2, w, h, 8, soft(hex("#e0a050"), 3));
        double iw = w - 24, ih = h - 24;
        c.rect(-iw / 2, -ih / 2, iw, ih, {hex("#bfe9ff"), hex("#e9f8ff"), hex("#b37a3a"), 2});
        c.clipped([&](cairo_t* cr) { cairo_rectangle(cr, -iw / 2, -ih / 2, iw, ih); },
                  [&] {
                      c.ellipse(0, -ih / 2, iw * 0.7, ih * 0.3, soft(hex("#7fcf6a"), 0));
                      if (motif == 0) {
                          c.rect(-iw * 0.18, -ih * 0.3, iw * 0.3, ih * 0.3,
                                 soft(hex("#ff9f68"), 2));
                          c.polygon({{-iw * 0.25, 0}, {iw * 0.19, 0}, {-iw * 0.03, ih * 0.2}},
                                    soft(hex("#e8483f"), 2));
                          c.circle(iw * 0.3, ih * 0.22, ih * 0.12, soft(hex("#ffd84a"), 2));
                      } else {
                          for (int i = 0; i < 3; ++i) {
                              double fx = -iw * 0.25 + i * iw * 0.25;
                              c.line({fx, -ih * 0.3}, {fx, ih * 0.02}, hex("#3f9d3f"), 3);
                              c.circle(fx, ih * 0.06, ih * 0.09,
                                       soft(hex(i == 1 ? "#ff7eb6" : "#ffb347"), 2));
                          }
                      }
                  });
    });
}

void drawBasketWeave(Canvas& c, double x, double y, double w, double h, Rgb base) {
    Rgb dark = alpha(darker(base, 0.35), 0.8);
    Rgb light = alpha(lighter(base, 0.35), 0.7);
    for (double sy = y + 8; sy < y + h; sy += 14) {
        c.line({x, sy}, {x + w, sy}, dark, 2);
        c.line({x, sy + 4}, {x + w, sy + 4}, light, 2);
    }
    int row = 0;
    for (double sy = y; sy < y + h; sy += 14, ++row)
        for (double sx = x + (row % 2) * 12; sx < x + w; sx += 24)
            c.line({sx, sy + 2}, {sx, std::min(y + h, sy + 12)}, dark, 2);
}

// --- Buttons and text ---

void drawIcon(Canvas& c, const std::string& icon, double x, double y, double s) {
    Style glyph = {palette::white, hex("#f3f3f3"), hex("#3b2a28a0"), 3};
    auto P = [&](double u, double v) { return Pt{x + u * s, y + v * s}; };
    if (icon == "back" || icon == "next") {
        double d = icon == "back" ? 1 : -1;
        auto Q = [&](double u, double v) { return P(0.5 + d * (u - 0.5), v); };
        c.polygon({Q(0.15, 0.5), Q(0.5, 0.85), Q(0.5, 0.64), Q(0.85, 0.64), Q(0.85, 0.36),
                   Q(0.5, 0.36), Q(0.5, 0.15)},
                  glyph);
    } else if (icon == "home") {
        c.polygon({P(0.1, 0.5), P(0.5, 0.88), P(0.9, 0.5)}, glyph);
        c.rect(x + 0.22 * s, y + 0.12 * s, 0.56 * s, 0.42 * s, glyph);
        c.roundRect(x + 0.42 * s, y + 0.12 * s, 0.16 * s, 0.24 * s, 3, soft(hex("#f5a623"), 2));
    } else if (icon == "camera") {
        c.roundRect(x + 0.1 * s, y + 0.22 * s, 0.8 * s, 0.52 * s, 8, glyph);
        c.rect(x + 0.34 * s, y + 0.72 * s, 0.3 * s, 0.1 * s, glyph);
        c.circle(x + 0.5 * s, y + 0.48 * s, 0.16 * s, soft(hex("#5a6ee0"), 2));
    } else if (icon == "spray") {
        c.roundRect(x + 0.35 * s, y + 0.1 * s, 0.32 * s, 0.5 * s, 8, glyph);
        c.rect(x + 0.4 * s, y + 0.6 * s, 0.2 * s, 0.14 * s, glyph);
        c.polygon({P(0.3, 0.74), P(0.62, 0.74), P(0.62, 0.86), P(0.3, 0.82)}, glyph);
        for (int i = 0; i < 3; ++i)
            c.circle(x + (0.18 - i * 0.05) * s, y + (0.86 - i * 0.06 + (i % 2) * 0.08) * s,
                     0.035 * s, flat(palette::white));
    } else if (icon == "duster") {
        c.shape(
            [&](cairo_t* cr) {
                blobPath(cr, {P(0.15, 0.3), P(0.45, 0.18), P(0.85, 0.3), P(0.8, 0.62), P(0.5, 0.75),
                              P(0.18, 0.62)});
            },
            glyph);
        for (int i = 0; i < 3; ++i)
            c.line(P(0.3 + i * 0.18, 0.3), P(0.28 + i * 0.18, 0.62), hex("#f28bb2"), 3);
    } else if (icon == "wood") {
        c.with(P(0.5, 0.5), 20, 1, [&] {
            c.roundRect(-0.4 * s, -0.12 * s, 0.8 * s, 0.24 * s, 5, glyph);
            c.line({-0.3 * s, 0}, {0.3 * s, 0.02 * s}, hex("#c98a52"), 2);
        });
    } else if (icon == "nails") {
        for (int i = 0; i < 2; ++i) {
            double u = 0.38 + i * 0.24;
            c.roundRect(x + (u - 0.14) * s, y + 0.72 * s, 0.28 * s, 0.08 * s, 3, glyph);
            c.polygon({P(u - 0.04, 0.72), P(u + 0.04, 0.72), P(u, 0.18)}, glyph);
        }
    } else if (icon == "hammer") {
        c.with(P(0.5, 0.5), -35, 1, [&] {
            c.roundRect(-0.06 * s, -0.42 * s, 0.12 * s, 0.62 * s, 4, glyph);
            c.roundRect(-0.28 * s, 0.14 * s, 0.56 * s, 0.2 * s, 5, glyph);
        });
    } else if (icon == "ladder") {
        c.line(P(0.3, 0.1), P(0.38, 0.9), palette::white, 0.09 * s);
        c.line(P(0.7, 0.1), P(0.62, 0.9), palette::white, 0.09 * s);
        for (int i = 0; i < 4; ++i) {
            double v = 0.22 + i * 0.2;
            c.line(P(0.32 + i * 0.02, v), P(0.68 - i * 0.02, v), palette::white, 0.07 * s);
        }
    } else if (icon == "glue") {
        c.roundRect(x + 0.3 * s, y + 0.12 * s, 0.4 * s, 0.5 * s, 8, glyph);
        c.polygon({P(0.42, 0.62), P(0.58, 0.62), P(0.5, 0.85)}, glyph);
        c.circle(x + 0.5 * s, y + 0.37 * s, 0.08 * s, soft(hex("#ffd84a"), 2));
    } else if (icon == "wall") {
        c.roundRect(x + 0.12 * s, y + 0.58 * s, 0.6 * s, 0.24 * s, 6, glyph);
        c.polyline({P(0.72, 0.7), P(0.86, 0.7), P(0.86, 0.48), P(0.5, 0.48), P(0.5, 0.38)},
                   palette::white, 0.06 * s);
        c.roundRect(x + 0.44 * s, y + 0.08 * s, 0.12 * s, 0.32 * s, 4, glyph);
    } else if (icon == "sofa") {
        c.roundRect(x + 0.16 * s, y + 0.4 * s, 0.68 * s, 0.34 * s, 8, glyph);
        c.roundRect(x + 0.08 * s, y + 0.24 * s, 0.84 * s, 0.24 * s, 8, glyph);
        c.rect(x + 0.14 * s, y + 0.14 * s, 0.08 * s, 0.12 * s, glyph);
        c.rect(x + 0.78 * s, y + 0.14 * s, 0.08 * s, 0.12 * s, glyph);
    } else if (icon == "floor") {
        for (int i = 0; i < 3; ++i)
            c.polygon({P(0.1 + i * 0.04, 0.2 + i * 0.2), P(0.9 - i * 0.04, 0.2 + i * 0.2),
                       P(0.88 - i * 0.04, 0.36 + i * 0.2), P(0.12 + i * 0.04, 0.36 + i * 0.2)},
                      glyph);
    } else if (icon == "table") {
        c.ellipse(x + 0.5 * s, y + 0.62 * s, 0.4 * s, 0.12 * s, glyph);
        c.polygon({P(0.12, 0.62), P(0.88, 0.62), P(0.8, 0.36), P(0.2, 0.36)}, glyph);
        c.rect(x + 0.26 * s, y + 0.1 * s, 0.07 * s, 0.28 * s, glyph);
        c.rect(x + 0.67 * s, y + 0.1 * s, 0.07 * s, 0.28 * s, glyph);
    }
}

void drawRoundButton(Canvas& c, Rgb colour, const std::string& icon, const std::string& label) {
    double w = c.width(), h = c.height();
    double r = std::min(w, h) / 2 - 4;
    double cx = w / 2, cy = h / 2 + 2;
    c.circle(cx, cy - 4, r, flat(darker(colour, 0.4)));
    c.circle(cx, cy, r, {lighter(colour, 0.3), darker(colour, 0.1), darker(colour, 0.5), 3});
    c.circle(cx, cy, r - 7, {{0, 0, 0, 0}, {0, 0, 0, 0}, alpha(palette::white, 0.6), 3});
    double s = r * (label.empty() ? 1.2 : 1.0);
    drawIcon(c, icon, cx - s / 2, cy - s / 2 + (label.empty() ? 0 : r * 0.16), s);
    if (!label.empty())
        c.text(cx, cy - r * 0.58, label, r * 0.3, palette::white, darker(colour, 0.5), 3, r * 1.3);
    c.gloss(cx - r * 0.3, cy + r * 0.52, r * 0.38, r * 0.16, 0.4);
}

void drawHeart(Canvas& c, double x, double y, double s, const Style& st) {
    c.shape(
        [&](cairo_t* cr) {
            cairo_move_to(cr, x, y - s);
            cairo_curve_to(cr, x - s * 2, y + s * 0.3, x - s * 0.6, y + s * 1.6, x, y + s * 0.6);
            cairo_curve_to(cr, x + s * 0.6, y + s * 1.6, x + s * 2, y + s * 0.3, x, y - s);
            cairo_close_path(cr);
        },
        st);
}

void drawCoin(Canvas& c, double cx, double cy, double r) {
    c.circle(cx, cy - r * 0.12, r, flat(hex("#b07d10")));
    c.circle(cx, cy, r, {hex("#ffe680"), hex("#f5b82e"), hex("#9c6a00"), std::max(1.5, r * 0.1)});
    c.circle(cx, cy, r * 0.72, outlined({0, 0, 0, 0}, hex("#d79a1c"), std::max(1.0, r * 0.06)));
    c.star(cx, cy, r * 0.45, r * 0.2, flat(hex("#fff3b0")));
}

// A small picture inside a speech bubble, filling the box (x, y, w, h).
void drawBubblePicture(Canvas& c, const std::string& picture, double x, double y, double w,
                       double h) {
    double r = std::min(h / 2, w / 7);
    double cx = x + w / 2, cy = y + h / 2;
    if (picture == "coins") {
        for (int i = -1; i <= 1; ++i)
            drawCoin(c, cx + i * r * 2.2, cy, r);
    } else if (picture == "heart") {
        drawHeart(c, cx, cy - r * 0.4, r * 0.9, soft(hex("#ff6f91"), 2.5));
    } else if (picture == "breakfast") {
        // An egg and a slice of toast.
        c.ellipse(cx - r * 1.3, cy, r * 0.75, r * 0.95,
                  {hex("#fffaf0"), hex("#f0dcc0"), hex("#b89a78"), 2.5});
        c.roundRect(cx + r * 0.3, cy - r * 0.9, r * 1.8, r * 1.8, r * 0.5,
                    {hex("#e8a24a"), hex("#c97a2a"), hex("#8a4f1c"), 2.5});
        c.roundRect(cx + r * 0.55, cy - r * 0.65, r * 1.3, r * 1.3, r * 0.35, flat(hex("#f7d38a")));
    }
}

void drawBubble(Canvas& c, Rgb colour, const std::string& tail, const std::string& text,
                const std::string& picture) {
    double w = c.width(), h = c.height();
    double m = 26; // room for the tail
    double bx = tail == "left" ? m : 4, bw = w - m - 4;
    double by = tail == "bottom" ? m : 14, bh = h - by - 4;
    Style st = {palette::white, colour, hex("#6b4c9a"), 4};
    c.shape(
        [&](cairo_t* cr) {
            roundRectPath(cr, bx, by, bw, bh, 30);
            if (tail == "left")
                polygonPath(cr, {{bx + 4, by + 24}, {4, 8}, {bx + 36, by + 6}});
            else
                polygonPath(cr, {{bx + bw - 36, by + 6}, {w - 4, 6}, {bx + bw - 4, by + 26}});
        },
        {st.top, st.bottom, st.line, 0});
    // Outline drawn separately so the tail joins the body without a seam.
    c.shape([&](cairo_t* cr) { roundRectPath(cr, bx, by, bw, bh, 30); },
            {{0, 0, 0, 0}, {0, 0, 0, 0}, st.line, 4});
    c.shape(
        [&](cairo_t* cr) {
            roundRectPath(cr, bx + 2, by + 2, bw - 4, bh - 4, 28);
            if (tail == "left")
                polygonPath(cr, {{bx + 6, by + 26}, {6, 10}, {bx + 34, by + 8}});
            else
                polygonPath(cr, {{bx + bw - 34, by + 8}, {w - 6, 8}, {bx + bw - 6, by + 26}});
        },
        {st.top, st.bottom, st.line, 0});
    if (tail == "left")
        c.polyline({{bx + 4, by + 24}, {5, 8}, {bx + 36, by + 5}}, st.line, 4);
    else
        c.polyline({{bx + bw - 36, by + 5}, {w - 5, 6}, {bx + bw - 4, by + 26}}, st.line, 4);
    // Up to two lines of text, split at the middle space.
    std::string a = text, b;
    double size = bh * 0.26;
    if (text.size() > 12) {
        size_t mid = text.size() / 2, best = std::string::npos;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == ' ' && (best == std::string::npos ||
                                   std::abs(int(i) - int(mid)) < std::abs(int(best) - int(mid))))
                best = i;
        if (best != std::string::npos) {
            a = text.substr(0, best);
            b = text.substr(best + 1);
        }
    }
    double cx = bx + bw / 2, cy = by + bh / 2;
    if (!picture.empty()) {
        // The picture above, one line of smaller text below.
        drawBubblePicture(c, picture, bx + 24, by + bh * 0.46, bw - 48, bh * 0.42);
        c.text(cx, by + bh * 0.25, text, size * 0.9, hex("#6b4c9a"), palette::white, 0, bw - 30);
        return;
    }
    if (b.empty()) {
        c.text(cx, cy, a, size * 1.15, hex("#6b4c9a"), palette::white, 0, bw - 30);
    } else {
        c.text(cx, cy + size * 0.6, a, size, hex("#6b4c9a"), palette::white, 0, bw - 30);
        c.text(cx, cy - size * 0.6, b, size, hex("#6b4c9a"), palette::white, 0, bw - 30);
    }
}

void drawPointingHand(Canvas& c, double x, double y, double w, double h) {
    Rgb skin = palette::skin;
    Style hand = {lighter(skin, 0.15), darker(skin, 0.05), hex("#b0674a"), 3.5};
    Rgb sleeve = hex("#4aa3f0");
    double cx = x + w / 2;
    // The hand keeps its shape in the lower 120 units; a taller picture shows more sleeve, so
    // the fingertip sits further below the picture's centre.
    double u = 120;
    c.roundRect(x + w * 0.2, y + u * 0.72, w * 0.6, h - u * 0.72 - 4, w * 0.26, soft(sleeve));
    // Index finger, tip at the bottom centre.
    c.roundRect(cx - w * 0.12, y + 3, w * 0.24, u * 0.55, w * 0.12, hand);
    // Palm with curled fingers.
    c.roundRect(x + w * 0.12, y + u * 0.4, w * 0.76, u * 0.38, w * 0.2, hand);
    for (int i = 0; i < 3; ++i)
        c.roundRect(x + w * (0.5 + i * 0.12), y + u * 0.36, w * 0.13, u * 0.16, w * 0.06, hand);
    c.roundRect(x + w * 0.04, y + u * 0.5, w * 0.2, u * 0.2, w * 0.09, hand);
    // Nail and cuff.
    c.roundRect(cx - w * 0.07, y + 8, w * 0.14, u * 0.08, 4, flat(hex("#ffe9e0")));
    c.roundRect(x + w * 0.1, y + u * 0.76, w * 0.8, u * 0.2, 8, soft(darker(sleeve, 0.1)));
    c.gloss(x + w * 0.35, y + u * 0.88, w * 0.2, u * 0.04, 0.5);
}

void addPartPictures(PictureBook& book) {
    book["solid"] = [](Canvas& c, const Entry& e) {
        c.rect(0, 0, c.width(), c.height(), flat(hex(param(e, "color", "#000000"))));
    };
    // Closed eyes for a face; `dx` moves them off the picture's centre, for a face turned to
    // one side whose overlay still stands where the layout puts it.
    book["eyes_closed"] = [](Canvas& c, const Entry& e) {
        drawClosedEyes(c, {c.width() / 2.0 + paramNumber(e, "dx", 0), c.height() / 2.0},
                       character(param(e, "who")));
    };
    book["mouth"] = [](Canvas& c, const Entry& e) {
        drawMouth(c, {c.width() / 2.0, c.height() * 0.55}, c.width() * 0.7,
                  paramNumber(e, "open", 0) != 0);
    };
    book["round_button"] = [](Canvas& c, const Entry& e) {
        drawRoundButton(c, hex(param(e, "color", "#f5a623")), param(e, "icon"), e.text);
    };
    book["bubble"] = [](Canvas& c, const Entry& e) {
        drawBubble(c, hex(param(e, "color", "#ffffff")), param(e, "tail", "left"), e.text,
                   param(e, "picture"));
    };
    book["pointing_hand"] = [](Canvas& c, const Entry&) {
        drawPointingHand(c, 0, 0, c.width(), c.height());
    };
    book["text_line"] = [](Canvas& c, const Entry& e) {
        Rgb col = hex(param(e, "color", "#f0533e"));
        double size = paramNumber(e, "size", c.height() * 0.6);
        c.text(c.width() / 2.0, c.height() / 2.0 - 3, e.text, size, darker(col, 0.45),
               darker(col, 0.45), 10, c.width() - 8);
        c.text(c.width() / 2.0, c.height() / 2.0, e.text, size, col, palette::white, 7,
               c.width() - 8);
    };
    book["plate"] = [](Canvas& c, const Entry& e) {
        DishLook look{hex(param(e, "color", "#7fc8f8")), paramNumber(e, "dirty", 0) != 0,
                      int(paramNumber(e, "tilt", 0)), param(e, "pattern")};
        double w = c.width(), h = c.height();
        if (param(e, "food") == "eggs") {
            drawPlate(c, 0, 0, w, h * 0.8, look);
            double ey = h * 0.42;
            for (auto [dx, dy] : std::vector<std::pair<double, double>>{
                     {-0.22, 0.02}, {0.0, 0.1}, {0.22, 0.02}, {0.0, -0.08}}) {
                double ex = w / 2 + dx * w, eyy = ey + dy * h;
                c.ellipse(ex, eyy, w * 0.09, h * 0.2,
                          {hex("#fffaf0"), hex("#f3e3c8"), hex("#b89a78"), 2.5});
                c.gloss(ex - w * 0.03, eyy + h * 0.07, w * 0.025, h * 0.05, 0.7);
            }
            return;
        }
        drawPlate(c, 0, 0, w, h, look);
    };
    book["cup"] = [](Canvas& c, const Entry& e) {
        DishLook look{hex(param(e, "color", "#7ec4f4")), paramNumber(e, "dirty", 0) != 0, 0, ""};
        double tilt = paramNumber(e, "tilt", 0);
        double w = c.width(), h = c.height();
        // A few pixels clear of the edges, so the rim and the handle are never cut.
        const double m = 5;
        if (tilt != 0) {
            c.with({w / 2, h / 2}, tilt, 0.76,
                   [&] { drawCup(c, -w / 2 + m, -h / 2 + m, w - 2 * m, h - 2 * m, look, false); });
        } else {
            drawCup(c, m, m, w - 2 * m, h - 2 * m, look, paramNumber(e, "tea", 0) != 0);
        }
    };
    book["mug"] = [](Canvas& c, const Entry& e) {
        DishLook look{hex(param(e, "color", "#b99af0")), paramNumber(e, "dirty", 0) != 0, 0, ""};
        drawMug(c, 3, 3, c.width() - 6, c.height() - 6, look);
    };
    book["bowl"] = [](Canvas& c, const Entry& e) {
        DishLook look{hex(param(e, "color", "#f27e9b")), paramNumber(e, "dirty", 0) != 0, 0, ""};
        drawBowl(c, 0, 0, c.width(), c.height(), look, param(e, "food"));
    };
    book["glass"] = [](Canvas& c, const Entry& e) {
        double tilt = paramNumber(e, "tilt", 0);
        double w = c.width(), h = c.height();
        Rgb juice = hex(param(e, "juice", "#ffb347"));
        bool empty = paramNumber(e, "empty", 0) != 0;
        if (tilt != 0)
            c.with({w / 2, h / 2}, tilt, 0.72,
                   [&] { drawGlass(c, -w * 0.4, -h * 0.5, w * 0.8, h, juice, empty); });
        else
            drawGlass(c, 3, 3, w - 6, h - 6, juice, empty);
    };
    book["teapot"] = [](Canvas& c, const Entry& e) {
        drawTeapot(c, 0, 0, c.width(), c.height(), hex(param(e, "color", "#ffcf5a")));
    };
    book["dirt"] = [](Canvas& c, const Entry& e) {
        double w = c.width(), h = c.height();
        unsigned seed = unsigned(paramNumber(e, "seed", 1));
        std::string shape = param(e, "shape", "plate");
        if (shape == "cup")
            drawDirt(c, 4, 8, w * 0.72, h - 20, seed, 1.6);
        else if (shape == "bowl")
            drawDirt(c, w * 0.1, h * 0.3, w * 0.8, h * 0.55, seed, 1.6);
        else
            drawDirt(c, w * 0.12, h * 0.15, w * 0.76, h * 0.7, seed, 1.8);
    };
    book["basket"] = [](Canvas& c, const Entry& e) {
        Rgb base = hex(param(e, "color", "#d99a4e"));
        std::string part = param(e, "part", "back");
        double w = c.width(), h = c.height();
        Style st = soft(base, 3);
        // The height of the front wall's rim; a low rim shows more of what lies in the basket.
        const double kRim = std::stod(param(e, "rim", "0.55"));
        if (part == "back") {
            // Handle and back wall; the pieces go in front of this. The handle's arch reaches
            // `handle` of the height at its top and is `grip` of the height thick there.
            const double top = std::stod(param(e, "handle", "0.925"));
            const double grip = std::stod(param(e, "grip", "0.1"));
            // A cubic arch from h * 0.55 with both control points at c peaks at 0.55 + 0.75 (c -
            // 0.55).
            const double outer = 0.55 + (top - 0.55) / 0.75, inner = outer - grip / 0.75;
            c.shape(
                [&](cairo_t* cr) {
                    cairo_move_to(cr, w * 0.12, h * 0.55);
                    cairo_curve_to(cr, w * 0.12, h * outer, w * 0.88, h * outer, w * 0.88,
                                   h * 0.55);
                    cairo_line_to(cr, w * 0.8, h * 0.55);
                    cairo_curve_to(cr, w * 0.8, h * inner, w * 0.2, h * inner, w * 0.2, h * 0.55);
                    cairo_close_path(cr);
                },
                st);
            c.roundRect(6, 8, w - 12, h * 0.55, 16,
                        {darker(base, 0.25), darker(base, 0.4), darker(base, 0.55), 3});
            c.ellipse(w / 2, h * 0.56, w / 2 - 6, h * 0.07, flat(darker(base, 0.5)));
        } else if (part == "front") {
            // The front wall, lower part of the basket, drawn over the pieces.
            c.shape(
                [&](cairo_t* cr) {
                    cairo_move_to(cr, 4, h * kRim);
                    cairo_line_to(cr, w - 4, h * kRim);
                    cairo_line_to(cr, w - 16, 6);
                    cairo_line_to(cr, 16, 6);
                    cairo_close_path(cr);
                },
                st);
            c.clipped(
                [&](cairo_t* cr) {
                    polygonPath(cr, {{4, h * kRim}, {w - 4, h * kRim}, {w - 16, 6}, {16, 6}});
                },
                [&] { drawBasketWeave(c, 0, 6, w, h * (kRim - 0.05), base); });
            c.roundRect(3, h * (kRim - 0.05), w - 6, h * 0.1, 8, soft(darker(base, 0.1), 3));
            c.gloss(w * 0.3, h * (kRim - 0.13), w * 0.15, h * 0.03, 0.4);
        } else {
            // The rim and the front of the handle only.
            c.roundRect(3, h * (kRim - 0.05), w - 6, h * 0.1, 8, soft(lighter(base, 0.05), 3));
            c.line({w * 0.14, h * (kRim + 0.01)}, {w * 0.16, h * (kRim + 0.17)}, darker(base, 0.3),
                   7);
            c.line({w * 0.86, h * (kRim + 0.01)}, {w * 0.84, h * (kRim + 0.17)}, darker(base, 0.3),
                   7);
            for (double sx = 14; sx < w - 10; sx += 22)
                c.line({sx, h * (kRim - 0.03)}, {sx + 8, h * (kRim + 0.03)},
                       alpha(darker(base, 0.4), 0.7), 2);
        }
    };
}

} // namespace hd::assetgen
