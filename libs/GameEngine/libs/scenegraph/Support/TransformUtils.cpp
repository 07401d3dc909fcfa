/*
 * Places the six affine coefficients in a column-major 4x4 matrix, clearing it first so every
 * entry not set here stays 0.
 */
#include "TransformUtils.h"

#include <cstring>

void ccAffineToMat4(const CGAffineTransform& t, kmMat4* out) {
    std::memset(out->mat, 0, sizeof out->mat);
    out->mat[0] = static_cast<float>(t.a);
    out->mat[1] = static_cast<float>(t.b);
    out->mat[4] = static_cast<float>(t.c);
    out->mat[5] = static_cast<float>(t.d);
    out->mat[10] = 1.0f;
    out->mat[12] = static_cast<float>(t.tx);
    out->mat[13] = static_cast<float>(t.ty);
    out->mat[15] = 1.0f;
}
