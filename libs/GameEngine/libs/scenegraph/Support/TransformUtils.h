#pragma once
// Conversion of the 2D affine transform into the 4x4 matrices of the GL stacks.

#include "Geometry.h"
#include "mat4.h"

// Writes t into out as a 4x4 matrix (a, b in column 0, c, d in column 1,
// tx, ty as the translation, 1 for z and w); z translation is left 0.
void ccAffineToMat4(const CGAffineTransform& t, kmMat4* out);
