// Default-sheet frames of the physics: the crate, rock and plank level
// images (their outlines are in content/shapes) and the ragdoll parts, each
// drawn at the size of its body at scale 1 with the body origin in the
// middle.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Art.h"
#include "ArtStyle.h"

namespace {

// Builds the default sheet's physics frames. The crate, rock and plank are fixed drawings, while
// each ragdoll part's frame size is worked out from its body's dimensions. physicsFrames gathers
// every frame, and the registrar below hands that function over under the default sheet's name.
// Each frame pairs a name and a size with a draw closure that keeps its own width and height, so
// the drawing always fills exactly the frame it was sized for. Box parts scale half sizes by s;
// detailed parts measure their polygon at 24 points per unit.
const Rgb kInk = hexColor(0x1E1A24);
const Rgb kWood = hexColor(0xB07A3C);
const Rgb kStone = hexColor(0x8C8F94);
const Rgb kSkin = hexColor(0xE8B48A);
const Rgb kShirt = hexColor(0x2F6DB5);
const Rgb kTrousers = hexColor(0x34384A);
const Rgb kBoot = hexColor(0x2A2420);

void drawCrate(cairo_t* cr, double) {
    // The box spans 1.5 to 30.5 across and 2.5 to 31.5 down, so the 1.2-point ink outline stays
    // inside the 32-point frame.
    cairo_rectangle(cr, 1.5, 2.5, 29, 29);
    fillShaded(cr, kWood, 0, 2, 32, 32, 0.25, -0.3);
    outline(cr, kInk, 1.2);
    // Planks and the cross brace.
    setColor(cr, shade(kWood, -0.35));
    cairo_set_line_width(cr, 0.8);
    // Both plank seams go into one path and are stroked together by the single cairo_stroke after
    // the loop.
    for (double y : {12.0, 22.0}) {
        cairo_move_to(cr, 2, y);
        cairo_line_to(cr, 30, y);
    }
    cairo_stroke(cr);
    cairo_move_to(cr, 5, 28);
    cairo_line_to(cr, 27, 6);
    // The brace is stroked twice along the same path: a wide light band, kept by stroke_preserve,
    // then a thin ink line down its middle.
    cairo_set_line_width(cr, 3);
    setColor(cr, shade(kWood, 0.15));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 0.8);
    setColor(cr, kInk);
    cairo_stroke(cr);
    cairo_rectangle(cr, 4, 5.5, 24, 23);
    outline(cr, shade(kWood, -0.45), 0.8);
}

void drawRock(cairo_t* cr, double) {
    // The outline of levelShapes' rock (y up from the lower-left corner),
    // turned to the drawing's y-down frame.
    const double pts[][2] = {{2, 0}, {38, 0}, {40, 10}, {30, 26}, {12, 28}, {0, 12}};
    for (int i = 0; i < 6; ++i) {
        // Scaling and the half-point offset keep the shape inside 40 x 28 points. For example, x
        // 40 maps to 39.5, y 0 maps to 27.5, and y 28 maps to about 0.48.
        const double x = 0.5 + pts[i][0] * 0.975, y = 28 - 0.5 - pts[i][1] * 0.965;
        // The first vertex starts the path and every later vertex extends it.
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    fillShaded(cr, kStone, 10, 0, 30, 28, 0.3, -0.35);
    outline(cr, kInk, 1.1);
    setColor(cr, shade(kStone, -0.3));
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, 14, 8);
    cairo_line_to(cr, 19, 15);
    cairo_line_to(cr, 26, 17);
    cairo_stroke(cr);
}

void drawPlank(cairo_t* cr, double) {
    roundedRect(cr, 0.5, 0.5, 63, 9, 1.5);
    fillShaded(cr, kWood, 0, 0, 0, 10, 0.3, -0.25);
    outline(cr, kInk, 0.9);
    setColor(cr, shade(kWood, -0.3));
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, 6, 4);
    cairo_curve_to(cr, 20, 3, 30, 6, 44, 5);
    cairo_stroke(cr);
    // Each nail is filled on its own, and cairo_fill clears the path so the next arc does not join
    // it.
    for (double x : {4.0, 60.0}) {
        cairo_arc(cr, x, 5, 1, 0, 2 * M_PI);
        setColor(cr, kInk);
        cairo_fill(cr);
    }
}

