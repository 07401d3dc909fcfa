/*
 * Bends each vertex of the node's grid onto a cone: update turns the time into the cone's angle
 * theta and its apex height ay, then rebuilds every vertex from its undeformed position and its
 * distance R to the apex.
 */
#include "CCActionPageTurn3D.h"

#include <algorithm>
#include <cmath>

Ref<CCPageTurn3D> CCPageTurn3D::actionWithDuration(double duration, const CGSize& gridSize) {
    auto a = makeRef<CCPageTurn3D>();
    a->initWithDuration(duration, gridSize);
    return a;
}

Ref<CCAction> CCPageTurn3D::copy() const { return actionWithDuration(_duration, _gridSize); }

void CCPageTurn3D::update(double t) {
    const float time = float(t);
    const float halfPi = 1.5707964f;
    // Theta falls from pi/2 at t = 0 to exactly 0 at t = 1; the square root front-loads the turn,
    // so t = 0.25 already gives pi/4.
    const float theta = halfPi - std::sqrt(time) * halfPi;
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    // The apex holds at y = -100 for the first quarter, then sinks: at t = 1, ay = -100 - 500 x
    // 0.5625 = -381.25.
    const float tt = float(std::max(t - 0.25, 0.0));
    const float ay = -100 - 500 * tt * tt;

    for (int i = 0; i <= int(_gridSize.width); ++i) {
        for (int j = 0; j <= int(_gridSize.height); ++j) {
            const CGPoint pos{double(i), double(j)};
            const ccVertex3F p = originalVertex(pos);
            const float R = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
            ccVertex3F v;
            if (sinTheta == 0) {
                // The fully turned page: the limit as the cone closes to its axis.
                v = ccVertex3F{0, R + ay, 0.5f};
            } else {
                // At t = 0 sinTheta is 1, so beta = alpha and the vertex keeps its own x and y,
                // with z raised to 0.5.
                const float r = R * sinTheta;
                const float alpha = std::asin(p.x / R);
                const float beta = alpha / sinTheta;
                const float cosBeta = std::cos(beta);
                v.x = double(beta) <= M_PI ? r * std::sin(beta) : 0;
                v.y = (R + ay) - sinTheta * (r * (1 - cosBeta));
                v.z = std::max(cosTheta * (r * (1 - cosBeta)) / 7, 0.5f);
            }
            setVertex(pos, v);
        }
    }
}
