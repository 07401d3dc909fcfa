#pragma once
// A node's camera: an eye point, a point looked at and an up direction. The
// look-at matrix built from them is cached and multiplied into the current
// matrix when the node is drawn.

#include <string>

#include "Object.h"
#include "mat4.h"

class CCCamera : public Object {
public:
    // A restored camera.
    CCCamera();

    // The default eye distance: the single-precision machine epsilon.
    static float getZEye();

    std::string description() const override;

    // Eye (0, 0, getZEye()), center (0, 0, 0), up (0, 1, 0), identity matrix,
    // not dirty.
    void restore();
    // Rebuilds the look-at matrix when dirty, then multiplies the top of the
    // current matrix stack by it.
    void locate();

    void setEyeX(float eyeX, float eyeY, float eyeZ);
    void setCenterX(float centerX, float centerY, float centerZ);
    void setUpX(float upX, float upY, float upZ);
    void eyeX(float* eyeX, float* eyeY, float* eyeZ) const;
    void centerX(float* centerX, float* centerY, float* centerZ) const;
    void upX(float* upX, float* upY, float* upZ) const;

    // Whether the next locate rebuilds the matrix from the nine values.
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

private:
    float _eyeX = 0, _eyeY = 0, _eyeZ = 0;
    float _centerX = 0, _centerY = 0, _centerZ = 0;
    float _upX = 0, _upY = 0, _upZ = 0;
    bool _dirty = false;
    kmMat4 _lookupMatrix{};
};
