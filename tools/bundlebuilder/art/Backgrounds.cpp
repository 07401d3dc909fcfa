// The four theme backgrounds: for each, a 512-point square sheet of four
// full-width bands (drifting clouds, far range, hills, foreground) and the
// background file that stacks them over the theme's sky colour.
//
// Every band tiles left to right: shapes follow periodic curves over the
// sheet's width, and whatever crosses an edge is drawn again on the other
// side. The top two points of each band stay empty, so filtering at a
// strip's top edge never picks up the band above.

#include <cmath>
#include <functional>
#include <string>

#include "Art.h"
#include "ArtStyle.h"
#include "PropertyList.h"

namespace {

// Every periodic curve and wrapped copy uses this width as its period, so the sheet tiles only
// while all Wave cycle counts stay whole numbers.
constexpr double kSheet = 512;      // points (pixels at 1x)
// Four bands of 128 fill the sheet's height exactly; band code draws in local coordinates from 0
// at the band's top to kBand at its bottom.
constexpr double kBand = 128;       // band height in points
constexpr double kGutter = 2;       // empty rows at the top of a band
constexpr double kTwoPi = 2 * M_PI;

// amplitude is in points and phase in radians; with whole cycles the value at x = 0 equals the
// value at x = kSheet, so the curve meets itself at the seam.
struct Wave {
    double cycles;  // whole cycles across the sheet, so the curve tiles
    double amplitude;
    double phase;
};

// y grows downward, so a positive term lowers the curve: base 78 with {1, 10, 0} at x = 128 gives
// 78 + 10·sin(π/2) = 88.
double curve(double x, double base, std::initializer_list<Wave> waves) {
    double y = base;
    for (const Wave& w : waves) y += w.amplitude * std::sin(kTwoPi * w.cycles * x / kSheet + w.phase);
    return y;
}

// A filled silhouette under a periodic ridge (y grows downward), shaded from
// its top down, with a clean line along the ridge.
void ridge(cairo_t* cr, double base, std::initializer_list<Wave> waves, Rgb color, Rgb line, double light = 0.18,
           double dark = -0.25) {
    // top tracks the ridge's highest point (smallest y) so the shading runs from the summit down
    // to the band's bottom; starting at kBand bounds it.
    double top = kBand;
    cairo_move_to(cr, 0, kBand);
    // The 2-point step divides 512, so the last vertex lands exactly on x = kSheet and the fill
    // closes along the band's bottom edge.
    for (double x = 0; x <= kSheet; x += 2) {
        const double y = curve(x, base, waves);
        top = std::fmin(top, y);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, kSheet, kBand);
    cairo_close_path(cr);
    fillShaded(cr, color, 0, top, 0, kBand, light, dark);
    // fillShaded keeps the path, so it is cleared here; the outline is rebuilt as an open line
    // along the ridge alone, leaving the sides and bottom unstroked.
    cairo_new_path(cr);
    for (double x = 0; x <= kSheet; x += 2) {
        const double y = curve(x, base, waves);
        if (x == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    outline(cr, line, 1.2);
}

// Calls draw at x and at its copies one sheet width to each side.
void wrapped(double x, const std::function<void(double)>& draw) {
    // The copies at -kSheet and +kSheet make a shape that crosses one side edge reappear at the
    // other.
    for (double dx : {-kSheet, 0.0, kSheet}) draw(x + dx);
}

// A conifer standing on (x, ground), three tiers of the given height.
void pine(cairo_t* cr, double x, double ground, double height, Rgb color, Rgb line) {
    // Trunk first, then three triangular tiers, each 0.26·height higher and 24% narrower than the
    // one below. Height 20 gives w = 8.4, tier 0 spanning ground-2.4 to ground-11.6 with
    // half-width 4.2, and the top tip at ground-22, 1.1 heights up.
    const double w = height * 0.42;
    cairo_rectangle(cr, x - w * 0.08, ground - height * 0.16, w * 0.16, height * 0.18);
    setColor(cr, shade(color, -0.45));
    cairo_fill(cr);
    for (int tier = 0; tier < 3; ++tier) {
        const double bottom = ground - height * (0.12 + 0.26 * tier);
        const double top = bottom - height * 0.46;
        const double half = w * (1.0 - 0.24 * tier) / 2;
        cairo_move_to(cr, x - half, bottom);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + half, bottom);
        cairo_close_path(cr);
        fillShaded(cr, color, x - half, top, x + half, bottom, 0.2, -0.3);
        outline(cr, line, 0.8);
    }
}

// A round leafy tree.
void broadleaf(cairo_t* cr, double x, double ground, double height, Rgb color, Rgb line) {
    // The trunk is filled and outlined as its own path before the crown is built as a fresh one.
    cairo_rectangle(cr, x - height * 0.05, ground - height * 0.45, height * 0.1, height * 0.45);
    setColor(cr, hexColor(0x5A3A22));
    cairo_fill_preserve(cr);
    outline(cr, line, 0.7);
    const double r = height * 0.3;
    // Three circles as separate sub-paths, filled with the winding rule so their overlaps fill as
    // one crown; the fill rule stays set on the context afterwards.
    cairo_new_path(cr);
    cairo_arc(cr, x - r * 0.5, ground - height * 0.55, r * 0.75, 0, kTwoPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + r * 0.55, ground - height * 0.55, r * 0.7, 0, kTwoPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, ground - height * 0.72, r, 0, kTwoPi);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fillShaded(cr, color, x - r, ground - height, x + r, ground - height * 0.4, 0.25, -0.3);
    outline(cr, line, 0.9);
}

// A puffy cloud of overlapping circles.
void cloud(cairo_t* cr, double x, double y, double size, Rgb color, Rgb line, double alpha) {
    // Each row is {x offset, y offset, radius} as fractions of size.
    const double parts[][3] = {{-0.55, 0.1, 0.38}, {-0.15, -0.15, 0.5}, {0.35, -0.05, 0.42}, {0.7, 0.15, 0.3},
                               {0.1, 0.18, 0.4}};
    // The cloud is drawn opaque into a group and painted once with alpha, so overlapping circles
    // and the outline do not stack their transparency.
    cairo_push_group(cr);
    for (const auto& p : parts) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * size, y + p[1] * size, p[2] * size, 0, kTwoPi);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fillShaded(cr, color, 0, y - size * 0.6, 0, y + size * 0.5, 0.1, -0.18);
    outline(cr, line, 1.0);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

// A thin streak of cloud (sunset).
void streak(cairo_t* cr, double x, double y, double length, Rgb color, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Scaling a unit circle gives an ellipse length wide and length/9 tall (120 → 13.3); restoring
    // before the fill keeps the built path while the fill runs in normal coordinates.
    cairo_scale(cr, length / 2, length / 18);
    cairo_arc(cr, 0, 0, 1, 0, kTwoPi);
    cairo_restore(cr);
    setColor(cr, color, alpha);
    cairo_fill(cr);
}

void stars(cairo_t* cr, uint32_t seed, int count, double maxY) {
    ArtRandom random(seed);
    for (int i = 0; i < count; ++i) {
        // Stars stay 4 points inside the side edges, so they need no wrapping, and start below the
        // gutter; the fixed seed gives the same sky on every build.
        const double x = random.range(4, kSheet - 4), y = random.range(kGutter + 4, maxY);
        const double r = random.range(0.4, 1.1);
        setColor(cr, hexColor(0xF4F6FF), random.range(0.5, 1.0));
        cairo_arc(cr, x, y, r, 0, kTwoPi);
        cairo_fill(cr);
    }
}

// --- Wood: a forest in daylight -------------------------------------------

void woodClouds(cairo_t* cr) {
    // Rows are {x, y, size}; each cloud is drawn with its wrapped copies.
    const double clouds[][3] = {{60, 60, 34}, {190, 40, 26}, {300, 75, 40}, {430, 50, 30}};
    for (const auto& c : clouds)
        wrapped(c[0], [&](double x) { cloud(cr, x, c[1], c[2], hexColor(0xFFFFFF), hexColor(0xB8CCE0), 0.95); });
}

void woodFar(cairo_t* cr) {
    // The nearer range (base 92) is drawn second so it covers the lower part of the farther one.
    ridge(cr, 70, {{2, 18, 0.3}, {5, 8, 1.1}, {11, 3, 2.0}}, hexColor(0x8FA9C8), hexColor(0x6E86A6), 0.25, -0.05);
    ridge(cr, 92, {{3, 10, 2.2}, {7, 5, 0.4}}, hexColor(0x7896B4), hexColor(0x5D7896), 0.15, -0.05);
}

void woodHills(cairo_t* cr) {
    ridge(cr, 78, {{1, 10, 0.0}, {3, 9, 1.5}, {6, 3, 0.2}}, hexColor(0x6FAE4E), hexColor(0x3F7030));
    ArtRandom random(7);
    for (int i = 0; i < 18; ++i) {
        const double x = random.range(0, kSheet), h = random.range(14, 24);
        // The trees' ground repeats the ridge's waves and sinks 6 points below it, so changing one
        // wave list without the other lifts the pines off the hill.
        const double ground = curve(x, 78, {{1, 10, 0.0}, {3, 9, 1.5}, {6, 3, 0.2}}) + 6;
        wrapped(x, [&](double at) { pine(cr, at, ground, h, hexColor(0x3E7A3A), hexColor(0x1F3F1E)); });
    }
}

void woodFront(cairo_t* cr) {
    ArtRandom random(19);
    for (int i = 0; i < 11; ++i) {
        // Trees sit about 512/11 ≈ 46.5 points apart with ±8 jitter; i % 3 == 1 (i = 1, 4, 7, 10)
        // picks a broadleaf at 0.8 of the drawn height.
        const double x = i * kSheet / 11 + random.range(-8, 8), h = random.range(60, 90);
        const double ground = curve(x, 104, {{2, 5, 0.7}, {5, 2, 0.1}}) + 4;
        if (i % 3 == 1)
            wrapped(x, [&](double at) { broadleaf(cr, at, ground, h * 0.8, hexColor(0x4F9A3C), hexColor(0x1C3A16)); });
        else
            wrapped(x, [&](double at) { pine(cr, at, ground, h, hexColor(0x2F6B36), hexColor(0x143019)); });
    }
    // The ground ridge is drawn after the trees so it covers their bases.
    ridge(cr, 104, {{2, 5, 0.7}, {5, 2, 0.1}}, hexColor(0x3C7A2E), hexColor(0x1E4016), 0.2, -0.35);
}

// --- Desert: a red canyon at sunset ---------------------------------------

void desertClouds(cairo_t* cr) {
    // Rows are {x, y, length}; each streak gets a second, fainter one 6 right, 3 lower and 80% as
    // long, drawn over it.
    const double streaks[][3] = {{70, 40, 120}, {200, 70, 90}, {330, 30, 140}, {440, 85, 80}, {120, 95, 60}};
    for (const auto& s : streaks) {
        wrapped(s[0], [&](double x) { streak(cr, x, s[1], s[2], hexColor(0xF6C28B), 0.85); });
        wrapped(s[0] + 6, [&](double x) { streak(cr, x, s[1] + 3, s[2] * 0.8, hexColor(0xC9637A), 0.55); });
    }
}

// A flat-topped mesa range: a clipped wave gives the level tops.
void mesas(cairo_t* cr, double base, Rgb color, Rgb line) {
    // fmax keeps the curve from rising above base - 14, since y grows downward: for base 80 the
    // waves could reach up to 49, but every peak is cut flat at 66.
    auto height = [base](double x) {
        const double raw = curve(x, base, {{3, 22, 0.4}, {7, 9, 1.9}});
        return std::fmax(raw, base - 14);  // flat tops
    };
    cairo_move_to(cr, 0, kBand);
    for (double x = 0; x <= kSheet; x += 1) cairo_line_to(cr, x, height(x));
    cairo_line_to(cr, kSheet, kBand);
    cairo_close_path(cr);
    // The gradient starts at base - 20, 6 points above the flat tops.
    fillShaded(cr, color, 0, base - 20, 0, kBand, 0.2, -0.25);
    cairo_new_path(cr);
    // move_to and line_to share a signature, so the ternary picks which one to call for each
    // vertex.
    for (double x = 0; x <= kSheet; x += 1) (x == 0 ? cairo_move_to : cairo_line_to)(cr, x, height(x));
    outline(cr, line, 1.2);
}

void desertFar(cairo_t* cr) { mesas(cr, 80, hexColor(0x9A4E6A), hexColor(0x6E3048)); }

void desertHills(cairo_t* cr) {
    const std::initializer_list<Wave> shape = {{2, 16, 1.0}, {5, 7, 0.3}, {9, 3, 2.5}};
    ridge(cr, 70, shape, hexColor(0xC4532E), hexColor(0x6E2414), 0.2, -0.2);
    // Rock strata across the cliffs.
    cairo_save(cr);
    // The hill's outline is rebuilt and used as a clip so the strata appear only inside the hills;
    // save and restore drop the clip afterwards.
    cairo_move_to(cr, 0, kBand);
    for (double x = 0; x <= kSheet; x += 2) cairo_line_to(cr, x, curve(x, 70, shape));
    cairo_line_to(cr, kSheet, kBand);
    cairo_close_path(cr);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        // Six stripes at y 66, 77 … 121, each a 4-cycle wave whose phase steps by 0.9, alternate
        // two colours; anything above the ridge is clipped away.
        const double y = 66 + i * 11;
        cairo_move_to(cr, 0, curve(0, y, {{4, 2, i * 0.9}}));
        for (double x = 2; x <= kSheet; x += 2) cairo_line_to(cr, x, curve(x, y, {{4, 2, i * 0.9}}));
        outline(cr, i % 2 ? hexColor(0xE07A44) : hexColor(0x8E3419), 2.2);
    }
    cairo_restore(cr);
}

void cactus(cairo_t* cr, double x, double ground, double h, Rgb color, Rgb line) {
    // w = 0.16·h (h 40 → w 6.4). Five rounded rectangles, the trunk plus an upright and an elbow
    // for each arm, are filled together with the winding rule so overlaps merge, and shaded left
    // to right across about 4w.
    const double w = h * 0.16;
    roundedRect(cr, x - w / 2, ground - h, w, h, w / 2);
    roundedRect(cr, x - w * 1.9, ground - h * 0.72, w * 0.8, h * 0.36, w * 0.4);
    roundedRect(cr, x - w * 1.9, ground - h * 0.44, w * 1.6, w * 0.7, w * 0.35);
    roundedRect(cr, x + w * 1.1, ground - h * 0.85, w * 0.8, h * 0.42, w * 0.4);
    roundedRect(cr, x + w * 0.3, ground - h * 0.5, w * 1.6, w * 0.7, w * 0.35);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fillShaded(cr, color, x - w * 2, 0, x + w * 2, 0, 0.25, -0.3);
    outline(cr, line, 0.9);
}

void desertFront(cairo_t* cr) {
    const std::initializer_list<Wave> shape = {{2, 6, 2.0}, {6, 3, 0.5}};
    ArtRandom random(31);
    for (int i = 0; i < 6; ++i) {
        const double x = i * kSheet / 6 + random.range(-20, 20), h = random.range(34, 50);
        // Cacti stand 3 points below the ground curve; the rocks draw from the same generator
        // afterwards, so changing the cactus count moves every rock.
        const double ground = curve(x, 108, shape) + 3;
        wrapped(x, [&](double at) { cactus(cr, at, ground, h, hexColor(0x4E6B34), hexColor(0x1E2A12)); });
    }
    for (int i = 0; i < 8; ++i) {
        const double x = random.range(0, kSheet), r = random.range(6, 14);
        const double ground = curve(x, 108, shape);
        wrapped(x, [&](double at) {
            cairo_save(cr);
            cairo_translate(cr, at, ground);
            cairo_scale(cr, 1.4, 1);
            // The arc from π to 2π is the upper half circle, widened 1.4× by the scale; closing
            // the path after restore seals its flat underside.
            cairo_arc(cr, 0, 0, r, M_PI, kTwoPi);
            cairo_restore(cr);
            cairo_close_path(cr);
            fillShaded(cr, hexColor(0x7A3A24), at - r, ground - r, at + r, ground, 0.25, -0.3);
            outline(cr, hexColor(0x2E140C), 0.9);
        });
    }
    // The ground ridge goes last, over the cacti bases.
    ridge(cr, 108, shape, hexColor(0x6A2E1E), hexColor(0x2E140C), 0.15, -0.35);
}

// --- Snow: a night under a green aurora -----------------------------------

void aurora(cairo_t* cr) {
    // Stars go first so the rays tint over them.
    stars(cr, 41, 70, kBand - 6);
    // Curtains: soft vertical rays along two periodic ribbons.
    const Rgb colors[] = {hexColor(0x5CF2A0), hexColor(0x3FD8C8)};
    for (int ribbon = 0; ribbon < 2; ++ribbon) {
        // Rays 1.6 wide every 1.5 points overlap by 0.1 and leave no gaps; each gets its own
        // vertical gradient, clear at the top, at alpha glow at 80% of its length and clear again
        // at the base.
        for (double x = 0; x < kSheet; x += 1.5) {
            const double base = curve(x, 78 - ribbon * 18, {{2, 14, ribbon * 1.7}, {5, 6, 0.8 + ribbon}});
            // Whole cycle counts (7 and 11) keep ray length, between 20 and 52, and glow, between
            // 0.08 and 0.36, continuous across the seam.
            const double length = 36 + 16 * std::sin(kTwoPi * 7 * x / kSheet + ribbon);
            const double glow = 0.22 + 0.14 * std::sin(kTwoPi * 11 * x / kSheet + ribbon * 2.1);
            cairo_pattern_t* ray = cairo_pattern_create_linear(0, base - length, 0, base);
            const Rgb c = colors[ribbon];
            cairo_pattern_add_color_stop_rgba(ray, 0, c.r, c.g, c.b, 0);
            cairo_pattern_add_color_stop_rgba(ray, 0.8, c.r, c.g, c.b, glow);
            cairo_pattern_add_color_stop_rgba(ray, 1, c.r, c.g, c.b, 0);
            cairo_set_source(cr, ray);
            cairo_rectangle(cr, x, base - length, 1.6, length);
            cairo_fill(cr);
            cairo_pattern_destroy(ray);
        }
    }
}

// Peaked mountains with snow on their upper slopes.
void snowPeaks(cairo_t* cr, double base, Rgb rock, Rgb snow, Rgb line) {
    // |sin| has half the period of sin, so 2.5 sine cycles give 5 whole peaks and the range still
    // tiles; heights reach from base up to base - 44.
    auto height = [base](double x) {
        // |sin| makes sharp peaks between rounded valleys.
        return base - 34 * std::fabs(std::sin(kTwoPi * 2.5 * x / kSheet + 0.3)) -
               10 * std::fabs(std::sin(kTwoPi * 6 * x / kSheet + 1.2));
    };
    auto path = [&] {
        cairo_move_to(cr, 0, kBand);
        for (double x = 0; x <= kSheet; x += 1) cairo_line_to(cr, x, height(x));
        cairo_line_to(cr, kSheet, kBand);
        cairo_close_path(cr);
    };
    path();
    fillShaded(cr, rock, 0, base - 44, 0, kBand, 0.1, -0.3);
    // The fill kept the mountain path, which becomes the clip; the snow polygon from the band's
    // top down to a wavy line near base - 20 then whitens only the parts of the peaks above that
    // line.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_move_to(cr, 0, 0);
    for (double x = 0; x <= kSheet; x += 2) cairo_line_to(cr, x, curve(x, base - 20, {{10, 4, 0.5}, {5, 3, 1.0}}));
    cairo_line_to(cr, kSheet, 0);
    cairo_close_path(cr);
    fillShaded(cr, snow, 0, base - 44, 0, base - 16, 0.2, -0.15);
    // The path is cleared before restore removes the clip, and the ridge line is then rebuilt for
    // the outline.
    cairo_new_path(cr);
    cairo_restore(cr);
    for (double x = 0; x <= kSheet; x += 1) (x == 0 ? cairo_move_to : cairo_line_to)(cr, x, height(x));
    outline(cr, line, 1.1);
}

// Base 104 puts the highest peaks near y 60.
void snowFar(cairo_t* cr) { snowPeaks(cr, 104, hexColor(0x46577E), hexColor(0xCFE0F2), hexColor(0x27324E)); }

void snowHills(cairo_t* cr) {
    const std::initializer_list<Wave> shape = {{1, 8, 0.5}, {3, 8, 2.1}, {7, 2, 0.3}};
    ridge(cr, 70, shape, hexColor(0xB9CBE4), hexColor(0x5A6E92), 0.25, -0.3);
    ArtRandom random(53);
    for (int i = 0; i < 16; ++i) {
        const double x = random.range(0, kSheet), h = random.range(14, 26);
        // The pines repeat the hill's wave list and sink 5 points into it.
        const double ground = curve(x, 70, shape) + 5;
        wrapped(x, [&](double at) { pine(cr, at, ground, h, hexColor(0x1E3A48), hexColor(0x0C1822)); });
    }
}

void snowFront(cairo_t* cr) {
    const std::initializer_list<Wave> shape = {{2, 6, 1.3}, {5, 3, 0.2}};
    ArtRandom random(67);
    for (int i = 0; i < 9; ++i) {
        const double x = i * kSheet / 9 + random.range(-10, 10), h = random.range(58, 88);
        const double ground = curve(x, 106, shape) + 4;
        wrapped(x, [&](double at) {
            pine(cr, at, ground, h, hexColor(0x173240), hexColor(0x08121A));
            // Snow on the tiers.
            for (int tier = 0; tier < 3; ++tier) {
                // Recomputes each tier's tip with pine's own formula, (0.12 + 0.26·tier + 0.46)·h
                // above ground, so the caps fit only while the two stay in step; each cap is 0.1·h
                // wide and runs from 1 point below the tip down 0.12·h.
                const double top = ground - h * (0.12 + 0.26 * tier) - h * 0.46;
                cairo_move_to(cr, at - h * 0.05, top + h * 0.12);
                cairo_line_to(cr, at, top + 1);
                cairo_line_to(cr, at + h * 0.05, top + h * 0.12);
                cairo_close_path(cr);
                setColor(cr, hexColor(0xE8F0FA));
                cairo_fill(cr);
            }
        });
    }
    // The snow ground is drawn over the trunk bases.
    ridge(cr, 106, shape, hexColor(0xDCE8F6), hexColor(0x6C7E9E), 0.2, -0.3);
}

// --- Ocean: a coast by moonlight ------------------------------------------

void oceanSky(cairo_t* cr) {
    stars(cr, 83, 45, kBand - 10);
    // The moon with its halo.
    wrapped(360, [&](double x) {
        // The halo fades from alpha 0.35 at radius 8 to clear at 40 around the moon at (x, 44),
        // and is painted before the 15-point disc and its craters.
        cairo_pattern_t* halo = cairo_pattern_create_radial(x, 44, 8, x, 44, 40);
        cairo_pattern_add_color_stop_rgba(halo, 0, 0.9, 0.92, 1.0, 0.35);
        cairo_pattern_add_color_stop_rgba(halo, 1, 0.9, 0.92, 1.0, 0);
        cairo_set_source(cr, halo);
        cairo_arc(cr, x, 44, 40, 0, kTwoPi);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
        cairo_arc(cr, x, 44, 15, 0, kTwoPi);
        fillShaded(cr, hexColor(0xF2F0DC), x - 15, 29, x + 15, 59, 0.3, -0.15);
        outline(cr, hexColor(0xB0AE98), 1.0);
        const double craters[][3] = {{-5, -4, 3.5}, {6, 3, 2.5}, {-2, 7, 2}};
        for (const auto& c : craters) {
            cairo_arc(cr, x + c[0], 44 + c[1], c[2], 0, kTwoPi);
            setColor(cr, hexColor(0xD6D2B8));
            cairo_fill(cr);
        }
    });
    // Rows are {x, y, size}; these clouds are drawn in front of the moon.
    const double clouds[][3] = {{90, 70, 26}, {250, 90, 20}, {450, 64, 24}};
    for (const auto& c : clouds)
        wrapped(c[0], [&](double x) { cloud(cr, x, c[1], c[2], hexColor(0x3A4668), hexColor(0x8C9AC8), 0.8); });
}

void oceanSea(cairo_t* cr) {
    // Distant islands on the horizon, then the sea with the moon's glitter.
    const double horizon = 70;
    // The islands' ridge sits 4 points above the horizon; the sea rectangle drawn next covers all
    // of it below the horizon, leaving only the tops.
    ridge(cr, horizon - 4, {{3, 6, 0.8}, {8, 3, 2.2}}, hexColor(0x1C2440), hexColor(0x10162A), 0.1, -0.1);
    cairo_rectangle(cr, 0, horizon, kSheet, kBand - horizon);
    fillShaded(cr, hexColor(0x1A3358), 0, horizon, 0, kBand, 0.1, -0.4);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, horizon);
    cairo_line_to(cr, kSheet, horizon);
    outline(cr, hexColor(0x5A78A8), 0.8);
    ArtRandom random(97);
    for (int i = 0; i < 26; ++i) {
        // Row i lies at y = horizon + 3 + 2i (73 … 123), so the glitter widens and lengthens
        // downward, centred under the moon at x 360; the stroke sets its own line width.
        const double y = horizon + 3 + i * 2.0, spread = 6 + i * 2.2;
        const double x = 360 + random.range(-spread, spread), len = random.range(4, 10 + i * 0.6);
        wrapped(x, [&](double at) {
            cairo_move_to(cr, at - len / 2, y);
            cairo_line_to(cr, at + len / 2, y);
            setColor(cr, hexColor(0xE8E6C8), 0.75);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        });
    }
}

