#pragma once
// The process-wide GL matrix stacks (model-view, projection, texture) that
// stand in for the fixed-function matrices OpenGL ES 2.0 lacks. Each function
// works on the current stack unless it takes a mode. The stacks are created on
// first use, each holding one identity with model-view current, and every
// stack always keeps at least that one matrix. Main thread only.

#include <cstdint>

#include "mat4.h"

inline constexpr uint32_t kmGLModeModelView = 0x1700;
inline constexpr uint32_t kmGLModeProjection = 0x1701;
inline constexpr uint32_t kmGLModeTexture = 0x1702;

// Selects the stack of the mode; any other value fails an assertion.
void kmGLMatrixMode(uint32_t mode);
// Pushes a copy of the current top.
void kmGLPushCopy();
// Pops the current stack; a pop that would leave it empty fails an assertion
// and leaves the stack as it was.
void kmGLPopMatrix();
// Current top = identity.
void kmGLLoadIdentityCurrent();
// Current top = current top x matrix.
void kmGLMultiplyCurrent(const kmMat4* matrix);
// Current top = current top x translation(x, y, z).
void kmGLTranslateCurrent(float x, float y, float z);
// Copies the top of the mode's stack into out; an unknown mode leaves out
// untouched.
void kmGLCopyTopOfMode(uint32_t mode, kmMat4* out);
// Creates the stacks when they do not exist.
void kmGLEnsureStacks();
// Frees the stacks; the next call that needs them creates them afresh.
void kmGLReleaseStacks();
