/*
 * Wraps one framebuffer object that redirects drawing into a texture: grab attaches the texture
 * once, then each beforeRender and afterRender pair binds the framebuffer and later binds back the
 * framebuffer and clear colour saved in _oldFBO and oldClearColor_. Those two fields are shared by
 * the pair, so the calls must alternate and not nest on one grabber.
 */
#include "CCGrabber.h"

#include "CCGrid.h"
#include "CCTexture2D.h"

CCGrabber::CCGrabber() { glGenFramebuffers(1, &_FBO); }

CCGrabber::~CCGrabber() {
    if (_FBO) glDeleteFramebuffers(1, &_FBO);
}

void CCGrabber::grab(CCTexture2D* texture) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->name() : 0, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The caller's framebuffer is bound again before any failure is raised.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) throw CCException("Frame Grabber", "Could not attach texture to framebuffer");
}

void CCGrabber::beforeRender(CCTexture2D*) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    // Read before it is changed so that afterRender can put the caller's clear colour back.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor_);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D*) {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_oldFBO));
    glClearColor(oldClearColor_[0], oldClearColor_[1], oldClearColor_[2], oldClearColor_[3]);
}
