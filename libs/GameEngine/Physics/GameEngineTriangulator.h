#pragma once
// Cuts a simple polygon into triangles by ear clipping (the terrain fill), and
// the winding test that orders definition polygons and terrain outlines.

#include <vector>

#include "Geometry.h"

class CCTexture2D;

// The triangulator's point.
struct Vector2d {
    float x = 0, y = 0;
    Vector2d() = default;
    Vector2d(float x_, float y_) : x(x_), y(y_) {}
    bool operator==(const Vector2d& o) const { return x == o.x && y == o.y; }
};
using Vector2dVector = std::vector<Vector2d>;

class GameEngineTriangulator {
public:
    // Levels repeat fill outlines: the same ground under several layers of
    // texture, copies of one platform, each the same points once taken
    // relative to its own centre. While a scope lives (a level's load), the
    // long outlines cut on this thread are kept with their ears and a repeat
    // gets them back without a new clipping; they are dropped with the
    // outermost scope.
    class RepeatScope {
    public:
        RepeatScope();
        ~RepeatScope();
        RepeatScope(const RepeatScope&) = delete;
        RepeatScope& operator=(const RepeatScope&) = delete;

    private:
        bool _owner = false;
    };

    // Every three consecutive points form a triangle, counter-clockwise. A
    // bad contour (self-crossing, degenerate) gives fewer than n - 2 triangles.
    // Repeated neighbouring points and a closing point equal to the first are
    // dropped first: they can never be ears.
    static std::vector<CGPoint> triangulateToNSArray(const Vector2dVector& contour);
    static std::vector<CGPoint> triangulateToCGPointArray(const Vector2dVector& contour, int* count);
    // Each vertex minus the origin, narrowed to float, then triangulated.
    static std::vector<CGPoint> triangulateToNSArrayWithVertices(const CGPoint* vertices, int vertexCount,
                                                                 const CGPoint& relativeTo);
    static std::vector<CGPoint> triangulateToNSArrayWithVertices(const std::vector<CGPoint>& vertices,
                                                                 const CGPoint& relativeTo);
    // The same triangles as one list; the number of points (three per
    // triangle) is stored through count when it is not null.
    static std::vector<CGPoint> triangulateToCGPointWithVertices(const std::vector<CGPoint>& vertices,
                                                                 const CGPoint& relativeTo, int* count);
    // A copy of the points.
    static std::vector<CGPoint> arrayToGLPoints(const std::vector<CGPoint>& points);
    // Each point's x and y divided by the texture's width in pixels: texture
    // coordinates that repeat once per texture width. None without a
    // texture or points.
    static std::vector<CGPoint> computeTextureCoordinatesWithCGPoint(const CGPoint* points, int count,
                                                                     CCTexture2D* texture);
    // YES for counter-clockwise (y up) or degenerate outlines and for none.
    static bool isWindingInverted(const CGPoint* points, int count);

    // The signed area of a contour (positive counter-clockwise).
    static float area(const Vector2dVector& contour);
};
