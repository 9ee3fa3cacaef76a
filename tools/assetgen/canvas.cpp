/*
 * Draws antialiased vector pictures with cairo and writes them out as PNG. The free functions
 * derive colours, bundle them into styles and append outlines to a cairo path without painting.
 * The filled shapes of Canvas go through shape(), which paints any such outline with a vertical
 * gradient and an optional line, while strokes, soft spots and text paint directly. All drawing
 * shares one cairo context, so the transform or clip that with() and clipped() set applies to
 * whatever their callbacks draw and ends when they return.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hd::assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

void setSource(cairo_t* cr, Rgb c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

} // namespace

// Accepts #rrggbb, or #rrggbbaa with alpha; "#ff8000" gives about {1, 0.5, 0, 1}. A string of
// another length or without the # keeps the starting values and comes back as opaque black, with
// no error.
Rgb hex(const std::string& s) {
    unsigned r = 0, g = 0, b = 0, a = 255;
    if (s.size() == 7 && s[0] == '#')
        std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    else if (s.size() == 9 && s[0] == '#')
        std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

// Blends alpha along with the colour. t is not clamped, so values outside 0..1 run past the two
// ends.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Rgb lighter(Rgb c, double t) {
    // White takes the alpha of c, so the blend changes the colour and leaves the transparency
    // alone.
    return mix(c, {1, 1, 1, c.a}, t);
}
Rgb darker(Rgb c, double t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
Rgb alpha(Rgb c, double a) {
    // Replaces the alpha instead of multiplying it, so the old transparency of c is lost.
    return {c.r, c.g, c.b, a};
}

Style soft(Rgb base, double lineWidth) {
    return {lighter(base, 0.28), darker(base, 0.08), darker(base, 0.5), lineWidth};
}
Style flat(Rgb c) {
    // A line width of 0 makes shape() skip the stroke.
    return {c, c, c, 0};
}
Style outlined(Rgb fill, Rgb line, double lineWidth) {
    return {fill, fill, line, lineWidth};
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap. With w 40, h 10 and
    // r 8 it becomes 5, and the short ends turn into half circles.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo joins each arc to the end of the one before with a straight line, which draws the
    // sides; the corners must therefore stay in this order.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale has no inverse and would put the whole context into a lasting error state, so
    // an empty ellipse adds no path.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // Restoring before anyone strokes keeps the path points but drops the stretch, so the outline
    // has the same width all round.
    cairo_restore(cr);
}

void polygonPath(cairo_t* cr, const std::vector<Pt>& points) {
    if (points.empty())
        return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

// Catmull-Rom through the points, turned into cubic Béziers.
void blobPath(cairo_t* cr, const std::vector<Pt>& p) {
    size_t n = p.size();
    if (n < 3) {
        polygonPath(cr, p);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap to close the curve: with four points and i = 0 the neighbours are p[3],
        // p[0], p[1] and p[2]. Adding n before subtracting 1 keeps the unsigned index from
        // wrapping below zero.
        const Pt& p0 = p[(i + n - 1) % n];
        const Pt& p1 = p[i];
        const Pt& p2 = p[(i + 1) % n];
        const Pt& p3 = p[(i + 2) % n];
        // The tangent at a point is half the distance between its neighbours, and a Bézier handle
        // is a third of the tangent, hence the 6. The curve meets every point but may bulge
        // outside the polygon they form.
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
                       p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

// cr_ is created from surface_, and members initialise in the order the class declares them, so
// surface_ has to be declared first. w_ and h_ hold the area inside the margins: 128 wide with 4
// left and right gives 120.
Canvas::Canvas(int width, int height, Margins m)
    : w_(int(std::lround(width - m.left - m.right))),
      h_(int(std::lround(height - m.bottom - m.top))),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Flip to y-up so positions read like the game's node coordinates.
    cairo_translate(cr_, 0, height);
    cairo_scale(cr_, 1, -1);
    cairo_translate(cr_, m.left, m.bottom);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::shape(const std::function<void(cairo_t*)>& path, const Style& style) {
    // cairo_save() does not cover the current path, so leftovers of earlier drawing must be
    // cleared here or they would be painted too.
    cairo_new_path(cr_);
    path(cr_);
    double x1, y1, x2, y2;
    cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    // The gradient runs from the highest y to the lowest because y points up, putting style.top at
    // the upper edge. The extents are in the current coordinates, so inside with() the gradient
    // turns with the shape.
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(0, std::max(y1, y2), 0, std::min(y1, y2));
    cairo_pattern_add_color_stop_rgba(pattern, 0, style.top.r, style.top.g, style.top.b,
                                      style.top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, style.bottom.r, style.bottom.g, style.bottom.b,
                                      style.bottom.a);
    cairo_set_source(cr_, pattern);
    if (style.lineWidth > 0) {
        cairo_fill_preserve(cr_);
        setSource(cr_, style.line);
        cairo_set_line_width(cr_, style.lineWidth);
        cairo_stroke(cr_);
    } else {
        cairo_fill(cr_);
    }
    cairo_pattern_destroy(pattern);
}

void Canvas::rect(double x, double y, double w, double h, const Style& style) {
    shape([&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); }, style);
}

void Canvas::roundRect(double x, double y, double w, double h, double r, const Style& style) {
    shape([&](cairo_t* cr) { roundRectPath(cr, x, y, w, h, r); }, style);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, const Style& style) {
    shape([&](cairo_t* cr) { ellipsePath(cr, cx, cy, rx, ry); }, style);
}

void Canvas::polygon(const std::vector<Pt>& points, const Style& style) {
    shape([&](cairo_t* cr) { polygonPath(cr, points); }, style);
}

void Canvas::blob(const std::vector<Pt>& points, const Style& style) {
    shape([&](cairo_t* cr) { blobPath(cr, points); }, style);
}

void Canvas::star(double cx, double cy, double outer, double inner, const Style& style, int points,
                  double rotationDeg) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        // Starts straight up and alternates outer and inner radius. Five points give ten corners
        // 36 degrees apart: 90, 126, 162 and so on. Positive rotation turns anticlockwise, as y
        // points up.
        double a = kPi / 2 + rotationDeg * kPi / 180 + i * kPi / points;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon(pts, style);
}

void Canvas::line(Pt a, Pt b, Rgb colour, double width) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    setSource(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::curve(Pt a, Pt c1, Pt c2, Pt b, Rgb colour, double width) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, a.x, a.y);
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    setSource(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::polyline(const std::vector<Pt>& points, Rgb colour, double width) {
    if (points.empty())
        return;
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    setSource(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::gloss(double cx, double cy, double rx, double ry, double opacity) {
    ellipse(cx, cy, rx, ry, flat({1, 1, 1, opacity}));
}

void Canvas::shadow(double cx, double cy, double rx, double ry, double opacity) {
    cairo_new_path(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    // A unit circle under the scale above, so one radial gradient serves any ellipse. The source
    // must be set while that scale is active, since cairo fixes a pattern to the transform in
    // force at that moment.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.05, 0.1, opacity);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.1, 0.05, 0.1, opacity * 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.1, 0.05, 0.1, 0);
    cairo_set_source(cr_, p);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
    cairo_restore(cr_);
}

void Canvas::glow(double cx, double cy, double r, Rgb inner, Rgb outer) {
    cairo_new_path(cr_);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr_, p);
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::text(double cx, double cy, const std::string& s, double size, Rgb fill, Rgb outline,
                  double outlineWidth, double maxWidth) {
    if (s.empty())
        return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, 1, -1); // text is laid out y-down
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    // Half the outline sticks out on each side, so its full width comes off the room for the
    // letters. With maxWidth 100 and outline 6 the limit is 94, and text 188 wide at size 40
    // shrinks to size 20. The outline keeps its width.
    double limit = maxWidth > 0 ? maxWidth - outlineWidth : 0;
    if (limit > 0 && ext.width > limit) {
        size *= limit / ext.width;
        cairo_set_font_size(cr_, size);
        cairo_text_extents(cr_, s.c_str(), &ext);
    }
    cairo_new_path(cr_);
    // Centres the visible ink, not the advance or baseline. Width 50 with x_bearing 2 starts at
    // -27, so the ink spans -25 to 25. The bearings change with the size, which is why shrunk text
    // is measured again.
    cairo_move_to(cr_, -ext.width / 2 - ext.x_bearing, -ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr_, s.c_str());
    if (outlineWidth > 0) {
        setSource(cr_, outline);
        cairo_set_line_width(cr_, outlineWidth);
        // The outline goes first so that the fill then covers its inner half and the letters keep
        // their full weight.
        cairo_stroke_preserve(cr_);
    }
    setSource(cr_, fill);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::with(Pt origin, double rotationDeg, double scale, const std::function<void()>& draw) {
    cairo_save(cr_);
    // Points are scaled first, then rotated, then moved. With origin (100, 50), 90 degrees and
    // scale 2, a local (10, 0) lands on (100, 70). Line widths scale too.
    cairo_translate(cr_, origin.x, origin.y);
    cairo_rotate(cr_, rotationDeg * kPi / 180);
    cairo_scale(cr_, scale, scale);
    draw();
    cairo_restore(cr_);
}

void Canvas::clipped(const std::function<void(cairo_t*)>& path, const std::function<void()>& draw) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    path(cr_);
    // Narrows any clip already in force, so nested calls draw only where their areas overlap. It
    // also uses up the path, leaving draw() an empty one.
    cairo_clip(cr_);
    draw();
    cairo_restore(cr_);
}

bool Canvas::savePng(const std::string& path) {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace hd::assetgen
