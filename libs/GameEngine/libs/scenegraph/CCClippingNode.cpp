#include "CCClippingNode.h"

#include <GLES2/gl2.h>

#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "Singletons.h"
#include "Support/CCArray.h"
#include "matrix.h"

namespace {

struct StencilState {
    // Bits of the stencil buffer; -1 until the first clipping node is made.
    GLint bits = -1;
    // The bit of the clipping node being visited; -1 when none is.
    GLint layer = -1;
};

StencilState& stencilState() {
    static StencilState s;
    static const bool registered = [] {
        Singletons::registerReset("CCClippingNode", [] { stencilState() = StencilState(); });
        return true;
    }();
    (void)registered;
    return s;
}

void setProgramForNodeAndChildren(CCNode* node, CCGLProgram* program) {
    node->setShaderProgram(program);
    CCArray* children = node->children();
    if (!children) return;
    for (Object* child : *children) setProgramForNodeAndChildren(static_cast<CCNode*>(child), program);
}

}  // namespace

Ref<CCClippingNode> CCClippingNode::clippingNode() {
    Ref<CCClippingNode> node = makeRef<CCClippingNode>();
    return node->init() ? node : nullptr;
}

Ref<CCClippingNode> CCClippingNode::clippingNodeWithStencil(CCNode* stencil) {
    Ref<CCClippingNode> node = makeRef<CCClippingNode>();
    return node->initWithStencil(stencil) ? node : nullptr;
}

bool CCClippingNode::init() { return initWithStencil(nullptr); }

bool CCClippingNode::initWithStencil(CCNode* stencil) {
    if (!CCNode::init()) return false;
    _stencil = stencil;
    _alphaThreshold = 1.0f;
    _inverted = false;
    StencilState& s = stencilState();
    if (s.bits == -1) {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        s.bits = bits;
    }
    return true;
}

void CCClippingNode::onEnter() {
    CCNode::onEnter();
    if (_stencil) _stencil->onEnter();
}

void CCClippingNode::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void CCClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    CCNode::onExitTransitionDidStart();
}

void CCClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    CCNode::onExit();
}

void CCClippingNode::visit() {
    StencilState& s = stencilState();
    // No stencil buffer: nothing can be clipped.
    if (s.bits < 1) {
        CCNode::visit();
        return;
    }
    // An empty stencil: everything is outside it.
    if (!_stencil || !_stencil->visible()) {
        if (_inverted) CCNode::visit();
        return;
    }
    // Every bit is taken by enclosing nodes, which still clip.
    if (s.layer + 1 >= s.bits) {
        CCNode::visit();
        return;
    }

    s.layer++;
    const GLuint mask = GLuint(1) << s.layer;
    const GLuint lowerMask = mask - 1;
    const GLuint fullMask = mask | lowerMask;

    const GLboolean stencilWasEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint writeMask = 0, func = 0, ref = 0, valueMask = 0, fail = 0, depthFail = 0, depthPass = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &depthPass);

    // Only this layer's bit can change from here on.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(mask);
    GLboolean depthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    glDepthMask(GL_FALSE);

    glClearStencil(_inverted ? ~0 : 0);
    glClear(GL_STENCIL_BUFFER_BIT);

    // Every stencil fragment fails the test and so writes this layer's bit
    // (cleared when inverted) without reaching the colour buffer.
    glStencilFunc(GL_NEVER, GLint(mask), mask);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (_alphaThreshold < 1.0f) {
        CCGLProgram* program =
            CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        if (program) {
            const GLint alphaValueLocation = glGetUniformLocation(program->program(), kCCUniformAlphaTestValue);
            // A uniform goes to the program in use.
            program->use();
            program->setUniformLocationWithF1(alphaValueLocation, _alphaThreshold);
            setProgramForNodeAndChildren(_stencil, program);
        }
    }

    kmGLPushCopy();
    transform();
    _stencil->visit();
    kmGLPopMatrix();

    glDepthMask(depthWriteMask);

    // The children draw only where this bit and those of all enclosing
    // layers are set.
    glStencilFunc(GL_EQUAL, GLint(fullMask), fullMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    CCNode::visit();

    glStencilFunc(GLenum(func), ref, GLuint(valueMask));
    glStencilOp(GLenum(fail), GLenum(depthFail), GLenum(depthPass));
    glStencilMask(GLuint(writeMask));
    if (!stencilWasEnabled) glDisable(GL_STENCIL_TEST);

    s.layer--;
}
