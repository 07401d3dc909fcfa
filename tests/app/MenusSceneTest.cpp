// The "menus" test scene drawn headless from the sample description of the
// test bundle: the button, the labels, the page dots and the banner show, and
// touches reach the buttons' handlers.
#include <gtest/gtest.h>

#include "CCImage.h"
#include "FileIO.h"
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

template <class Test>
int countIn(const CCImage& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Test test) {
    int n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) n += test(at(image, x, y)) ? 1 : 0;
    return n;
}

TEST(MenusScene, ButtonLabelsDotsAndBannerShow) {
    TempDir dir;
    const std::string shot = dir.file("menus.png");
    CommandResult r = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "menus", "--frames", "40",
                                  "--fixed-step", "--documents", dir.path(), "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 1136u);
    ASSERT_EQ(image->height(), 640u);
    auto blue = [](Rgb p) { return p.b > 150 && p.b > p.r + 60 && p.g > 100; };
    auto white = [](Rgb p) { return p.r > 220 && p.g > 220 && p.b > 220; };
    auto navy = [](Rgb p) { return p.r < 45 && p.g < 55 && p.b > 50 && p.b < 90; };

    // The background away from every widget.
    const Rgb background = at(*image, 1100, 400);
    EXPECT_NEAR(background.r, 32, 8);
    EXPECT_NEAR(background.b, 96, 8);
    // Play: 120 x 40 points centred at (284, 160): a sky-blue face with a
    // white caption in its middle.
    EXPECT_GT(countIn(*image, 460, 290, 520, 350, blue), 2000);
    EXPECT_GT(countIn(*image, 530, 300, 610, 340, white), 100);
    // The title label above it.
    EXPECT_GT(countIn(*image, 400, 150, 740, 210, white), 500);
    // The banner at rest 20 points below the top edge: 284 x 52 points
    // centred, a navy panel with its title in white.
    EXPECT_GT(countIn(*image, 800, 60, 840, 130, navy), 2000);
    EXPECT_GT(countIn(*image, 330, 50, 810, 100, white), 300);
    // Three dots 16 points apart at y 20; the current (left) one white.
    EXPECT_TRUE(white(at(*image, 568 - 32, 640 - 40)));
    const Rgb grey = at(*image, 568, 640 - 40);
    EXPECT_NEAR(grey.r, 150, 10);
    EXPECT_NEAR(grey.g, 150, 10);
}

TEST(MenusScene, TouchesAndKeysReachTheButtons) {
    TempDir dir;
    // View points from the top-left corner: the toggle sits at (284, 210).
    writeText(dir.file("input.txt"),
              "5 touch-begin 284 210\n"
              "6 touch-end 284 210\n"
              "8 dump " + dir.file("toggled.txt") + "\n"
              "10 key-down Right\n"
              "11 key-up Right\n"
              "13 dump " + dir.file("untoggled.txt") + "\n"
              "15 touch-begin 284 160\n"
              "16 touch-end 284 160\n"
              "18 dump " + dir.file("played.txt") + "\n");
    CommandResult r = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "menus", "--frames", "20",
                                  "--fixed-step", "--documents", dir.path(), "--input", dir.file("input.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string toggled = readText(dir.file("toggled.txt"));
    EXPECT_NE(toggled.find("text=\"Sound On\""), std::string::npos) << toggled;
    EXPECT_NE(toggled.find("texture=menuButtonOn"), std::string::npos) << "the toggled look";
    EXPECT_NE(readText(dir.file("untoggled.txt")).find("text=\"Sound Off\""), std::string::npos)
        << "its controller key (right, 14) toggles it back";
    EXPECT_NE(readText(dir.file("played.txt")).find("text=\"Played\""), std::string::npos);
}

}  // namespace
