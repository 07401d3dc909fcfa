// Images of the main menu, pack and track selection and the more-games list:
// the menu backgrounds (a dusk sky over dirt hills, at the three screen
// sizes), the logo, the main and options buttons, the pack and track tiles
// with their previews, the lock, tick, star and cup icons and the more-games
// buttons. One palette: a navy panel with a gold rim and ink outlines (as
// the menu widgets), orange for the main action, sky blue for the others.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Art.h"
#include "ArtStyle.h"

namespace {

// kInk outlines faces, text and icons, while kPanel with a kGold rim forms the navy cards; the
// other colours fill button faces, lamps and the dirt.
const Rgb kInk = hexColor(0x0A0E18);
const Rgb kPanel = hexColor(0x1B2740);
const Rgb kGold = hexColor(0xE2C46A);
const Rgb kSky = hexColor(0x3E8ED0);
const Rgb kOrange = hexColor(0xF08A24);
const Rgb kGreen = hexColor(0x4DB04A);
const Rgb kRed = hexColor(0xD0463A);
const Rgb kGrey = hexColor(0x8A8F99);
const Rgb kWhite = hexColor(0xFFFFFF);
const Rgb kDirt = hexColor(0x7A4A28);

// Centres the ink of the string on (cx, cy): the move subtracts half the extents and the bearing,
// so with width 40, x_bearing 2 and cx 50 the origin lands at 28 and the glyphs span 30 to 70. The
// weight is always bold.
void text(cairo_t* cr, const char* s, double cx, double cy, double size, Rgb fill, bool outlined = true,
          double outlineWidth = 3) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s);
    // The stroke comes first and the fill is painted over it, so only the outer half of
    // outlineWidth shows; the round join keeps sharp glyph corners from spiking.
    if (outlined) {
        setColor(cr, kInk);
        cairo_set_line_width(cr, outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
}

// A rounded face lit from above, ink outline, inner rim and a soft gloss.
void face(cairo_t* cr, double x, double y, double w, double h, double r, Rgb fill, Rgb rim) {
    // The 1.5 inset keeps the 2-point ink stroke, half of which falls outside the path, inside the
    // image; the shading is given the face's top and bottom.
    roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r);
    fillShaded(cr, fill, 0, y, 0, y + h, 0.25, -0.35);
    outline(cr, kInk, 2);
    // The inner rim's radius shrinks by 2.5 to follow the smaller rect, clamped at 1 so a small r
    // never gives a zero or negative radius.
    roundedRect(cr, x + 4, y + 4, w - 8, h - 8, std::fmax(1, r - 2.5));
    outline(cr, rim, 1.2);
    // The gloss covers the top 42 percent of the inner height; on a 44-point main button that is
    // (44 - 10) * 0.42 = 14.28 points starting 5 below the top.
    roundedRect(cr, x + 6, y + 5, w - 12, (h - 10) * 0.42, std::fmax(1, r - 4));
    setColor(cr, kWhite, 0.18);
    cairo_fill(cr);
}

// Passes half the size as the corner radius so the face comes out round, with the same shading,
// rim and gloss as the rectangular buttons.
void disc(cairo_t* cr, double size, Rgb fill, Rgb rim) { face(cr, 0, 0, size, size, size / 2, fill, rim); }

// --- Backgrounds -----------------------------------------------------------

