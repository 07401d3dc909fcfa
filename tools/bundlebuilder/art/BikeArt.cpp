// The bikes: every frame of the thirteen bike models (frame, wheels, rear
// fork, rider parts) in the default sheet, the Girls Bike's frame and head
// skins, and the fourteen shop previews composed from the same drawings at
// the places the models put them. Sizes and places come from BikeLayouts.h,
// written with the models by make_bikes.py.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Art.h"
#include "ArtStyle.h"
#include "BikeLayouts.h"

namespace {

const Rgb kInk = hexColor(0x1B1820);

struct Palette {
    Rgb primary, secondary, suit, suitAccent, helmet, visor, metal, tyre;
    bool female = false;
};

Palette paletteFor(const std::string& key) {
    auto p = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h) {
        return Palette{hexColor(a), hexColor(b), hexColor(c), hexColor(d), hexColor(e), hexColor(f), hexColor(g),
                       hexColor(h)};
    };
    static const std::map<std::string, Palette> palettes = {
        {"dirt", p(0xE8792A, 0xF4F1EA, 0x2E4A7D, 0xE8792A, 0xE8792A, 0x2B3340, 0x9AA3AE, 0x26242A)},
        {"girl", p(0xE45C9C, 0xFBE8F1, 0x7A3E9D, 0xF7B7D3, 0xF7B7D3, 0x3B2A45, 0xB9B3C2, 0x2A2530)},
        {"experior", p(0x2F9E44, 0xF0F4E8, 0x1F2E26, 0x2F9E44, 0xF0F4E8, 0x1C2A22, 0x9AA3AE, 0x24262A)},
        {"theFlash", p(0xF2C230, 0x1E1E22, 0x1E1E22, 0xF2C230, 0xF2C230, 0x30343E, 0xA7ADB6, 0x202024)},
        {"garry", p(0x8E1F25, 0xE6D7B0, 0x5A4632, 0xE6D7B0, 0x3C3A36, 0x6C8EA8, 0xC9CDD3, 0x2C2926)},
        {"whiteFox", p(0xF2F4F7, 0x3A8FD6, 0x22324A, 0x3A8FD6, 0xF2F4F7, 0x26384F, 0x9AA3AE, 0x25262B)},
        {"rally", p(0x1F6FD0, 0xF6D12E, 0x1F3C66, 0xF6D12E, 0xF6D12E, 0x283444, 0x9AA3AE, 0x26252A)},
        {"quad", p(0x6F9E2B, 0x2C2C30, 0x5B4A2E, 0x6F9E2B, 0x6F9E2B, 0x2F3A2A, 0x8E949C, 0x2A2826)},
        {"skull", p(0x2A2A30, 0xC8B27A, 0x2B2422, 0x9E2A22, 0x1E1E22, 0x8C1C1C, 0xD2D6DC, 0x1E1C1E)},
        {"future", p(0x5B38C9, 0x3FE6F0, 0x241B48, 0x3FE6F0, 0xD9DDF2, 0x3FE6F0, 0x8E96B8, 0x1F1D2C)},
        {"tank", p(0x5E6B3A, 0x3A3F2A, 0x4A4E34, 0x8C8458, 0x5E6B3A, 0x2A3020, 0x7C8088, 0x242422)},
        {"super", p(0xD3242C, 0xF2F2F2, 0x1E1F26, 0xD3242C, 0xD3242C, 0x2A2E3A, 0xA7ADB6, 0x1E1E22)},
        {"rocket", p(0x3E4C5C, 0xE84A2E, 0x3A3F4A, 0xE84A2E, 0xD5DAE0, 0xE8A23A, 0xC3C9D1, 0x222226)},
        {"kids", p(0x3FBFAF, 0xF6E04A, 0xE8573C, 0xF6E04A, 0xF6E04A, 0x2F3C4A, 0xA7ADB6, 0x2A282C)},
    };
    Palette out = palettes.at(key);
    out.female = key == "girl";
    return out;
}

BikePoint operator+(BikePoint a, BikePoint b) { return {a.x + b.x, a.y + b.y}; }
BikePoint operator-(BikePoint a, BikePoint b) { return {a.x - b.x, a.y - b.y}; }
BikePoint operator*(BikePoint a, double s) { return {a.x * s, a.y * s}; }
BikePoint lerp(BikePoint a, BikePoint b, double t) { return a + (b - a) * t; }

bool styleIs(const BikeLayout& l, const char* s) { return std::string(l.style) == s; }

