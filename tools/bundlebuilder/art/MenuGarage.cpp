// Images of the garage: the card frames (dark for a locked bike, light for
// an unlocked one), the big lock over a locked bike, the small lock and tick
// of the unlock conditions, the "select" and "active" badges, the tuning
// card's arrows, bar captions and segments, the social-page card with its
// like icon and the garage's background and buttons. Same palette as the other
// menus.

#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "ArtStyle.h"

namespace {

// Shared palette: kInk is the dark outline colour for every shape here, and kSkyTop and kSkyLow
// are the two ends of the background's sky gradient.
const Rgb kInk = hexColor(0x0A0E18);
const Rgb kPanel = hexColor(0x1B2740);
const Rgb kGold = hexColor(0xE2C46A);
const Rgb kFace = hexColor(0x3E8ED0);
const Rgb kCream = hexColor(0xE9F1F8);
const Rgb kCard = hexColor(0x24508A);
const Rgb kGreen = hexColor(0x4CB050);
const Rgb kRed = hexColor(0xD0503E);
const Rgb kGrey = hexColor(0x7C8390);
const Rgb kWhite = hexColor(0xFFFFFF);
const Rgb kSkyTop = hexColor(0x6FB7E8);
const Rgb kSkyLow = hexColor(0xCFE8F7);

// Centres the string's ink box on (cx, cy): subtracting half the extents plus the bearings moves
// the origin so the glyphs straddle the point rather than sitting on a baseline there. A rim below
// zero strokes at size / 6 (size 14 gives about 2.3), a positive rim uses that width, and zero
// leaves the text unoutlined.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb color, double rim = -1) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, s.c_str());
    if (rim != 0) {
        // The glyph path is copied and appended back after the ink stroke, so the fill that
        // follows paints over the stroke's inner half and leaves only an outer dark rim.
        cairo_path_t* path = cairo_copy_path(cr);
        outline(cr, kInk, rim > 0 ? rim : size / 6);
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
    setColor(cr, color);
    cairo_fill(cr);
}

// The inner rim is inset 5 points more than the outer edge and its radius is 5 smaller (16 to 11),
// so the two rounded corners stay concentric.
void card(cairo_t* cr, double w, double h, Rgb face, Rgb rim) {
    roundedRect(cr, 2, 2, w - 4, h - 4, 16);
    fillShaded(cr, face, 0, 2, 0, h - 2, 0.12, -0.18);
    outline(cr, kInk, 3);
    roundedRect(cr, 7, 7, w - 14, h - 14, 11);
    outline(cr, rim, 1.8);
}

// s is the lock's overall size. The shackle is a half circle of radius 0.32 s above the body,
// stroked wide in ink and then narrow in grey so it reads as outlined; stroke_preserve keeps the
// arc for the second stroke. With s = 52 at (28, 34), the body spans y 21 to 57.4 and the shackle
// tops out near y 4.4, inside the 56 x 64 image.
void lockShape(cairo_t* cr, double cx, double cy, double s, Rgb body) {
    cairo_arc(cr, cx, cy - s * 0.25, s * 0.32, M_PI, 2 * M_PI);
    setColor(cr, kInk);
    cairo_set_line_width(cr, s * 0.2);
    cairo_stroke_preserve(cr);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, s * 0.11);
    cairo_stroke(cr);
    roundedRect(cr, cx - s * 0.45, cy - s * 0.25, s * 0.9, s * 0.7, s * 0.12);
    fillShaded(cr, body, cx, cy - s * 0.25, cx, cy + s * 0.45, 0.3, -0.3);
    // The outline width never drops below 1.2: at s = 14 the scaled width would be 0.98.
    outline(cr, kInk, std::fmax(1.2, s * 0.07));
    cairo_arc(cr, cx, cy + s * 0.05, s * 0.09, 0, 2 * M_PI);
    setColor(cr, kInk);
    cairo_fill(cr);
}

// The radius s / 2 - 1 keeps the 1.2-point outline inside the s-square frame; the check mark's
// width also scales with s (16 gives about 2.1) and has round ends.
void tickShape(cairo_t* cr, double s) {
    cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 2 * M_PI);
    fillShaded(cr, kGreen, 0, 0, 0, s, 0.3, -0.3);
    outline(cr, kInk, 1.2);
    cairo_move_to(cr, s * 0.27, s * 0.52);
    cairo_line_to(cr, s * 0.44, s * 0.7);
    cairo_line_to(cr, s * 0.74, s * 0.32);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, s * 0.13);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Drawn for a 110 x 32 frame: the key is inset 1.5 on each side, and the caption is centred at
// (55, 16) with text's default ink rim of 14 / 6.
void badge(cairo_t* cr, const std::string& caption, Rgb face) {
    roundedRect(cr, 1.5, 1.5, 107, 29, 12);
    fillShaded(cr, face, 0, 1.5, 0, 30.5, 0.3, -0.3);
    outline(cr, kInk, 2);
    text(cr, caption, 55, 16, 14, kWhite);
}

