// Images of the menu widgets: the plain button faces (normal, toggled and a
// square one for arrows and icons), the notification banner's stretchable
// background, its default icon and the game service's icon for a completed
// achievement that has no image of its own. They share the message frame's colours:
// a deep navy panel, a gold rim and a sky-blue face, outlined in ink.

#include <cmath>
#include <vector>

#include "Art.h"
#include "ArtStyle.h"

namespace {

const Rgb kInk = hexColor(0x0A0E18);
const Rgb kPanel = hexColor(0x1B2740);
const Rgb kGold = hexColor(0xE2C46A);
const Rgb kFace = hexColor(0x3E8ED0);

// A rounded face lit from above with a dark outline and a soft highlight
// along its top.
void buttonFace(cairo_t* cr, double w, double h, Rgb face, Rgb rim) {
    const double r = std::fmin(12, h / 2 - 2);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
    fillShaded(cr, face, 0, 1.5, 0, h - 1.5, 0.25, -0.35);
    outline(cr, kInk, 2);
    roundedRect(cr, 4, 4, w - 8, h - 8, r - 2.5);
    outline(cr, rim, 1.2);
    roundedRect(cr, 6, 5, w - 12, (h - 10) * 0.42, r - 4);
    setColor(cr, hexColor(0xFFFFFF), 0.18);
    cairo_fill(cr);
}

void drawButton(cairo_t* cr, double) { buttonFace(cr, 120, 40, kFace, shade(kFace, 0.45)); }

void drawButtonOn(cairo_t* cr, double) { buttonFace(cr, 120, 40, kGold, shade(kGold, 0.5)); }

void drawButtonSmall(cairo_t* cr, double) { buttonFace(cr, 40, 40, kFace, shade(kFace, 0.45)); }

// 60 x 52 points, stretched sideways only: everything that is not flat lies
// in the 8-point caps at the sides, and every row is the same top to bottom
// apart from the rim.
void drawNotificationBackground(cairo_t* cr, double) {
    roundedRect(cr, 1, 1, 58, 50, 7);
    setColor(cr, kPanel, 0.94);
    cairo_fill_preserve(cr);
    outline(cr, kInk, 2);
    roundedRect(cr, 3.5, 3.5, 53, 45, 5);
    outline(cr, kGold, 1.3);
}

// A gold cup on a navy disc.
void drawNotificationIcon(cairo_t* cr, double) {
    cairo_arc(cr, 17, 17, 15.5, 0, 2 * M_PI);
    fillShaded(cr, kPanel, 0, 2, 0, 32, 0.3, -0.2);
    outline(cr, kInk, 1.5);
    const double cup[] = {9, 8, 25, 8, 24, 15, 20, 20, 19, 23, 22, 26, 12, 26, 15, 23, 14, 20, 10, 15};
    polygon(cr, cup, 10);
    fillShaded(cr, kGold, 9, 8, 25, 26, 0.35, -0.3);
    outline(cr, kInk, 1.1);
    for (double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 17 + side * 9, 12, 3, 0, 2 * M_PI);
        outline(cr, kGold, 1.4);
    }
}

// A gold five-pointed star on a navy disc.
void drawCompletedAchievementIcon(cairo_t* cr, double) {
    cairo_arc(cr, 17, 17, 15.5, 0, 2 * M_PI);
    fillShaded(cr, kPanel, 0, 2, 0, 32, 0.3, -0.2);
    outline(cr, kInk, 1.5);
    double star[20];
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 5 : 11.5;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star[2 * i] = 17 + r * std::cos(a);
        star[2 * i + 1] = 17.5 + r * std::sin(a);
    }
    polygon(cr, star, 10);
    fillShaded(cr, kGold, 6, 6, 28, 28, 0.35, -0.3);
    outline(cr, kInk, 1.1);
}

std::vector<ArtImage> menuWidgetImages() {
    return {
        {"menuButton.png", 120, 40, drawButton},
        {"menuButtonOn.png", 120, 40, drawButtonOn},
        {"menuButtonSmall.png", 40, 40, drawButtonSmall},
        {"gk-notification.png", 60, 52, drawNotificationBackground},
        {"gk-icon.png", 34, 34, drawNotificationIcon},
        {"gk-achievement-completed.png", 34, 34, drawCompletedAchievementIcon},
    };
}

const ImagesRegistrar reg(menuWidgetImages);

}  // namespace
