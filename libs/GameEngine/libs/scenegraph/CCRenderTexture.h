#pragma once
// A node that owns an offscreen framebuffer whose colour attachment is a
// texture, optionally with a depth (or depth-and-stencil) renderbuffer.
// Between begin() and end() everything drawn goes into the texture. The node
// shows the texture through a sprite it owns, flipped vertically because GL
// textures are stored bottom-up. The texture can be read back as an image and
// saved as JPEG or PNG into the documents folder.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCNode.h"
#include "CCTexture2D.h"
#include "ccTypes.h"

class CCImage;
class CCSprite;

// Formats of saved images.
enum tCCImageFormat : int32_t {
    kCCImageFormatJPEG = 0,
    kCCImageFormatPNG = 1,
};

class CCRenderTexture : public CCNode {
public:
    // Width and height in points; depthStencilFormat is a GL renderbuffer
    // format (GL_DEPTH_COMPONENT16, GL_DEPTH24_STENCIL8_OES...) or 0 for none.
    static Ref<CCRenderTexture> renderTextureWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format,
                                                       GLuint depthStencilFormat);
    static Ref<CCRenderTexture> renderTextureWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format);
    static Ref<CCRenderTexture> renderTextureWithWidth(int32_t w, int32_t h);

    CCRenderTexture();
    ~CCRenderTexture() override;

    bool initWithWidth(int32_t w, int32_t h);
    bool initWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format);
    bool initWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format, GLuint depthStencilFormat);

    // Redirects drawing into the texture; must be matched by end().
    void begin();
    // begin(), then clears the buffers named by flags (GL_COLOR_BUFFER_BIT,
    // GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT) to the given values; the
    // context's clear values are the same afterwards.
    void beginWithClear(float r, float g, float b, float a, float depthValue, int32_t stencilValue, GLbitfield flags);
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int32_t stencilValue);
    // Back to the framebuffer, viewport and matrices of before begin().
    void end();
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    // Clears the stencil of whatever framebuffer is bound at the time.
    void clearStencil(int32_t stencilValue);

    void visit() override;
    // With autoDraw: renders the other children into the texture.
    void draw() override;

    // The texture's contents, the right way up; null when memory runs out.
    // Only RGBA8888 textures can be read (assertion).
    Ref<CCImage> newCGImage();
    Ref<CCImage> getUIImage() { return newCGImage(); }
    // Saves into the documents folder under the name (a plain file name:
    // names with "/" or "..", and empty ones, are refused). JPEG at quality
    // 0.9 by default; any other format than JPEG or PNG fails an assertion.
    // The answer is whether the file was written.
    bool saveToFile(const std::string& name);
    bool saveToFile(const std::string& name, int32_t format);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    bool saveBuffer(const std::string& name);
    bool saveBuffer(const std::string& name, int32_t format);
    Ref<CCImage> getUIImageFromBuffer();
    // Refused: fails an assertion and gives no data.
    std::vector<uint8_t> getUIImageAsDataFromBuffer(int32_t format);

    // The texture's content size in points. The node's own size (what the
    // node's transform and bounding box use) stays zero, so an anchor point
    // does not move the sprite, which is centred on the node's position.
    CGSize contentSize() const;
    // Fails an assertion: the size is the texture's.
    void setContentSize(const CGSize& contentSize) override;

    CCSprite* sprite() const { return _sprite.get(); }
    void setSprite(CCSprite* sprite);
    CCTexture2D* texture() const { return _texture.get(); }
    GLuint clearFlags() const { return _clearFlags; }
    void setClearFlags(GLuint flags) { _clearFlags = flags; }
    const ccColor4F& clearColor() const { return _clearColor; }
    void setClearColor(const ccColor4F& color) { _clearColor = color; }
    float clearDepth() const { return _clearDepth; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    int32_t clearStencil() const { return _clearStencil; }
    void setClearStencil(int32_t stencil) { _clearStencil = stencil; }
    bool autoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }

private:
    // Saves, sets, clears and restores the clear values of the flagged buffers.
    static void clearWithValues(float r, float g, float b, float a, float depthValue, int32_t stencilValue,
                                GLbitfield flags);

    GLuint _FBO = 0;
    GLuint _depthRenderBufffer = 0;
    GLint _oldFBO = 0;
    Ref<CCTexture2D> _texture;
    Ref<CCSprite> _sprite;
    CCTexture2DPixelFormat _pixelFormat = kCCTexture2DPixelFormat_RGBA8888;
    GLuint _clearFlags = 0;
    ccColor4F _clearColor;
    float _clearDepth = 0;
    int32_t _clearStencil = 0;
    bool _autoDraw = false;
};
