#pragma once
// Four-component single-precision vectors.

struct kmMat4;

struct kmVector4 {
    float x, y, z, w;
};

kmVector4* kmVec4Set(kmVector4* out, float x, float y, float z, float w);
// out = m x v (v is a column vector). out may be v.
kmVector4* kmVec4ApplyMat4(kmVector4* out, const kmVector4* v, const kmMat4* m);