void drawBackground(cairo_t* cr, double w, double h) {
    // A vertical gradient from dark navy at the top to warm orange at the bottom edge.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.07, 0.10, 0.25);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.35, 0.30, 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 0.85, 0.96, 0.58, 0.32);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.75, 0.45);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Stars in the upper sky.
    ArtRandom rnd(7);
    for (int i = 0; i < 40; ++i) {
        // Stars stay in the upper 40 percent of the sky: at h = 320, y falls between 0 and 128.
        const double x = rnd.range(0, w), y = rnd.range(0, h * 0.4), r = rnd.range(0.4, 1.2);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        setColor(cr, kWhite, rnd.range(0.3, 0.9));
        cairo_fill(cr);
    }
    // A low sun.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w * 0.72, h * 0.70, 0, w * 0.72, h * 0.70, h * 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.6, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 0.15, 1, 0.8, 0.45, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.3, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Far hills, near hills, then the dirt the demo bikes ride on (the floor
    // lies about 25 to 100 points above the bottom).
    struct Band {
        double base, amp, freq, phase;
        Rgb color;
    };
    // Each band's base scales with the height while its amplitude is in fixed points; they are
    // listed far to near so each nearer band paints over the one behind.
    const Band bands[] = {{h * 0.62, 18, 2.3, 0.4, hexColor(0x4A3E6E)},
                          {h * 0.70, 14, 3.7, 1.7, hexColor(0x3A2F52)},
                          {h * 0.80, 10, 5.1, 2.9, hexColor(0x2A2238)}};
    for (const Band& b : bands) {
        cairo_move_to(cr, 0, h);
        // Samples every 4 points up to w + 4 so the outline reaches past the right edge; y
        // subtracts the sines so a positive sine raises the hill, and the second term adds smaller
        // bumps at 2.7 times the frequency.
        for (double x = 0; x <= w + 4; x += 4)
            cairo_line_to(cr, x, b.base - b.amp * std::sin(b.phase + x / w * b.freq * M_PI) -
                                     b.amp * 0.4 * std::sin(b.phase * 3 + x / w * b.freq * 2.7 * M_PI));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColor(cr, b.color);
        cairo_fill(cr);
    }
    // The dirt the demo bikes ride on, along the menu's floor of edges
    // (25 points lower on the phones than on the iPad).
    const double c = h > 350 ? 0 : -25;
    // Points are (x, height above the bottom), starting 100 points off the left edge; the deltas
    // give on the pad heights 97, 52, 51, 51, 64, 65, 65.75, 65.75 at x -100, 320, 324, 328, 392,
    // 402, 412, 712, and on the phones each 25 less.
    std::vector<std::pair<double, double>> floor{{-100, 97 + c}, {320, 52 + c}};
    for (auto [dx, dy] : {std::pair{4.0, -1.0}, {4.0, 0.0}, {64.0, 13.0}, {10.0, 1.0}, {10.0, 0.75}, {300.0, 0.0}})
        floor.push_back({floor.back().first + dx, floor.back().second + dy});
    // Turns each height into y = h - height; lift adds to y, which moves the line down, so
    // trace(2.5) draws 2.5 points below the edge.
    auto trace = [&](double lift) {
        for (size_t i = 0; i < floor.size(); ++i) {
            const double x = floor[i].first, y = h - floor[i].second + lift;
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
    };
    trace(0);
    // Closes the floor down through points beyond both edges so the fill covers everything under
    // the edge on every width.
    cairo_line_to(cr, w + 200, h);
    cairo_line_to(cr, -100, h);
    cairo_close_path(cr);
    fillShaded(cr, kDirt, 0, h - 100, 0, h, 0.15, -0.55);
    // Clears any path left after the fill so the edge lines start from a fresh trace.
    cairo_new_path(cr);
    trace(0);
    // A light line on the edge and a dark one 2.5 points lower give the dirt a lip.
    outline(cr, hexColor(0xC08A50), 2.5);
    trace(2.5);
    outline(cr, hexColor(0x5A3418), 1.5);
    // One speck per 4 points of width (120 at 480, 142 at 568), scattered in the strip 2 to 22
    // points above the bottom.
    for (int i = 0; i < int(w / 4); ++i) {
        const double x = rnd.range(0, w), y = rnd.range(h - 22, h - 2);
        cairo_arc(cr, x, y, rnd.range(0.6, 1.6), 0, 2 * M_PI);
        setColor(cr, shade(kDirt, rnd.range(-0.5, 0.3)));
        cairo_fill(cr);
    }
}

// --- Logo ------------------------------------------------------------------

void drawLogo(cairo_t* cr, double) {
    // Draws in fixed 320 x 96 coordinates and ignores the scale argument.
    const double w = 320, h = 96;
    // A slanted plate behind the name.
    const double plate[] = {24, 14, w - 6, 14, w - 24, h - 22, 6, h - 22};
    // The plate's top edge is shifted right of its bottom edge, giving the slant: corners (24,
    // 14), (314, 14), (296, 74), (6, 74).
    polygon(cr, plate, 4);
    fillShaded(cr, kPanel, 0, 14, 0, h - 22, 0.2, -0.3);
    outline(cr, kInk, 3);
    const double rim[] = {29, 19, w - 14, 19, w - 29, h - 27, 14, h - 27};
    polygon(cr, rim, 4);
    outline(cr, kGold, 1.5);
    cairo_save(cr);
    cairo_translate(cr, w / 2, 45);
    // This matrix maps x to x - 0.2y; after the translate the text is centred on the origin, so
    // the part above centre leans right (y = -10 moves 2 points) and the name stays centred.
    cairo_matrix_t skew = {1, 0, -0.2, 1, 0, 0};
    cairo_transform(cr, &skew);
    text(cr, "VELMORATRIX", 0, 0, 38, kOrange, true, 6);
    cairo_restore(cr);
    // The strap line under the plate.
    roundedRect(cr, w / 2 - 70, h - 24, 140, 20, 6);
    fillShaded(cr, kOrange, 0, h - 24, 0, h - 4, 0.3, -0.3);
    outline(cr, kInk, 2);
    text(cr, "MOTO TRIALS", w / 2, h - 14, 12, kWhite, true, 2.5);
}

// --- Buttons ---------------------------------------------------------------

constexpr double kMainW = 112, kMainH = 44;
void drawMainOrange(cairo_t* cr, double) { face(cr, 0, 0, kMainW, kMainH, 14, kOrange, shade(kOrange, 0.5)); }
void drawMainBlue(cairo_t* cr, double) { face(cr, 0, 0, kMainW, kMainH, 14, kSky, shade(kSky, 0.45)); }

constexpr double kRound = 44;
// A round navy button with a glyph drawn by the function in its middle.
template <void (*Glyph)(cairo_t*)>
void drawRound(cairo_t* cr, double) {
    disc(cr, kRound, kPanel, kGold);
    cairo_save(cr);
    cairo_translate(cr, kRound / 2, kRound / 2);
    Glyph(cr);
    cairo_restore(cr);
}

void glyphF(cairo_t* cr) { text(cr, "f", 0, 1, 26, kWhite, false); }
void glyphBird(cairo_t* cr) {
    cairo_move_to(cr, -11, 2);
    cairo_curve_to(cr, -6, 10, 8, 8, 11, -6);
    cairo_line_to(cr, 13, -9);
    cairo_line_to(cr, 8, -8);
    cairo_curve_to(cr, 4, -12, -3, -8, -1, -2);
    cairo_curve_to(cr, -6, -3, -9, -6, -10, -8);
    cairo_curve_to(cr, -11, -4, -9, -1, -7, 0);
    cairo_close_path(cr);
    setColor(cr, kWhite);
    cairo_fill(cr);
}
void glyphGlobe(cairo_t* cr) {
    // Restoring before the outline matters: cairo strokes with the current matrix, so stroking
    // under the 0.45 x-scale would thin the meridian's line.
    cairo_arc(cr, 0, 0, 11, 0, 2 * M_PI);
    outline(cr, kWhite, 2);
    cairo_save(cr);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, 11, 0, 2 * M_PI);
    cairo_restore(cr);
    outline(cr, kWhite, 1.6);
    cairo_move_to(cr, -11, 0);
    cairo_line_to(cr, 11, 0);
    cairo_move_to(cr, -9, -6);
    cairo_line_to(cr, 9, -6);
    cairo_move_to(cr, -9, 6);
    cairo_line_to(cr, 9, 6);
    outline(cr, kWhite, 1.4);
}
void glyphPlus(cairo_t* cr) { text(cr, "g+", 0, 1, 18, kWhite, false); }
void glyphSignIn(cairo_t* cr) {
    // A head disc above, then the arc from pi to 2 pi, which runs over the top, so the fill closes
    // it into an upper half disc for the shoulders.
    cairo_arc(cr, 0, -4, 5, 0, 2 * M_PI);
    setColor(cr, kWhite);
    cairo_fill(cr);
    cairo_arc(cr, 0, 11, 10, M_PI, 2 * M_PI);
    cairo_fill(cr);
}
void glyphCup(cairo_t* cr) {
    // Coordinates run from -10 to 10 around the origin, so the same cup serves the round button
    // (already centred) and drawIconCup, which moves the origin to 12, 12.
    const double cup[] = {-9, -10, 9, -10, 8, -2, 3, 3, 2, 6, 6, 10, -6, 10, -2, 6, -3, 3, -8, -2};
    polygon(cr, cup, 10);
    fillShaded(cr, kGold, -9, -10, 9, 10, 0.35, -0.3);
    outline(cr, kInk, 1.1);
}
void glyphBars(cairo_t* cr) {
    // Three bars rising left to right, all bottom-aligned at y = 10; only the tallest is gold.
    const double hs[] = {8, 14, 20};
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, -10 + i * 7.5, 10 - hs[i], 5.5, hs[i]);
        setColor(cr, i == 2 ? kGold : kWhite);
        cairo_fill(cr);
    }
}
void glyphBack(cairo_t* cr) {
    const double arrow[] = {-11, 0, 0, -10, 0, -4, 10, -4, 10, 4, 0, 4, 0, 10};
    polygon(cr, arrow, 7);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1);
}
void glyphGarage(cairo_t* cr) {
    // A wrench.
    cairo_save(cr);
    cairo_rotate(cr, -M_PI / 4);
    cairo_rectangle(cr, -2.5, -4, 5, 16);
    setColor(cr, kWhite);
    cairo_fill(cr);
    cairo_arc(cr, 0, -7, 6.5, 0, 2 * M_PI);
    cairo_fill(cr);
    // The notch in the wrench head is filled with kPanel, the colour under the glyph on the round
    // button and on the teaser's disc, so it reads as a cut-out only on that navy.
    cairo_rectangle(cr, -2.5, -15, 5, 8);
    setColor(cr, kPanel);
    cairo_fill(cr);
    cairo_restore(cr);
}

