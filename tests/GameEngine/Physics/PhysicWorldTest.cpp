#include <gtest/gtest.h>

#include <cmath>

#include "CCSprite.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicJointRef.h"
#include "Log.h"
#include "PhysicsTestSupport.h"

namespace {

TEST(PhysicScale, ConvertsAtEightPointsPerMetre) {
    GameEnginePhysic* s = GameEnginePhysic::Instance();
    const b2Vec2 m = s->convertPointsToMeters(CGPoint{16, -4});
    EXPECT_FLOAT_EQ(m.x, 2.0f);
    EXPECT_FLOAT_EQ(m.y, -0.5f);
    const CGPoint p = s->convertMetersToPoints(b2Vec2(1.5f, -2));
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, -16);
    EXPECT_EQ(GameEnginePhysicWorld::kFixedStep, double(1.0f / 60.0f));
}

// The physics step's code is found in the loaded Box2D by name: every
// function listed is there (a renamed or dropped one would silently stop
// being asked for), and a name no library exports is left out.
TEST(PhysicStepCode, EveryListedFunctionIsFoundAndUnknownNamesAreSkipped) {
    const Prefetch::LibraryCode& step = GameEnginePhysicWorld::stepCode();
    EXPECT_GT(step.namesGiven(), 40u);
    EXPECT_EQ(step.functionCount(), step.namesGiven());
    EXPECT_GT(step.bytes(), 16u * 1024);
    GameEnginePhysicWorld::prefetchStepCode();

    const Prefetch::LibraryCode some{"_ZN7b2World4StepEfii", "vmNoSuchFunctionAnywhere", ""};
    EXPECT_EQ(some.namesGiven(), 3u);
    EXPECT_EQ(some.functionCount(), 1u);
    EXPECT_GE(some.bytes(), 64u);
    some.issue();
}

// The lines listed for the next step are those of the moving bodies (with
// their fixtures and joints) and the contacts: static and sleeping bodies add
// nothing.
TEST_F(PhysicsTest, StepDataListsTheMovingBodiesOnly) {
    b2World* w = world->world();
    auto lineOf = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & ~uintptr_t(Prefetch::kLine - 1); };
    auto listed = [&](const Prefetch::LineList& l, const void* p) {
        for (size_t i = 0; i < l.size(); ++i)
            if (reinterpret_cast<uintptr_t>(l.line(i)) == lineOf(p)) return true;
        return false;
    };
    b2BodyDef def;
    b2Body* ground = w->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(10, 1);
    ground->CreateFixture(&box, 0);
    Prefetch::LineList alone;
    world->collectStepData(alone);
    const size_t base = alone.size();

    def.type = b2_dynamicBody;
    def.position.Set(0, 5);
    b2Body* moving = w->CreateBody(&def);
    b2CircleShape wheel;
    wheel.m_radius = 1;
    b2Fixture* fixture = moving->CreateFixture(&wheel, 1);
    def.position.Set(0, 8);
    b2Body* second = w->CreateBody(&def);
    second->CreateFixture(&wheel, 1);
    b2RevoluteJointDef pin;
    pin.Initialize(moving, second, b2Vec2(0, 6.5f));
    b2Joint* joint = w->CreateJoint(&pin);
    def.position.Set(20, 5);
    b2Body* sleeping = w->CreateBody(&def);
    sleeping->CreateFixture(&wheel, 1);
    sleeping->SetAwake(false);

    Prefetch::LineList lines;
    world->collectStepData(lines);
    EXPECT_GT(lines.size(), base);
    EXPECT_TRUE(listed(lines, moving));
    EXPECT_TRUE(listed(lines, fixture));
    EXPECT_TRUE(listed(lines, fixture->GetShape()));
    EXPECT_TRUE(listed(lines, joint));

    moving->SetAwake(false);
    second->SetAwake(false);
    Prefetch::LineList none;
    world->collectStepData(none);
    EXPECT_EQ(none.size(), base);
}

TEST_F(PhysicsTest, CreationDefaultsAndTheOneWorld) {
    auto w = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
    EXPECT_EQ(w->stepsPerTick(), 2);
    EXPECT_EQ(w->velocityIterations(), 8);
    EXPECT_EQ(w->positionIterations(), 10);
    EXPECT_FLOAT_EQ(w->world()->GetGravity().y, -50);
    GameEnginePhysicWorld* one = GameEnginePhysicWorld::Instance();
    EXPECT_EQ(one, GameEnginePhysicWorld::Instance());
    EXPECT_FLOAT_EQ(one->world()->GetGravity().y, -50);
    // renew keeps its fixed gravity, as the engine always had it.
    w->renew();
    EXPECT_FLOAT_EQ(w->world()->GetGravity().y, -60);
    EXPECT_EQ(w->stepsPerTick(), 2);
}

