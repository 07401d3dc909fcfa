// The splash on each device: the start images on black at frame 1, the fade
// through white at its middle, and the game scene once it is over.
#include <gtest/gtest.h>

#include <array>

#include "CCImage.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Runs the program once per device with an input script that saves screenshots at frames 1, 13,
// 14, 15 and 60, then checks pixels read from those PNGs. The expected centre colours come from
// splash.plist, so the test follows that file's values rather than fixed numbers. Frame 1 must
// show black at the corner and the recorded colours at each device's two sample points. One of
// frames 13 to 15 must be white at all nine samples. Frame 60 must differ from both.
struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const CCImage& image, uint32_t x, uint32_t yFromTop) {
    const auto& p = image.pixels();
    // Four bytes a pixel, rows counted from the top: on an image 1136 wide, (555, 289) starts at
    // byte (289 * 1136 + 555) * 4 = 1315436.
    size_t i = (size_t(yFromTop) * image.width() + x) * 4;
    return Rgb{p[i], p[i + 1], p[i + 2]};
}

// The frame is RGB565: allow its rounding.
bool near(Rgb got, Rgb want) {
    // Each channel may miss by up to 8: 200 against 207 passes, 200 against 209 fails.
    return std::abs(got.r - want.r) <= 8 && std::abs(got.g - want.g) <= 8 && std::abs(got.b - want.b) <= 8;
}

Rgb recordedColour(const Value& list, const char* key) {
    // The key holds an array of three integers: red, green, blue.
    const Value& c = list[key];
    return Rgb{int(c[0].intValue()), int(c[1].intValue()), int(c[2].intValue())};
}

// Nine samples over the frame, all channels at least 225.
bool allWhite(const CCImage& image) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            // The samples sit at the quarter points: on a 1136 by 640 frame, columns 284, 568 and
            // 852 and rows 160, 320 and 480.
            Rgb p = pixelAt(image, image.width() * i / 4, image.height() * j / 4);
            if (p.r < 225 || p.g < 225 || p.b < 225) return false;
        }
    return true;
}

TEST(Splash, StartImagesThenFadeThroughWhiteOnEveryDevice) {
    std::optional<Value> colours = PropertyList::readFile(std::string(VM_CONTENT_DIR) + "/splash.plist");
    ASSERT_TRUE(colours);
    const Rgb puzzle = recordedColour(*colours, "puzzleCenterColor");
    const Rgb text = recordedColour(*colours, "textCenterColor");
    struct Device {
        const char* name;
        uint32_t puzzleX, puzzleY, textX, textY;  // pixels from the top-left corner
    };
    const Device devices[] = {
        {"iphone5", 555, 289, 569, 519},
        {"iphone4", 467, 289, 481, 519},
        {"ipad", 522, 341, 512, 567},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        std::string script;
        // Frames 13 to 15 bracket the fade's middle, and any one of them being white is enough, so
        // a one-frame shift in timing still passes.
        for (int frame : {1, 13, 14, 15, 60})
            script += std::to_string(frame) + " screenshot " + dir.file("f" + std::to_string(frame) + ".png") + "\n";
        writeText(dir.file("script.txt"), script);
        auto r = runCommand({VM_PROGRAM, "--device", d.name, "--frames", "60", "--fixed-step", "--documents",
                             dir.path(), "--input", dir.file("script.txt")});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto shot = [&](int frame) {
            // EXPECT rather than ASSERT lets the lambda return a null image while the failure is
            // still recorded; the callers that need the image assert on it.
            Ref<CCImage> image = CCImage::imageWithContentsOfFile(dir.file("f" + std::to_string(frame) + ".png"));
            EXPECT_TRUE(image);
            return image;
        };

        Ref<CCImage> first = shot(1);
        ASSERT_TRUE(first);
        EXPECT_TRUE(near(pixelAt(*first, 2, 2), {0, 0, 0})) << "black around the images";
        EXPECT_TRUE(near(pixelAt(*first, d.puzzleX, d.puzzleY), puzzle)) << "puzzle centre";
        EXPECT_TRUE(near(pixelAt(*first, d.textX, d.textY), text)) << "text centre";

        bool whiteAtMiddle = false;
        for (int frame : {13, 14, 15})
            if (Ref<CCImage> image = shot(frame)) whiteAtMiddle = whiteAtMiddle || allWhite(*image);
        EXPECT_TRUE(whiteAtMiddle) << "white at the middle of the fade";

        Ref<CCImage> last = shot(60);
        ASSERT_TRUE(last);
        EXPECT_FALSE(allWhite(*last));
        EXPECT_FALSE(near(pixelAt(*last, d.puzzleX, d.puzzleY), puzzle));
        EXPECT_FALSE(near(pixelAt(*last, d.textX, d.textY), text));
    }
}

}  // namespace
