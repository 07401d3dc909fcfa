// The "graphics" test scene drawn headless: background over its sky, the
// message frame, the waving flag and the sparks, all visible at frame 120.
#include <gtest/gtest.h>

#include "CCImage.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb at(const CCImage& image, uint32_t x, uint32_t yFromTop) {
    const uint8_t* p = &image.pixels()[(size_t(yFromTop) * image.width() + x) * 4];
    return Rgb{p[0], p[1], p[2]};
}

// Number of pixels in the box (screenshot pixels, from the top left) that
// satisfy the test.
template <class Test>
int countIn(const CCImage& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Test test) {
    int n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) n += test(at(image, x, y)) ? 1 : 0;
    return n;
}

TEST(GraphicsScene, EveryEngineNodeIsVisibleAtFrame120) {
    TempDir dir;
    const std::string shot = dir.file("graphics.png");
    CommandResult r = runCommand({VM_PROGRAM, "--scene", "graphics", "--frames", "120", "--fixed-step",
                                  "--documents", dir.path(), "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 1136u);

    // The sky: the Wood background's clear colour above every strip (RGB565).
    const Rgb sky = at(*image, 20, 10);
    EXPECT_NEAR(sky.r, 136, 8);
    EXPECT_NEAR(sky.g, 196, 8);
    EXPECT_NEAR(sky.b, 236, 8);
    // Strips: green hills and forest along the bottom.
    EXPECT_GT(countIn(*image, 0, 560, 1136, 640, [](Rgb p) { return p.g > p.r + 20 && p.g > p.b; }), 20000);
    // The message frame (200 x 50 points around (284, 250)): dark blue inside.
    const Rgb inside = at(*image, 470, 170);
    EXPECT_GT(inside.b, inside.r + 20);
    EXPECT_LT(inside.g, 120);
    // The flag on its pole at (120, 120) points, 60 x 90 scaled: the cloth's
    // black and white squares right of the pole near the top.
    EXPECT_GT(countIn(*image, 240, 224, 300, 284, [](Rgb p) { return p.r < 60 && p.g < 60 && p.b < 60; }), 500);
    EXPECT_GT(countIn(*image, 240, 224, 300, 284, [](Rgb p) { return p.r > 220 && p.g > 220 && p.b > 210; }), 400);
    // Sparks: warm orange specks over the cool scenery right of the middle.
    EXPECT_GT(countIn(*image, 500, 160, 1000, 460,
                      [](Rgb p) { return p.r > 140 && p.r > p.b + 50 && p.g > 90 && p.r >= p.g; }),
              100);
}

}  // namespace
