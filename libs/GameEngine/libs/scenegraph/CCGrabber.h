#pragma once
// The off-screen framebuffer of a grid: it points at the grid's texture, and
// between beforeRender and afterRender everything drawn lands in it.

#include <GLES2/gl2.h>

#include "Ref.h"

class CCTexture2D;

class CCGrabber : public Object {
public:
    // Creates the framebuffer name.
    CCGrabber();
    // Deletes the framebuffer name.
    ~CCGrabber() override;

    // Attaches the texture's level 0 as colour attachment; the previously
    // bound framebuffer is bound again. Fails "Frame Grabber" when the
    // framebuffer is not complete with it.
    void grab(CCTexture2D* texture);
    // Binds the framebuffer and clears it to transparent black, remembering
    // the bound framebuffer and the clear colour.
    void beforeRender(CCTexture2D* texture);
    // Binds the remembered framebuffer and restores the clear colour.
    void afterRender(CCTexture2D* texture);

    GLuint framebuffer() const { return _FBO; }

private:
    GLuint _FBO = 0;
    GLint _oldFBO = 0;
    GLfloat oldClearColor_[4] = {0, 0, 0, 0};
};
