#pragma once
// Interval actions that move a node's camera. CCActionCamera records the
// camera's centre, eye and up vectors when it starts; CCOrbitCamera moves the
// eye over a sphere around the recorded centre.

#include "CCActionInterval.h"

class CCActionCamera : public CCActionInterval {
public:
    static Ref<CCActionCamera> actionWithDuration(double duration);

    Ref<CCAction> copy() const override;
    // The target must be a node; its camera is made when it has none.
    void startWithTarget(Object* target) override;
    // The action itself played backwards in time.
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    float _centerXOrig = 0, _centerYOrig = 0, _centerZOrig = 0;
    float _eyeXOrig = 0, _eyeYOrig = 0, _eyeZOrig = 0;
    float _upXOrig = 0, _upYOrig = 0, _upZOrig = 0;
};

// Radius in units of the camera's default eye distance; angles in degrees:
// angleZ is the zenith (from +z), angleX the azimuth (in the x-y plane, from +x).
class CCOrbitCamera : public CCActionCamera {
public:
    static Ref<CCOrbitCamera> actionWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                                 float deltaAngleZ, float angleX, float deltaAngleX);
    virtual bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                  float angleX, float deltaAngleX);
    using CCActionCamera::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    // Eye at radius (radius + deltaRadius t), zenith (angleZ + deltaAngleZ t)
    // and azimuth (angleX + deltaAngleX t) about the recorded centre.
    void update(double t) override;
    // The target camera's present eye in these terms: radius in default eye
    // distances, zenith and azimuth in radians.
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth) const;

protected:
    float _radius = 0, _deltaRadius = 0;
    float _angleZ = 0, _deltaAngleZ = 0;
    float _angleX = 0, _deltaAngleX = 0;
    float _radZ = 0, _radDeltaZ = 0;
    float _radX = 0, _radDeltaX = 0;
};
