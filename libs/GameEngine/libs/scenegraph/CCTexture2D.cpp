/*
 * Creates and manages GL textures from raw pixels, decoded images, rendered text and PVR files.
 * Every path ends up with a GL name plus texel size, content size, pixel format and the fraction
 * of the texture (_maxS, _maxT) that holds content. Images and text are drawn into a power-of-two
 * or padded buffer, converted to the target format and uploaded through initWithData. Texture
 * parameters, drawing, read-back and the opacity test all work on that stored state. Two
 * process-wide settings, the default alpha format and the PVR premultiplied flag, change later
 * loads and go back to their defaults on a Singletons reset.
 */
#include "CCTexture2D.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "CCGLProgram.h"
#include "CCImage.h"
#include "CCShaderCache.h"
#include "CCTexturePVR.h"
#include "Singletons.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

namespace {

CCTexture2DPixelFormat gDefaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
bool gPVRHaveAlphaPremultiplied = false;

// Registers the reset of both settings while statics are initialised, before any texture is made.
const bool gSettingsReset = [] {
    Singletons::registerReset("CCTexture2D settings", [] {
        gDefaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
        gPVRHaveAlphaPremultiplied = false;
    });
    return true;
}();

// Zero is excluded, so empty textures fail the power-of-two checks.
bool isPowerOfTwo(uint64_t x) { return x != 0 && (x & (x - 1)) == 0; }

// Returns null for a value outside the enumeration, and callers handle that case.
const char* formatName(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888: return "RGBA8888";
        case kCCTexture2DPixelFormat_RGB888: return "RGB888";
        case kCCTexture2DPixelFormat_RGB565: return "RGB565";
        case kCCTexture2DPixelFormat_A8: return "A8";
        case kCCTexture2DPixelFormat_I8: return "I8";
        case kCCTexture2DPixelFormat_AI88: return "AI88";
        case kCCTexture2DPixelFormat_RGBA4444: return "RGBA4444";
        case kCCTexture2DPixelFormat_RGB5A1: return "RGB5A1";
        case kCCTexture2DPixelFormat_PVRTC4: return "PVRTC4";
        case kCCTexture2DPixelFormat_PVRTC2: return "PVRTC2";
    }
    return nullptr;
}

// Bytes in one uploaded row: RGB888 rows hold 3 bytes per texel although the
// format counts 32 bits.
uint64_t uploadRowBytes(CCTexture2DPixelFormat format, uint64_t width) {
    // All remaining formats are 16-bit. For example, RGB565 width 5 gives 10 bytes.
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888: return width * 4;
        case kCCTexture2DPixelFormat_RGB888: return width * 3;
        case kCCTexture2DPixelFormat_A8: return width;
        default: return width * 2;
    }
}

}  // namespace

uint64_t ccNextPowerOfTwo(uint64_t x) {
    // Smears the highest set bit of x-1 into every lower bit, then adds one. 5 → 4 → 7 → 8; 8 → 7
    // → 8. An input of 0 wraps to all ones and returns 0.
    x = x - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    x |= x >> 32;
    return x + 1;
}

