// Runs the LandscapeTest scene on devFlat headless and checks the frame: the
// fill inside the ground, strip 0 on the surface, the clear colour above.

#include <gtest/gtest.h>

#include "CCImage.h"
#include "TestSupport.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const CCImage& image, uint32_t x, uint32_t yFromTop) {
    const auto& p = image.pixels();
    const size_t i = (size_t(yFromTop) * image.width() + x) * 4;
    return Rgb{p[i], p[i + 1], p[i + 2]};
}

}  // namespace

TEST(LandscapeScene, DevFlatDrawsGroundStripsAndSky) {
    TempDir dir;
    const std::string shot = dir.file("flat.png");
    CommandResult r = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "LandscapeTest", "--level",
                                  "devFlat", "--fixed-step", "--frames", "240", "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("LandscapeTest: frames"), std::string::npos) << r.output;
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->height(), 640u);
    // The ground's surface is at 100 points (row 440 of 640 at 2 pixels per
    // point); strip 0 (grass) runs from 104 down to 88 points, the fill shows
    // below 40 points.
    for (uint32_t x : {200u, 560u, 1000u}) {
        const Rgb grass = pixelAt(*image, x, 444);
        EXPECT_GT(grass.g, grass.r) << "grass at x " << x;
        EXPECT_GT(grass.g, grass.b) << "grass at x " << x;
        const Rgb earth = pixelAt(*image, x, 630);
        EXPECT_GT(earth.r, earth.b + 15) << "earth at x " << x;
        const Rgb sky = pixelAt(*image, x, 160);
        EXPECT_LT(sky.r + sky.g + sky.b, 24) << "sky at x " << x;
    }
}

TEST(LandscapeScene, LevelOptionNeedsAName) {
    CommandResult r = runCommand({VM_PROGRAM, "--level"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("--level needs a level name"), std::string::npos) << r.output;
}
