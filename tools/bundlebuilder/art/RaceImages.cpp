// Stand-alone images of the race: the exhaust puff (white, its shape in the
// alpha, tinted by the game) and the control tutorial. The four touch-area
// hints fit their touch rectangles less a 10-point margin (lean back and lean
// forward 60 x 120 at the lower left, throttle 120 x 60 and brake 120 x 140
// at the lower right); the tilt-mode hints mark the screen halves and the tilt.

#include <cmath>
#include <string>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x101418);
const Rgb kWhite = hexColor(0xFFFFFF);
const Rgb kGas = hexColor(0x4CC26A);
const Rgb kBrake = hexColor(0xE0513C);
const Rgb kLean = hexColor(0xF2C230);

void drawSmokePuff(cairo_t* cr, double) {
    // A few overlapping soft discs make a cloud that is not a perfect circle.
    struct Blob {
        double x, y, r, a;
    };
    const Blob blobs[] = {{16, 17, 13, 0.75}, {11, 13, 8, 0.55}, {21, 12, 8, 0.5}, {12, 21, 7, 0.45}, {21, 21, 8, 0.5}};
    for (const Blob& b : blobs) {
        cairo_pattern_t* p = cairo_pattern_create_radial(b.x, b.y, 0, b.x, b.y, b.r);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, b.a);
        cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, b.a * 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, b.x, b.y, b.r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// The translucent plate every hint sits on.
void plate(cairo_t* cr, double w, double h, Rgb accent) {
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 10);
    setColor(cr, hexColor(0x0C1016), 0.45);
    cairo_fill_preserve(cr);
    setColor(cr, accent, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void label(cairo_t* cr, const char* text, double cx, double baseline, double size, Rgb color = kWhite) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, baseline);
    cairo_text_path(cr, text);
    setColor(cr, kInk, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke_preserve(cr);
    setColor(cr, color);
    cairo_fill(cr);
}

// A bold curved arrow around (cx, cy); clockwise or not.
void turnArrow(cairo_t* cr, double cx, double cy, double r, bool clockwise, Rgb color) {
    const double a0 = clockwise ? M_PI * 1.1 : -M_PI * 0.1, a1 = clockwise ? M_PI * 1.9 : -M_PI * 0.9;
    cairo_new_path(cr);
    if (clockwise)
        cairo_arc(cr, cx, cy, r, a0, a1);
    else
        cairo_arc_negative(cr, cx, cy, r, a0, a1);
    setColor(cr, kInk, 0.8);
    cairo_set_line_width(cr, 6.5);
    cairo_stroke_preserve(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Head at the end, along the tangent.
    const double ex = cx + std::cos(a1) * r, ey = cy + std::sin(a1) * r;
    const double t = clockwise ? a1 + M_PI / 2 : a1 - M_PI / 2;
    const double hx = std::cos(t), hy = std::sin(t), nx = -hy, ny = hx;
    const double head[] = {ex + hx * 7, ey + hy * 7, ex + nx * 6, ey + ny * 6, ex - nx * 6, ey - ny * 6};
    polygon(cr, head, 3);
    setColor(cr, color);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.2);
}

// A small bike side-on, pitched by angle (radians, nose up positive).
void bikeGlyph(cairo_t* cr, double cx, double cy, double scale, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -angle);
    cairo_scale(cr, scale, scale);
    for (double x : {-9.0, 9.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, 4, 5, 0, 2 * M_PI);
    }
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, -9, 4);
    cairo_line_to(cr, -2, -3);
    cairo_line_to(cr, 6, -3);
    cairo_line_to(cr, 9, 4);
    cairo_move_to(cr, 6, -3);
    cairo_line_to(cr, 5, -7);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawLeanBack(cairo_t* cr, double) {
    plate(cr, 60, 120, kLean);
    bikeGlyph(cr, 30, 70, 1.05, 0.45);
    turnArrow(cr, 30, 62, 21, false, kLean);
    label(cr, "BACK", 30, 110, 11);
}

void drawLeanFore(cairo_t* cr, double) {
    plate(cr, 60, 120, kLean);
    bikeGlyph(cr, 30, 70, 1.05, -0.45);
    turnArrow(cr, 30, 62, 21, true, kLean);
    label(cr, "FORE", 30, 110, 11);
}