bool CCTexture2D::readTexels(std::vector<uint32_t>& texels) const {
    texels.clear();
    if (!_name || _width == 0 || _height == 0) return false;
    texels.resize(size_t(_width) * size_t(_height));
    // Clears up to 16 pending GL errors so that the check after glReadPixels sees only its own
    // result.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint previous = 0;
    // Reading works by attaching the texture to a temporary framebuffer. The caller's framebuffer
    // binding is restored afterwards.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _name, 0);
    bool read = false;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glReadPixels(0, 0, GLsizei(_width), GLsizei(_height), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        read = glGetError() == GL_NO_ERROR;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    if (!read) texels.clear();
    return read;
}

bool CCTexture2D::allTexelsOpaque() {
    // Cached result: -1 is unknown, 0 is not opaque or could not be read, 1 is opaque. Each init
    // resets it to -1.
    if (_opaqueTexels >= 0) return _opaqueTexels == 1;
    // Stored as 0 first, so a failed read is cached as not opaque.
    _opaqueTexels = 0;
    if (!_name || _width == 0 || _height == 0) return false;
    // Formats with no alpha channel count as opaque without reading anything back.
    if (_format == kCCTexture2DPixelFormat_RGB888 || _format == kCCTexture2DPixelFormat_RGB565) {
        _opaqueTexels = 1;
        return true;
    }
    std::vector<uint32_t> texels;
    if (!readTexels(texels)) return false;
    // RGBA bytes: alpha is the high byte of each little-endian word.
    for (uint32_t t : texels)
        if ((t >> 24) != 0xFF) return false;
    _opaqueTexels = 1;
    return true;
}

CCTexture2D::~CCTexture2D() { releaseName(); }

void CCTexture2D::releaseName() {
    // The old name is deleted before any re-init, so re-initialising never leaks a GL texture.
    if (_name) ccGLDeleteTextureCached(_name);
    _name = 0;
}

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, uint64_t pixelsWide,
                               uint64_t pixelsHigh, CGSize contentSize) {
    // Rows are packed as tightly as the row size allows, so that GL never reads
    // past the end of the caller's rows.
    const uint64_t rowBytes = uploadRowBytes(pixelFormat, pixelsWide);
    // Example: RGB888 width 5 gives 15-byte rows and alignment 1; A8 width 6 gives alignment 2;
    // RGBA8888 always gives 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 == 0 ? 4 : rowBytes % 2 == 0 ? 2 : 1);

    releaseName();
    glGenTextures(1, &_name);
    ccGLBindTextureUnit0(_name);
    // New textures filter linearly and clamp, which is also valid for non-power-of-two sizes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const auto w = GLsizei(pixelsWide), h = GLsizei(pixelsHigh);
    switch (pixelFormat) {
        case kCCTexture2DPixelFormat_RGBA8888:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            break;
        case kCCTexture2DPixelFormat_RGB888:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, data);
            break;
        case kCCTexture2DPixelFormat_RGBA4444:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, data);
            break;
        case kCCTexture2DPixelFormat_RGB5A1:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, data);
            break;
        case kCCTexture2DPixelFormat_RGB565:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, data);
            break;
        case kCCTexture2DPixelFormat_AI88:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, w, h, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, data);
            break;
        case kCCTexture2DPixelFormat_A8:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, data);
            break;
        default:
            // PVRTC and I8 data cannot be uploaded through this path.
            VM_ASSERT(false, "%s", "");
    }

    _size = contentSize;
    _width = pixelsWide;
    _height = pixelsHigh;
    _format = pixelFormat;
    // The part of the texture that holds content. For example, 100 content pixels in a 128-texel
    // texture gives 0.78125. A zero size gives 0.
    _maxS = pixelsWide ? float(contentSize.width / double(pixelsWide)) : 0.f;
    _maxT = pixelsHigh ? float(contentSize.height / double(pixelsHigh)) : 0.f;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = false;
    _opaqueTexels = -1;
    _resolutionType = 0;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

