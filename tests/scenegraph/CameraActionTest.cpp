// Camera actions: the orbit's eye positions over its run and the spherical
// description of a camera's eye.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "CCActionCamera.h"
#include "CCCamera.h"
#include "CCNode.h"
#include "SceneTestSupport.h"

namespace {

// Lengths in units of the default eye distance, which is tiny.
const float kUnit = CCCamera::getZEye();

struct Vec {
    double x, y, z;
};

Vec eyeOf(CCNode* node) {
    float x, y, z;
    node->camera()->eyeX(&x, &y, &z);
    return {x / kUnit, y / kUnit, z / kUnit};
}

void expectVec(const Vec& got, const Vec& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

}  // namespace

TEST(CameraAction, OrbitMovesTheEyeOverASphereAboutTheRecordedCentre) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        float radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX;
        std::vector<std::pair<double, Vec>> eyes;  // t -> eye - centre
    };
    const Case cases[] = {
        // One circle in the plane of the centre, ending where it began.
        {"azimuth circle", 1, 0, 90, 0, 0, 360,
         {{0, {1, 0, 0}}, {0.25, {0, 1, 0}}, {0.5, {-1, 0, 0}}, {0.75, {0, -1, 0}}, {1, {1, 0, 0}}}},
        // Growing radius while the zenith tips from +z down to the x-y plane.
        {"zenith and radius", 1, 2, 0, 90, 90, 0, {{0, {0, 0, 1}}, {0.5, {0, 2 * h, 2 * h}}, {1, {0, 3, 0}}}},
        // Negative deltas run the other way.
        {"backwards", 2, -1, 90, -90, 180, -90, {{0, {-2, 0, 0}}, {0.5, {-1.5 * h * h, 1.5 * h * h, 1.5 * h}},
                                                 {1, {0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCNode> node = CCNode::node();
        // The centre and up vector are the camera's own and stay as they are.
        node->camera()->setCenterX(3 * kUnit, -2 * kUnit, kUnit);
        node->camera()->setUpX(0, 0, 1);
        // The present eye plays no part: the orbit starts at the given sphere.
        node->camera()->setEyeX(50 * kUnit, 50 * kUnit, 50 * kUnit);
        Ref<CCOrbitCamera> orbit = CCOrbitCamera::actionWithDuration(
            2, c.radius, c.deltaRadius, c.angleZ, c.deltaAngleZ, c.angleX, c.deltaAngleX);
        orbit->startWithTarget(node);
        for (auto [t, want] : c.eyes) {
            SCOPED_TRACE(testing::Message() << "t " << t);
            orbit->update(t);
            expectVec(eyeOf(node), {want.x + 3, want.y - 2, want.z + 1});
        }
        float cx, cy, cz, ux, uy, uz;
        node->camera()->centerX(&cx, &cy, &cz);
        node->camera()->upX(&ux, &uy, &uz);
        EXPECT_EQ(cx, 3 * kUnit);
        EXPECT_EQ(cy, -2 * kUnit);
        EXPECT_EQ(uz, 1.f);
        EXPECT_TRUE(node->camera()->dirty());
    }
}

TEST(CameraAction, CopiesAndReversesPlayTheSameOrbit) {
    Ref<CCNode> node = CCNode::node();
    Ref<CCOrbitCamera> orbit = CCOrbitCamera::actionWithDuration(1.5f, 1, 1, 90, 0, 0, 90);

    Ref<CCOrbitCamera> copy = ccCopyAction<CCOrbitCamera>(orbit.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->duration(), 1.5);
    copy->startWithTarget(node);
    copy->update(1);
    expectVec(eyeOf(node), {0, 2, 0});

    // The reverse plays the orbit backwards in time: it begins at the end.
    Ref<CCNode> other = CCNode::node();
    Ref<CCFiniteTimeAction> reverse = orbit->reverse();
    ASSERT_TRUE(dynamic_ref_cast<CCReverseTime>(reverse));
    EXPECT_EQ(reverse->duration(), 1.5);
    reverse->startWithTarget(other);
    reverse->update(0);
    expectVec(eyeOf(other), {0, 2, 0});
    reverse->update(1);
    expectVec(eyeOf(other), {1, 0, 0});

    // The plain camera action copies as itself.
    Ref<CCActionCamera> plain = CCActionCamera::actionWithDuration(3);
    Ref<CCActionCamera> plainCopy = ccCopyAction<CCActionCamera>(plain.get());
    ASSERT_TRUE(plainCopy);
    EXPECT_EQ(plainCopy->duration(), 3);
}

TEST(CameraAction, SphericalDescriptionOfTheEye) {
    struct Case {
        Vec eye;  // relative to the centre, in default eye distances
        float radius, zenith, azimuth;
    };
    const float pi = static_cast<float>(M_PI);
    const Case cases[] = {
        // On the z axis above the centre: the zero length s is replaced.
        {{0, 0, 2}, 2, 0, 0},
        {{0, 0, -1}, 1, pi, 0},
        {{1, 1, 0}, std::sqrt(2.f), pi / 2, pi / 4},
        {{1, -1, 0}, std::sqrt(2.f), pi / 2, -pi / 4},
        // Negative x: the azimuth is mirrored to the far side.
        {{-1, 1, 0}, std::sqrt(2.f), pi / 2, 3 * pi / 4},
        {{-3, 0, 4}, 5, std::acos(0.8f), pi},
        // Eye on the centre: both lengths replaced, no division by zero.
        {{0, 0, 0}, 1, pi / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye (" << c.eye.x << "," << c.eye.y << "," << c.eye.z << ")");
        Ref<CCNode> node = CCNode::node();
        node->camera()->setCenterX(0, 0, 0);
        node->camera()->setEyeX(float(c.eye.x) * kUnit, float(c.eye.y) * kUnit, float(c.eye.z) * kUnit);
        Ref<CCOrbitCamera> orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 0, 0, 0);
        // Starting records the camera; only update moves the eye.
        orbit->startWithTarget(node);
        float radius = -1, zenith = -1, azimuth = -1;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        EXPECT_NEAR(radius, c.radius, 1e-5);
        EXPECT_NEAR(zenith, c.zenith, 1e-5);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-5);
    }
}

TEST(CameraAction, TargetsMustBeNodes) {
    Ref<Object> notANode = makeRef<CCCamera>();
    EXPECT_EQ(assertionMessage([&] {
                  CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 0, 0, 0)->startWithTarget(notANode);
              }),
              "CCOrbitCamera: target must be a node");
    EXPECT_EQ(assertionMessage([&] {
                  float r, z, a;
                  CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 0, 0, 0)->sphericalRadius(&r, &z, &a);
              }),
              "CCOrbitCamera: no target camera; start the action first");
}
