#pragma once
// One mass point of a Verlet rope.

#include "Ref.h"

class GameEngineVerletPoint : public Object {
public:
    float x = 0, y = 0, oldx = 0, oldy = 0;
    float gravity = 10;

    // Places the point at rest.
    void setPos(float px, float py) {
        x = oldx = px;
        y = oldy = py;
    }
    // Verlet step without damping.
    void update() {
        const float tx = x, ty = y;
        x += x - oldx;
        y += y - oldy;
        oldx = tx;
        oldy = ty;
    }
    void applyGravity(float dt) { y -= gravity * dt; }
};
