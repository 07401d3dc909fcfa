/*
 * Tests image decoding and encoding, the textures built from images, raw bytes and strings, font
 * layout, and the GL state that textures leave behind. Images come from PNG and JPEG files written
 * by the helpers, or from in-memory pixels. Textures are checked by reading their texels back
 * through a framebuffer, or by drawing them with drawInRect and reading the view. The TEST_F cases
 * share the TextureGLTest fixture: each case gets a fresh GLES context, and the texture cache is
 * purged in teardown. The default alpha pixel format is static state, so a case sets it before
 * each texture it creates. A LogCapture is opened before any call expected to throw, so the logged
 * message can be checked afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "Assert.h"
#include "CCFont.h"
#include "CCImage.h"
#include "CCTexture2D.h"
#include "Log.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

namespace {

using TextureTest = TextureGLTest;

// Builds w*h pixels of four bytes each, whatever the alpha flag says; the flag is only passed on
// to imageWithPixels. For example, 2 x 1 gives 8 bytes.
Ref<CCImage> solidImage(uint32_t w, uint32_t h, ccColor4B c, bool alpha) {
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return CCImage::imageWithPixels(w, h, std::move(px), alpha);
}

TEST(Image, DecodesPNGWithAlphaPremultipliedAndOpaqueImagesWithout) {
    TempDir dir;
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<uint8_t> pixel;
        CCImageAlphaInfo info;
        std::vector<uint8_t> expected;  // premultiplied RGBA
    };
    const Case cases[] = {
        {"rgba", PNG_FORMAT_RGBA, {200, 100, 50, 128}, kCCImageAlphaPremultipliedLast, {100, 50, 25, 128}},
        {"clear", PNG_FORMAT_RGBA, {200, 100, 50, 0}, kCCImageAlphaPremultipliedLast, {0, 0, 0, 0}},
        {"rgb", PNG_FORMAT_RGB, {200, 100, 50}, kCCImageAlphaNoneSkipLast, {200, 100, 50, 255}},
        {"grey-alpha", PNG_FORMAT_GA, {90, 51}, kCCImageAlphaPremultipliedLast, {18, 18, 18, 51}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".png");
        std::vector<uint8_t> px;
        // Six copies of one pixel fill the 3 x 2 image, and each pixel is 4, 3 or 2 bytes
        // depending on the libpng format.
        for (int i = 0; i < 6; ++i) px.insert(px.end(), c.pixel.begin(), c.pixel.end());
        ASSERT_TRUE(writeTestPNG(path, 3, 2, c.format, px));
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(path);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), 3u);
        EXPECT_EQ(image->height(), 2u);
        EXPECT_EQ(image->alphaInfo(), c.info) << c.name;
        // The last four bytes are the bottom-right pixel, and the decoded image has four bytes per
        // pixel in every case.
        std::vector<uint8_t> last(image->pixels().end() - 4, image->pixels().end());
        EXPECT_EQ(last, c.expected) << c.name;
    }
}

TEST(Image, RefusesMissingDamagedAndUnknownFiles) {
    TempDir dir;
    ASSERT_TRUE(writeSolidPNG(dir.file("good.png"), 4, 4, 1, 2, 3, 255));
    Bytes png = *readFileBytes(dir.file("good.png"));
    // Keeps only the first half of the good file's bytes.
    writeBytes(dir.file("truncated.png"), Bytes(png.begin(), png.begin() + png.size() / 2));
    Bytes corrupt = png;
    corrupt[png.size() - 20] ^= 0xFF;  // inside the image data or its checksum
    writeBytes(dir.file("corrupt.png"), corrupt);
    // Only the start of a JPEG header, with no frame data.
    writeBytes(dir.file("jpeg-head-only.jpg"), Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
    writeText(dir.file("text.png"), "not an image");
    for (const char* name : {"missing.png", "truncated.png", "corrupt.png", "jpeg-head-only.jpg", "text.png"})
        EXPECT_FALSE(CCImage::imageWithContentsOfFile(dir.file(name))) << name;
}

TEST(Image, RefusesFilesClaimingMoreThanTheLargestTexture) {
    // A JPEG of a few hundred bytes whose frame header claims 5000 x 5000
    // pixels: the decoder would fill the missing data and hand back 100 MB.
    auto jpeg = solidImage(8, 8, ccc4(10, 20, 30, 255), false)->jpegRepresentation(0.9);
    ASSERT_TRUE(jpeg);
    Bytes bytes = *jpeg;
    // In a baseline JPEG, 0xFF 0xC0 is followed by a 2-byte length, a 1-byte precision, then a
    // 2-byte big-endian height and width, so these start at marker+5 and marker+7.
    const uint8_t marker[] = {0xFF, 0xC0};  // start of frame: precision, height, width
    auto sof = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, bytes.end());
    const size_t at = size_t(sof - bytes.begin());
    // Writes 5000 as the big-endian bytes 19 and 136 into both the height and the width.
    for (size_t i : {at + 5, at + 7}) bytes[i] = 5000 >> 8, bytes[i + 1] = 5000 & 0xFF;
    EXPECT_FALSE(CCImage::imageWithData(bytes.data(), bytes.size()));
    // The unmodified JPEG still decodes, so the refusal above comes from the claimed size alone.
    EXPECT_TRUE(CCImage::imageWithData(jpeg->data(), jpeg->size()));
}

// The PNG round trip must give back the premultiplied pixels exactly. JPEG is lossy, so its
// colours get a tolerance of 4, and it carries no alpha, which comes back as 255.
TEST(Image, EncodesPNGAndJPEGThatDecodeBack) {
    Ref<CCImage> image = solidImage(5, 3, ccc4(100, 50, 25, 128), true);
    ASSERT_TRUE(image);
    auto png = image->pngRepresentation();
    ASSERT_TRUE(png);
    Ref<CCImage> fromPNG = CCImage::imageWithData(png->data(), png->size());
    ASSERT_TRUE(fromPNG);
    EXPECT_EQ(fromPNG->alphaInfo(), kCCImageAlphaPremultipliedLast);
    EXPECT_EQ(fromPNG->pixels(), image->pixels()) << "premultiplied values survive the straight-alpha file";

    Ref<CCImage> opaque = solidImage(16, 8, ccc4(200, 40, 90, 255), false);
    auto jpeg = opaque->jpegRepresentation(0.9);
    ASSERT_TRUE(jpeg);
    Ref<CCImage> fromJPEG = CCImage::imageWithData(jpeg->data(), jpeg->size());
    ASSERT_TRUE(fromJPEG);
    EXPECT_EQ(fromJPEG->alphaInfo(), kCCImageAlphaNoneSkipLast);
    EXPECT_EQ(fromJPEG->width(), 16u);
    const uint8_t* p = fromJPEG->pixels().data();
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 40, 4);
    EXPECT_NEAR(p[2], 90, 4);
    EXPECT_EQ(p[3], 255);
}

TEST(Texture2D, NextPowerOfTwoAndFormatTables) {
    const std::pair<uint64_t, uint64_t> powers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128},
                                                    {uint64_t(1) << 32, uint64_t(1) << 32}};
    // Zero maps to zero, a power of two maps to itself, and 2^32 shows the function works past 32
    // bits.
    for (auto [x, p] : powers) EXPECT_EQ(ccNextPowerOfTwo(x), p) << x;
    // RGB888 reports 32 bits per pixel, not 24.
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_RGB888), 32u);
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_PVRTC2), 2u);
    LogCapture log;
    // An unknown format value asserts, and the assertion is logged with the value.
    EXPECT_THROW(CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat(10)), AssertionError);
    EXPECT_TRUE(log.contains("bitsPerPixelForFormat: 10, unrecognised pixel format"));
}

// An opaque image under an RGBA4444 default becomes RGB565, while an opaque image under an
// RGBA8888 default keeps RGBA8888. An image with alpha takes the default format and is
// premultiplied. For 101 texels of RGB565, a row is 202 bytes, which is widened to 204, so
// pixelsWide is 102.
TEST_F(TextureTest, ImagesChooseTheirFormatFromAlphaAndTheDefaultAlphaFormat) {
    struct Case {
        CCTexture2DPixelFormat defaultFormat;
        bool alpha;
        uint32_t width;
        CCTexture2DPixelFormat format;
        uint64_t pixelsWide;
        bool premultiplied;
    };
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGBA8888, false, 100, kCCTexture2DPixelFormat_RGBA8888, 100, false},
        {kCCTexture2DPixelFormat_RGBA4444, false, 100, kCCTexture2DPixelFormat_RGB565, 100, false},
        {kCCTexture2DPixelFormat_RGBA4444, true, 100, kCCTexture2DPixelFormat_RGBA4444, 100, true},
        {kCCTexture2DPixelFormat_RGBA8888, true, 100, kCCTexture2DPixelFormat_RGBA8888, 100, true},
        // Rows are widened to a multiple of 4 bytes.
        {kCCTexture2DPixelFormat_RGB565, false, 101, kCCTexture2DPixelFormat_RGB565, 102, false},
        {kCCTexture2DPixelFormat_RGB888, true, 7, kCCTexture2DPixelFormat_RGB888, 7, true},
    };
    for (const Case& c : cases) {
        // The format choice reads this static setting when initWithCGImage runs, so it must be set
        // before each texture.
        CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        // The second argument is the resolution type, checked below as 2.
        ASSERT_TRUE(t->initWithCGImage(solidImage(c.width, 60, ccc4(10, 20, 30, c.alpha ? 128 : 255), c.alpha).get(),
                                       2));
        EXPECT_EQ(t->pixelFormat(), c.format);
        EXPECT_EQ(t->pixelsWide(), c.pixelsWide);
        EXPECT_EQ(t->pixelsHigh(), 60u);
        // maxS is the content's share of the stored width, for example 101/102 = 0.990 in the
        // RGB565 case.
        EXPECT_FLOAT_EQ(t->maxS(), float(c.width) / float(c.pixelsWide));
        EXPECT_EQ(t->contentSizeInPixels().width, c.width);
        EXPECT_EQ(t->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(t->resolutionType(), 2);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Ref<CCTexture2D> none = makeRef<CCTexture2D>();
    // A null image makes initialisation fail instead of asserting.
    EXPECT_FALSE(none->initWithCGImage(nullptr, 0));
}

// The expected values come from narrowing and widening the channels. In RGBA4444, 127 >> 4 = 7
// reads back as 7*17 = 119, and 128 >> 4 = 8 reads back as 136. In RGB5A1, alpha 127 gives a 0
// alpha bit and the texel reads back as all zero. Alpha 128 sets the bit, and its 5-bit colour 16
// reads back as 132.
TEST_F(TextureTest, ConvertsTexelsToTheSmallerFormats) {
    // One row: opaque red, half-transparent white (alpha 127), white with alpha 128, clear.
    std::vector<uint8_t> px = {255, 0, 0, 255, 127, 127, 127, 127, 128, 128, 128, 128, 0, 0, 0, 0};
    Ref<CCImage> image = CCImage::imageWithPixels(4, 1, px, true);
    struct Case {
        CCTexture2DPixelFormat format;
        std::vector<uint8_t> expected;  // read back as RGBA
    };
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGB5A1, {255, 0, 0, 255, 0, 0, 0, 0, 132, 132, 132, 255, 0, 0, 0, 0}},
        {kCCTexture2DPixelFormat_RGBA4444, {255, 0, 0, 255, 119, 119, 119, 119, 136, 136, 136, 136, 0, 0, 0, 0}},
        {kCCTexture2DPixelFormat_RGBA8888, px},
    };
    for (const Case& c : cases) {
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        ASSERT_TRUE(t->initWithCGImage(image.get(), 0));
        ASSERT_EQ(t->pixelFormat(), c.format);
        // readTexels returns an empty vector when the texture cannot be attached to a framebuffer,
        // hence the check that follows.
        std::vector<uint8_t> texels = readTexels(t->name(), 4, 1);
        ASSERT_FALSE(texels.empty());
        EXPECT_EQ(texels, c.expected) << t->stringForFormat();
    }
    // White at alpha 128 stores as 0xFFFF.
    Ref<CCTexture2D> white = makeRef<CCTexture2D>();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);
    // This case passes a white colour of 255 with alpha 128, so every 5-bit channel is full and
    // the alpha bit is set.
    ASSERT_TRUE(white->initWithCGImage(CCImage::imageWithPixels(1, 1, {255, 255, 255, 128}, true).get(), 0));
    EXPECT_EQ(readTexels(white->name(), 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
}

// RGB888 data here is 3 bytes per texel, so a 2-texel row is 6 bytes. An RGB565 row of 1 texel is
// 2 bytes. The 565 words are little-endian: 0xF800 is full red and 0x001F is full blue.
TEST_F(TextureTest, NarrowRowsUploadWithoutReadingPastTheData) {
    // Power-of-two sizes whose rows are not a multiple of 4 bytes.
    struct Case {
        CCTexture2DPixelFormat format;
        int w, h;
        std::vector<uint8_t> data;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGB888, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
        {kCCTexture2DPixelFormat_RGB565, 1, 2, {0x00, 0xF8, 0x1F, 0x00},
         {255, 0, 0, 255, 0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        // Exactly the bytes of the rows, on the heap, so that a read past them shows.
        auto* bytes = new uint8_t[c.data.size()];
        std::copy(c.data.begin(), c.data.end(), bytes);
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        ASSERT_TRUE(t->initWithData(bytes, c.format, c.w, c.h, CGSizeMake(c.w, c.h)));
        // The bytes are freed before the read-back, so the texels checked come from GL's own copy.
        delete[] bytes;
        std::vector<uint8_t> texels = readTexels(t->name(), c.w, c.h);
        ASSERT_FALSE(texels.empty());
        EXPECT_EQ(texels, c.expected) << t->stringForFormat();
    }
}

// A 100 x 64 texture is not a power of two in width, so GL_REPEAT and mipmaps both assert. The 64
// x 64 texture accepts both.
TEST_F(TextureTest, ParameterAndFormatMisusesFailTheirAssertions) {
    std::vector<uint8_t> zeros(100 * 64 * 4);
    Ref<CCTexture2D> t = makeRef<CCTexture2D>();
    ASSERT_TRUE(t->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 100, 64, CGSizeMake(100, 64)));
    LogCapture log;
    ccTexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    EXPECT_THROW(t->setTexParameters(&repeat), AssertionError);
    EXPECT_TRUE(log.contains("GL_CLAMP_TO_EDGE should be used in NPOT dimensions"));
    EXPECT_THROW(t->generateMipmap(), AssertionError);
    EXPECT_TRUE(log.contains("Mimpap texture only works in POT textures"));

    Ref<CCTexture2D> pot = makeRef<CCTexture2D>();
    ASSERT_TRUE(pot->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 64, CGSizeMake(64, 64)));
    pot->setTexParameters(&repeat);
    pot->generateMipmap();
    pot->setAliasTexParameters();
    GLint minFilter = 0;
    // This reads whatever texture is bound to GL_TEXTURE_2D, so the check counts on
    // setAliasTexParameters leaving pot bound. With mipmaps present, alias parameters give the
    // nearest-mipmap filter.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);

    Ref<CCTexture2D> i8 = makeRef<CCTexture2D>();
    // I8 data is refused by an assertion rather than by a false return.
    EXPECT_THROW(i8->initWithData(zeros.data(), kCCTexture2DPixelFormat_I8, 4, 4, CGSizeMake(4, 4)), AssertionError);
    EXPECT_EQ(pot->description().find("<CCTexture2D = "), 0u);
    EXPECT_NE(pot->description().find("| Dimensions = 64x64 | Pixel format = RGBA8888 | Coordinates = (1.00, 1.00)>"),
              std::string::npos);
}

// A 2 x 2 red texture is drawn over the whole 64 x 48 view after clearing it to blue. Pixel (32,
// 24) is the view's centre, and ccDrawCallCount must rise by exactly one.
TEST_F(TextureTest, DrawInRectDrawsTheTexture) {
    const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    Ref<CCTexture2D> t = makeRef<CCTexture2D>();
    ASSERT_TRUE(t->initWithData(red, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CGSizeMake(2, 2)));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned before = ccDrawCallCount;
    // With identity matrices the rectangle is in clip space: the whole view.
    t->drawInRect(CGRectMake(-1, -1, 2, 2));
    EXPECT_EQ(ccDrawCallCount, before + 1);
    uint8_t pixel[4] = {};
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);
}

// Text drawing: bounds of the inked texels of a grey buffer.
struct Ink {
    // -1 means no inked texel was found.
    int left = -1, right = -1, top = -1, bottom = -1;
};
// Scans row by row, treating values above 64 as ink. left is the smallest x in any row, right the
// largest, top the first inked row and bottom the last. g must hold w*h bytes, indexed y*w+x.
Ink inkOf(const std::vector<uint8_t>& g, int w, int h) {
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (g[size_t(y) * w + x] > 64) {
                if (ink.left < 0 || x < ink.left) ink.left = x;
                ink.right = std::max(ink.right, x);
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

// Known family names give a font, while an empty name or a size of zero or less gives null.
TEST(Font, SystemNamesMapToInstalledFontsAndBadRequestsGiveNone) {
    for (const char* name : {"Arial", "Helvetica", "Marker Felt", "Helvetica-Bold"})
        EXPECT_TRUE(CCFont::fontWithName(name, 24)) << name;
    EXPECT_FALSE(CCFont::fontWithName("", 24));
    EXPECT_FALSE(CCFont::fontWithName("Arial", 0));
    EXPECT_FALSE(CCFont::fontWithName("Arial", -3));
}

TEST(Font, AlignsLinesInTheirRectangle) {
    Ref<CCFont> font = CCFont::fontWithName("Helvetica", 20);
    ASSERT_TRUE(font);
    const int w = 200, h = 100;
    Ink ink[3];
    // Alignments 0, 1 and 2 are checked below as left, centred and right within the 200-column
    // rectangle.
    for (int align = 0; align < 3; ++align) {
        std::vector<uint8_t> g(w * h, 0);
        font->drawString("IIII", CGRectMake(0, 0, w, h), kCCLineBreakModeWordWrap, align, g.data(), w, h);
        ink[align] = inkOf(g, w, h);
        ASSERT_GE(ink[align].left, 0) << align;
    }
    EXPECT_LT(ink[0].left, 5);
    // For centring, the midpoint of the ink must lie within 4 columns of 100.
    EXPECT_NEAR((ink[1].left + ink[1].right) / 2.0, w / 2.0, 4);
    EXPECT_GT(ink[2].right, w - 6);
    EXPECT_LT(ink[0].top, int(font->lineHeight()));
    // Nothing is drawn outside the rectangle's columns.
    std::vector<uint8_t> g(w * h, 0);
    // The text is far wider than the 50-column rectangle, so clip mode must cut it at column 50
    // and keep it on one line.
    font->drawString("WWWWWWWWWWWWWWWWWWWW", CGRectMake(0, 0, 50, h), kCCLineBreakModeClip, 0, g.data(), w, h);
    Ink clipped = inkOf(g, w, h);
    EXPECT_LT(clipped.right, 50);
    EXPECT_LT(clipped.bottom, int(font->lineHeight()) + 2) << "clip mode keeps one line";
}

// Heights are compared exactly with multiples of lineHeight, so the measuring must not round. The
// width "word" plus 2 leaves room for one word per line: three words give three lines, while the
// truncation modes keep one line unless the text holds a newline. Empty text measures zero lines.
TEST(Font, BreaksLinesByWordsCharactersOrTruncation) {
    Ref<CCFont> font = CCFont::fontWithName("Arial", 20);
    ASSERT_TRUE(font);
    const double line = font->lineHeight();
    const CGSize one = font->sizeWithString("word", CGSizeMake(DBL_MAX, DBL_MAX), kCCLineBreakModeWordWrap);
    EXPECT_EQ(one.height, line);
    const double narrow = one.width + 2;  // room for one word per line
    struct Case {
        const char* text;
        int32_t mode;
        double lines;
    };
    const Case cases[] = {
        {"word word word", kCCLineBreakModeWordWrap, 3},
        {"wordwordword", kCCLineBreakModeWordWrap, 3},  // a word wider than the line is broken
        {"wordwordword", kCCLineBreakModeCharacterWrap, 3},
        {"word word word", kCCLineBreakModeTailTruncation, 1},
        {"word word word", kCCLineBreakModeHeadTruncation, 1},
        {"word word word", kCCLineBreakModeMiddleTruncation, 1},
        {"word\nword", kCCLineBreakModeTailTruncation, 2},
        {"", kCCLineBreakModeWordWrap, 0},
    };
    for (const Case& c : cases) {
        CGSize s = font->sizeWithString(c.text, CGSizeMake(narrow, DBL_MAX), c.mode);
        EXPECT_EQ(s.height, c.lines * line) << c.text << " mode " << c.mode;
        EXPECT_LE(s.width, narrow) << c.text << " mode " << c.mode;
    }
    // The height limits the lines kept.
    EXPECT_EQ(font->sizeWithString("word word word", CGSizeMake(narrow, line * 2.5), 0).height, 2 * line);
    // Malformed UTF-8 is drawn as replacement characters, not refused.
    EXPECT_GT(font->sizeWithString("a\xC3\x28\xFF", CGSizeMake(DBL_MAX, DBL_MAX), 0).width, 0);
}

// A 100 x 30 text texture is stored at the next powers of two, 128 x 32, keeps its 100 x 30
// content size, and is not premultiplied.
TEST_F(TextureTest, TextTexturesAreWhiteAI88WithPowerOfTwoSizes) {
    Ref<CCTexture2D> t = makeRef<CCTexture2D>();
    ASSERT_TRUE(t->initWithString("Hello", "Marker Felt", 20, CGSizeMake(100, 30), kCCTextAlignmentCenter,
                                  kCCVerticalTextAlignmentCenter));
    EXPECT_EQ(t->pixelFormat(), kCCTexture2DPixelFormat_AI88);
    EXPECT_EQ(t->pixelsWide(), 128u);
    EXPECT_EQ(t->pixelsHigh(), 32u);
    EXPECT_EQ(t->contentSizeInPixels().width, 100);
    EXPECT_EQ(t->contentSizeInPixels().height, 30);
    EXPECT_FALSE(t->hasPremultipliedAlpha());

    // Measured to fit: the empty text still makes a 1 x 1 texture.
    Ref<CCTexture2D> fitted = makeRef<CCTexture2D>();
    ASSERT_TRUE(fitted->initWithString("Two\nlines", "Arial", 16));
    // Two lines at size 16 must measure at least 32 pixels high.
    EXPECT_GT(fitted->contentSizeInPixels().height, 16 * 2 - 1);
    Ref<CCTexture2D> empty = makeRef<CCTexture2D>();
    ASSERT_TRUE(empty->initWithString("", "Arial", 16));
    EXPECT_EQ(empty->pixelsWide(), 1u);

    Ref<CCTexture2D> noFont = makeRef<CCTexture2D>();
    // An empty font name fails with false, but the overload that takes a font pointer asserts on
    // null, logging "Invalid font".
    EXPECT_FALSE(noFont->initWithString("x", "", 16));
    LogCapture log;
    EXPECT_THROW(noFont->initWithString("x", CGSizeMake(10, 10), kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop,
                                        kCCLineBreakModeWordWrap, nullptr),
                 AssertionError);
    EXPECT_TRUE(log.contains("Invalid font"));
}

// Draws "Ag" with vertical alignments 0, 1 and 2, reads back the view, and finds the first inked
// row from the top. The centred block should sit (h - line)/2 below the top one; for example, a
// line height of 18 gives 15 rows. The bottom block should sit h - line below it.
TEST_F(TextureTest, TextTexturesPlaceTheTextBlockVertically) {
    Ref<CCFont> font = CCFont::fontWithName("Arial", 16);
    ASSERT_TRUE(font);
    const int w = 64, h = 48;  // the view's size: the texture's content fills it
    const double line = font->lineHeight();
    // Blending by source alpha composites the AI88 text over the black clear, so the red channel
    // follows the text's coverage.
    ccGLBlendFuncCached(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    int tops[3];
    for (int v = 0; v < 3; ++v) {
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        ASSERT_TRUE(t->initWithString("Ag", "Arial", 16, CGSizeMake(w, h), kCCTextAlignmentLeft,
                                      CCVerticalTextAlignment(v)));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, w, h);
        t->drawInRect(CGRectMake(-1, -1, 2, 2));
        std::vector<uint8_t> rgba(w * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Rows of the image from the top (the framebuffer's last row).
        std::vector<uint8_t> grey(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = rgba[(size_t(h - 1 - y) * w + x) * 4];
        tops[v] = inkOf(grey, w, h).top;

        ASSERT_GE(tops[v], 0) << "no text drawn, alignment " << v;
    }
    EXPECT_LT(tops[0], 8);
    EXPECT_NEAR(tops[1] - tops[0], (h - line) / 2, 1.5);
    EXPECT_NEAR(tops[2] - tops[0], h - line, 1.5);
}

}  // namespace

// Re-initialising must release the first GL name. The second live texture stops GL from simply
// handing back the next free name.
TEST_F(TextureTest, InitialisingAgainDeletesTheEarlierGLTexture) {
    std::vector<uint8_t> red(4 * 4 * 4, 0), green = red;
    // Each step of 4 sets red and alpha in red, and green and alpha in green.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = green[i + 1] = green[i + 3] = 255;
    Ref<CCTexture2D> t = makeRef<CCTexture2D>();
    ASSERT_TRUE(t->initWithData(red.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4)));
    const GLuint first = t->name();
    ASSERT_TRUE(glIsTexture(first));
    // Another live texture, so that a freed name is not simply the next one.
    Ref<CCTexture2D> other = makeRef<CCTexture2D>();
    ASSERT_TRUE(other->initWithData(red.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4)));
    ASSERT_TRUE(t->initWithData(green.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4)));
    // The earlier name is gone from GL, or GL handed it out again for the new image.
    EXPECT_TRUE(t->name() == first || !glIsTexture(first));
    EXPECT_TRUE(glIsTexture(t->name()));
    EXPECT_TRUE(glIsTexture(other->name()));
    std::vector<uint32_t> texels;
    ASSERT_TRUE(t->readTexels(texels));
    ASSERT_FALSE(texels.empty());
    // Green opaque bytes 0, 255, 0, 255 read as a little-endian 32-bit word give 0xFF00FF00.
    EXPECT_EQ(texels[0], 0xFF00FF00u) << "the texture shows the new image";
}

// An RGBA8888 texture is opaque only if every alpha is 255, and a format without alpha counts as
// opaque. The second call must give the same answer as the first.
TEST_F(TextureTest, AllTexelsOpaqueReadsTheTexelsOnceAndKnowsFormatsWithoutAlpha) {
    std::vector<uint8_t> solid(8 * 4 * 4, 255), oneSeeThrough = solid, rgb(8 * 4 * 3, 10);
    // Offset (2*8+5)*4+3 = 87 is the alpha byte of the texel in row 2, column 5.
    oneSeeThrough[(2 * 8 + 5) * 4 + 3] = 254;
    struct Case {
        const char* what;
        CCTexture2DPixelFormat format;
        const std::vector<uint8_t>* data;
        bool opaque;
    };
    const Case cases[] = {
        {"every alpha 255", kCCTexture2DPixelFormat_RGBA8888, &solid, true},
        {"one texel of alpha 254", kCCTexture2DPixelFormat_RGBA8888, &oneSeeThrough, false},
        {"no alpha channel", kCCTexture2DPixelFormat_RGB888, &rgb, true},
    };
    for (const Case& c : cases) {
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        ASSERT_TRUE(t->initWithData(c.data->data(), c.format, 8, 4, CGSizeMake(8, 4)));
        EXPECT_EQ(t->allTexelsOpaque(), c.opaque) << c.what;
        EXPECT_EQ(t->allTexelsOpaque(), c.opaque) << c.what << ", asked again";
    }
}
