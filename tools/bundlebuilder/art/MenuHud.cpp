// Images of the race's own screens: the pause mark of the in-race display,
// the pause screen's panel and round icon buttons, the level hint's panel
// with its star groups, and the summary's pages: the page card, the stars
// won (gold) and missing (grey), the small next-target stars, the teasers
// and the navigation buttons. Navy panels with a gold rim, outlined in ink,
// as the menu widgets are.

#include <cmath>
#include <string>
#include <vector>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x0A0E18);
const Rgb kPanel = hexColor(0x1B2740);
const Rgb kGold = hexColor(0xE2C46A);
const Rgb kFace = hexColor(0x3E8ED0);
const Rgb kGreen = hexColor(0x4CB050);
const Rgb kRed = hexColor(0xD0503E);
const Rgb kStar = hexColor(0xF6C22C);
const Rgb kStarGrey = hexColor(0x8A8F99);
const Rgb kWhite = hexColor(0xFFFFFF);

void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb color, bool bold = true) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, s.c_str());
    cairo_path_t* path = cairo_copy_path(cr);
    outline(cr, kInk, size / 6);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    setColor(cr, color);
    cairo_fill(cr);
}

// A navy panel with a gold rim over the whole drawing.
void panel(cairo_t* cr, double w, double h, double alpha = 0.92) {
    roundedRect(cr, 2, 2, w - 4, h - 4, 14);
    setColor(cr, kPanel, alpha);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 3);
    roundedRect(cr, 6, 6, w - 12, h - 12, 10);
    outline(cr, kGold, 1.6);
}

// A five-pointed star centred at (cx, cy) with the outer radius r.
void starPath(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        const double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double r, Rgb color) {
    starPath(cr, cx, cy, r);
    fillShaded(cr, color, cx - r, cy - r, cx + r, cy + r, 0.3, -0.3);
    outline(cr, kInk, std::fmax(1.2, r / 9));
    starPath(cr, cx - r * 0.08, cy - r * 0.1, r * 0.45);
    setColor(cr, kWhite, 0.22);
    cairo_fill(cr);
}

// A round button face with the icon drawn by the function on top.
void roundButton(cairo_t* cr, double size, Rgb face, const std::function<void(cairo_t*)>& icon) {
    const double c = size / 2;
    cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
    fillShaded(cr, face, 0, 2, 0, size - 2, 0.3, -0.35);
    outline(cr, kInk, 2.5);
    cairo_arc(cr, c, c, c - 6, 0, 2 * M_PI);
    outline(cr, shade(face, 0.5), 1.2);
    icon(cr);
}

void iconFill(cairo_t* cr) {
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 1.6);
}

// Icons drawn in a 56 x 56 button.
void iconPlay(cairo_t* cr) {
    const double tri[] = {22, 16, 42, 28, 22, 40};
    polygon(cr, tri, 3);
    iconFill(cr);
}
void iconRestart(cairo_t* cr) {
    cairo_arc(cr, 28, 28, 11, -M_PI * 0.35, M_PI * 1.4);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 7.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    const double head[] = {33, 11, 43, 19, 31, 23};
    polygon(cr, head, 3);
    iconFill(cr);
}
void iconBack(cairo_t* cr) {
    const double arrow[] = {14, 28, 27, 16, 27, 23, 41, 23, 41, 33, 27, 33, 27, 40};
    polygon(cr, arrow, 7);
    iconFill(cr);
}
void iconNext(cairo_t* cr) {
    const double arrow[] = {42, 28, 29, 16, 29, 23, 15, 23, 15, 33, 29, 33, 29, 40};
    polygon(cr, arrow, 7);
    iconFill(cr);
}
void iconList(cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, 15, 17 + i * 8, 26, 5, 2);
        iconFill(cr);
    }
}
void iconGarage(cairo_t* cr) {
    // A spanner across the button.
    cairo_save(cr);
    cairo_translate(cr, 28, 28);
    cairo_rotate(cr, -M_PI / 4);
    roundedRect(cr, -15, -3.5, 22, 7, 3);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10, 0, 7.5, 0, 2 * M_PI);
    iconFill(cr);
    cairo_rectangle(cr, 10, -2.5, 9, 5);
    setColor(cr, kFace);
    cairo_fill(cr);
    cairo_restore(cr);
}
void iconFilm(cairo_t* cr) {
    roundedRect(cr, 14, 19, 22, 18, 3);
    iconFill(cr);
    const double lens[] = {37, 28, 44, 21, 44, 35};
    polygon(cr, lens, 3);
    iconFill(cr);
}