constexpr double kOption = 64;
// A square options button: an icon over a caption line; the toggles' on
// look has a green lamp, the off look a red one struck through.
void optionFace(cairo_t* cr, Rgb fill) { face(cr, 0, 0, kOption, kOption, 14, fill, kGold); }
void lamp(cairo_t* cr, bool on) {
    // The lamp sits in the top-right corner at (51, 13).
    cairo_arc(cr, kOption - 13, 13, 5, 0, 2 * M_PI);
    setColor(cr, on ? kGreen : kRed);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.2);
}
void strike(cairo_t* cr) {
    // Drawn after the icon so the red diagonal crosses it; the callers draw lamp and caption
    // afterwards so those stay on top.
    cairo_move_to(cr, 18, 16);
    cairo_line_to(cr, 46, 42);
    outline(cr, kRed, 4);
}
void noteIcon(cairo_t* cr) {
    cairo_move_to(cr, 28, 40);
    cairo_line_to(cr, 28, 16);
    cairo_line_to(cr, 42, 12);
    cairo_line_to(cr, 42, 36);
    outline(cr, kWhite, 3);
    cairo_arc(cr, 24, 40, 5, 0, 2 * M_PI);
    cairo_arc(cr, 38, 36, 5, 0, 2 * M_PI);
    setColor(cr, kWhite);
    cairo_fill(cr);
}
void speakerIcon(cairo_t* cr) {
    const double body[] = {16, 24, 23, 24, 32, 15, 32, 45, 23, 36, 16, 36};
    polygon(cr, body, 6);
    setColor(cr, kWhite);
    cairo_fill(cr);
    for (double r : {8.0, 14.0}) {
        // A new sub-path keeps each arc from being joined by a straight line to the current point;
        // the arcs span -0.8 to 0.8 radians to the right of the speaker.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 32, 30, r, -0.8, 0.8);
        outline(cr, kWhite, 2.5);
    }
}
void tiltIcon(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 32, 29);
    cairo_rotate(cr, -0.35);
    roundedRect(cr, -17, -9, 34, 18, 4);
    setColor(cr, kWhite);
    cairo_fill(cr);
    roundedRect(cr, -13, -6, 26, 12, 2);
    setColor(cr, kSky);
    cairo_fill(cr);
    cairo_restore(cr);
}
// Captions are centred 10 points above the bottom edge.
void caption(cairo_t* cr, const char* s) { text(cr, s, kOption / 2, kOption - 10, 9.5, kWhite, true, 2.2); }

