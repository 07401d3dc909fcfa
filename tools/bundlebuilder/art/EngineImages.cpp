// Stand-alone images of the engine: the message frame (a nine-slice image
// with 10-point caps), the goal flag on its pole and the game-controller
// button hints.

#include <cmath>
#include <string>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x16121C);

void drawMessageBorder(cairo_t* cr, double) {
    // 32 points square; everything that is not flat lies within the 10-point
    // caps, so the stretched edges and centre stay clean.
    roundedRect(cr, 1, 1, 30, 30, 8);
    setColor(cr, hexColor(0x1B2740), 0.92);
    cairo_fill_preserve(cr);
    outline(cr, hexColor(0x0A0E18), 2);
    roundedRect(cr, 3.5, 3.5, 25, 25, 6);
    outline(cr, hexColor(0xE2C46A), 1.5);
}

void drawGoalFlag(cairo_t* cr, double) {
    // 40 x 60 points: a pole up the middle with a chequered cloth on its
    // right near the top; the left half stays empty. The goal stands the
    // image on its bottom centre, so the pole rises out of the socket's
    // collar, and the wave moves only the columns right of the pole, the
    // cloth's free end most.
    const double pole = 20, clothTop = 4, clothBottom = 18, clothRight = 39.5;
    const double cols = 4, rows = 3, cw = (clothRight - (pole + 1)) / cols, ch = (clothBottom - clothTop) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const bool dark = (r + c) % 2 == 0;
            const double x = pole + 1 + c * cw, y = clothTop + r * ch;
            cairo_rectangle(cr, x, y, cw, ch);
            const Rgb base = dark ? hexColor(0x202026) : hexColor(0xF4F4F0);
            fillShaded(cr, base, 0, y, 0, y + ch, 0.12, -0.12);
            cairo_new_path(cr);
        }
    cairo_rectangle(cr, pole + 1, clothTop, clothRight - pole - 1, clothBottom - clothTop);
    outline(cr, kInk, 0.8);
    // The pole, steel, with a ball on top.
    cairo_rectangle(cr, pole - 1.2, 3, 2.4, 57);
    fillShaded(cr, hexColor(0xC8CCD4), pole - 1.2, 0, pole + 1.2, 0, 0.35, -0.35);
    outline(cr, kInk, 0.7);
    cairo_arc(cr, pole, 2.6, 2.1, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0xE8C24A), pole - 2, 0.5, pole + 2, 4.7, 0.4, -0.3);
    outline(cr, kInk, 0.7);
}

// A round face button with its letter.
void drawRoundButton(cairo_t* cr, Rgb color, const char* label) {
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    fillShaded(cr, color, 6, 4, 26, 30, 0.35, -0.35);
    outline(cr, kInk, 1.5);
    cairo_arc(cr, 16, 16, 11, M_PI * 1.1, M_PI * 1.6);
    outline(cr, shade(color, 0.6), 1.2);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, std::string(label).size() > 1 ? 11 : 16);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, label, &ext);
    cairo_move_to(cr, 16 - ext.width / 2 - ext.x_bearing, 16 - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, label);
    setColor(cr, hexColor(0xFFFFFF));
    cairo_fill_preserve(cr);
    outline(cr, kInk, 0.6);
}

// A shoulder button: a wide rounded key with its label.
void drawShoulderButton(cairo_t* cr, const char* label, bool trigger) {
    const Rgb color = trigger ? hexColor(0x5A6070) : hexColor(0x767C8C);
    roundedRect(cr, 1.5, trigger ? 3 : 7, 37, trigger ? 26 : 18, trigger ? 9 : 6);
    fillShaded(cr, color, 0, 3, 0, 29, 0.35, -0.35);
    outline(cr, kInk, 1.5);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, label, &ext);
    cairo_move_to(cr, 20 - ext.width / 2 - ext.x_bearing, 16 - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, label);
    setColor(cr, hexColor(0xFFFFFF));
    cairo_fill(cr);
}

// A d-pad key pointing in a direction (0 right, 1 up, 2 left, 3 down).
void drawArrow(cairo_t* cr, int direction) {
    cairo_translate(cr, 16, 16);
    cairo_rotate(cr, -direction * M_PI / 2);
    roundedRect(cr, -14.5, -14.5, 29, 29, 6);
    fillShaded(cr, hexColor(0x4A5060), -14, -14, 14, 14, 0.3, -0.35);
    outline(cr, kInk, 1.5);
    const double tri[] = {9, 0, -3, -8, -3, 8};
    polygon(cr, tri, 3);
    setColor(cr, hexColor(0xF2F2F2));
    cairo_fill_preserve(cr);
    outline(cr, kInk, 0.8);
}

void drawPause(cairo_t* cr, double) {
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0x3C4252), 6, 4, 26, 30, 0.3, -0.35);
    outline(cr, kInk, 1.5);
    for (double x : {10.5, 17.5}) {
        roundedRect(cr, x, 9, 4.5, 14, 1.2);
        setColor(cr, hexColor(0xFFFFFF));
        cairo_fill_preserve(cr);
        outline(cr, kInk, 0.6);
    }
}

void drawStick(cairo_t* cr, double) {
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0x2E323C), 4, 4, 28, 28, 0.2, -0.3);
    outline(cr, kInk, 1.5);
    cairo_arc(cr, 16, 16, 9, 0, 2 * M_PI);
    fillShaded(cr, hexColor(0x6A7080), 9, 8, 22, 24, 0.45, -0.3);
    outline(cr, kInk, 1.2);
    cairo_arc(cr, 16, 16, 5.5, 0, 2 * M_PI);
    outline(cr, hexColor(0x3A3E48), 0.8);
}

std::vector<ArtImage> engineImages() {
    auto round = [](const char* label, uint32_t color) {
        return DrawFunction([=](cairo_t* cr, double) { drawRoundButton(cr, hexColor(color), label); });
    };
    auto shoulder = [](const char* label, bool trigger) {
        return DrawFunction([=](cairo_t* cr, double) { drawShoulderButton(cr, label, trigger); });
    };
    auto arrow = [](int direction) { return DrawFunction([=](cairo_t* cr, double) { drawArrow(cr, direction); }); };
    return {
        {"gameEngineMessageBorder.png", 32, 32, drawMessageBorder},
        {"goalFlag.png", 40, 60, drawGoalFlag},
        {"buttonA_iOS.png", 32, 32, round("A", 0x3FA34D)},
        {"buttonB_iOS.png", 32, 32, round("B", 0xD2403A)},
        {"buttonX_iOS.png", 32, 32, round("X", 0x3B74C9)},
        {"buttonY_iOS.png", 32, 32, round("Y", 0xE3B52A)},
        {"buttonR1_iOS.png", 40, 32, shoulder("R1", false)},
        {"buttonR2_iOS.png", 40, 32, shoulder("R2", true)},
        {"buttonL1_iOSa.png", 40, 32, shoulder("L1", false)},
        {"buttonL2_iOS.png", 40, 32, shoulder("L2", true)},
        {"buttonPause_iOS.png", 32, 32, drawPause},
        {"buttonLeft_iOS.png", 32, 32, arrow(2)},
        {"buttonUp_iOS.png", 32, 32, arrow(1)},
        {"buttonDown_iOS.png", 32, 32, arrow(3)},
        {"buttonRight_iOS.png", 32, 32, arrow(0)},
        {"buttonStick_iOS.png", 32, 32, drawStick},
    };
}

const ImagesRegistrar reg(engineImages);

}  // namespace
