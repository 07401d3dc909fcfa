/*
 * Loads a PVR texture file into a GL texture with all its mipmap levels; the file has a version 2
 * or version 3 header and may be ccz or gzip compressed. initWithContentsOfFile reads the bytes
 * and calls reset to clear the state, then tries the version 2 parser before the version 3 one.
 * Each parser maps a header code to a row of kLayouts and fills _mipmaps with pointers and lengths
 * inside the loaded bytes. createGLTexture then uploads every level from those pointers, so it
 * must run before the bytes are freed; after that the records are zeroed.
 */
#include "CCTexturePVR.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "Log.h"
#include "ZipUtils.h"
#include "ccGLStateCache.h"

namespace {

// Marks the GL format and type of compressed rows, which are uploaded with glCompressedTexImage2D,
// so these fields are never read for them.
constexpr GLenum kNone = GLenum(-1);

// Each value is a row index into kLayouts, so the enum and the table must stay in the same order.
enum LayoutIndex {
    kBGRA8888, kRGBA8888, kRGBA4444, kRGBA5551, kRGB565, kRGB888, kA8, kI8, kAI88,
    kPVRTC2RGB, kPVRTC2RGBA, kPVRTC4RGB, kPVRTC4RGBA,
};

// Columns, as the code reads them: internal format, format, type, bits per pixel, compressed,
// alpha, and the engine pixel format.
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
// Version 2 keys on the low byte of the flags word at offset 16; a code missing from this table
// fails the load.
const V2Code kV2Codes[] = {
    {0x10, kRGBA4444}, {0x11, kRGBA5551}, {0x12, kRGBA8888}, {0x13, kRGB565},
    {0x15, kRGB888},   {0x16, kI8},       {0x17, kAI88},     {0x18, kPVRTC2RGBA},
    {0x19, kPVRTC4RGBA}, {0x1A, kBGRA8888}, {0x1B, kA8},
};

struct V3Format {
    uint64_t format;
    LayoutIndex layout;
};
// Version 3 keys on the whole 64-bit pixel format word at offset 8, matched exactly.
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

// Both header versions are read as 52 bytes; version 2 level data starts right after the header,
// and version 3 data starts after the metadata that follows it.
constexpr size_t kHeaderLength = 52;
constexpr uint32_t kV3Version = 0x03525650;

// Little-endian whatever the host byte order, so the header reads the same on every platform.
uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t readU64(const unsigned char* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

bool isPowerOfTwo(uint64_t x) { return x != 0 && (x & (x - 1)) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// a x b x c, or the largest count there is when that does not fit (sizes
// come from the file's header).
uint64_t product(uint64_t a, uint64_t b, uint64_t c) {
    // Widths and heights come from 32-bit header fields and the third factor is at most 4 bytes,
    // so with these callers the 128-bit product cannot wrap; a saturated result is then cut by the
    // caller's min.
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b * c;
    return p > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max() : uint64_t(p);
}

// The bytes a level of w x h texels takes in the file: blocks of 32 texels
// (PVRTC 2 bpp, 8 x 4), 16 texels (PVRTC 4 bpp, 4 x 4) or single texels, at
// least 2 x 2 blocks. The caller cuts it to the bytes that remain, which is
// how a last level of 1 x 1 texels fits.
uint64_t levelSize(LayoutIndex layout, uint64_t w, uint64_t h) {
    uint64_t blockSize = 1, across = w, down = h;
    if (layout == kPVRTC2RGB || layout == kPVRTC2RGBA) {
        blockSize = 32;
        across = w / 8;
        down = h / 4;
    } else if (layout == kPVRTC4RGB || layout == kPVRTC4RGBA) {
        blockSize = 16;
        across = w / 4;
        down = h / 4;
    }
    // Example: a 64 x 64 PVRTC 4 bpp level is 16 x 16 blocks of 16*4/8 = 8 bytes, giving 2048
    // bytes; at 1 x 1 it is still 2 x 2 blocks, giving 32 bytes; a 1 x 1 RGBA8888 level comes to
    // 2*2*4 = 16 bytes.
    across = std::max<uint64_t>(across, 2);
    down = std::max<uint64_t>(down, 2);
    return product(across, down, blockSize * kLayouts[layout].bpp / 8);
}

// The bytes GL reads for an uncompressed level (rows packed, alignment 1). A
// level cut shorter than that would make GL read past the file's bytes.
// Compressed levels are handed over with their length, which GL checks.
uint64_t uploadSize(LayoutIndex layout, uint64_t w, uint64_t h) {
    const ccPVRTexturePixelFormatInfo& info = kLayouts[layout];
    // 24-bit layouts give 3 bytes per texel; returning 0 for compressed layouts lets them pass the
    // caller's truncation check.
    return info.compressed ? 0 : product(w, h, info.bpp / 8);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 for any other character, which the caller treats as a malformed escape.
    return -1;
}

// The local path of a file URL: "file:" (any case), then "//" with an empty
// host or "localhost", or a path straight away; the path ends before a query
// or fragment and has its percent-escapes decoded. Nothing for any other URL,
// a malformed escape or an escaped NUL.
std::optional<std::string> filePathOfURL(const std::string& url) {
    static const std::string scheme = "file:";
    // Compares case-insensitively against the lowercase scheme, so "FILE:" and "File:" also match.
    if (url.size() < scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return std::nullopt;
    std::string rest = url.substr(scheme.size());
    // The cut is made on raw characters, so an escaped ? survives it and decodes to a literal ? in
    // the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return std::nullopt;
        std::string host = rest.substr(2, slash - 2);
        std::transform(host.begin(), host.end(), host.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // The bounds test requires two characters after the %; hexValue is asked about the second
        // only when the first is valid.
        const int hi = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(rest[i + 2]) : -1;
        // An escaped NUL is refused because the path is later passed on as a C string, where it
        // would end the name early.
        if (lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        path += char(hi * 16 + lo);
        i += 2;
    }
    return path;
}

void logTooManyLevels() {
    VMLog("scenegraph: TexturePVR: Maximum number of mimpaps reached. Increate the CC_PVRMIPMAP_MAX value");
}

}  // namespace

CCTexturePVR::~CCTexturePVR() {
    // Nothing is deleted when _retainName is set or when no name was ever made.
    if (_name && !_retainName) ccGLDeleteTextureCached(_name);
}

void CCTexturePVR::reset() {
    // _forcePremultipliedAlpha and _hasPremultipliedAlpha are set only by the version 3 parser, so
    // for a version 2 file they keep the false values given here.
    std::memset(_mipmaps, 0, sizeof _mipmaps);
    _numberOfMipmaps = 0;
    _width = _height = 0;
    _hasAlpha = _hasPremultipliedAlpha = _forcePremultipliedAlpha = false;
    _retainName = false;
    _format = kCCTexture2DPixelFormat_RGBA8888;
    _pixelFormatInfo = nullptr;
}

bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, size_t length) {
    // The 52-byte minimum also ensures that the length - kHeaderLength subtraction below cannot
    // wrap.
    if (!data || length < kHeaderLength || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    // Version 2 stores the height before the width.
    const uint32_t height = readU32(data + 4), width = readU32(data + 8);
    // Only version 2 checks power-of-two sizes against the device.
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
    // A zero data length is accepted with no levels; createGLTexture then makes no GL texture and
    // still reports success.
    if (dataLength == 0) return true;
    if (dataLength > length - kHeaderLength) return false;

    const unsigned char* bytes = data + kHeaderLength;
    uint64_t offset = 0, w = width, h = height;
    // Each packet is at least one of the bytes that remain, so the loop always advances. Example:
    // an 8 x 8 RGBA8888 file with 340 data bytes yields levels of 256, 64 and 16 bytes, then a 1 x
    // 1 level whose 16-byte estimate is cut to the 4 bytes left, which is exactly what GL reads.
    while (offset < dataLength) {
        if (layout == kBGRA8888 && !conf->supportsBGRA8888()) return false;
        const uint64_t packet = std::min(levelSize(layout, w, h), dataLength - offset);
        if (packet < uploadSize(layout, w, h)) {
            VMLog("scenegraph: TexturePVR: mipmap level %lu is truncated", static_cast<unsigned long>(_numberOfMipmaps));
            return false;
        }
        // The + 1 keeps the count below CC_PVRMIPMAP_MAX, the same bound the version 3 parser puts
        // on its level count.
        if (_numberOfMipmaps + 1 >= CC_PVRMIPMAP_MAX) {
            logTooManyLevels();
            return false;
        }
        _mipmaps[_numberOfMipmaps].address = bytes + offset;
        // The value fits in unsigned here, because a packet is at most dataLength, which is read
        // from a 32-bit field.
        _mipmaps[_numberOfMipmaps].len = static_cast<unsigned>(packet);
        ++_numberOfMipmaps;
        offset += packet;
        // Sizes halve at each level but never drop below 1, matching how createGLTexture steps its
        // dimensions.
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
    // Version 3 takes alpha from the layout rather than from the header.
    _hasAlpha = _pixelFormatInfo->alpha;
    _forcePremultipliedAlpha = true;
    // The flag bit with value 2 in the flags word marks premultiplied alpha.
    _hasPremultipliedAlpha = (readU32(data + 4) & 2) != 0;
    _height = readU32(data + 24);
    _width = readU32(data + 28);
    const uint32_t levels = readU32(data + 44);
    if (levels >= CC_PVRMIPMAP_MAX) {
        logTooManyLevels();
        return false;
    }
    // Set before the records are filled, which is why each failure below sets it back to 0.
    _numberOfMipmaps = levels;
    // Zero levels succeed without reading further, and no GL texture is made.
    if (levels == 0) return true;

    const uint64_t metadataLength = readU32(data + 48);
    // Since length is at least 52 and the metadata fits in what follows the header, the offset
    // below is never past the end of the bytes.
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
        // offset never exceeds length, because each packet is cut to the bytes that remain.
        const uint64_t packet = std::min(levelSize(layout, w, h), length - offset);
        if (packet < uploadSize(layout, w, h)) {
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
        // Alignment 1 matches uploadSize, which counts rows as tightly packed; otherwise an RGB888
        // row of width 1 (3 bytes) would be read as 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &_name);
        ccGLBindTextureUnit0(_name);
        // Mipmap filtering is used only when the file supplies more than one level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _numberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Reading the error also clears it, so the per-level check below sees only errors from the
    // uploads; this read happens even when there are no levels.
    const GLenum pending = glGetError();
    if (pending) std::printf("OpenGL error 0x%04X in %s %d\n", pending, "-[CCTexturePVR createGLTexture]", __LINE__);
    // No levels means no texture was generated above; this still counts as success.
    if (_numberOfMipmaps == 0) return true;

    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    GLsizei w = GLsizei(_width), h = GLsizei(_height);
    for (uint64_t i = 0; i < _numberOfMipmaps; ++i) {
        const CCPVRMipmap& level = _mipmaps[i];
        if (_pixelFormatInfo->compressed) {
            // Checked for each level inside the loop, after the texture name has been generated
            // and bound.
            if (!conf->supportsPVRTC()) return false;
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), _pixelFormatInfo->internalFormat, w, h, 0,
                                   GLsizei(level.len), level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(_pixelFormatInfo->internalFormat), w, h, 0,
                         _pixelFormatInfo->format, _pixelFormatInfo->type, level.address);
        }
        // The first failing level stops the upload and fails the whole load.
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
    // The suffix test uses the lowercased copy, but the original path is what gets opened; ".ccz"
    // is tested first, so "x.pvr.ccz" is inflated as ccz.
    if (endsWith(lower, ".ccz"))
        length = ccInflateCCZFile(path.c_str(), &bytes);
    else if (endsWith(lower, ".gz"))
        length = ccInflateGZipFile(path.c_str(), &bytes);
    else
        length = ccLoadFileIntoMemory(path.c_str(), &bytes);
    // free(nullptr) does nothing, so the buffer is released however the loader failed.
    if (length < 0 || !bytes) {
        std::free(bytes);
        return false;
    }
    reset();
    const size_t size = static_cast<size_t>(length);
    // Version 2 is tried first; its marker check at offset 44 rejects a file without that marker
    // at once, and such a file goes to the version 3 parser.
    bool ok = unpackPVRv2Data(bytes, size) || unpackPVRv3Data(bytes, size);
    // The GL upload must happen here, while the level pointers still point into the loaded bytes.
    ok = ok && createGLTexture();
    // The level records point into the bytes, which go now.
    std::memset(_mipmaps, 0, sizeof _mipmaps);
    std::free(bytes);
    return ok;
}

bool CCTexturePVR::initWithContentsOfURL(const std::string& url) {
    const std::optional<std::string> path = filePathOfURL(url);
    // Only file URLs load; any other URL fails without touching the file system.
    return path && initWithContentsOfFile(*path);
}

Ref<CCTexturePVR> CCTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
    Ref<CCTexturePVR> pvr = makeRef<CCTexturePVR>();
    // Null on failure; the failed object is released along with the local Ref.
    return pvr->initWithContentsOfFile(path) ? pvr : nullptr;
}

Ref<CCTexturePVR> CCTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
    Ref<CCTexturePVR> pvr = makeRef<CCTexturePVR>();
    return pvr->initWithContentsOfURL(url) ? pvr : nullptr;
}