// A thick line with a dark edge: a tube of the frame.
void tube(cairo_t* cr, BikePoint a, BikePoint b, double width, Rgb color) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    setColor(cr, kInk);
    cairo_set_line_width(cr, width + 0.9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Closes the points into one polygon. It tracks the highest and lowest y so that fillShaded gets a
// vertical span running from the shape's top to its bottom, whatever order the points come in.
void shape(cairo_t* cr, std::initializer_list<BikePoint> points, Rgb color, double lw = 0.7) {
    bool first = true;
    double top = 1e9, bottom = -1e9;
    for (BikePoint p : points) {
        first ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
        first = false;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    cairo_close_path(cr);
    fillShaded(cr, color, 0, top, 0, bottom, 0.3, -0.3);
    outline(cr, kInk, lw);
}

void disc(cairo_t* cr, BikePoint c, double r, Rgb color, double lw = 0.6) {
    // A new sub-path keeps the arc from joining the current point with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    fillShaded(cr, color, c.x - r, c.y - r, c.x + r, c.y + r, 0.35, -0.3);
    outline(cr, kInk, lw);
}

// The frame of one bike, drawn into its frame image.
void drawFrame(cairo_t* cr, const BikeLayout& l, const Palette& pal) {
    // k scales every offset to the rear wheel, taking 9.6 as the base radius. A rear radius of 12
    // gives k = 1.25, so every distance written in k grows by a quarter.
    const double k = l.rearRadius / 9.6;
    const BikePoint R = l.rearAxle, F = l.frontAxle, P = l.pivot, H = l.hip, Ft = l.foot, T = l.headTop,
                    X = l.exhaust, Hd = l.hand;
    // tail is the hull point with the smallest x, the back end of the bike. On a tie the earliest
    // point is kept.
    BikePoint tail = l.hull.front();
    for (BikePoint p : l.hull)
        if (p.x < tail.x) tail = p;
    const bool chopper = styleIs(l, "chopper"), quad = styleIs(l, "quad"), tank = styleIs(l, "tank");
    const bool faired = styleIs(l, "sport") || styleIs(l, "future") || styleIs(l, "rocket");
    // Engine centre E. On a chopper it sits halfway between pivot and head top across, 2k left and
    // 1.5k above the pivot. Otherwise it sits just ahead of the foot: with k = 1 and foot (10,
    // 20), E = (13.5, 20.5).
    const BikePoint E = chopper ? BikePoint{(P.x + T.x) / 2 - 2 * k, P.y - 1.5 * k} : BikePoint{Ft.x + 3.5 * k, Ft.y + 0.5 * k};
    // The conditional binds looser than ||, so chopper or vintage frames take plain metal and all
    // others take a darkened secondary.
    const Rgb frameMetal = chopper || styleIs(l, "vintage") ? pal.metal : shade(pal.secondary, -0.45);

    // Rear fender and tail body.
    if (quad) {
        // Quads get one fender per wheel here; the front fender further down is skipped for them.
        for (BikePoint w : {R, F}) {
            // Picks the radius by comparing the wheel's x with the rear axle's x.
            const double r = (w.x == R.x ? l.rearRadius : l.frontRadius) + 2.2 * k;
            cairo_new_sub_path(cr);
            // Angles from 1.05π to 1.95π span the top of the wheel in cairo's downward y. The
            // negative arc returns along a radius 2.6k smaller, so the path closes into a band.
            cairo_arc(cr, w.x, w.y, r, M_PI * 1.05, M_PI * 1.95);
            cairo_arc_negative(cr, w.x, w.y, r - 2.6 * k, M_PI * 1.95, M_PI * 1.05);
            cairo_close_path(cr);
            fillShaded(cr, pal.primary, 0, w.y - r, 0, w.y, 0.35, -0.3);
            outline(cr, kInk, 0.7);
        }
        // The body between the fenders: a chunky tub with a luggage rack.
        shape(cr, {R + BikePoint{l.rearRadius * 0.2, -l.rearRadius - 1.5 * k}, F + BikePoint{-l.frontRadius * 0.3, -l.frontRadius - 1.5 * k},
                   F + BikePoint{-l.frontRadius - 1 * k, -1 * k}, R + BikePoint{l.rearRadius + 1 * k, -1 * k}},
              shade(pal.primary, -0.1), 0.8);
        // Luggage rail 3.2k above the top of the rear wheel. The loop below adds three uprights at
        // -0.8, -0.2 and 0.4 rear radii from the axle, dropping to 1.8k above the tyre.
        tube(cr, R + BikePoint{-l.rearRadius * 0.9, -l.rearRadius - 3.2 * k}, R + BikePoint{l.rearRadius * 0.6, -l.rearRadius - 3.2 * k},
             0.8 * k, pal.secondary);
        for (double t : {-0.8, -0.2, 0.4})
            tube(cr, R + BikePoint{l.rearRadius * t, -l.rearRadius - 3.2 * k}, R + BikePoint{l.rearRadius * t, -l.rearRadius - 1.8 * k},
                 0.6 * k, pal.secondary);
        shape(cr, {F + BikePoint{l.frontRadius * 0.4, -l.frontRadius - 0.5 * k}, F + BikePoint{l.frontRadius + 2 * k, -2 * k},
                   F + BikePoint{l.frontRadius + 1.2 * k, 0.5 * k}, F + BikePoint{l.frontRadius * 0.7, -1 * k}},
              pal.secondary, 0.6);
    } else {
        // The tail body runs from under the hip back to the tail point and down to just above the
        // pivot. Faired styles paint it in primary to match the fairing.
        shape(cr, {H + BikePoint{3 * k, 1.5 * k}, tail, tail + BikePoint{1.2 * k, 2.2 * k}, P + BikePoint{-1 * k, -1.5 * k}},
              faired ? pal.primary : pal.secondary);
    }
    // Swing arm when it is part of the frame.
    if (!l.hasRearFork) tube(cr, P, R, 2.4 * k, shade(pal.metal, -0.15));
    // Frame tubes.
    tube(cr, T, P + BikePoint{1.5 * k, 0}, 1.6 * k, frameMetal);
    // Later calls paint over earlier ones. Tubes go down first so the engine, tank and seat cover
    // their ends.
    tube(cr, T, H + BikePoint{2 * k, 0.5 * k}, 1.4 * k, frameMetal);
    // Engine block with cooling fins.
    roundedRect(cr, E.x - 5 * k, E.y - 3.5 * k, 10 * k, 7.5 * k, 1.6 * k);
    fillShaded(cr, hexColor(0x4A4C54), E.x - 5 * k, E.y - 3.5 * k, E.x + 5 * k, E.y + 4 * k, 0.3, -0.35);
    outline(cr, kInk, 0.7);
    setColor(cr, hexColor(0x2A2C32));
    cairo_set_line_width(cr, 0.5);
    // Four fins, 2.4k apart, from E.x - 3.8k to E.x + 3.4k. They are gathered into one path and
    // drawn with a single stroke.
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, E.x - 3.8 * k + i * 2.4 * k, E.y - 2.6 * k);
        cairo_line_to(cr, E.x - 3.8 * k + i * 2.4 * k, E.y + 2.4 * k);
    }
    cairo_stroke(cr);
    // Exhaust from the engine to the emitter point.
    if (!styleIs(l, "future")) {
        // The pipe curves from the engine's lower right down and back to 2.5k past X. The control
        // point c2 sits lower for non-choppers, so their pipe sags more.
        cairo_move_to(cr, E.x + 3 * k, E.y + 2.5 * k);
        const BikePoint c1 = {E.x - 2 * k, E.y + 5 * k};
        const BikePoint c2 = chopper ? BikePoint{X.x + 6 * k, X.y} : BikePoint{X.x + 7 * k, X.y + 3 * k};
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, X.x + 2.5 * k, X.y);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 2.4 * k + 0.9);
        // stroke_preserve keeps the curve for the lighter second pass, the same two-layer edge
        // that tube draws.
        cairo_stroke_preserve(cr);
        setColor(cr, shade(pal.metal, 0.25));
        cairo_set_line_width(cr, 2.4 * k);
        cairo_stroke(cr);
        // Silencer 5k long, starting just behind X. The dark disc at its left end is the outlet.
        roundedRect(cr, X.x - 0.2 * k, X.y - 1.6 * k, 5 * k, 3.2 * k, 1.2 * k);
        fillShaded(cr, pal.metal, 0, X.y - 1.6 * k, 0, X.y + 1.6 * k, 0.4, -0.3);
        outline(cr, kInk, 0.6);
        disc(cr, {X.x + 0.2 * k, X.y}, 0.9 * k, hexColor(0x202024), 0.4);
    } else {
        // A glowing vent where the exhaust leaves.
        disc(cr, X, 2.2 * k, shade(pal.secondary, -0.2), 0.6);
        disc(cr, X, 1.1 * k, shade(pal.secondary, 0.6), 0.3);
    }
    // Rocket tube under the seat, out past the rear wheel to the nozzle.
    if (l.hasRocket) {
        // a is the tube's start above the pivot and n is the nozzle. The fin is drawn first so the
        // tube covers its root, and the band at 55% of the way sits on top of the tube.
        const BikePoint a = P + BikePoint{3 * k, -4.5 * k}, n = l.rocket;
        shape(cr, {n + BikePoint{5 * k, -1 * k}, n + BikePoint{9 * k, -5.5 * k}, n + BikePoint{11 * k, -5.5 * k},
                   n + BikePoint{10 * k, -1 * k}},
              pal.secondary, 0.5);
        tube(cr, a, n + BikePoint{2.5 * k, 0}, 4.2 * k, pal.metal);
        tube(cr, lerp(a, n, 0.55) + BikePoint{-0.6 * k, 0}, lerp(a, n, 0.55) + BikePoint{0.6 * k, 0}, 4.2 * k,
             pal.secondary);
        shape(cr, {n + BikePoint{2.5 * k, -2.4 * k}, n + BikePoint{-0.8 * k, -3.2 * k}, n + BikePoint{-0.8 * k, 3.2 * k},
                   n + BikePoint{2.5 * k, 2.4 * k}},
              hexColor(0x3A3A40));
        disc(cr, n + BikePoint{-0.4 * k, 0}, 1.6 * k, hexColor(0xE8A23A), 0.4);
    }
    // Tank or armour.
    if (tank) {
        // The armour fills the whole hull polygon. Its gradient runs from the head top down to the
        // engine block's bottom edge.
        cairo_move_to(cr, l.hull[0].x, l.hull[0].y);
        for (size_t i = 1; i < l.hull.size(); ++i) cairo_line_to(cr, l.hull[i].x, l.hull[i].y);
        cairo_close_path(cr);
        fillShaded(cr, pal.primary, 0, T.y, 0, E.y + 4 * k, 0.25, -0.35);
        outline(cr, kInk, 0.9);
        setColor(cr, shade(pal.primary, -0.5));
        // One rivet per hull point, each pulled 16% of the way toward the engine centre so it
        // lands inside the outline.
        for (size_t i = 0; i < l.hull.size(); ++i) {
            const BikePoint c = lerp(l.hull[i], E, 0.16);
            cairo_arc(cr, c.x, c.y, 0.55 * k, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // A star on the armour.
        const BikePoint c = lerp(E, H, 0.45);
        // Ten vertices a fifth of π apart, starting straight up. Even i use radius 2.8k and odd i
        // use 1.2k, giving a five-point star centred 45% of the way from engine to hip.
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 1.2 * k : 2.8 * k;
            i ? cairo_line_to(cr, c.x + std::cos(a) * r, c.y + std::sin(a) * r)
              : cairo_move_to(cr, c.x + std::cos(a) * r, c.y + std::sin(a) * r);
        }
        cairo_close_path(cr);
        setColor(cr, hexColor(0xE8E2C8));
        cairo_fill(cr);
    } else if (faired) {
        // Fairing from just behind the head top, down past the engine's underside, back to the
        // hip.
        shape(cr, {T + BikePoint{-1.5 * k, -1.5 * k}, T + BikePoint{4.8 * k, 2.5 * k}, T + BikePoint{3.8 * k, 8 * k},
                   E + BikePoint{6 * k, 4.5 * k}, E + BikePoint{-3 * k, 4.5 * k}, H + BikePoint{3.5 * k, 1.5 * k},
                   H + BikePoint{4 * k, -1.5 * k}},
              pal.primary, 0.8);
        // Stripe and screen.
        cairo_move_to(cr, T.x + 3.5 * k, T.y + 4 * k);
        cairo_line_to(cr, E.x - 2 * k, E.y + 1 * k);
        setColor(cr, pal.secondary);
        cairo_set_line_width(cr, 1.4 * k);
        cairo_stroke(cr);
        shape(cr, {T + BikePoint{-1.5 * k, -1.5 * k}, T + BikePoint{0.5 * k, -4 * k}, T + BikePoint{3 * k, 0.8 * k}},
              shade(pal.visor, 0.35), 0.5);
    } else {
        const bool round = styleIs(l, "vintage") || chopper;
        // The path is built under a scale turning the unit circle into an ellipse with half-axes
        // 5.5k and 2.8k. Restoring before fill and outline keeps the outline width unscaled,
        // because the path is already fixed in device space.
        if (round) {
            cairo_save(cr);
            const BikePoint c = lerp(T, H, 0.45) + BikePoint{0, 1 * k};
            cairo_translate(cr, c.x, c.y);
            cairo_scale(cr, 5.5 * k, 2.8 * k);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            fillShaded(cr, pal.primary, c.x, c.y - 3 * k, c.x, c.y + 3 * k, 0.45, -0.3);
            outline(cr, kInk, 0.7);
        } else {
            shape(cr, {T + BikePoint{-1 * k, 0.5 * k}, H + BikePoint{3.5 * k, -2.2 * k}, H + BikePoint{4.5 * k, 2 * k},
                       T + BikePoint{-2.5 * k, 5 * k}},
                  pal.primary, 0.8);
            // A side number panel.
            const BikePoint c = lerp(H, tail, 0.35) + BikePoint{0, 1.6 * k};
            roundedRect(cr, c.x - 2.4 * k, c.y - 1.4 * k, 4.8 * k, 2.8 * k, 0.8 * k);
            setColor(cr, pal.secondary);
            cairo_fill_preserve(cr);
            outline(cr, kInk, 0.4);
        }
    }
    // Seat.
    if (!tank) {
        // The seat runs from 5.5k behind the hip to 4.2k ahead of it. Only the chopper's rear end
        // is not lifted by 0.6k, so it sits lower.
        const BikePoint s0 = H + BikePoint{-5.5 * k, chopper ? 0 : -0.6 * k}, s1 = H + BikePoint{4.2 * k, -1.4 * k};
        tube(cr, s0, s1, 2.2 * k, hexColor(0x2A2A2E));
    } else {
        tube(cr, H + BikePoint{-3.5 * k, -0.4 * k}, H + BikePoint{3.5 * k, -1 * k}, 2.4 * k, hexColor(0x3A3424));
    }
    if (chopper) {
        // Sissy bar behind the seat.
        tube(cr, H + BikePoint{-5 * k, 0}, H + BikePoint{-7 * k, -7 * k}, 1.0 * k, pal.metal);
    }
    // Front fork to the axle, fender and bars.
    const BikePoint mid = lerp(T, F, 0.55);
    tube(cr, T, mid, 1.5 * k, shade(pal.metal, 0.3));
    tube(cr, mid, F, 2.2 * k, styleIs(l, "dirt") || styleIs(l, "kids") ? pal.primary : hexColor(0x3A3C44));
    if (!quad) {
        // Fender 1.4k outside the tyre and 1.3k thick, covering the arc from 1.12π to 1.72π above
        // the wheel.
        const double r = l.frontRadius + 1.4 * k;
        cairo_new_sub_path(cr);
        cairo_arc(cr, F.x, F.y, r, M_PI * 1.12, M_PI * 1.72);
        cairo_arc_negative(cr, F.x, F.y, r - 1.3 * k, M_PI * 1.72, M_PI * 1.12);
        cairo_close_path(cr);
        fillShaded(cr, faired ? pal.secondary : pal.primary, 0, F.y - r, 0, F.y, 0.35, -0.3);
        outline(cr, kInk, 0.6);
    }
    tube(cr, T, Hd, 1.1 * k, hexColor(0x2A2A30));
    // The steering-head disc is drawn after the bars so it covers where the bar and fork tubes
    // meet.
    disc(cr, T, 1.2 * k, shade(pal.metal, -0.2), 0.5);
    if (!faired) {
        // Headlight or number plate.
        if (styleIs(l, "dirt") || styleIs(l, "kids")) {
            shape(cr, {T + BikePoint{1.4 * k, -0.5 * k}, T + BikePoint{4.2 * k, 1.5 * k}, T + BikePoint{3.2 * k, 5.5 * k},
                       T + BikePoint{0.8 * k, 4.5 * k}},
                  pal.secondary, 0.6);
        } else {
            // Round headlight for styles that are neither faired nor dirt or kids.
            disc(cr, T + BikePoint{2.6 * k, 2.2 * k}, 1.8 * k, hexColor(0xF4E7A8));
        }
    }
    // The pivot bolt is drawn last so it sits on top of the swing arm and tail.
    disc(cr, P, 1.0 * k, pal.metal, 0.4);
}

