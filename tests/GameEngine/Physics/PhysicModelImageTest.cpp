// Model images: sprites from the default sheet on the bodies' physic objects.

#include <gtest/gtest.h>

#include "../Graphics/GraphicsTestSupport.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"

namespace {

// The default sheet is written at 64 by 32 with wheel.png (16 by 16 at the origin) and arm.png (32
// by 8 at x 20), both solid grey. The world is dropped in TearDown before the base class tears
// down.
class PhysicModelImageTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        writeSheet(kGameEngineSpriteSheetDefault, 64, 32, {{"wheel.png", 0, 0, 16, 16}, {"arm.png", 20, 0, 32, 8}},
                   [](int, int) { return solid(90, 90, 90); });
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
    }
    void TearDown() override {
        world = nullptr;
        GraphicsGLTest::TearDown();
    }
    Ref<GameEnginePhysicWorld> world;
};

// A type 2 body with the given name at (x, 0), carrying one circle fixture of radius 1 and density
// 1.
Value body(const char* name, double x) {
    Value circle = Value::dictionary({{"radius", 1}});
    return Value::dictionary({{"name", name},
                              {"type", 2},
                              {"position", Value::dictionary({{"x", x}, {"y", 0}})},
                              {"fixture", Value::array({Value::dictionary({{"density", 1}, {"circle", circle}})})}});
}

TEST_F(PhysicModelImageTest, ImagesDressTheirBodies) {
    // Image 0 names its file with a folder and a "-hd" suffix and still gets a sprite, where
    // missing.png gets none. Image 2 names body 7, which does not exist, and adds nothing.
    Value data = Value::dictionary(
        {{"body", Value::array({body("bdWheel", 0), body("bdArm", 4)})},
         {"image", Value::array({Value::dictionary({{"body", 0}, {"file", "gfx/wheel-hd.png"}, {"name", "wheel"}}),
                                 Value::dictionary({{"body", 1},
                                                    {"file", "arm.png"},
                                                    {"name", "arm"},
                                                    {"angle", 0.5},
                                                    {"opacity", 0.5},
                                                    {"renderOrder", 3},
                                                    {"center", Value::dictionary({{"x", 1}, {"y", 0}})}}),
                                 Value::dictionary({{"body", 7}, {"file", "arm.png"}}),
                                 Value::dictionary({{"body", 1}, {"file", "missing.png"}, {"name", "x"}})})}});
    auto m = makeRef<GameEnginePhysicModel>();
    m->setWorld(world);
    ASSERT_TRUE(m->initWithData(data));
    GameEnginePhysicObject* wheel = m->getPhysicObject("bdWheel");
    ASSERT_NE(wheel->sprite(), nullptr);
    EXPECT_EQ(wheel->sprite()->anchorPoint(), (CGPoint{0.5, 0.5}));
    EXPECT_EQ(m->getModelBody("bdWheel")->spriteKey(), "wheel");
    GameEnginePhysicObject* arm = m->getPhysicObject("bdArm");
    ASSERT_NE(arm->sprite(), nullptr);
    // An angle of 0.5 radians is 28.64789 degrees, stored negated as the sprite's rotation offset.
    EXPECT_NEAR(arm->spriteRotationOffset(), -28.64789f, 1e-4);
    // Opacity 0.5 of 255 is 127.5, kept as 127.
    EXPECT_EQ(arm->sprite()->opacity(), 127);
    EXPECT_EQ(arm->sprite()->zOrder(), 3);
    // The body origin lands 1 m (8 points) right of the image's centre:
    // half width 2 m, anchor 0.5 - 1 / 4.
    EXPECT_NEAR(arm->sprite()->anchorPoint().x, 0.25, 1e-6);
    // The missing frame keeps its key but adds no sprite.
    EXPECT_EQ(m->getModelBody("bdArm")->spriteKey(), "x");
    // After one step the sprite turns with its body: the rotation is the offset minus the body's
    // angle in degrees.
    world->tick(1.0 / 60);
    EXPECT_NEAR(arm->sprite()->rotation(), -28.64789f - arm->getAngleD(), 1e-3);

    // A clone re-reads its body entry and takes the images named like it.
    GameEnginePhysicModelBody* clone = m->clonePhysicObject("bdWheel");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(m->getBodiesCount(), 3);
    ASSERT_NE(clone->physicObject()->sprite(), nullptr);
    EXPECT_NE(clone->physicObject()->sprite(), wheel->sprite());
    EXPECT_EQ(clone->physicObject()->getPos(), wheel->getPos());
    // Releasing the model removes every one of its bodies from the world.
    m = nullptr;
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
}

}  // namespace
