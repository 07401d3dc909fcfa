/*
 * Sets four-component vectors and computes the matrix-times-vector product that the
 * three-component projection builds on.
 */
#include "vec4.h"

#include "mat4.h"

kmVector4* kmVec4Set(kmVector4* out, float x, float y, float z, float w) {
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

kmVector4* kmVec4ApplyMat4(kmVector4* out, const kmVector4* v, const kmMat4* m) {
    const float* e = m->mat;
    const kmVector4 in = *v;  // out may be v
    // Each component is one row of m dotted with v. w scales the translation in e[12..14], so a
    // point (w = 1) moves and a direction (w = 0) does not.
    return kmVec4Set(out,
                     in.x * e[0] + in.y * e[4] + in.z * e[8] + in.w * e[12],
                     in.x * e[1] + in.y * e[5] + in.z * e[9] + in.w * e[13],
                     in.x * e[2] + in.y * e[6] + in.z * e[10] + in.w * e[14],
                     in.x * e[3] + in.y * e[7] + in.z * e[11] + in.w * e[15]);
}
