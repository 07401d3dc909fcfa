// Scenery of the level objects: loose planks, a boulder and a ledge that
// hang until they drop (their outlines match the collision shapes of
// content/shapes/levelShapes.shapes), a fern that sways around its foot, a
// banner that waves (a sheet frame and a stand-alone image, as the waving
// sprite draws from a file), leaves thrown up inside emitter zones, and the
// parts of the windmill character.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

// Outline points in points from the lower-left corner, y up (as in the shape
// file); drawn flipped into cairo's y-down frame.
void outlinePath(cairo_t* cr, const double* xy, int count, double height) {
    cairo_move_to(cr, xy[0], height - xy[1]);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, xy[2 * i], height - xy[2 * i + 1]);
    cairo_close_path(cr);
}

constexpr double kPlank[] = {0, 1, 1, 0, 63, 0, 64, 1, 64, 9, 63, 10, 1, 10, 0, 9};
constexpr double kBoulder[] = {4, 2, 16, 0, 28, 1, 35, 10, 34, 22, 24, 31, 10, 30, 1, 18};
constexpr double kLedge[] = {0, 4, 4, 0, 92, 0, 96, 4, 96, 14, 94, 16, 2, 16, 0, 14};

void woodGrain(cairo_t* cr, Rgb wood, double w, double h, uint32_t seed) {
    ArtRandom rnd(seed);
    for (int i = 0; i < 5; ++i) {
        const double y = rnd.range(2, h - 2);
        cairo_move_to(cr, rnd.range(2, w * 0.3), y);
        cairo_curve_to(cr, w * 0.4, y + rnd.range(-1.5, 1.5), w * 0.6, y + rnd.range(-1.5, 1.5), rnd.range(w * 0.7, w - 2),
                       y);
        setColor(cr, shade(wood, -0.35), 0.7);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
}

void drawPlank(cairo_t* cr, double) {
    const Rgb wood = hexColor(0x9C6B3A);
    outlinePath(cr, kPlank, 8, 10);
    fillShaded(cr, wood, 0, 0, 0, 10);
    cairo_new_path(cr);
    woodGrain(cr, wood, 64, 10, 31);
    for (double x : {6.0, 58.0}) {
        cairo_arc(cr, x, 5, 1.1, 0, 2 * M_PI);
        setColor(cr, hexColor(0x3A3A3E));
        cairo_fill(cr);
    }
    outlinePath(cr, kPlank, 8, 10);
    outline(cr, shade(wood, -0.65), 1.0);
}

void drawBoulder(cairo_t* cr, double) {
    const Rgb stone = hexColor(0x8C8880);
    outlinePath(cr, kBoulder, 8, 32);
    fillShaded(cr, stone, 6, 2, 30, 30, 0.35, -0.4);
    cairo_new_path(cr);
    // Cracks and a few flecks.
    cairo_move_to(cr, 12, 8);
    cairo_line_to(cr, 17, 14);
    cairo_line_to(cr, 15, 20);
    cairo_move_to(cr, 26, 18);
    cairo_line_to(cr, 30, 24);
    setColor(cr, shade(stone, -0.5), 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    ArtRandom rnd(44);
    for (int i = 0; i < 10; ++i) {
        cairo_arc(cr, rnd.range(8, 28), rnd.range(6, 26), rnd.range(0.6, 1.4), 0, 2 * M_PI);
        setColor(cr, shade(stone, rnd.range(-0.3, 0.3)), 0.8);
        cairo_fill(cr);
    }
    outlinePath(cr, kBoulder, 8, 32);
    outline(cr, shade(stone, -0.65), 1.0);
}

void drawLedge(cairo_t* cr, double) {
    const Rgb wood = hexColor(0x7E5530);
    outlinePath(cr, kLedge, 8, 16);
    fillShaded(cr, wood, 0, 0, 0, 16);
    cairo_new_path(cr);
    woodGrain(cr, wood, 96, 16, 32);
    // Boards and their nails.
    for (double x : {24.0, 48.0, 72.0}) {
        cairo_move_to(cr, x, 1);
        cairo_line_to(cr, x, 15);
        setColor(cr, shade(wood, -0.5));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    for (double x : {5.0, 19.0, 29.0, 43.0, 53.0, 67.0, 77.0, 91.0}) {
        cairo_arc(cr, x, 4, 0.9, 0, 2 * M_PI);
        setColor(cr, hexColor(0x3A3A3E));
        cairo_fill(cr);
    }
    outlinePath(cr, kLedge, 8, 16);
    outline(cr, shade(wood, -0.65), 1.0);
}

// A fern: leaflets along curved fronds that rise from one foot at the
// bottom centre.
void drawFern(cairo_t* cr, double) {
    const Rgb green = hexColor(0x3F8F3A);
    const double footX = 14, footY = 35;
    struct Frond {
        double tipX, tipY, bend;
    };
    const Frond fronds[] = {{3, 12, -5}, {25, 10, 5}, {12, 2, -2}, {20, 4, 3}, {1, 24, -4}, {27, 22, 4}};
    for (const Frond& f : fronds) {
        const double cx = (footX + f.tipX) / 2 + f.bend, cy = (footY + f.tipY) / 2;
        for (int k = 1; k <= 6; ++k) {
            const double t = k / 7.0;
            const double x = (1 - t) * (1 - t) * footX + 2 * (1 - t) * t * cx + t * t * f.tipX;
            const double y = (1 - t) * (1 - t) * footY + 2 * (1 - t) * t * cy + t * t * f.tipY;
            const double size = 3.2 * (1 - t) + 1.2;
            for (int side : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, side * 0.9 + std::atan2(f.tipY - footY, f.tipX - footX) + M_PI / 2);
                cairo_scale(cr, size * 0.45, size);
                cairo_arc(cr, 0, -1, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                fillShaded(cr, green, x - 3, y - 3, x + 3, y + 3, 0.25, -0.25);
                outline(cr, shade(green, -0.55), 0.5);
            }
        }
        cairo_move_to(cr, footX, footY);
        cairo_curve_to(cr, cx, cy, cx, cy, f.tipX, f.tipY);
        outline(cr, shade(green, -0.45), 0.9);
    }
}

// The red banner with a pale stripe.
void drawBanner(cairo_t* cr, double) { drawBannerCloth(cr, hexColor(0xC23B32), hexColor(0xF2E3C6)); }

// A small leaf, turned a little differently in each image.
void drawLeaf(cairo_t* cr, Rgb colour, double angle) {
    cairo_save(cr);
    cairo_translate(cr, 3, 3);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -2.6, 0);
    cairo_curve_to(cr, -1, -2, 1, -2, 2.6, 0);
    cairo_curve_to(cr, 1, 2, -1, 2, -2.6, 0);
    cairo_restore(cr);
    fillShaded(cr, colour, 0, 0, 6, 6, 0.3, -0.3);
    outline(cr, shade(colour, -0.55), 0.5);
}

// The windmill: a tower with a cap, and four sails around a hub (the
// character turns the sails around their centre).
void drawWindmillTower(cairo_t* cr, double) {
    const Rgb wall = hexColor(0xD9CBB0), roof = hexColor(0x8A4B2E);
    cairo_move_to(cr, 6, 70);
    cairo_line_to(cr, 10, 18);
    cairo_line_to(cr, 30, 18);
    cairo_line_to(cr, 34, 70);
    cairo_close_path(cr);
    fillShaded(cr, wall, 6, 0, 34, 0, 0.25, -0.3);
    outline(cr, shade(wall, -0.6), 1.0);
    cairo_move_to(cr, 6, 20);
    cairo_curve_to(cr, 8, 4, 32, 4, 34, 20);
    cairo_close_path(cr);
    fillShaded(cr, roof, 0, 4, 0, 20);
    outline(cr, shade(roof, -0.6), 1.0);
    roundedRect(cr, 16, 52, 8, 18, 3);
    setColor(cr, hexColor(0x4A3424));
    cairo_fill_preserve(cr);
    outline(cr, hexColor(0x2A1E14), 0.8);
    cairo_arc(cr, 20, 34, 3, 0, 2 * M_PI);
    setColor(cr, hexColor(0x6E8FB0));
    cairo_fill_preserve(cr);
    outline(cr, shade(wall, -0.6), 0.8);
}

void drawWindmillSails(cairo_t* cr, double) {
    const Rgb cloth = hexColor(0xEFE6D4), frame = hexColor(0x6B4A2A);
    for (int k = 0; k < 4; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 32, 32);
        cairo_rotate(cr, k * M_PI / 2);
        cairo_rectangle(cr, 3, -1.2, 28, 2.4);
        setColor(cr, frame);
        cairo_fill(cr);
        cairo_rectangle(cr, 9, 1.2, 21, 7);
        cairo_restore(cr);
        fillShaded(cr, cloth, 0, 0, 64, 64, 0.2, -0.2);
        outline(cr, shade(frame, -0.3), 0.8);
    }
    cairo_arc(cr, 32, 32, 3.5, 0, 2 * M_PI);
    fillShaded(cr, frame, 28, 28, 36, 36);
    outline(cr, shade(frame, -0.5), 0.8);
}

std::vector<ArtFrame> sceneryFrames() {
    const Rgb leaves[] = {hexColor(0x6FA83A), hexColor(0xC9902E), hexColor(0xA8452C)};
    std::vector<ArtFrame> frames = {
        {"woodPlankLoose.png", 64, 10, {}, drawPlank},
        {"stoneBoulder.png", 36, 32, {}, drawBoulder},
        {"woodLedge.png", 96, 16, {}, drawLedge},
        {"plantFern.png", 28, 36, ArtAnchor{0.5, 0.0}, drawFern},
        {"bannerCloth.png", 48, 24, ArtAnchor{0.0, 0.5}, drawBanner},
        {"windmillTower.png", 40, 72, ArtAnchor{0.5, 0.0}, drawWindmillTower},
        {"windmillSails.png", 64, 64, ArtAnchor{0.5, 0.5}, drawWindmillSails},
    };
    for (int n = 0; n < 3; ++n) {
        const Rgb c = leaves[n];
        const double angle = 0.5 + n * 1.1;
        frames.push_back({"txLeaf" + std::to_string(n + 1) + ".png", 6, 6, {},
                          [c, angle](cairo_t* cr, double) { drawLeaf(cr, c, angle); }});
    }
    return frames;
}

// The waving sprite loads its image as a file of its own.
std::vector<ArtImage> sceneryImages() { return {{"bannerCloth.png", 48, 24, drawBanner}}; }

const SheetFramesRegistrar framesReg("gameEngineSpriteSheetDefault", sceneryFrames);
const ImagesRegistrar imagesReg(sceneryImages);

}  // namespace