void oceanCliffs(cairo_t* cr) {
    const std::initializer_list<Wave> shape = {{1, 12, 2.6}, {3, 8, 0.4}, {9, 3, 1.3}};
    ridge(cr, 95, shape, hexColor(0x3A4A66), hexColor(0x161E30), 0.2, -0.35);
    // Moonlit rims on the cliff tops.
    for (double x = 0; x <= kSheet; x += 2) {
        const double y = curve(x, 95, shape);
        (x == 0 ? cairo_move_to : cairo_line_to)(cr, x, y + 1.5);
    }
    outline(cr, hexColor(0x8FA4CC), 0.8);
}

void palm(cairo_t* cr, double x, double ground, double h, Rgb color, Rgb line) {
    cairo_move_to(cr, x - 2, ground);
    // The trunk is a band about 4 points wide, curving from the base to the crown at x + 0.1·h;
    // its gradient spans the trunk horizontally.
    cairo_curve_to(cr, x - 1, ground - h * 0.5, x + h * 0.12, ground - h * 0.8, x + h * 0.1, ground - h);
    cairo_line_to(cr, x + h * 0.1 + 2.5, ground - h);
    cairo_curve_to(cr, x + h * 0.14 + 2, ground - h * 0.8, x + 3, ground - h * 0.5, x + 2, ground);
    cairo_close_path(cr);
    fillShaded(cr, hexColor(0x3A3226), x - 2, 0, x + 4, 0, 0.2, -0.3);
    outline(cr, line, 0.7);
    const double cx = x + h * 0.1 + 1, cy = ground - h;
    for (int i = 0; i < 6; ++i) {
        // Six fronds fan across angles from about -π/2 - 1.55 to -π/2 + 1.55. Vertical reach is
        // halved and shifted down by 0.35·len so they droop: frond 0 ends near (cx - len, cy +
        // 0.34·len).
        const double a = -M_PI / 2 + (i - 2.5) * 0.62, len = h * 0.42;
        const double ex = cx + std::cos(a) * len, ey = cy + std::sin(a) * len * 0.5 + len * 0.35;
        cairo_move_to(cr, cx, cy);
        cairo_curve_to(cr, cx + std::cos(a) * len * 0.5, cy - len * 0.25, ex, ey - len * 0.2, ex, ey);
        cairo_curve_to(cr, ex - 2, ey - len * 0.1, cx + std::cos(a) * len * 0.4, cy - len * 0.12, cx, cy + 2);
        cairo_close_path(cr);
        fillShaded(cr, color, cx - len, cy - len * 0.3, cx + len, cy + len * 0.5, 0.2, -0.3);
        outline(cr, line, 0.7);
    }
}