// A dynamic 1 m box dropped 4 m onto static ground: the first begin-contact
// record, sleeping within 3 s, resting on the ground.
TEST_F(PhysicsTest, DroppedCrateReportsImpactAndSleepsOnTheGround) {
    auto groundDelegate = makeRef<RecordingDelegate>();
    auto crateDelegate = makeRef<RecordingDelegate>();
    auto g = ground(groundDelegate);
    auto crate = GameEnginePhysicObject::objectWithDelegate(crateDelegate);
    // Half sizes 4 points: a 1 m box whose lowest point is 4 m up.
    ASSERT_TRUE(crate->createBoxBody(world, CGPoint{0, 32 + 4}, 4, 4, 1, 0.6f, 0, false, false));
    int sleptAt = -1;
    for (int frame = 1; frame <= 180 && sleptAt < 0; ++frame) {
        world->tick(GameEnginePhysicWorld::kFixedStep);
        if (!crate->body()->IsAwake()) sleptAt = frame;
    }
    ASSERT_GT(sleptAt, 0) << "the crate never slept";
    ASSERT_FALSE(crateDelegate->calls.empty());
    const ContactRecordCall& first = crateDelegate->calls.front();
    EXPECT_TRUE(first.begin);
    EXPECT_EQ(first.other, g.get());
    EXPECT_GE(first.points, 1);
    EXPECT_NEAR(std::hypot(first.normal.x, first.normal.y), 8.0, 1e-4);
    const float expected = -std::sqrt(2.0f * 50.0f * 4.0f);
    EXPECT_NEAR(first.impactForce, expected, std::fabs(expected) * 0.03f);
    // The ground heard the same contact with the crate as the other side.
    ASSERT_FALSE(groundDelegate->calls.empty());
    EXPECT_EQ(groundDelegate->calls.front().other, crate.get());
    // Lowest point of the box against the ground's top (y = 0).
    float lowest = 1e9f;
    const auto* shape = static_cast<const b2PolygonShape*>(crate->body()->GetFixtureList()->GetShape());
    for (int i = 0; i < shape->m_count; ++i)
        lowest = std::min(lowest, crate->body()->GetWorldPoint(shape->m_vertices[i]).y);
    EXPECT_NEAR(lowest, 0.0f, 0.05f);
}

TEST_F(PhysicsTest, SpritesFollowBodiesAfterTheLastSubStep) {
    world->world()->SetGravity(b2Vec2(0, 0));
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    o->createCircleBody(world, CGPoint{0, 0}, 8, 1, 0, 0, false, false);
    auto sprite = makeRef<CCSprite>();
    o->setSprite(sprite);
    o->setSpriteRotationOffset(90);
    o->setVelocity(b2Vec2(6, 0));
    o->body()->SetTransform(o->body()->GetPosition(), b2_pi / 2);
    world->tick(1.0 / 60.0);
    // Three sub-steps of 1/180 s at 6 m/s: 0.1 m = 0.8 points.
    EXPECT_NEAR(sprite->position().x, 0.8, 1e-3);
    EXPECT_NEAR(sprite->rotation(), 0.0f, 1e-3);
    o->setAngleR(0);
    world->tick(0);
    EXPECT_NEAR(sprite->rotation(), 90.0f, 1e-4);

    // Sync off: the sprite stays where it is.
    o->setEnableSpriteUpdate(false);
    sprite->setPosition(CGPoint{-5, -5});
    world->tick(1.0 / 60.0);
    EXPECT_EQ(sprite->position(), (CGPoint{-5, -5}));

    // With no sub-steps the world is not stepped but sprites still sync.
    o->setEnableSpriteUpdate(true);
    world->setStepsPerTick(0);
    const CGPoint before = o->getPos();
    world->tick(1.0 / 60.0);
    EXPECT_EQ(o->getPos(), before);
    EXPECT_EQ(sprite->position(), before);
}

