/*
 * Wraps an offscreen framebuffer whose colour attachment is a texture, and shows that texture
 * through a child sprite. initWithWidth creates the texture, the framebuffer and an optional depth
 * or depth-stencil renderbuffer, then restores the previous bindings. begin() saves both matrix
 * stacks, sets a viewport and projection for the texture and binds its framebuffer; end() undoes
 * each of these steps, so every begin needs a matching end. With autoDraw on, draw() does this
 * itself and renders the other children into the texture. newCGImage and saveToFile read the
 * pixels back.
 */
#include "CCRenderTexture.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <new>
#include <vector>

#include "AppPaths.h"
#include "Assert.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCGrid.h"
#include "CCSprite.h"
#include "FileIO.h"
#include "GL/matrix.h"
#include "Log.h"
#include "Support/CCArray.h"
#include "Support/CCImage.h"
#include "mat4.h"

Ref<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format,
                                                             GLuint depthStencilFormat) {
    Ref<CCRenderTexture> rt = makeRef<CCRenderTexture>();
    // A failed init yields null rather than a half-built node.
    return rt->initWithWidth(w, h, format, depthStencilFormat) ? rt : nullptr;
}

Ref<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format) {
    return renderTextureWithWidth(w, h, format, 0);
}

Ref<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int32_t w, int32_t h) {
    return renderTextureWithWidth(w, h, kCCTexture2DPixelFormat_RGBA8888, 0);
}

CCRenderTexture::CCRenderTexture() = default;

CCRenderTexture::~CCRenderTexture() {
    // Only names that were actually generated are deleted; zero means init never got that far.
    if (_FBO) glDeleteFramebuffers(1, &_FBO);
    if (_depthRenderBufffer) glDeleteRenderbuffers(1, &_depthRenderBufffer);
}

bool CCRenderTexture::initWithWidth(int32_t w, int32_t h) {
    return initWithWidth(w, h, kCCTexture2DPixelFormat_RGBA8888, 0);
}

bool CCRenderTexture::initWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format) {
    return initWithWidth(w, h, format, 0);
}

bool CCRenderTexture::initWithWidth(int32_t w, int32_t h, CCTexture2DPixelFormat format, GLuint depthStencilFormat) {
    if (!CCNode::init()) return false;
    VM_ASSERT(format != kCCTexture2DPixelFormat_A8, "only RGB and RGBA formats are valid for a render texture");

    // Kept so that the previous framebuffer can be bound again once the new one is set up.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);

    const float scale = ccSharedScaleFactor;
    // Sizes are given in points; pixel sizes are scaled and floored at zero. For example, 100
    // points at scale 2 is 200 pixels, rounded up to 256 where only power-of-two textures are
    // supported.
    uint64_t pixelsWide = uint64_t(std::max(0.0f, float(w) * scale));
    uint64_t pixelsHigh = uint64_t(std::max(0.0f, float(h) * scale));
    if (!CCConfiguration::sharedConfiguration()->supportsNPOT()) {
        pixelsWide = ccNextPowerOfTwo(pixelsWide);
        pixelsHigh = ccNextPowerOfTwo(pixelsHigh);
    }

    std::vector<uint8_t> zeros;
    try {
        // The texture starts fully zeroed at four bytes per pixel, whatever the format. A failed
        // allocation is logged and init fails instead of throwing.
        zeros.assign(size_t(pixelsWide * pixelsHigh * 4), 0);
    } catch (const std::bad_alloc&) {
        VMLog("scenegraph: CCRenderTexture: not enough memory for %llu x %llu pixels",
              static_cast<unsigned long long>(pixelsWide), static_cast<unsigned long long>(pixelsHigh));
        return false;
    }
    _texture = makeRef<CCTexture2D>();
    // The content size is the unrounded scaled size truncated to whole units, so a power-of-two
    // texture can be larger than its content.
    const CGSize contentSize = CGSizeMake(double(int64_t(float(w) * scale)), double(int64_t(float(h) * scale)));
    if (!_texture->initWithData(zeros.data(), format, pixelsWide, pixelsHigh, contentSize)) {
        _texture = nullptr;
        return false;
    }
    // Frees the zero buffer before the GL setup instead of at the end of the function.
    zeros = std::vector<uint8_t>();
    _pixelFormat = format;

    GLint oldRBO = 0;
    // The renderbuffer binding is saved because creating a depth buffer rebinds it.
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->name(), 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBufffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, GLsizei(pixelsWide), GLsizei(pixelsHigh));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
        // A packed depth-stencil format backs both attachments with the same renderbuffer.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The previous bindings come back before a failure is reported, so that
    // drawing goes on to the screen.
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
    VM_ASSERT(status == GL_FRAMEBUFFER_COMPLETE, "Could not attach texture to framebuffer");

    _texture->setAliasTexParameters();

    setSprite(CCSprite::spriteWithTexture(_texture));
    // The negative y scale flips the rows so the texture shows upright.
    _sprite->setScaleY(-1);
    // Blending one with one-minus-source-alpha, together with opacity modifying RGB, treats the
    // texels as premultiplied by alpha.
    _sprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    _sprite->setOpacityModifyRGB(true);

    // Off by default: the texture changes only through explicit begin()/end() calls.
    _autoDraw = false;
    // The sprite is a child, but visit() draws it itself and draw() skips it.
    addChild(_sprite);
    return true;
}

