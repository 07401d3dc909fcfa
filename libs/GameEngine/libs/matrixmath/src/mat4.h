#pragma once
// 4x4 single-precision matrices, column-major: element i + 4 * j is row i,
// column j, and elements 12, 13, 14 hold the translation. Vectors are columns
// multiplied from the right (M x v). Every function takes its output first and
// returns it; functions that can fail return nullptr and leave out untouched.

struct kmVector3;

struct kmMat4 {
    float mat[16];
};

kmMat4* kmMat4MakeIdentity(kmMat4* out);
// Copies in into out; asserts that they are different records.
kmMat4* kmMat4Assign(kmMat4* out, const kmMat4* in);
// out = m1 x m2. Both inputs are read before out is written, so out may be
// m1 or m2.
kmMat4* kmMat4Product(kmMat4* out, const kmMat4* m1, const kmMat4* m2);
// out = inverse of m, or nullptr (out untouched) when m is singular.
kmMat4* kmMat4Invert(kmMat4* out, const kmMat4* m);
// Gauss-Jordan elimination with full pivoting, in place: a becomes its
// inverse and b is transformed alongside. False on a zero pivot (a and b are
// then partly transformed).
bool kmMat4SolveGaussJordan(kmMat4* a, kmMat4* b);
kmMat4* kmMat4MakeTranslation(kmMat4* out, float x, float y, float z);
kmMat4* kmMat4MakeOrtho(kmMat4* out, float left, float right, float bottom, float top, float nearVal,
                        float farVal);
// Perspective projection with a vertical field of view in degrees; nullptr
// (out untouched) when aspect is 0, near equals far or the field of view is 0.
kmMat4* kmMat4MakePerspective(kmMat4* out, float fovY, float aspect, float zNear, float zFar);
// View matrix looking from eye to center with the given up direction. Needs
// eye != center and up not parallel to the view direction.
kmMat4* kmMat4MakeLookAt(kmMat4* out, const kmVector3* eye, const kmVector3* center, const kmVector3* up);
