#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLabelAtlas.h"
#include "CCStatsDisplay.h"
#include "Clock.h"
#include "Log.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// A digit image of w x h pixels with cells of w / 256 * 12: the "." cell
// red, the "0" cell green, the others blue; transparent beyond the twelve.
std::vector<uint8_t> digitImage(uint32_t w, uint32_t h) {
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
    void writeImages() {
        ASSERT_TRUE(writeTestPNG(bundle.file(kCCStatsImageFile), 256, 32, PNG_FORMAT_RGBA, digitImage(256, 32)));
        ASSERT_TRUE(writeTestPNG(bundle.file(kCCStatsImageFileHD), 512, 64, PNG_FORMAT_RGBA, digitImage(512, 64)));
    }

    TempDir bundle;
    Ref<CCStatsDisplay> stats;
};

TEST_F(StatsDisplayTest, ImageFollowsTheRunningDevice) {
    struct {
        int64_t device;
        const char* file;
    } cases[] = {{kCCDevicePhone, "cc_fps_images.png"},           {kCCDevicePhoneRetina, "cc_fps_images-hd.png"},
                 {kCCDevicePhoneTall, "cc_fps_images.png"},       {kCCDevicePhoneTallRetina, "cc_fps_images-hd.png"},
                 {kCCDevicePad, "cc_fps_images.png"},             {kCCDevicePadRetina, "cc_fps_images-hd.png"},
                 {kCCDeviceOther, "cc_fps_images.png"}};
    for (const auto& c : cases) EXPECT_STREQ(CCStatsDisplay::imageFileForDevice(c.device), c.file) << c.device;
}

TEST_F(StatsDisplayTest, MissingImageShowsNothingButTheCountStillResets) {
    LogCapture log;
    stats->createStatsLabel();
    EXPECT_TRUE(log.contains("scenegraph: Statistics image cc_fps_images.png could not be loaded"));
    EXPECT_EQ(stats->FPSLabel(), nullptr);
    ccDrawCallCount = 9;
    EXPECT_NO_THROW(stats->showStats(1 / 60.0));
    EXPECT_EQ(ccDrawCallCount, 0u);
}

TEST_F(StatsDisplayTest, LabelsRefreshEverySeventhFrameAt60WithThatFramesDrawCount) {
    writeImages();
    stats->createStatsLabel();
    ASSERT_NE(stats->FPSLabel(), nullptr);
    EXPECT_EQ(stats->FPSLabel()->string(), "00.0");
    EXPECT_EQ(stats->SPFLabel()->string(), "0.000");
    EXPECT_EQ(stats->drawsLabel()->string(), "000");
    EXPECT_EQ(stats->drawsLabel()->position().y, 34);
    EXPECT_EQ(stats->SPFLabel()->position().y, 17);
    EXPECT_EQ(stats->FPSLabel()->position().y, 0);
    EXPECT_EQ(stats->FPSLabel()->itemWidth(), 12u);

    Clock::setManual();
    for (int frame = 1; frame <= 14; ++frame) {
        SCOPED_TRACE(frame);
        double start = Clock::now();
        Clock::advance(0.004);
        ccDrawCallCount = unsigned(frame);  // the scene's draws of this frame
        stats->showStats(1 / 60.0);
        EXPECT_EQ(ccDrawCallCount, 0u) << "the labels' own draws are not counted";
        EXPECT_DOUBLE_EQ(stats->calculateMPF(start), double(float(0.004)));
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
    writeImages();
    stats->createStatsLabel();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    stats->showStats(0);
    // The frame-rate label "00.0" along the bottom, under the others.
    auto pixel = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return ccc3(p[0], p[1], p[2]);
    };
    EXPECT_EQ(pixel(6, 8), ccc3(0, 255, 0));
    EXPECT_EQ(pixel(12 + 6, 8), ccc3(0, 255, 0));
    EXPECT_EQ(pixel(24 + 6, 8), ccc3(255, 0, 0));
    EXPECT_EQ(pixel(60, 8), ccc3(0, 0, 0));
}

TEST_F(StatsDisplayTest, RebuildingTakesTheHighResolutionImageAndDropsTheOldTexture) {
    writeImages();
    stats->createStatsLabel();
    Ref<CCTexture2D> standard = CCTextureCache::sharedTextureCache()->textureForKey(kCCStatsTextureKey);
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->pixelsWide(), 256u);
    EXPECT_EQ(standard->pixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_NE(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA4444) << "format restored";

    ccSharedScaleFactor = 2.0f;
    ASSERT_EQ(CCConfiguration::sharedConfiguration()->runningDevice(), kCCDevicePhoneTallRetina);
    stats->createStatsLabel();
    Ref<CCTexture2D> hd = CCTextureCache::sharedTextureCache()->textureForKey(kCCStatsTextureKey);
    ASSERT_TRUE(hd);
    EXPECT_NE(hd, standard);
    EXPECT_EQ(hd->pixelsWide(), 512u);
    EXPECT_EQ(stats->FPSLabel()->texture(), hd.get());
    EXPECT_EQ(stats->FPSLabel()->contentSize().width, 4 * 12);
}

}  // namespace