// The two triangles mirror each other across x = 12: the left one's base is at 14.5 with its tip
// at 7, and the right one's base is at 9.5 (24 - 14.5) with its tip at 17.
void arrow(cairo_t* cr, bool right) {
    cairo_arc(cr, 12, 12, 10.8, 0, 2 * M_PI);
    fillShaded(cr, kFace, 0, 1, 0, 23, 0.3, -0.35);
    outline(cr, kInk, 1.8);
    const double l[] = {14.5, 6.5, 14.5, 17.5, 7, 12};
    const double r[] = {9.5, 6.5, 9.5, 17.5, 17, 12};
    polygon(cr, right ? r : l, 3);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.2);
}

// A full-screen garage: sky over a workshop floor with a light stripe.
void background(cairo_t* cr, double w, double h) {
    // Beyond the 0.7 stop the gradient keeps kSkyLow down to the bottom, since cairo pads linear
    // gradients by default.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, kSkyTop.r, kSkyTop.g, kSkyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 0.7, kSkyLow.r, kSkyLow.g, kSkyLow.b);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Distant hills.
    cairo_move_to(cr, 0, h * 0.72);
    // Stepping by 8 lands exactly on w for all three background widths (480, 568 and 512 are
    // multiples of 8), so the hill line reaches the right edge; the crest wanders about 22 points
    // around 0.68 h.
    for (double x = 0; x <= w; x += 8) cairo_line_to(cr, x, h * 0.68 - 14 * std::sin(x / 61.0) - 8 * std::sin(x / 23.0));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    setColor(cr, hexColor(0x5E9E5A));
    cairo_fill(cr);
    // Workshop floor.
    cairo_rectangle(cr, 0, h * 0.8, w, h * 0.2);
    fillShaded(cr, hexColor(0x596273), 0, h * 0.8, 0, h, 0.1, -0.3);
    // Each stripe starts from an empty path, whatever the shaded floor fill left behind.
    cairo_new_path(cr);
    // Stripes repeat every 40 points, each 20 wide at the top and slanted 10 to the left at the
    // bottom. Starting at -20 lets the first stripe's slanted corner (at -30) cover the left edge.
    for (double x = -20; x < w; x += 40) {
        const double quad[] = {x, h * 0.8, x + 20, h * 0.8, x + 10, h, x - 10, h};
        polygon(cr, quad, 4);
        setColor(cr, kGold, 0.25);
        cairo_fill(cr);
    }
    // The ink line is drawn last so it lies over the top ends of the stripes.
    cairo_move_to(cr, 0, h * 0.8);
    cairo_line_to(cr, w, h * 0.8);
    outline(cr, kInk, 2);
}

