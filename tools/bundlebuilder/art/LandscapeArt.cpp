// Terrain textures and the frames of the landscape's characters.
//
// Fill textures (earth, sand, snow, rock) are square and tile in both
// directions: every speck is drawn again one width over where it crosses an
// edge. Strip textures (grass, rock border, snow cap) tile horizontally and
// have their surface on the top row. The chamois and rider parts are frames
// of the default sheet.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

constexpr double kFillSize = 256;
constexpr double kStripWidth = 128, kStripHeight = 32;

// A speckled square that tiles: base colour, then round specks of lighter
// and darker shades wrapped over the edges.
void drawFill(cairo_t* cr, Rgb base, uint32_t seed, int specks, double minR, double maxR) {
    setColor(cr, base);
    cairo_paint(cr);
    ArtRandom rnd(seed);
    for (int i = 0; i < specks; ++i) {
        const double x = rnd.range(0, kFillSize), y = rnd.range(0, kFillSize), r = rnd.range(minR, maxR);
        const double tone = rnd.range(-0.25, 0.2);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                cairo_arc(cr, x + dx * kFillSize, y + dy * kFillSize, r, 0, 2 * M_PI);
                setColor(cr, shade(base, tone), 0.8);
                cairo_fill(cr);
            }
    }
}

// A strip: a band of the colour whose top edge is the surface, with a
// lighter rim and tufts that repeat every texture width.
void drawStrip(cairo_t* cr, Rgb base, uint32_t seed, bool tufts) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kStripHeight);
    const Rgb top = shade(base, 0.25), bottom = shade(base, -0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.7, base.r, base.g, base.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 0.0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    ArtRandom rnd(seed);
    if (tufts) {
        for (int i = 0; i < 24; ++i) {
            const double x = rnd.range(0, kStripWidth), h = rnd.range(6, 16), w = rnd.range(1.5, 3.5);
            for (int dx = -1; dx <= 1; ++dx) {
                const double cx = x + dx * kStripWidth;
                cairo_move_to(cr, cx - w, 0);
                cairo_line_to(cr, cx, h);
                cairo_line_to(cr, cx + w, 0);
                cairo_close_path(cr);
                setColor(cr, shade(base, rnd.range(-0.3, 0.1)), 0.9);
                cairo_fill(cr);
            }
        }
    } else {
        for (int i = 0; i < 20; ++i) {
            const double x = rnd.range(0, kStripWidth), y = rnd.range(4, 22), r = rnd.range(2, 5);
            for (int dx = -1; dx <= 1; ++dx) {
                cairo_arc(cr, x + dx * kStripWidth, y, r, 0, 2 * M_PI);
                setColor(cr, shade(base, rnd.range(-0.3, 0.2)), 0.85);
                cairo_fill(cr);
            }
        }
    }
    // The surface line.
    cairo_rectangle(cr, 0, 0, kStripWidth, 1.5);
    setColor(cr, shade(base, 0.4));
    cairo_fill(cr);
}

std::vector<ArtImage> terrainTextures() {
    return {
        {"earth.png", kFillSize, kFillSize,
         [](cairo_t* cr, double) { drawFill(cr, hexColor(0x7A5234), 11, 260, 2, 7); }},
        {"sand.png", kFillSize, kFillSize,
         [](cairo_t* cr, double) { drawFill(cr, hexColor(0xD9B46A), 12, 420, 1, 3); }},
        {"snow.png", kFillSize, kFillSize,
         [](cairo_t* cr, double) { drawFill(cr, hexColor(0xE4EEF6), 13, 160, 3, 9); }},
        {"rock.png", kFillSize, kFillSize,
         [](cairo_t* cr, double) { drawFill(cr, hexColor(0x6E7074), 14, 140, 5, 14); }},
        {"grass.png", kStripWidth, kStripHeight,
         [](cairo_t* cr, double) { drawStrip(cr, hexColor(0x4E9A2E), 21, true); }},
        {"rockBorder.png", kStripWidth, kStripHeight,
         [](cairo_t* cr, double) { drawStrip(cr, hexColor(0x5B5E63), 22, false); }},
        {"snowCap.png", kStripWidth, kStripHeight,
         [](cairo_t* cr, double) { drawStrip(cr, hexColor(0xF4F8FC), 23, false); }},
    };
}

