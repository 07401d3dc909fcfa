// Images of the game service's screens: the achievement icons (jump, flip,
// wheelie, bike), the done mark, the screens' nine-slice panel and their
// close button. One palette: night blue panels, gold trim, warm icon discs.

#include <cmath>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x121826);
const Rgb kGold = hexColor(0xE2C46A);

// The round badge every achievement icon sits on.
void badge(cairo_t* cr, Rgb color) {
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    fillShaded(cr, color, 4, 2, 28, 30, 0.35, -0.35);
    outline(cr, kInk, 1.5);
    cairo_arc(cr, 16, 16, 12, 0, 2 * M_PI);
    outline(cr, kGold, 1);
}

void drawJump(cairo_t* cr, double) {
    badge(cr, hexColor(0x3B74C9));
    // A ramp and the arc of the flight.
    const double ramp[] = {6, 24, 13, 24, 13, 19};
    polygon(cr, ramp, 3);
    setColor(cr, hexColor(0x8A5A32));
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1);
    cairo_move_to(cr, 12, 18);
    cairo_curve_to(cr, 15, 6, 22, 6, 26, 20);
    cairo_set_dash(cr, nullptr, 0, 0);
    outline(cr, hexColor(0xFFFFFF), 2);
    cairo_arc(cr, 18.5, 10, 2.5, 0, 2 * M_PI);
    setColor(cr, hexColor(0xFFE27A));
    cairo_fill(cr);
}

void drawFlip(cairo_t* cr, double) {
    badge(cr, hexColor(0xD2403A));
    // A circling arrow.
    cairo_arc(cr, 16, 16, 7.5, M_PI * 0.15, M_PI * 1.75);
    outline(cr, hexColor(0xFFFFFF), 2.5);
    const double head[] = {21, 7, 25.5, 11.5, 19.5, 13};
    polygon(cr, head, 3);
    setColor(cr, hexColor(0xFFFFFF));
    cairo_fill(cr);
}

void drawWheelie(cairo_t* cr, double) {
    badge(cr, hexColor(0x3FA34D));
    // The ground, the rear wheel on it and the front wheel up in the air.
    cairo_move_to(cr, 5, 26.5);
    cairo_line_to(cr, 27, 26.5);
    outline(cr, hexColor(0x2A5A30), 1.5);
    cairo_arc(cr, 10.5, 22, 4, 0, 2 * M_PI);
    outline(cr, kInk, 2);
    cairo_arc(cr, 22, 12.5, 4, 0, 2 * M_PI);
    outline(cr, kInk, 2);
    // The frame between them, with the rider's seat.
    cairo_move_to(cr, 10.5, 22);
    cairo_line_to(cr, 15, 14);
    cairo_line_to(cr, 22, 12.5);
    cairo_move_to(cr, 15, 14);
    cairo_line_to(cr, 17, 20);
    cairo_line_to(cr, 10.5, 22);
    outline(cr, hexColor(0xFFFFFF), 1.8);
    cairo_move_to(cr, 12, 12.5);
    cairo_line_to(cr, 16.5, 11.5);
    outline(cr, hexColor(0xFFE27A), 2);
}

void drawBike(cairo_t* cr, double) {
    badge(cr, hexColor(0xE3A52A));
    // A small bike in profile.
    cairo_arc(cr, 10, 20, 4, 0, 2 * M_PI);
    outline(cr, kInk, 2);
    cairo_arc(cr, 22, 20, 4, 0, 2 * M_PI);
    outline(cr, kInk, 2);
    const double frame[] = {10, 20, 15, 13, 21, 13, 22, 20};
    cairo_move_to(cr, frame[0], frame[1]);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, frame[2 * i], frame[2 * i + 1]);
    outline(cr, hexColor(0xFFFFFF), 2);
    cairo_move_to(cr, 14, 12);
    cairo_line_to(cr, 18, 12);
    outline(cr, kInk, 2);
}

void drawDone(cairo_t* cr, double) {
    // 24 points: a gold disc with a tick.
    cairo_arc(cr, 12, 12, 10.5, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0xE2B43A), 2, 1, 22, 23, 0.4, -0.3);
    outline(cr, kInk, 1.5);
    cairo_move_to(cr, 6.5, 12.5);
    cairo_line_to(cr, 10.5, 16.5);
    cairo_line_to(cr, 17.5, 7.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    outline(cr, hexColor(0xFFFFFF), 2.6);
}

void drawPanel(cairo_t* cr, double) {
    // 48 points square, stretched with 16-point caps: the corners and the
    // trim lie within the caps, the middle is flat.
    roundedRect(cr, 1, 1, 46, 46, 12);
    setColor(cr, hexColor(0x1B2740), 0.95);
    cairo_fill_preserve(cr);
    outline(cr, hexColor(0x0A0E18), 2);
    roundedRect(cr, 4.5, 4.5, 39, 39, 9);
    outline(cr, kGold, 1.5);
}

void drawClose(cairo_t* cr, double) {
    // 28 points: a red round button with a white cross.
    cairo_arc(cr, 14, 14, 12.5, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0xC8382F), 3, 2, 25, 26, 0.35, -0.35);
    outline(cr, kInk, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 9, 9);
    cairo_line_to(cr, 19, 19);
    cairo_move_to(cr, 19, 9);
    cairo_line_to(cr, 9, 19);
    outline(cr, hexColor(0xFFFFFF), 3);
}

std::vector<ArtImage> onlineImages() {
    return {
        {"achievementJump.png", 32, 32, drawJump},       {"achievementFlip.png", 32, 32, drawFlip},
        {"achievementWheelie.png", 32, 32, drawWheelie}, {"achievementBike.png", 32, 32, drawBike},
        {"achievementDone.png", 24, 24, drawDone},       {"gameServicePanel.png", 48, 48, drawPanel},
        {"gameServiceClose.png", 28, 28, drawClose},
    };
}

const ImagesRegistrar reg(onlineImages);

}  // namespace
