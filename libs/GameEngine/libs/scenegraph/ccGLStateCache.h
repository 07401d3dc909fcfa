#pragma once
// The GL state that changes most often (current program, blend function,
// bound textures, bound vertex array, enabled vertex attributes), remembered
// so that asking for the value already set makes no GL call. Everything that
// changes these states goes through these functions; code that changes them
// behind the cache's back must call ccGLResetStateCache. Main thread only.

#include <GLES2/gl2.h>

// Vertex attribute flags for ccGLEnableVertexAttribsCached.
enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex =
        kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

// Server-state flags; ccGLApplyServerState ignores them.
enum { CC_GL_ALL = 0 };

// Texture units the cache tracks.
inline constexpr int kCCMaxActiveTexture = 16;

// Frees the GL matrix stacks and forgets the program, the textures, the blend
// pair and the attribute flags. The cached vertex array is kept.
void ccGLResetStateCache();
// Forgets the current program when it is this one, then deletes it.
void ccGLDeleteProgramCached(GLuint program);
void ccGLUseProgramCached(GLuint program);
void ccGLBlendFuncCached(GLenum sfactor, GLenum dfactor);
// (GL_ONE, GL_ZERO) disables blending; any other pair enables it and sets it.
void ccGLApplyBlendFunc(GLenum sfactor, GLenum dfactor);
// Binds a 2D texture on a 0-based texture unit below kCCMaxActiveTexture.
void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
void ccGLBindTextureUnit0(GLuint textureId);
// Forgets unit 0's texture when it is this one, then deletes it.
void ccGLDeleteTextureCached(GLuint textureId);
void ccGLBindVertexArrayCached(GLuint vaoId);
void ccGLApplyServerState(int flags);
void ccGLEnableVertexAttribsCached(unsigned int flags);
void ccGLMarkProjectionDirty();
