// Matrix and vector functions: products, inversion, projections and look-at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Assert.h"
#include "MatrixTestSupport.h"
#include "mat4.h"
#include "utility.h"
#include "vec3.h"
#include "vec4.h"

namespace {

// Copies the values in order into mat, which is column-major: each run of four is one column, and
// elements 12 to 14 hold the translation. Expects exactly 16 values.
kmMat4 fromColumns(std::initializer_list<float> values) {
    kmMat4 m;
    std::copy(values.begin(), values.end(), m.mat);
    return m;
}

// Checks all 16 elements and names the index of any element that differs by more than tolerance.
void expectMatrixNear(const kmMat4& expected, const kmMat4& actual, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected.mat[i], actual.mat[i], tolerance) << "element " << i;
}

// Applies m to the column (x, y, z, w) in place and returns a copy. w defaults to 1, so
// translation is applied.
kmVector4 apply(const kmMat4& m, float x, float y, float z, float w = 1) {
    kmVector4 v{x, y, z, w};
    return *kmVec4ApplyMat4(&v, &v, &m);
}

}  // namespace

TEST(MatrixMath, DegreesUseTheFixedFactor) {
    // kmDegToRad multiplies by 0.017453, so 180 degrees comes out close to pi but not equal to the
    // float value of pi.
    EXPECT_FLOAT_EQ(kmDegToRad(180), 180 * 0.017453f);
    EXPECT_NE(kmDegToRad(180), static_cast<float>(M_PI));
    EXPECT_FLOAT_EQ(kmSquare(-3), 9);
}

// kmMat4Product(out, a, b) gives a times b, so the right-hand matrix acts first: (1,1,1) is scaled
// to (2,3,1), then moved by (10,20,30) to (12,23,31).
TEST(MatrixMath, ProductIsColumnMajorAndSafeInPlace) {
    // Scale then translate: a point is scaled first, then moved.
    kmMat4 scale = identity();
    scale.mat[0] = 2;
    scale.mat[5] = 3;
    const kmMat4 move = translation(10, 20, 30);
    kmMat4 product;
    kmMat4Product(&product, &move, &scale);
    kmVector4 p = apply(product, 1, 1, 1);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    EXPECT_FLOAT_EQ(p.z, 31);
    EXPECT_FLOAT_EQ(p.w, 1);

    // Out as the first input, from identity: m becomes t.
    kmMat4 m = identity();
    // The return value is the out pointer itself.
    EXPECT_EQ(kmMat4Product(&m, &m, &move), &m);
    EXPECT_TRUE(sameBits(m, move));

    // Out as either input gives the same as a separate output.
    const kmMat4 a = fromColumns({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 1, -2, 3, 1});
    const kmMat4 b = fromColumns({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1});
    kmMat4 expected;
    kmMat4Product(&expected, &a, &b);
    kmMat4 left = a, right = b;
    kmMat4Product(&left, &left, &b);
    kmMat4Product(&right, &a, &right);
    EXPECT_TRUE(sameBits(left, expected));
    EXPECT_TRUE(sameBits(right, expected));
}

// kmMat4Assign copies into the destination and returns it. Passing the same pointer twice raises
// an assertion carrying the function, file and message checked below.
TEST(MatrixMath, SelfAssignFailsItsAssertion) {
    kmMat4 m = translation(1, 2, 3);
    kmMat4 copy;
    EXPECT_EQ(kmMat4Assign(&copy, &m), &copy);
    EXPECT_TRUE(sameBits(copy, m));
    try {
        kmMat4Assign(&m, &m);
        FAIL() << "self-assignment was accepted";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.function(), "kmMat4Assign");
        EXPECT_EQ(e.file(), "libs/GameEngine/libs/matrixmath/src/mat4.cpp");
        EXPECT_EQ(e.message(), "You have tried to self-assign!!");
    }
}