// A sleeping or static body that is moved, a sprite moved by other code and
// a new sprite are all placed by the sync.
TEST_F(PhysicsTest, RestingBodiesCarryTheirSpritesWhenMovedOrGivenANewOne) {
    world->world()->SetGravity(b2Vec2(0, 0));
    for (bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic ? "static" : "sleeping");
        auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
        o->createCircleBody(world, CGPoint{16, 8}, 8, 1, 0, 0, isStatic, false);
        auto sprite = makeRef<CCSprite>();
        o->setSprite(sprite);
        if (!isStatic) o->body()->SetAwake(false);
        world->tick(1.0 / 60.0);
        EXPECT_FALSE(o->body()->IsAwake());
        EXPECT_NEAR(sprite->position().x, 16, 1e-4);
        o->setPos(CGPoint{40, 24});
        o->setAngleR(b2_pi);
        EXPECT_FALSE(o->body()->IsAwake());
        world->tick(1.0 / 60.0);
        EXPECT_NEAR(sprite->position().x, 40, 1e-4);
        EXPECT_NEAR(sprite->position().y, 24, 1e-4);
        EXPECT_NEAR(sprite->rotation(), -180.0f, 1e-3);
        // Other code moves and turns the sprite of the resting body: the
        // next sync puts it back where the body is.
        sprite->setPosition(CGPoint{-3, 7});
        world->tick(1.0 / 60.0);
        EXPECT_NEAR(sprite->position().x, 40, 1e-4);
        EXPECT_NEAR(sprite->position().y, 24, 1e-4);
        sprite->setRotation(12);
        world->tick(1.0 / 60.0);
        EXPECT_NEAR(sprite->rotation(), -180.0f, 1e-3);
        auto other = makeRef<CCSprite>();
        o->setSprite(other);
        world->tick(1.0 / 60.0);
        EXPECT_NEAR(other->position().x, 40, 1e-4);
        EXPECT_NEAR(other->rotation(), -180.0f, 1e-3);
        o->destroyBody();
    }
}

TEST_F(PhysicsTest, RecordOfTwoTouchingCircles) {
    world->world()->SetGravity(b2Vec2(0, 0));
    auto da = makeRef<RecordingDelegate>();
    auto a = GameEnginePhysicObject::objectWithDelegate(da);
    auto b = GameEnginePhysicObject::objectWithDelegate(nullptr);
    a->createCircleBody(world, CGPoint{0, 0}, 8, 1, 0, 0, false, false);
    b->createCircleBody(world, CGPoint{12, 0}, 8, 1, 0, 0, false, false);
    b->setVelocity(b2Vec2(-2, 0));
    world->setStepsPerTick(1);
    world->tick(1e-4);
    ASSERT_EQ(da->count(true), 1);
    const ContactRecordCall& c = da->calls[0];
    EXPECT_EQ(c.other, b.get());
    EXPECT_EQ(c.points, 1);
    // A's fixture comes first in the pair: the normal points from A to B.
    EXPECT_NEAR(c.normal.x, 8.0, 1e-4);
    EXPECT_NEAR(c.normal.y, 0.0, 1e-4);
    EXPECT_NEAR(c.impactForce, -2.0f, 1e-3);
}

TEST_F(PhysicsTest, SensorRecordNeedsFreshEvaluation) {
    world->world()->SetGravity(b2Vec2(0, 0));
    struct Probe : Object, GameEnginePhysicCollisionDelegate {
        int plain = -1, evaluated = -1;
        void collisionWith(GameEnginePhysicObject*, b2Contact* c) override {
            plain = GameEnginePhysicContact(c, false).contactPoints();
            evaluated = GameEnginePhysicContact(c, true).contactPoints();
        }
    };
    auto probe = makeRef<Probe>();
    auto sensor = GameEnginePhysicObject::objectWithDelegate(probe);
    sensor->createBoxBody(world, CGPoint{0, 0}, 8, 8, 0, 0, 0, true, true);
    auto body = GameEnginePhysicObject::objectWithDelegate(nullptr);
    body->createCircleBody(world, CGPoint{4, 0}, 8, 1, 0, 0, false, false);
    world->tick(1.0 / 60.0);
    EXPECT_EQ(probe->plain, 0);
    EXPECT_GT(probe->evaluated, 0);
    EXPECT_TRUE(sensor->hasContact(true));
    EXPECT_FALSE(sensor->hasContact(false));
}

