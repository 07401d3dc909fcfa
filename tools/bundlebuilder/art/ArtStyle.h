#pragma once
// Drawing helpers shared by the art files: colours, shaded fills and clean
// outlines, so every drawing has the same look.

#include <cairo.h>

#include <cmath>
#include <cstdint>

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// 0xRRGGBB as a colour.
constexpr Rgb hexColor(uint32_t rgb) {
    return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0, double(rgb & 0xFF) / 255.0};
}

// The colour moved toward white (amount > 0) or black (amount < 0).
inline Rgb shade(Rgb c, double amount) {
    auto mix = [amount](double v) { return amount >= 0 ? v + (1 - v) * amount : v * (1 + amount); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

inline Rgb blend(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline void setColor(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Fills the current path (kept) with the colour lit from (x0, y0) toward
// (x1, y1): lighter at the start, darker at the end.
inline void fillShaded(cairo_t* cr, Rgb base, double x0, double y0, double x1, double y1, double light = 0.3,
                       double dark = -0.3) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    const Rgb a = shade(base, light), b = shade(base, dark);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Strokes the current path (cleared) with a dark outline of the given width
// in points.
inline void outline(cairo_t* cr, Rgb color, double width) {
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::fmin(r, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A closed path through the points (x, y pairs).
inline void polygon(cairo_t* cr, const double* xy, int count) {
    cairo_move_to(cr, xy[0], xy[1]);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
}

// A small deterministic random source for textures (same seed, same art).
class ArtRandom {
public:
    explicit ArtRandom(uint32_t seed) : _state(seed ? seed : 1) {}
    uint32_t next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return _state;
    }
    // Uniform in [low, high).
    double range(double low, double high) { return low + (high - low) * (next() % 1000000) / 1000000.0; }

private:
    uint32_t _state;
};

// A banner in a theme's colours: the cloth, a stripe across it and a darker
// hem on the pole side (left), which holds still when it waves.
inline void drawBannerCloth(cairo_t* cr, Rgb cloth, Rgb stripe) {
    cairo_rectangle(cr, 1, 1, 46, 22);
    fillShaded(cr, cloth, 0, 0, 0, 24, 0.2, -0.25);
    cairo_new_path(cr);
    cairo_rectangle(cr, 1, 9, 46, 6);
    setColor(cr, stripe);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 1, 4, 22);
    setColor(cr, shade(cloth, -0.45));
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 1, 46, 22);
    outline(cr, shade(cloth, -0.6), 1.0);
}