void drawMusicOn(cairo_t* cr, double) { optionFace(cr, kSky); noteIcon(cr); lamp(cr, true); caption(cr, "MUSIC"); }
void drawMusicOff(cairo_t* cr, double) { optionFace(cr, kGrey); noteIcon(cr); strike(cr); lamp(cr, false); caption(cr, "MUSIC"); }
void drawSoundOn(cairo_t* cr, double) { optionFace(cr, kSky); speakerIcon(cr); lamp(cr, true); caption(cr, "SOUND"); }
void drawSoundOff(cairo_t* cr, double) { optionFace(cr, kGrey); speakerIcon(cr); strike(cr); lamp(cr, false); caption(cr, "SOUND"); }
void drawControlOn(cairo_t* cr, double) { optionFace(cr, kSky); tiltIcon(cr); lamp(cr, true); caption(cr, "TILT"); }
void drawControlOff(cairo_t* cr, double) { optionFace(cr, kGrey); tiltIcon(cr); lamp(cr, false); caption(cr, "TILT"); }

// The ghost: a sheet with eyes; "off" greyed and struck, "last" sky blue,
// "best" gold with a small star.
void ghostIcon(cairo_t* cr, Rgb body) {
    cairo_move_to(cr, 20, 42);
    cairo_line_to(cr, 20, 24);
    cairo_curve_to(cr, 20, 10, 44, 10, 44, 24);
    cairo_line_to(cr, 44, 42);
    // The hem steps left from x 44 to 20 in steps of 6; only even steps rise to y 37, so the hem
    // shows points at x 41 and 29 and is flat between them.
    for (int i = 0; i < 4; ++i) cairo_line_to(cr, 44 - 6 * (i + 0.5), i % 2 ? 42 : 37), cairo_line_to(cr, 44 - 6 * (i + 1), 42);
    cairo_close_path(cr);
    setColor(cr, body, 0.95);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.5);
    for (double x : {27.0, 37.0}) {
        cairo_arc(cr, x, 25, 2.6, 0, 2 * M_PI);
        setColor(cr, kInk);
        cairo_fill(cr);
    }
}
void drawGhostOff(cairo_t* cr, double) { optionFace(cr, kGrey); ghostIcon(cr, kWhite); strike(cr); caption(cr, "GHOST OFF"); }
void drawGhostLast(cairo_t* cr, double) { optionFace(cr, kSky); ghostIcon(cr, kWhite); caption(cr, "LAST RUN"); }
void drawGhostBest(cairo_t* cr, double) {
    optionFace(cr, kOrange);
    ghostIcon(cr, hexColor(0xFFF4C8));
    caption(cr, "BEST RUN");
}

