#pragma once
// The one view that shows the game: an SDL window with an OpenGL ES 2.0
// context and the renderer's framebuffer. Its bounds are in points; the
// surface is bounds x contentScaleFactor pixels. It presents each frame,
// re-creates the buffers when the scale changes and tells the director, and
// hands touches to its touch delegate (the director's touch dispatcher).

#include <GLES2/gl2.h>
#include <SDL.h>

#include <string>
#include <vector>

#include "CCESRenderer.h"
#include "CCTouch.h"
#include "Geometry.h"
#include "Ref.h"

class CCTouchDelegate;

inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

class CCGLView : public Object {
public:
    // Null when the window, the GL context or a complete framebuffer cannot
    // be had; the reason is logged.
    static Ref<CCGLView> viewWithFrame(const CGRect& frame, const std::string& pixelFormat = kEAGLColorFormatRGB565,
                                       GLuint depthFormat = 0, bool preserveBackbuffer = false,
                                       SDL_GLContext sharegroup = nullptr, bool multiSampling = false,
                                       unsigned numberOfSamples = 0);
    ~CCGLView() override;

    static GLenum convertPixelFormat(const std::string& pixelFormat);

    // Re-allocates the surface at bounds x scale and reshapes the director's
    // projection; false when the framebuffer is not complete.
    bool layoutSubviews();
    void swapBuffers();
    void lockOpenGLContext() {}
    void unlockOpenGLContext() {}

    CGRect bounds() const { return CGRect{CGPointZero, _frame.size}; }
    CGRect frame() const { return _frame; }
    double contentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(double scale);

    const std::string& pixelFormat() const { return _pixelformat; }
    GLuint depthFormat() const { return _depthFormat; }
    CGSize surfaceSize() const { return _size; }
    SDL_GLContext context() const { return _context; }
    CCESRenderer* renderer() const { return _renderer.get(); }
    SDL_Window* window() const { return _window; }
    bool multiSampling() const { return _multiSampling; }
    void setMultiSampling(bool on) { _multiSampling = on; }
    CCTouchDelegate* touchDelegate() const { return _touchDelegate; }
    void setTouchDelegate(CCTouchDelegate* delegate) { _touchDelegate = delegate; }
    void setMultipleTouchEnabled(bool on) { _multipleTouchEnabled = on; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }

    CGPoint convertPointFromViewToSurface(const CGPoint& point) const;
    CGRect convertRectFromViewToSurface(const CGRect& rect) const;
    // A point in window coordinates (as SDL reports mouse and finger
    // positions, finger positions scaled by the window size) in view points.
    CGPoint convertPointFromWindowToView(double x, double y) const;

    // Forward to the touch delegate; dropped while there is none.
    void touchesBegan(const CCTouchSet& touches, CCEvent* event);
    void touchesMoved(const CCTouchSet& touches, CCEvent* event);
    void touchesEnded(const CCTouchSet& touches, CCEvent* event);
    void touchesCancelled(const CCTouchSet& touches, CCEvent* event);

    // The last drawn frame, RGBA, rows from the top, surface size.
    std::vector<unsigned char> readPixels() const;

protected:
    CCGLView() = default;
    // Stores the arguments and sets up the surface; false on failure.
    bool initWithFrame(const CGRect& frame, const std::string& pixelFormat, GLuint depthFormat,
                       bool preserveBackbuffer, SDL_GLContext sharegroup, bool multiSampling,
                       unsigned numberOfSamples);

private:
    bool setupSurfaceWithSharegroup(SDL_GLContext sharegroup);

    Ref<CCESRenderer> _renderer;
    SDL_GLContext _context = nullptr;
    std::string _pixelformat;
    GLuint _depthFormat = 0;
    bool _preserveBackbuffer = false;
    CGSize _size;
    bool _discardFramebufferSupported = false;
    CCTouchDelegate* _touchDelegate = nullptr;
    unsigned _requestedSamples = 0;
    bool _multiSampling = false;
    bool _multipleTouchEnabled = false;
    CGRect _frame;
    double _contentScaleFactor = 1.0;
    SDL_Window* _window = nullptr;
};

// The view under its earlier name; it adds and changes nothing.
class EAGLView : public CCGLView {
public:
    static Ref<EAGLView> viewWithFrame(const CGRect& frame, const std::string& pixelFormat = kEAGLColorFormatRGB565,
                                       GLuint depthFormat = 0, bool preserveBackbuffer = false,
                                       SDL_GLContext sharegroup = nullptr, bool multiSampling = false,
                                       unsigned numberOfSamples = 0);

private:
    EAGLView() = default;
};
