// The tracks' theme looks: per theme a tiling fill and a surface strip for
// the ground where the landscape art has none (the red canyon of Desert and
// the moonlit shore of Ocean), and the scenery the tracks stand along their
// route, each in its theme's palette: Wood a daylight forest (pines, a
// wooden sign board), Desert a red canyon (cactus, mesa rock), Snow a snowy
// night (snowy pine, a crag where chamois stand), Ocean a moonlit coast
// (palm, beacon). Banners that
// wave at starts and finishes come in each theme's colours (Wood's is the
// red scenery banner), hung from one plain pole.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

constexpr double kFill = 256;
constexpr double kStripW = 128, kStripH = 32;

// A square that tiles: base colour, then wrapped strata and specks.
void drawLayeredFill(cairo_t* cr, Rgb base, uint32_t seed, int bands, int specks) {
    setColor(cr, base);
    cairo_paint(cr);
    ArtRandom rnd(seed);
    // Horizontal strata that repeat vertically every tile.
    for (int i = 0; i < bands; ++i) {
        const double y = kFill * i / bands + rnd.range(0, kFill / bands / 2);
        const double h = rnd.range(6, 18);
        cairo_rectangle(cr, 0, y, kFill, h);
        setColor(cr, shade(base, rnd.range(-0.18, 0.12)), 0.7);
        cairo_fill(cr);
    }
    for (int i = 0; i < specks; ++i) {
        const double x = rnd.range(0, kFill), y = rnd.range(0, kFill), r = rnd.range(1.5, 5);
        const double tone = rnd.range(-0.3, 0.2);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                cairo_arc(cr, x + dx * kFill, y + dy * kFill, r, 0, 2 * M_PI);
                setColor(cr, shade(base, tone), 0.8);
                cairo_fill(cr);
            }
    }
}

// A surface band, its top edge the ground line, fading into the fill below.
void drawSurface(cairo_t* cr, Rgb base, uint32_t seed, bool blades) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kStripH);
    const Rgb top = shade(base, 0.3), bottom = shade(base, -0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.6, base.r, base.g, base.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    ArtRandom rnd(seed);
    for (int i = 0; i < 18; ++i) {
        const double x = rnd.range(0, kStripW);
        for (int dx = -1; dx <= 1; ++dx) {
            const double cx = x + dx * kStripW;
            if (blades) {
                const double h = rnd.range(5, 12);
                cairo_move_to(cr, cx - 1.5, 0);
                cairo_line_to(cr, cx + 0.5, h);
                cairo_line_to(cr, cx + 2, 0);
                cairo_close_path(cr);
            } else {
                cairo_arc(cr, cx, rnd.range(4, 20), rnd.range(1.5, 4), 0, 2 * M_PI);
            }
            setColor(cr, shade(base, rnd.range(-0.3, 0.15)), 0.85);
            cairo_fill(cr);
        }
    }
    cairo_rectangle(cr, 0, 0, kStripW, 1.5);
    setColor(cr, shade(base, 0.45));
    cairo_fill(cr);
}

std::vector<ArtImage> themeTextures() {
    return {
        {"canyon.png", kFill, kFill, [](cairo_t* cr, double) { drawLayeredFill(cr, hexColor(0xA4472A), 31, 9, 160); }},
        {"canyonTop.png", kStripW, kStripH, [](cairo_t* cr, double) { drawSurface(cr, hexColor(0xD87A4C), 32, false); }},
        {"shore.png", kFill, kFill, [](cairo_t* cr, double) { drawLayeredFill(cr, hexColor(0x4C5A70), 33, 6, 220); }},
        {"shoreTop.png", kStripW, kStripH, [](cairo_t* cr, double) { drawSurface(cr, hexColor(0x8FA7A0), 34, true); }},
    };
}

const ImagesRegistrar texturesReg(themeTextures);

// Scenery, drawn standing on the bottom edge of its frame.
void drawPine(cairo_t* cr, double w, double h, Rgb needles, Rgb snow, bool snowy) {
    const Rgb bark = hexColor(0x5A3A22);
    cairo_rectangle(cr, w / 2 - 3, h - 16, 6, 16);
    fillShaded(cr, bark, w / 2 - 3, 0, w / 2 + 3, 0);
    outline(cr, shade(bark, -0.6), 1);
    for (int tier = 0; tier < 3; ++tier) {
        const double top = 4 + tier * (h - 24) / 4.0, bottom = h - 14 - (2 - tier) * (h - 24) / 6.0;
        const double half = w / 2 - 4 - (2 - tier) * 0.0 - tier * 0.0;
        const double xy[] = {w / 2, top, w / 2 + half * (0.6 + 0.2 * tier), bottom, w / 2 - half * (0.6 + 0.2 * tier), bottom};
        polygon(cr, xy, 3);
        fillShaded(cr, needles, 0, top, w, bottom);
        outline(cr, shade(needles, -0.6), 1);
        if (snowy) {
            const double cap[] = {w / 2, top, w / 2 + half * 0.3, top + (bottom - top) * 0.35, w / 2 - half * 0.3,
                                  top + (bottom - top) * 0.35};
            polygon(cr, cap, 3);
            setColor(cr, snow);
            cairo_fill(cr);
        }
    }
}

