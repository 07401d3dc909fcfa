#include "CCTexturePVR.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "Log.h"
#include "ZipUtils.h"
#include "ccGLStateCache.h"

namespace {

constexpr GLenum kNone = GLenum(-1);

enum LayoutIndex {
    kBGRA8888, kRGBA8888, kRGBA4444, kRGBA5551, kRGB565, kRGB888, kA8, kI8, kAI88,
    kPVRTC2RGB, kPVRTC2RGBA, kPVRTC4RGB, kPVRTC4RGBA,
};

const ccPVRTexturePixelFormatInfo kLayouts[] = {
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true, false, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true, true, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true, false, kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true, true, kCCTexture2DPixelFormat_PVRTC4},
};

struct V2Code {
    uint32_t code;
    LayoutIndex layout;
};
const V2Code kV2Codes[] = {
    {0x10, kRGBA4444}, {0x11, kRGBA5551}, {0x12, kRGBA8888}, {0x13, kRGB565},
    {0x15, kRGB888},   {0x16, kI8},       {0x17, kAI88},     {0x18, kPVRTC2RGBA},
    {0x19, kPVRTC4RGBA}, {0x1A, kBGRA8888}, {0x1B, kA8},
};

struct V3Format {
    uint64_t format;
    LayoutIndex layout;
};
const V3Format kV3Formats[] = {
    {0, kPVRTC2RGB},
    {1, kPVRTC2RGBA},
    {2, kPVRTC4RGB},
    {3, kPVRTC4RGBA},
    {0x0808080861726762ULL, kBGRA8888},
    {0x0808080861626772ULL, kRGBA8888},
    {0x0404040461626772ULL, kRGBA4444},
    {0x0105050561626772ULL, kRGBA5551},
    {0x0005060500626772ULL, kRGB565},
    {0x0008080800626772ULL, kRGB888},
    {0x0000000800000061ULL, kA8},
    {0x000000080000006CULL, kI8},
    {0x000008080000616CULL, kAI88},
};

constexpr size_t kHeaderLength = 52;
constexpr uint32_t kV3Version = 0x03525650;

uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t readU64(const unsigned char* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

bool isPowerOfTwo(uint64_t x) { return x != 0 && (x & (x - 1)) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Block size in texels and the size of a level in blocks, at least 2 x 2.
struct LevelBlocks {
    uint64_t blockSize, across, down;
};
LevelBlocks blocksFor(LayoutIndex layout, uint64_t w, uint64_t h) {
    LevelBlocks b{1, w, h};
    if (layout == kPVRTC2RGB || layout == kPVRTC2RGBA)
        b = {32, w / 8, h / 4};
    else if (layout == kPVRTC4RGB || layout == kPVRTC4RGBA)
        b = {16, w / 4, h / 4};
    b.across = std::max<uint64_t>(b.across, 2);
    b.down = std::max<uint64_t>(b.down, 2);
    return b;
}

void logTooManyLevels() {
    VMLog("scenegraph: TexturePVR: Maximum number of mimpaps reached. Increate the CC_PVRMIPMAP_MAX value");
}

}  // namespace

CCTexturePVR::~CCTexturePVR() {
    if (_name && !_retainName) ccGLDeleteTextureCached(_name);
}

void CCTexturePVR::reset() {
    std::memset(_mipmaps, 0, sizeof _mipmaps);
    _numberOfMipmaps = 0;
    _width = _height = 0;
    _hasAlpha = _hasPremultipliedAlpha = _forcePremultipliedAlpha = false;
    _retainName = false;
    _format = kCCTexture2DPixelFormat_RGBA8888;
    _pixelFormatInfo = nullptr;
}

bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, size_t length) {
    if (!data || length < kHeaderLength || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    const uint32_t height = readU32(data + 4), width = readU32(data + 8);
    if (!conf->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;

    const uint32_t code = readU32(data + 16) & 0xFF;
    const V2Code* found = nullptr;
    for (const auto& c : kV2Codes)
        if (c.code == code) found = &c;
    if (!found) return false;
    const LayoutIndex layout = found->layout;

    _pixelFormatInfo = &kLayouts[layout];
    _numberOfMipmaps = 0;
    _width = width;
    _height = height;
    _hasAlpha = readU32(data + 40) != 0;
    _format = _pixelFormatInfo->ccPixelFormat;

    const uint64_t dataLength = readU32(data + 20);
    if (dataLength == 0) return true;
    if (dataLength > length - kHeaderLength) return false;

    const unsigned char* bytes = data + kHeaderLength;
    uint64_t offset = 0, w = width, h = height;
    while (offset < dataLength) {
        if (layout == kBGRA8888 && !conf->supportsBGRA8888()) return false;
        const LevelBlocks b = blocksFor(layout, w, h);
        const uint64_t size = b.across * b.down * (b.blockSize * _pixelFormatInfo->bpp / 8);
        const uint64_t packet = std::min(size, dataLength - offset);
        // A short level would make GL read past the end of the file's bytes.
        if (packet < size) {
            VMLog("scenegraph: TexturePVR: mipmap level %lu is truncated", static_cast<unsigned long>(_numberOfMipmaps));
            return false;
        }
        if (_numberOfMipmaps + 1 >= CC_PVRMIPMAP_MAX) {
            logTooManyLevels();
            return false;
        }
        _mipmaps[_numberOfMipmaps].address = bytes + offset;
        _mipmaps[_numberOfMipmaps].len = static_cast<unsigned>(packet);
        ++_numberOfMipmaps;
        offset += packet;
        w = std::max<uint64_t>(w >> 1, 1);
        h = std::max<uint64_t>(h >> 1, 1);
    }
    return true;
}

bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, size_t length) {
    if (!data || length < kHeaderLength || readU32(data) != kV3Version) return false;
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    const uint64_t pixelFormat = readU64(data + 8);
    const V3Format* found = nullptr;
    for (const auto& f : kV3Formats)
        if (f.format == pixelFormat) found = &f;
    if (!found) return false;
    const LayoutIndex layout = found->layout;

    _pixelFormatInfo = &kLayouts[layout];
    _format = _pixelFormatInfo->ccPixelFormat;
    _hasAlpha = _pixelFormatInfo->alpha;
    _forcePremultipliedAlpha = true;
    _hasPremultipliedAlpha = (readU32(data + 4) & 2) != 0;
    _height = readU32(data + 24);
    _width = readU32(data + 28);
    const uint32_t levels = readU32(data + 44);
    if (levels >= CC_PVRMIPMAP_MAX) {
        logTooManyLevels();
        return false;
    }
    _numberOfMipmaps = levels;
    if (levels == 0) return true;

    const uint64_t metadataLength = readU32(data + 48);
    if (metadataLength > length - kHeaderLength) {
        VMLog("scenegraph: CCTexurePVR: Invalid length");
        _numberOfMipmaps = 0;
        return false;
    }
    uint64_t offset = kHeaderLength + metadataLength, w = _width, h = _height;
    for (uint32_t i = 0; i < levels; ++i) {
        if (layout == kBGRA8888 && !conf->supportsBGRA8888()) {
            _numberOfMipmaps = 0;
            return false;
        }
        const LevelBlocks b = blocksFor(layout, w, h);
        const uint64_t size = b.across * b.down * (b.blockSize * _pixelFormatInfo->bpp / 8);
        const uint64_t packet = std::min(size, length - offset);
        // A short level would make GL read past the end of the file's bytes.
        if (packet < size) {
            VMLog("scenegraph: CCTexurePVR: Invalid length");
            _numberOfMipmaps = 0;
            return false;
        }
        _mipmaps[i].address = data + offset;
        _mipmaps[i].len = static_cast<unsigned>(packet);
        offset += packet;
        w = std::max<uint64_t>(w >> 1, 1);
        h = std::max<uint64_t>(h >> 1, 1);
    }
    return true;
}

bool CCTexturePVR::createGLTexture() {
    if (_numberOfMipmaps > 0) {
        if (_name) ccGLDeleteTextureCached(_name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &_name);
        ccGLBindTextureUnit0(_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _numberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const GLenum pending = glGetError();
    if (pending) std::printf("OpenGL error 0x%04X in %s %d\n", pending, "-[CCTexturePVR createGLTexture]", __LINE__);
    if (_numberOfMipmaps == 0) return true;

    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    GLsizei w = GLsizei(_width), h = GLsizei(_height);
    for (uint64_t i = 0; i < _numberOfMipmaps; ++i) {
        const CCPVRMipmap& level = _mipmaps[i];
        if (_pixelFormatInfo->compressed) {
            if (!conf->supportsPVRTC()) {
                VMLog("scenegraph: TexturePVR: PVRTC compressed textures are not supported by this OpenGL");
                return false;
            }
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), _pixelFormatInfo->internalFormat, w, h, 0,
                                   GLsizei(level.len), level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(_pixelFormatInfo->internalFormat), w, h, 0,
                         _pixelFormatInfo->format, _pixelFormatInfo->type, level.address);
        }
        if (glGetError() != GL_NO_ERROR) return false;
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    return true;
}

bool CCTexturePVR::initWithContentsOfFile(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    unsigned char* bytes = nullptr;
    int64_t length = -1;
    if (endsWith(lower, ".ccz"))
        length = ccInflateCCZFile(path.c_str(), &bytes);
    else if (endsWith(lower, ".gz"))
        length = ccInflateGZipFile(path.c_str(), &bytes);
    else
        length = ccLoadFileIntoMemory(path.c_str(), &bytes);
    if (length < 0 || !bytes) {
        std::free(bytes);
        return false;
    }
    reset();
    const size_t size = static_cast<size_t>(length);
    bool ok = unpackPVRv2Data(bytes, size) || unpackPVRv3Data(bytes, size);
    ok = ok && createGLTexture();
    // The level records point into the bytes, which go now.
    std::memset(_mipmaps, 0, sizeof _mipmaps);
    std::free(bytes);
    return ok;
}

bool CCTexturePVR::initWithContentsOfURL(const std::string& url) {
    static const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    return initWithContentsOfFile(url.substr(scheme.size()));
}

Ref<CCTexturePVR> CCTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
    Ref<CCTexturePVR> pvr = makeRef<CCTexturePVR>();
    return pvr->initWithContentsOfFile(path) ? pvr : nullptr;
}

Ref<CCTexturePVR> CCTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
    Ref<CCTexturePVR> pvr = makeRef<CCTexturePVR>();
    return pvr->initWithContentsOfURL(url) ? pvr : nullptr;
}
