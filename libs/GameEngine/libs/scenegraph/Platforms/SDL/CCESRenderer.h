#pragma once
// What the GL view expects of its renderer: the GL context, the framebuffer
// presented and its colour buffer, the multisample framebuffer and its
// colour buffer, sized to the surface. The view holds its renderer through
// this interface. Presenting goes into an SDL window, so the interface also
// carries what the view needs for that: making the context current,
// resolving and discarding the multisample buffers, presenting, and where
// the surface lands in the window.

#include <GLES2/gl2.h>
#include <SDL.h>

#include "Geometry.h"
#include "Ref.h"

class CCESRenderer : public Object {
public:
    // Creates the context (in the share group's, when given) and the
    // framebuffers; false when no OpenGL ES 2.0 context can be had.
    virtual bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, SDL_GLContext sharegroup,
                                     bool multiSampling, unsigned numberOfSamples) = 0;
    // Allocates the buffers at the surface's size in pixels; false when the
    // framebuffer is not complete.
    virtual bool resizeFromLayer(const CGSize& pixels) = 0;
    virtual SDL_GLContext context() const = 0;
    virtual CGSize backingSize() const = 0;
    virtual GLuint colorRenderBuffer() const = 0;
    virtual GLuint defaultFrameBuffer() const = 0;
    virtual GLuint msaaFrameBuffer() const = 0;
    virtual GLuint msaaColorBuffer() const = 0;

    // Makes the context current on the view's window, with the framebuffer
    // the view draws into bound.
    virtual void makeCurrent() = 0;
    // Whether the view draws multisampled: asked for and possible here.
    virtual bool multiSampling() const = 0;
    // Presenting with multisampling: the multisample framebuffer is resolved
    // into the default one, its contents may then be dropped, and it is bound
    // again for the next frame.
    virtual void resolveMultisampleFramebuffer() = 0;
    virtual void discardMultisampleFramebuffer() = 0;
    virtual void bindMultisampleFramebuffer() = 0;
    virtual void discardDepth() = 0;
    // Shows the framebuffer in the window and swaps.
    virtual void presentRenderbuffer() = 0;
    // Where the surface lands in the window's drawable, in drawable pixels.
    virtual SDL_Rect presentRect() const = 0;
};
