#pragma once
// A distance constraint between two rope points.

#include <cmath>

#include "GameEngineVerletPoint.h"

class GameEngineVerletStick : public Object {
public:
    GameEngineVerletStick(GameEngineVerletPoint* a, GameEngineVerletPoint* b) : pointA(a), pointB(b) {
        hypotenuse = std::hypot(b->x - a->x, b->y - a->y);
    }
    // Moves both ends half the error each toward the rest length. Ends that
    // sit on one another have no direction to move in and stay.
    void contract() {
        const float dx = pointB->x - pointA->x, dy = pointB->y - pointA->y;
        const float h = std::sqrt(dx * dx + dy * dy);
        if (!(h > 0)) return;
        const float k = (hypotenuse - h) / h * 0.5f;
        pointA->x -= dx * k;
        pointA->y -= dy * k;
        pointB->x += dx * k;
        pointB->y += dy * k;
    }
    float length() const { return std::hypot(pointB->x - pointA->x, pointB->y - pointA->y); }

    GameEngineVerletPoint* pointA;
    GameEngineVerletPoint* pointB;
    float hypotenuse = 0;
};
