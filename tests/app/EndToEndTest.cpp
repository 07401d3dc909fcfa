// Runs the built program headless and checks what it draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "CCImage.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const CCImage& image, uint32_t x, uint32_t yFromTop) {
    const auto& p = image.pixels();
    size_t i = (size_t(yFromTop) * image.width() + x) * 4;
    return Pixel{p[i], p[i + 1], p[i + 2]};
}

void expectNear(Pixel got, Pixel want, const char* where) {
    // The frame is RGB565, as on the device: allow its rounding.
    EXPECT_NEAR(got.r, want.r, 8) << where;
    EXPECT_NEAR(got.g, want.g, 8) << where;
    EXPECT_NEAR(got.b, want.b, 8) << where;
}

TEST(EndToEnd, HeadlessRunWritesTheFirstScene) {
    TempDir dir;
    std::string shot = dir.file("out.png");
    auto r = runCommand({VM_PROGRAM, "--scene", "layers", "--frames", "120", "--fixed-step", "--documents", dir.path(),
                         "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 1136u);
    ASSERT_EQ(image->height(), 640u);
    // Gradient: blue at the top, green at the bottom.
    expectNear(pixelAt(*image, 1000, 0), {0, 0, 255}, "top");
    expectNear(pixelAt(*image, 1000, 639), {0, 255, 0}, "bottom");
    Pixel middle = pixelAt(*image, 1000, 320);
    EXPECT_NEAR(middle.g, 128, 12);
    EXPECT_NEAR(middle.b, 128, 12);
    // Red, white and black squares of 64 points (128 pixels), 128 pixels
    // above the bottom edge.
    expectNear(pixelAt(*image, 192, 448), {255, 0, 0}, "red square");
    expectNear(pixelAt(*image, 448, 448), {255, 255, 255}, "white square");
    expectNear(pixelAt(*image, 704, 448), {0, 0, 0}, "black square");
    expectNear(pixelAt(*image, 192, 300), {0, 128, 128}, "above the red square");
}

// Centre, in points, of the white run on the given pixel row.
double whiteCentreOnRow(const CCImage& image, uint32_t yFromTop) {
    int first = -1, last = -1;
    for (uint32_t x = 0; x < image.width(); ++x) {
        if (pixelAt(image, x, yFromTop).r > 128) {
            if (first < 0) first = int(x);
            last = int(x);
        }
    }
    return first < 0 ? -1 : (first + last + 1) / 2.0 / 2.0;
}

TEST(EndToEnd, EasedSequenceIsWhereTheCurvesSayAtKnownFrames) {
    // The scene starts before the first frame; the sequence's first step (in
    // frame 2) applies fraction 0, and each later frame adds 1/60 s. The
    // sequence eases from x 100 to 400 in 1 s, then back to 250 in 0.5 s.
    auto easeInOut = [](double t) {
        t *= 2;
        return t < 1 ? 0.5 * t * t : 1.0 - 0.5 * (2 - t) * (2 - t);
    };
    TempDir dir;
    for (int frame : {2, 17, 32, 47, 62, 70, 77, 92, 120}) {
        std::string shot = dir.file("frame" + std::to_string(frame) + ".png");
        auto r = runCommand({VM_PROGRAM, "--scene", "actions", "--frames", std::to_string(frame), "--fixed-step",
                             "--documents", dir.path(), "--screenshot", shot});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
        ASSERT_TRUE(image);
        double elapsed = std::min(1.5, (frame - 2) / 60.0);
        double expected = elapsed <= 1.0 ? 100 + 300 * easeInOut(elapsed)
                                         : 400 - 150 * easeInOut((elapsed - 1.0) / 0.5);
        // y 160 points is pixel row 320 from the top on the iPhone 5 frame.
        EXPECT_NEAR(whiteCentreOnRow(*image, 320), expected, 0.5) << "frame " << frame;
    }
}

TEST(EndToEnd, StatisticsShowInTheCornerWhenSwitchedOn) {
    TempDir dir;
    auto whiteInCorner = [&](bool stats) {
        std::string shot = dir.file(stats ? "stats.png" : "plain.png");
        std::vector<std::string> argv{VM_PROGRAM, "--scene", "layers", "--frames", "30", "--fixed-step",
                                      "--documents", dir.path(), "--screenshot", shot};
        if (stats) argv.push_back("--stats");
        auto r = runCommand(argv);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
        if (!image) return -1;
        int white = 0;
        for (uint32_t y = 640 - 110; y < 640; ++y)
            for (uint32_t x = 0; x < 130; ++x) {
                Pixel p = pixelAt(*image, x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            }
        return white;
    };
    EXPECT_EQ(whiteInCorner(false), 0);
    EXPECT_GT(whiteInCorner(true), 200);  // three lines of digits
}

TEST(EndToEnd, TextSceneShowsEveryKindOfLabelAndAMenu) {
    TempDir dir;
    std::string shot = dir.file("text.png");
    auto r = runCommand({VM_PROGRAM, "--scene", "text", "--frames", "3", "--fixed-step", "--documents", dir.path(),
                         "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    // Rows (from the top) holding pixels of the colour in a band of rows.
    auto rowsWith = [&](uint32_t top, uint32_t bottom, auto isColour) {
        int rows = 0;
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = 0; x < image->width(); ++x)
                if (isColour(pixelAt(*image, x, y))) {
                    ++rows;
                    break;
                }
        return rows;
    };
    auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto yellow = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b < 80; };
    auto orange = [](Pixel p) { return p.r > 200 && p.g > 90 && p.g < 160 && p.b < 60; };
    // The bitmap font at 20 points comes from its "-hd" file: its capitals
    // span more than the 10 points the plain 20-pixel page would give.
    EXPECT_GT(rowsWith(40, 120, white), 24);
    EXPECT_GT(rowsWith(150, 250, yellow), 20);      // TrueType label
    EXPECT_GT(rowsWith(290, 350, white), 20);       // atlas label of digits
    EXPECT_GT(rowsWith(480, 570, white), 20);       // "Play"
    EXPECT_GT(rowsWith(480, 570, orange), 20);      // "Options"
}

TEST(EndToEnd, ScriptedTouchesActivateAMenuItem) {
    TempDir dir;
    // "Play" sits around (200, 260) points from the top-left of the view.
    writeText(dir.file("tap.txt"),
              "# tap Play\n"
              "3 touch-begin 200 260\n"
              "4 touch-end 200 260\n");
    writeText(dir.file("miss.txt"), "3 touch-begin 20 20\n4 touch-end 20 20\n");
    for (const char* script : {"tap.txt", "miss.txt"}) {
        std::string shot = dir.file(std::string(script) + ".png");
        auto r = runCommand({VM_PROGRAM, "--scene", "text", "--frames", "6", "--fixed-step", "--documents",
                             dir.path(), "--input", dir.file(script), "--screenshot", shot});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
        ASSERT_TRUE(image);
        Pixel corner = pixelAt(*image, 5, 5);
        if (std::string(script) == "tap.txt") {
            expectNear(corner, {20, 20, 120}, "tapped: dark blue");
        } else {
            expectNear(corner, {40, 40, 40}, "missed: still grey");
        }
    }
    writeText(dir.file("bad.txt"), "3 touch-begin 20\n");
    auto bad = runCommand({VM_PROGRAM, "--frames", "1", "--documents", dir.path(), "--input", dir.file("bad.txt")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.output.find("bad.txt:1"), std::string::npos) << bad.output;
}

TEST(EndToEnd, DeviceProfilesSetTheFrameSize) {
    TempDir dir;
    const struct {
        const char* device;
        uint32_t w, h;
    } cases[] = {{"iphone4", 960, 640}, {"ipad", 1024, 768}};
    for (const auto& c : cases) {
        std::string shot = dir.file(std::string(c.device) + ".png");
        auto r = runCommand({VM_PROGRAM, "--device", c.device, "--frames", "2", "--fixed-step", "--documents",
                             dir.path(), "--screenshot", shot});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
        ASSERT_TRUE(image) << c.device;
        EXPECT_EQ(image->width(), c.w) << c.device;
        EXPECT_EQ(image->height(), c.h) << c.device;
    }
}

TEST(EndToEnd, BadCommandLinesFailWithAMessage) {
    TempDir dir;
    const std::vector<std::vector<std::string>> bad = {
        {"--device", "nokia"}, {"--frames", "many"}, {"--bogus"}, {"--input", dir.file("missing.txt")},
        {"--scene", "nowhere"}, {"--exit-at-scene"}, {"--live-invite"}, {"--live-race", "T", "--live-accept"},
    };
    for (const auto& args : bad) {
        std::vector<std::string> argv{VM_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = runCommand(argv);
        EXPECT_NE(r.exitCode, 0) << args[0];
        EXPECT_NE(r.output.find("velmoratrix: "), std::string::npos) << r.output;
    }
    auto help = runCommand({VM_PROGRAM, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--screenshot"), std::string::npos);
}

}  // namespace