// A wheel: tyre, rim and spokes or disc, by style.
void drawWheel(cairo_t* cr, double size, double radius, const BikeLayout& l, const Palette& pal) {
    // The wheel is centred in a square image of side size. k uses the same 9.6 base as the frame,
    // here from this wheel's own radius.
    const double c = size / 2, k = radius / 9.6;
    const bool quad = styleIs(l, "quad"), future = styleIs(l, "future"), vintage = styleIs(l, "vintage");
    // Tyre depth: 3k for quads, 2k for sport and rocket, and 2.4k otherwise.
    const double tyre = quad ? 3.0 * k : (styleIs(l, "sport") || styleIs(l, "rocket") ? 2.0 * k : 2.4 * k);
    cairo_arc(cr, c, c, radius, 0, 2 * M_PI);
    fillShaded(cr, pal.tyre, 0, 0, size, size, 0.2, -0.2);
    outline(cr, kInk, 0.7);
    // Tread blocks for off-road tyres.
    if (styleIs(l, "dirt") || styleIs(l, "kids") || quad || styleIs(l, "tank")) {
        setColor(cr, shade(pal.tyre, 0.25));
        // Tread is n short radial strokes from just inside the edge to 55% of the tyre depth: 14
        // on quads, 18 on the others.
        const int n = quad ? 14 : 18;
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * M_PI / n;
            cairo_move_to(cr, c + std::cos(a) * (radius - 0.3), c + std::sin(a) * (radius - 0.3));
            cairo_line_to(cr, c + std::cos(a) * (radius - tyre * 0.55), c + std::sin(a) * (radius - tyre * 0.55));
        }
        cairo_set_line_width(cr, 0.9 * k);
        cairo_stroke(cr);
    }
    // The rim is filled inside the tyre, then ringed 0.6k further in, in metal or, on future
    // bikes, in secondary.
    const double rim = radius - tyre;
    cairo_arc(cr, c, c, rim, 0, 2 * M_PI);
    setColor(cr, vintage ? hexColor(0xF2EEE4) : shade(pal.tyre, 0.1));
    cairo_fill(cr);
    cairo_arc(cr, c, c, rim - 0.6 * k, 0, 2 * M_PI);
    setColor(cr, future ? pal.secondary : pal.metal);
    cairo_set_line_width(cr, 1.0 * k);
    cairo_stroke(cr);
    if (future || styleIs(l, "sport") || styleIs(l, "rocket") || styleIs(l, "tank")) {
        // Five solid spokes.
        for (int i = 0; i < 5; ++i) {
            // Spokes are turned 0.3 rad from zero and run from the hub to 1k inside the rim.
            const double a = i * 2 * M_PI / 5 + 0.3;
            cairo_move_to(cr, c, c);
            cairo_line_to(cr, c + std::cos(a) * (rim - 1 * k), c + std::sin(a) * (rim - 1 * k));
        }
        setColor(cr, future ? shade(pal.primary, 0.2) : shade(pal.metal, -0.1));
        cairo_set_line_width(cr, 1.6 * k);
        cairo_stroke(cr);
    } else {
        const int n = vintage ? 24 : 16;
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * M_PI / n;
            // Each wire spoke starts on a 1.4k circle around the hub at angle a + 0.3 and ends at
            // angle a. The offset slants it across the hub instead of pointing straight out.
            cairo_move_to(cr, c + std::cos(a + 0.3) * 1.4 * k, c + std::sin(a + 0.3) * 1.4 * k);
            cairo_line_to(cr, c + std::cos(a) * (rim - 0.8 * k), c + std::sin(a) * (rim - 0.8 * k));
        }
        setColor(cr, shade(pal.metal, 0.2));
        cairo_set_line_width(cr, 0.35 * k);
        cairo_stroke(cr);
    }
    disc(cr, {c, c}, 1.8 * k, shade(pal.metal, -0.1), 0.5);
    disc(cr, {c, c}, 0.7 * k, hexColor(0x303036), 0.3);
}