bool CCTexture2D::initWithCGImage(const CCImage* image, int32_t resolutionType) {
    if (!image) return false;
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    // The top byte of the configuration's OS version word is used as the major version.
    const unsigned majorVersion = conf->OSVersion() >> 24;

    const CCImageAlphaInfo info = image->alphaInfo();
    bool hasAlpha = info == kCCImageAlphaPremultipliedLast || info == kCCImageAlphaPremultipliedFirst ||
                    info == kCCImageAlphaLast || info == kCCImageAlphaFirst;
    // On major version 4, images whose alpha byte is skipped are still treated as having alpha.
    if (majorVersion == 4 && info == kCCImageAlphaNoneSkipLast) hasAlpha = true;

    CCTexture2DPixelFormat pixelFormat;
    // Images without a colour space become alpha-only. Opaque images use RGBA8888 only when that
    // is the default, and RGB565 otherwise.
    if (image->hasColorSpace()) {
        if (hasAlpha)
            pixelFormat = gDefaultAlphaPixelFormat;
        else
            pixelFormat = gDefaultAlphaPixelFormat == kCCTexture2DPixelFormat_RGBA8888
                              ? kCCTexture2DPixelFormat_RGBA8888
                              : kCCTexture2DPixelFormat_RGB565;
    } else {
        pixelFormat = kCCTexture2DPixelFormat_A8;
    }

    const uint64_t imageW = image->width(), imageH = image->height();
    uint64_t textureW = imageW, textureH = imageH;
    // Without non-power-of-two support, each side rounds up. For example, 100 x 60 becomes 128 x
    // 64.
    if (!conf->supportsNPOT()) {
        textureW = ccNextPowerOfTwo(imageW);
        textureH = ccNextPowerOfTwo(imageH);
    }
    if (majorVersion >= 5) {
        // Rows of a multiple of 4 bytes.
        const unsigned bpp = bitsPerPixelForFormat(pixelFormat);
        const uint64_t bytes = bpp * textureW / 8;
        // Pads the width so rows fill whole 4-byte words. Example: 16 bpp with width 3 gives 6
        // bytes, padded by (4-2)/2 = 1 texel to width 4. 32-bit rows never need it.
        if (bytes % 4 != 0 && bpp >= 8) textureW += (4 - bytes % 4) / (bpp / 8);
    }
    const uint64_t maxTextureSize = uint64_t(std::max(conf->maxTextureSize(), 0));
    // A negative maximum counts as 0, which refuses every image.
    if (textureW > maxTextureSize || textureH > maxTextureSize) return false;

    // Draw the image into the top-left corner of a cleared buffer of the
    // texel size, as 4 bytes R, G, B, A per texel or 1 byte of alpha.
    const std::vector<uint8_t>& src = image->pixels();
    std::vector<uint8_t> drawn;
    bool fourBytes = true;
    switch (pixelFormat) {
        case kCCTexture2DPixelFormat_RGBA8888:
        case kCCTexture2DPixelFormat_RGB888:
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1:
            // Source rows are read as imageW pixels of 4 bytes. Padding texels to the right and
            // below stay zero.
            drawn.assign(textureW * textureH * 4, 0);
            for (uint64_t y = 0; y < imageH; ++y)
                std::memcpy(&drawn[y * textureW * 4], &src[y * imageW * 4], imageW * 4);
            break;
        case kCCTexture2DPixelFormat_A8:
            fourBytes = false;
            drawn.assign(textureW * textureH, 0);
            for (uint64_t y = 0; y < imageH; ++y)
                for (uint64_t x = 0; x < imageW; ++x) drawn[y * textureW + x] = src[(y * imageW + x) * 4 + 3];
            break;
        default:
            VM_ASSERT(false, "Invalid pixel format");
    }

    // Convert to the smaller formats in one pass.
    const uint64_t count = textureW * textureH;
    std::vector<uint8_t> converted;
    auto put16 = [&converted](uint64_t i, uint16_t v) { std::memcpy(&converted[i * 2], &v, 2); };
    switch (pixelFormat) {
        case kCCTexture2DPixelFormat_RGB888:
            converted.resize(count * 3);
            for (uint64_t i = 0; i < count; ++i) std::memcpy(&converted[i * 3], &drawn[i * 4], 3);
            break;
        case kCCTexture2DPixelFormat_RGB565:
            converted.resize(count * 2);
            for (uint64_t i = 0; i < count; ++i) {
                const uint8_t* p = &drawn[i * 4];
                // Keeps the top 5, 6 and 5 bits of R, G and B. For example, white becomes 0xFFFF.
                put16(i, uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)));
            }
            break;
        case kCCTexture2DPixelFormat_RGBA4444:
            converted.resize(count * 2);
            for (uint64_t i = 0; i < count; ++i) {
                const uint8_t* p = &drawn[i * 4];
                put16(i, uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4)));
            }
            break;
        case kCCTexture2DPixelFormat_RGB5A1:
            converted.resize(count * 2);
            for (uint64_t i = 0; i < count; ++i) {
                const uint8_t* p = &drawn[i * 4];
                // Alpha below 128 turns the whole texel into 0, so colour is dropped along with
                // it.
                put16(i, p[3] >= 128
                             ? uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | 1)
                             : uint16_t(0));
            }
            break;
        default:
            // RGBA8888 and A8 are uploaded from the drawn buffer as they are.
            converted.swap(drawn);
    }

    initWithData(converted.data(), pixelFormat, textureW, textureH, CGSize{double(imageW), double(imageH)});
    // Set after initWithData, which clears the flag. Only the 4-byte paths with alpha count as
    // premultiplied, never A8.
    _hasPremultipliedAlpha = hasAlpha && fourBytes;
    _resolutionType = resolutionType;
    return true;
}

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                 CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode,
                                 const CCFont* font) {
    VM_ASSERT(font != nullptr, "Invalid font");
    // Negative dimensions count as 0. Sizes below one pixel or beyond the largest texture are
    // refused.
    const double dw = dimensions.width > 0 ? dimensions.width : 0;
    const double dh = dimensions.height > 0 ? dimensions.height : 0;
    const uint64_t maxTextureSize =
        uint64_t(std::max(CCConfiguration::sharedConfiguration()->maxTextureSize(), 0));
    // A bitmap that cannot be made (empty or beyond the largest texture).
    if (!(dw >= 1 && dh >= 1 && dw <= double(maxTextureSize) && dh <= double(maxTextureSize))) return false;
    // Fractions truncate before rounding up. For example, 100.5 becomes 100, then 128.
    const uint64_t textureW = ccNextPowerOfTwo(uint64_t(dw));
    const uint64_t textureH = ccNextPowerOfTwo(uint64_t(dh));
    if (textureW > maxTextureSize || textureH > maxTextureSize) return false;

    const uint64_t count = textureW * textureH;
    // Twice the texel count, so the one-byte coverage the font draws can grow into two-byte AI88
    // texels in place.
    std::vector<uint8_t> data(count * 2, 0);

    CGRect rect{CGPoint{0, 0}, CGSize{dimensions.width, dimensions.height}};
    if (vAlignment == kCCVerticalTextAlignmentCenter || vAlignment == kCCVerticalTextAlignmentBottom) {
        const CGSize measured = font->sizeWithString(string, dimensions, lineBreakMode);
        // Example: height 50 and measured text 20 give y = 15 when centred and 30 when
        // bottom-aligned.
        const double y = vAlignment == kCCVerticalTextAlignmentCenter ? (dimensions.height - measured.height) / 2
                                                                      : dimensions.height - measured.height;
        rect = CGRect{CGPoint{0, y}, CGSize{dimensions.width, measured.height}};
    }
    font->drawString(string, rect, lineBreakMode, hAlignment, data.data(), uint32_t(textureW),
                     uint32_t(textureH));

    // Grey coverage g becomes luminance 255 with alpha g.
    for (uint64_t i = count; i-- > 0;) {
        const uint8_t g = data[i];
        data[i * 2] = 255;
        data[i * 2 + 1] = g;
    }
    // The content size is the requested dimensions, so _maxS and _maxT cover only the text area.
    return initWithData(data.data(), kCCTexture2DPixelFormat_AI88, textureW, textureH, dimensions);
}

bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, double fontSize) {
    Ref<CCFont> font = CCFont::fontWithName(fontName, fontSize);
    if (!font) return false;
    // Measures with no limit, so the texture fits the whole string. A zero side becomes 1 so an
    // empty string is not refused.
    CGSize dim = font->sizeWithString(string, CGSize{DBL_MAX, DBL_MAX}, kCCLineBreakModeWordWrap);
    if (dim.width == 0) dim.width = 1;
    if (dim.height == 0) dim.height = 1;
    return initWithString(string, dim, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop,
                          kCCLineBreakModeWordWrap, font.get());
}

bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                 CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment,
                          kCCLineBreakModeWordWrap);
}

bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, double fontSize,
                                 CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                 CCLineBreakMode lineBreakMode) {
    Ref<CCFont> font = CCFont::fontWithName(fontName, fontSize);
    if (!font) return false;
    return initWithString(string, dimensions, hAlignment, vAlignment, lineBreakMode, font.get());
}

bool CCTexture2D::initWithPVRFile(const std::string& file) {
    // The file lookup also reports the resolution type that gets stored.
    int32_t resolutionType = 0;
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(file, &resolutionType);
    if (fullPath.empty()) return false;
    Ref<CCTexturePVR> pvr = makeRef<CCTexturePVR>();
    if (!pvr->initWithContentsOfFile(fullPath)) return false;
    pvr->setRetainName(true);
    // The texture takes over the PVR loader's GL name, and its own old name is deleted first.
    releaseName();
    _name = pvr->name();
    // The whole PVR texture is content, so texture coordinates go to 1.
    _maxS = 1;
    _maxT = 1;
    _width = pvr->width();
    _height = pvr->height();
    _size = CGSize{double(_width), double(_height)};
    _format = pvr->format();
    _hasMipmaps = pvr->numberOfMipmaps() > 1;
    _opaqueTexels = -1;
    // A file that forces its own flag overrides the global setting from
    // PVRImagesHavePremultipliedAlpha.
    _hasPremultipliedAlpha =
        pvr->forcePremultipliedAlpha() ? pvr->hasPremultipliedAlpha() : gPVRHaveAlphaPremultiplied;
    _resolutionType = resolutionType;
    return true;
}

unsigned CCTexture2D::bitsPerPixelForFormat() const { return bitsPerPixelForFormat(_format); }