TEST_F(PhysicsTest, DispatchServesEachSideAndSkipsMissingHandlers) {
    // A body without a physic object: only the object's side is called, with
    // a null other.
    auto d = makeRef<RecordingDelegate>();
    auto crate = GameEnginePhysicObject::objectWithDelegate(d);
    crate->createBoxBody(world, CGPoint{0, 5}, 4, 4, 1, 0.5f, 0, false, false);
    b2BodyDef def;
    b2Body* bare = world->createBody(def);
    b2PolygonShape box;
    box.SetAsBox(10, 0.5f, b2Vec2(0, -0.5f), 0);
    bare->CreateFixture(&box, 0);
    ticks(30);
    ASSERT_GE(d->count(true), 1);
    EXPECT_EQ(d->calls[0].other, nullptr);

    // Extended dispatch with a delegate lacking the extended handler: no call
    // at all, the plain handler is not tried either.
    auto d2 = makeRef<RecordingDelegate>();
    auto other = GameEnginePhysicObject::objectWithDelegate(d2);
    other->setCallExtendedCollisionSelector(true);
    EXPECT_FALSE(other->respondsExtendedCollision());
    other->createBoxBody(world, CGPoint{40, 5}, 4, 4, 1, 0.5f, 0, false, false);
    ticks(30);
    EXPECT_TRUE(d2->calls.empty());
    world->destroyBody(bare);
}

// An object whose body goes while its delegate lives (released, told to
// destroy its body, or told so inside a step) still tells the delegate of the
// contacts the body ends, and the other side hears the object itself. An
// object freed inside a step, while its body waits for the step's end, can no
// longer be told: the other side hears no object.
TEST_F(PhysicsTest, ContactsABodyEndsAsItGoesReachBothSides) {
    enum class Way { Release, DestroyBody, DestroyBodyInStep, ReleaseInStep };
    for (Way way : {Way::Release, Way::DestroyBody, Way::DestroyBodyInStep, Way::ReleaseInStep}) {
        SCOPED_TRACE(int(way));
        const bool told = way != Way::ReleaseInStep;
        auto dg = makeRef<RecordingDelegate>();
        auto dc = makeRef<RecordingDelegate>();
        auto g = ground(dg);
        auto crate = GameEnginePhysicObject::objectWithDelegate(dc);
        crate->createBoxBody(world, CGPoint{0, 4}, 4, 4, 1, 0.5f, 0, false, false);
        ticks(10);
        ASSERT_EQ(dc->count(true), 1);
        ASSERT_EQ(dg->count(true), 1);
        ASSERT_EQ(dc->count(false), 0);
        GameEnginePhysicObject* const crateObject = crate.get();
        int ends = 0;
        dc->onEnd = [&](GameEnginePhysicObject* other, b2Contact*) {
            ++ends;
            EXPECT_EQ(other, g.get());
            EXPECT_FALSE(crateObject->hasBody()) << "the object has let its body go";
        };
        const auto letGo = [&] {
            if (way == Way::Release || way == Way::ReleaseInStep) crate = nullptr;
            else crate->destroyBody();
        };
        if (way == Way::Release || way == Way::DestroyBody) {
            letGo();
        } else {
            // A second box landing on the ground lets a handler act while the
            // world steps; the crate's body then goes right after the step.
            auto other = GameEnginePhysicObject::objectWithDelegate(nullptr);
            other->createBoxBody(world, CGPoint{40, 12}, 4, 4, 1, 0.5f, 0, false, false);
            dg->onBegin = [&](GameEnginePhysicObject* o, b2Contact*) {
                if (o != other.get()) return;
                EXPECT_TRUE(world->isLocked());
                letGo();
                EXPECT_EQ(ends, 0) << "nothing ends until the step is over";
            };
            for (int i = 0; i < 60 && dg->count(true) < 2; ++i) ticks(1);
            ASSERT_EQ(dg->count(true), 2);
            other->destroyBody();
        }
        EXPECT_EQ(ends, told ? 1 : 0);
        EXPECT_EQ(dc->count(false), told ? 1 : 0);
        int groundHeardCrateEnd = 0, groundHeardNoObject = 0;
        for (const ContactRecordCall& c : dg->calls) {
            groundHeardCrateEnd += !c.begin && c.other == crateObject;
            groundHeardNoObject += !c.begin && !c.other;
        }
        EXPECT_EQ(groundHeardCrateEnd, told ? 1 : 0);
        EXPECT_EQ(groundHeardNoObject, told ? 0 : 1);
        EXPECT_EQ(bodyCount(), 1);
        EXPECT_EQ(world->pendingCount(), 0u);
    }
}