void CCRenderTexture::setSprite(CCSprite* sprite) { _sprite = sprite; }

// Zero before a successful init, since there is no texture yet.
CGSize CCRenderTexture::contentSize() const { return _texture ? _texture->contentSize() : CGSizeZero; }

void CCRenderTexture::setContentSize(const CGSize&) {
    VM_ASSERT(false, "You cannot change the content size of an already created CCRenderTexture. Recreate it");
}

// --- drawing into the texture -----------------------------------------------

void CCRenderTexture::begin() {
    kmGLMatrixMode(kmGLModeProjection);
    // Copies are pushed so end() can pop back to exactly the caller's matrices.
    kmGLPushCopy();
    kmGLMatrixMode(kmGLModeModelView);
    kmGLPushCopy();

    CCDirector* director = CCDirector::sharedDirector();
    // Re-applies the director's current projection to the pushed copy.
    director->setProjection(director->projection());

    const CGSize texSize = _texture->contentSizeInPixels();
    glViewport(0, 0, GLsizei(texSize.width), GLsizei(texSize.height));

    // Window coordinates land on the same pixels of the texture.
    const CGSize winSize = director->winSizeInPixels();
    // Example: a 960×640-pixel window and a 256×256 texture give ratios 3.75 and 2.5, so the ortho
    // box is ±0.267 by ±0.4 and each window pixel lands on one texture pixel.
    const float widthRatio = float(winSize.width / texSize.width);
    const float heightRatio = float(winSize.height / texSize.height);
    kmMat4 orthoMatrix;
    kmMat4MakeOrtho(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio, -1,
                    1);
    kmGLMultiplyCurrent(&orthoMatrix);

    // The binding is read here rather than at init, so end() returns to whichever framebuffer was
    // bound when begin() ran.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
}

