/*
 * Looks up the OES vertex-array and buffer-mapping entry points once, writes the six-index pattern
 * that draws each quad as two triangles, and builds a vertex array with one vertex buffer and one
 * index buffer for a run of quads. ccCreateQuadBuffers uploads whatever indices it is handed, such
 * as those from ccFillQuadIndices. It works through ccGLExtensions for the vertex array and ends
 * with nothing bound.
 */
#include "ccQuadBuffers.h"

#include <EGL/egl.h>

#include <cstddef>

#include "CCGLProgram.h"
#include "ccGLStateCache.h"

const ccGLExtensionFunctions& ccGLExtensions() {
    // A function-local static is initialised once, on the first call, and C++11 makes that
    // initialisation thread-safe; later calls return the same table without querying EGL again.
    static const ccGLExtensionFunctions f = [] {
        ccGLExtensionFunctions r;
        r.genVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
        r.deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        r.mapBuffer = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(eglGetProcAddress("glMapBufferOES"));
        r.unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
        return r;
    }();
    return f;
}

void ccFillQuadIndices(uint16_t* indices, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        // The truncation to 16 bits keeps indices distinct only up to 16384 quads: quad 16384 gets
        // base 65536, which becomes 0.
        const uint16_t base = uint16_t(i * 4);
        uint16_t* idx = indices + i * 6;
        // For quad 2 the base is 8, giving 8, 9, 10, 11, 10, 9; with the tl, bl, tr, br order of
        // ccV3F_C4B_T2F_Quad, that is (tl, bl, tr) and (br, tr, bl).
        idx[0] = base;
        idx[1] = uint16_t(base + 1);
        idx[2] = uint16_t(base + 2);
        idx[3] = uint16_t(base + 3);
        idx[4] = uint16_t(base + 2);
        idx[5] = uint16_t(base + 1);
    }
}

void ccCreateQuadBuffers(GLuint* vao, GLuint buffers[2], const ccV3F_C4B_T2F_Quad* quads, const uint16_t* indices,
                         uint64_t count, GLint positionComponents) {
    // Where the extension is missing, *vao is not written, so the bind below uses whatever value
    // the caller stored there.
    if (ccGLExtensions().genVertexArrays) ccGLExtensions().genVertexArrays(1, vao);
    ccGLBindVertexArrayCached(*vao);

    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // The size in bytes is count times 96; for example, 10 quads upload 960 bytes.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(ccV3F_C4B_T2F_Quad)), quads, GL_DYNAMIC_DRAW);

    // Each of a quad's four vertices is read as a separate 24-byte vertex, so vertex k of quad i
    // sits at byte offset i * 96 + k * 24.
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, positionComponents, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, vertices)));
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, colors)));
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, texCoords)));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // Two bytes per index and six per quad, so 10 quads take 120 bytes.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * 6 * sizeof(uint16_t)), indices, GL_STATIC_DRAW);

    // The vertex array is unbound before the element buffer. Unbinding the element buffer while
    // the vertex array is still bound would clear the index buffer that the array recorded.
    ccGLBindVertexArrayCached(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
