// Physic objects fitted to sprites: a box fixture matching a sprite, and a
// sprite split into a grid of box bodies.

#include <gtest/gtest.h>

#include <cmath>

#include "../Graphics/GraphicsTestSupport.h"
#include "CCArray.h"
#include "CCTextureCache.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"
#include "PhysicsTestSupport.h"

namespace {

class PhysicObjectSpriteTest : public PhysicsFixture<GraphicsGLTest> {
protected:
    void SetUp() override {
        PhysicsFixture<GraphicsGLTest>::SetUp();
        // Frames piece0 .. piece7, 4 x 4 pixels each, side by side.
        std::vector<Frame> frames;
        for (int i = 0; i < 8; ++i) frames.push_back({"piece" + std::to_string(i) + ".png", i * 4, 0, 4, 4});
        writeSheet(kGameEngineSpriteSheetDefault, 64, 32, frames, [](int, int) { return solid(90, 90, 90); });
    }
    // A 40 x 20 point image of the sheet's texture.
    Ref<CCSprite> image() {
        Ref<CCTexture2D> texture =
            CCTextureCache::sharedTextureCache()->addImage(std::string(kGameEngineSpriteSheetDefault) + ".png");
        EXPECT_TRUE(texture);
        return CCSprite::spriteWithTexture(texture.get(), CGRect{{0, 0}, {40, 20}});
    }
};

b2AABB fixtureBox(const b2Fixture* f) {
    b2AABB box;
    b2Transform identity;
    identity.SetIdentity();
    f->GetShape()->ComputeAABB(&box, identity, 0);
    // Without the skin Box2D puts around polygons.
    const b2Vec2 skin(f->GetShape()->m_radius, f->GetShape()->m_radius);
    box.lowerBound += skin;
    box.upperBound -= skin;
    return box;
}

// The box follows the texture rectangle, the factors, the scale and the
// anchor; the body keeps its place and takes the sprite's turn.
TEST_F(PhysicObjectSpriteTest, FixtureForSprite) {
    const struct {
        const char* name;
        bool destroyOthers, resetScale, invert;
        float left, right;
        int fixtures;
        float angle;
    } kCases[] = {
        // 40 points x 2 (scale) = 10 m wide, anchor 0.25: 2.5 m left, 7.5 m right.
        {"plain", true, false, false, 2.5f, 7.5f, 1, 30},
        {"inverted", true, false, true, 2.5f, 7.5f, 1, -30},
        {"scale reset", true, true, false, 1.25f, 3.75f, 1, 30},
        {"fixtures kept", false, false, false, 2.5f, 7.5f, 2, 30},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
        ASSERT_TRUE(o->createCircleBody(world, CGPoint{16, 24}, 4, 1, 0, 0, false, false));
        o->setRot(10);
        o->setEnableSpriteRotation(false);
        auto sprite = image();
        sprite->setScaleX(2);
        sprite->setAnchorPoint(CGPoint{0.25, 0.5});
        sprite->setRotation(30);
        o->createFixtureForSprite(sprite.get(), 1, 0.5f, c.destroyOthers, -3, c.resetScale, c.invert);
        int fixtures = 0;
        for (b2Fixture* f = o->body()->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
        EXPECT_EQ(fixtures, c.fixtures);
        b2Fixture* box = o->getLastAddedFixture();
        ASSERT_NE(box, nullptr);
        const b2AABB aabb = fixtureBox(box);
        EXPECT_NEAR(aabb.lowerBound.x, -c.left, 1e-5);
        EXPECT_NEAR(aabb.upperBound.x, c.right, 1e-5);
        EXPECT_NEAR(aabb.lowerBound.y, -0.625, 1e-5);  // 20 points x 0.5 high, anchored in the middle
        EXPECT_NEAR(aabb.upperBound.y, 0.625, 1e-5);
        EXPECT_FLOAT_EQ(box->GetDensity(), 0.5f);
        EXPECT_FLOAT_EQ(box->GetFriction(), 0.3f);
        EXPECT_FLOAT_EQ(box->GetRestitution(), 0.1f);
        EXPECT_EQ(box->GetFilterData().groupIndex, -3);
        EXPECT_NEAR(o->getAngleD(), c.angle, 1e-4);
        EXPECT_NEAR(o->getPos().x, 16, 1e-4);
        EXPECT_NEAR(o->getPos().y, 24, 1e-4);
        EXPECT_TRUE(o->enableSpriteRotation());
    }

    // The attached variant uses the object's own sprite, turned as it is;
    // without a sprite nothing changes.
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    ASSERT_TRUE(o->createRawBodyInWorld(world, CGPoint{0, 0}));
    o->createFixtureForAttachedSpriteWithWidthScale(1, 1, true, 0, false);
    EXPECT_EQ(o->body()->GetFixtureList(), nullptr);
    auto sprite = image();
    sprite->setRotation(45);
    o->setSprite(sprite.get());
    o->createFixtureForAttachedSpriteWithWidthScale(1, 1, true, 0, false);
    ASSERT_NE(o->body()->GetFixtureList(), nullptr);
    EXPECT_NEAR(fixtureBox(o->body()->GetFixtureList()).upperBound.x, 2.5, 1e-5);
    EXPECT_NEAR(o->getAngleD(), 45, 1e-4);
}

// A 40 x 20 image at (100, 50), cut 4 x 2 into 10-point cells, keeping the
// cells whose centres lie in (80, 40, 30, 20): the first three columns.
TEST_F(PhysicObjectSpriteTest, SpriteGrid) {
    auto source = GameEnginePhysicObject::objectWithDelegate(nullptr);
    ASSERT_TRUE(source->createRawBodyInWorld(world, CGPoint{100, 50}));
    auto sprite = image();
    sprite->setPosition(CGPoint{100, 50});
    source->setSprite(sprite.get());
    auto parent = CCNode::node();
    const CGRect keep{{80, 40}, {30, 20}};
    auto objects = source->objectsFromSprite(sprite.get(), parent.get(), 4, 2, keep, 2, 0.4f, 0.2f, true, "");
    const CGPoint centres[] = {{85, 55}, {85, 45}, {95, 55}, {95, 45}, {105, 55}, {105, 45}};
    ASSERT_EQ(objects.size(), 6u);
    ASSERT_NE(parent->children(), nullptr);
    EXPECT_EQ(parent->children()->count(), 6u);
    for (size_t n = 0; n < objects.size(); ++n) {
        SCOPED_TRACE(n);
        GameEnginePhysicObject* o = objects[n].get();
        ASSERT_TRUE(o->hasBody());
        EXPECT_EQ(o->body()->GetType(), b2_dynamicBody);
        EXPECT_NEAR(o->getPos().x, centres[n].x, 1e-4);
        EXPECT_NEAR(o->getPos().y, centres[n].y, 1e-4);
        b2Fixture* f = o->body()->GetFixtureList();
        EXPECT_NEAR(fixtureBox(f).upperBound.x, 0.625, 1e-5);  // half a cell: 5 points
        EXPECT_TRUE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetDensity(), 2);
        // Column n / 2, row n % 2 from the top of the texture rectangle.
        ASSERT_NE(o->sprite(), nullptr);
        EXPECT_EQ(o->sprite()->textureRect(), (CGRect{{double(n / 2) * 10, double(n % 2) * 10}, {10, 10}}));
        EXPECT_EQ(o->sprite()->scaleY(), -1);
        EXPECT_EQ(o->sprite()->parent(), parent.get());
    }

    // Shown upside down, with frames: the index counts back from the end,
    // and rows run from the bottom.
    objects.clear();
    sprite->setScaleY(-1);
    objects = source->objectsFromSprite(sprite.get(), parent.get(), 4, 2, keep, 1, 0, 0, false, "piece");
    const int indices[] = {7, 3, 6, 2, 5, 1};
    ASSERT_EQ(objects.size(), 6u);
    for (size_t n = 0; n < objects.size(); ++n) {
        SCOPED_TRACE(n);
        CCSprite* piece = objects[n]->sprite();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->textureRect().origin.x, indices[n] * 4);  // frame "piece<index>.png"
        EXPECT_EQ(piece->scaleY(), 1);
    }

    LogCapture log;
    EXPECT_TRUE(source->objectsFromSprite(nullptr, parent.get(), 4, 2, keep, 1, 0, 0, false, "").empty());
    EXPECT_TRUE(log.contains("objectsFromSpriteWithXElements: object has no sprite!"));
}

}  // namespace
