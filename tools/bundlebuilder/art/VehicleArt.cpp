// The flatbed truck that levels place as a driverless vehicle (a RubeModel
// node): its body (bed and cab, 11 x 4.25 m at 8 points a metre, wheel arches
// open) and its tyre, matching the bodies of its model.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x18161C);
const Rgb kPaint = hexColor(0x2D7F9A);
const Rgb kWood = hexColor(0xA8743C);

// Body image: 88 x 34 points; x from -5.4 m, y down from 5.8 m above ground.
double px(double metresX) { return (metresX + 5.4) * 8; }
double py(double metresY) { return (5.8 - metresY) * 8; }

void wheelArch(cairo_t* cr, double x) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, px(x), py(1.3), 1.55 * 8, M_PI, 2 * M_PI);
    cairo_close_path(cr);
}

void drawTruckBody(cairo_t* cr, double) {
    // Chassis rail under everything.
    cairo_rectangle(cr, px(-5.3), py(2.05), px(5.45) - px(-5.3), 5);
    fillShaded(cr, hexColor(0x3A3C42), 0, py(2.05), 0, py(2.05) + 5, 0.2, -0.3);
    outline(cr, kInk, 0.8);
    // Bed with planks.
    cairo_rectangle(cr, px(-5.2), py(3.4), px(2.2) - px(-5.2), py(1.9) - py(3.4));
    wheelArch(cr, -3.6);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillShaded(cr, kWood, 0, py(3.4), 0, py(1.9), 0.3, -0.3);
    outline(cr, kInk, 1.0);
    setColor(cr, shade(kWood, -0.4));
    cairo_set_line_width(cr, 0.6);
    for (double y : {2.9, 2.4}) {
        cairo_move_to(cr, px(-5.1), py(y));
        cairo_line_to(cr, px(2.1), py(y));
    }
    cairo_stroke(cr);
    // Cab.
    const double cab[] = {px(2.0), py(1.9), px(5.3), py(1.9), px(5.45), py(3.2),
                          px(4.6), py(5.6), px(2.0), py(5.65)};
    polygon(cr, cab, 5);
    wheelArch(cr, 3.6);
    fillShaded(cr, kPaint, 0, py(5.6), 0, py(1.9), 0.35, -0.3);
    outline(cr, kInk, 1.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Window, door line, headlight, bumper.
    const double window[] = {px(2.4), py(3.6), px(4.35), py(3.6), px(4.55), py(3.9), px(4.1), py(5.2), px(2.4), py(5.25)};
    polygon(cr, window, 5);
    fillShaded(cr, hexColor(0xBFE3F2), px(2.4), py(5.2), px(4.5), py(3.6), 0.3, -0.2);
    outline(cr, kInk, 0.7);
    cairo_move_to(cr, px(2.3), py(2.1));
    cairo_line_to(cr, px(2.3), py(5.3));
    outline(cr, shade(kPaint, -0.45), 0.6);
    cairo_arc(cr, px(5.2), py(2.9), 2.2, 0, 2 * M_PI);
    setColor(cr, hexColor(0xF6E7A0));
    cairo_fill_preserve(cr);
    outline(cr, kInk, 0.5);
    roundedRect(cr, px(5.1), py(2.2), 5, 3.5, 1);
    fillShaded(cr, hexColor(0xC9CDD4), 0, py(2.2), 0, py(2.2) + 3.5, 0.4, -0.2);
    outline(cr, kInk, 0.6);
}

void drawTruckTyre(cairo_t* cr, double) {
    const double c = 11, r = 10.4;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0x27262A), 0, 0, 22, 22, 0.2, -0.2);
    outline(cr, kInk, 0.8);
    cairo_arc(cr, c, c, r * 0.55, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0xB8BDC4), c - 6, c - 6, c + 6, c + 6, 0.4, -0.3);
    outline(cr, kInk, 0.6);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        cairo_arc(cr, c + std::cos(a) * 3.2, c + std::sin(a) * 3.2, 0.8, 0, 2 * M_PI);
        setColor(cr, hexColor(0x55585E));
        cairo_fill(cr);
    }
}

std::vector<ArtFrame> vehicleFrames() {
    return {{"vhTruckBody.png", 88, 34, {}, drawTruckBody}, {"vhTruckTyre.png", 22, 22, {}, drawTruckTyre}};
}

const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", vehicleFrames);

}  // namespace
