// The node camera: defaults, the dirty flag and its effect on the current matrix.
#include <gtest/gtest.h>

#include <cstring>

#include "CCCamera.h"
#include "Ref.h"
#include "mat4.h"
#include "matrix.h"

namespace {

// Copies the top of the model-view stack so tests can compare it after locate.
kmMat4 currentModelView() {
    kmMat4 m;
    kmGLCopyTopOfMode(kmGLModeModelView, &m);
    return m;
}

// Byte comparison demands exact floats; even +0 and -0 differ.
bool same(const kmMat4& a, const kmMat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

kmMat4 translation(float x, float y, float z) {
    kmMat4 m;
    return *kmMat4MakeTranslation(&m, x, y, z);
}

// Outputs start at -1 so an unwritten one fails the check.
void expectEye(const CCCamera& camera, float x, float y, float z) {
    float ex = -1, ey = -1, ez = -1;
    camera.eyeX(&ex, &ey, &ez);
    EXPECT_EQ(ex, x);
    EXPECT_EQ(ey, y);
    EXPECT_EQ(ez, z);
}

}  // namespace

TEST(Camera, NewCameraHasDefaultsAndChangesNothing) {
    EXPECT_EQ(CCCamera::getZEye(), 1.1920929e-7f);
    Ref<CCCamera> camera = makeRef<CCCamera>();
    expectEye(*camera, 0, 0, 1.1920929e-7f);
    float x, y, z;
    camera->centerX(&x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    camera->upX(&x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 0);
    EXPECT_FALSE(camera->dirty());

    // Unchanged since construction, locate must leave the current translation (3, 4, 0) as it is.
    kmGLTranslateCurrent(3, 4, 0);
    camera->locate();
    EXPECT_TRUE(same(currentModelView(), translation(3, 4, 0)));
}

TEST(Camera, MovedEyeMultipliesTheLookAtIntoTheCurrentMatrix) {
    Ref<CCCamera> camera = makeRef<CCCamera>();
    // Eye one unit along z looking at the origin gives a look-at that is a translation by -1 in z.
    camera->setEyeX(0, 0, 1);
    EXPECT_TRUE(camera->dirty());
    camera->locate();
    EXPECT_FALSE(camera->dirty());
    EXPECT_TRUE(same(currentModelView(), translation(0, 0, -1)));
    camera->locate();  // the cached matrix is applied again
    // The same -1 translation multiplies in again, reaching -2.
    EXPECT_TRUE(same(currentModelView(), translation(0, 0, -2)));
}

TEST(Camera, RestoreReturnsToDefaults) {
    Ref<CCCamera> camera = makeRef<CCCamera>();
    camera->setEyeX(0, 0, 5);
    camera->setCenterX(1, 2, 3);
    camera->setUpX(1, 0, 0);
    camera->locate();
    camera->setEyeX(0, 0, 9);
    camera->restore();
    // restore resets every vector and clears the dirty flag.
    EXPECT_FALSE(camera->dirty());
    expectEye(*camera, 0, 0, CCCamera::getZEye());
    float x, y, z;
    camera->centerX(&x, &y, &z);
    EXPECT_EQ(x + y + z, 0);
    camera->upX(&x, &y, &z);
    EXPECT_EQ(y, 1);

    kmGLLoadIdentityCurrent();
    camera->locate();  // the matrix is the identity again
    kmMat4 identity;
    EXPECT_TRUE(same(currentModelView(), *kmMat4MakeIdentity(&identity)));

    // Marking it dirty rebuilds the matrix from the default values.
    camera->setDirty(true);
    camera->locate();
    // Element 14 is the z translation in kazmath's column-major layout, here minus the default eye
    // distance.
    EXPECT_NEAR(currentModelView().mat[14], -CCCamera::getZEye(), 1e-12);
}

TEST(Camera, Description) {
    Ref<CCCamera> camera = makeRef<CCCamera>();
    camera->setCenterX(1, 2.5f, -3);
    char expected[128];
    std::snprintf(expected, sizeof expected, "<CCCamera = %p | center = (1.00,2.50,-3.00)>",
                  static_cast<void*>(camera.get()));
    // The centre is printed to two decimals beside the camera's address.
    EXPECT_EQ(camera->description(), expected);
}
