/*
 * Builds and combines column-major 4x4 matrices: identity, copy, product, Gauss-Jordan inversion,
 * and translation, orthographic, perspective and look-at matrices. Each function writes into the
 * caller's out. Look-at composes its result from the vector helpers plus the identity, translation
 * and product functions.
 */
#include "mat4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Assert.h"
#include "utility.h"
#include "vec3.h"

namespace {
// Element at row r, column c of the column-major matrix.
inline float& at(kmMat4* m, int r, int c) { return m->mat[r + 4 * c]; }
}  // namespace

kmMat4* kmMat4MakeIdentity(kmMat4* out) {
    std::memset(out->mat, 0, sizeof out->mat);
    out->mat[0] = out->mat[5] = out->mat[10] = out->mat[15] = 1.0f;
    return out;
}

kmMat4* kmMat4Assign(kmMat4* out, const kmMat4* in) {
    VM_ASSERT(out != in, "You have tried to self-assign!!");
    std::memcpy(out->mat, in->mat, sizeof out->mat);
    return out;
}

kmMat4* kmMat4Product(kmMat4* out, const kmMat4* m1, const kmMat4* m2) {
    // Both inputs are read into locals first so that out may be m1 or m2.
    float a[16], b[16];
    std::memcpy(a, m1->mat, sizeof a);
    std::memcpy(b, m2->mat, sizeof b);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Row r of m1 dotted with column c of m2. a[r + 4k] walks along row r, and b[4c + k]
            // walks down column c.
            out->mat[r + 4 * c] = a[r] * b[4 * c] + a[r + 4] * b[4 * c + 1] + a[r + 8] * b[4 * c + 2] +
                                  a[r + 12] * b[4 * c + 3];
        }
    }
    return out;
}

bool kmMat4SolveGaussJordan(kmMat4* a, kmMat4* b) {
    int used[4] = {0, 0, 0, 0};
    int pivotRow[4] = {0, 0, 0, 0};
    int pivotCol[4] = {0, 0, 0, 0};

    for (int pass = 0; pass < 4; ++pass) {
        // Largest remaining element among unused rows and columns. Starting
        // below zero guarantees a candidate is chosen even when all are 0.
        float largest = -1.0f;
        int row = 0, col = 0;
        for (int j = 0; j < 4; ++j) {
            if (used[j] == 1) continue;
            for (int k = 0; k < 4; ++k) {
                if (used[k] != 0) continue;
                const float magnitude = std::fabs(at(a, j, k));
                if (magnitude > largest) {
                    largest = magnitude;
                    row = j;
                    col = k;
                }
            }
        }
        // Marking the column excludes it from later searches. Because the pivot row is swapped
        // onto row col, that row is skipped in later searches too.
        ++used[col];

        // Move the pivot onto the diagonal.
        if (row != col) {
            for (int l = 0; l < 4; ++l) {
                std::swap(at(a, row, l), at(a, col, l));
                std::swap(at(b, row, l), at(b, col, l));
            }
        }
        pivotRow[pass] = row;
        pivotCol[pass] = col;
        const float pivot = at(a, col, col);
        // Full pivoting picked the largest remaining magnitude, so a zero here means every
        // remaining element is zero and the matrix is singular.
        if (pivot == 0.0f) return false;

        // Storing 1 before the row is divided leaves 1 / pivot in this slot, which builds the
        // inverse in a's own storage.
        at(a, col, col) = 1.0f;
        for (int l = 0; l < 4; ++l) {
            at(a, col, l) /= pivot;
            at(b, col, l) /= pivot;
        }

        for (int other = 0; other < 4; ++other) {
            if (other == col) continue;
            const float factor = at(a, other, col);
            at(a, other, col) = 0.0f;
            for (int l = 0; l < 4; ++l) {
                at(a, other, l) -= at(a, col, l) * factor;
                at(b, other, l) -= at(b, col, l) * factor;
            }
        }
    }

    // Undo the column interchanges in reverse order.
    for (int pass = 3; pass >= 0; --pass) {
        if (pivotRow[pass] == pivotCol[pass]) continue;
        // Row swaps made during elimination appear as column swaps of the in-place inverse, so
        // they are undone here, last pass first.
        for (int k = 0; k < 4; ++k) std::swap(at(a, k, pivotRow[pass]), at(a, k, pivotCol[pass]));
    }
    return true;
}

