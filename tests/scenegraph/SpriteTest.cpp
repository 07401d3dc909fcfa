/*
 * GL-backed tests of CCSprite: its default state, images too large for a texture, drawing a PNG
 * upright and flipped, rotated and trimmed sheet frames, trim offsets, colour and opacity
 * premultiplication, and assertion failures on misuse. The fixture attaches the shared director to
 * the test view with a 2D projection and clears to black, so pixels read back come from the sprite
 * drawn in that test. Test images are built in memory by pixels() with rows from the top and
 * written as PNG files into a temporary directory. glReadPixels counts rows from the bottom.
 * TearDown purges the shared frame cache, because RotatedTrimmedFrameFromASheetDrawsInPlace loads
 * a sheet into it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCConfiguration.h"
#include "CCImage.h"
#include "CCTextureCache.h"
#include "CCDirector.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// The four bytes are in the order glReadPixels writes for GL_RGBA with GL_UNSIGNED_BYTE, so
// pixelAt reads straight into this struct.
struct RGBA {
    uint8_t r, g, b, a;
};
constexpr RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kClear{0, 0, 0, 0};

// w x h RGBA pixels, rows from the top.
std::vector<uint8_t> pixels(uint32_t w, uint32_t h, const std::function<RGBA(uint32_t, uint32_t)>& at) {
    // This is row-major with 4 bytes per pixel; at(x, y) is called once per pixel, top row first.
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            RGBA c = at(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    return px;
}

// 4 x 4 image: red top-left, green top-right, blue bottom-left, white
// bottom-right quadrant.
std::vector<uint8_t> quadrants() {
    return pixels(4, 4, [](uint32_t x, uint32_t y) {
        if (y < 2) return x < 2 ? kRed : kGreen;
        return x < 2 ? kBlue : kWhite;
    });
}

class SpriteTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // Frames loaded through the shared cache are dropped here so that they do not carry over
        // into later tests.
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        TextureGLTest::TearDown();
    }

    // The view's pixel at x, y (origin bottom-left).
    static RGBA pixelAt(int x, int y) {
        RGBA p{};
        // This reads one pixel. The origin is bottom-left, unlike the top-down rows of the images
        // built above.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
        return p;
    }
    static void expectPixel(int x, int y, RGBA want, int tolerance = 2) {
        RGBA got = pixelAt(x, y);
        // Alpha is not compared, only the three colour channels, each within the tolerance.
        EXPECT_TRUE(std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance)
            << "at (" << x << "," << y << "): got " << int(got.r) << "," << int(got.g) << "," << int(got.b)
            << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b);
    }

    Ref<CCSprite> quadrantSprite() {
        const std::string png = dir.file("quadrants.png");
        EXPECT_TRUE(writeTestPNG(png, 4, 4, PNG_FORMAT_RGBA, quadrants()));
        Ref<CCSprite> sprite = CCSprite::spriteWithFile(png);
        // Alias texture parameters keep each magnified texel a solid block, so the samples at
        // quadrant centres are not blended with their neighbours.
        if (sprite) sprite->texture()->setAliasTexParameters();
        return sprite;
    }

    TempDir dir;
};

void drawAt(CCSprite* sprite, double x, double y, float scale) {
    // Each draw starts from a cleared buffer, so stale pixels from an earlier case cannot pass a
    // check.
    glClear(GL_COLOR_BUFFER_BIT);
    sprite->setPosition(CGPointMake(x, y));
    sprite->setScale(scale);
    sprite->visit();
}

}  // namespace

TEST_F(SpriteTest, PlainSpriteStartsWhiteOpaqueAndUntextured) {
    Ref<CCSprite> sprite = makeRef<CCSprite>();
    // An untextured sprite starts with zero size, white opaque corners, a premultiplied-alpha
    // blend and an unset atlas index.
    ASSERT_TRUE(sprite->init());
    EXPECT_EQ(sprite->contentSize(), CGSizeZero);
    ccV3F_C4B_T2F_Quad q = sprite->quad();
    for (const ccV3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) EXPECT_EQ(v->colors, ccc4(255, 255, 255, 255));
    EXPECT_EQ(sprite->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(sprite->doesOpacityModifyRGB());
    EXPECT_EQ(sprite->atlasIndex(), kCCSpriteAtlasIndexUnset);
    const unsigned before = ccDrawCallCount;
    sprite->draw();
    // Even with no texture, draw issues one draw call, and texture 0 stays bound.
    EXPECT_EQ(ccDrawCallCount, before + 1);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    // A missing file gives a null sprite rather than an untextured one.
    EXPECT_FALSE(CCSprite::spriteWithFile(dir.file("missing.png")));
}

TEST_F(SpriteTest, ImageThatGivesNoTextureStillMakesAnUntexturedSprite) {
    // On a device whose textures are at most 64 texels wide.
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(64);
    const uint32_t wide = 65;
    Ref<CCImage> tooWide = CCImage::imageWithPixels(wide, 1, std::vector<uint8_t>(size_t(wide) * 4, 255), true);
    ASSERT_TRUE(tooWide);
    // The sprite still exists but has no texture, zero size and a zero rect. Nothing is cached
    // under its key, and visiting it does not throw.
    Ref<CCSprite> sprite = CCSprite::spriteWithCGImage(tooWide, "too-wide");
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->texture());
    EXPECT_FALSE(CCTextureCache::sharedTextureCache()->textureForKey("too-wide"));
    EXPECT_EQ(sprite->contentSize(), CGSizeZero);
    EXPECT_EQ(sprite->textureRect(), CGRectZero);
    EXPECT_NO_THROW(sprite->visit());

    // An image that fits gives the whole texture.
    Ref<CCSprite> fits = CCSprite::spriteWithCGImage(CCImage::imageWithPixels(4, 4, quadrants(), true), "fits");
    ASSERT_TRUE(fits && fits->texture());
    EXPECT_EQ(fits->texture(), CCTextureCache::sharedTextureCache()->textureForKey("fits").get());
    EXPECT_EQ(fits->textureRect(), CGRectMake(0, 0, 4, 4));
}

TEST_F(SpriteTest, SpriteFromPNGDrawsItsImageUprightAndFlipsMirrorIt) {
    Ref<CCSprite> sprite = quadrantSprite();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(4, 4));
    // At scale 8 the sprite covers (16, 8) to (48, 40); quadrant centres are
    // 8 pixels in from each edge.
    struct Case {
        bool flipX, flipY;
        RGBA topLeft, topRight, bottomLeft, bottomRight;
    };
    // flipX swaps the left and right columns of the expected colours, and flipY swaps the top and
    // bottom rows.
    const Case cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        const unsigned before = ccDrawCallCount;
        drawAt(sprite, 32, 24, 8);
        EXPECT_EQ(ccDrawCallCount, before + 1);
        // The sample points are the quadrant centres: x 24 and 40, y 32 for the top row and 16 for
        // the bottom, counted from the bottom.
        expectPixel(24, 32, c.topLeft);
        expectPixel(40, 32, c.topRight);
        expectPixel(24, 16, c.bottomLeft);
        expectPixel(40, 16, c.bottomRight);
        expectPixel(12, 24, RGBA{0, 0, 0, 255});  // outside the sprite
        // Flipping moves texture coordinates only: the quad stays put.
        EXPECT_EQ(sprite->quad().bl.vertices.x, 0.f);
        EXPECT_EQ(sprite->quad().tr.vertices.y, 4.f);
    }
}

TEST_F(SpriteTest, RotatedTrimmedFrameFromASheetDrawsInPlace) {
    // The 4 x 2 image (blue bottom-left, red top-left, green right half) is
    // stored turned in an 8 x 8 texture: 2 texels wide, 4 high at the origin.
    const std::string png = dir.file("sheet.png");
    // The texels are as follows. Rows 0-1 hold blue at x 0 and red at x 1, rows 2-3 hold green,
    // and everything else is clear.
    ASSERT_TRUE(writeTestPNG(png, 8, 8, PNG_FORMAT_RGBA, pixels(8, 8, [](uint32_t x, uint32_t y) {
                                 if (x >= 2 || y >= 4) return kClear;
                                 if (y >= 2) return kGreen;
                                 return x == 0 ? kBlue : kRed;
                             })));
    const std::string plist = dir.file("sheet.plist");
    Value frame = Value::dictionary(
        {{"frame", "{{0,0},{4,2}}"}, {"rotated", true}, {"offset", "{1,0}"}, {"sourceSize", "{6,2}"}});
    ASSERT_TRUE(PropertyList::writeXMLFile(
        plist, Value::dictionary({{"frames", Value::dictionary({{"hero", frame}})},
                                  {"metadata", Value::dictionary({{"format", 2}, {"textureFileName", "sheet.png"}})}})));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist);

    Ref<CCSprite> sprite = CCSprite::spriteWithSpriteFrameName("hero");
    ASSERT_TRUE(sprite);
    sprite->texture()->setAliasTexParameters();
    EXPECT_TRUE(sprite->textureRectRotated());
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(6, 2));
    // The offset position is the trim offset plus half the trimmed-away size: x = 1 + (6 - 4) / 2
    // = 2, and y = 0 + (2 - 2) / 2 = 0.
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(2, 0));
    EXPECT_TRUE(sprite->isFrameDisplayed(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("hero")));

    // Scale 4 at (32, 24): content box x 20..44, trimmed quad x 28..44, y 20..28.
    drawAt(sprite, 32, 24, 4);
    expectPixel(30, 22, kBlue);
    expectPixel(30, 26, kRed);
    expectPixel(38, 22, kGreen);
    expectPixel(42, 26, kGreen);
    expectPixel(24, 24, RGBA{0, 0, 0, 255});  // trimmed away

    // Flipped horizontally the rotated frame swaps its top and bottom
    // texture coordinates, and the trim offset mirrors.
    ccV3F_C4B_T2F_Quad q = sprite->quad();
    // Flipping on a rotated frame swaps the v texture coordinate between the bottom corners and
    // leaves u unchanged.
    sprite->setFlipX(true);
    EXPECT_EQ(sprite->quad().bl.texCoords.v, q.br.texCoords.v);
    EXPECT_EQ(sprite->quad().bl.texCoords.u, q.bl.texCoords.u);
    // When flipped the offset is negated before centring: x = -1 + 1 = 0, so the quad now spans x
    // 20..36.
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(0, 0));
    drawAt(sprite, 32, 24, 4);
    expectPixel(34, 22, kBlue);
    expectPixel(26, 22, kGreen);
}

TEST_F(SpriteTest, TrimOffsetPlacesTheQuadInTheUntrimmedBox) {
    // A frame with no texture still works here: it is 40x30, has offset (5,-3), and sits in a
    // 64x64 untrimmed box.
    Ref<CCSpriteFrame> frame = CCSpriteFrame::frameWithTexture(nullptr, CGRectMake(0, 0, 40, 30), false,
                                                               CGPointMake(5, -3), CGSizeMake(64, 64));
    Ref<CCSprite> sprite = CCSprite::spriteWithSpriteFrame(frame);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(64, 64));
    // x = 5 + (64 - 40) / 2 = 17 and y = -3 + (64 - 30) / 2 = 14. Flipped, x = -5 + 12 = 7.
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(17, 14));
    sprite->setFlipX(true);
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(7, 14));
    EXPECT_EQ(sprite->quad().bl.vertices.x, 7.f);

    // Frames of a cached animation are shown by index.
    Ref<CCSpriteFrame> second = CCSpriteFrame::frameWithTexture(nullptr, CGRectMake(0, 0, 8, 8));
    CCAnimationCache::sharedAnimationCache()->addAnimation(
        CCAnimation::animationWithSpriteFrames({frame, second}), "walk");
    // Index 1 is the second frame. Index 2 is past the end of the two-frame animation and fails an
    // assertion, as does an uncached animation name.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->isFrameDisplayed(second));
    EXPECT_THROW(sprite->setDisplayFrameWithAnimationName("walk", 2), AssertionError);
    EXPECT_THROW(sprite->setDisplayFrameWithAnimationName("run", 0), AssertionError);
    sprite->setDisplayFrameWithAnimationName("walk", 0);
    sprite->setFlipX(false);

    // The frame is rebuilt from the sprite's state after flipX is cleared, so its offset is the
    // unflipped (5,-3).
    Ref<CCSpriteFrame> shown = sprite->displayFrame();
    EXPECT_EQ(shown->rect(), CGRectMake(0, 0, 40, 30));
    EXPECT_EQ(shown->offset(), CGPointMake(5, -3));
    EXPECT_EQ(shown->originalSize(), CGSizeMake(64, 64));
}

TEST_F(SpriteTest, ColourAndOpacityReachTheCornersAndThePixels) {
    struct Case {
        uint8_t colour, opacity, want;
    };
    // Premultiplied: colour x opacity / 255 in single precision, truncated.
    const Case cases[] = {{255, 128, 128}, {200, 100, 78}, {10, 254, 9}};
    Ref<CCSprite> sprite = makeRef<CCSprite>();
    ASSERT_TRUE(sprite->init());
    for (const Case& c : cases) {
        sprite->setColor(ccc3(c.colour, c.colour, c.colour));
        sprite->setOpacity(c.opacity);
        EXPECT_EQ(sprite->quad().tr.colors, ccc4(c.want, c.want, c.want, c.opacity)) << int(c.colour);
    }

    // On a straight-alpha texture colours are not multiplied.
    const uint8_t texel[4] = {255, 255, 255, 255};
    Ref<CCTexture2D> straight = makeRef<CCTexture2D>();
    ASSERT_TRUE(straight->initWithData(texel, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)));
    // This part runs only when the texture reports straight alpha. It then expects a source-alpha
    // blend and colours left at 255.
    if (!straight->hasPremultipliedAlpha()) {
        Ref<CCSprite> s = CCSprite::spriteWithTexture(straight);
        EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
        s->setOpacity(100);
        EXPECT_EQ(s->quad().bl.colors, ccc4(255, 255, 255, 100));
    }

    // Half-transparent red over blue.
    Ref<CCSprite> white = quadrantSprite();
    ASSERT_TRUE(white);
    // This keeps only the white quadrant, so the tint alone sets the colour.
    white->setTextureRect(CGRectMake(2, 2, 2, 2));  // the white quadrant
    white->setColor(ccc3(255, 0, 0));
    white->setOpacity(128);
    glClearColor(0, 0, 1, 1);
    drawAt(white, 32, 24, 8);
    // The premultiplied red is 128 and the blend is ONE, ONE_MINUS_SRC_ALPHA, so blue becomes 255
    // x (1 - 128/255) = 127 and red stays 128.
    expectPixel(32, 24, RGBA{128, 0, 127, 255}, 6);  // the view is RGB565
}

TEST_F(SpriteTest, MisuseFailsItsAssertions) {
    Ref<CCTexture2D> tex = makeRef<CCTexture2D>();
    Ref<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(tex);
    Ref<CCSprite> batched = CCSprite::spriteWithTexture(tex, CGRectZero);
    batch->addChild(batched);
    Ref<CCSprite> standalone = CCSprite::spriteWithTexture(tex, CGRectZero);

    // One texture is shared: `batched` belongs to a batch node and `standalone` does not. Each
    // call must fail its assertion rather than return.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"updateTransform standalone", [&] { standalone->updateTransform(); }},
        {"draw batched", [&] { batched->draw(); }},
        {"ignoreAnchorPointForPosition batched", [&] { batched->setIgnoreAnchorPointForPosition(true); }},
        {"updateBlendFunc batched", [&] { batched->updateBlendFunc(); }},
        {"unknown frame name", [&] { CCSprite::spriteWithSpriteFrameName("nope"); }},
        {"null frame", [&] { CCSprite::spriteWithSpriteFrame(nullptr); }},
        {"null texture", [&] { CCSprite::spriteWithTexture(nullptr); }},
        {"empty file name", [&] { CCSprite::spriteWithFile(""); }},
        {"plain node under a batched sprite", [&] { batched->addChild(CCNode::node()); }},
        {"reorder a stranger", [&] { batched->reorderChild(standalone, 3); }},
    };
    for (const auto& [name, call] : cases) EXPECT_THROW(call(), AssertionError) << name;
}