namespace {
// An owner that is its physic object's delegate and lets it go when it is
// itself destroyed: the ends of that teardown would call a half-destroyed
// object, so it hears none.
class Owner : public Object, public GameEnginePhysicEndCollisionDelegate {
public:
    explicit Owner(int* heard) : heard(heard) {}
    void endCollisionWith(GameEnginePhysicObject*, b2Contact*) override { ++*heard; }
    int* heard;
    Ref<GameEnginePhysicObject> object;
};
}  // namespace

TEST_F(PhysicsTest, AnOwnerBeingDestroyedHearsNoEnds) {
    auto dg = makeRef<RecordingDelegate>();
    auto g = ground(dg);
    int heard = 0;
    auto owner = makeRef<Owner>(&heard);
    owner->object = GameEnginePhysicObject::objectWithDelegate(owner);
    owner->object->createBoxBody(world, CGPoint{0, 4}, 4, 4, 1, 0.5f, 0, false, false);
    GameEnginePhysicObject* const crate = owner->object.get();
    ticks(10);
    ASSERT_EQ(dg->count(true), 1);
    owner = nullptr;
    EXPECT_EQ(heard, 0);
    ASSERT_EQ(dg->count(false), 1);
    EXPECT_EQ(dg->calls.back().other, crate) << "the living side still hears it";
    EXPECT_EQ(bodyCount(), 1);
}

// A handler may let the object go while its body is destroyed: the body's
// later ends no longer reach it, and nothing touches it afterwards.
TEST_F(PhysicsTest, AHandlerMayLetTheObjectGoWhileItsBodyGoes) {
    auto dg = makeRef<RecordingDelegate>();
    auto ds = makeRef<RecordingDelegate>();
    auto dc = makeRef<RecordingDelegate>();
    auto g = ground(dg);
    // A sensor over the crate gives its body a second contact.
    auto sensor = GameEnginePhysicObject::objectWithDelegate(ds);
    sensor->createBoxBody(world, CGPoint{0, 4}, 8, 8, 1, 0, 0, true, true);
    auto crate = GameEnginePhysicObject::objectWithDelegate(dc);
    crate->createBoxBody(world, CGPoint{0, 4}, 4, 4, 1, 0.5f, 0, false, false);
    ticks(10);
    ASSERT_EQ(dg->count(true), 1);
    ASSERT_EQ(ds->count(true), 1);
    dc->onEnd = [&](GameEnginePhysicObject*, b2Contact*) { crate = nullptr; };
    crate->destroyBody();
    EXPECT_FALSE(crate);
    EXPECT_EQ(dc->count(false), 1) << "the object went after its first end";
    EXPECT_EQ(dg->count(false) + ds->count(false), 2);
    // One side heard the crate, the other (after it went) no object.
    const GameEnginePhysicObject* heard[] = {dg->calls.back().other, ds->calls.back().other};
    EXPECT_TRUE((heard[0] == nullptr) != (heard[1] == nullptr));
    EXPECT_EQ(bodyCount(), 2);
}

// Handlers may create and destroy while the world steps: the requests are
// carried out right after the sub-step.
TEST_F(PhysicsTest, ChangesInsideCallbacksWaitForTheSubStep) {
    auto dg = makeRef<RecordingDelegate>();
    auto g = ground(dg);
    auto crate = GameEnginePhysicObject::objectWithDelegate(nullptr);
    crate->createBoxBody(world, CGPoint{0, 4}, 4, 4, 1, 0.5f, 0, false, false);
    Ref<GameEnginePhysicObject> spawned;
    int lockedSeen = 0;
    dg->onBegin = [&](GameEnginePhysicObject*, b2Contact*) {
        if (spawned) return;
        lockedSeen += world->isLocked();
        crate = nullptr;  // releases the crate while Box2D steps
        spawned = GameEnginePhysicObject::objectWithDelegate(nullptr);
        spawned->createCircleBody(world, CGPoint{0, 100}, 4, 1, 0, 0, false, false);
        EXPECT_FALSE(spawned->hasBody());
        EXPECT_EQ(world->pendingCount(), 2u);
    };
    ticks(10);
    EXPECT_EQ(lockedSeen, 1);
    ASSERT_TRUE(spawned);
    EXPECT_TRUE(spawned->hasBody());
    EXPECT_EQ(bodyCount(), 2);  // ground and the new circle
    EXPECT_EQ(world->pendingCount(), 0u);
}