void oceanFront(cairo_t* cr) {
    const std::initializer_list<Wave> shape = {{2, 5, 0.4}, {4, 3, 1.7}};
    ArtRandom random(113);
    for (int i = 0; i < 5; ++i) {
        const double x = i * kSheet / 5 + random.range(-20, 20), h = random.range(60, 84);
        const double ground = curve(x, 108, shape) + 3;
        wrapped(x, [&](double at) { palm(cr, at, ground, h, hexColor(0x1E3A34), hexColor(0x0A1412)); });
    }
    // The dune ridge covers the palm bases; the tufts come after it so they stay on top, and they
    // draw from the same generator as the palms.
    ridge(cr, 108, shape, hexColor(0x4A4A5E), hexColor(0x1A1A26), 0.25, -0.35);
    // Dune grass tufts along the top.
    for (int i = 0; i < 40; ++i) {
        const double x = random.range(0, kSheet);
        const double y = curve(x, 108, shape);
        wrapped(x, [&](double at) {
            for (int blade = -2; blade <= 2; ++blade) {
                cairo_move_to(cr, at, y + 1);
                // Blade ±2 ends 4 points above the ground, ±1 ends at 5 and the centre blade at 6.
                cairo_line_to(cr, at + blade * 1.6, y - 6 - std::abs(blade) * -1.0);
            }
            outline(cr, hexColor(0x6A7A5A), 0.6);
        });
    }
}

