#pragma once
// Helpers of the engine graphics tests: an offscreen GL view with the
// director and a fresh bundle folder, sheets and images written into it, and
// pixels read back from the window.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <string>
#include <vector>

#include "../../scenegraph/SceneTestSupport.h"
#include "../../scenegraph/TextureTestSupport.h"
#include "AppPaths.h"
#include "CCFileUtils.h"
#include "CCSpriteFrameCache.h"
#include "DeviceProfile.h"
#include "GameEngineStorage.h"
#include "PropertyList.h"
#include "Singletons.h"
#include <filesystem>
#include "ccGLStateCache.h"

// An offscreen 64 x 48 view at scale 1, the director over it, a fresh bundle
// and the named device profile (the logical screen the engine sees).
class GraphicsGLTest : public BundleGLTest {
protected:
    void SetUp() override {
        previousProfile = DeviceProfile::current();
        BundleGLTest::SetUp();
    }
    void TearDown() override {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        BundleGLTest::TearDown();
        DeviceProfile::setCurrent(previousProfile);
    }

    // Fresh singletons on the named device, drawing into the same view and
    // reading the same bundle.
    void restartOn(const std::string& device) {
        Singletons::resetAll();
        ASSERT_TRUE(DeviceProfile::setCurrent(device));
        ccSharedScaleFactor = 1;
        AppPaths::setBundleDirectory(bundle.path());
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
    }
    // The same on an iPhone 5 reading a built bundle, with saved data in the
    // documents folder and the store read afresh from there.
    void restartOnBuiltBundle(const std::string& bundleDirectory, const std::string& documents) {
        restartOn("iphone5");
        AppPaths::setBundleDirectory(bundleDirectory);
        AppPaths::setDocumentsDirectory(documents);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        GameEngineStorage::reset();
    }

    struct Frame {
        std::string name;
        int x, y, w, h;  // pixels
    };
    // NAME.png (w x h, the pixel function colours each texel) and NAME.plist
    // listing the frames (layout 2, rectangles in pixels).
    template <class PixelFn>
    void writeSheet(const std::string& name, int w, int h, const std::vector<Frame>& frames, PixelFn pixel) {
        std::vector<uint8_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::array<uint8_t, 4> c = pixel(x, y);
                px.insert(px.end(), c.begin(), c.end());
            }
        ASSERT_TRUE(writeTestPNG(bundle.file(name + ".png"), uint32_t(w), uint32_t(h), PNG_FORMAT_RGBA, px));
        writeFrameList(name, frames);
    }
    void writeFrameList(const std::string& name, const std::vector<Frame>& frames) {
        Value list;
        for (const Frame& f : frames) {
            Value entry;
            entry.set("frame", "{{" + std::to_string(f.x) + "," + std::to_string(f.y) + "},{" + std::to_string(f.w) +
                                   "," + std::to_string(f.h) + "}}");
            entry.set("offset", "{0,0}");
            entry.set("rotated", false);
            entry.set("sourceSize", "{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}");
            list.mutableDictionary()["frames"].set(f.name, entry);
        }
        if (frames.empty()) list.set("frames", Value(Value::Dictionary{}));
        list.set("metadata", Value::dictionary({{"format", 2}, {"textureFileName", name + ".png"}}));
        ASSERT_TRUE(PropertyList::writeXMLFile(bundle.file(name + ".plist"), list));
    }
    void writePlist(const std::string& file, const Value& v) {
        ASSERT_TRUE(PropertyList::writeXMLFile(bundle.file(file), v));
    }

    static std::array<uint8_t, 4> solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

    void clear(float r = 0, float g = 0, float b = 0) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The window pixel at (x, y), from the bottom-left corner.
    std::array<uint8_t, 4> pixel(int x, int y) {
        std::array<uint8_t, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    DeviceProfile previousProfile;
};

inline bool near(const std::array<uint8_t, 4>& p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