unsigned CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
        // RGB888 counts as 32 bits here even though its upload rows hold 3 bytes per texel.
        case kCCTexture2DPixelFormat_RGB888: return 32;
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_AI88:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1: return 16;
        case kCCTexture2DPixelFormat_A8:
        case kCCTexture2DPixelFormat_I8: return 8;
        case kCCTexture2DPixelFormat_PVRTC4: return 4;
        case kCCTexture2DPixelFormat_PVRTC2: return 2;
    }
    VM_ASSERT(false, "bitsPerPixelForFormat: %ld, unrecognised pixel format", long(format));
    // Unknown formats trip the assertion and return UINT_MAX.
    return unsigned(-1);
}

std::string CCTexture2D::stringForFormat() const {
    const char* name = formatName(_format);
    VM_ASSERT(name != nullptr, "stringForFormat: %ld, unrecognised pixel format", long(_format));
    return name;
}

void CCTexture2D::generateMipmap() {
    // GL mipmap generation here requires power-of-two sides. On success the filter setters switch
    // to mipmap variants.
    VM_ASSERT(isPowerOfTwo(_width) && isPowerOfTwo(_height), "Mimpap texture only works in POT textures");
    ccGLBindTextureUnit0(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
}

void CCTexture2D::setTexParameters(const ccTexParams* texParams) {
    // Repeat wrapping is only accepted for power-of-two textures.
    VM_ASSERT((isPowerOfTwo(_width) && isPowerOfTwo(_height)) ||
                  (texParams->wrapS == GL_CLAMP_TO_EDGE && texParams->wrapT == GL_CLAMP_TO_EDGE),
              "GL_CLAMP_TO_EDGE should be used in NPOT dimensions");
    ccGLBindTextureUnit0(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams->wrapT));
}

void CCTexture2D::setAliasTexParameters() {
    ccGLBindTextureUnit0(_name);
    // Uses the nearest mipmap level when mipmaps exist, otherwise plain nearest filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void CCTexture2D::setAntiAliasTexParameters() {
    ccGLBindTextureUnit0(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CCTexture2D::drawAtPoint(CGPoint point) {
    // Texel size times the content fraction gives the content size in pixels. For example, 128 *
    // 0.78125 = 100.
    const float w = float(_width) * _maxS, h = float(_height) * _maxT;
    const float x = float(point.x), y = float(point.y);
    drawInRect(CGRect{CGPoint{x, y}, CGSize{w, h}});
}

void CCTexture2D::drawInRect(CGRect rect) {
    const float x0 = float(rect.origin.x), y0 = float(rect.origin.y);
    const float x1 = float(rect.origin.x + rect.size.width), y1 = float(rect.origin.y + rect.size.height);
    const GLfloat vertices[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    // T runs from _maxT at y0 to 0 at y1. The strip order is bottom-left, bottom-right, top-left,
    // top-right.
    const GLfloat coordinates[] = {0.f, _maxT, _maxS, _maxT, 0.f, 0.f, _maxS, 0.f};

    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    if (_shaderProgram) {
        _shaderProgram->use();
        _shaderProgram->setUniformsForBuiltins();
    }
    ccGLBindTextureUnit0(_name);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Counts every draw for the engine's statistics.
    ++ccDrawCallCount;
}

void CCTexture2D::releaseData(void* data) { std::free(data); }

// Returns the data unchanged and ignores the length.
void* CCTexture2D::keepData(void* data, unsigned) { return data; }

std::string CCTexture2D::description() const {
    const char* name = formatName(_format);
    return stringWithFormat("<%s = %p | Name = %i | Dimensions = %lux%lu | Pixel format = %s | Coordinates = (%.2f, %.2f)>",
                            className().c_str(), static_cast<const void*>(this), int(_name),
                            static_cast<unsigned long>(_width), static_cast<unsigned long>(_height),
                            name ? name : "", double(_maxS), double(_maxT));
}

CGSize CCTexture2D::contentSize() const {
    // Pixels to points. For example, 200 pixels at scale factor 2 gives 100 points.
    return CGSize{_size.width / ccSharedScaleFactor, _size.height / ccSharedScaleFactor};
}

void CCTexture2D::setShaderProgram(CCGLProgram* program) { _shaderProgram = program; }

// Affects only textures made later through initWithCGImage.
void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) { gDefaultAlphaPixelFormat = format; }

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return gDefaultAlphaPixelFormat; }

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    gPVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool CCTexture2D::PVRImagesHavePremultipliedAlpha() { return gPVRHaveAlphaPremultiplied; }
