// The drawing and sound routines the manifest names, and the picture parts they
// share (faces, dishes, baskets, buttons, rooms). Every routine draws into a canvas
// of the manifest's size, in y-up picture coordinates.
#pragma once

#include "canvas.h"
#include "manifest.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hd::assetgen {

using PictureRecipe = std::function<void(Canvas&, const Entry&)>;
using PictureBook = std::map<std::string, PictureRecipe>;

// Each group adds its recipes to the book.
void addPartPictures(PictureBook& book);
void addShellPictures(PictureBook& book);
void addMorningPictures(PictureBook& book);   // shopping, making food, table cleaning, eating
void addAfternoonPictures(PictureBook& book); // collecting, washing, drying
void addEveningPictures(PictureBook& book);   // cabinet, printing, decorating
// All picture recipes.
PictureBook allPictures();

// A deterministic random sequence, seeded per picture so output is reproducible.
class Random {
public:
    explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
    // Uniform in [0, 1).
    double next();
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    unsigned state_;
};
// A seed made from a text (the picture's name).
unsigned seedOf(const std::string& s);

// --- Colours used across the scenes ---
namespace palette {
extern const Rgb skin, skinShade, cheek, hairBrown, hairBlack, hairGold, white, ink, wood, woodDark,
    steel, steelDark, cream, sky;
} // namespace palette

// The outline of a drop filling a w x h picture, point up.
void dropPath(cairo_t* cr, double w, double h);

// --- Faces ---
// A character whose closed-eyes overlay and mouth frames must sit exactly on its face.
struct Character {
    Rgb skin;
    double eyeGap; // half the distance between the eye centres
    double eyeRx;  // open eye radius, horizontal
    double eyeRy;  // open eye radius, vertical
};
// The character by the id the manifest uses ("menu_girl", "food_baby", ...).
const Character& character(const std::string& who);
// Open eyes centred on the point between them.
void drawOpenEyes(Canvas& c, Pt centre, const Character& who);
// Closed eyelids over skin, centred on the same point (covers the open eyes).
void drawClosedEyes(Canvas& c, Pt centre, const Character& who);
// A mouth: a closed smile or an open mouth with tongue.
void drawMouth(Canvas& c, Pt centre, double width, bool open);
// A round head with ears, cheeks and hair; eyes and mouth are drawn by the caller.
enum class Hair { Curl, Bob, Ponytail, Cap, Bun, Short };
void drawHead(Canvas& c, Pt centre, double rx, double ry, Rgb skin, Rgb hair, Hair style,
              Rgb accent = {0.95, 0.3, 0.4, 1});
// A small rounded nose.
void drawNose(Canvas& c, Pt at, double r, Rgb skin);
// An arm as a soft tube from shoulder to hand, with a sleeve near the shoulder; without
// the hand it ends at an elbow, where a separate forearm picture carries on.
void drawArm(Canvas& c, Pt shoulder, Pt hand, double thickness, Rgb sleeve, Rgb skin,
             bool withHand = true);

// --- Dishes (each fills its canvas) ---
struct DishLook {
    Rgb colour;
    bool dirty = false;
    int tilt = 0;        // plates: 0 seen from above, 1 standing at an angle, 2 upright
    std::string pattern; // "", "flower"
};
void drawPlate(Canvas& c, double x, double y, double w, double h, const DishLook& look);
void drawCup(Canvas& c, double x, double y, double w, double h, const DishLook& look, bool withTea);
void drawMug(Canvas& c, double x, double y, double w, double h, const DishLook& look);
void drawBowl(Canvas& c, double x, double y, double w, double h, const DishLook& look,
              const std::string& food);
void drawGlass(Canvas& c, double x, double y, double w, double h, Rgb juice, bool empty);
void drawTeapot(Canvas& c, double x, double y, double w, double h, Rgb colour);
// Brown smudges within a shape's area (for dirty dishes).
void drawDirt(Canvas& c, double x, double y, double w, double h, unsigned seed, double amount);

// --- Furniture and rooms ---
void drawWallpaper(Canvas& c, double x, double y, double w, double h, Rgb base, int pattern);
void drawWoodFloor(Canvas& c, double x, double y, double w, double h, Rgb base);
void drawTileFloor(Canvas& c, double x, double y, double w, double h, Rgb a, Rgb b);
void drawWindow(Canvas& c, double x, double y, double w, double h, bool curtains, Rgb curtain);
void drawCabinetDoors(Canvas& c, double x, double y, double w, double h, Rgb base, int doors);
void drawShelfBoard(Canvas& c, double x, double y, double w, Rgb base);
void drawPlant(Canvas& c, double cx, double y, double size, Rgb pot);
void drawClock(Canvas& c, double cx, double cy, double r);
void drawWallFrame(Canvas& c, double cx, double cy, double w, double h, double tiltDeg, int motif);
void drawBasketWeave(Canvas& c, double x, double y, double w, double h, Rgb base);

// --- Buttons and text ---
// A round glossy button with an icon drawn by name ("back", "next", "home", ...).
void drawRoundButton(Canvas& c, Rgb colour, const std::string& icon, const std::string& label);
// An icon inside the square (x, y, size).
void drawIcon(Canvas& c, const std::string& icon, double x, double y, double size);
// A speech bubble filling the canvas with the tail on one side, text inside; with a picture
// ("coins", "heart", "breakfast") drawn above the text, for a child who cannot read yet.
void drawBubble(Canvas& c, Rgb colour, const std::string& tail, const std::string& text,
                const std::string& picture = "");
// A heart, its point at (x, y - s), about 4 s wide and 2.6 s high.
void drawHeart(Canvas& c, double x, double y, double s, const Style& st);
// A gold coin with a star.
void drawCoin(Canvas& c, double cx, double cy, double r);
// The pointing hand: index finger pointing down, fingertip at the bottom centre.
void drawPointingHand(Canvas& c, double x, double y, double w, double h);

} // namespace hd::assetgen
