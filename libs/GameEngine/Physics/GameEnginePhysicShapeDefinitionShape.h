#pragma once
// One collision shape of an image's definition: a circle, a polygon, or a
// rectangle or line (read, but never turned into fixtures). Lengths are in
// points, already halved from the file's pixels.

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"

class GameEnginePhysicShapeDefinitionShape : public Object {
public:
    enum Type { kCircle = 0, kPolygon = 1, kRectangle = 2, kLine = 3 };

    int type() const { return _type; }
    void setType(int t) { _type = t; }
    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    CGPoint position() const { return _position; }
    void setPosition(const CGPoint& p) { _position = p; }
    CGPoint size() const { return _size; }
    void setSize(const CGPoint& s) { _size = s; }
    float radius() const { return _radius; }
    void setRadius(float r) { _radius = r; }
    int pointCount() const { return static_cast<int>(_points.size()); }
    const std::vector<CGPoint>& points() const { return _points; }
    void setPoints(std::vector<CGPoint> p) { _points = std::move(p); }
    int fixtureTag() const { return _fixtureTag; }
    void setFixtureTag(int t) { _fixtureTag = t; }
    int rotation() const { return _rotation; }
    void setRotation(int r) { _rotation = r; }
    CGPoint p1() const { return _p1; }
    void setP1(const CGPoint& p) { _p1 = p; }
    CGPoint p2() const { return _p2; }
    void setP2(const CGPoint& p) { _p2 = p; }

    // A box of the rectangle's half size in metres, at its position, rotated.
    void toPhysicPolygonShape(b2PolygonShape* shape) const;
    void toPhysicPolygonShape(b2PolygonShape* shape, const CGPoint& position) const;
    void toPhysicCircleShape(b2CircleShape* shape) const;
    // Distance between the line's ends.
    float length() const;

private:
    int _type = kCircle;
    std::string _name;
    CGPoint _position, _size;
    float _radius = 0;
    std::vector<CGPoint> _points;
    int _fixtureTag = 0;
    int _rotation = 0;
    CGPoint _p1, _p2;
};
