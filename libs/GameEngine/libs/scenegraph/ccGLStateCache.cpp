/*
 * Keeps one process-wide record of the current GL program, blend pair, 2D texture per unit, vertex
 * array and three vertex attribute switches. Each Cached function compares a request with that
 * record, calls GL only when the value changes, and then updates the record. The record is a
 * function-local static that registers a reset with Singletons on first use, so a reset replaces
 * it with fresh defaults. Unset slots hold all-ones values, so the first request for any other
 * value reaches GL.
 */
#include "ccGLStateCache.h"

#include <GLES2/gl2ext.h>
#include <EGL/egl.h>

#include "Assert.h"
#include "Singletons.h"
#include "matrix.h"

namespace {
constexpr GLuint kUnset = GLuint(-1);

struct StateCache {
    GLuint program = kUnset;
    GLenum blendSrc = GLenum(-1);
    GLenum blendDst = GLenum(-1);
    GLuint textures[kCCMaxActiveTexture];
    GLuint vao = 0;
    bool attribPosition = false;
    bool attribColor = false;
    bool attribTexCoords = false;

    StateCache() { forgetTextures(); }
    void forgetTextures() {
        for (GLuint& t : textures) t = kUnset;
    }
};

StateCache& cache() {
    static StateCache state;
    // The lambda runs once, on the first call to cache(), so the reset is registered a single
    // time.
    static bool registered = [] {
        // A new test starts with a new context: nothing cached is valid there.
        Singletons::registerReset("ccGLStateCache", [] { state = StateCache(); });
        return true;
    }();
    (void)registered;
    return state;
}

// The vertex array extension is reached through the loader, as the GLES 2.0
// library exports only the core entry points.
void bindVertexArray(GLuint vao) {
    // The entry point is looked up once. When the loader returns none, binds do nothing, but the
    // cache still records the id.
    static PFNGLBINDVERTEXARRAYOESPROC bind =
        reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    if (bind) bind(vao);
}

void setAttrib(bool& enabled, GLuint index, bool wanted) {
    // GL is skipped when the recorded switch already matches, so the record changes only after a
    // real enable or disable.
    if (enabled == wanted) return;
    if (wanted)
        glEnableVertexAttribArray(index);
    else
        glDisableVertexAttribArray(index);
    enabled = wanted;
}
}  // namespace

void ccGLResetStateCache() {
    StateCache& s = cache();
    kmGLReleaseStacks();
    s.attribPosition = s.attribColor = s.attribTexCoords = false;
    s.program = kUnset;
    s.forgetTextures();
    s.blendSrc = GLenum(-1);
    s.blendDst = GLenum(-1);
}

void ccGLDeleteProgramCached(GLuint program) {
    StateCache& s = cache();
    // Forgetting the program first means a later program given the same id still reaches
    // glUseProgram.
    if (program == s.program) s.program = kUnset;
    glDeleteProgram(program);
}

void ccGLUseProgramCached(GLuint program) {
    StateCache& s = cache();
    if (program == s.program) return;
    s.program = program;
    glUseProgram(program);
}

void ccGLApplyBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void ccGLBlendFuncCached(GLenum sfactor, GLenum dfactor) {
    StateCache& s = cache();
    if (sfactor == s.blendSrc && dfactor == s.blendDst) return;
    s.blendSrc = sfactor;
    s.blendDst = dfactor;
    ccGLApplyBlendFunc(sfactor, dfactor);
}

void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId) {
    VM_ASSERT_FN(textureUnit < GLuint(kCCMaxActiveTexture), "void ccGLBindTexture2DN(GLuint, GLuint)",
                 "scenegraph ERROR: Increase kCCMaxActiveTexture to %d!", int(textureUnit) + 1);
    StateCache& s = cache();
    if (s.textures[textureUnit] == textureId) return;
    s.textures[textureUnit] = textureId;
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void ccGLBindTextureUnit0(GLuint textureId) { ccGLBindTexture2DN(0, textureId); }

void ccGLDeleteTextureCached(GLuint textureId) {
    StateCache& s = cache();
    // Only unit 0 is compared; other units keep their recorded id after the delete.
    if (s.textures[0] == textureId) s.textures[0] = kUnset;
    glDeleteTextures(1, &textureId);
}

void ccGLBindVertexArrayCached(GLuint vaoId) {
    StateCache& s = cache();
    if (s.vao == vaoId) return;
    s.vao = vaoId;
    bindVertexArray(vaoId);
}

void ccGLApplyServerState(int) {}

void ccGLEnableVertexAttribsCached(unsigned int flags) {
    StateCache& s = cache();
    // Attribute switches act on the default vertex array state.
    if (s.vao != 0) {
        s.vao = 0;
        bindVertexArray(0);
    }
    // Each flag bit maps to a fixed attribute index: position 0, colour 1, texture coordinates 2.
    // For example, flags 5 enable 0 and 2 and disable 1.
    setAttrib(s.attribPosition, 0, flags & kCCVertexAttribFlag_Position);
    setAttrib(s.attribColor, 1, flags & kCCVertexAttribFlag_Color);
    setAttrib(s.attribTexCoords, 2, flags & kCCVertexAttribFlag_TexCoords);
}

void ccGLMarkProjectionDirty() {}
