// The fixed frames of the default sheet: the missing-image stand-in, the
// bird and its feather, the bridge plank, the goal's flag socket and the
// dirt pieces thrown from snow, grey steel, wood and stone.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x1E1A24);

void drawMissingImage(cairo_t* cr, double) {
    // A magenta and black chequer with a frame: loud on purpose.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            setColor(cr, (x + y) % 2 ? hexColor(0xE0208C) : hexColor(0x202020));
            cairo_rectangle(cr, 1 + x * 7.5, 1 + y * 7.5, 7.5, 7.5);
            cairo_fill(cr);
        }
    cairo_rectangle(cr, 1, 1, 30, 30);
    outline(cr, hexColor(0xFFFFFF), 1.5);
}

// A small dark bird seen from the side, facing left. wing: -1 fully up ..
// 1 fully down; perched folds the wing and shows the legs.
void drawBird(cairo_t* cr, double wing, bool perched) {
    const Rgb body = hexColor(0x3A3F4E);
    // Body and tail.
    cairo_move_to(cr, 5, 9);
    cairo_curve_to(cr, 6, 5.5, 11, 5.5, 15, 7.5);
    cairo_line_to(cr, 22.5, 6);
    cairo_line_to(cr, 21, 10.5);
    cairo_curve_to(cr, 16, 12.5, 9, 13, 5, 9);
    cairo_close_path(cr);
    fillShaded(cr, body, 0, 5, 0, 13, 0.25, -0.35);
    outline(cr, kInk, 0.8);
    // Head and beak.
    cairo_arc(cr, 5.5, 7.5, 3, 0, 2 * M_PI);
    fillShaded(cr, body, 3, 5, 7, 10, 0.3, -0.2);
    outline(cr, kInk, 0.8);
    cairo_move_to(cr, 2.8, 7.2);
    cairo_line_to(cr, 0.6, 8.2);
    cairo_line_to(cr, 2.9, 8.7);
    cairo_close_path(cr);
    setColor(cr, hexColor(0xF2B134));
    cairo_fill_preserve(cr);
    outline(cr, kInk, 0.5);
    setColor(cr, hexColor(0xFFFFFF));
    cairo_arc(cr, 4.8, 6.8, 0.7, 0, 2 * M_PI);
    cairo_fill(cr);
    if (perched) {
        cairo_move_to(cr, 10, 12);
        cairo_line_to(cr, 10, 15.2);
        cairo_move_to(cr, 13, 12);
        cairo_line_to(cr, 13, 15.2);
        outline(cr, hexColor(0xC98A2A), 0.8);
        // Folded wing along the back.
        cairo_move_to(cr, 8, 8.5);
        cairo_curve_to(cr, 11, 7, 15, 8, 18, 9.5);
        cairo_curve_to(cr, 14, 11, 10, 11, 8, 8.5);
        cairo_close_path(cr);
        fillShaded(cr, shade(body, -0.15), 8, 7, 8, 11);
        outline(cr, kInk, 0.6);
        return;
    }
    // Spread wing: root on the back, tip up or down by the flap phase.
    const double tipY = 8.5 + wing * 7.0;
    cairo_move_to(cr, 8.5, 8.5);
    cairo_curve_to(cr, 10, 8.5 + wing * 4, 13, tipY, 15.5, tipY);
    cairo_curve_to(cr, 15, 8.5 + wing * 2, 14, 9, 14, 9);
    cairo_close_path(cr);
    fillShaded(cr, shade(body, -0.1), 8, std::fmin(tipY, 8.5), 8, std::fmax(tipY, 9), 0.2, -0.3);
    outline(cr, kInk, 0.6);
}

void drawFeather(cairo_t* cr, double) {
    cairo_move_to(cr, 0.5, 2);
    cairo_curve_to(cr, 2.5, -0.2, 6.5, 0.4, 7.6, 2);
    cairo_curve_to(cr, 6.5, 3.6, 2.5, 4.2, 0.5, 2);
    cairo_close_path(cr);
    fillShaded(cr, hexColor(0x4A5060), 0, 0, 0, 4);
    outline(cr, kInk, 0.4);
    cairo_move_to(cr, 0.3, 2);
    cairo_line_to(cr, 7.2, 2);
    outline(cr, hexColor(0xD8D8D8), 0.3);
}

