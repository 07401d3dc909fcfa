/*
 * Keeps one process-wide drawing state behind state() and draws points and line segments from it.
 * That state holds the program, its uniform locations, the colour, the point size and the point
 * scratch. Each draw first calls ccDrawEnsureShader, which fetches the program only once. It then
 * makes the program current with the built-in matrices and the colour set, points the position
 * attribute at client memory, and issues one draw call, counted in ccDrawCallCount.
 */
#include "CCDrawingPrimitives.h"

#include <GLES2/gl2.h>

#include <vector>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "Singletons.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

namespace {

// Shared by every function here; shader and the two locations are meaningful only while
// initialized is true, and -1 marks a location not found.
struct DrawState {
    Ref<CCGLProgram> shader;
    bool initialized = false;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    GLfloat color[4] = {1, 1, 1, 1};
    GLfloat pointSize = 1;
    // Float pairs of the last point list, kept so that drawing the same
    // number of points again allocates nothing.
    std::vector<ccVertex2F> vertices;
};

DrawState& state() {
    static DrawState s;
    // The first call registers a reset callback, exactly once, that replaces the state with a
    // fresh default, so colour, point size, program and scratch all return to their start values.
    static const bool registered = [] {
        Singletons::registerReset("ccDrawingPrimitives", [] { state() = DrawState(); });
        return true;
    }();
    (void)registered;
    return s;
}

void useShader(DrawState& s) {
    s.shader->use();
    s.shader->setUniformsForBuiltins();
    // Passing the whole colour each time is cheap, as the program's cache skips the GL call when
    // the four floats did not change.
    s.shader->setUniformLocationWith4fv(s.colorLocation, s.color, 1);
}

}  // namespace

void ccDrawEnsureShader() {
    DrawState& s = state();
    if (s.initialized) return;
    s.shader = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    VM_ASSERT_FN(s.shader, "void ccDrawEnsureShader(void)", "No shader program \"%s\"", kCCShader_Position_uColor);
    s.colorLocation = glGetUniformLocation(s.shader->program(), "u_color");
    s.pointSizeLocation = glGetUniformLocation(s.shader->program(), "u_pointSize");
    s.initialized = true;
}

void ccDrawReleaseShader() {
    DrawState& s = state();
    s.shader = nullptr;
    s.initialized = false;
    // Colour, point size and the scratch vertices are left as they are.
    s.colorLocation = s.pointSizeLocation = -1;
}

void ccDrawSetColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    DrawState& s = state();
    s.color[0] = r / 255.0f;
    s.color[1] = g / 255.0f;
    s.color[2] = b / 255.0f;
    s.color[3] = a / 255.0f;
}

// Stored already in pixels: a size of 3 with a scale factor of 2 is stored as 6.
void ccDrawSetPointSize(float pointSize) { state().pointSize = pointSize * ccSharedScaleFactor; }

void ccDrawOnePoint(CGPoint point) { ccDrawPointList(&point, 1); }

void ccDrawPointList(const CGPoint* points, uint64_t numberOfPoints) {
    VM_ASSERT_FN(numberOfPoints <= kCCDrawMaxPoints, "void ccDrawPointList(const CGPoint *, NSUInteger)",
                 "Too many points: %llu", static_cast<unsigned long long>(numberOfPoints));
    ccDrawEnsureShader();
    DrawState& s = state();
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position);
    useShader(s);
    s.shader->setUniformLocationWithF1(s.pointSizeLocation, s.pointSize);

    // The scratch only grows, so a shorter list reuses it. The CGPoint coordinates become float
    // pairs because the attribute is declared GL_FLOAT.
    if (s.vertices.size() < numberOfPoints) s.vertices.resize(size_t(numberOfPoints));
    for (uint64_t i = 0; i < numberOfPoints; ++i)
        s.vertices[i] = ccVertex2F{float(points[i].x), float(points[i].y)};
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, s.vertices.data());
    glDrawArrays(GL_POINTS, 0, GLsizei(numberOfPoints));
    ccDrawCallCount++;
}

void ccDrawLineSegment(CGPoint origin, CGPoint destination) {
    ccDrawEnsureShader();
    DrawState& s = state();
    // A local array is enough here, since GL reads client-side vertex arrays during the
    // glDrawArrays call.
    const ccVertex2F vertices[2] = {{float(origin.x), float(origin.y)}, {float(destination.x), float(destination.y)}};
    useShader(s);
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_LINES, 0, 2);
    ccDrawCallCount++;
}
