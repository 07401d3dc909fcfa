// Dirt thrown up by the wheels on the tracks' own ground, named by a level's
// "particle1" to "particle3": three lumps per ground kind, in the palettes of
// the terrain fills (earth for the woods, sand for the desert, packed snow,
// wet gravel for the coast).

#include <cmath>
#include <string>

#include "Art.h"
#include "ArtStyle.h"

namespace {

// A lump of irregular outline with a lit side; size varies with the seed.
void drawLump(cairo_t* cr, Rgb color, uint32_t seed, double size) {
    ArtRandom random(seed);
    const double c = size / 2;
    const int corners = 6 + int(random.next() % 3);
    for (int i = 0; i < corners; ++i) {
        const double a = i * 2 * M_PI / corners + random.range(-0.2, 0.2);
        const double r = random.range(0.6, 0.95) * (c - 0.5);
        i ? cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r)
          : cairo_move_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
    }
    cairo_close_path(cr);
    fillShaded(cr, color, 0, 0, size, size, 0.35, -0.3);
    outline(cr, shade(color, -0.55), 0.5);
    // A grain or two on the lit side.
    setColor(cr, shade(color, 0.45));
    cairo_arc(cr, c - c * 0.3, c - c * 0.25, std::max(0.4, size * 0.08), 0, 2 * M_PI);
    cairo_fill(cr);
}

std::vector<ArtFrame> dirtFrames() {
    struct Kind {
        const char* name;
        uint32_t color;
    };
    const Kind kinds[] = {{"dirtEarth", 0x7A5230}, {"dirtSand", 0xD8B26A}, {"dirtSnow", 0xDCE6F2}, {"dirtGravel", 0x6E6A64}};
    std::vector<ArtFrame> frames;
    uint32_t seed = 401;
    for (const Kind& k : kinds)
        for (int n = 1; n <= 3; ++n) {
            const Rgb color = shade(hexColor(k.color), (n - 2) * 0.08);
            const uint32_t s = seed++;
            const double size = 5 + n;
            frames.push_back({std::string(k.name) + std::to_string(n) + ".png", size, size, {},
                              [color, s, size](cairo_t* cr, double) { drawLump(cr, color, s, size); }});
        }
    return frames;
}

const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", dirtFrames);

}  // namespace
