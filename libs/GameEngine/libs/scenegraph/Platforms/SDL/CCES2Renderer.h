#pragma once
// The OpenGL ES 2.0 context of the window and the framebuffer the engine
// draws into: a colour texture of the surface size, an optional depth (and
// stencil) renderbuffer. Presenting draws that texture into the window,
// scaled to fit, so the surface keeps its size whatever the window's. With
// multisampling (an OpenGL ES 3.x context) the engine draws into a
// multisample framebuffer instead, which is resolved into the colour texture
// before presenting, and the depth buffer belongs to that framebuffer. All
// views share one context (unless given a share group of their own), so
// what was made for one view draws in any other.

#include "CCESRenderer.h"

class CCES2Renderer : public CCESRenderer {
public:
    // Null when no GLES 2.0 context can be made current on the window.
    static Ref<CCES2Renderer> rendererWithWindow(SDL_Window* window, GLuint depthFormat, GLuint pixelFormat,
                                                 SDL_GLContext sharegroup, bool multiSampling,
                                                 unsigned numberOfSamples);
    // A renderer that presents into the window; initWithDepthFormat makes it.
    explicit CCES2Renderer(SDL_Window* window) : _window(window) {}
    ~CCES2Renderer() override;
    std::string description() const override;

    bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, SDL_GLContext sharegroup, bool multiSampling,
                             unsigned numberOfSamples) override;
    bool resizeFromLayer(const CGSize& pixels) override;
    void resolveMultisampleFramebuffer() override;
    void discardMultisampleFramebuffer() override;
    void bindMultisampleFramebuffer() override;
    void presentRenderbuffer() override;
    // False under a video driver with no display (offscreen): the window is
    // never seen, so presenting leaves the frame in the surface, where
    // screenshots read it, and only swaps.
    bool showsWindow() const { return _showsWindow; }
    void discardDepth() override;
    void makeCurrent() override;

    CGSize backingSize() const override { return CGSize{double(_backingWidth), double(_backingHeight)}; }
    GLuint colorRenderbuffer() const { return _colorRenderbuffer; }
    GLuint defaultFramebuffer() const { return _defaultFramebuffer; }
    GLuint msaaFramebuffer() const { return _msaaFramebuffer; }
    GLuint msaaColorbuffer() const { return _msaaColorbuffer; }
    GLuint colorRenderBuffer() const override { return _colorRenderbuffer; }
    GLuint defaultFrameBuffer() const override { return _defaultFramebuffer; }
    GLuint msaaFrameBuffer() const override { return _msaaFramebuffer; }
    GLuint msaaColorBuffer() const override { return _msaaColorbuffer; }
    SDL_GLContext context() const override { return _context; }
    bool multiSampling() const override { return _multiSampling; }
    unsigned samplesToUse() const { return _samplesToUse; }
    GLuint depthFormat() const { return _depthFormat; }
    SDL_Rect presentRect() const override;

private:
    bool buildPresentProgram();
    // Draws the surface into the window's drawable, scaled to fit and
    // centred on black.
    void drawToWindow();

    GLint _backingWidth = 0;
    GLint _backingHeight = 0;
    unsigned _samplesToUse = 0;
    bool _multiSampling = false;
    GLuint _depthFormat = 0;
    GLuint _pixelFormat = 0;
    GLuint _defaultFramebuffer = 0;
    GLuint _colorRenderbuffer = 0;  // a texture, so presenting can scale it
    GLuint _depthBuffer = 0;
    GLuint _msaaFramebuffer = 0;
    GLuint _msaaColorbuffer = 0;
    SDL_GLContext _context = nullptr;
    SDL_Window* _window = nullptr;
    GLuint _presentProgram = 0;
    bool _showsWindow = true;
};
