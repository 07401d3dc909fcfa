// The fixed frames of the default sheet: the missing-image stand-in, the
// goal's flag socket and the dirt pieces thrown from snow, grey steel, wood and stone.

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