// A limb along x: L joint to joint, w thick; the joints sit w/2 in from the ends.
enum class Limb { Torso, UpperArm, LowerArm, UpperLeg, LowerLeg };

void drawLimb(cairo_t* cr, Limb kind, double L, double w, const Palette& pal) {
    // A stadium of length L + w and height w. With L = 10 and w = 4 it spans x from 0 to 14, with
    // its joint centres at 2 and 12.
    const double x0 = w / 2, x1 = w / 2 + L, r = w / 2;
    // Leg parts are a shade darker than the torso and arms.
    const Rgb suit = kind == Limb::LowerLeg || kind == Limb::UpperLeg ? shade(pal.suit, -0.1) : pal.suit;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1, r, r, -M_PI / 2, M_PI / 2);
    cairo_arc(cr, x0, r, r, M_PI / 2, 3 * M_PI / 2);
    cairo_close_path(cr);
    fillShaded(cr, suit, 0, 0, 0, w, 0.3, -0.3);
    // The outline is 12% of the thickness, but never under 0.5.
    outline(cr, kInk, std::max(0.5, w * 0.12));
    switch (kind) {
        case Limb::Torso: {
            // A stripe across the chest and the collar.
            cairo_rectangle(cr, x0 + L * 0.45, 0.6, L * 0.18, w - 1.2);
            setColor(cr, pal.suitAccent);
            cairo_fill(cr);
            cairo_rectangle(cr, x1 - 0.5, 0.9, 1.2, w - 1.8);
            setColor(cr, shade(pal.suit, -0.4));
            cairo_fill(cr);
            break;
        }
        case Limb::UpperArm:
        case Limb::UpperLeg:
            cairo_rectangle(cr, x0 + L * 0.3, 0.5, L * 0.14, w - 1.0);
            setColor(cr, pal.suitAccent);
            cairo_fill(cr);
            break;
        case Limb::LowerArm: {
            // Glove at the hand end.
            cairo_new_sub_path(cr);
            // The glove is a full circle 5% larger than the limb's end, so it stands proud of the
            // sleeve.
            cairo_arc(cr, x1, r, r * 1.05, 0, 2 * M_PI);
            fillShaded(cr, hexColor(0x2A2A30), x1 - r, 0, x1 + r, w, 0.3, -0.2);
            outline(cr, kInk, 0.4);
            break;
        }
        case Limb::LowerLeg: {
            // Boot over the lower half.
            cairo_new_sub_path(cr);
            // The boot is the hand-end half of the stadium cut off at 45% along L, white for the
            // female palette.
            cairo_arc(cr, x1, r, r, -M_PI / 2, M_PI / 2);
            cairo_line_to(cr, x0 + L * 0.45, w);
            cairo_line_to(cr, x0 + L * 0.45, 0);
            cairo_close_path(cr);
            fillShaded(cr, pal.female ? hexColor(0xF4F0F2) : hexColor(0x2C2A2C), 0, 0, 0, w, 0.35, -0.2);
            outline(cr, kInk, 0.45);
            break;
        }
    }
}