// Each image's size is given twice, as the frame size and inside its draw call; the two must agree
// or the drawing is cropped or offset.
std::vector<ArtImage> garageImages() {
    std::vector<ArtImage> images;
    images.push_back({"garageCardLocked.png", 240, 210, [](cairo_t* cr, double) { card(cr, 240, 210, kPanel, kGrey); }});
    images.push_back({"garageCardUnlocked.png", 240, 210, [](cairo_t* cr, double) { card(cr, 240, 210, kCard, kGold); }});
    // The tuning card: a light field behind the bars, where the captions
    // are tinted black.
    images.push_back({"garageCardTuneUnlocked.png", 240, 210, [](cairo_t* cr, double) {
                          card(cr, 240, 210, kCard, kGold);
                          // The light field spans y 104 to 186, filling the card's lower part
                          // where the bars and captions sit.
                          roundedRect(cr, 12, 104, 216, 82, 8);
                          fillShaded(cr, kCream, 0, 104, 0, 186, 0.05, -0.1);
                          outline(cr, kInk, 1.5);
                      }});
    images.push_back({"garageLock.png", 56, 64, [](cairo_t* cr, double) { lockShape(cr, 28, 34, 52, kGold); }});
    images.push_back({"garageIconLock.png", 16, 16, [](cairo_t* cr, double) { lockShape(cr, 8, 9, 14, kGold); }});
    images.push_back({"garageIconTick.png", 16, 16, [](cairo_t* cr, double) { tickShape(cr, 16); }});
    images.push_back({"garageBadgeSelect.png", 110, 32, [](cairo_t* cr, double) { badge(cr, "SELECT", kFace); }});
    images.push_back({"garageBadgeActive.png", 110, 32, [](cairo_t* cr, double) { badge(cr, "ACTIVE", kGreen); }});
    images.push_back({"garageArrowLeft.png", 24, 24, [](cairo_t* cr, double) { arrow(cr, false); }});
    images.push_back({"garageArrowRight.png", 24, 24, [](cairo_t* cr, double) { arrow(cr, true); }});
    // Bar segments, 10 points apart.
    images.push_back({"menuBarGreen.png", 8, 14, [](cairo_t* cr, double) {
                          // An 8-point segment placed 10 points apart leaves a 2-point gap between
                          // segments.
                          roundedRect(cr, 0.75, 0.75, 6.5, 12.5, 1.5);
                          fillShaded(cr, kGreen, 0, 0, 0, 14, 0.35, -0.3);
                          outline(cr, kInk, 1);
                      }});
    images.push_back({"menuBarWhite.png", 8, 14, [](cairo_t* cr, double) {
                          roundedRect(cr, 0.75, 0.75, 6.5, 12.5, 1.5);
                          fillShaded(cr, kWhite, 0, 0, 0, 14, 0.0, -0.15);
                          outline(cr, kGrey, 1);
                      }});
    // The draw function is empty, so this image carries only its name and its 2 x 2 size.
    images.push_back({"garageBarAnchor.png", 2, 2, [](cairo_t*, double) {}});
    // Captions of the tuning card, white (tinted black on an unlocked card).
    struct Caption {
        const char* name;
        const char* text;
        double width;
    };
    // Single-word captions get 56 points and the sentence gets 180. Each is 16 high with 10-point
    // text centred at (w / 2, 8), and a rim of 0 means no ink outline.
    for (const Caption& c : {Caption{"garageItemSpeed.png", "SPEED", 56}, Caption{"garageItemBrake.png", "BRAKE", 56},
                             Caption{"garageItemAgility.png", "AGILITY", 56},
                             Caption{"garageInfoTune.png", "Tune it your way", 180}}) {
        const std::string s = c.text;
        const double w = c.width;
        // s and w are captured by value because the draw function is stored and runs after this
        // loop's temporary Caption list is gone.
        images.push_back({c.name, w, 16, [s, w](cairo_t* cr, double) { text(cr, s, w / 2, 8, 10, kWhite, 0); }});
    }
    // The social-page card and its like icon.
    images.push_back({"garageSocialCard.png", 240, 210, [](cairo_t* cr, double) {
                          card(cr, 240, 210, hexColor(0x3B5A9A), kGold);
                          // A thumb up.
                          cairo_save(cr);
                          cairo_translate(cr, 0, 14);
                          roundedRect(cr, 92, 82, 18, 46, 4);
                          fillShaded(cr, kWhite, 0, 82, 0, 128, 0.0, -0.15);
                          outline(cr, kInk, 2);
                          const double thumb[] = {112, 84, 124, 52, 134, 56, 132, 82, 150, 82, 152, 124, 114, 128};
                          polygon(cr, thumb, 7);
                          fillShaded(cr, kWhite, 0, 52, 0, 128, 0.0, -0.15);
                          outline(cr, kInk, 2);
                          cairo_restore(cr);
                          text(cr, "LIKE US!", 120, 36, 20, kWhite);
                          text(cr, "Unlocks a bike", 120, 172, 13, kGold);
                      }});
    images.push_back({"garageLikeIcon.png", 40, 40, [](cairo_t* cr, double) {
                          // Two mirrored curves run from the bottom point (20, 35) to the dip at
                          // (20, 12) and back, forming the heart.
                          cairo_move_to(cr, 20, 35);
                          cairo_curve_to(cr, 2, 22, 4, 5, 20, 12);
                          cairo_curve_to(cr, 36, 5, 38, 22, 20, 35);
                          fillShaded(cr, kRed, 0, 5, 0, 35, 0.35, -0.3);
                          outline(cr, kInk, 2);
                      }});
    images.push_back({"garageButtonBack.png", 56, 56, [](cairo_t* cr, double) {
                          cairo_arc(cr, 28, 28, 26, 0, 2 * M_PI);
                          fillShaded(cr, kFace, 0, 2, 0, 54, 0.3, -0.35);
                          outline(cr, kInk, 2.5);
                          // An arrow pointing left: its tip is at x 14, its head spans y 16 to 40
                          // and its shaft y 23 to 33, ending at x 41.
                          const double a[] = {14, 28, 27, 16, 27, 23, 41, 23, 41, 33, 27, 33, 27, 40};
                          polygon(cr, a, 7);
                          setColor(cr, kWhite);
                          cairo_fill_preserve(cr);
                          outline(cr, kInk, 1.6);
                      }});
    images.push_back({"garageButtonVideo.png", 56, 56, [](cairo_t* cr, double) {
                          cairo_arc(cr, 28, 28, 26, 0, 2 * M_PI);
                          fillShaded(cr, kRed, 0, 2, 0, 54, 0.3, -0.35);
                          outline(cr, kInk, 2.5);
                          const double tri[] = {22, 16, 42, 28, 22, 40};
                          polygon(cr, tri, 3);
                          setColor(cr, kWhite);
                          cairo_fill_preserve(cr);
                          outline(cr, kInk, 1.6);
                      }});
    // The same scene is drawn at three screen sizes; everything in background scales with w and h,
    // so only the hill spacing and stripe count change.
    images.push_back({"backgroundGarage.png", 480, 320, [](cairo_t* cr, double) { background(cr, 480, 320); }});
    images.push_back({"backgroundGarageWide.png", 568, 320, [](cairo_t* cr, double) { background(cr, 568, 320); }});
    images.push_back({"backgroundGarageIPad.png", 512, 384, [](cairo_t* cr, double) { background(cr, 512, 384); }});
    return images;
}

const ImagesRegistrar reg(garageImages);

}  // namespace
