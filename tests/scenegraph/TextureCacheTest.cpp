/*
 * Exercises the shared CCTextureCache against a temporary bundle folder set up as a retina phone
 * with the -hd suffix, so plain names resolve to their -hd files. Tests cover synchronous loads
 * and their keys, removal rules, textures built from decoded CCImages, PVR files found under an
 * upper-case extension, asynchronous loads that answer through MainThreadQueue, and the debug
 * dump. SetUp runs the base fixture first and sets the device, scale factor and search order
 * before any file is looked up; TearDown puts the global scale factor back to 1.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AppPaths.h"
#include "Assert.h"
#include "CCFileUtils.h"
#include "CCImage.h"
#include "CCTextureCache.h"
#include "DeviceProfile.h"
#include "Log.h"
#include "TaskQueue.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// A retina phone with a bundle folder holding bike.png (4 x 4) and its -hd
// variant (8 x 8).
class TextureCacheTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        AppPaths::setBundleDirectory(bundle.path());
        DeviceProfile::setCurrent("iphone4");
        ccSharedScaleFactor = 2;
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        // Rebuilt after the device and scale factor are set; the -hd suffix follows before any
        // image is asked for.
        fu->buildSearchResolutionsOrder();
        fu->setiPhoneRetinaDisplaySuffix("-hd");
        // The sizes 4 and 8 let a test tell which file was loaded; broken.png has a PNG name but
        // text content.
        ASSERT_TRUE(writeSolidPNG(bundle.file("bike.png"), 4, 4, 255, 0, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("bike-hd.png"), 8, 8, 255, 0, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("wheel.png"), 2, 2, 0, 0, 255, 128));
        writeText(bundle.file("broken.png"), "not a png");
    }
    void TearDown() override {
        TextureGLTest::TearDown();
        // Reset after the base TearDown so later tests start at scale 1.
        ccSharedScaleFactor = 1;
    }

    // Runs main-thread work until the condition holds; 30 s without it is a
    // failure.
    static bool drainUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            MainThreadQueue::shared().drain();
            // done() is checked again after draining, so a met condition ends the wait without
            // sleeping.
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last check decides the result, so a condition met on the final pass still counts.
        return done();
    }

    TempDir bundle;
};

TEST_F(TextureCacheTest, OneTextureServesANameAndItsDeviceVariant) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    EXPECT_FALSE(cache->textureForKey("bike.png")) << "nothing is loaded by asking";
    Ref<CCTexture2D> bike = cache->addImage("bike.png");
    ASSERT_TRUE(bike);
    EXPECT_EQ(bike->pixelsWide(), 8u) << "the -hd file is loaded";
    EXPECT_EQ(bike->resolutionType(), kCCResolutioniPhoneRetinaDisplay);
    // The -hd name maps to the same entry as the plain name.
    EXPECT_EQ(cache->addImage("bike-hd.png"), bike);
    EXPECT_EQ(cache->textureForKey("bike.png"), bike);
    // Answered from the dictionary, not from the file.
    std::filesystem::remove(bundle.file("bike-hd.png"));
    std::filesystem::remove(bundle.file("bike.png"));
    EXPECT_EQ(cache->addImage("bike.png"), bike);

    // A missing file and one that fails to decode both return null and leave no entry.
    for (const char* name : {"missing.png", "broken.png"}) {
        EXPECT_FALSE(cache->addImage(name)) << name;
        EXPECT_FALSE(cache->textureForKey(name)) << name;
    }
    // Collects log lines from here on, so the assertion messages below can be checked.
    LogCapture log;
    EXPECT_THROW(cache->addImage(""), AssertionError);
    EXPECT_TRUE(log.contains("TextureCache: fileimage MUST not be nil"));
    // The cache is a singleton; constructing a second one raises.
    EXPECT_THROW(makeRef<CCTextureCache>(), AssertionError);
    EXPECT_TRUE(log.contains("Attempted to allocate a second instance of a singleton."));
}

TEST_F(TextureCacheTest, RemovalKeepsWhatOthersHold) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    Ref<CCTexture2D> held = cache->addImage("bike.png");
    ASSERT_TRUE(held);
    ASSERT_TRUE(cache->addImage("wheel.png"));
    // The test's Ref keeps bike.png in use, while the wheel.png texture was not kept, so only
    // wheel.png is dropped.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("bike.png"), held);
    EXPECT_FALSE(cache->textureForKey("wheel.png"));

    cache->removeTexture(held.get());
    EXPECT_FALSE(cache->textureForKey("bike.png"));
    // Removing nullptr is accepted without raising.
    cache->removeTexture(nullptr);
    ASSERT_TRUE(cache->addImage("wheel.png"));
    cache->removeTextureForKey("wheel.png");
    EXPECT_FALSE(cache->textureForKey("wheel.png"));
    ASSERT_TRUE(cache->addImage("wheel.png"));
    cache->removeAllTextures();
    EXPECT_FALSE(cache->textureForKey("wheel.png"));
}

TEST_F(TextureCacheTest, DecodedImagesAreStoredOnlyUnderAKey) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(bundle.file("wheel.png"));
    ASSERT_TRUE(image);
    // An empty key stores nothing, so each call builds a new texture, as the inequality below
    // shows.
    Ref<CCTexture2D> a = cache->addCGImage(image.get(), "");
    Ref<CCTexture2D> b = cache->addCGImage(image.get(), "");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    Ref<CCTexture2D> keyed = cache->addCGImage(image.get(), "wheel-key");
    // A non-empty key is looked up first, so the second call returns the stored texture.
    EXPECT_EQ(cache->addCGImage(image.get(), "wheel-key"), keyed);
    EXPECT_EQ(cache->textureForKey("wheel-key"), keyed);
    EXPECT_THROW(cache->addCGImage(nullptr, "x"), AssertionError);
}

TEST_F(TextureCacheTest, UpperCasePVRNamesTakeThePVRPath) {
    // A 2 x 2 RGBA8888 version 2 file, wrapped as CCZ.
    Bytes pvr(52 + 16, 0x7F);
    // Each pair is a byte offset and a little-endian 32-bit value: header length 52, height and
    // width 2, format code 0x12, data length 16 and the alpha mask; the 16 bytes of 0x7F after the
    // 52-byte header are the 2 x 2 x 4 bytes of level data.
    const uint32_t fields[][2] = {{0, 52}, {4, 2}, {8, 2}, {16, 0x12}, {20, 16}, {40, 0xFF}};
    for (auto [at, v] : fields)
        for (int i = 0; i < 4; ++i) pvr[at + i] = uint8_t(v >> (8 * i));
    std::memcpy(&pvr[44], "PVR!", 4);
    uLongf packed = compressBound(pvr.size());
    // A 16-byte CCZ header, then the zlib stream written from offset 16.
    Bytes ccz(16 + packed, 0);
    ASSERT_EQ(compress(&ccz[16], &packed, pvr.data(), pvr.size()), Z_OK);
    ccz.resize(16 + packed);
    std::memcpy(&ccz[0], "CCZ!", 4);
    // The unpacked length is big-endian in bytes 12 to 15; at 52 + 16 = 68 bytes only the last
    // byte is non-zero.
    ccz[15] = uint8_t(pvr.size());
    writeBytes(bundle.file("TRACK.PVR.CCZ"), ccz);

    // The upper-case extension still reaches the PVR loader.
    Ref<CCTexture2D> t = CCTextureCache::sharedTextureCache()->addImage("TRACK.PVR.CCZ");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelsWide(), 2u);
    EXPECT_EQ(t->maxS(), 1.f) << "made from the PVR file";
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("TRACK.PVR.CCZ"), t);
}

// Target for the selector form of addImageAsync: counts calls and keeps the object passed, which
// the cast turns into null when the load failed or the object is not a CCTexture2D.
struct Receiver : Object {
    int calls = 0;
    Ref<CCTexture2D> texture;
    void loaded(Object* t) {
        ++calls;
        texture = dynamic_cast<CCTexture2D*>(t);
    }
};

TEST_F(TextureCacheTest, AsynchronousLoadsAnswerOnTheMainThreadAlsoWhenTheyFail) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    // Every callback's thread is compared against this id.
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Answer {
        bool called = false;
        Ref<CCTexture2D> texture;
        std::thread::id thread;
    };
    // The callbacks capture these answers by reference; drainUntil runs them before this function
    // returns.
    Answer answers[3];
    const char* names[3] = {"bike.png", "missing.png", "broken.png"};
    for (int i = 0; i < 3; ++i)
        cache->addImageAsync(names[i], [&answers, i](CCTexture2D* t) {
            answers[i] = Answer{true, t, std::this_thread::get_id()};
        });
    EXPECT_FALSE(answers[0].called) << "no answer before the main thread runs its queue";
    // ASSERT, so textures are not read if any callback failed to run within 30 s.
    ASSERT_TRUE(drainUntil([&] { return answers[0].called && answers[1].called && answers[2].called; }));
    for (const Answer& a : answers) EXPECT_EQ(a.thread, mainThread);
    ASSERT_TRUE(answers[0].texture);
    // The asynchronous path also picks the 8-pixel -hd file and stores the texture under the plain
    // name.
    EXPECT_EQ(answers[0].texture->pixelsWide(), 8u);
    EXPECT_EQ(cache->textureForKey("bike.png"), answers[0].texture);
    EXPECT_FALSE(answers[1].texture);
    EXPECT_FALSE(answers[2].texture);

    // A stored texture is handed over at once, to a target's method too.
    Ref<Receiver> receiver = makeRef<Receiver>();
    // bike-hd.png maps to the texture loaded above, so the selector runs inside this call and
    // calls is 1 without draining.
    cache->addImageAsync("bike-hd.png", receiver.get(), callfuncO_selector(Receiver::loaded));
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->texture, answers[0].texture);
    // A missing file goes through the queue; its null answer arrives only after draining.
    cache->addImageAsync("missing.png", receiver.get(), callfuncO_selector(Receiver::loaded));
    ASSERT_TRUE(drainUntil([&] { return receiver->calls == 2; }));
    EXPECT_FALSE(receiver->texture);
    // A null target raises.
    EXPECT_THROW(cache->addImageAsync("bike.png", nullptr, callfuncO_selector(Receiver::loaded)), AssertionError);
}

TEST_F(TextureCacheTest, ReportsItsTexturesAndTheirMemory) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    Ref<CCTexture2D> bike = cache->addImage("bike.png");
    ASSERT_TRUE(bike);
    LogCapture log;
    cache->dumpCachedTextureInfo();
    // rc=2 while both the cache and this test's Ref hold the texture; 8 x 8 texels at 32 bpp are
    // 256 bytes, under one KB, hence 0 KB.
    const std::string line = stringWithFormat("scenegraph: \"bike.png\"\trc=2\tid=%u\t8 x 8\t@ 32 bpp =>\t0 KB", bike->name());
    // On failure, shows the first captured line to compare with.
    EXPECT_TRUE(log.contains(line)) << (log.lines().empty() ? "" : log.lines()[0]);
    // The summary counts the single stored texture.
    EXPECT_TRUE(log.contains("scenegraph: CCTextureCache dumpDebugInfo:\t1 textures,\tfor 0 KB (0.00 MB)"));
    EXPECT_NE(cache->description().find("| num of textures =  1 | keys: "), std::string::npos);
}

}  // namespace