// The helmet, visor facing right.
void drawHead(cairo_t* cr, double size, double radius, const BikeLayout& l, const Palette& pal) {
    // k takes 3.76 as the base head radius and here sets only line widths.
    const double c = size / 2, k = radius / 3.76;
    if (pal.female) {
        // A ponytail out of the back.
        cairo_move_to(cr, c - radius * 0.8, c + radius * 0.1);
        cairo_curve_to(cr, c - radius * 1.3, c + radius * 0.3, c - radius * 1.2, c + radius * 0.95,
                       c - radius * 0.95, c + radius * 1.05);
        cairo_curve_to(cr, c - radius * 0.8, c + radius * 0.6, c - radius * 0.6, c + radius * 0.4, c - radius * 0.5,
                       c + radius * 0.2);
        cairo_close_path(cr);
        fillShaded(cr, hexColor(0xE2A33A), 0, c, 0, size, 0.3, -0.3);
        outline(cr, kInk, 0.4);
    }
    cairo_arc(cr, c, c, radius, 0, 2 * M_PI);
    fillShaded(cr, pal.helmet, c - radius, c - radius, c + radius, c + radius, 0.4, -0.35);
    outline(cr, kInk, 0.6);
    // Stripe over the crown.
    cairo_arc(cr, c, c, radius * 0.72, M_PI * 1.15, M_PI * 1.6);
    setColor(cr, styleIs(l, "future") ? pal.secondary : pal.suitAccent);
    cairo_set_line_width(cr, 0.9 * k);
    cairo_stroke(cr);
    // Visor (and a chin guard on off-road helmets).
    cairo_move_to(cr, c + radius * 0.15, c - radius * 0.25);
    cairo_line_to(cr, c + radius * 1.02, c - radius * 0.3);
    cairo_line_to(cr, c + radius * 0.95, c + radius * 0.3);
    cairo_line_to(cr, c + radius * 0.2, c + radius * 0.25);
    cairo_close_path(cr);
    fillShaded(cr, pal.visor, 0, c - radius * 0.3, 0, c + radius * 0.3, 0.45, -0.2);
    outline(cr, kInk, 0.4);
    if (styleIs(l, "dirt") || styleIs(l, "kids") || styleIs(l, "quad")) {
        // The peak line reaches 1.25r, out beyond the helmet for dirt, kids and quad riders.
        cairo_move_to(cr, c + radius * 0.6, c - radius * 0.5);
        cairo_line_to(cr, c + radius * 1.25, c - radius * 0.42);
        setColor(cr, pal.helmet);
        cairo_set_line_width(cr, 0.9 * k);
        cairo_stroke(cr);
    }
    if (styleIs(l, "chopper")) {
        // A skull on the open-face helmet.
        disc(cr, {c - radius * 0.15, c - radius * 0.05}, radius * 0.28, hexColor(0xECE6D6), 0.3);
    }
}

