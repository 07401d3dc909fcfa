/*
 * Checks the sprite-sheet packer and the tools around it. packSheet must put named frames into a
 * power-of-two texture with padded cells that don't overlap, and fill each cell's padding with the
 * frame's edge pixels. It must refuse repeated names and frames too wide for the largest texture,
 * and give the same pixels for the same input. frameListXML output is parsed back through
 * PropertyList to check the format-2 frame list. pixelLength and drawPixmap are checked for
 * rounding up per scale. buildArt, fed by the process-wide ArtRegistry, must fail once one frame
 * name appears in two sheets.
 */
#include <gtest/gtest.h>

#include "Art.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

// Every pixel of the w x h pixmap gets the same ARGB value.
Pixmap solid(int w, int h, uint32_t argb) {
    Pixmap p(w, h);
    std::fill(p.argb.begin(), p.argb.end(), argb);
    return p;
}

// Grows both frames by pad on every side and tests the open intervals on both axes, so two grown
// cells that only touch don't count. Example with pad 2: a at x 0, width 10 reaches 12; b at x 16
// starts at 14; 14 < 14 fails, so there is no overlap. Two frames therefore need a gap of at least
// 2 * pad.
bool overlaps(const PlacedFrame& a, const PlacedFrame& b, int pad) {
    return a.x - pad < b.x + b.width + pad && b.x - pad < a.x + a.width + pad && a.y - pad < b.y + b.height + pad &&
           b.y - pad < a.y + a.height + pad;
}

// A power of two has one bit set, so clearing its lowest set bit leaves zero; the v > 0 check
// keeps zero out, since it would pass the bit test.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

TEST(SheetPacker, PacksIntoSmallestPowerOfTwoWithPaddedCellsThatDoNotOverlap) {
    std::vector<std::pair<std::string, Pixmap>> frames;
    // Twenty different shapes: widths run 5, 8, … 62 and heights 40 down to 21. Each colour
    // differs in its lowest byte, so a misplaced pixel changes the sheet.
    for (int i = 0; i < 20; ++i)
        frames.emplace_back("f" + std::to_string(i) + ".png", solid(5 + i * 3, 40 - i, 0xFF000000u | uint32_t(i)));
    const SheetImage sheet = packSheet("t", frames);
    ASSERT_EQ(sheet.frames.size(), 20u);
    EXPECT_TRUE(isPowerOfTwo(sheet.pixels.width));
    EXPECT_TRUE(isPowerOfTwo(sheet.pixels.height));
    for (size_t i = 0; i < sheet.frames.size(); ++i) {
        const PlacedFrame& f = sheet.frames[i];
        // Each frame stays at least kSheetPadding from every texture edge, so its padding ring
        // lies inside the texture.
        EXPECT_GE(f.x, kSheetPadding);
        EXPECT_GE(f.y, kSheetPadding);
        EXPECT_LE(f.x + f.width + kSheetPadding, sheet.pixels.width);
        EXPECT_LE(f.y + f.height + kSheetPadding, sheet.pixels.height);
        // Each pair is checked once, with j > i.
        for (size_t j = i + 1; j < sheet.frames.size(); ++j)
            EXPECT_FALSE(overlaps(f, sheet.frames[j], kSheetPadding)) << f.name << " / " << sheet.frames[j].name;
    }
    // Same input, same layout and pixels.
    const SheetImage again = packSheet("t", frames);
    EXPECT_EQ(again.pixels.argb, sheet.pixels.argb);
    // The PNG bytes are compared as well as the pixels, so encoding must be repeatable too.
    EXPECT_EQ(encodePixmapPNG(again.pixels), encodePixmapPNG(sheet.pixels));
}

TEST(SheetPacker, ExtrudesEveryEdgeIntoThePadding) {
    // A 3 x 2 frame with a distinct colour per pixel.
    Pixmap p(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) p.at(x, y) = 0xFF000000u | uint32_t(y * 3 + x + 1);
    const SheetImage sheet = packSheet("t", {{"a.png", p}});
    const PlacedFrame& f = sheet.frames[0];
    // Walks the frame plus its padding ring. The expected colour is the nearest frame pixel, found
    // by clamping, so a padding corner must repeat the frame's corner pixel; dx = dy =
    // -kSheetPadding clamps to (0, 0), value 0xFF000001.
    for (int dy = -kSheetPadding; dy < 2 + kSheetPadding; ++dy)
        for (int dx = -kSheetPadding; dx < 3 + kSheetPadding; ++dx) {
            const int sx = std::clamp(dx, 0, 2), sy = std::clamp(dy, 0, 1);
            EXPECT_EQ(sheet.pixels.at(f.x + dx, f.y + dy), p.at(sx, sy)) << dx << "," << dy;
        }
}

