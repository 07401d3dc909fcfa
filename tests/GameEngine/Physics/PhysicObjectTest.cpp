/*
 * Exercises the physic object against a live Box2D world from the PhysicsTest fixture, reading
 * results back through Box2D's own bodies, fixtures and joints. Factories take sizes in points and
 * the expectations imply 8 points per metre: a radius of 16 becomes 2 m. Invalid densities and
 * degenerate shapes are expected to be refused before Box2D sees them. Each test builds its own
 * objects; the last test checks that callbacks reach only the interfaces a delegate's class
 * implements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "Log.h"
#include "PhysicsTestSupport.h"

namespace {

// Merges every fixture's bounds in the body's own frame. It starts from an inverted box so the
// first Combine simply takes that fixture's bounds; a body with no fixtures returns the inverted
// box unchanged.
b2AABB fixtureBounds(b2Body* body) {
    b2AABB box;
    box.lowerBound = b2Vec2(1e9f, 1e9f);
    box.upperBound = b2Vec2(-1e9f, -1e9f);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB a;
        // The identity transform keeps the bounds independent of where the body sits or how it is
        // turned.
        f->GetShape()->ComputeAABB(&a, b2Transform(b2Vec2_zero, b2Rot(0)), 0);
        box.Combine(a);
    }
    return box;
}

TEST_F(PhysicsTest, BoxAndCircleFactoriesTakeHalfSizesInPoints) {
    auto goal = GameEnginePhysicObject::objectWithDelegate(nullptr);
    // Half sizes 4 and 30 give an 8 x 60 point box; with these flags the test expects a static
    // body with sensor fixtures.
    ASSERT_TRUE(goal->createBoxBody(world, CGPoint{80, 40}, 4, 30, 0, 0, 0, true, true));
    const b2AABB box = fixtureBounds(goal->body());
    // 8 points wide, 60 high (less the polygon skin).
    EXPECT_NEAR((box.upperBound.x - box.lowerBound.x) * 8, 8, 0.2);
    // The AABB includes Box2D's polygon skin, hence the 0.2 point tolerance.
    EXPECT_NEAR((box.upperBound.y - box.lowerBound.y) * 8, 60, 0.2);
    EXPECT_EQ(goal->getPos(), (CGPoint{80, 40}));
    EXPECT_EQ(goal->body()->GetType(), b2_staticBody);
    EXPECT_TRUE(goal->hasSensorFixtures());
    // The body's user data must carry the owning object's address.
    EXPECT_EQ(reinterpret_cast<GameEnginePhysicObject*>(goal->body()->GetUserData().pointer), goal.get());

    auto wheel = GameEnginePhysicObject::objectWithDelegate(nullptr);
    // A radius of 16 points gives 2 m; the trailing -3 becomes the group index, and in Box2D
    // fixtures sharing a negative group never collide with each other.
    ASSERT_TRUE(wheel->createCircleBody(world, CGPoint{0, 0}, 16, 1, 0, 0, false, false, -3));
    EXPECT_FLOAT_EQ(wheel->getLastAddedFixture()->GetShape()->m_radius, 2.0f);
    EXPECT_EQ(wheel->getLastAddedFixture()->GetFilterData().groupIndex, -3);
    EXPECT_EQ(wheel->body()->GetType(), b2_dynamicBody);
}

TEST_F(PhysicsTest, SecondFactoryReplacesTheFirstBody) {
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    o->createBoxBody(world, CGPoint{0, 0}, 4, 4, 1, 0, 0, false, false);
    o->createCircleBody(world, CGPoint{0, 0}, 4, 1, 0, 0, false, false);
    // Creating the circle body must destroy the box body, so the world still holds one body and
    // maps it back to the same object.
    EXPECT_EQ(bodyCount(), 1);
    EXPECT_EQ(o->body()->GetFixtureList()->GetType(), b2Shape::e_circle);
    EXPECT_EQ(GameEnginePhysicWorld::objectForBody(o->body()), o.get());
}

TEST_F(PhysicsTest, BadDensitiesAreRefused) {
    // NaN, a negative value and infinity each have to be caught on their own.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity()};
    for (float d : bad) {
        SCOPED_TRACE(d);
        LogCapture log;
        auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
        EXPECT_FALSE(o->createBoxBody(world, CGPoint{0, 0}, 4, 4, d, 0, 0, false, false));
        EXPECT_FALSE(o->hasBody());
        EXPECT_TRUE(log.contains("GameEnginePhysicObject: Refusing density"));
        // A valid density of 2 gives a body on which the two setters below must ignore the bad
        // value and keep the mass finite.
        o->createCircleBody(world, CGPoint{0, 0}, 4, 2, 0, 0, false, false);
        o->setDensityToFixtures(d);
        o->multiplyFixturesDensityBy(d);
        EXPECT_FLOAT_EQ(o->getLastAddedFixture()->GetDensity(), 2.0f);
        EXPECT_TRUE(std::isfinite(o->body()->GetMass()));
    }
    // Every circle body from the loop must be gone once its object is released.
    EXPECT_EQ(bodyCount(), 0);
}

TEST_F(PhysicsTest, DegenerateShapesNeverReachBox2D) {
    LogCapture log;
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    // No height: Box2D would silently make a 1 m box.
    EXPECT_TRUE(o->createBoxBody(world, CGPoint{0, 0}, 4, 0, 1, 0, 0, false, false));
    // The factory still succeeds and yields a body, just without a fixture.
    EXPECT_EQ(o->body()->GetFixtureList(), nullptr);
    // The third vertex dents inward, making the outline concave.
    const b2Vec2 concave[] = {{0, 0}, {2, 0}, {1, 0.2f}, {2, 2}, {0, 2}};
    const b2Vec2 collinear[] = {{0, 0}, {1, 0}, {2, 0}};
    const b2Vec2 nan[] = {{0, 0}, {1, 0}, {std::nanf(""), 1}};
    // Two vertices only 0.001 apart.
    const b2Vec2 close[] = {{0, 0}, {1, 0}, {1.001f, 0}, {0, 1}};
    EXPECT_EQ(o->addPolygon(concave, 5, 1, 0, 0, false), nullptr);
    EXPECT_EQ(o->addPolygon(collinear, 3, 1, 0, 0, false), nullptr);
    EXPECT_EQ(o->addPolygon(nan, 3, 1, 0, 0, false), nullptr);
    EXPECT_EQ(o->addPolygon(close, 4, 1, 0, 0, false), nullptr);
    EXPECT_EQ(o->addEdgeFrom(CGPoint{1, 1}, CGPoint{1, 1}, false, 0, 0, 0, false), nullptr);
    EXPECT_EQ(o->addCircleAtPosition(CGPointZero, 0, 1, 0, 0, false), nullptr);
    EXPECT_EQ(o->body()->GetFixtureList(), nullptr);
    // Exactly five log lines are expected from the six rejections, so one more or one fewer fails.
    EXPECT_EQ(log.count("Ignoring invalid polygon"), 5u);
    const b2Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // After all the rejections the object still accepts a valid square.
    EXPECT_NE(o->addPolygon(square, 4, 1, 0, 0, false), nullptr);
}

TEST_F(PhysicsTest, EdgesRememberTheirEndAndMayReplaceTheLast) {
    auto floor = GameEnginePhysicObject::objectWithDelegate(nullptr);
    floor->createRawBodyInWorld(world, CGPoint{0, 0});
    floor->addEdgeFrom(CGPoint{0, 0}, CGPoint{80, 0}, false, 0, 0.5f, 0, false);
    floor->addEdgeFrom(CGPoint{80, 0}, CGPoint{160, 8}, false, 0, 0.5f, 0, false);
    // The end of the most recently added edge is remembered.
    EXPECT_EQ(floor->lastAddedEdgeEndPoint(), (CGPoint{160, 8}));
    // The true flag replaces the previous edge instead of adding one, so the count stays at 2 and
    // the new end, 16 points, is 2 m high.
    floor->addEdgeFrom(CGPoint{80, 0}, CGPoint{160, 16}, true, 0, 0.5f, 0, false);
    int count = 0;
    for (b2Fixture* f = floor->body()->GetFixtureList(); f; f = f->GetNext()) ++count;
    EXPECT_EQ(count, 2);
    const auto* e = static_cast<const b2EdgeShape*>(floor->getLastAddedFixture()->GetShape());
    EXPECT_FLOAT_EQ(e->m_vertex2.y, 2.0f);
    // The edges are expected to be two-sided.
    EXPECT_FALSE(e->m_oneSided);
}

TEST_F(PhysicsTest, FixtureSettings) {
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    o->createDynamicBodyInWorld(world, CGPoint{0, 0});
    const float restitutions[] = {0.6f, 0.45f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        b2Fixture* f = o->addCircleAtPosition(CGPoint{double(i * 8), 0}, 4, 1, 0, restitutions[i], false);
        b2Filter filter = f->GetFilterData();
        // The first fixture gets category 1 and mask 0xFFFF, the others category 4 and mask
        // 0x00F0, so the check below can tell whether setGroupIndex touched anything besides the
        // group.
        filter.categoryBits = i == 0 ? 1 : 4;
        filter.maskBits = i == 0 ? 0xFFFF : 0x00F0;
        f->SetFilterData(filter);
    }
    // Only the 0.6 fixture drops, to 0.4; 0.45 and 0.4 keep their values, as checked below.
    o->decreaseRestitutionBy(0.2f, 0.3f);
    o->setGroupIndex(-2);
    std::vector<float> got;
    for (b2Fixture* f = o->body()->GetFixtureList(); f; f = f->GetNext()) {
        got.push_back(f->GetRestitution());
        EXPECT_EQ(f->GetFilterData().groupIndex, -2);
        if (f->GetFilterData().categoryBits == 4) EXPECT_EQ(f->GetFilterData().maskBits, 0x00F0);
        else EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    }
    // Fixtures are listed newest first.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0], 0.4f);
    EXPECT_FLOAT_EQ(got[1], 0.45f);
    // The first fixture, added last in this list, came from 0.6 - 0.2, so float rounding needs a
    // tolerance.
    EXPECT_NEAR(got[2], 0.4f, 1e-6);
}

TEST_F(PhysicsTest, VelocityAndForcesRespectBodyTypes) {
    auto wall = GameEnginePhysicObject::objectWithDelegate(nullptr);
    // The true flag makes a static body, which has to ignore both the velocity and the force.
    wall->createBoxBody(world, CGPoint{0, 0}, 4, 4, 1, 0, 0, true, false);
    wall->setLinearVelocity(CGPoint{3, 4});
    wall->applyForce(CGPoint{100, 0});
    EXPECT_EQ(wall->getSpeed(), 0.0f);
    auto ball = GameEnginePhysicObject::objectWithDelegate(nullptr);
    ball->createCircleBody(world, CGPoint{0, 40}, 4, 1, 0, 0, false, false);
    ball->setLinearVelocity(CGPoint{3, 4});
    // A velocity of (3, 4) gives a speed of 5.
    EXPECT_FLOAT_EQ(ball->getSpeed(), 5.0f);
    ball->dampSpeedByFactorX(2, 0.5f);
    // The x part is multiplied by 2 and the y part by 0.5: (3, 4) becomes (6, 2).
    EXPECT_EQ(ball->getVelocity(), b2Vec2(6, 2));
    EXPECT_TRUE(ball->isMovingRight());
    EXPECT_TRUE(ball->isMovingUp());
    ball->setPos(CGPoint{16, 24}, 90);
    EXPECT_NEAR(ball->getAngleD(), 90, 1e-4);
    EXPECT_EQ(ball->getPos(), (CGPoint{16, 24}));
    // Changing only x has to keep the angle and the y position.
    ball->setXPos(32);
    EXPECT_NEAR(ball->getAngleD(), 90, 1e-4);
    EXPECT_EQ(ball->getPos(), (CGPoint{32, 24}));
}

TEST_F(PhysicsTest, RevoluteLimitsFollowTheRangeRule) {
    auto a = GameEnginePhysicObject::objectWithDelegate(nullptr);
    auto b = GameEnginePhysicObject::objectWithDelegate(nullptr);
    a->createBoxBody(world, CGPoint{0, 0}, 4, 4, 1, 0, 0, false, false);
    b->createBoxBody(world, CGPoint{8, 0}, 4, 4, 1, 0, 0, false, false);
    struct Case {
        float left, right;
        bool limited;
        float lowerD, upperD;
    } cases[] = {{0, 0, false, 0, 0}, {10, 0, true, -10, 0}, {-30, 45, true, -30, 45}, {-20, -40, true, -40, -20}};
    for (const auto& c : cases) {
        b2RevoluteJoint* j = a->createRevoluteJointTo(b, false, c.left, c.right);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->IsLimitEnabled(), c.limited);
        if (c.limited) {
            // 57.29578 converts Box2D's radians to degrees.
            EXPECT_NEAR(j->GetLowerLimit() * 57.29578f, c.lowerD, 1e-3);
            EXPECT_NEAR(j->GetUpperLimit() * 57.29578f, c.upperD, 1e-3);
        }
    }
    // A joint from an object to itself is refused.
    EXPECT_EQ(a->createRevoluteJointTo(a, false), nullptr);
    a->removeAllJoints();
    // All four joints from the loop have to go.
    EXPECT_EQ(jointCount(), 0);
}

TEST_F(PhysicsTest, LiveCountFollowsObjects) {
    const int before = GameEnginePhysicObject::liveCount();
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    EXPECT_EQ(GameEnginePhysicObject::liveCount(), before + 1);
    // Releasing the last reference must lower the count straight away.
    o = nullptr;
    EXPECT_EQ(GameEnginePhysicObject::liveCount(), before);
    LogCapture log;
    GameEnginePhysicObject::dumpStatistics();
    EXPECT_TRUE(log.contains(stringWithFormat("GameEnginePhysicObject: Active physic objects %d", before)));
}

// Shape-definition bodies: circles on the origin scaled by x, polygons wound
// for Box2D whatever the mirroring, tags from the shape or the factory.
TEST_F(PhysicsTest, BodiesFromShapeDefinitions) {
    GameEnginePhysicShapeDefinitionStorage storage;
    // The circle carries its own fixture tag, 3, and has an offset of (20, 10) that the checks
    // below expect to be ignored.
    storage.loadFromValue(Value::dictionary(
        {{"images",
          Value::array({Value::dictionary(
              {{"image", "rock.png"},
               {"shapes",
                Value::array({Value::dictionary({{"type", "circle"},
                                                 {"radius", 16},
                                                 {"position.x", 20},
                                                 {"position.y", 10},
                                                 {"fixtureTag", 3}}),
                              // Clockwise with y up.
                              Value::dictionary({{"type", "poly"},
                                                 {"points", Value::array({"{0,0}", "{0,32}", "{64,32}", "{64,0}"})}}),
                              Value::dictionary({{"type", "rect"}, {"size.x", 10}, {"size.y", 10}})})}})})}}));
    const CGPoint scales[] = {{1, 1}, {-1, 1}, {1, -1}, {2, 1}};
    for (const CGPoint& scale : scales) {
        // The x * 10 + y labels 11, -9, 9 and 21 tell the four scales apart.
        SCOPED_TRACE(scale.x * 10 + scale.y);
        auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
        // The trailing 7 is the tag for shapes without their own tag, so the polygon gets 7 while
        // the circle keeps 3.
        ASSERT_TRUE(o->createFromDefintion(&storage, "rock.png", world, CGPoint{0, 0}, CGPoint{0, 0}, scale, 1, 0, 0,
                                           false, false, 7));
        int circles = 0, polygons = 0;
        for (b2Fixture* f = o->body()->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetType() == b2Shape::e_circle) {
                ++circles;
                const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
                EXPECT_EQ(c->m_p, b2Vec2_zero);
                // A radius of 16 points is halved to 8 points, 1 m, then scaled by |x|.
                EXPECT_FLOAT_EQ(c->m_radius, std::fabs(scale.x) * 8 / 8.0f);
                EXPECT_EQ(f->GetUserData().pointer, 3u);
            } else {
                ++polygons;
                EXPECT_EQ(f->GetUserData().pointer, 7u);
                b2MassData m;
                f->GetMassData(&m);
                // Halved from the file: 32 x 16 points, 4 x 2 m, mirrored.
                EXPECT_NEAR(m.mass, 8.0f * std::fabs(scale.x), 1e-3);
                EXPECT_NEAR(m.center.x, 2.0f * scale.x, 1e-3);
                EXPECT_NEAR(m.center.y, 1.0f * scale.y, 1e-3);
            }
        }
        EXPECT_EQ(circles, scale.x < 0 ? 0 : 1);  // a negative radius is no circle
        EXPECT_EQ(polygons, 1);
    }
    // An image name not found in the storage makes the factory fail.
    auto missing = GameEnginePhysicObject::objectWithDelegate(nullptr);
    EXPECT_FALSE(missing->createFromDefintion(&storage, "none.png", world, CGPointZero, CGPointZero,
                                              CGPoint{1, 1}, 1, 0, 0, false, false));
}

// Delegates of several classes, each implementing its own mix of the
// callbacks at its own place in the object, set alternately and again: every
// physic object calls exactly what its own delegate implements, on that
// delegate (the interfaces an object's class implements are worked out once
// per class).
struct Heard {
    // Callback names are kept in arrival order, so both which calls arrived and their order get
    // compared.
    std::vector<std::string> calls;
};
class OnlyBegin : public Object, public GameEnginePhysicCollisionDelegate {
public:
    explicit OnlyBegin(Heard* h) : heard(h) {}
    void collisionWith(GameEnginePhysicObject*, b2Contact*) override { heard->calls.push_back("begin"); }
    Heard* heard;
};
class EndAndPosition : public Object,
                       public GameEnginePhysicPositionDelegate,
                       public GameEnginePhysicEndCollisionDelegate {
public:
    explicit EndAndPosition(Heard* h) : heard(h) {}
    void endCollisionWith(GameEnginePhysicObject*, b2Contact*) override { heard->calls.push_back("end"); }
    void physicObjectChangedPosition(GameEnginePhysicObject*) override { heard->calls.push_back("moved"); }
    Heard* heard;
};
class Extended : public Object,
                 public GameEnginePhysicExtendedEndCollisionDelegate,
                 public GameEnginePhysicExtendedCollisionDelegate {
public:
    explicit Extended(Heard* h) : heard(h) {}
    void physicObjectCollidesWith(GameEnginePhysicObject* o, GameEnginePhysicObject*, b2Contact*) override {
        // The expected lists require a non-null first argument even though the test passes null.
        heard->calls.push_back(o ? "xbegin" : "xbegin-null");
    }
    void physicObjectEndCollidesWith(GameEnginePhysicObject* o, GameEnginePhysicObject*, b2Contact*) override {
        heard->calls.push_back(o ? "xend" : "xend-null");
    }
    Heard* heard;
};
// Implements none of the callbacks, so none of the five dispatches may reach it.
class Deaf : public Object {};

TEST_F(PhysicsTest, EachObjectCallsWhatItsOwnDelegateImplements) {
    struct Case {
        Ref<Object> delegate;
        Heard* heard;
        std::vector<std::string> expected;
    };
    // Each case has its own record, so a call that reaches the wrong delegate shows up in the
    // wrong record.
    std::vector<Heard> heard(8);
    std::vector<Case> cases;
    // The second round repeats every class with new instances after objects of all four classes
    // already exist.
    for (int round = 0; round < 2; ++round) {
        Heard* h = &heard[size_t(round * 4)];
        cases.push_back({makeRef<OnlyBegin>(h), h, {"begin"}});
        cases.push_back({makeRef<EndAndPosition>(h + 1), h + 1, {"end", "moved"}});
        cases.push_back({makeRef<Extended>(h + 2), h + 2, {"xbegin", "xend"}});
        // Nothing can write to this record, so it has to stay empty.
        cases.push_back({makeRef<Deaf>(), h + 3, {}});
    }
    for (const Case& c : cases) {
        auto o = GameEnginePhysicObject::objectWithDelegate(c.delegate.get());
        EXPECT_EQ(o->delegate(), c.delegate.get());
        // Every dispatcher is called once, in the order begin, end, extended begin, extended end,
        // moved, which the expected lists follow.
        o->collidesWith(nullptr, nullptr);
        o->endCollidesWith(nullptr, nullptr);
        o->extendedCollidesWith(nullptr, nullptr);
        o->extendedEndCollidesWith(nullptr, nullptr);
        o->changedPosition();
        EXPECT_EQ(c.heard->calls, c.expected);
        // Once the delegate is cleared, the object must report that it responds to nothing.
        o->setDelegate(nullptr);
        EXPECT_FALSE(o->respondsCollision() || o->respondsEndCollision() || o->respondsExtendedCollision() ||
                     o->respondsExtendedEndCollision() || o->respondsChangePosition());
    }
}

}  // namespace