std::vector<ArtImage> hudImages() {
    std::vector<ArtImage> images;
    // The pause mark: two bars in a disc, 40 points (shown at 0.9).
    images.push_back({"pause.png", 40, 40, [](cairo_t* cr, double) {
                          cairo_arc(cr, 20, 20, 18, 0, 2 * M_PI);
                          setColor(cr, kPanel, 0.75);
                          cairo_fill_preserve(cr);
                          outline(cr, kInk, 2);
                          cairo_arc(cr, 20, 20, 15.5, 0, 2 * M_PI);
                          outline(cr, kGold, 1.2);
                          for (double x : {13.0, 23.0}) {
                              roundedRect(cr, x, 11, 5, 18, 1.5);
                              iconFill(cr);
                          }
                      }});
    images.push_back({"pausePanel.png", 300, 170, [](cairo_t* cr, double) {
                          panel(cr, 300, 170);
                          text(cr, "PAUSED", 150, 26, 20, kGold);
                      }});
    struct Round {
        const char* name;
        Rgb face;
        void (*icon)(cairo_t*);
    };
    for (const Round& r : {Round{"pauseButtonPlay.png", kGreen, iconPlay}, Round{"pauseButtonRestart.png", kFace, iconRestart},
                           Round{"pauseButtonBack.png", kFace, iconList}, Round{"pauseButtonGarage.png", kGold, iconGarage},
                           Round{"summaryButtonRetry.png", kFace, iconRestart}, Round{"summaryButtonNext.png", kGreen, iconNext},
                           Round{"summaryButtonBack.png", kFace, iconList}, Round{"summaryButtonStage.png", kFace, iconBack},
                           Round{"summaryButtonReplay.png", kRed, iconFilm}}) {
        void (*icon)(cairo_t*) = r.icon;
        const Rgb face = r.face;
        images.push_back({r.name, 56, 56, [icon, face](cairo_t* cr, double) { roundButton(cr, 56, face, icon); }});
    }
    // The level hint's slim panel; its stars are sprites of the layer, so
    // that stretching the panel per device does not move them.
    images.push_back({"levelHintPanel.png", 250, 38, [](cairo_t* cr, double) {
                          roundedRect(cr, 2, 2, 246, 34, 12);
                          setColor(cr, kPanel, 0.88);
                          cairo_fill_preserve(cr);
                          outline(cr, kInk, 3);
                          roundedRect(cr, 5, 5, 240, 28, 9);
                          outline(cr, kGold, 1.2);
                      }});
    // The summary's page card and its stars.
    images.push_back({"summaryCard.png", 250, 180, [](cairo_t* cr, double) { panel(cr, 250, 180); }});
    // The leaderboard's rows sit on a darker field, the page's tap area.
    images.push_back({"summaryField.png", 230, 110, [](cairo_t* cr, double) {
                          roundedRect(cr, 1.5, 1.5, 227, 107, 9);
                          setColor(cr, kInk, 0.45);
                          cairo_fill_preserve(cr);
                          outline(cr, shade(kGold, -0.2), 1.2);
                      }});
    images.push_back({"summaryStarOn.png", 44, 44, [](cairo_t* cr, double) { star(cr, 22, 23, 20, kStar); }});
    images.push_back({"summaryStarOff.png", 44, 44, [](cairo_t* cr, double) { star(cr, 22, 23, 20, kStarGrey); }});
    images.push_back({"summaryStarSmall.png", 18, 18, [](cairo_t* cr, double) { star(cr, 9, 9.5, 8, kStar); }});
    // Teasers: the garage (a spanner) and more games (a pad), and the
    // leaderboard's cup.
    images.push_back({"summaryGarageTeaser.png", 250, 180, [](cairo_t* cr, double) {
                          panel(cr, 250, 180);
                          cairo_save(cr);
                          cairo_translate(cr, 97, 52);
                          roundButton(cr, 56, kGold, iconGarage);
                          cairo_restore(cr);
                          text(cr, "GARAGE", 125, 132, 20, kWhite);
                          text(cr, "Pick and tune your bike", 125, 156, 11, kGold, false);
                      }});
    images.push_back({"summaryMoreGamesTeaser.png", 250, 180, [](cairo_t* cr, double) {
                          panel(cr, 250, 180);
                          roundedRect(cr, 85, 50, 80, 46, 20);
                          fillShaded(cr, kFace, 0, 50, 0, 96, 0.3, -0.3);
                          outline(cr, kInk, 2.5);
                          for (double x : {108.0, 142.0}) {
                              cairo_arc(cr, x, 73, 6, 0, 2 * M_PI);
                              iconFill(cr);
                          }
                          text(cr, "MORE GAMES", 125, 132, 20, kWhite);
                          text(cr, "From the makers of this game", 125, 156, 11, kGold, false);
                      }});
    images.push_back({"summaryCup.png", 40, 40, [](cairo_t* cr, double) {
                          const double cup[] = {9, 7, 31, 7, 30, 17, 24, 24, 23, 28, 27, 33, 13, 33, 17, 28, 16, 24, 10, 17};
                          polygon(cr, cup, 10);
                          fillShaded(cr, kGold, 9, 7, 31, 33, 0.35, -0.3);
                          outline(cr, kInk, 1.6);
                      }});
    images.push_back({"summaryRecord.png", 150, 36, [](cairo_t* cr, double) {
                          roundedRect(cr, 2, 2, 146, 32, 12);
                          fillShaded(cr, kRed, 0, 2, 0, 34, 0.3, -0.3);
                          outline(cr, kInk, 2.5);
                          text(cr, "NEW RECORD!", 75, 18, 15, kWhite);
                      }});
    return images;
}

const ImagesRegistrar reg(hudImages);

}  // namespace
