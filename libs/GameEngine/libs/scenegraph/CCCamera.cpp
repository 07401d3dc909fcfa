/*
 * Holds a look-at camera as eye, centre and up vectors and multiplies the matrix they give onto
 * the current matrix. The setters only mark the camera dirty, and locate rebuilds the matrix on
 * its next call, so several changes between calls cost one rebuild. restore returns to the default
 * vectors with an identity matrix.
 */
#include "CCCamera.h"

#include <limits>

#include "Log.h"
#include "matrix.h"
#include "vec3.h"

CCCamera::CCCamera() { restore(); }

// The eye's z is the smallest float step above 1 minus 1, which places the eye just in front of
// the centre at the origin.
float CCCamera::getZEye() { return std::numeric_limits<float>::epsilon(); }

std::string CCCamera::description() const {
    return stringWithFormat("<%s = %p | center = (%.2f,%.2f,%.2f)>", className().c_str(),
                            static_cast<const void*>(this), _centerX, _centerY, _centerZ);
}

void CCCamera::restore() {
    _eyeX = _eyeY = 0.0f;
    _eyeZ = getZEye();
    _centerX = _centerY = _centerZ = 0.0f;
    _upX = 0.0f;
    _upY = 1.0f;
    _upZ = 0.0f;
    kmMat4MakeIdentity(&_lookupMatrix);
    // Not dirty after restore, so locate applies the identity matrix rather than building a
    // look-at from the default vectors.
    _dirty = false;
}

void CCCamera::locate() {
    if (_dirty) {
        kmVector3 eye{_eyeX, _eyeY, _eyeZ};
        kmVector3 center{_centerX, _centerY, _centerZ};
        kmVector3 up{_upX, _upY, _upZ};
        kmMat4MakeLookAt(&_lookupMatrix, &eye, &center, &up);
        _dirty = false;
    }
    kmGLMultiplyCurrent(&_lookupMatrix);
}

void CCCamera::setEyeX(float eyeX, float eyeY, float eyeZ) {
    _eyeX = eyeX;
    _eyeY = eyeY;
    _eyeZ = eyeZ;
    _dirty = true;
}

void CCCamera::setCenterX(float centerX, float centerY, float centerZ) {
    _centerX = centerX;
    _centerY = centerY;
    _centerZ = centerZ;
    _dirty = true;
}

void CCCamera::setUpX(float upX, float upY, float upZ) {
    _upX = upX;
    _upY = upY;
    _upZ = upZ;
    _dirty = true;
}

void CCCamera::eyeX(float* eyeX, float* eyeY, float* eyeZ) const {
    *eyeX = _eyeX;
    *eyeY = _eyeY;
    *eyeZ = _eyeZ;
}

void CCCamera::centerX(float* centerX, float* centerY, float* centerZ) const {
    *centerX = _centerX;
    *centerY = _centerY;
    *centerZ = _centerZ;
}

void CCCamera::upX(float* upX, float* upY, float* upZ) const {
    *upX = _upX;
    *upY = _upY;
    *upZ = _upZ;
}