void drawBridgePart(cairo_t* cr, double) {
    const Rgb wood = hexColor(0x9A6532);
    roundedRect(cr, 0.5, 0.5, 39, 9, 1.5);
    fillShaded(cr, wood, 0, 0, 0, 10, 0.25, -0.35);
    outline(cr, hexColor(0x3B2412), 1.0);
    // Grain lines and two nails.
    cairo_move_to(cr, 4, 3.5);
    cairo_curve_to(cr, 14, 2.5, 24, 4.5, 35, 3.5);
    cairo_move_to(cr, 6, 6.5);
    cairo_curve_to(cr, 16, 7.5, 26, 5.8, 33, 6.8);
    outline(cr, shade(wood, -0.35), 0.5);
    for (double x : {3.5, 36.5}) {
        cairo_arc(cr, x, 5, 1, 0, 2 * M_PI);
        setColor(cr, hexColor(0x8C8F96));
        cairo_fill(cr);
    }
}

void drawFlagSocket(cairo_t* cr, double) {
    // A concrete block with a steel collar for the pole.
    roundedRect(cr, 0.5, 4.5, 15, 7, 1.5);
    fillShaded(cr, hexColor(0x8E8A84), 0, 4, 0, 12);
    outline(cr, kInk, 0.9);
    roundedRect(cr, 5, 0.5, 6, 5, 1);
    fillShaded(cr, hexColor(0xB8BEC8), 5, 0, 11, 0, 0.4, -0.3);
    outline(cr, kInk, 0.8);
}

// An irregular lump of dirt; each material has two shapes (seed).
void drawChunk(cairo_t* cr, Rgb color, uint32_t seed) {
    ArtRandom random(seed);
    const double c = 3.0;
    cairo_move_to(cr, c + 2.5, c);
    for (int i = 1; i < 7; ++i) {
        const double a = i * 2 * M_PI / 7, r = random.range(1.6, 2.6);
        cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
    }
    cairo_close_path(cr);
    fillShaded(cr, color, 0, 0, 6, 6, 0.35, -0.3);
    outline(cr, shade(color, -0.55), 0.5);
}

std::vector<ArtFrame> defaultSheetFrames() {
    std::vector<ArtFrame> frames = {
        {"missingImage.png", 32, 32, {}, drawMissingImage},
        {"bird0.png", 24, 16, {}, [](cairo_t* cr, double) { drawBird(cr, 0, true); }},
        {"bird1.png", 24, 16, {}, [](cairo_t* cr, double) { drawBird(cr, -0.2, false); }},
        {"bird2.png", 24, 16, {}, [](cairo_t* cr, double) { drawBird(cr, -1, false); }},
        {"bird3.png", 24, 16, {}, [](cairo_t* cr, double) { drawBird(cr, 0.45, false); }},
        {"bird4.png", 24, 16, {}, [](cairo_t* cr, double) { drawBird(cr, 1, false); }},
        {"feather.png", 8, 4, {}, drawFeather},
        {"bridgePart.png", 40, 10, {}, drawBridgePart},
        {"flagSocket.png", 16, 12, ArtAnchor{0.76, -0.4}, drawFlagSocket},
    };
    struct Material {
        const char* name;
        uint32_t color;
    };
    const Material materials[] = {{"txSnow", 0xEEF3FA}, {"txGrey", 0x7D7F86}, {"txWood", 0x8A5A2E}, {"txStone", 0xA39A8C}};
    uint32_t seed = 11;
    for (const Material& m : materials)
        for (int n = 1; n <= 2; ++n) {
            const Rgb color = hexColor(m.color);
            const uint32_t s = seed++;
            frames.push_back({std::string(m.name) + std::to_string(n) + ".png", 6, 6, {},
                              [color, s](cairo_t* cr, double) { drawChunk(cr, color, s); }});
        }
    return frames;
}

const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", defaultSheetFrames);

}  // namespace