// --- sheets and files -------------------------------------------------------

using BandDraw = void (*)(cairo_t*);

// bands are drawn top to bottom on the sheet in this order, matching kBandNames.
struct Theme {
    const char* prefix;  // file "<prefix>.plist", sheet "<prefix>Sheet", frames "<prefix><Band>.png"
    const char* sky;     // the clear colour, "r,g,b,a"
    BandDraw bands[4];
};

constexpr const char* kBandNames[4] = {"Clouds", "Far", "Hills", "Front"};

// Each theme's index is the template argument its registrars use below, so reordering this table
// reassigns sheets and files.
const Theme kThemes[] = {
    {"backgroundBlue", "136,196,236,255", {woodClouds, woodFar, woodHills, woodFront}},
    {"backgroundRed", "238,142,88,255", {desertClouds, desertFar, desertHills, desertFront}},
    {"backgroundGreen", "10,18,42,255", {aurora, snowFar, snowHills, snowFront}},
    {"backgroundBlack", "14,20,40,255", {oceanSky, oceanSea, oceanCliffs, oceanFront}},
};

SheetImage themeSheet(const Theme& theme, double scale) {
    SheetImage sheet;
    // Band code draws in points; each band is clipped to its rows below the gutter and shifted so
    // it sees local y from 0, and save/restore drops both before the next band.
    sheet.pixels = drawPixmap(kSheet, kSheet, scale, [&](cairo_t* cr, double) {
        for (int band = 0; band < 4; ++band) {
            cairo_save(cr);
            cairo_rectangle(cr, 0, band * kBand + kGutter, kSheet, kBand - kGutter);
            cairo_clip(cr);
            cairo_translate(cr, 0, band * kBand);
            theme.bands[band](cr);
            cairo_restore(cr);
        }
    });
    for (int band = 0; band < 4; ++band) {
        PlacedFrame frame;
        frame.name = std::string(theme.prefix) + kBandNames[band] + ".png";
        frame.x = 0;
        // Frame rectangles are in pixels: at scale 2, band 1 starts at (128 + 2)·2 = 260 and is
        // 1024 by 252.
        frame.y = int(std::lround((band * kBand + kGutter) * scale));
        frame.width = int(std::lround(kSheet * scale));
        frame.height = int(std::lround((kBand - kGutter) * scale));
        sheet.frames.push_back(frame);
    }
    return sheet;
}

