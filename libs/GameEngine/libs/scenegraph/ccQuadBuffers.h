#pragma once
// What the quad-drawing nodes (the texture atlas, the quad particle system)
// share for their GL buffers: the vertex array and buffer mapping extensions,
// the two-triangle index pattern of a quad, and the vertex array with its
// vertex and index buffers.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

#include "ccTypes.h"

// The extension entry points, reached through the loader, as the GLES 2.0
// library exports only the core ones; each is null where the driver lacks it.
struct ccGLExtensionFunctions {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
};
const ccGLExtensionFunctions& ccGLExtensions();

// Indices for count quads: (0, 1, 2) and (3, 2, 1) from each quad's first vertex.
void ccFillQuadIndices(uint16_t* indices, uint64_t count);

// Makes the vertex array (where the extension exists) and the two buffers,
// fills them with count quads and indices (the vertex buffer for dynamic
// use), and describes the vertex layout with positionComponents position
// floats per vertex. Leaves no vertex array or buffer bound.
void ccCreateQuadBuffers(GLuint* vao, GLuint buffers[2], const ccV3F_C4B_T2F_Quad* quads, const uint16_t* indices,
                         uint64_t count, GLint positionComponents);
