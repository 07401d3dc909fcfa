// Frames of the later tracks' hazards: a stone slab for crumbling ground in
// the canyon, the snow and the coast (the forest uses the wooden ledge), and
// the body of the driverless ore cart that waits in trenches across the
// route. The slab's outline is in the level
// shapes; the cart's bodies are in its model.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x1E1A1C);

// A slab of layered stone, 96 x 16 points, cracked across the middle.
void drawStoneSlab(cairo_t* cr, double) {
    const Rgb stone = hexColor(0x8C8178);
    const double pts[] = {0.5, 4, 4, 0.5, 92, 0.5, 95.5, 4, 95.5, 13, 93, 15.5, 3, 15.5, 0.5, 13};
    polygon(cr, pts, 8);
    fillShaded(cr, stone, 0, 0, 0, 16, 0.35, -0.35);
    outline(cr, kInk, 1.0);
    setColor(cr, shade(stone, -0.45));
    cairo_set_line_width(cr, 0.7);
    cairo_move_to(cr, 6, 6);
    cairo_line_to(cr, 90, 6);
    cairo_stroke(cr);
    cairo_move_to(cr, 47, 1);
    cairo_line_to(cr, 44, 7);
    cairo_line_to(cr, 50, 11);
    cairo_line_to(cr, 46, 15);
    cairo_stroke(cr);
    ArtRandom rnd(71);
    for (int i = 0; i < 14; ++i) {
        cairo_arc(cr, rnd.range(5, 91), rnd.range(8, 13), rnd.range(0.6, 1.4), 0, 2 * M_PI);
        setColor(cr, shade(stone, rnd.range(-0.35, 0.15)));
        cairo_fill(cr);
    }
}

// The cart's body, 76 x 28 points at 8 points a metre: x from -4.75 m,
// y down from 4.0 m above the ground (the model's frame spans -4.5..4.5 m
// and 1.2..3.7 m; the tyres sit at +-2.7 m, 0.9 m up).
double cx(double metresX) { return (metresX + 4.75) * 8; }
double cy(double metresY) { return (4.0 - metresY) * 8; }

void drawCartBody(cairo_t* cr, double) {
    const Rgb iron = hexColor(0x5E5A56), rust = hexColor(0x9A5A34), ore = hexColor(0x4A4040);
    // Ore heaped over the rim.
    cairo_move_to(cr, cx(-4.0), cy(3.6));
    cairo_curve_to(cr, cx(-2.5), cy(4.05), cx(2.5), cy(4.05), cx(4.0), cy(3.6));
    cairo_close_path(cr);
    fillShaded(cr, ore, 0, cy(4.0), 0, cy(3.6), 0.3, -0.2);
    outline(cr, kInk, 0.7);
    // The tub: wider at the top.
    const double tub[] = {cx(-4.5), cy(3.7), cx(4.5), cy(3.7), cx(3.9), cy(1.2), cx(-3.9), cy(1.2)};
    polygon(cr, tub, 4);
    fillShaded(cr, rust, 0, cy(3.7), 0, cy(1.2), 0.3, -0.35);
    outline(cr, kInk, 1.0);
    // Iron bands and rivets.
    for (double x : {-3.2, 0.0, 3.2}) {
        cairo_rectangle(cr, cx(x) - 2, cy(3.7), 4, cy(1.2) - cy(3.7));
        fillShaded(cr, iron, cx(x) - 2, 0, cx(x) + 2, 0, 0.3, -0.3);
        outline(cr, kInk, 0.5);
        for (double y : {3.3, 2.4, 1.6}) {
            cairo_arc(cr, cx(x), cy(y), 0.7, 0, 2 * M_PI);
            setColor(cr, shade(iron, 0.4));
            cairo_fill(cr);
        }
    }
    cairo_rectangle(cr, cx(-4.6), cy(3.75), cx(4.6) - cx(-4.6), 2.5);
    fillShaded(cr, iron, 0, cy(3.75), 0, cy(3.75) + 2.5, 0.4, -0.2);
    outline(cr, kInk, 0.6);
}

// The cart's small iron-rimmed tyre, 0.9 m in radius.
void drawCartTyre(cairo_t* cr, double) {
    const double c = 7.5;
    cairo_arc(cr, c, c, 7.0, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0x2A2826), 0, 0, 15, 15, 0.25, -0.2);
    outline(cr, kInk, 0.8);
    cairo_arc(cr, c, c, 3.6, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0x9A9890), c - 4, c - 4, c + 4, c + 4, 0.4, -0.3);
    outline(cr, kInk, 0.5);
    cairo_move_to(cr, c - 3.4, c);
    cairo_line_to(cr, c + 3.4, c);
    cairo_move_to(cr, c, c - 3.4);
    cairo_line_to(cr, c, c + 3.4);
    outline(cr, kInk, 0.6);
}

std::vector<ArtFrame> trackFramesM() {
    return {{"stoneSlab.png", 96, 16, {}, drawStoneSlab},
            {"vhCartBody.png", 76, 28, {}, drawCartBody},
            {"vhCartTyre.png", 15, 15, {}, drawCartTyre}};
}

const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", trackFramesM);

}  // namespace