// The rear fork: a straight arm from the axle end (left) up by the tilt to
// the pivot (right).
void drawRearFork(cairo_t* cr, const BikeLayout& l, const Palette& pal) {
    const double t = l.forkThickness;
    // The axle sits at the lower left and the pivot at the upper right. The drop is
    // forkLength·sin(tilt) and the run is forkLength·cos(tilt), and both ends are inset t/2 so the
    // round caps stay inside the image. With t = 4, length 20 and tilt 0.3: axle (2, 7.91), pivot
    // (21.11, 2).
    const BikePoint axle = {t / 2, t / 2 + l.forkLength * std::sin(l.forkTilt)};
    const BikePoint pivot = {t / 2 + l.forkLength * std::cos(l.forkTilt), t / 2};
    // The width is t - 0.9 because tube adds 0.9 of ink, bringing the total to t.
    tube(cr, axle, pivot, t - 0.9, shade(pal.metal, -0.1));
    disc(cr, pivot, t * 0.3, pal.metal, 0.4);
}

// The size of one frame image and the callback that paints it. allDrawings keeps these, and both
// the sheet frames and the previews use them.
struct Drawing {
    double width, height;
    DrawFunction draw;
};

// Every drawing of one bike by frame name, with the palette it uses.
void addBikeDrawings(const BikeLayout& l, const std::string& paletteKey, std::map<std::string, Drawing>& out,
                     const std::string& prefix) {
    // The palette is copied into each callback. The layout is captured by pointer, so the
    // BikeLayout must outlive the returned drawings.
    const Palette pal = paletteFor(paletteKey);
    const BikeLayout* lp = &l;
    for (const BikeImagePlacement& im : l.images) {
        std::string name = im.file;
        // part is the file name with the layout key's length cut off the front: "dirtFrame.png"
        // with key "dirt" gives "Frame.png". prefix then renames it, so "girl" gives
        // "girlFrame.png".
        const std::string part = name.substr(std::string(l.key).size());
        name = prefix + part;
        DrawFunction f;
        const double w = im.width, h = im.height;
        if (part == "Frame.png") {
            f = [lp, pal](cairo_t* cr, double) { drawFrame(cr, *lp, pal); };
        } else if (part == "WheelRear.png" || part == "WheelFront.png") {
            const double r = part == "WheelRear.png" ? l.rearRadius : l.frontRadius;
            f = [lp, pal, w, r](cairo_t* cr, double) { drawWheel(cr, w, r, *lp, pal); };
        } else if (part == "Head.png") {
            f = [lp, pal, w](cairo_t* cr, double) { drawHead(cr, w, lp->headRadius, *lp, pal); };
        } else if (part == "RearFork.png") {
            f = [lp, pal](cairo_t* cr, double) { drawRearFork(cr, *lp, pal); };
        } else {
            // Maps each limb part to its kind and to the BikeLayout member holding its size, x as
            // joint length and y as thickness. at() throws for any part name not listed, including
            // ones the branches above do not catch.
            static const std::map<std::string, std::pair<Limb, BikePoint BikeLayout::*>> limbs = {
                {"Torso.png", {Limb::Torso, &BikeLayout::torso}},
                {"UpperArm.png", {Limb::UpperArm, &BikeLayout::upperArm}},
                {"LowerArm.png", {Limb::LowerArm, &BikeLayout::lowerArm}},
                {"UpperLeg.png", {Limb::UpperLeg, &BikeLayout::upperLeg}},
                {"LowerLeg.png", {Limb::LowerLeg, &BikeLayout::lowerLeg}},
            };
            const auto& [kind, member] = limbs.at(part);
            const BikePoint size = l.*member;
            const Limb kk = kind;
            f = [pal, size, kk](cairo_t* cr, double) { drawLimb(cr, kk, size.x, size.y, pal); };
        }
        // An entry with an existing name replaces the earlier one.
        out[name] = {w, h, f};
    }
}

