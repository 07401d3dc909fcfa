// Runs the LandscapeTest scene on devFlat headless and checks the frame: the
// fill inside the ground, strip 0 on the surface, the clear colour above.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CCImage.h"
#include "TestPaths.h"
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

namespace {

// The numbers after a label in the program's output, or none.
std::vector<double> numbersAfter(const std::string& output, const std::string& label) {
    std::vector<double> out;
    const size_t at = output.find(label);
    if (at == std::string::npos) return out;
    std::istringstream in(output.substr(at + label.size(), output.find('\n', at) - at - label.size()));
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end && *end == '\0') out.push_back(v);
    }
    return out;
}

}  // namespace

// The crate falls 4 m onto the ground: its first contact meets the ground at
// -sqrt(2 x 50 x 4) = -20 m/s, it sleeps within 3 s on the outline; the
// rider turns into six bodies and five joints at frame 60 and rests within 5 s.
TEST(LandscapeScene, DevFlatCrateAndRiderPhysics) {
    CommandResult r = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "LandscapeTest", "--level",
                                  "devFlat", "--fixed-step", "--frames", "400"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // points, normal length, impact speed
    const std::vector<double> contact = numbersAfter(r.output, "LandscapeTest: crate first contact");
    ASSERT_EQ(contact.size(), 3u) << r.output;
    EXPECT_GE(contact[0], 1);
    EXPECT_NEAR(contact[1], 8, 1e-3);
    EXPECT_NEAR(contact[2], -20, 0.6);
    // frame, lowest point (the ground is at 100 points; 0.05 m is 0.4 points)
    const std::vector<double> asleep = numbersAfter(r.output, "LandscapeTest: crate asleep at frame");
    ASSERT_EQ(asleep.size(), 2u) << r.output;
    EXPECT_LE(asleep[0], 180);
    EXPECT_NEAR(asleep[1], 100, 0.4);
    // frame, bodies, joints
    const std::vector<double> rider = numbersAfter(r.output, "LandscapeTest: riderWave physics at frame");
    ASSERT_EQ(rider.size(), 3u) << r.output;
    EXPECT_EQ(rider[0], 60);
    EXPECT_EQ(rider[1], 6);
    EXPECT_EQ(rider[2], 5);
    const std::vector<double> rests = numbersAfter(r.output, "LandscapeTest: riderWave rests at frame");
    ASSERT_EQ(rests.size(), 1u) << r.output;
    EXPECT_LE(rests[0], 60 + 300);
}

// The rider waves: frames 10 and 40 show the arm in different places, and
// nothing else near it changes.
TEST(LandscapeScene, RiderWavesItsArm) {
    TempDir dir;
    std::vector<Ref<CCImage>> shots;
    for (const char* frames : {"10", "40"}) {
        const std::string shot = dir.file(std::string("wave") + frames + ".png");
        CommandResult r = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "LandscapeTest", "--level",
                                      "devFlat", "--fixed-step", "--frames", frames, "--screenshot", shot});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        shots.push_back(CCImage::imageWithContentsOfFile(shot));
        ASSERT_TRUE(shots.back());
    }
    // The rider stands at x 360 points (720 pixels); its arm reaches up to
    // about 200 points. Count the pixels that changed around it.
    int changed = 0;
    for (uint32_t y = 200; y < 360; ++y)
        for (uint32_t x = 660; x < 800; ++x) {
            const Rgb a = pixelAt(*shots[0], x, y), b = pixelAt(*shots[1], x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
        }
    EXPECT_GT(changed, 100);
}
