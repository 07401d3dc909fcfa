#pragma once
// Loader of PowerVR texture files, versions 2 and 3, plain or wrapped in gzip
// (".gz") or CCZ (".ccz"). Creates one GL texture with every mipmap level
// uploaded as stored; CCTexture2D takes the GL texture over.

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CCTexture2D.h"
#include "Ref.h"

// One stored pixel layout and how GL takes it.
struct ccPVRTexturePixelFormatInfo {
    GLenum internalFormat;
    GLenum format;  // GLenum(-1) for compressed layouts
    GLenum type;    // GLenum(-1) for compressed layouts
    uint32_t bpp;
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};
using _ccPVRTexturePixelFormatInfo = ccPVRTexturePixelFormatInfo;

// One level's bytes inside the loaded file.
struct CCPVRMipmap {
    const unsigned char* address;
    unsigned int len;
};

enum { CC_PVRMIPMAP_MAX = 16 };

class CCTexturePVR : public Object {
public:
    CCTexturePVR() = default;
    ~CCTexturePVR() override;

    // Loads, parses and uploads a file given by full path; false on any failure.
    bool initWithContentsOfFile(const std::string& path);
    // The same for a file URL ("file:///path", "file://localhost/path", with
    // percent-escapes); false for any other URL.
    bool initWithContentsOfURL(const std::string& url);
    static Ref<CCTexturePVR> pvrTextureWithContentsOfFile(const std::string& path);
    static Ref<CCTexturePVR> pvrTextureWithContentsOfURL(const std::string& url);

    // Parse a file's bytes; the level records point into them.
    bool unpackPVRv2Data(const unsigned char* data, size_t length);
    bool unpackPVRv3Data(const unsigned char* data, size_t length);
    // Uploads the parsed levels.
    bool createGLTexture();

    GLuint name() const { return _name; }
    uint32_t width() const { return _width; }
    uint32_t height() const { return _height; }
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool forcePremultipliedAlpha() const { return _forcePremultipliedAlpha; }
    uint64_t numberOfMipmaps() const { return _numberOfMipmaps; }
    // With true the GL texture outlives this loader (a texture has taken it).
    bool retainName() const { return _retainName; }
    void setRetainName(bool retainName) { _retainName = retainName; }
    CCTexture2DPixelFormat format() const { return _format; }

private:
    void reset();

    CCPVRMipmap _mipmaps[CC_PVRMIPMAP_MAX] = {};
    uint64_t _numberOfMipmaps = 0;
    uint32_t _width = 0, _height = 0;
    GLuint _name = 0;
    bool _hasAlpha = false;
    bool _hasPremultipliedAlpha = false;
    bool _forcePremultipliedAlpha = false;
    bool _retainName = false;
    CCTexture2DPixelFormat _format = kCCTexture2DPixelFormat_Default;
    const ccPVRTexturePixelFormatInfo* _pixelFormatInfo = nullptr;
};