// Linear search by key. It throws BuildError when no layout matches, which stops the build.
const BikeLayout& layoutOf(const std::string& key) {
    for (const BikeLayout& l : bikeLayouts())
        if (key == l.key) return l;
    throw BuildError("no bike layout " + key);
}

// Every bike drawing by frame name, the two Girls Bike skins included.
const std::map<std::string, Drawing>& allDrawings() {
    // Built once on first call. The girl skins draw the dirt layout with the girl palette into a
    // separate map. Of those drawings only the frame and head are copied over under new names, and
    // the other parts are dropped.
    static const std::map<std::string, Drawing> drawings = [] {
        std::map<std::string, Drawing> out;
        for (const BikeLayout& l : bikeLayouts()) addBikeDrawings(l, l.key, out, l.key);
        std::map<std::string, Drawing> girl;
        addBikeDrawings(layoutOf("dirt"), "girl", girl, "girl");
        out["frameGirl.png"] = girl.at("girlFrame.png");
        out["headGirl.png"] = girl.at("girlHead.png");
        return out;
    }();
    return drawings;
}

std::vector<ArtFrame> bikeFrames() {
    std::vector<ArtFrame> frames;
    // The map is iterated in key order, so frames come out sorted by name.
    for (const auto& [name, d] : allDrawings()) frames.push_back({name, d.width, d.height, {}, d.draw});
    return frames;
}

