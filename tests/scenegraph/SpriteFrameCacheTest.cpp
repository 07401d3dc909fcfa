/*
 * Tests for the shared sprite frame cache: reading one frame dictionary in each sheet layout,
 * refusing unsupported layouts and misuse, aliases, loading sheet files once, dropping unused
 * frames, and keeping point and pixel geometry in step under a scale factor. Every test works on
 * the single instance that cache() returns, and the tests load frames into it by calling
 * addSpriteFramesWithDictionary or addSpriteFramesWithFile. They read the frames back with
 * spriteFrameByName. TearDown puts ccSharedScaleFactor back to 1, because
 * FramesKeepPointsAndPixelsInStep sets this global to 2.
 */
#include <gtest/gtest.h>

#include <string>

#include "Assert.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "ccTypes.h"

namespace {

// Always the shared instance; building a second CCSpriteFrameCache fails its assertion, as
// UnsupportedLayoutsAndMissingReferencesFail checks.
CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }

// The "metadata" key is set only for a non-null value, so the default Value() gives a sheet with
// no metadata, which is read as layout 0.
Value sheet(Value frames, Value metadata = Value()) {
    Value d = Value::dictionary({{"frames", std::move(frames)}});
    if (!metadata.isNull()) d.set("metadata", std::move(metadata));
    return d;
}

void expectRect(const CGRect& r, double x, double y, double w, double h) {
    // On failure this streams the four components of the actual rect, since a CGRect may not print
    // readably by itself.
    EXPECT_EQ(r, CGRectMake(x, y, w, h)) << r.origin.x << "," << r.origin.y << "," << r.size.width << ","
                                         << r.size.height;
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void TearDown() override { ccSharedScaleFactor = 1.0f; }
};

}  // namespace

TEST_F(SpriteFrameCacheTest, ReadsEachSheetLayout) {
    // This is a layout 0 frame with plain numeric keys. The string "2" for y still reads as 2, and
    // originalWidth -64 comes back as 64.
    Value layout0Frame = Value::dictionary({{"x", 1},
                                            {"y", "2"},
                                            {"width", 30.5},
                                            {"height", 40},
                                            {"offsetX", 3},
                                            {"offsetY", -4},
                                            {"originalWidth", -64},
                                            {"originalHeight", 50}});
    // Layouts 1 and 2 share this geometry, which says rotated is true, so the two cases differ
    // only in whether that flag is honoured.
    Value geometry = Value::dictionary({{"frame", "{{10,20},{30,40}}"},
                                        {"rotated", true},
                                        {"offset", "{1,-2}"},
                                        {"sourceSize", "{32,48}"}});
    struct Case {
        const char* name;
        Value metadata;
        Value frame;
        CGRect rect;
        bool rotated;
        CGPoint offset;
        CGSize original;
    };
    // A layout 3 frame takes its origin (2,4) from textureRect and its size (30,20) from
    // spriteSize, not textureRect's 10x10, and "YES" reads as rotated. Geometry strings without
    // the brace form give zero rects and points.
    const Case cases[] = {
        {"no metadata: layout 0", Value(), layout0Frame, CGRectMake(1, 2, 30.5, 40), false, {3, -4}, {64, 50}},
        {"metadata without format: layout 0", Value::dictionary({{"textureFileName", "x.png"}}), layout0Frame,
         CGRectMake(1, 2, 30.5, 40), false, {3, -4}, {64, 50}},
        {"layout 1 ignores rotated", Value::dictionary({{"format", 1}}), geometry, CGRectMake(10, 20, 30, 40), false,
         {1, -2}, {32, 48}},
        {"layout 2 reads rotated", Value::dictionary({{"format", "2"}}), geometry, CGRectMake(10, 20, 30, 40), true,
         {1, -2}, {32, 48}},
        {"layout 3 takes the origin of textureRect and the size of spriteSize",
         Value::dictionary({{"format", 3}}),
         Value::dictionary({{"spriteSize", "{30,20}"},
                            {"spriteOffset", "{2,3}"},
                            {"spriteSourceSize", "{40,24}"},
                            {"textureRect", "{{2,4},{10,10}}"},
                            {"textureRotated", "YES"}}),
         CGRectMake(2, 4, 30, 20), true, {2, 3}, {40, 24}},
        {"malformed geometry reads as zeros", Value::dictionary({{"format", 1}}),
         Value::dictionary({{"frame", "{10,20,30,40}"}, {"offset", "1,2"}}), CGRectZero, false, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This clears the previous case's frames before the single frame "f" is loaded again.
        cache()->removeSpriteFrames();
        cache()->addSpriteFramesWithDictionary(sheet(Value::dictionary({{"f", c.frame}}), c.metadata), "t.png");
        CCSpriteFrame* f = cache()->spriteFrameByName("f");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->rectInPixels(), c.rect);
        EXPECT_EQ(f->rotated(), c.rotated);
        EXPECT_EQ(f->offsetInPixels(), c.offset);
        EXPECT_EQ(f->originalSizeInPixels(), c.original);
        // The texture name is the one passed to addSpriteFramesWithDictionary, even in the case
        // whose metadata names "x.png".
        EXPECT_EQ(f->textureFilename(), "t.png");
    }
}