void drawSignBoard(cairo_t* cr, double) {
    const Rgb wood = hexColor(0x9B6B3D);
    for (double x : {20.0, 140.0}) {
        cairo_rectangle(cr, x - 3, 30, 6, 40);
        fillShaded(cr, shade(wood, -0.2), x - 3, 0, x + 3, 0);
        outline(cr, shade(wood, -0.65), 1);
    }
    roundedRect(cr, 2, 2, 156, 40, 5);
    fillShaded(cr, wood, 0, 2, 0, 42);
    outline(cr, shade(wood, -0.65), 1.5);
}

void drawCactus(cairo_t* cr, double) {
    const Rgb green = hexColor(0x4F7F3A);
    roundedRect(cr, 15, 6, 12, 64, 6);
    roundedRect(cr, 4, 24, 9, 26, 4.5);
    roundedRect(cr, 29, 16, 9, 24, 4.5);
    cairo_rectangle(cr, 8, 44, 10, 6);
    cairo_rectangle(cr, 24, 34, 10, 6);
    fillShaded(cr, green, 4, 0, 38, 0);
    outline(cr, shade(green, -0.6), 1.2);
}

void drawMesaRock(cairo_t* cr, double) {
    const Rgb red = hexColor(0xB4553A);
    const double xy[] = {4, 60, 14, 18, 26, 10, 60, 8, 74, 16, 86, 60};
    polygon(cr, xy, 6);
    fillShaded(cr, red, 0, 8, 0, 60);
    outline(cr, shade(red, -0.6), 1.5);
    for (double y : {24.0, 38.0}) {
        cairo_move_to(cr, 16, y);
        cairo_line_to(cr, 76, y + 2);
        outline(cr, shade(red, -0.3), 1);
    }
}

void drawPalm(cairo_t* cr, double) {
    const Rgb trunk = hexColor(0x6B5A48), leaf = hexColor(0x2F5E52);
    cairo_move_to(cr, 34, 100);
    cairo_curve_to(cr, 36, 70, 30, 40, 38, 18);
    cairo_line_to(cr, 44, 20);
    cairo_curve_to(cr, 38, 42, 44, 70, 42, 100);
    cairo_close_path(cr);
    fillShaded(cr, trunk, 30, 0, 46, 0);
    outline(cr, shade(trunk, -0.6), 1.2);
    for (int i = 0; i < 5; ++i) {
        const double a = -2.9 + i * 0.7;
        const double ex = 41 + std::cos(a) * 34, ey = 20 + std::sin(a) * 20 + 14;
        cairo_move_to(cr, 41, 18);
        cairo_curve_to(cr, 41 + std::cos(a) * 16, 8, ex, ey - 10, ex, ey);
        cairo_curve_to(cr, ex - std::cos(a) * 6, ey - 4, 41 + std::cos(a) * 12, 16, 41, 22);
        cairo_close_path(cr);
        fillShaded(cr, leaf, 0, 0, 0, 40);
        outline(cr, shade(leaf, -0.6), 1);
    }
}

void drawBeacon(cairo_t* cr, double) {
    const Rgb wall = hexColor(0xD8DCE4), band = hexColor(0xA83C3C);
    const double tower[] = {14, 118, 20, 30, 36, 30, 42, 118};
    polygon(cr, tower, 4);
    fillShaded(cr, wall, 14, 0, 42, 0);
    outline(cr, shade(wall, -0.6), 1.2);
    for (double y : {54.0, 86.0}) {
        const double w = 2 + (y - 30) / 88.0 * 6;
        cairo_rectangle(cr, 20 - w + 2, y, 16 + 2 * w - 4, 10);
        setColor(cr, band);
        cairo_fill(cr);
    }
    roundedRect(cr, 18, 14, 20, 16, 3);
    setColor(cr, hexColor(0xFFE9A0));
    cairo_fill_preserve(cr);
    outline(cr, hexColor(0x3A3A3A), 1.2);
    cairo_move_to(cr, 16, 14);
    cairo_line_to(cr, 28, 4);
    cairo_line_to(cr, 40, 14);
    cairo_close_path(cr);
    setColor(cr, hexColor(0x3A3A3A));
    cairo_fill(cr);
}

