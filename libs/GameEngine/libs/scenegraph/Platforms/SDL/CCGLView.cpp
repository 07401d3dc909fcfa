/*
 * Creates the SDL window, the OpenGL ES 2.0 renderer and the surface behind the view, then
 * presents frames, maps coordinates and reads frames back. The factories build an object and call
 * initWithFrame, which stores the arguments and runs setupSurfaceWithSharegroup. That setup starts
 * video, sets the GL attributes, sizes and creates the window, makes the renderer, then runs the
 * first layoutSubviews. layoutSubviews is the one place that resizes the surface and refreshes
 * _size, and the coordinate conversions and readPixels all read that _size. Touch calls pass
 * straight through to the touch delegate.
 */
#include "CCGLView.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCES2Renderer.h"
#include "CCTouchDelegateProtocol.h"
#include "DeviceProfile.h"

Ref<CCGLView> CCGLView::viewWithFrame(const CGRect& frame, const std::string& pixelFormat, GLuint depthFormat,
                                      bool preserveBackbuffer, SDL_GLContext sharegroup, bool multiSampling,
                                      unsigned numberOfSamples) {
    Ref<CCGLView> view(new CCGLView());
    if (!view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                             numberOfSamples))
        return nullptr;
    return view;
}

// Same construction as the CCGLView factory, kept separate because only EAGLView can reach its own
// private constructor.
Ref<EAGLView> EAGLView::viewWithFrame(const CGRect& frame, const std::string& pixelFormat, GLuint depthFormat,
                                      bool preserveBackbuffer, SDL_GLContext sharegroup, bool multiSampling,
                                      unsigned numberOfSamples) {
    Ref<EAGLView> view(new EAGLView());
    if (!view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                             numberOfSamples))
        return nullptr;
    return view;
}

bool CCGLView::initWithFrame(const CGRect& frame, const std::string& pixelFormat, GLuint depthFormat,
                             bool preserveBackbuffer, SDL_GLContext sharegroup, bool multiSampling,
                             unsigned numberOfSamples) {
    _frame = frame;
    _pixelformat = pixelFormat;
    _depthFormat = depthFormat;
    _preserveBackbuffer = preserveBackbuffer;
    _multiSampling = multiSampling;
    _requestedSamples = numberOfSamples;
    return setupSurfaceWithSharegroup(sharegroup);
}

// The renderer reference is dropped before the window is destroyed, since the renderer was made on
// that window.
CCGLView::~CCGLView() {
    _renderer = nullptr;
    if (_window) SDL_DestroyWindow(_window);
}

GLenum CCGLView::convertPixelFormat(const std::string& pixelFormat) {
    // Only the exact RGB565 name selects GL_RGB565; the RGBA8 name, an empty string or any other
    // name gives GL_RGBA8_OES.
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool CCGLView::setupSurfaceWithSharegroup(SDL_GLContext sharegroup) {
    // Video is started only when it is not running yet; SDL_InitSubSystem returns 0 on success, so
    // any other value ends setup.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        VMLog("scenegraph: cannot start the video system: %s", SDL_GetError());
        return false;
    }
    // These attributes must be set before the window and its context exist: a double-buffered ES
    // 2.0 context with no depth bits in the default buffer, since depth is handled through
    // _depthFormat by the renderer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    // The window shows the device's pixels, scaled down to fit a smaller
    // screen.
    const DeviceProfile& device = DeviceProfile::current();
    int w = int(device.windowPixels.width), h = int(device.windowPixels.height);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (w > usable.w || h > usable.h)) {
        // The smaller ratio wins so both sides fit, e.g. 1536x2048 pixels on a 1440x860 usable
        // area gives min(0.9375, 0.4199) and a 645x860 window; max(1, ...) keeps a side from
        // reaching 0.
        double scale = std::min(double(usable.w) / w, double(usable.h) / h);
        w = std::max(1, int(w * scale));
        h = std::max(1, int(h * scale));
    }
    _window = SDL_CreateWindow("Velmoratrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!_window) {
        VMLog("scenegraph: cannot create the window: %s", SDL_GetError());
        return false;
    }
    // The renderer gets the window, the depth format, the GL colour format and the multisampling
    // request; a null renderer ends setup.
    _renderer = Ref<CCESRenderer>(CCES2Renderer::rendererWithWindow(
        _window, _depthFormat, convertPixelFormat(_pixelformat), sharegroup, _multiSampling, _requestedSamples));
    if (!_renderer) {
        VMLog("scenegraph: OpenGL ES 2.0 is required");
        return false;
    }
    // Frames follow the display's refresh where the driver can wait for it.
    SDL_GL_SetSwapInterval(1);
    _context = _renderer->context();
    // Read once here; swapBuffers checks it on every frame.
    _discardFramebufferSupported = CCConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    // The first layout allocates the surface; a framebuffer GL cannot draw
    // into stops start-up here instead of showing nothing.
    if (!layoutSubviews()) {
        VMLog("scenegraph: the framebuffer of the %dx%d surface is incomplete; cannot draw", int(_size.width),
              int(_size.height));
        return false;
    }
    return true;
}

