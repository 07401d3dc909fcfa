/*
 * Basic three-vector arithmetic, with each result written into the caller's out.
 * kmVec3ProjectByMat4 lifts a point to four components, transforms it with the vec4 matrix product
 * and divides back by w.
 */
#include "vec3.h"

#include <cmath>

#include "mat4.h"
#include "vec4.h"

kmVector3* kmVec3Set(kmVector3* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

kmVector3* kmVec3Copy(kmVector3* out, const kmVector3* in) {
    if (out != in) *out = *in;
    return out;
}

kmVector3* kmVec3Difference(kmVector3* out, const kmVector3* a, const kmVector3* b) {
    return kmVec3Set(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

kmVector3* kmVec3CrossProduct(kmVector3* out, const kmVector3* a, const kmVector3* b) {
    // Computed into locals first so that out may be a or b.
    const float x = a->y * b->z - a->z * b->y;
    const float y = a->z * b->x - a->x * b->z;
    const float z = a->x * b->y - a->y * b->x;
    return kmVec3Set(out, x, y, z);
}

float kmVec3Magnitude(const kmVector3* v) {
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

kmVector3* kmVec3ToUnit(kmVector3* out, const kmVector3* in) {
    const float scale = 1.0f / kmVec3Magnitude(in);
    // For example, (3, 0, 4) has magnitude 5, so scale is 0.2 and the result is (0.6, 0, 0.8).
    return kmVec3Set(out, in->x * scale, in->y * scale, in->z * scale);
}

kmVector3* kmVec3ProjectByMat4(kmVector3* out, const kmVector3* v, const kmMat4* m) {
    kmVector4 point{v->x, v->y, v->z, 1.0f};
    kmVec4ApplyMat4(&point, &point, m);
    // With a matrix from kmMat4MakePerspective, w is -z of the view-space point, so this division
    // is the perspective divide.
    return kmVec3Set(out, point.x / point.w, point.y / point.w, point.z / point.w);
}