// --- Icons -----------------------------------------------------------------

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    // Ten vertices 36 degrees apart starting straight up, alternating outer and inner radius.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? inner : outer;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}
void star(cairo_t* cr, double size, Rgb fill) {
    // The centre sits 4 percent of the size low; at size 32 that gives centre (16, 17.28), outer
    // radius 15.04, inner 6.4 and an outline of 2, while at size 20 the outline is 1.25.
    starPath(cr, size / 2, size / 2 + size * 0.04, size * 0.47, size * 0.2);
    fillShaded(cr, fill, 0, 0, 0, size, 0.35, -0.25);
    outline(cr, kInk, std::fmax(1, size / 16));
}
void drawStarWon(cairo_t* cr, double) { star(cr, 32, hexColor(0xFFD43A)); }
void drawStarGrey(cairo_t* cr, double) { star(cr, 32, hexColor(0x6E7380)); }
void drawStarSmall(cairo_t* cr, double) { star(cr, 20, hexColor(0xFFD43A)); }

void padlock(cairo_t* cr, double w, double h, double line) {
    // Draws the shackle first, its legs ending at 0.5h, so the body painted from 0.45h covers
    // their ends; for 48 x 56 the shackle has radius 13.44 around (24, 23.52) and the body spans
    // 5.76 to 42.24 across, 25.2 to 53.2 down.
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, h * 0.42, w * 0.28, M_PI, 2 * M_PI);
    cairo_line_to(cr, w / 2 + w * 0.28, h * 0.5);
    cairo_move_to(cr, w / 2 - w * 0.28, h * 0.5);
    cairo_line_to(cr, w / 2 - w * 0.28, h * 0.42);
    outline(cr, hexColor(0xC8CCD4), line * 2.2);
    roundedRect(cr, w * 0.12, h * 0.45, w * 0.76, h * 0.5, w * 0.1);
    fillShaded(cr, kGold, 0, h * 0.45, 0, h * 0.95, 0.3, -0.35);
    outline(cr, kInk, line);
    // The keyhole is a small ring plus a stem stroked in ink together.
    cairo_arc(cr, w / 2, h * 0.66, w * 0.07, 0, 2 * M_PI);
    cairo_move_to(cr, w / 2, h * 0.66);
    cairo_line_to(cr, w / 2, h * 0.8);
    outline(cr, kInk, line * 1.2);
}
void drawBigLock(cairo_t* cr, double) { padlock(cr, 48, 56, 2.2); }
void drawIconLock(cairo_t* cr, double) { padlock(cr, 16, 18, 1); }
void drawIconTick(cairo_t* cr, double) {
    // A green disc of radius 8 centred in the 18-point image, with the tick stroked over it.
    cairo_arc(cr, 9, 9, 8, 0, 2 * M_PI);
    fillShaded(cr, kGreen, 0, 1, 0, 17, 0.3, -0.3);
    outline(cr, kInk, 1);
    cairo_move_to(cr, 5, 9.5);
    cairo_line_to(cr, 8, 12.5);
    cairo_line_to(cr, 13.5, 5.5);
    outline(cr, kWhite, 2);
}
void drawIconCup(cairo_t* cr, double) {
    // Moves the origin to the middle of the 24-point image because glyphCup draws around the
    // origin.
    cairo_translate(cr, 12, 12);
    glyphCup(cr);
}
void drawIconLike(cairo_t* cr, double) {
    // A thumb up on a green disc: the page is liked.
    cairo_arc(cr, 16, 16, 15, 0, 2 * M_PI);
    fillShaded(cr, kGreen, 0, 1, 0, 31, 0.3, -0.3);
    outline(cr, kInk, 1.5);
    // A white cuff on the left, then the thumb outline filled white beside it.
    roundedRect(cr, 8, 15, 5, 10, 1.5);
    setColor(cr, kWhite);
    cairo_fill(cr);
    cairo_move_to(cr, 14, 25);
    cairo_line_to(cr, 14, 15);
    cairo_line_to(cr, 18, 7);
    cairo_curve_to(cr, 21, 7, 21, 10, 20, 13);
    cairo_line_to(cr, 24, 13);
    cairo_curve_to(cr, 26, 13, 26, 16, 24.5, 17);
    cairo_line_to(cr, 23, 25);
    cairo_close_path(cr);
    cairo_fill(cr);
}
void drawLoading(cairo_t* cr, double) {
    // Eight dots at 45-degree steps on a radius of 11 around (16, 16); radius grows from 2 to 3.75
    // and alpha from 0.3 to 0.93, so the dots form a fading tail.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        cairo_arc(cr, 16 + 11 * std::cos(a), 16 + 11 * std::sin(a), 2 + i * 0.25, 0, 2 * M_PI);
        setColor(cr, kWhite, 0.3 + i * 0.09);
        cairo_fill(cr);
    }
}

