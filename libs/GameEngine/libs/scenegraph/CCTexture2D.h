#pragma once
// One OpenGL ES 2D texture: its size in texels, the part that holds the image,
// its pixel format and whether its colours are premultiplied by alpha. Made
// from raw pixels, from a decoded image (converted to a smaller format on
// request), from text drawn with a system font, or from a PVR file.
//
// Made with makeRef<CCTexture2D>() and one init method; an init that answers
// false leaves an object to be dropped.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"
#include "CCFont.h"
#include "CCGLProgram.h"

class CCImage;

// Pixel formats of textures.
enum CCTexture2DPixelFormat : int32_t {
    kCCTexture2DPixelFormat_RGBA8888 = 0,
    kCCTexture2DPixelFormat_RGB888 = 1,
    kCCTexture2DPixelFormat_RGB565 = 2,
    kCCTexture2DPixelFormat_A8 = 3,
    kCCTexture2DPixelFormat_I8 = 4,
    kCCTexture2DPixelFormat_AI88 = 5,
    kCCTexture2DPixelFormat_RGBA4444 = 6,
    kCCTexture2DPixelFormat_RGB5A1 = 7,
    kCCTexture2DPixelFormat_PVRTC4 = 8,
    kCCTexture2DPixelFormat_PVRTC2 = 9,
    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

// Minification filter, magnification filter, wrap S, wrap T.
struct ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};
using _ccTexParams = ccTexParams;

enum CCTextAlignment : int32_t {
    kCCTextAlignmentLeft = 0,
    kCCTextAlignmentCenter = 1,
    kCCTextAlignmentRight = 2,
};
enum CCVerticalTextAlignment : int32_t {
    kCCVerticalTextAlignmentTop = 0,
    kCCVerticalTextAlignmentCenter = 1,
    kCCVerticalTextAlignmentBottom = 2,
};

// The smallest power of two not below x; 0 gives 0.
uint64_t ccNextPowerOfTwo(uint64_t x);

class CCTexture2D : public Object {
public:
    CCTexture2D() = default;
    ~CCTexture2D() override;

    // Creates the GL texture from pixel rows (row 0 is the image's top). The
    // caller keeps the bytes. Formats that cannot be uploaded (I8, PVRTC) fail
    // an assertion.
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, uint64_t pixelsWide,
                      uint64_t pixelsHigh, CGSize contentSize);
    // From a decoded image, in the default alpha format when it has alpha.
    // False for a null image or one larger than the largest texture.
    bool initWithCGImage(const CCImage* image, int32_t resolutionType);
    // Text textures: white text whose coverage is the alpha of an AI88
    // texture, sized to the next powers of two of the dimensions.
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                        CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode, const CCFont* font);
    // Measured to fit the text, lines centred; false when the font cannot be made.
    bool initWithString(const std::string& string, const std::string& fontName, double fontSize);
    bool initWithString(const std::string& string, const std::string& fontName, double fontSize,
                        CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithString(const std::string& string, const std::string& fontName, double fontSize,
                        CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                        CCLineBreakMode lineBreakMode);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    // The box and the alignment before the font; the text sits at the top.
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                        const std::string& fontName, double fontSize);
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                        CCLineBreakMode lineBreakMode, const std::string& fontName, double fontSize);
    // Takes over the GL texture of a PVR file; false when it cannot be loaded.
    bool initWithPVRFile(const std::string& file);

    // Bits per pixel of this texture's format.
    unsigned bitsPerPixelForFormat() const;
    // Name of this texture's format ("RGBA8888"...).
    std::string stringForFormat() const;

    // Needs power-of-two sizes.
    void generateMipmap();
    // Repeat wraps need power-of-two sizes.
    void setTexParameters(const ccTexParams* texParams);
    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    void drawAtPoint(CGPoint point);
    void drawInRect(CGRect rect);

    // Buffer helpers of the original interface: frees malloc'ed bytes, or
    // hands the bytes back untouched.
    void releaseData(void* data);
    void* keepData(void* data, unsigned length);

    std::string description() const override;

    // Content size in points.
    CGSize contentSize() const;
    CGSize contentSizeInPixels() const { return _size; }
    CCTexture2DPixelFormat pixelFormat() const { return _format; }
    uint64_t pixelsWide() const { return _width; }
    uint64_t pixelsHigh() const { return _height; }
    GLuint name() const { return _name; }
    float maxS() const { return _maxS; }
    void setMaxS(float s) { _maxS = s; }
    float maxT() const { return _maxT; }
    void setMaxT(float t) { _maxT = t; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    // Whether every texel has alpha 255 (sampling it gives alpha 1 anywhere):
    // at once for formats without alpha, else read back once through a
    // framebuffer and remembered. False when the texels cannot be read.
    bool allTexelsOpaque();
    // The texels as read back through a framebuffer: pixelsWide x pixelsHigh
    // RGBA words (R in the low byte), row 0 first, whatever the format; false
    // and empty when the texture cannot be read.
    bool readTexels(std::vector<uint32_t>& texels) const;
    bool hasMipmaps() const { return _hasMipmaps; }
    CCGLProgram* shaderProgram() const { return _shaderProgram.get(); }
    void setShaderProgram(CCGLProgram* program);
    int32_t resolutionType() const { return _resolutionType; }
    void setResolutionType(int32_t type) { _resolutionType = type; }

    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    // Bits per pixel of a format; an unknown format fails an assertion.
    static unsigned bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    // Whether textures from PVR files that do not state it count as premultiplied.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool PVRImagesHavePremultipliedAlpha();

private:
    // Deletes the GL texture this object holds, if any: initialising a
    // texture again must not leave its earlier image behind in GL.
    void releaseName();

    GLuint _name = 0;
    CGSize _size;
    uint64_t _width = 0, _height = 0;
    CCTexture2DPixelFormat _format = kCCTexture2DPixelFormat_Default;
    float _maxS = 0, _maxT = 0;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    int8_t _opaqueTexels = -1;  // unknown until asked
    int32_t _resolutionType = 0;
    Ref<CCGLProgram> _shaderProgram;
};