kmMat4* kmMat4Invert(kmMat4* out, const kmMat4* m) {
    // Works on copies, so m stays intact and out is written only on success. alongside starts as
    // the identity, and its result is not used.
    kmMat4 inverse = *m;
    kmMat4 alongside;
    kmMat4MakeIdentity(&alongside);
    if (!kmMat4SolveGaussJordan(&inverse, &alongside)) return nullptr;
    *out = inverse;
    return out;
}

kmMat4* kmMat4MakeTranslation(kmMat4* out, float x, float y, float z) {
    kmMat4MakeIdentity(out);
    out->mat[12] = x;
    out->mat[13] = y;
    out->mat[14] = z;
    return out;
}

kmMat4* kmMat4MakeOrtho(kmMat4* out, float left, float right, float bottom, float top, float nearVal,
                        float farVal) {
    std::memset(out->mat, 0, sizeof out->mat);
    // With left 0 and right 480, mat[0] is 2 / 480 and mat[12] is -1, so x = 0 maps to -1 and x =
    // 480 maps to 1.
    out->mat[0] = 2.0f / (right - left);
    out->mat[5] = 2.0f / (top - bottom);
    out->mat[10] = -2.0f / (farVal - nearVal);
    out->mat[12] = -((right + left) / (right - left));
    out->mat[13] = -((top + bottom) / (top - bottom));
    out->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
    out->mat[15] = 1.0f;
    return out;
}

kmMat4* kmMat4MakePerspective(kmMat4* out, float fovY, float aspect, float zNear, float zFar) {
    const float radians = kmDegToRad(fovY * 0.5f);
    const double sine = std::sin(static_cast<double>(radians));
    const float deltaZ = zFar - zNear;
    if (aspect == 0.0f || deltaZ == 0.0f || static_cast<float>(sine) == 0.0f) return nullptr;

    const float cotangent = static_cast<float>(std::cos(static_cast<double>(radians)) / sine);
    std::memset(out->mat, 0, sizeof out->mat);
    // For fovY 90 and aspect 1.5, radians is about 0.785, the cotangent about 1, and mat[0] about
    // 0.667.
    out->mat[0] = cotangent / aspect;
    out->mat[5] = cotangent;
    out->mat[10] = -(zFar + zNear) / deltaZ;
    out->mat[11] = -1.0f;
    out->mat[14] = -2.0f * zNear * zFar / deltaZ;
    return out;
}

kmMat4* kmMat4MakeLookAt(kmMat4* out, const kmVector3* eye, const kmVector3* center, const kmVector3* up) {
    kmVector3 forward, upUnit, side, trueUp;
    kmVec3Difference(&forward, center, eye);
    kmVec3ToUnit(&forward, &forward);
    kmVec3ToUnit(&upUnit, up);
    kmVec3CrossProduct(&side, &forward, &upUnit);
    kmVec3ToUnit(&side, &side);
    kmVec3CrossProduct(&trueUp, &side, &forward);

    kmMat4 rotation;
    kmMat4MakeIdentity(&rotation);
    // The basis vectors fill rows 0, 1 and 2 (elements 0, 4 and 8 make up row 0), so the rotation
    // is the transpose of the camera axes. -forward is used because the view looks down -z.
    rotation.mat[0] = side.x;
    rotation.mat[4] = side.y;
    rotation.mat[8] = side.z;
    rotation.mat[1] = trueUp.x;
    rotation.mat[5] = trueUp.y;
    rotation.mat[9] = trueUp.z;
    rotation.mat[2] = -forward.x;
    rotation.mat[6] = -forward.y;
    rotation.mat[10] = -forward.z;

    kmMat4 translation;
    kmMat4MakeTranslation(&translation, -eye->x, -eye->y, -eye->z);
    // rotation x translation applies the translation first, moving eye to the origin before the
    // rotation.
    return kmMat4Product(out, &rotation, &translation);
}