TEST_F(SpriteFrameCacheTest, UnsupportedLayoutsAndMissingReferencesFail) {
    // A layout from a damaged file is logged and adds nothing.
    for (int format : {4, -1}) {
        // A capture is made for each format, so the message found belongs to this iteration.
        LogCapture logs;
        Value frames = Value::dictionary({{"a.png", Value::dictionary({{"frame", "{{0,0},{4,4}}"}})}});
        cache()->addSpriteFramesWithDictionary(sheet(frames, Value::dictionary({{"format", format}})), "t.png");
        EXPECT_TRUE(logs.contains("CCSpriteFrameCache: format " + std::to_string(format) + " is not supported"))
            << format;
        EXPECT_FALSE(cache()->spriteFrameByName("a.png")) << format;
    }
    // Loading a sheet file with a null texture fails its assertion, and so does an empty file
    // name.
    EXPECT_THROW(cache()->addSpriteFramesWithFile("a.plist", static_cast<CCTexture2D*>(nullptr)), AssertionError);
    EXPECT_THROW(cache()->addSpriteFramesWithFile(""), AssertionError);
    EXPECT_THROW(CCSpriteFrameCache cacheTwo, AssertionError);
    // A sheet without frames adds nothing and is no error.
    cache()->addSpriteFramesWithDictionary(Value::dictionary(), "t.png");
    // With no "frames" key nothing is added, and the count stays at zero.
    EXPECT_EQ(cache()->frameCount(), 0u);
}

