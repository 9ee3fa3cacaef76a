// A small drawing surface over cairo for the generated pictures. Coordinates are
// y-up with the origin at the picture's lower-left corner, like the game's own
// node positions, so parts can be placed with the numbers the scenes use.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace hd::assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

struct Pt {
    double x = 0, y = 0;
};

// "#rrggbb" or "#rrggbbaa"; black when malformed.
Rgb hex(const std::string& s);
// Mixes towards white by t (0..1).
Rgb lighter(Rgb c, double t);
// Mixes towards black by t (0..1).
Rgb darker(Rgb c, double t);
// The same colour with another opacity.
Rgb alpha(Rgb c, double a);
// Linear mix of two colours.
Rgb mix(Rgb a, Rgb b, double t);

// How a shape is filled and outlined.
struct Style {
    Rgb top;              // fill colour at the top of the shape
    Rgb bottom;           // fill colour at the bottom (same as top: flat)
    Rgb line;             // outline colour
    double lineWidth = 3; // 0: no outline
};

// The house style: a soft top-to-bottom gradient and a darker outline.
Style soft(Rgb base, double lineWidth = 3);
// A flat fill without outline.
Style flat(Rgb c);
// A flat fill with an outline.
Style outlined(Rgb fill, Rgb line, double lineWidth = 3);

// Empty room around a drawing, in pixels, so nothing it draws reaches the picture's edge.
struct Margins {
    double left = 0, bottom = 0, right = 0, top = 0;
};

class Canvas {
public:
    // A picture of width x height pixels; with margins, the recipe draws into the area inside
    // them (its width() and height() are that area's) and the margins stay empty.
    Canvas(int width, int height, Margins margins = {});
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    cairo_t* cr() { return cr_; }

    // Fills and outlines whatever path the builder adds, with a gradient over its extents.
    void shape(const std::function<void(cairo_t*)>& path, const Style& style);
    void rect(double x, double y, double w, double h, const Style& style);
    void roundRect(double x, double y, double w, double h, double r, const Style& style);
    void ellipse(double cx, double cy, double rx, double ry, const Style& style);
    void circle(double cx, double cy, double r, const Style& style) {
        ellipse(cx, cy, r, r, style);
    }
    void polygon(const std::vector<Pt>& points, const Style& style);
    // A closed smooth curve through the points.
    void blob(const std::vector<Pt>& points, const Style& style);
    // A five-point (or n-point) star.
    void star(double cx, double cy, double outer, double inner, const Style& style, int points = 5,
              double rotationDeg = 0);
    // A stroked line with round ends.
    void line(Pt a, Pt b, Rgb colour, double width);
    // A stroked cubic curve with round ends.
    void curve(Pt a, Pt c1, Pt c2, Pt b, Rgb colour, double width);
    // A stroked polyline with round joins.
    void polyline(const std::vector<Pt>& points, Rgb colour, double width);
    // A translucent white highlight ellipse (the glossy look).
    void gloss(double cx, double cy, double rx, double ry, double opacity = 0.45);
    // A soft dark ellipse under an object.
    void shadow(double cx, double cy, double rx, double ry, double opacity = 0.18);
    // Bold text centred on (cx, cy) with an outline; the size shrinks to fit maxWidth when given.
    void text(double cx, double cy, const std::string& s, double size, Rgb fill, Rgb outline,
              double outlineWidth = 0, double maxWidth = 0);
    // A radial soft glow disc.
    void glow(double cx, double cy, double r, Rgb inner, Rgb outer);

    // Runs the drawing with a translation, rotation (degrees, counter-clockwise) and scale.
    void with(Pt origin, double rotationDeg, double scale, const std::function<void()>& draw);
    // Limits drawing to a path while the callback runs.
    void clipped(const std::function<void(cairo_t*)>& path, const std::function<void()>& draw);

    // Writes the picture; false on failure.
    bool savePng(const std::string& path);

private:
    int w_, h_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Path helpers for Canvas::shape and Canvas::clipped.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void polygonPath(cairo_t* cr, const std::vector<Pt>& points);
void blobPath(cairo_t* cr, const std::vector<Pt>& points);

} // namespace hd::assetgen
