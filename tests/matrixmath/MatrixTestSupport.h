#pragma once
// Matrices the matrix tests start from, and a bit-for-bit comparison.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "mat4.h"

inline kmMat4 identity() {
    kmMat4 m;
    return *kmMat4MakeIdentity(&m);
}

inline kmMat4 translation(float x, float y, float z) {
    kmMat4 m;
    return *kmMat4MakeTranslation(&m, x, y, z);
}

// Every element set to value.
inline kmMat4 filled(float value) {
    kmMat4 m;
    std::fill(std::begin(m.mat), std::end(m.mat), value);
    return m;
}

inline bool sameBits(const kmMat4& a, const kmMat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