// A snowy crag with a flat top for a chamois to stand on (the top edge runs
// 6 points under the frame's top from x 34 to 78).
void drawSnowCrag(cairo_t* cr, double) {
    const Rgb rock = hexColor(0x5E6878), snow = hexColor(0xEAF2FA);
    const double body[] = {2, 90, 14, 46, 26, 30, 34, 6, 78, 6, 86, 26, 100, 40, 108, 90};
    polygon(cr, body, 8);
    fillShaded(cr, rock, 0, 6, 110, 90, 0.3, -0.45);
    outline(cr, shade(rock, -0.6), 1.5);
    // Cracks, and snow on the top and on a ledge.
    const double cracks[2][6] = {{46, 14, 42, 40, 50, 62}, {84, 34, 76, 56, 82, 80}};
    for (const auto& c : cracks) {
        cairo_move_to(cr, c[0], c[1]);
        cairo_line_to(cr, c[2], c[3]);
        cairo_line_to(cr, c[4], c[5]);
        outline(cr, shade(rock, -0.4), 1);
    }
    const double cap[] = {31, 14, 34, 5, 78, 5, 82, 16, 70, 12, 56, 15, 44, 11};
    polygon(cr, cap, 7);
    setColor(cr, snow);
    cairo_fill_preserve(cr);
    outline(cr, shade(snow, -0.35), 0.8);
    const double ledge[] = {14, 47, 22, 38, 30, 40, 26, 46};
    polygon(cr, ledge, 4);
    setColor(cr, snow);
    cairo_fill(cr);
}

// The banners' pole, standing on its bottom edge, with a knob on top.
void drawFlagPole(cairo_t* cr, double) {
    const Rgb pole = hexColor(0x6B4A2A);
    cairo_rectangle(cr, 2, 4, 4, 86);
    fillShaded(cr, pole, 2, 0, 6, 0, 0.35, -0.35);
    outline(cr, shade(pole, -0.6), 0.8);
    cairo_arc(cr, 4, 4, 3, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0xC9A13A), 1, 1, 7, 7);
    outline(cr, shade(pole, -0.6), 0.8);
}

struct ThemeBanner {
    const char* name;
    uint32_t cloth, stripe;
};
// Desert: canyon ochre with a mesa-red stripe; Snow: night blue with a snow
// stripe; Ocean: the beacon's white with its red band.
const ThemeBanner kBanners[] = {{"bannerDesert.png", 0xD89A3E, 0xA4472A},
                                {"bannerSnow.png", 0x2F5E9A, 0xEAF2FA},
                                {"bannerOcean.png", 0xD8DCE4, 0xA83C3C}};

DrawFunction bannerDrawing(const ThemeBanner& b) {
    return [b](cairo_t* cr, double) { drawBannerCloth(cr, hexColor(b.cloth), hexColor(b.stripe)); };
}

// The waving sprite loads its image as a file of its own.
std::vector<ArtImage> bannerImages() {
    std::vector<ArtImage> images;
    for (const ThemeBanner& b : kBanners) images.push_back({b.name, 48, 24, bannerDrawing(b)});
    return images;
}

const ImagesRegistrar bannersReg(bannerImages);

std::vector<ArtFrame> sceneryFrames() {
    std::vector<ArtFrame> frames = {
        {"trackSignBoard.png", 160, 70, ArtAnchor{0.5, 0.0}, drawSignBoard},
        {"trackPine.png", 60, 120, ArtAnchor{0.5, 0.0},
         [](cairo_t* cr, double) { drawPine(cr, 60, 120, hexColor(0x2E6B34), {}, false); }},
        {"trackCactus.png", 42, 70, ArtAnchor{0.5, 0.0}, drawCactus},
        {"trackMesaRock.png", 90, 62, ArtAnchor{0.5, 0.0}, drawMesaRock},
        {"trackSnowPine.png", 60, 120, ArtAnchor{0.5, 0.0},
         [](cairo_t* cr, double) { drawPine(cr, 60, 120, hexColor(0x1F3F3A), hexColor(0xEAF2FA), true); }},
        {"trackPalm.png", 80, 100, ArtAnchor{0.5, 0.0}, drawPalm},
        {"trackBeacon.png", 56, 120, ArtAnchor{0.5, 0.0}, drawBeacon},
        {"trackFlagPole.png", 8, 90, ArtAnchor{0.5, 0.0}, drawFlagPole},
        {"trackSnowCrag.png", 110, 90, ArtAnchor{0.5, 0.0}, drawSnowCrag},
    };
    for (const ThemeBanner& b : kBanners) frames.push_back({b.name, 48, 24, ArtAnchor{0.0, 0.5}, bannerDrawing(b)});
    return frames;
}

const SheetFramesRegistrar framesReg("gameEngineSpriteSheetDefault", sceneryFrames);

}  // namespace
