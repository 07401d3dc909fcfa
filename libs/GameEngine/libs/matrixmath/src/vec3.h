#pragma once
// Three-component single-precision vectors. Every function takes its output
// first and returns it.

struct kmMat4;

struct kmVector3 {
    float x, y, z;
};

kmVector3* kmVec3Set(kmVector3* out, float x, float y, float z);
// Copies in into out; nothing happens when they are the same record.
kmVector3* kmVec3Copy(kmVector3* out, const kmVector3* in);
// a - b.
kmVector3* kmVec3Difference(kmVector3* out, const kmVector3* a, const kmVector3* b);
// a x b.
kmVector3* kmVec3CrossProduct(kmVector3* out, const kmVector3* a, const kmVector3* b);
// Length, as a single-precision square root.
float kmVec3Magnitude(const kmVector3* v);
// in scaled to length 1. A zero vector has no direction: the result is not
// finite, so callers must not pass one.
kmVector3* kmVec3ToUnit(kmVector3* out, const kmVector3* in);
// Transforms the point (v, 1) by m and divides by the resulting w.
kmVector3* kmVec3ProjectByMat4(kmVector3* out, const kmVector3* v, const kmMat4* m);
