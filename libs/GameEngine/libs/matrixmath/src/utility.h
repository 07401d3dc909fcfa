#pragma once
// Scalar helpers shared by the matrix and vector functions.

// x * x.
inline float kmSquare(float x) { return x * x; }

// Degrees to radians with the library's fixed factor 0.017453, which the
// projections depend on (it is slightly smaller than pi / 180).
inline float kmDegToRad(float degrees) { return degrees * 0.017453f; }