TEST_F(PhysicsTest, DestructionListenerClearsJointHandles) {
    auto a = GameEnginePhysicObject::objectWithDelegate(nullptr);
    auto b = GameEnginePhysicObject::objectWithDelegate(nullptr);
    a->createBoxBody(world, CGPoint{0, 0}, 4, 4, 1, 0, 0, false, false);
    b->createBoxBody(world, CGPoint{8, 0}, 4, 4, 1, 0, 0, false, false);
    GameEnginePhysicJointRef ref(a->createRevoluteJointTo(b, false, 30, 45));
    ASSERT_TRUE(ref);
    auto* rj = static_cast<b2RevoluteJoint*>(ref.get());
    EXPECT_TRUE(rj->IsLimitEnabled());
    EXPECT_NEAR(rj->GetLowerLimit(), -30 * 0.017453292f, 1e-6);
    EXPECT_NEAR(rj->GetUpperLimit(), 45 * 0.017453292f, 1e-6);
    GameEnginePhysicJointRef copy = ref;
    b = nullptr;
    EXPECT_FALSE(ref);
    EXPECT_FALSE(copy);
    EXPECT_EQ(jointCount(), 0);
}

// A gear joint holds its two joints' bodies without being in their lists:
// it goes before any of them.
TEST_F(PhysicsTest, GearJointGoesWithTheJointsItCouples) {
    b2BodyDef sd;
    b2Body* ground = world->createBody(sd);
    auto w1 = GameEnginePhysicObject::objectWithDelegate(nullptr);
    auto w2 = GameEnginePhysicObject::objectWithDelegate(nullptr);
    w1->createCircleBody(world, CGPoint{0, 0}, 4, 1, 0, 0, false, false);
    w2->createCircleBody(world, CGPoint{20, 0}, 4, 1, 0, 0, false, false);
    b2RevoluteJointDef r1, r2;
    r1.Initialize(ground, w1->body(), w1->body()->GetPosition());
    r2.Initialize(ground, w2->body(), w2->body()->GetPosition());
    b2Joint* j1 = world->createJoint(r1);
    b2Joint* j2 = world->createJoint(r2);
    b2GearJointDef gd;
    gd.bodyA = w1->body();
    gd.bodyB = w2->body();
    gd.joint1 = j1;
    gd.joint2 = j2;
    gd.ratio = 1;
    GameEnginePhysicJointRef gear(world->createJoint(gd));
    ASSERT_TRUE(gear);
    // The ground body is only bodyC/bodyD of the gear.
    world->destroyBody(ground);
    EXPECT_FALSE(gear);
    EXPECT_EQ(jointCount(), 0);
    ticks(3);
}

TEST_F(PhysicsTest, RenewingTheWorldLeavesNoStaleHandles) {
    auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
    o->createBoxBody(world, CGPoint{0, 0}, 4, 4, 1, 0, 0, false, false);
    world->renew();
    EXPECT_FALSE(o->hasBody());
    o = nullptr;
    auto p = GameEnginePhysicObject::objectWithDelegate(nullptr);
    p->createBoxBody(world, CGPoint{0, 0}, 4, 4, 1, 0, 0, false, false);
    world = nullptr;  // the world goes first
    EXPECT_FALSE(p->hasBody());
}

struct RayProbe : GameEnginePhysicRaycastCallbackDelegate {
    int hits = 0;
    CGPoint point;
    float raycastCallback(b2Fixture*, const CGPoint& p, const b2Vec2&, float fraction) override {
        ++hits;
        point = p;
        return fraction;
    }
};

TEST_F(PhysicsTest, RayCastReportsHitsInPoints) {
    auto g = ground();
    world->tick(0);
    RayProbe probe;
    world->raycastFrom(CGPoint{10, 40}, CGPoint{10, -40}, &probe);
    ASSERT_GE(probe.hits, 1);
    EXPECT_NEAR(probe.point.x, 10, 1e-3);
    EXPECT_NEAR(probe.point.y, 0, 0.2);
    // A ray of no length asks Box2D nothing.
    RayProbe none;
    world->raycastFrom(CGPoint{10, 40}, CGPoint{10, 40}, &none);
    EXPECT_EQ(none.hits, 0);
}

}  // namespace
