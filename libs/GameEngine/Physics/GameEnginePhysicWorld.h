#pragma once
// The one Box2D world of the process. It steps the world a fixed number of
// sub-steps per tick, passes contacts on to the physic objects whose bodies
// touch, and afterwards moves and turns every physic object's sprite to
// follow its body.
//
// While Box2D is stepping (and while the world itself is destroying a body or
// fixture, when Box2D calls back out) the world is locked: bodies, fixtures
// and joints cannot be made or destroyed. Requests made then are queued in a
// preallocated list and carried out right after the sub-step.

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"
#include "Prefetch.h"
#include "Ref.h"

class GameEnginePhysicObject;
class GameEnginePhysicContactListener;
class GameEnginePhysicRaycastCallback;
class GameEnginePhysicDestructionListener;

// Receiver of one ray cast's hits. The answer goes back to Box2D unchanged:
// -1 ignores the fixture, 0 ends the cast, the fraction clips, 1 continues.
class GameEnginePhysicRaycastCallbackDelegate {
public:
    virtual ~GameEnginePhysicRaycastCallbackDelegate() = default;
    virtual float raycastCallback(b2Fixture* fixture, const CGPoint& point, const b2Vec2& normal, float fraction) = 0;
};

class GameEnginePhysicWorld : public Object {
public:
    // The race's fixed frame step: single-precision 1/60 s widened to double.
    static constexpr double kFixedStep = static_cast<double>(1.0f / 60.0f);
    // Gravity of the one world, metres per second squared.
    static constexpr double kGravityY = -50.0;

    // The process's one world, created with gravity (0, -50) on first use.
    static GameEnginePhysicWorld* Instance();

    static Ref<GameEnginePhysicWorld> worldWithGravity(const CGPoint& gravity);
    explicit GameEnginePhysicWorld(const CGPoint& gravity);
    ~GameEnginePhysicWorld() override;

    // Steps stepsPerTick times by dt / stepsPerTick, then syncs the sprites.
    void tick(double dt);
    // Asks for the code of Box2D that a step runs (see Prefetch::LibraryCode):
    // a tick that comes after the draw calls it first, with its own code.
    // stepCode() is the list of those functions, found on its first use.
    static void prefetchStepCode();
    static const Prefetch::LibraryCode& stepCode();
    // Lists the cache lines of Box2D's own data a step touches: the moving
    // bodies with their fixtures, shapes and joints, and the contacts.
    void collectStepData(Prefetch::LineList& lines) const;

    b2World* world() const { return _world.get(); }
    int stepsPerTick() const { return _stepsPerTick; }
    void setStepsPerTick(int v) { _stepsPerTick = v; }
    int velocityIterations() const { return _velocityIterations; }
    void setVelocityIterations(int v) { _velocityIterations = v; }
    int positionIterations() const { return _positionIterations; }
    void setPositionIterations(int v) { _positionIterations = v; }

    // Contact dispatch (Box2D's callbacks, through the listener).
    void BeginContact(b2Contact* contact);
    void EndContact(b2Contact* contact);
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse);

    // Nothing draws the physics.
    void draw() {}
    void setDebugDrawLineWidth(int width, bool doubleForRetina);

    // Ray cast between two points (points); hits go to the delegate.
    void raycastFrom(const CGPoint& from, const CGPoint& to, GameEnginePhysicRaycastCallbackDelegate* delegate);
    float raycastCallbackInternal(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction);
    // Degrees: the hit edge's direction, else the normal's turned by -90.
    float getEdgeAngleForRaycastedFixture(b2Fixture* fixture, const b2Vec2& normal) const;

    // Replaces the Box2D world (gravity (0, -60)). Every physic object of the
    // old world must be gone first.
    void renew();

    // Whether bodies, fixtures and joints cannot be made or destroyed now.
    bool isLocked() const;
    // Runs the function now, or right after the current sub-step when locked.
    void performWhenUnlocked(std::function<void()> fn);

    // Body, fixture and joint life through the world. Creation answers null
    // while locked; destruction is queued while locked.
    b2Body* createBody(const b2BodyDef& def);
    b2Joint* createJoint(const b2JointDef& def);
    b2Fixture* createFixture(b2Body* body, const b2FixtureDef& def);
    void destroyBody(b2Body* body);
    void destroyFixture(b2Fixture* fixture);
    void destroyJoint(b2Joint* joint);

    // Number of requests waiting for the world to unlock.
    size_t pendingCount() const;

    // The physic object registered as a body's user data, or null.
    static GameEnginePhysicObject* objectForBody(b2Body* body) {
        return body ? reinterpret_cast<GameEnginePhysicObject*>(body->GetUserData().pointer) : nullptr;
    }

    // Called by a physic object that is being destroyed.
    void objectGone(GameEnginePhysicObject* object);

    // Called by the destruction listener.
    void jointGoodbye(b2Joint* joint);
    void fixtureGoodbye(b2Fixture* fixture);

private:
    struct Pending {
        enum Kind { None, Body, Fixture, Joint, Call } kind = None;
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        b2Joint* joint = nullptr;
        std::function<void()> call;
    };
    class BusyScope;
    friend class BusyScope;

    void createBox2DWorld(const b2Vec2& gravity);
    void releaseBox2DWorld();
    void queue(Pending p);
    void drainPending();
    void destroyBodyNow(b2Body* body);
    void destroyJointNow(b2Joint* joint);
    void destroyGearsUsing(b2Joint* joint);
    void destroyGearsUsingBody(b2Body* body);
    void dispatch(b2Contact* contact, bool begin);
    void syncSprites();

    std::unique_ptr<b2World> _world;
    std::unique_ptr<GameEnginePhysicContactListener> _contactListener;
    std::unique_ptr<GameEnginePhysicRaycastCallback> _raycastCallback;
    std::unique_ptr<GameEnginePhysicDestructionListener> _destructionListener;
    GameEnginePhysicRaycastCallbackDelegate* _raycastDelegate = nullptr;
    int _stepsPerTick = 2;
    int _velocityIterations = 8;
    int _positionIterations = 10;
    int _busy = 0;
    bool _draining = false;
    // The physic object whose body Box2D is destroying now, while it lives.
    GameEnginePhysicObject* _dyingBodyOwner = nullptr;
    std::vector<Pending> _pending;
};