// Hands bikeFrames to the registrar for the sheet named here, as a static object built when the
// program starts.
const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", bikeFrames);

// A preview: the bike's parts drawn where the model puts them, fitted into
// the image with a soft shadow under the wheels.
constexpr double kPreviewWidth = 160, kPreviewHeight = 100;

void drawPreview(cairo_t* cr, const BikeLayout& l, const std::map<std::string, std::string>& swaps) {
    // Bounding box in model units, which use y pointing up. An unrotated image adds half its width
    // and height. A rotated one adds half its diagonal on every side, which covers any angle: a 30
    // by 40 image tilted at all adds 25 each way.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const BikeImagePlacement& im : l.images) {
        const double r = std::hypot(im.width, im.height) / 2;
        const double ext = im.angle == 0 ? 0 : r;
        const double hw = ext ? ext : im.width / 2, hh = ext ? ext : im.height / 2;
        x0 = std::min(x0, im.x - hw);
        x1 = std::max(x1, im.x + hw);
        y0 = std::min(y0, im.y - hh);
        y1 = std::max(y1, im.y + hh);
    }
    const double margin = 6;
    // Fits the box into 148 by 88 and keeps its aspect. A 200 by 80 box gives s = min(0.74, 1.1) =
    // 0.74, then ox = 6 and oy = (100 - 59.2) / 2 = 20.4, centring the box.
    const double s = std::min((kPreviewWidth - 2 * margin) / (x1 - x0), (kPreviewHeight - 2 * margin) / (y1 - y0));
    const double ox = (kPreviewWidth - (x1 - x0) * s) / 2, oy = (kPreviewHeight - (y1 - y0) * s) / 2;
    // Shadow on the ground.
    cairo_save(cr);
    // The shadow centre is where model y = 0, the ground, lands after the flip: oy + y1·s. The
    // ellipse is half the scaled box width across and 3 tall.
    cairo_translate(cr, kPreviewWidth / 2, oy + (y1 - 0) * s);
    cairo_scale(cr, (x1 - x0) * s * 0.5, 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    std::vector<const BikeImagePlacement*> ordered;
    for (const BikeImagePlacement& im : l.images) ordered.push_back(&im);
    // Lower order is drawn first and so lies underneath. The stable sort keeps layout order among
    // equal values.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (const BikeImagePlacement* im : ordered) {
        std::string name = im->file;
        // A swap renames a part to another drawing, which is how the girl preview picks up the
        // girl frame and head.
        if (auto it = swaps.find(name); it != swaps.end()) name = it->second;
        const Drawing& d = allDrawings().at(name);
        cairo_save(cr);
        // Model y grows upward, so y1 - y flips it. The negative rotation matches that flip. The
        // image is centred on the placement point and clipped to its own rectangle, so nothing
        // bleeds past the frame's bounds.
        cairo_translate(cr, ox + (im->x - x0) * s, oy + (y1 - im->y) * s);
        cairo_scale(cr, s, s);
        cairo_rotate(cr, -im->angle);
        cairo_translate(cr, -d.width / 2, -d.height / 2);
        cairo_rectangle(cr, 0, 0, d.width, d.height);
        cairo_clip(cr);
        // s is passed as the callback's second argument, which the bike drawings here do not use.
        d.draw(cr, s);
        cairo_restore(cr);
    }
}

std::vector<ArtImage> bikePreviews() {
    struct Preview {
        const char* file;
        const char* key;
        bool girl;
    };
    // Fourteen previews. The girl preview reuses the dirt layout, with its frame and head swapped
    // for the girl skins.
    static const Preview previews[] = {
        {"bikePreviewDirt.png", "dirt", false},         {"bikePreviewGirl.png", "dirt", true},
        {"bikePreviewExperior.png", "experior", false}, {"bikePreviewTheFlash.png", "theFlash", false},
        {"bikePreviewGarry.png", "garry", false},       {"bikePreviewWhiteFox.png", "whiteFox", false},
        {"bikePreviewRally.png", "rally", false},       {"bikePreviewQuad.png", "quad", false},
        {"bikePreviewSkull.png", "skull", false},       {"bikePreviewFuture.png", "future", false},
        {"bikePreviewTank.png", "tank", false},         {"bikePreviewSuperbike.png", "super", false},
        {"bikePreviewRocket.png", "rocket", false},     {"bikePreviewKids.png", "kids", false},
    };
    std::vector<ArtImage> out;
    for (const Preview& p : previews) {
        const BikeLayout* l = &layoutOf(p.key);
        std::map<std::string, std::string> swaps;
        if (p.girl) swaps = {{"dirtFrame.png", "frameGirl.png"}, {"dirtHead.png", "headGirl.png"}};
        out.push_back({p.file, kPreviewWidth, kPreviewHeight,
                       [l, swaps](cairo_t* cr, double) { drawPreview(cr, *l, swaps); }});
    }
    return out;
}

// Hands bikePreviews to the image registrar as a static object built when the program starts.
const ImagesRegistrar reg2(bikePreviews);

}  // namespace
