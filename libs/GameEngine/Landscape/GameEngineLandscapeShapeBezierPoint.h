#pragma once
// One point of a terrain's Bezier chain. The curve segment that ends here
// runs from the previous point's main point through this point's two control
// points to its main point; each strip flag marks the stretch that starts
// here.

#include "Geometry.h"
#include "Object.h"

class GameEngineLandscapeShapeBezierPoint : public Object {
public:
    CGPoint mainPoint{0, 0};
    CGPoint controlPoint1{0, 0};
    CGPoint controlPoint2{0, 0};
    bool hasFrame0 = false, hasFrame1 = false, hasFrame2 = false;

    bool hasFrame(int index) const { return index == 0 ? hasFrame0 : index == 1 ? hasFrame1 : hasFrame2; }
};