// --- Tiles -----------------------------------------------------------------

// A navy card with a gold rim; the tiles' frames.
void card(cairo_t* cr, double w, double h) {
    // The 2-point inset and 2.5 ink line keep the stroke inside the image; the gold rim is inset
    // to 6.
    roundedRect(cr, 2, 2, w - 4, h - 4, 14);
    setColor(cr, kPanel, 0.92);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 2.5);
    roundedRect(cr, 6, 6, w - 12, h - 12, 10);
    outline(cr, kGold, 1.4);
}
void drawPackFrame(cairo_t* cr, double) { card(cr, 232, 204); }
void drawTrackFrame(cairo_t* cr, double) { card(cr, 200, 176); }

// A little landscape in a rounded window: the preview of a theme.
void landscape(cairo_t* cr, double w, double h, Rgb skyTop, Rgb skyLow, Rgb far, Rgb near, Rgb ground, bool grey) {
    roundedRect(cr, 1, 1, w - 2, h - 2, 8);
    // clip_preserve limits everything to the rounded window and keeps the path for the sky fill
    // that follows.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    auto tone = [grey](Rgb c) {
        if (!grey) return c;
        // In grey mode each colour is turned into luma with the 0.3, 0.59, 0.11 weights, dimmed to
        // 70 percent with a touch more blue.
        const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        return Rgb{l * 0.7, l * 0.7, l * 0.75};
    };
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgb a = tone(skyTop), b = tone(skyLow);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    const Rgb layers[] = {tone(far), tone(near), tone(ground)};
    for (int i = 0; i < 3; ++i) {
        // Layer bases sit at 0.55h, 0.69h and 0.83h with amplitudes 0.12h, 0.09h and 0.06h; at h =
        // 120 the bases are 66, 82.8 and 99.6.
        const double base = h * (0.55 + 0.14 * i), amp = h * (0.12 - 0.03 * i);
        cairo_move_to(cr, 0, h);
        for (double x = 0; x <= w + 2; x += 2)
            cairo_line_to(cr, x, base - amp * std::sin(x / w * (2.2 + i * 1.3) * M_PI + i * 1.1));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColor(cr, layers[i]);
        cairo_fill(cr);
    }
    // A ramp on the ground.
    const double ramp[] = {w * 0.58, h * 0.92, w * 0.78, h * 0.70, w * 0.80, h * 0.92};
    polygon(cr, ramp, 3);
    setColor(cr, tone(hexColor(0x9A6A3A)));
    cairo_fill_preserve(cr);
    outline(cr, tone(kInk), 1);
    // Restoring drops the clip before the border is stroked, so the outer half of the ink line is
    // not cut off.
    cairo_restore(cr);
    roundedRect(cr, 1, 1, w - 2, h - 2, 8);
    outline(cr, kInk, 2);
}

constexpr double kPackPreviewW = 190, kPackPreviewH = 120;
void drawPackUnlocked(cairo_t* cr, double) {
    landscape(cr, kPackPreviewW, kPackPreviewH, hexColor(0x5BB0F0), hexColor(0xFFE0A0), hexColor(0x6A9A5A),
              hexColor(0x4A7A3A), hexColor(0x8A5A30), false);
}
void drawPackLocked(cairo_t* cr, double) {
    landscape(cr, kPackPreviewW, kPackPreviewH, hexColor(0x5BB0F0), hexColor(0xFFE0A0), hexColor(0x6A9A5A),
              hexColor(0x4A7A3A), hexColor(0x8A5A30), true);
    // Over the greyed preview the same window gets a 35 percent ink veil.
    roundedRect(cr, 1, 1, kPackPreviewW - 2, kPackPreviewH - 2, 8);
    setColor(cr, kInk, 0.35);
    cairo_fill(cr);
}