// Each inverse must multiply with its matrix to identity on both sides, within 1e-5 per element.
TEST(MatrixMath, InvertRegularMatrices) {
    struct Case {
        const char* name;
        kmMat4 m;
    };
    const Case cases[] = {
        {"translation", translation(3, 4, 5)},
        {"rotation, scale and translation",
         fromColumns({0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 0.5f, 0, 7, -8, 9, 1})},
        // Zero diagonal: needs row and column interchanges.
        {"permutation", fromColumns({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0})},
        {"dense", fromColumns({4, 7, 2, 1, 3, 6, 1, 0, 2, 5, 3, 2, 1, 1, 8, 3})},
        {"perspective-like", fromColumns({1.5f, 0, 0, 0, 0, 1.7f, 0, 0, 0, 0, -1.0f, -1, 0, 0, -1.0f, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 99 so that an inverse leaving any element unwritten fails the identity
        // check.
        kmMat4 inverse = filled(99);
        ASSERT_EQ(kmMat4Invert(&inverse, &c.m), &inverse);
        kmMat4 both;
        expectMatrixNear(identity(), *kmMat4Product(&both, &c.m, &inverse), 1e-5f);
        expectMatrixNear(identity(), *kmMat4Product(&both, &inverse, &c.m), 1e-5f);
    }

    // Inverting a pure translation is exact: the offsets are negated and the tolerance is zero.
    kmMat4 inverse;
    kmMat4Invert(&inverse, &cases[0].m);
    expectMatrixNear(translation(-3, -4, -5), inverse, 0);
}

TEST(MatrixMath, InvertSingularMatrixLeavesOutputAlone) {
    // In column-major order, elements 2, 6, 10 and 14 form the third row; all of them are zero, so
    // the matrix is singular.
    kmMat4 thirdRowZero = fromColumns({1, 2, 0, 4, 5, 6, 0, 8, 9, 1, 0, 3, 4, 5, 0, 7});
    // The first two columns are equal, which is another singular case.
    kmMat4 sameColumns = fromColumns({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1});
    for (const kmMat4* m : {&thirdRowZero, &sameColumns}) {
        kmMat4 out = filled(42);
        // A singular input returns null and the output keeps its 42s. The all-zero matrix behaves
        // the same way.
        EXPECT_EQ(kmMat4Invert(&out, m), nullptr);
        EXPECT_TRUE(sameBits(out, filled(42)));
    }
    kmMat4 zero = filled(0), out = filled(42);
    EXPECT_EQ(kmMat4Invert(&out, &zero), nullptr);
    EXPECT_TRUE(sameBits(out, filled(42)));
}

// For left 0, right 480, bottom 0, top 320, near -1024 and far 1024: the scales are 2/480, 2/320
// and -2/2048. The x offset is -(480+0)/480 = -1 and the y offset is -320/320 = -1. The z offset
// is -(1024-1024)/2048 = 0.
TEST(MatrixMath, Orthographic) {
    kmMat4 m;
    kmMat4MakeOrtho(&m, 0, 480, 0, 320, -1024, 1024);
    EXPECT_FLOAT_EQ(m.mat[0], 2.0f / 480);
    EXPECT_FLOAT_EQ(m.mat[5], 2.0f / 320);
    EXPECT_FLOAT_EQ(m.mat[10], -2.0f / 2048);
    EXPECT_FLOAT_EQ(m.mat[12], -1);
    EXPECT_FLOAT_EQ(m.mat[13], -1);
    EXPECT_FLOAT_EQ(m.mat[14], 0);
    EXPECT_FLOAT_EQ(m.mat[15], 1);
    // The far corner maps to (1,1), and a point at z 1024 maps to z -1 because -2/2048 times 1024
    // is -1.
    kmVector4 corner = apply(m, 480, 320, 0);
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
    kmVector4 origin = apply(m, 0, 0, 1024);
    EXPECT_FLOAT_EQ(origin.x, -1);
    EXPECT_FLOAT_EQ(origin.z, -1);
}

// A field of view of 60 is halved to 30 degrees and converted with the same 0.017453 factor.
// Element 5 is its cotangent and element 0 is that cotangent over aspect 1.5. Element 10 is
// -(far+near)/(far-near) = -1500.5/1499.5, element 14 is -2·near·far/(far-near), and element 11 is
// -1.
TEST(MatrixMath, Perspective) {
    kmMat4 m = filled(7);
    ASSERT_EQ(kmMat4MakePerspective(&m, 60, 1.5f, 0.5f, 1500), &m);
    const float radians = 30 * 0.017453f;
    const float cot = static_cast<float>(std::cos(static_cast<double>(radians)) / std::sin(static_cast<double>(radians)));
    EXPECT_FLOAT_EQ(m.mat[5], cot);
    EXPECT_FLOAT_EQ(m.mat[0], cot / 1.5f);
    EXPECT_FLOAT_EQ(m.mat[10], -1500.5f / 1499.5f);
    EXPECT_FLOAT_EQ(m.mat[11], -1);
    EXPECT_FLOAT_EQ(m.mat[14], -2 * 0.5f * 1500 / 1499.5f);
    EXPECT_FLOAT_EQ(m.mat[15], 0);
    EXPECT_FLOAT_EQ(m.mat[1], 0);

    struct Degenerate {
        const char* name;
        float fov, aspect, zNear, zFar;
    };
    // Zero aspect, equal near and far, and zero field of view each put a zero divisor into the
    // formulas above. Each call returns null and leaves the 7s alone.
    for (const Degenerate& d : {Degenerate{"aspect 0", 60, 0, 0.5f, 1500}, Degenerate{"near = far", 60, 1.5f, 10, 10},
                                Degenerate{"field of view 0", 0, 1.5f, 0.5f, 1500}}) {
        SCOPED_TRACE(d.name);
        kmMat4 out = filled(7);
        EXPECT_EQ(kmMat4MakePerspective(&out, d.fov, d.aspect, d.zNear, d.zFar), nullptr);
        EXPECT_TRUE(sameBits(out, filled(7)));
    }
}

// Looking from (0,0,1) at the origin with y up only undoes the eye offset, giving exactly
// translation(0,0,-1).
TEST(MatrixMath, LookAt) {
    kmVector3 eye{0, 0, 1}, center{0, 0, 0}, up{0, 1, 0};
    kmMat4 m = filled(3);
    EXPECT_EQ(kmMat4MakeLookAt(&m, &eye, &center, &up), &m);
    expectMatrixNear(translation(0, 0, -1), m, 0);

    // Looking from +x at the origin: the eye goes to the origin, the center to
    // 10 units ahead (-z), world up stays up and world -z goes to the right.
    kmVec3Set(&eye, 10, 0, 0);
    kmMat4MakeLookAt(&m, &eye, &center, &up);
    // The four points check the eye position, the forward distance, the up axis and the right axis
    // of the view.
    kmVector4 atEye = apply(m, 10, 0, 0), atCenter = apply(m, 0, 0, 0), above = apply(m, 10, 1, 0),
              side = apply(m, 10, 0, -1);
    EXPECT_NEAR(atEye.x, 0, 1e-6);
    EXPECT_NEAR(atEye.z, 0, 1e-6);
    EXPECT_NEAR(atCenter.z, -10, 1e-5);
    EXPECT_NEAR(above.y, 1, 1e-6);
    EXPECT_NEAR(side.x, 1, 1e-6);
}

// The difference is a - b = (-3,-3,-3). The cross product of (1,2,3) and (4,5,6) is (2·6-3·5,
// 3·4-1·6, 1·5-2·4) = (-3, 6, -3).
TEST(MatrixMath, Vectors) {
    kmVector3 a{1, 2, 3}, b{4, 5, 6}, out;
    kmVec3Difference(&out, &a, &b);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.z, -3);
    kmVec3CrossProduct(&out, &a, &b);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.y, 6);
    EXPECT_EQ(out.z, -3);
    kmVec3CrossProduct(&a, &a, &b);  // out may be an input
    EXPECT_EQ(a.y, 6);

    kmVector3 v{3, 0, 4};
    // (3,0,4) has length 5, so its unit vector is (0.6, 0, 0.8).
    EXPECT_FLOAT_EQ(kmVec3Magnitude(&v), 5);
    kmVec3ToUnit(&v, &v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    kmVector3 zero{0, 0, 0};
    kmVec3ToUnit(&out, &zero);
    // Normalising the zero vector divides by a length of 0 and gives non-finite components.
    EXPECT_FALSE(std::isfinite(out.x));
    kmVec3Copy(&out, &v);
    EXPECT_EQ(out.z, v.z);
    // Copying a vector onto itself is accepted and returns the vector, unlike kmMat4Assign.
    EXPECT_EQ(kmVec3Copy(&v, &v), &v);

    // Projection divides by w.
    kmMat4 m = translation(1, 2, 3);
    m.mat[15] = 2;
    kmVector3 p{1, 1, 1};
    // With element 15 set to 2, (1,1,1) becomes (2,3,4) with w 2, and dividing by w gives (1, 1.5,
    // 2).
    kmVec3ProjectByMat4(&p, &p, &m);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1.5f);
    EXPECT_FLOAT_EQ(p.z, 2);

    kmVector4 w;
    kmVec4Set(&w, 1, 2, 3, 0);  // a direction ignores translation
    kmMat4 t = translation(5, 5, 5);
    kmVec4ApplyMat4(&w, &w, &t);
    EXPECT_EQ(w.x, 1);
    EXPECT_EQ(w.z, 3);
    EXPECT_EQ(w.w, 0);
}
