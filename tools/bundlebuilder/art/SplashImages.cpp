// The splash screen's two images per device family: a jigsaw piece and the
// game's name on a plate. Their centres are solid colours (listed in
// content/splash.plist), so a screenshot can find them.

#include <cmath>
#include <stdexcept>
#include <string>

#include "Art.h"
#include "ArtStyle.h"

namespace {

// Solid colours at the centres of the two images; content/splash.plist holds
// the same values for the tests.
const Rgb kPuzzleCentre = hexColor(0xE8772E);
const Rgb kTextPlate = hexColor(0x24324A);
const Rgb kTextInk = hexColor(0xF4E9D0);  // the title's centre colour
const Rgb kInk = hexColor(0x1A1420);

// One edge of a jigsaw piece from the current point, `length` long along the
// current x axis, with a round knob (out = true, toward -y) or socket in its
// middle. The neck meets the edge exactly where the circle crosses it.
void pieceEdge(cairo_t* cr, double length, double k, bool out) {
    const double d = 0.55 * k, half = std::sqrt(k * k - d * d), a = std::atan2(d, half);
    const double mid = length / 2;
    cairo_line_to(cr, mid - half, 0);
    if (out)
        cairo_arc(cr, mid, -d, k, M_PI - a, 2 * M_PI + a);
    else
        cairo_arc_negative(cr, mid, d, k, -(M_PI - a), -(2 * M_PI + a));
    cairo_line_to(cr, length, 0);
}

// A jigsaw piece filling a size x size box: a square body with a knob on the
// top and the right and a socket on the left and the bottom.
void piecePath(cairo_t* cr, double size) {
    const double m = size * 0.18, s = size - 2 * m;  // body square
    const double k = s * 0.17;                       // knob radius
    cairo_save(cr);
    cairo_translate(cr, m, m);
    cairo_move_to(cr, 0, 0);
    const bool knobs[4] = {true, true, false, false};  // top, right, bottom, left
    for (bool out : knobs) {
        pieceEdge(cr, s, k, out);
        // Turn a quarter clockwise about the corner just reached.
        cairo_translate(cr, s, 0);
        cairo_rotate(cr, M_PI / 2);
    }
    cairo_close_path(cr);
    cairo_restore(cr);
}

void drawPuzzle(cairo_t* cr, double size) {
    piecePath(cr, size);
    setColor(cr, kPuzzleCentre);
    cairo_fill_preserve(cr);
    // Bevel: a light rim on the upper left and a dark one on the lower right,
    // kept inside the outline so the middle stays one flat colour.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, size * 0.09);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, size, size);
    const Rgb hi = shade(kPuzzleCentre, 0.45), lo = shade(kPuzzleCentre, -0.45);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, hi.r, hi.g, hi.b, 1);
    cairo_pattern_add_color_stop_rgba(rim, 0.45, hi.r, hi.g, hi.b, 0);
    cairo_pattern_add_color_stop_rgba(rim, 0.55, lo.r, lo.g, lo.b, 0);
    cairo_pattern_add_color_stop_rgba(rim, 1.0, lo.r, lo.g, lo.b, 1);
    cairo_set_source(cr, rim);
    cairo_stroke_preserve(cr);
    cairo_pattern_destroy(rim);
    cairo_restore(cr);
    outline(cr, kInk, size * 0.022);
}

// The name centred on a rounded plate of width x height points. The text is
// nudged sideways until the plate's centre falls inside a letter's stroke, so
// the centre pixel is the letters' colour at every scale.
void drawTitle(cairo_t* cr, double width, double height, double nudge) {
    roundedRect(cr, 1, 1, width - 2, height - 2, height * 0.3);
    setColor(cr, kTextPlate);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.5);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, height * 0.62);
    cairo_text_extents_t ext;
    const char* text = "VELMORATRIX";
    cairo_text_extents(cr, text, &ext);
    const double x = (width - ext.width) / 2 - ext.x_bearing + nudge;
    const double y = (height - ext.height) / 2 - ext.y_bearing;
    cairo_move_to(cr, x + height * 0.04, y + height * 0.05);
    cairo_text_path(cr, text);
    setColor(cr, kInk, 0.6);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    setColor(cr, kTextInk);
    cairo_fill(cr);
}

bool centreIsInk(double width, double height, double nudge) {
    const uint32_t ink = 0xFF000000u | uint32_t(std::lround(kTextInk.r * 255)) << 16 |
                         uint32_t(std::lround(kTextInk.g * 255)) << 8 | uint32_t(std::lround(kTextInk.b * 255));
    for (double scale : {1.0, 2.0}) {
        const Pixmap p = drawPixmap(width, height, scale,
                                    [&](cairo_t* cr, double) { drawTitle(cr, width, height, nudge); });
        const int cx = p.width / 2, cy = p.height / 2, r = int(scale);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (p.at(cx + dx, cy + dy) != ink) return false;
    }
    return true;
}

// The smallest sideways shift (in half points) that puts the centre on ink.
double titleNudge(double width, double height) {
    for (int step = 0; step < 40; ++step) {
        const double nudge = (step % 2 ? 1 : -1) * ((step + 1) / 2) * 0.5;
        if (centreIsInk(width, height, nudge)) return nudge;
    }
    throw BuildError("the splash title's centre never falls inside a letter");
}

ArtImage title(const char* name, double width, double height) {
    const double nudge = titleNudge(width, height);
    return {name, width, height, [=](cairo_t* cr, double) { drawTitle(cr, width, height, nudge); }};
}

std::vector<ArtImage> splashImages() {
    return {
        {"gameEngineDefaultScreenPuzzle_iPhoneLandscape.png", 150, 150,
         [](cairo_t* cr, double) { drawPuzzle(cr, 150); }},
        {"gameEngineDefaultScreenPuzzle_iPadLandscape.png", 180, 180, [](cairo_t* cr, double) { drawPuzzle(cr, 180); }},
        title("gameEngineDefaultScreenText_iPhoneLandscape.png", 300, 40),
        title("gameEngineDefaultScreenText_iPadLandscape.png", 340, 46),
    };
}

const ImagesRegistrar reg(splashImages);

}  // namespace