constexpr double kTrackPreviewW = 168, kTrackPreviewH = 96;
void drawSmallBlue(cairo_t* cr, double) {
    landscape(cr, kTrackPreviewW, kTrackPreviewH, hexColor(0x3A78C8), hexColor(0xA8D8F8), hexColor(0x3A6A8A),
              hexColor(0x2A5A4A), hexColor(0x6A4A2A), false);
}
void drawSmallRed(cairo_t* cr, double) {
    landscape(cr, kTrackPreviewW, kTrackPreviewH, hexColor(0xE07038), hexColor(0xF8D080), hexColor(0xC07848),
              hexColor(0xA05830), hexColor(0xC89050), false);
}
void drawSmallGreen(cairo_t* cr, double) {
    landscape(cr, kTrackPreviewW, kTrackPreviewH, hexColor(0x80B8E0), hexColor(0xF0F8FF), hexColor(0xD8E8F0),
              hexColor(0xB0C8D8), hexColor(0xF8FCFF), false);
}
void drawSmallYellow(cairo_t* cr, double) {
    landscape(cr, kTrackPreviewW, kTrackPreviewH, hexColor(0x102040), hexColor(0x3080B0), hexColor(0x205070),
              hexColor(0x184060), hexColor(0xE0C880), false);
}

constexpr double kTeaserW = 190, kTeaserH = 120;
void drawGarageTeaser(cairo_t* cr, double) {
    roundedRect(cr, 1, 1, kTeaserW - 2, kTeaserH - 2, 8);
    fillShaded(cr, hexColor(0x3A4A66), 0, 0, 0, kTeaserH, 0.25, -0.3);
    outline(cr, kInk, 2);
    // A garage door with stripes and a wrench.
    for (int i = 0; i < 5; ++i) {
        cairo_rectangle(cr, 30, 24 + i * 13, kTeaserW - 60, 9);
        setColor(cr, shade(kGrey, 0.2 - i * 0.05));
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, kTeaserW / 2, 52);
    // The 1.6 scale makes the radius-15 disc 24 points and enlarges the glyph; the outline width
    // scales too, to 2.4.
    cairo_scale(cr, 1.6, 1.6);
    cairo_arc(cr, 0, 0, 15, 0, 2 * M_PI);
    setColor(cr, kPanel);
    cairo_fill_preserve(cr);
    outline(cr, kGold, 1.5);
    glyphGarage(cr);
    cairo_restore(cr);
}
void drawGarageTeaserText(cairo_t* cr, double scale) {
    // Draws the plain teaser, then adds the caption 16 points above the bottom.
    drawGarageTeaser(cr, scale);
    text(cr, "GARAGE", kTeaserW / 2, kTeaserH - 16, 16, kOrange, true, 3);
}
void drawLikeTeaser(cairo_t* cr, double scale) {
    roundedRect(cr, 1, 1, kTeaserW - 2, kTeaserH - 2, 8);
    fillShaded(cr, hexColor(0x3B5998), 0, 0, 0, kTeaserH, 0.25, -0.3);
    outline(cr, kInk, 2);
    cairo_save(cr);
    // The like icon is 32 points wide, so shifting by half the width less 16 centres it.
    cairo_translate(cr, kTeaserW / 2 - 16, 22);
    drawIconLike(cr, scale);
    cairo_restore(cr);
    text(cr, "LIKE US", kTeaserW / 2, 76, 18, kWhite, true, 3);
    text(cr, "and ride a new stage", kTeaserW / 2, 98, 11, hexColor(0xDDE6FF), true, 2);
}

// --- More games --------------------------------------------------------------

void pill(cairo_t* cr, double w, double h, Rgb fill, const char* s) {
    // The corner radius is half the height so the ends are round; the label is 0.45 of the height,
    // 13.5 points on a 30-point pill.
    face(cr, 0, 0, w, h, h / 2, fill, shade(fill, 0.45));
    text(cr, s, w / 2, h / 2, h * 0.45, kWhite, true, 2.4);
}
void drawMoreBack(cairo_t* cr, double) { pill(cr, 60, 30, kSky, "BACK"); }
void drawBuy(cairo_t* cr, double) { pill(cr, 100, 30, kGreen, "GET IT"); }
void drawTrailer(cairo_t* cr, double) { pill(cr, 100, 30, kOrange, "TRAILER"); }
// Centred 8 points below the top of the screen: only the lower 28 points
// show, so the plate is drawn there.
void drawMaker(cairo_t* cr, double) {
    roundedRect(cr, 2, 14, 196, 24, 8);
    fillShaded(cr, kPanel, 0, 14, 0, 38, 0.25, -0.3);
    outline(cr, kInk, 2);
    text(cr, "QUORVANTIS GAMES", 100, 26, 13, kGold, true, 3);
}

