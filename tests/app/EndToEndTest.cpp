// Runs the built program headless and checks what it draws.
#include <gtest/gtest.h>

#include "CCImage.h"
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
    auto r = runCommand({VM_PROGRAM, "--frames", "120", "--fixed-step", "--documents", dir.path(),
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