// A limb or torso box of the box figures, lit from the top-left.
DrawFunction boxPart(Rgb color, double w, double h) {
    // The closure captures the colour and size by value, so it stays valid after boxPart returns.
    return [=](cairo_t* cr, double) {
        // The corner radius is 35% of the shorter side. For a lower leg of 4 x 12 points, that
        // gives 1.4.
        roundedRect(cr, 0.35, 0.35, w - 0.7, h - 0.7, std::min(w, h) * 0.35);
        fillShaded(cr, color, 0, 0, w, h, 0.3, -0.3);
        outline(cr, kInk, 0.5);
    };
}

void drawHead(cairo_t* cr, double w, double h, double eyeX) {
    // The radius is trimmed by 0.4 so the outline stays inside the frame. The eye sits at eyeX of
    // the width and 42% of the height.
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.4, 0, 2 * M_PI);
    fillShaded(cr, kSkin, 0, 0, w, h, 0.3, -0.25);
    outline(cr, kInk, 0.5);
    setColor(cr, kInk);
    cairo_arc(cr, w * eyeX, h * 0.42, w * 0.07, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A polygon part of the detailed figure: vertices in figure units around the
// body origin (y up); 1 unit = 24 points at scale 1.
DrawFunction polygonPart(std::vector<std::pair<double, double>> v, Rgb color, double w, double h) {
    return [=](cairo_t* cr, double) {
        const double k = 24;
        for (size_t i = 0; i < v.size(); ++i) {
            // Vertices are measured from the frame centre, with y flipped. For the 7 x 4 foot
            // frame, (0.122, -0.053) lands at about (6.43, 3.27).
            const double x = w / 2 + v[i].first * k, y = h / 2 - v[i].second * k;
            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        }
        cairo_close_path(cr);
        fillShaded(cr, color, 0, 0, w, h, 0.3, -0.3);
        outline(cr, kInk, 0.4);
    };
}

// A frame holding the polygon with the body origin in its middle.
ArtFrame detailed(const char* name, std::vector<std::pair<double, double>> v, Rgb color) {
    // With an empty list, both extents stay 0 and the frame comes out 1 x 1.
    double mx = 0, my = 0;
    for (auto [x, y] : v) {
        mx = std::max(mx, std::fabs(x));
        my = std::max(my, std::fabs(y));
    }
    // The frame is twice the largest distance from the origin on each axis, plus one point, so a
    // lopsided polygon stays centred on its origin. For the foot, 0.122 and 0.055 give 7 x 4.
    const double w = std::ceil(mx * 24 * 2 + 1), h = std::ceil(my * 24 * 2 + 1);
    // v is moved into the closure only after its extent has been measured.
    return {name, w, h, {}, polygonPart(std::move(v), color, w, h)};
}

std::vector<ArtFrame> physicsFrames() {
    // Box figures at scale 1: s = 0.285, full sizes twice the half sizes.
    const double s = 0.285;
    // Sizes are rounded up to whole points. A torso with half sizes 15 and 10 gets ceil(8.55) = 9
    // by ceil(5.7) = 6.
    auto box = [&](const char* name, Rgb c, double hw, double hh) {
        const double w = std::ceil(2 * hw * s), h = std::ceil(2 * hh * s);
        return ArtFrame{name, w, h, {}, boxPart(c, w, h)};
    };
    // A radius of 12.5 gives ceil(7.125) = 8 points square.
    const double head = std::ceil(2 * 12.5 * s);
    std::vector<ArtFrame> frames = {
        {"crate.png", 32, 32, {}, drawCrate},
        {"rock.png", 40, 28, {}, drawRock},
        {"plank.png", 64, 10, {}, drawPlank},
        {"ragdollHead.png", head, head, {}, [head](cairo_t* cr, double) { drawHead(cr, head, head, 0.62); }},
        box("ragdollTorsoUpper.png", kShirt, 15, 10),
        box("ragdollTorsoMiddle.png", shade(kShirt, -0.12), 15, 10),
        box("ragdollTorsoLower.png", kTrousers, 15, 10),
        box("ragdollUpperArmLeft.png", kShirt, 18, 6.5),
        box("ragdollUpperArmRight.png", shade(kShirt, -0.15), 18, 6.5),
        box("ragdollLowerArmLeft.png", kSkin, 17, 6),
        box("ragdollLowerArmRight.png", shade(kSkin, -0.15), 17, 6),
        box("ragdollUpperLegLeft.png", kTrousers, 7.5, 22),
        box("ragdollUpperLegRight.png", shade(kTrousers, -0.15), 7.5, 22),
        box("ragdollLowerLegLeft.png", kTrousers, 6, 20),
        box("ragdollLowerLegRight.png", shade(kTrousers, -0.15), 6, 20),
        detailed("ragdollDetailedFoot.png",
                 {{-0.112, 0.055}, {-0.122, -0.055}, {0.122, -0.053}, {0.12, -0.023}, {-0.028, 0.055}}, kBoot),
        detailed("ragdollDetailedCalf.png", {{-0.058, -0.2}, {0.031, -0.2}, {0.058, 0.2}, {-0.052, 0.2}}, kTrousers),
        detailed("ragdollDetailedThigh.png", {{-0.09, -0.155}, {0.016, -0.155}, {0.09, 0.155}, {-0.085, 0.155}},
                 kTrousers),
        detailed("ragdollDetailedPelvis.png",
                 {{-0.089, -0.091}, {0.084, -0.089}, {0.126, 0.091}, {-0.081, 0.091}, {-0.126, 0.01}},
                 shade(kTrousers, 0.1)),
        detailed("ragdollDetailedStomach.png", {{-0.103, -0.094}, {0.093, -0.094}, {0.103, 0.094}, {-0.091, 0.094}},
                 shade(kShirt, -0.12)),
        detailed("ragdollDetailedChest.png", {{-0.083, -0.124}, {0.109, -0.124}, {0.003, 0.124}, {-0.109, 0.124}},
                 kShirt),
        detailed("ragdollDetailedNeck.png", {{-0.058, -0.029}, {0.053, -0.029}, {0.058, 0.019}, {-0.042, 0.03}},
                 kSkin),
        detailed("ragdollDetailedUpperArm.png",
                 {{-0.025, -0.138}, {0.042, -0.138}, {0.052, 0.138}, {-0.039, 0.138}, {-0.053, 0.051}}, kShirt),
        detailed("ragdollDetailedLowerArm.png", {{-0.034, -0.121}, {0.022, -0.121}, {0.034, 0.121}, {-0.028, 0.121}},
                 kSkin),
        detailed("ragdollDetailedHand.png",
                 {{-0.047, -0.068}, {0.01, -0.079}, {0.047, 0.028}, {0.014, 0.079}, {-0.039, 0.079}},
                 shade(kSkin, -0.08)),
    };
    // This uses the same sizing as detailed(), for a head of radius 0.115: ceil(6.52) = 7 points.
    // It is drawn as a disc with the eye further forward, at 0.7.
    const double dh = std::ceil(0.115 * 24 * 2 + 1);
    frames.push_back({"ragdollDetailedHead.png", dh, dh, {}, [dh](cairo_t* cr, double) { drawHead(cr, dh, dh, 0.7); }});
    return frames;
}

// Registers physicsFrames with the same sheet name that ObjectArt.cpp uses.
const SheetFramesRegistrar reg("gameEngineSpriteSheetDefault", physicsFrames);

}  // namespace