// A fat arrow pointing right (gas) or a stop bar (brake), centred.
void gasArrow(cairo_t* cr, double cx, double cy, double s) {
    const double pts[] = {cx - 14 * s, cy - 5 * s, cx + 2 * s,  cy - 5 * s, cx + 2 * s,  cy - 12 * s, cx + 16 * s,
                          cy,          cx + 2 * s, cy + 12 * s, cx + 2 * s, cy + 5 * s,  cx - 14 * s, cy + 5 * s};
    polygon(cr, pts, 7);
    fillShaded(cr, kGas, cx, cy - 12 * s, cx, cy + 12 * s, 0.35, -0.25);
    outline(cr, kInk, 1.4);
}

void brakeDisc(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0xB9BEC6), cx - r, cy - r, cx + r, cy + r, 0.35, -0.3);
    outline(cr, kInk, 1.4);
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        cairo_arc(cr, cx + std::cos(a) * r * 0.62, cy + std::sin(a) * r * 0.62, r * 0.1, 0, 2 * M_PI);
        setColor(cr, hexColor(0x50545C));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
    setColor(cr, hexColor(0x50545C));
    cairo_fill(cr);
    // The caliper gripping the disc.
    roundedRect(cr, cx + r * 0.55, cy - r * 0.45, r * 0.65, r * 0.9, 3);
    fillShaded(cr, kBrake, cx + r * 0.5, 0, cx + r * 1.2, 0, 0.3, -0.3);
    outline(cr, kInk, 1.2);
}

void drawLeanAccel(cairo_t* cr, double) {
    plate(cr, 120, 60, kGas);
    gasArrow(cr, 40, 30, 1.3);
    label(cr, "GAS", 88, 36, 15);
}

void drawLeanBrake(cairo_t* cr, double) {
    plate(cr, 120, 140, kBrake);
    brakeDisc(cr, 56, 60, 28);
    label(cr, "BRAKE", 60, 124, 15);
}

// A hand's fingertip touching (tilt mode: a whole screen half reacts).
void fingertip(cairo_t* cr, double cx, double cy, Rgb ring) {
    for (int i = 0; i < 2; ++i) {
        cairo_arc(cr, cx, cy, 10 + i * 7, 0, 2 * M_PI);
        setColor(cr, ring, 0.8 - i * 0.35);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.2);
}

void drawAccel(cairo_t* cr, double) {
    plate(cr, 180, 100, kGas);
    fingertip(cr, 40, 44, kGas);
    gasArrow(cr, 112, 44, 1.4);
    label(cr, "TOUCH: GAS", 90, 88, 13);
}

void drawBrake(cairo_t* cr, double) {
    plate(cr, 180, 100, kBrake);
    fingertip(cr, 40, 44, kBrake);
    brakeDisc(cr, 112, 44, 22);
    label(cr, "TOUCH: BRAKE", 90, 88, 13);
}

void drawTilt(cairo_t* cr, double) {
    plate(cr, 220, 90, kLean);
    // A phone turned a little, with arrows both ways.
    cairo_save(cr);
    cairo_translate(cr, 110, 38);
    cairo_rotate(cr, -0.25);
    roundedRect(cr, -26, -13, 52, 26, 5);
    fillShaded(cr, hexColor(0x2A2F38), 0, -13, 0, 13, 0.3, -0.2);
    outline(cr, kWhite, 1.6);
    roundedRect(cr, -19, -9, 38, 18, 2);
    setColor(cr, hexColor(0x6FA8DC));
    cairo_fill(cr);
    cairo_restore(cr);
    turnArrow(cr, 110, 44, 32, false, kLean);
    turnArrow(cr, 110, 44, 32, true, kLean);
    label(cr, "TILT TO LEAN", 110, 82, 13);
}

std::vector<ArtImage> raceImages() {
    return {
        {"particleSmokeExhaust.png", 32, 32, drawSmokePuff},
        {"tutorialLeanBack.png", 60, 120, drawLeanBack},
        {"tutorialLeanFore.png", 60, 120, drawLeanFore},
        {"tutorialLeanAccel.png", 120, 60, drawLeanAccel},
        {"tutorialLeanBrake.png", 120, 140, drawLeanBrake},
        {"tutorialAccel.png", 180, 100, drawAccel},
        {"tutorialBrake.png", 180, 100, drawBrake},
        {"tutorialTilt.png", 220, 90, drawTilt},
    };
}

const ImagesRegistrar reg(raceImages);

}  // namespace