const ImagesRegistrar texturesReg(terrainTextures);

// One outlined, shaded body part: a rounded box filling the frame.
void drawPart(cairo_t* cr, Rgb colour, double w, double h, double radius) {
    roundedRect(cr, 1, 1, w - 2, h - 2, radius);
    fillShaded(cr, colour, 0, 0, w, h);
    outline(cr, shade(colour, -0.6), 1.0);
}

void drawChamoisHead(cairo_t* cr, double) {
    const Rgb fur = hexColor(0x9A6A3C);
    cairo_move_to(cr, 2, 12);
    cairo_curve_to(cr, 2, 4, 10, 2, 16, 5);
    cairo_line_to(cr, 22, 12);
    cairo_curve_to(cr, 18, 17, 6, 18, 2, 12);
    cairo_close_path(cr);
    fillShaded(cr, fur, 0, 0, 22, 18);
    outline(cr, shade(fur, -0.6), 1.0);
    // Horns and eye.
    cairo_move_to(cr, 8, 5);
    cairo_curve_to(cr, 6, 0, 3, 0, 2, 2);
    outline(cr, hexColor(0x2A2218), 1.6);
    cairo_arc(cr, 13, 9, 1.2, 0, 2 * M_PI);
    setColor(cr, hexColor(0x111111));
    cairo_fill(cr);
}

std::vector<ArtFrame> characterFrames() {
    const Rgb fur = hexColor(0x9A6A3C), leg = hexColor(0x6B4A2A);
    const Rgb suit = hexColor(0x2F6FB5), skin = hexColor(0xE8B48A), boots = hexColor(0x303030);
    return {
        {"chamoisBody.png", 40, 20, ArtAnchor{0.5, 0.5}, [fur](cairo_t* cr, double) { drawPart(cr, fur, 40, 20, 9); }},
        {"chamoisHead.png", 22, 18, ArtAnchor{0.2, 0.4}, drawChamoisHead},
        {"chamoisLeg.png", 6, 20, ArtAnchor{0.5, 0.9}, [leg](cairo_t* cr, double) { drawPart(cr, leg, 6, 20, 3); }},
        {"riderTorso.png", 16, 30, ArtAnchor{0.5, 0.2}, [suit](cairo_t* cr, double) { drawPart(cr, suit, 16, 30, 6); }},
        {"riderHead.png", 18, 18, ArtAnchor{0.5, 0.1},
         [skin](cairo_t* cr, double) {
             cairo_arc(cr, 9, 9, 8, 0, 2 * M_PI);
             fillShaded(cr, skin, 0, 0, 18, 18);
             outline(cr, shade(skin, -0.6), 1.0);
         }},
        {"riderUpperArm.png", 6, 16, ArtAnchor{0.5, 0.9}, [suit](cairo_t* cr, double) { drawPart(cr, suit, 6, 16, 3); }},
        {"riderLowerArm.png", 6, 16, ArtAnchor{0.5, 0.9}, [skin](cairo_t* cr, double) { drawPart(cr, skin, 6, 16, 3); }},
        {"riderUpperLeg.png", 8, 18, ArtAnchor{0.5, 0.9}, [suit](cairo_t* cr, double) { drawPart(cr, suit, 8, 18, 3); }},
        {"riderLowerLeg.png", 8, 18, ArtAnchor{0.5, 0.9}, [boots](cairo_t* cr, double) { drawPart(cr, boots, 8, 18, 3); }},
    };
}

const SheetFramesRegistrar framesReg("gameEngineSpriteSheetDefault", characterFrames);

}  // namespace
