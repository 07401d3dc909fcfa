#pragma once
// The physics scale: screen points and physics metres at 8 points per metre.

#include <box2d/box2d.h>

#include "Geometry.h"
#include "Ref.h"

class GameEnginePhysic : public Object {
public:
    static constexpr double kPointsPerMeter = 8.0;
    static constexpr double kMetersPerPoint = 0.125;

    static GameEnginePhysic* Instance();

    // Each coordinate x 0.125, computed in double precision, then narrowed.
    b2Vec2 convertPointsToMeters(const CGPoint& p) const {
        return b2Vec2(static_cast<float>(p.x * kMetersPerPoint), static_cast<float>(p.y * kMetersPerPoint));
    }
    // Each coordinate x 8.
    CGPoint convertMetersToPoints(const b2Vec2& v) const {
        return CGPoint{double(v.x) * kPointsPerMeter, double(v.y) * kPointsPerMeter};
    }

    // The same conversions without the singleton, for the engine's own use.
    static b2Vec2 toMeters(const CGPoint& p) {
        return b2Vec2(static_cast<float>(p.x * kMetersPerPoint), static_cast<float>(p.y * kMetersPerPoint));
    }
    static CGPoint toPoints(const b2Vec2& v) {
        return CGPoint{double(v.x) * kPointsPerMeter, double(v.y) * kPointsPerMeter};
    }
};