void CCRenderTexture::clearWithValues(float r, float g, float b, float a, float depthValue, int32_t stencilValue,
                                      GLbitfield flags) {
    GLfloat clearColor[4] = {0, 0, 0, 0};
    GLfloat depthClearValue = 0;
    GLint stencilClearValue = 0;
    // Each clear value is saved and replaced only for the buffers named in flags, then restored
    // after the clear, so the GL clear state is unchanged for later clears.
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glClearColor(r, g, b, a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
        glClearDepthf(depthValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
        glClearStencil(stencilValue);
    }
    glClear(flags);
    if (flags & GL_COLOR_BUFFER_BIT) glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT) glClearDepthf(depthClearValue);
    if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(stencilClearValue);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int32_t stencilValue,
                                     GLbitfield flags) {
    begin();
    clearWithValues(r, g, b, a, depthValue, stencilValue, flags);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Colour only; the depth and stencil values passed on are unused because their bits are not
    // set.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int32_t stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::end() {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
    // The director restores the viewport that begin() narrowed to the texture.
    CCDirector::sharedDirector()->setViewport();
    kmGLMatrixMode(kmGLModeProjection);
    kmGLPopMatrix();
    kmGLMatrixMode(kmGLModeModelView);
    // The model-view mode stays current after the pops.
    kmGLPopMatrix();
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void CCRenderTexture::clearDepth(float depthValue) {
    // The begin()/end() pair makes the clear act on this texture's framebuffer rather than on the
    // screen.
    begin();
    GLfloat depthClearValue = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
    glClearDepthf(depthValue);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(depthClearValue);
    end();
}

void CCRenderTexture::clearStencil(int32_t stencilValue) {
    // Unlike clearDepth, this does not call begin(), so it clears whichever framebuffer is bound
    // at the call.
    GLint stencilClearValue = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
    glClearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(stencilClearValue);
}

// --- showing ----------------------------------------------------------------

void CCRenderTexture::visit() {
    if (!_visible) return;
    // Only the sprite and this node's draw are visited here, not the other children; draw()
    // renders those into the texture.
    kmGLPushCopy();
    const bool gridActive = _grid && _grid->active();
    if (gridActive) {
        _grid->beforeDraw();
        transformAncestors();
    }
    transform();
    // The sprite is visited before draw(), so it shows the texture as it stood before this frame's
    // auto draw.
    if (_sprite) _sprite->visit();
    draw();
    if (gridActive) _grid->afterDraw(this);
    kmGLPopMatrix();
    _orderOfArrival = 0;
}

void CCRenderTexture::draw() {
    if (!_autoDraw) return;
    begin();
    // Without clear flags, new drawing is laid over the old contents.
    if (_clearFlags)
        clearWithValues(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a, _clearDepth, _clearStencil,
                        _clearFlags);
    // Sorting keeps the children in z order while they draw into the texture.
    sortAllChildren();
    if (_children) {
        // The sprite shows the texture; the other children draw into it.
        for (Object* o : *_children) {
            auto* child = static_cast<CCNode*>(o);
            if (child != _sprite.get()) child->visit();
        }
    }
    end();
}

// --- reading back -----------------------------------------------------------

Ref<CCImage> CCRenderTexture::newCGImage() {
    // The read-back takes four bytes per pixel, which matches only RGBA8888.
    VM_ASSERT(_pixelFormat == kCCTexture2DPixelFormat_RGBA8888, "only RGBA8888 can be saved as image");
    const CGSize size = _texture->contentSizeInPixels();
    const uint32_t w = uint32_t(size.width), h = uint32_t(size.height);
    std::vector<uint8_t> readBack, upright;
    // Both buffers are allocated before any GL call, so running out of memory returns null with
    // the bindings untouched.
    try {
        readBack.assign(size_t(w) * 4 * h, 0);
        upright.assign(size_t(w) * 4 * h, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    // begin() binds this framebuffer, so glReadPixels reads the texture and not the screen.
    begin();
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Alignment 1 packs the rows with no padding; the caller's setting is restored straight after.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    end();

    // GL rows run bottom-up; images run top-down.
    const size_t rowBytes = size_t(w) * 4;
    // Example with h = 3: image row 0 takes GL row 2, and image row 2 takes GL row 0.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&upright[size_t(y) * rowBytes], &readBack[size_t(h - 1 - y) * rowBytes], rowBytes);
    return CCImage::imageWithPixels(w, h, std::move(upright), true);
}

// JPEG by default.
bool CCRenderTexture::saveToFile(const std::string& name) { return saveToFile(name, kCCImageFormatJPEG); }

bool CCRenderTexture::saveToFile(const std::string& name, int32_t format) {
    // Only a plain file name: the image must land in the documents folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        VMLog("scenegraph: CCRenderTexture: refusing to save to \"%s\"", name.c_str());
        return false;
    }
    const std::string path = AppPaths::documentPath(name);
    Ref<CCImage> image = newCGImage();
    if (!image) return false;

    std::optional<Bytes> data;
    // JPEG is encoded at quality 0.9.
    if (format == kCCImageFormatJPEG)
        data = image->jpegRepresentation(0.9);
    else if (format == kCCImageFormatPNG)
        data = image->pngRepresentation();
    else
        VM_ASSERT(false, "Unsupported format");
    // An unsupported format leaves data empty, so if the assertion returns, the call fails here.
    if (!data) return false;
    return writeFileAtomically(path, *data);
}