// Layout 3 frames list their aliases; each alias resolves to the same frame object as the frame's
// own name.
TEST_F(SpriteFrameCacheTest, AliasesFindTheFrameAndRemovalByAliasTakesBoth) {
    Value frame = Value::dictionary({{"spriteSize", "{4,4}"}, {"aliases", Value::array({"hero_a", "hero_b"})}});
    Value d = sheet(Value::dictionary({{"hero", frame}}), Value::dictionary({{"format", 3}}));
    cache()->addSpriteFramesWithDictionary(d, "t.png");
    CCSpriteFrame* hero = cache()->spriteFrameByName("hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(cache()->spriteFrameByName("hero_a"), hero);
    EXPECT_EQ(cache()->spriteFrameByName("nothing"), nullptr);

    // Removing by alias takes the frame and the alias together.
    cache()->removeSpriteFrameByName("hero_a");
    EXPECT_EQ(cache()->spriteFrameByName("hero"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("hero_a"), nullptr);

    // Removing by the frame's own name leaves the alias pointing at nothing.
    cache()->addSpriteFramesWithDictionary(d, "t.png");
    // Removing by the real name drops the frame but not the alias entry, so "hero_b" finds nothing
    // until the sheet is loaded again.
    cache()->removeSpriteFrameByName("hero");
    EXPECT_EQ(cache()->spriteFrameByName("hero_b"), nullptr);
    cache()->addSpriteFramesWithDictionary(d, "t.png");
    EXPECT_NE(cache()->spriteFrameByName("hero_b"), nullptr);
}

TEST_F(SpriteFrameCacheTest, SheetFilesLoadOnceAndNameTheirTexture) {
    TempDir dir;
    const std::string plist = dir.file("hero.plist");
    const Value frames = Value::dictionary({{"run", Value::dictionary({{"frame", "{{0,0},{8,8}}"}})}});

    // A sheet that cannot be read adds nothing and still counts as loaded:
    // it is not tried again until the loaded names are cleared.
    cache()->addSpriteFramesWithFile(plist);
    EXPECT_TRUE(cache()->isLoaded(plist));
    ASSERT_TRUE(PropertyList::writeXMLFile(plist, sheet(frames, Value::dictionary({{"format", 1}}))));
    cache()->addSpriteFramesWithFile(plist);
    EXPECT_EQ(cache()->spriteFrameByName("run"), nullptr);
    cache()->addSpriteFramesWithFile(plist, "hero.png");
    EXPECT_EQ(cache()->spriteFrameByName("run"), nullptr);

    // Any removal by name, even of a name not in the cache, clears the record of loaded files.
    cache()->removeSpriteFrameByName("nothing");  // clears the loaded names
    cache()->addSpriteFramesWithFile(plist);
    ASSERT_TRUE(cache()->isLoaded(plist));
    // Holding a Ref keeps the first frame alive, so a later frame cannot reuse its address and the
    // pointer comparisons below stay meaningful.
    Ref<CCSpriteFrame> first = cache()->spriteFrameByName("run");
    ASSERT_TRUE(first);
    // With no textureFileName in metadata, the texture is the sheet path with its extension
    // changed: hero.plist gives hero.png in the same directory.
    EXPECT_EQ(first->textureFilename(), dir.file("hero.png"));  // derived from the sheet's name

    // Loading again keeps the first frames; after a removal by name it reloads.
    cache()->addSpriteFramesWithFile(plist);
    EXPECT_EQ(cache()->spriteFrameByName("run"), first.get());
    cache()->removeSpriteFrameByName("nothing");
    cache()->addSpriteFramesWithFile(plist);
    EXPECT_NE(cache()->spriteFrameByName("run"), first.get());

    // metadata textureFileName is taken beside the sheet.
    const std::string other = dir.file("other.plist");
    ASSERT_TRUE(PropertyList::writeXMLFile(
        other, sheet(Value::dictionary({{"jump", Value::dictionary({{"frame", "{{0,0},{8,8}}"}})}}),
                     Value::dictionary({{"format", 1}, {"textureFileName", "atlas.png"}}))));
    // The metadata's textureFileName "atlas.png" is resolved against the sheet's own directory.
    cache()->addSpriteFramesWithFile(other);
    ASSERT_TRUE(cache()->spriteFrameByName("jump"));
    EXPECT_EQ(cache()->spriteFrameByName("jump")->textureFilename(), dir.file("atlas.png"));

    // Removing by file takes its frames and lets it load again.
    cache()->removeSpriteFramesFromFile(other);
    EXPECT_EQ(cache()->spriteFrameByName("jump"), nullptr);
    EXPECT_FALSE(cache()->isLoaded(other));
    EXPECT_NE(cache()->spriteFrameByName("run"), nullptr);
}

TEST_F(SpriteFrameCacheTest, UnusedFramesGoAndHeldOnesStay) {
    Value frames = Value::dictionary({{"a", Value::dictionary()}, {"b", Value::dictionary()}});
    cache()->addSpriteFramesWithDictionary(sheet(frames), "t.png");
    Ref<CCSpriteFrame> held = cache()->spriteFrameByName("a");
    // Frames that only the cache holds go. "a" stays because `held` holds a reference to it.
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("a"), held.get());
    EXPECT_EQ(cache()->spriteFrameByName("b"), nullptr);
    // This removes the names listed under "frames", here only "a", which leaves the cache empty
    // since "b" has already gone.
    cache()->removeSpriteFramesFromDictionary(sheet(Value::dictionary({{"a", Value::dictionary()}})));
    EXPECT_EQ(cache()->frameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, FramesKeepPointsAndPixelsInStep) {
    // At scale 2, pixel values are twice the point values. The frame's pixel rect (10,20,64,32)
    // becomes (5,10,32,16) in points.
    ccSharedScaleFactor = 2.0f;
    Value frame = Value::dictionary({{"x", 10}, {"y", 20}, {"width", 64}, {"height", 32}});
    cache()->addSpriteFramesWithDictionary(sheet(Value::dictionary({{"f", frame}})), "t.png");
    CCSpriteFrame* f = cache()->spriteFrameByName("f");
    ASSERT_TRUE(f);
    expectRect(f->rect(), 5, 10, 32, 16);

    // Setters take points and update the pixel copy: (1,2,3,4) becomes (2,4,6,8).
    f->setRect(CGRectMake(1, 2, 3, 4));
    expectRect(f->rectInPixels(), 2, 4, 6, 8);
    f->setOffset(CGPointMake(1, -1));
    EXPECT_EQ(f->offsetInPixels(), CGPointMake(2, -2));
    f->setOriginalSize(CGSizeMake(10, 10));
    // The frame had no original size keys, so its pixel original size was zero and setOriginalSize
    // leaves it that way.
    EXPECT_EQ(f->originalSizeInPixels(), CGSizeZero);  // only the points change

    // The copy is a distinct object with equal point geometry and the same texture file name.
    Ref<CCSpriteFrame> copy = f->copy();
    EXPECT_NE(copy.get(), f);
    EXPECT_EQ(copy->rect(), f->rect());
    EXPECT_EQ(copy->offset(), f->offset());
    EXPECT_EQ(copy->textureFilename(), "t.png");
}
