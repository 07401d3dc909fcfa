// The level objects' frames of the default sheet: the bird perched and in
// four wing positions (facing left), its feather and the bridge plank. One
// palette: slate-blue birds with an amber beak, weathered pine planks.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x1E1A24);
const Rgb kPlumage = hexColor(0x3A4358);
const Rgb kBeak = hexColor(0xF2A932);
const Rgb kPine = hexColor(0xA06A36);

// The bird is drawn on a 24 x 18 grid and scaled into its 16 x 12 frame.
// wing: -1 fully up .. 1 fully down; perched folds the wing and shows the legs.
void drawBird(cairo_t* cr, double wing, bool perched) {
    cairo_scale(cr, 2.0 / 3.0, 2.0 / 3.0);
    cairo_translate(cr, 0, 1);
    // Body and tail.
    cairo_move_to(cr, 5, 9);
    cairo_curve_to(cr, 6, 5.5, 11, 5.5, 15, 7.5);
    cairo_line_to(cr, 22.5, 6);
    cairo_line_to(cr, 21, 10.5);
    cairo_curve_to(cr, 16, 12.5, 9, 13, 5, 9);
    cairo_close_path(cr);
    fillShaded(cr, kPlumage, 0, 5, 0, 13, 0.3, -0.35);
    outline(cr, kInk, 1.0);
    // Head, beak and eye.
    cairo_arc(cr, 5.5, 7.5, 3, 0, 2 * M_PI);
    fillShaded(cr, kPlumage, 3, 5, 7, 10, 0.35, -0.2);
    outline(cr, kInk, 1.0);
    cairo_move_to(cr, 2.8, 7.0);
    cairo_line_to(cr, 0.4, 8.2);
    cairo_line_to(cr, 2.9, 8.9);
    cairo_close_path(cr);
    setColor(cr, kBeak);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 0.6);
    setColor(cr, hexColor(0xFFFFFF));
    cairo_arc(cr, 4.7, 6.8, 0.9, 0, 2 * M_PI);
    cairo_fill(cr);
    setColor(cr, kInk);
    cairo_arc(cr, 4.5, 6.8, 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
    if (perched) {
        cairo_move_to(cr, 10, 12);
        cairo_line_to(cr, 10, 16);
        cairo_move_to(cr, 13, 12);
        cairo_line_to(cr, 13, 16);
        outline(cr, shade(kBeak, -0.25), 1.0);
        // Folded wing along the back.
        cairo_move_to(cr, 8, 8.5);
        cairo_curve_to(cr, 11, 7, 15, 8, 18, 9.5);
        cairo_curve_to(cr, 14, 11, 10, 11, 8, 8.5);
        cairo_close_path(cr);
        fillShaded(cr, shade(kPlumage, -0.15), 8, 7, 8, 11);
        outline(cr, kInk, 0.8);
        return;
    }
    // Spread wing: root on the back, tip up or down by the flap phase.
    const double tipY = 8.5 + wing * 7.0;
    cairo_move_to(cr, 8.5, 8.5);
    cairo_curve_to(cr, 10, 8.5 + wing * 4, 13, tipY, 16, tipY);
    cairo_curve_to(cr, 15.5, 8.5 + wing * 2, 14.5, 9, 14, 9);
    cairo_close_path(cr);
    fillShaded(cr, shade(kPlumage, -0.1), 8, std::fmin(tipY, 8.5), 8, std::fmax(tipY, 9), 0.25, -0.3);
    outline(cr, kInk, 0.8);
}

void drawFeather(cairo_t* cr, double) {
    cairo_move_to(cr, 0.4, 1.5);
    cairo_curve_to(cr, 1.9, -0.1, 4.9, 0.3, 5.7, 1.5);
    cairo_curve_to(cr, 4.9, 2.7, 1.9, 3.1, 0.4, 1.5);
    cairo_close_path(cr);
    fillShaded(cr, shade(kPlumage, 0.15), 0, 0, 0, 3);
    outline(cr, kInk, 0.35);
    cairo_move_to(cr, 0.3, 1.5);
    cairo_line_to(cr, 5.4, 1.5);
    outline(cr, hexColor(0xD8D8D8), 0.25);
}

// One bridge plank, kBridgePlankWidth points long: its width sets how many
// planks (bodies and joints) a bridge of a given span is made of.
constexpr double kBridgePlankWidth = 40;

void drawBridgePart(cairo_t* cr, double) {
    const double w = kBridgePlankWidth;
    roundedRect(cr, 0.5, 0.5, w - 1, 7, 1.2);
    fillShaded(cr, kPine, 0, 0, 0, 8, 0.3, -0.35);
    outline(cr, hexColor(0x3B2412), 0.9);
    // Grain lines and two nails.
    cairo_move_to(cr, 3, 3);
    cairo_curve_to(cr, w * 0.33, 2.2, w * 0.6, 3.6, w - 4, 2.8);
    cairo_move_to(cr, 5, 5.2);
    cairo_curve_to(cr, w * 0.4, 6, w * 0.63, 4.6, w - 5, 5.4);
    outline(cr, shade(kPine, -0.35), 0.45);
    for (double x : {2.6, w - 2.6}) {
        cairo_arc(cr, x, 4, 0.8, 0, 2 * M_PI);
        setColor(cr, hexColor(0x8C8F96));
        cairo_fill_preserve(cr);
        outline(cr, kInk, 0.3);
    }
}

std::vector<ArtFrame> objectFrames() {
    return {
        {"bird0.png", 16, 12, {}, [](cairo_t* cr, double) { drawBird(cr, 0, true); }},
        {"bird1.png", 16, 12, {}, [](cairo_t* cr, double) { drawBird(cr, -0.2, false); }},
        {"bird2.png", 16, 12, {}, [](cairo_t* cr, double) { drawBird(cr, -1, false); }},
        {"bird3.png", 16, 12, {}, [](cairo_t* cr, double) { drawBird(cr, 0.45, false); }},
        {"bird4.png", 16, 12, {}, [](cairo_t* cr, double) { drawBird(cr, 1, false); }},
        {"feather.png", 6, 3, {}, drawFeather},
        {"bridgePart.png", kBridgePlankWidth, 8, {}, drawBridgePart},
    };
}

const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", objectFrames);

}  // namespace
