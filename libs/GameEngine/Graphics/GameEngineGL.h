#pragma once
// Point and angle geometry for touches and drawing, and the draw ratio.

#include "Geometry.h"
#include "CCTouch.h"
#include "Ref.h"
#include "ccTypes.h"

class GameEngineGL : public Object {
public:
    static GameEngineGL* Instance();
    GameEngineGL();

    float drawRatio() const { return _drawRatio; }
    void setDrawRatio(float ratio) { _drawRatio = ratio; }
    float scaleFactor() const { return _scaleFactor; }
    void setScaleFactor(float factor) { _scaleFactor = factor; }

    // A touch's location in its view, converted to logical GL points; (0, 0)
    // for no touch. The set form takes any one touch of the set (the first).
    CGPoint getGLPointFromTouch(const CCTouch* touch) const;
    CGPoint getGLPointFromTouches(const CCTouchSet& touches) const;
    // Degrees counter-clockwise from the x axis, from p toward q.
    float getAngleFrom(const CGPoint& p, const CGPoint& q) const;
    // p moved by the distance along the angle, turning clockwise.
    CGPoint movePoint(const CGPoint& p, float distance, float degrees) const;
    // The unit vector from p toward q; (0, 0) when they coincide.
    CGPoint getNormalizedVectorFrom(const CGPoint& p, const CGPoint& q) const;
    bool isPointZero(const CGPoint& p) const;
    // -1 inside or on the edge, else the distance to the nearest edge or corner.
    float getDistanceFromPoint(const CGPoint& p, const CGRect& rect) const;

    // Debug drawing is not carried over; each call logs that.
    void glDrawRectFrom(const CGPoint& from, const CGPoint& to, ccColor4B color) const;
    void glDrawBorderFrom(const CGPoint& from, const CGPoint& to, ccColor4B color, float width) const;
    void glDrawBatchVertices(const void* vertices, int count, int flags) const;

private:
    float _drawRatio = 8;
    float _scaleFactor = 1;
};
