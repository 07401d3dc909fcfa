/*
 * Tests for CCStatsDisplay: the built-in digit image chosen for each device, an image that cannot
 * be decoded, the director drawing its statistics when the bundle holds no digit image, the label
 * refresh cadence, the draw-count reset, label placement, and the rebuild on a switch to retina.
 * SetUp points the app bundle at an empty temporary directory, purges the file-path cache,
 * attaches the director to the test view and makes a fresh display. TearDown restores the scale
 * factor and the clock. The other tests change those globals through the retina switch and the
 * manual clock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCDirectorSDL.h"
#include "CCFileUtils.h"
#include "CCImage.h"
#include "CCLabelAtlas.h"
#include "CCStatsDisplay.h"
#include "Clock.h"
#include "FileIO.h"
#include "Log.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// A digit image of w x h pixels with cells of w / 256 * 12: the "." cell
// red, the "0" cell green, the others blue; transparent beyond the twelve.
std::vector<uint8_t> digitImage(uint32_t w, uint32_t h) {
    // The division comes first: 256 gives a cell of 12 and 512 gives 24. At 256, red fills x 0..11
    // and green x 24..35, and everything from x 144 on is clear.
    const uint32_t cell = w / 256 * 12;
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = x / cell;
            if (c >= 12)
                px.insert(px.end(), {0, 0, 0, 0});
            else if (c == 0)
                px.insert(px.end(), {255, 0, 0, 255});
            else if (c == 2)
                px.insert(px.end(), {0, 255, 0, 255});
            else
                px.insert(px.end(), {0, 0, 255, 255});
        }
    return px;
}

class StatsDisplayTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        AppPaths::setBundleDirectory(bundle.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        stats = makeRef<CCStatsDisplay>();
    }
    void TearDown() override {
        ccSharedScaleFactor = 1.0f;
        Clock::reset();
        TextureGLTest::TearDown();
    }
    // The test digit images as PNG bytes: standard, and high resolution.
    Bytes testImage(bool hd) {
        const uint32_t w = hd ? 512 : 256, h = hd ? 64 : 32;
        const std::string path = bundle.file(hd ? "digits-hd.png" : "digits.png");
        EXPECT_TRUE(writeTestPNG(path, w, h, PNG_FORMAT_RGBA, digitImage(w, h)));
        // If the file cannot be read back, this gives empty bytes, and the label build then fails
        // to decode them.
        return readFileBytes(path).value_or(Bytes{});
    }
    // This case's own labels over the test image; the director's built-in
    // digits leave the cache first, since a texture is cached by its key.
    void buildFromTestImage(bool hd = false) {
        // The texture cache returns whatever is already stored under this key, so without this
        // removal the labels would use the director's built-in digits.
        CCTextureCache::sharedTextureCache()->removeTextureForKey(kCCStatsTextureKey);
        const Bytes png = testImage(hd);
        stats->createStatsLabel(png.data(), png.size());
    }

    TempDir bundle;
    Ref<CCStatsDisplay> stats;
};

TEST_F(StatsDisplayTest, TheBuiltInImageFollowsTheRunningDevice) {
    struct {
        int64_t device;
        const unsigned char* data;
        uint32_t width;
    } cases[] = {{kCCDevicePhone, cc_fps_images_png, 256},       {kCCDevicePhoneRetina, cc_fps_images_hd_png, 512},
                 {kCCDevicePhoneTall, cc_fps_images_png, 256},   {kCCDevicePhoneTallRetina, cc_fps_images_hd_png, 512},
                 {kCCDevicePad, cc_fps_images_png, 256},         {kCCDevicePadRetina, cc_fps_images_ipadhd_png, 512},
                 {kCCDeviceOther, cc_fps_images_png, 256}};
    // Each device gets one of the embedded PNGs. Its height is an eighth of its width: 32 for 256
    // and 64 for 512.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const unsigned char* data = nullptr;
        size_t length = 0;
        ccStatsImageForDevice(c.device, &data, &length);
        EXPECT_EQ(data, c.data);
        Ref<CCImage> image = CCImage::imageWithData(data, length);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.width / 8);
    }
    // The tablet's high-resolution image is the same bytes as the phone's.
    EXPECT_EQ(cc_fps_images_ipadhd_len, cc_fps_images_hd_len);
    EXPECT_EQ(std::memcmp(cc_fps_images_ipadhd_png, cc_fps_images_hd_png, cc_fps_images_hd_len), 0);
}

TEST_F(StatsDisplayTest, AnUndecodableImageShowsNothingButTheCountStillResets) {
    LogCapture log;
    const unsigned char garbage[] = {1, 2, 3, 4};
    // Four stray bytes are not an image, so no labels are built and the failure is logged.
    stats->createStatsLabel(garbage, sizeof garbage);
    EXPECT_TRUE(log.contains("scenegraph: The statistics' digit image could not be decoded"));
    EXPECT_EQ(stats->FPSLabel(), nullptr);
    ccDrawCallCount = 9;
    // Even with no labels, showStats still resets the draw count to zero.
    EXPECT_NO_THROW(stats->showStats(1 / 60.0));
    EXPECT_EQ(ccDrawCallCount, 0u);
}

// The bundle of this fixture holds no digit images; the director's labels
// draw from the images built into the program.
TEST_F(StatsDisplayTest, TheDirectorDrawsItsDigitsWithABundleThatHasNone) {
    // An empty path means the bundle has no digit file, so any digits drawn must come from the
    // embedded image.
    ASSERT_EQ(CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions("cc_fps_images.png"), "");
    CCDirector* director = CCDirector::sharedDirector();
    ASSERT_NE(director->statsDisplay()->FPSLabel(), nullptr) << "built when the director got its view";
    EXPECT_EQ(director->statsDisplay()->FPSLabel()->texture()->pixelsWide(), 256u);
    director->setDisplayStats(true);
    glClearColor(0, 0, 0, 1);
    director->drawScene();
    // "00.0" along the bottom-left corner: white glyphs on black, nothing
    // to their right.
    const std::vector<unsigned char> pixels = view->readPixels();
    // The index assumes 64 RGBA pixels per row with rows from the top. A pixel counts as bright
    // when its red byte is over 128.
    auto brightIn = [&](int x0, int x1, int y0, int y1) {  // rows from the top
        int bright = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixels[(size_t(y) * 64 + size_t(x)) * 4] > 128) ++bright;
        return bright;
    };
    // The bottom 16 rows hold "00.0" in four 12-pixel glyphs, x 0..48. Columns 50..64 must stay
    // dark.
    EXPECT_GT(brightIn(0, 12, 48 - 16, 48), 10) << "the first 0";
    EXPECT_GT(brightIn(36, 48, 48 - 16, 48), 10) << "the last 0";
    EXPECT_EQ(brightIn(50, 64, 48 - 16, 48), 0);
    director->setDisplayStats(false);
}

TEST_F(StatsDisplayTest, LabelsRefreshEverySeventhFrameAt60WithThatFramesDrawCount) {
    buildFromTestImage();
    ASSERT_NE(stats->FPSLabel(), nullptr);
    EXPECT_EQ(stats->FPSLabel()->string(), "00.0");
    EXPECT_EQ(stats->SPFLabel()->string(), "0.000");
    EXPECT_EQ(stats->drawsLabel()->string(), "000");
    EXPECT_EQ(stats->drawsLabel()->position().y, 34);
    EXPECT_EQ(stats->SPFLabel()->position().y, 17);
    EXPECT_EQ(stats->FPSLabel()->position().y, 0);
    EXPECT_EQ(stats->FPSLabel()->itemWidth(), 12u);

    // With the clock manual, each frame takes exactly 0.004 s, and the draw count is set to the
    // frame number before showStats.
    Clock::setManual();
    for (int frame = 1; frame <= 14; ++frame) {
        SCOPED_TRACE(frame);
        double start = Clock::now();
        Clock::advance(0.004);
        ccDrawCallCount = unsigned(frame);  // the scene's draws of this frame
        stats->showStats(1 / 60.0);
        // showStats resets the count after the labels draw, so the next frame starts from zero.
        EXPECT_EQ(ccDrawCallCount, 0u) << "the labels' own draws are not counted";
        // The elapsed time comes back in single precision, which is why the expected value goes
        // through float.
        EXPECT_DOUBLE_EQ(stats->calculateMPF(start), double(float(0.004)));
        // In this run the strings change only on frames 7 and 14. They show that frame's draw
        // count right-aligned to four places, 60.0 for the 1/60 interval and the 0.004 s frame
        // time.
        if (frame == 7) {
            EXPECT_EQ(stats->drawsLabel()->string(), "   7");
            EXPECT_EQ(stats->FPSLabel()->string(), "60.0");
            EXPECT_EQ(stats->SPFLabel()->string(), "0.004");
        } else if (frame < 7) {
            EXPECT_EQ(stats->drawsLabel()->string(), "000");
        } else if (frame < 14) {
            EXPECT_EQ(stats->drawsLabel()->string(), "   7");
        } else {
            EXPECT_EQ(stats->drawsLabel()->string(), "  14");
        }
    }
}

TEST_F(StatsDisplayTest, LabelsDrawInTheBottomLeftCorner) {
    buildFromTestImage();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    stats->showStats(0);
    // The frame-rate label "00.0" along the bottom, under the others.
    auto pixel = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return ccc3(p[0], p[1], p[2]);
    };
    // With 12-pixel glyphs, x 6 and 18 are the centres of the two "0" glyphs (green cell) and x 30
    // is the "." (red cell). x 60 lies past the fourth glyph, which ends at 48.
    EXPECT_EQ(pixel(6, 8), ccc3(0, 255, 0));
    EXPECT_EQ(pixel(12 + 6, 8), ccc3(0, 255, 0));
    EXPECT_EQ(pixel(24 + 6, 8), ccc3(255, 0, 0));
    EXPECT_EQ(pixel(60, 8), ccc3(0, 0, 0));
}

TEST_F(StatsDisplayTest, TheRetinaSwitchRebuildsTheLabelsFromTheHighResolutionImage) {
    auto* director = static_cast<CCDirectorSDL*>(CCDirector::sharedDirector());
    // When the director got its view it built the standard 256-wide digits as RGBA4444, and it
    // restored the default pixel format afterwards.
    Ref<CCTexture2D> standard = CCTextureCache::sharedTextureCache()->textureForKey(kCCStatsTextureKey);
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->pixelsWide(), 256u);
    EXPECT_EQ(standard->pixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_NE(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA4444) << "format restored";

    // The switch makes the running device a tall retina phone. The texture under the stats key is
    // replaced by the 512-wide image and the labels use it.
    ASSERT_TRUE(director->enableRetinaDisplay(true));
    ASSERT_EQ(CCConfiguration::sharedConfiguration()->runningDevice(), kCCDevicePhoneTallRetina);
    Ref<CCTexture2D> hd = CCTextureCache::sharedTextureCache()->textureForKey(kCCStatsTextureKey);
    ASSERT_TRUE(hd);
    EXPECT_NE(hd, standard) << "the old texture left the cache";
    EXPECT_EQ(hd->pixelsWide(), 512u);
    CCLabelAtlas* fps = director->statsDisplay()->FPSLabel();
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->texture(), hd.get());
    // There are still four glyphs of 12 points, even though the texture is twice as wide in
    // pixels.
    EXPECT_EQ(fps->contentSize().width, 4 * 12);
    // This switches retina off again so that later tests start on the standard device.
    director->enableRetinaDisplay(false);
}

}  // namespace
