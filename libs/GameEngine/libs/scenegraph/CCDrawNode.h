#pragma once
// A node that gathers antialiased shapes (round dots, segments with round
// ends, filled polygons with an optional outline) as coloured triangles in
// one vertex buffer and draws them all with one draw call. Shapes stay until
// clear. The length-texture-colour program fades each shape out where the
// length of its interpolated texture coordinate reaches 1, which the texture
// coordinates given here put on each shape's outer border.

#include <GLES2/gl2.h>

#include <cstdint>

#include "CCNode.h"
#include "ccTypes.h"

class CCDrawNode : public CCNode {
public:
    // Null when the drawing program is missing.
    static Ref<CCDrawNode> node();
    CCDrawNode() = default;
    // Needs the GL context the buffers were made in.
    ~CCDrawNode() override;
    bool init() override;

    // Makes room for count more vertices, growing the capacity at least by
    // doubling. False (logged) when the memory cannot be had; the vertices
    // already there stay.
    bool ensureCapacity(uint64_t count);

    // A round dot: two triangles.
    void drawDot(const CGPoint& position, double radius, const ccColor4F& color);
    // A segment with round ends: six triangles.
    void drawSegmentFrom(const CGPoint& from, const CGPoint& to, double radius, const ccColor4F& color);
    // A filled convex polygon (a fan from the first vertex) of count >= 3
    // vertices; fewer fail an assertion. With a border of positive width and
    // alpha, a ring reaching width to both sides of each edge in the border
    // colour; otherwise a fringe that fades the fill out over one unit. The
    // fade lies outside when the vertices go clockwise.
    void drawPolyWithVerts(const CGPoint* verts, uint64_t count, const ccColor4F& fill, double borderWidth,
                           const ccColor4F& borderColor);
    // Forgets every shape; the capacity stays.
    void clear();

    void draw() override;
    // Uploads the vertices when they changed and draws them.
    void render();

    ccBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) { _blendFunc = blendFunc; }

    uint64_t bufferCapacity() const { return _bufferCapacity; }
    int32_t bufferCount() const { return _bufferCount; }
    // The vertices in use, three per triangle in drawing order.
    const ccV2F_C4B_T2F* buffer() const { return _buffer; }
    bool isDirty() const { return _dirty; }

private:
    // Reserves n vertices after the ones in use; null when there is no room.
    ccV2F_C4B_T2F* appendVertices(uint64_t n);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    uint64_t _bufferCapacity = 0;
    int32_t _bufferCount = 0;
    ccV2F_C4B_T2F* _buffer = nullptr;
    ccBlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    bool _dirty = false;
};