// Each entry is a file name, width, height and drawer; the backgrounds use lambdas because
// drawBackground takes the size rather than the scale, and no drawer here uses the scale value.
std::vector<ArtImage> menuScreenImages() {
    return {
        {"menuBackground.png", 480, 320, [](cairo_t* cr, double) { drawBackground(cr, 480, 320); }},
        {"menuBackgroundWide.png", 568, 320, [](cairo_t* cr, double) { drawBackground(cr, 568, 320); }},
        {"menuBackgroundPad.png", 512, 384, [](cairo_t* cr, double) { drawBackground(cr, 512, 384); }},
        {"menuLogo.png", 320, 96, drawLogo},
        {"menuButtonOrange.png", kMainW, kMainH, drawMainOrange},
        {"menuButtonBlue.png", kMainW, kMainH, drawMainBlue},
        {"menuButtonFacebook.png", kRound, kRound, drawRound<glyphF>},
        {"menuButtonTwitter.png", kRound, kRound, drawRound<glyphBird>},
        {"menuButtonWebsite.png", kRound, kRound, drawRound<glyphGlobe>},
        {"menuButtonGooglePlus.png", kRound, kRound, drawRound<glyphPlus>},
        {"menuButtonSignIn.png", kRound, kRound, drawRound<glyphSignIn>},
        {"menuButtonAchievements.png", kRound, kRound, drawRound<glyphCup>},
        {"menuButtonLeaderboards.png", kRound, kRound, drawRound<glyphBars>},
        {"menuButtonBack.png", kRound, kRound, drawRound<glyphBack>},
        {"menuButtonGarage.png", kRound, kRound, drawRound<glyphGarage>},
        {"menuButtonMusicOn.png", kOption, kOption, drawMusicOn},
        {"menuButtonMusicOff.png", kOption, kOption, drawMusicOff},
        {"menuButtonSoundOn.png", kOption, kOption, drawSoundOn},
        {"menuButtonSoundOff.png", kOption, kOption, drawSoundOff},
        {"menuButtonControlOn.png", kOption, kOption, drawControlOn},
        {"menuButtonControlOff.png", kOption, kOption, drawControlOff},
        {"menuButtonGhostOff.png", kOption, kOption, drawGhostOff},
        {"menuButtonGhostLast.png", kOption, kOption, drawGhostLast},
        {"menuButtonGhostBest.png", kOption, kOption, drawGhostBest},
        {"menuStageStar01.png", 32, 32, drawStarWon},
        {"menuLevelSelectStarGray.png", 32, 32, drawStarGrey},
        {"menuStarSmall.png", 20, 20, drawStarSmall},
        {"menuLock.png", 48, 56, drawBigLock},
        {"menuIconLock.png", 16, 18, drawIconLock},
        {"menuIconTick.png", 18, 18, drawIconTick},
        {"menuIconCup.png", 24, 24, drawIconCup},
        {"menuIconLike.png", 32, 32, drawIconLike},
        {"menuLoading.png", 32, 32, drawLoading},
        {"menuPackFrame.png", 232, 204, drawPackFrame},
        {"menuTrackFrame.png", 200, 176, drawTrackFrame},
        {"menuPackPreviewUnlocked.png", kPackPreviewW, kPackPreviewH, drawPackUnlocked},
        {"menuPackPreviewLocked.png", kPackPreviewW, kPackPreviewH, drawPackLocked},
        {"menuPackPreviewSmallBlue.png", kTrackPreviewW, kTrackPreviewH, drawSmallBlue},
        {"menuPackPreviewSmallRed.png", kTrackPreviewW, kTrackPreviewH, drawSmallRed},
        {"menuPackPreviewSmallGreen.png", kTrackPreviewW, kTrackPreviewH, drawSmallGreen},
        {"menuPackPreviewSmallYellow.png", kTrackPreviewW, kTrackPreviewH, drawSmallYellow},
        {"menuGarageTeaser.png", kTeaserW, kTeaserH, drawGarageTeaserText},
        {"menuLikeTeaser.png", kTeaserW, kTeaserH, drawLikeTeaser},
        {"buttonGameEngineBack.png", 60, 30, drawMoreBack},
        {"buttonQuorvantis.png", 200, 40, drawMaker},
        {"buttonBuy.png", 100, 30, drawBuy},
        {"watchTrailer.png", 100, 30, drawTrailer},
    };
}

// A namespace-scope object constructed during static initialisation with menuScreenImages; it is
// the only use of that list in the file.
const ImagesRegistrar reg(menuScreenImages);

}  // namespace
