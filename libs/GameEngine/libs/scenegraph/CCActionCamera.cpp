/*
 * Camera actions on a node. CCActionCamera's start records the camera's centre, eye and up vectors
 * so subclasses can work from them. CCOrbitCamera turns its degree angles into radians and, on
 * each update, puts the eye on a sphere around the recorded centre, with radius and both angles
 * changing linearly in t. sphericalRadius reads the camera's present eye back into the same radius
 * and angles, so the action must have been started on a node before it is called.
 */
#include "CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "Assert.h"
#include "CCCamera.h"
#include "CCNode.h"

// --- CCActionCamera ------------------------------------------------------------------

Ref<CCActionCamera> CCActionCamera::actionWithDuration(double duration) {
    auto a = makeRef<CCActionCamera>();
    a->initWithDuration(duration);
    return a;
}

Ref<CCAction> CCActionCamera::copy() const { return actionWithDuration(_duration); }

void CCActionCamera::startWithTarget(Object* target) {
    // The base start runs first so that _target is set before the camera is read.
    CCActionInterval::startWithTarget(target);
    auto* node = dynamic_cast<CCNode*>(target);
    VM_ASSERT(node, "%s: target must be a node", className().c_str());
    CCCamera* camera = node->camera();
    camera->centerX(&_centerXOrig, &_centerYOrig, &_centerZOrig);
    camera->eyeX(&_eyeXOrig, &_eyeYOrig, &_eyeZOrig);
    camera->upX(&_upXOrig, &_upYOrig, &_upZOrig);
}

Ref<CCFiniteTimeAction> CCActionCamera::reverse() const {
    // The reverse is built from this very action; the const_cast only lifts const for the
    // CCReverseTime factory's parameter.
    return CCReverseTime::actionWithAction(const_cast<CCActionCamera*>(this));
}

// --- CCOrbitCamera -------------------------------------------------------------------

namespace {
// Multiplying degrees by this gives radians; 90 degrees becomes about 1.5708.
constexpr float kDegToRad = static_cast<float>(M_PI) / 180.f;
}

Ref<CCOrbitCamera> CCOrbitCamera::actionWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                                     float deltaAngleZ, float angleX, float deltaAngleX) {
    auto a = makeRef<CCOrbitCamera>();
    a->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    return a;
}

bool CCOrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX) {
    CCActionInterval::initWithDuration(static_cast<double>(duration));
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // The deltas are converted once here, and the start angles are converted at each start.
    _radDeltaZ = _deltaAngleZ * kDegToRad;
    _radDeltaX = _deltaAngleX * kDegToRad;
    return true;
}

Ref<CCAction> CCOrbitCamera::copy() const {
    return actionWithDuration(static_cast<float>(_duration), _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX,
                              _deltaAngleX);
}

void CCOrbitCamera::startWithTarget(Object* target) {
    CCActionCamera::startWithTarget(target);
    // The orbit always starts from the given radius and angles, not from
    // where the eye stands now.
    _radZ = _angleZ * kDegToRad;
    _radX = _angleX * kDegToRad;
}

void CCOrbitCamera::update(double t) {
    // Scaling by CCCamera::getZEye() makes radius 1 the default eye distance; radius 1 with
    // deltaRadius 1 gives 1.5 distances at t = 0.5.
    const auto r = static_cast<float>((_radius + _deltaRadius * t) * CCCamera::getZEye());
    const auto za = static_cast<float>(_radZ + _radDeltaZ * t);
    const auto xa = static_cast<float>(_radX + _radDeltaX * t);

    // Spherical to Cartesian around the recorded centre: za is measured from +z and xa in the x-y
    // plane from +x, so za = 0 puts the eye on the centre's +z axis at distance r.
    const float x = r * std::sin(za) * std::cos(xa) + _centerXOrig;
    const float y = r * std::sin(za) * std::sin(xa) + _centerYOrig;
    const float z = r * std::cos(za) + _centerZOrig;
    // Started on a node (checked at the start).
    static_cast<CCNode*>(_target)->camera()->setEyeX(x, y, z);
}

void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) const {
    auto* node = dynamic_cast<CCNode*>(_target);
    VM_ASSERT(node, "%s: no target camera; start the action first", className().c_str());
    float ex, ey, ez, cx, cy, cz;
    CCCamera* camera = node->camera();
    camera->eyeX(&ex, &ey, &ez);
    camera->centerX(&cx, &cy, &cz);

    // The vector from the centre to the eye, whose length is the radius.
    const float x = ex - cx, y = ey - cy, z = ez - cz;
    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // A zero length would divide by zero; the machine epsilon stands in.
    if (s == 0.f) s = FLT_EPSILON;
    if (r == 0.f) r = FLT_EPSILON;

    float az = std::asin(y / s);
    // asin only yields azimuths from -pi/2 to pi/2, so an eye with negative x is mirrored to pi -
    // az; x = -1, y = 0 gives az = 0 and then pi. Dividing r by the default eye distance undoes
    // the scaling that update applies.
    if (x < 0) az = static_cast<float>(M_PI) - az;
    *newRadius = r / CCCamera::getZEye();
    *zenith = std::acos(z / r);
    *azimuth = az;
}