bool CCGLView::layoutSubviews() {
    // The request is frame points times the scale, e.g. 320x480 at 2.0 asks for 640x960. _size
    // takes what the renderer actually allocated and is updated even when the framebuffer turns
    // out incomplete.
    CGSize pixels{_frame.size.width * _contentScaleFactor, _frame.size.height * _contentScaleFactor};
    bool complete = _renderer->resizeFromLayer(pixels);
    _size = _renderer->backingSize();
    CCDirector* director = CCDirector::sharedDirector();
    // A view the director does not show only resizes its surface; the projection follows the
    // director's own view.
    if (director->view() == this) director->reshapeProjection(_size);
    return complete;
}

void CCGLView::setContentScaleFactor(double scale) {
    // Exact comparison: an unchanged scale keeps the buffers. A failed layout only logs and leaves
    // the new scale in place.
    if (scale == _contentScaleFactor) return;
    _contentScaleFactor = scale;
    if (!layoutSubviews()) VMLog("scenegraph: the framebuffer is incomplete after the scale change");
}

void CCGLView::swapBuffers() {
    // The renderer draws multisampled only where the context allows it.
    const bool multiSampling = _renderer->multiSampling();
    // The multisample buffer is resolved into the presented one first; only then may its contents
    // be discarded. Depth is discarded only without multisampling and only when a depth format was
    // asked for.
    if (multiSampling) _renderer->resolveMultisampleFramebuffer();
    if (_discardFramebufferSupported) {
        if (multiSampling)
            _renderer->discardMultisampleFramebuffer();
        else if (_depthFormat)
            _renderer->discardDepth();
    }
    _renderer->presentRenderbuffer();
    // Drawing of the next frame goes back into the multisample framebuffer, which presenting left
    // unbound.
    if (multiSampling) _renderer->bindMultisampleFramebuffer();
}

CGPoint CCGLView::convertPointFromViewToSurface(const CGPoint& point) const {
    CGRect b = bounds();
    // Bounds always start at 0,0 here, so this is a plain scale: bounds 320x480 on a 640x960
    // surface maps (10, 20) to (20, 40).
    return CGPoint{(point.x - b.origin.x) / b.size.width * _size.width,
                   (point.y - b.origin.y) / b.size.height * _size.height};
}

CGRect CCGLView::convertRectFromViewToSurface(const CGRect& rect) const {
    CGRect b = bounds();
    return CGRect{{(rect.origin.x - b.origin.x) / b.size.width * _size.width,
                   (rect.origin.y - b.origin.y) / b.size.height * _size.height},
                  {rect.size.width * _size.width / b.size.width, rect.size.height * _size.height / b.size.height}};
}

CGPoint CCGLView::convertPointFromWindowToView(double x, double y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    // A zero-sized window, or an empty present rectangle below, gives the origin instead of
    // dividing by zero.
    if (ww <= 0 || wh <= 0) return CGPointZero;
    // Window points to drawable pixels, then out of the letterbox.
    double px = x * dw / ww, py = y * dh / wh;
    SDL_Rect r = _renderer->presentRect();
    if (r.w <= 0 || r.h <= 0) return CGPointZero;
    // E.g. window 800x600, drawable 1600x1200, present rect at x 400 width 800, height 1200, frame
    // 320x480: (400, 300) becomes (800, 600) in pixels, then (160, 240). Points in the letterbox
    // bars fall outside the frame and are not clamped.
    return CGPoint{(px - r.x) / r.w * _frame.size.width, (py - r.y) / r.h * _frame.size.height};
}

void CCGLView::touchesBegan(const CCTouchSet& touches, CCEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesBegan(touches, event);
}
void CCGLView::touchesMoved(const CCTouchSet& touches, CCEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesMoved(touches, event);
}
void CCGLView::touchesEnded(const CCTouchSet& touches, CCEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesEnded(touches, event);
}
void CCGLView::touchesCancelled(const CCTouchSet& touches, CCEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesCancelled(touches, event);
}

std::vector<unsigned char> CCGLView::readPixels() const {
    int w = int(_size.width), h = int(_size.height);
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    // The presented frame is in the default framebuffer (resolved there when
    // multisampled); drawing goes on into whichever framebuffer was bound.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _renderer->defaultFrameBuffer());
    // Alignment 1 packs each row as exactly w x 4 bytes, matching the buffer size and the row
    // arithmetic of the flip below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // GL rows run bottom-up; images run top-down.
    size_t row = size_t(w) * 4;
    std::vector<unsigned char> tmp(row);
    // Row y swaps with row h - 1 - y for the top half; with an odd height the middle row stays
    // where it is.
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = pixels.data() + size_t(y) * row;
        unsigned char* b = pixels.data() + size_t(h - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return pixels;
}
