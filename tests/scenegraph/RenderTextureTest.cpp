/*
 * Checks the render texture against a live GL context. A red strip is drawn into it between begin
 * and end, then it is shown as a flipped sprite, read back as texels and as a top-down image, and
 * saved as PNG and JPEG files that a Python script inspects. The fixture fixes the shared scale
 * factor, sends saved files to a temporary documents folder and builds a 2 x 2 red texture that
 * each test stretches into a strip. The other tests cover refused file names, misuse that raises
 * AssertionError, pixel sizes under a scale factor, and auto-draw.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "AppPaths.h"
#include "Assert.h"
#include "CCDirector.h"
#include "CCImage.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

namespace {

class RenderTextureTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        // The scale factor is global, so it is set here and again in TearDown; otherwise a test
        // that sets it to 2 would change the pixel sizes of later tests.
        ccSharedScaleFactor = 1;
        // saveToFile resolves bare names against this folder, so saved files land in the temporary
        // directory.
        AppPaths::setDocumentsDirectory(documents.path());
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        redTexture = makeRef<CCTexture2D>();
        ASSERT_TRUE(redTexture->initWithData(red, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CGSizeMake(2, 2)));
    }
    void TearDown() override {
        ccSharedScaleFactor = 1;
        TextureGLTest::TearDown();
    }
    // A red sprite covering the window's rows 0 to 7 from x 0 to 31.
    Ref<CCSprite> bottomStrip() {
        Ref<CCSprite> s = CCSprite::spriteWithTexture(redTexture);
        s->setAnchorPoint(CGPointZero);
        // The 2 x 2 texture scaled by 16 and 4 covers 32 x 8 points, and the zero anchor starts it
        // at the origin: the bottom half of a 32 x 16 target.
        s->setScaleX(16);
        s->setScaleY(4);
        return s;
    }
    TempDir documents;
    Ref<CCTexture2D> redTexture;
};

TEST_F(RenderTextureTest, DrawnIntoShownAsASpriteAndReadBackTheRightWayUp) {
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(32, 16);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->contentSize(), CGSizeMake(32, 16));

    glClearColor(0.25f, 0.5f, 0.75f, 1);
    // Clears the target to opaque blue, so every texel the strip does not cover is blue.
    rt->beginWithClear(0, 0, 1, 1);
    bottomStrip()->visit();
    rt->end();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[1], 0.5f) << "the context's clear colour is kept";

    // Texels: GL rows run bottom-up, so row 0 is the red strip.
    std::vector<uint8_t> texels = readTexels(rt->sprite()->texture()->name(), 32, 16);
    ASSERT_EQ(texels.size(), 32u * 16 * 4);
    EXPECT_EQ(texels[0], 255);
    // Byte (15 * 32) * 4 + 2 is the blue channel of the first texel in row 15, the top row, which
    // lies above the strip.
    EXPECT_EQ(texels[(15 * 32) * 4 + 2], 255);

    // On screen the flipped sprite shows it upright: red at the bottom.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // With the sprite centred on its node, position (16, 8) puts the 32 x 16 texture over window
    // pixels 0..31 by 0..15. Pixel (4, 2) falls in the strip and (4, 13) above it.
    rt->setPosition(CGPointMake(16, 8));
    rt->visit();
    uint8_t px[4];
    glReadPixels(4, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    glReadPixels(4, 13, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[0], 0);

    // The image runs top-down: its last rows are the red strip.
    Ref<CCImage> image = rt->newCGImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 32u);
    ASSERT_EQ(image->height(), 16u);
    // In the image, row 15 is the bottom row, so its first red byte is 255, while row 0 is the
    // cleared blue.
    EXPECT_EQ(image->pixels()[(15 * 32) * 4], 255);
    EXPECT_EQ(image->pixels()[2], 255);
    EXPECT_EQ(image->pixels()[0], 0);
}

TEST_F(RenderTextureTest, SavesPNGAndJPEGThatOtherToolsOpen) {
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(32, 16);
    rt->beginWithClear(0, 0, 1, 1);
    bottomStrip()->visit();
    rt->end();
    ASSERT_TRUE(rt->saveToFile("shot.png", kCCImageFormatPNG));
    ASSERT_TRUE(rt->saveToFile("shot.jpg"));

    // The script asserts the PNG and JPEG signatures and reads the PNG size from its header. It
    // then walks the JPEG segments by their lengths to the first frame marker and prints that
    // size. A failed assertion gives a non-zero exit code.
    CommandResult check = runPython(R"(
import struct, sys
png = open(sys.argv[1], 'rb').read()
assert png[:8] == b'\x89PNG\r\n\x1a\n', 'png magic'
print('png', *struct.unpack('>II', png[16:24]))
jpg = open(sys.argv[2], 'rb').read()
assert jpg[:3] == b'\xff\xd8\xff', 'jpeg magic'
i = 2
while i < len(jpg):
    marker, length = jpg[i + 1], struct.unpack('>H', jpg[i + 2:i + 4])[0]
    if marker in (0xc0, 0xc1, 0xc2):
        h, w = struct.unpack('>HH', jpg[i + 5:i + 9])
        print('jpeg', w, h)
        break
    i += 2 + length
)",
                                     {documents.file("shot.png"), documents.file("shot.jpg")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("png 32 16"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("jpeg 32 16"), std::string::npos) << check.output;

    // Decoded again, the red strip is at the bottom of both.
    for (const char* name : {"shot.png", "shot.jpg"}) {
        Ref<CCImage> back = CCImage::imageWithContentsOfFile(documents.file(name));
        ASSERT_TRUE(back) << name;
        // Byte (15 * 32 + 4) * 4 is the red channel of pixel 4 in the bottom row. Testing for more
        // than 200 rather than 255 leaves room for JPEG loss.
        EXPECT_GT(back->pixels()[(15 * 32 + 4) * 4], 200) << name;
        EXPECT_GT(back->pixels()[4 * 4 + 2], 200) << name;
    }
}

TEST_F(RenderTextureTest, RefusesNamesOutsideTheDocumentsFolderAndMisuse) {
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(8, 8);
    // Empty and dot names, a parent escape, a subfolder and an absolute path are all refused. The
    // check below confirms that nothing was written beside the documents folder.
    for (const char* name : {"", ".", "..", "../escape.png", "sub/dir.png", "/tmp/abs.png"}) {
        EXPECT_FALSE(rt->saveToFile(name, kCCImageFormatPNG)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(documents.path()).parent_path() / "escape.png"));

    // Each call must raise AssertionError: a format value saveToFile rejects, resizing the node,
    // creating an A8 target, and reading back an RGB565 target.
    const std::pair<const char*, std::function<void()>> misuse[] = {
        {"format", [&] { rt->saveToFile("x.gif", 2); }},
        {"content size", [&] { rt->setContentSize(CGSizeMake(4, 4)); }},
        {"A8", [] { CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexture2DPixelFormat_A8); }},
        {"read RGB565", [] { CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexture2DPixelFormat_RGB565)->newCGImage(); }},
    };
    for (const auto& [name, call] : misuse) EXPECT_THROW(call(), AssertionError) << name;
}

TEST_F(RenderTextureTest, ScaledSizesAndAutoDraw) {
    ccSharedScaleFactor = 2;
    Ref<CCRenderTexture> scaled = CCRenderTexture::renderTextureWithWidth(10, 5);
    // At scale 2 the texture holds twice the pixels on each axis, 20 x 10 for 10 x 5 points, while
    // the content size stays in points.
    EXPECT_EQ(scaled->sprite()->texture()->contentSizeInPixels(), CGSizeMake(20, 10));
    EXPECT_EQ(scaled->contentSize(), CGSizeMake(10, 5));
    // The node itself has no size: an anchor point leaves the sprite where it is.
    scaled->setAnchorPoint(CGPointMake(0.5, 0.5));
    EXPECT_EQ(scaled->anchorPointInPoints(), CGPointZero);
    EXPECT_EQ(scaled->boundingBox().size, CGSizeZero);
    // Reset before the next texture is created, so that the one below is built at scale 1.
    ccSharedScaleFactor = 1;

    // Auto-draw clears to the clear colour and redraws the other children.
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(32, 16, kCCTexture2DPixelFormat_RGBA8888,
                                                                      GL_DEPTH24_STENCIL8_OES);
    ASSERT_TRUE(rt);
    rt->setAutoDraw(true);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(ccc4f(0, 1, 0, 1));
    rt->addChild(bottomStrip());
    // With auto-draw on, visit clears to green and then draws the child strip into the texture.
    // Texel 0 is therefore red and the top row is green.
    rt->visit();
    std::vector<uint8_t> texels = readTexels(rt->sprite()->texture()->name(), 32, 16);
    ASSERT_FALSE(texels.empty());
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[(15 * 32) * 4 + 1], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