TEST(SheetPacker, RefusesRepeatedNamesAndOverflow) {
    // A repeated name is refused even when the two pixmaps differ in size.
    EXPECT_THROW(packSheet("t", {{"a.png", solid(4, 4, 0)}, {"a.png", solid(2, 2, 0)}}), BuildError);
    // One frame wider than the largest texture once padded.
    EXPECT_THROW(packSheet("t", {{"wide.png", solid(kMaxSheetSide - 1, 4, 0)}}), BuildError);
    // Exactly the largest texture with its padding fits.
    EXPECT_NO_THROW(packSheet("t", {{"edge.png", solid(kMaxSheetSide - 2 * kSheetPadding, 8, 0)}}));
}

TEST(SheetPacker, FrameListIsLayoutTwoInPixels) {
    // The third argument gives one anchor per frame, here 0.25, 0 for a.png.
    SheetImage sheet = packSheet("t", {{"a.png", solid(10, 6, 0xFFFFFFFFu)}}, {ArtAnchor{0.25, 0}});
    std::string error;
    const std::string xml = frameListXML(sheet, "t.png");
    std::optional<Value> list = PropertyList::parse(xml.data(), xml.size(), &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ((*list)["metadata"]["format"].intValue(), 2);
    EXPECT_EQ((*list)["metadata"]["textureFileName"].asString(), "t.png");
    EXPECT_EQ((*list)["metadata"]["size"].asString(),
              "{" + std::to_string(sheet.pixels.width) + "," + std::to_string(sheet.pixels.height) + "}");
    const Value& a = (*list)["frames"]["a.png"];
    // The frame is {{x,y},{w,h}} in texture pixels; a lone 10 x 6 frame is expected at 2,2.
    EXPECT_EQ(a["frame"].asString(), "{{2,2},{10,6}}");
    EXPECT_FALSE(a["rotated"].boolValue());
    EXPECT_EQ(a["sourceSize"].asString(), "{10,6}");
    EXPECT_EQ(a["anchor"].asString(), "{0.25,0}");
}

TEST(SheetPacker, DrawingsRoundUpToWholePixelsPerScale) {
    // Points times scale, rounded up: 7.5 gives 8 and 0.1 gives 1, so a drawing that isn't empty
    // never shrinks to zero pixels.
    EXPECT_EQ(pixelLength(24, 1), 24);
    EXPECT_EQ(pixelLength(24, 2), 48);
    EXPECT_EQ(pixelLength(7.5, 1), 8);
    EXPECT_EQ(pixelLength(0.1, 1), 1);
    int calls = 0;
    // 3 x 2 points at scale 2 make a 6 x 4 pixmap; the callback runs once and gets the scale.
    const Pixmap p = drawPixmap(3, 2, 2, [&](cairo_t* cr, double scale) {
        ++calls;
        EXPECT_EQ(scale, 2);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 1, 1);  // one point = 2 x 2 pixels
        cairo_fill(cr);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.width, 6);
    EXPECT_EQ(p.height, 4);
    EXPECT_EQ(p.at(1, 1), 0xFFFF0000u);
    // Pixel (1,1) lies in the 2 x 2 red block, and (2,1) lies outside it, so an unpainted pixel
    // stays 0.
    EXPECT_EQ(p.at(2, 1), 0u);
    // The zero width must throw before the null callback could be called.
    EXPECT_THROW(drawPixmap(0, 5, 1, nullptr), BuildError);
}

namespace {
// Paints the whole surface one colour, whatever the scale.
void fill(cairo_t* cr, double) {
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
}
// shared.png also appears in secondList, so registering both sheets puts one frame name in two
// sheets.
std::vector<ArtFrame> firstList() { return {{"shared.png", 4, 4, {}, fill}, {"one.png", 6, 3, {}, fill}}; }
std::vector<ArtFrame> secondList() { return {{"shared.png", 4, 4, {}, fill}}; }
}  // namespace

TEST(SheetPacker, AFrameNameInTwoSheetsFailsTheBuild) {
    // The registry is shared by the whole process, so sheets added here remain for the rest of the
    // run. sheetB is added only after the first build, so that build succeeds.
    ArtRegistry& registry = ArtRegistry::shared();
    registry.addFrames("sheetA", firstList);
    {
        TempDir out;
        const std::vector<std::string> written = buildArt(out.path());
        // At -hd, scale 2 makes shared.png 8 x 8 and one.png 12 x 6; the taller frame is placed
        // first and one.png follows at x 14.
        EXPECT_EQ(written.size(), 4u);  // plain and -hd texture and list
        std::optional<Value> hd = PropertyList::readFile(out.file("sheetA-hd.plist"));
        ASSERT_TRUE(hd);
        EXPECT_EQ((*hd)["frames"]["one.png"]["frame"].asString(), "{{14,2},{12,6}}");  // after the taller 8 x 8 frame
    }
    registry.addFrames("sheetB", secondList);
    TempDir out;
    try {
        buildArt(out.path());
        ADD_FAILURE() << "no error";
    } catch (const BuildError& e) {
        EXPECT_NE(std::string(e.what()).find("the frame shared.png is in two sheets"), std::string::npos) << e.what();
    }
}