template <int I>
SheetImage sheetOf(double scale) {
    return themeSheet(kThemes[I], scale);
}

// The layers, back to front: drifting clouds, far range, hills, foreground.
template <int I>
std::string backgroundFile() {
    const Theme& theme = kThemes[I];
    struct Layer {
        const char* position;
        const char* factor;
        const char* drift;
    };
    // Rows per band are {Position, cameraScaleFactor, autoScrollSpeed}. The factors grow from the
    // cloud layer to the foreground. Only the clouds have a drift; the others hold null, so their
    // key is left out.
    const Layer layers[4] = {{"{0, 180}", "{0.05, 0.02}", "{0.3, 0}"},
                             {"{0, 55}", "{0.1, 0.05}", nullptr},
                             {"{0, 16}", "{0.25, 0.12}", nullptr},
                             {"{0, 0}", "{0.5, 0.25}", nullptr}};
    Value list = Value::array();
    for (int band = 0; band < 4; ++band) {
        Value layer = Value::dictionary({{"FrameName", Value(std::string(theme.prefix) + kBandNames[band] + ".png")},
                                         {"Position", Value(layers[band].position)},
                                         {"cameraScaleFactor", Value(layers[band].factor)}});
        if (layers[band].drift) layer.set("autoScrollSpeed", Value(layers[band].drift));
        list.push(layer);
    }
    Value config = Value::dictionary({{"DeviceTypes", Value("default")},
                                      {"spriteSheetName", Value(std::string(theme.prefix) + "Sheet")},
                                      {"backgroundColor", Value(theme.sky)},
                                      {"Layers", list}});
    // The file holds one device configuration naming the sheet prefix + "Sheet", which matches the
    // sheet names registered below.
    return PropertyList::toXML(Value::dictionary({{"DeviceConfigurations", Value::array({config})}}));
}

// Sheet names are each theme's prefix plus "Sheet" and file names its prefix plus ".plist", and
// each index must match that theme's position in kThemes.
const SheetMakerRegistrar blueSheet("backgroundBlueSheet", sheetOf<0>);
const SheetMakerRegistrar redSheet("backgroundRedSheet", sheetOf<1>);
const SheetMakerRegistrar greenSheet("backgroundGreenSheet", sheetOf<2>);
const SheetMakerRegistrar blackSheet("backgroundBlackSheet", sheetOf<3>);
const ArtFileRegistrar blueFile("backgroundBlue.plist", backgroundFile<0>);
const ArtFileRegistrar redFile("backgroundRed.plist", backgroundFile<1>);
const ArtFileRegistrar greenFile("backgroundGreen.plist", backgroundFile<2>);
const ArtFileRegistrar blackFile("backgroundBlack.plist", backgroundFile<3>);

}  // namespace
