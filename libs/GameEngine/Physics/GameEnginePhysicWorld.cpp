#include "GameEnginePhysicWorld.h"
#include "Prefetch.h"

#include <cmath>

#include "GameEngineMath.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicContactListener.h"
#include "GameEnginePhysicDestructionListener.h"
#include "GameEnginePhysicJointRef.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicRaycastCallback.h"
#include "Log.h"
#include "Singletons.h"

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr size_t kPendingCapacity = 256;

Ref<GameEnginePhysicWorld>& shared() {
    static Ref<GameEnginePhysicWorld> instance;
    return instance;
}
}  // namespace

// Marks a stretch in which Box2D may call back out of the world; requests
// made meanwhile are queued and carried out when the outermost scope ends.
class GameEnginePhysicWorld::BusyScope {
public:
    explicit BusyScope(GameEnginePhysicWorld* w) : _w(w) { ++_w->_busy; }
    ~BusyScope() {
        if (--_w->_busy == 0 && _w->_world && !_w->_world->IsLocked()) _w->drainPending();
    }

private:
    GameEnginePhysicWorld* _w;
};

namespace {
// The paths taken once (registering the reset, making the object) stay out
// of line: the tick's calls of Instance() then run only the check.
[[gnu::noinline, gnu::cold]] bool registerGameEnginePhysicWorldReset() {
    Singletons::registerReset("GameEnginePhysicWorld", [] { shared() = nullptr; });
    return true;
}
[[gnu::noinline, gnu::cold]] GameEnginePhysicWorld* makeGameEnginePhysicWorld() {
    shared() = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, GameEnginePhysicWorld::kGravityY});
    return shared().get();
}
}  // namespace

VM_TICK_CODE GameEnginePhysicWorld* GameEnginePhysicWorld::Instance() {
    static bool registered = registerGameEnginePhysicWorldReset();
    (void)registered;
    if (GameEnginePhysicWorld* object = shared().get()) return object;
    return makeGameEnginePhysicWorld();
}

Ref<GameEnginePhysicWorld> GameEnginePhysicWorld::worldWithGravity(const CGPoint& gravity) {
    return makeRef<GameEnginePhysicWorld>(gravity);
}

GameEnginePhysicWorld::GameEnginePhysicWorld(const CGPoint& gravity) {
    _pending.reserve(kPendingCapacity);
    createBox2DWorld(b2Vec2(static_cast<float>(gravity.x), static_cast<float>(gravity.y)));
    setDebugDrawLineWidth(3, false);
    _stepsPerTick = 2;
    _velocityIterations = 8;
    _positionIterations = 10;
}

GameEnginePhysicWorld::~GameEnginePhysicWorld() { releaseBox2DWorld(); }

void GameEnginePhysicWorld::createBox2DWorld(const b2Vec2& gravity) {
    _world = std::make_unique<b2World>(gravity);
    _contactListener = std::make_unique<GameEnginePhysicContactListener>(this);
    _world->SetContactListener(_contactListener.get());
    _raycastCallback = std::make_unique<GameEnginePhysicRaycastCallback>(this);
    _destructionListener = std::make_unique<GameEnginePhysicDestructionListener>(this);
    _world->SetDestructionListener(_destructionListener.get());
}

void GameEnginePhysicWorld::releaseBox2DWorld() {
    if (!_world) return;
    _pending.clear();
    // Nothing outside may keep a handle on what goes with the Box2D world.
    for (b2Joint* j = _world->GetJointList(); j; j = j->GetNext()) GameEnginePhysicJointRef::jointDestroyed(j);
    for (b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) {
        if (GameEnginePhysicObject* o = objectForBody(b)) o->bodyWasDestroyed(b);
        b->GetUserData().pointer = 0;
    }
    _world->SetContactListener(nullptr);
    _world->SetDestructionListener(nullptr);
    _world.reset();
    _contactListener.reset();
    _raycastCallback.reset();
    _destructionListener.reset();
}

void GameEnginePhysicWorld::renew() {
    releaseBox2DWorld();
    createBox2DWorld(b2Vec2(0, -60));
    _stepsPerTick = 2;
    _velocityIterations = 8;
    _positionIterations = 10;
}

void GameEnginePhysicWorld::setDebugDrawLineWidth(int, bool) {}

// --- stepping ---

namespace {
// The size of a joint of the types the game makes (the largest for others).
size_t jointSize(const b2Joint* joint) {
    switch (joint->GetType()) {
        case e_revoluteJoint: return sizeof(b2RevoluteJoint);
        case e_weldJoint: return sizeof(b2WeldJoint);
        case e_wheelJoint: return sizeof(b2WheelJoint);
        case e_prismaticJoint: return sizeof(b2PrismaticJoint);
        case e_distanceJoint: return sizeof(b2DistanceJoint);
        default: return sizeof(b2PrismaticJoint);
    }
}
}  // namespace

const Prefetch::LibraryCode& GameEnginePhysicWorld::stepCode() {
    // What a step of a riding bike runs in Box2D, by exported symbol name:
    // the broad phase and tree, the contacts, the island solver and the
    // joints the bikes are made of.
    static const Prefetch::LibraryCode code{
        "_ZN12b2BroadPhase10BufferMoveEi",  // b2BroadPhase::BufferMove
        "_ZN12b2BroadPhase9MoveProxyEiRK6b2AABBRK6b2Vec2",  // b2BroadPhase::MoveProxy
        "_ZN12b2BroadPhase13QueryCallbackEi",  // b2BroadPhase::QueryCallback
        "_ZNK13b2CircleShape11ComputeAABBEP6b2AABBRK11b2Transformi",  // b2CircleShape::ComputeAABB
        "_Z22b2CollideEdgeAndCircleP10b2ManifoldPK11b2EdgeShapeRK11b2TransformPK13b2CircleShapeS6_",  // b2CollideEdgeAndCircle
        "_ZN15b2WorldManifold10InitializeEPK10b2ManifoldRK11b2TransformfS5_f",  // b2WorldManifold::Initialize
        "_ZN13b2DynamicTree12AllocateNodeEv",  // b2DynamicTree::AllocateNode
        "_ZN13b2DynamicTree8FreeNodeEi",  // b2DynamicTree::FreeNode
        "_ZN13b2DynamicTree7BalanceEi",  // b2DynamicTree::Balance
        "_ZN13b2DynamicTree10InsertLeafEi",  // b2DynamicTree::InsertLeaf
        "_ZN13b2DynamicTree10RemoveLeafEi",  // b2DynamicTree::RemoveLeaf
        "_ZN13b2DynamicTree9MoveProxyEiRK6b2AABBRK6b2Vec2",  // b2DynamicTree::MoveProxy
        "_ZNK14b2PolygonShape11ComputeAABBEP6b2AABBRK11b2Transformi",  // b2PolygonShape::ComputeAABB
        "_ZNK7b2Mat337Solve33ERK6b2Vec3",  // b2Mat33::Solve33
        "_ZNK7b2Mat3315GetSymInverse33EPS_",  // b2Mat33::GetSymInverse33
        "_ZN16b2StackAllocator8AllocateEi",  // b2StackAllocator::Allocate
        "_ZN16b2StackAllocator4FreeEPv",  // b2StackAllocator::Free
        "_ZN7b2Timer5ResetEv",  // b2Timer::Reset
        "_ZN7b2TimerC2Ev",  // b2Timer::b2Timer
        "_ZNK7b2Timer15GetMillisecondsEv",  // b2Timer::GetMilliseconds
        "_ZNK6b2Body13ShouldCollideEPKS_",  // b2Body::ShouldCollide
        "_ZN6b2Body19SynchronizeFixturesEv",  // b2Body::SynchronizeFixtures
        "_ZN9b2Contact6UpdateEP17b2ContactListener",  // b2Contact::Update
        "_ZN16b2ContactManager7CollideEv",  // b2ContactManager::Collide
        "_ZN16b2ContactManager7AddPairEPvS0_",  // b2ContactManager::AddPair
        "_ZN16b2ContactManager15FindNewContactsEv",  // b2ContactManager::FindNewContacts
        "_ZN12b2BroadPhase11UpdatePairsI16b2ContactManagerEEvPT_",  // void b2BroadPhase::UpdatePairs<b2ContactManager>
        "_ZN9b2Fixture11SynchronizeEP12b2BroadPhaseRK11b2TransformS4_",  // b2Fixture::Synchronize
        "_ZN15b2RevoluteJoint24SolveVelocityConstraintsERK12b2SolverData",  // b2RevoluteJoint::SolveVelocityConstraints
        "_ZN15b2RevoluteJoint23InitVelocityConstraintsERK12b2SolverData",  // b2RevoluteJoint::InitVelocityConstraints
        "_ZN15b2RevoluteJoint24SolvePositionConstraintsERK12b2SolverData",  // b2RevoluteJoint::SolvePositionConstraints
        "_ZN11b2WeldJoint24SolveVelocityConstraintsERK12b2SolverData",  // b2WeldJoint::SolveVelocityConstraints
        "_ZN11b2WeldJoint23InitVelocityConstraintsERK12b2SolverData",  // b2WeldJoint::InitVelocityConstraints
        "_ZN11b2WeldJoint24SolvePositionConstraintsERK12b2SolverData",  // b2WeldJoint::SolvePositionConstraints
        "_ZN12b2WheelJoint24SolveVelocityConstraintsERK12b2SolverData",  // b2WheelJoint::SolveVelocityConstraints
        "_ZN12b2WheelJoint23InitVelocityConstraintsERK12b2SolverData",  // b2WheelJoint::InitVelocityConstraints
        "_ZN12b2WheelJoint24SolvePositionConstraintsERK12b2SolverData",  // b2WheelJoint::SolvePositionConstraints
        "_ZNK12b2WheelJoint19GetJointTranslationEv",  // b2WheelJoint::GetJointTranslation
        "_ZN12b2WheelJoint11EnableMotorEb",  // b2WheelJoint::EnableMotor
        "_ZN12b2WheelJoint13SetMotorSpeedEf",  // b2WheelJoint::SetMotorSpeed
        "_ZN12b2WheelJoint17SetMaxMotorTorqueEf",  // b2WheelJoint::SetMaxMotorTorque
        "_ZN7b2World5SolveERK10b2TimeStep",  // b2World::Solve
        "_ZN7b2World11ClearForcesEv",  // b2World::ClearForces
        "_ZN7b2World4StepEfii",  // b2World::Step
        "_ZN15b2ContactFilter13ShouldCollideEP9b2FixtureS1_",  // b2ContactFilter::ShouldCollide
        "_ZN16b2PrismaticJoint23InitVelocityConstraintsERK12b2SolverData",  // b2PrismaticJoint::InitVelocityConstraints
        "_ZN16b2PrismaticJoint24SolveVelocityConstraintsERK12b2SolverData",  // b2PrismaticJoint::SolveVelocityConstraints
        "_ZN16b2PrismaticJoint24SolvePositionConstraintsERK12b2SolverData",  // b2PrismaticJoint::SolvePositionConstraints
    };
    return code;
}

VM_TICK_CODE void GameEnginePhysicWorld::prefetchStepCode() { stepCode().issue(); }

VM_TICK_CODE void GameEnginePhysicWorld::collectStepData(Prefetch::LineList& lines) const {
    if (!_world) return;
    lines.addObject(&_world->GetContactManager());
    const b2BroadPhase& broadPhase = _world->GetContactManager().m_broadPhase;
    // Sleeping, disabled and static bodies wait out the step; a moving one is
    // read and written with its fixtures, their shapes, broad-phase proxies
    // and tree leaves, and its joints (each listed by its first body).
    for (const b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_staticBody || !b->IsAwake() || !b->IsEnabled()) continue;
        lines.addObject(b);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            lines.addObject(f);
            const b2Shape* shape = f->GetShape();
            lines.add(shape, shape->GetType() == b2Shape::e_polygon ? sizeof(b2PolygonShape) : sizeof(b2CircleShape));
            const auto* proxy = reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(0));
            lines.addObject(proxy);
            if (proxy->proxyId != b2BroadPhase::e_nullProxy)
                lines.add(&broadPhase.GetFatAABB(proxy->proxyId), sizeof(b2TreeNode));
        }
        for (const b2JointEdge* e = b->GetJointList(); e; e = e->next)
            if (e->joint->GetBodyA() == b) lines.add(e->joint, jointSize(e->joint));
    }
    for (const b2Contact* c = _world->GetContactList(); c; c = c->GetNext()) lines.addObject(c);
}

VM_TICK_CODE void GameEnginePhysicWorld::tick(double dt) {
    for (int i = 0; i < _stepsPerTick; ++i) {
        _world->Step(static_cast<float>(dt / _stepsPerTick), _velocityIterations, _positionIterations);
        drainPending();
    }
    syncSprites();
}

VM_TICK_CODE void GameEnginePhysicWorld::syncSprites() {
    BusyScope busy(this);
    for (b2Body* b = _world->GetBodyList(); b; b = b->GetNext()) {
        GameEnginePhysicObject* o = objectForBody(b);
        // A body its object gave up waits for destruction: it moves nothing.
        if (!o || o->body() != b) continue;
        CCSprite* sprite = o->sprite();
        if (!sprite || !o->enableSpriteUpdate()) continue;
        const b2Vec2& p = b->GetPosition();
        const CGPoint position{double(p.x) * 8.0, double(p.y) * 8.0};
        const bool rotated = o->enableSpriteRotation();
        const float rotation = rotated ? o->spriteRotationOffset() + b->GetAngle() * -kRadToDeg : 0.0f;
        // The sprite of a sleeping or static body that is still where the
        // body puts it needs nothing set. Other code may have moved or turned
        // it since the last tick: then it is placed again like any other.
        if (!b->IsAwake() && !o->reactOnPositionChange() && sprite->position() == position &&
            (!rotated || (sprite->rotationX() == rotation && sprite->rotationY() == rotation)))
            continue;
        sprite->setPosition(position);
        if (o->reactOnPositionChange()) o->changedPosition();
        if (rotated) sprite->setRotation(rotation);
    }
}

// --- contact dispatch ---

VM_TICK_CODE void GameEnginePhysicWorld::BeginContact(b2Contact* contact) { dispatch(contact, true); }
VM_TICK_CODE void GameEnginePhysicWorld::EndContact(b2Contact* contact) { dispatch(contact, false); }
VM_TICK_CODE void GameEnginePhysicWorld::PostSolve(b2Contact*, const b2ContactImpulse*) {}

VM_TICK_CODE void GameEnginePhysicWorld::dispatch(b2Contact* contact, bool begin) {
    b2Body* bodyA = contact->GetFixtureA()->GetBody();
    b2Body* bodyB = contact->GetFixtureB()->GetBody();
    // A body its object gave up (its destruction waits for the end of the
    // step) still reports the contacts it ends, never new ones.
    auto objectOf = [begin](b2Body* b) {
        GameEnginePhysicObject* o = objectForBody(b);
        return o && (!begin || o->body() == b) ? o : nullptr;
    };
    // Ends reported while a body or fixture is destroyed outside a step may
    // come from the teardown of an owner: a delegate that is itself being
    // destroyed (no owner holds it any more) cannot be called.
    const bool teardown = !begin && !_world->IsLocked();
    // User data is read again before each side: a handler that lets an object
    // go clears its body's user data, so the other side then hears null.
    auto serve = [&](GameEnginePhysicObject* self, GameEnginePhysicObject* other) {
        if (!self) return;
        if (teardown && self->delegateIsBeingDestroyed()) return;
        if (!self->callExtendedCollisionSelector()) {
            if (begin) self->collidesWith(other, contact);
            else self->endCollidesWith(other, contact);
        } else if (begin) {
            self->extendedCollidesWith(other, contact);
        } else {
            self->extendedEndCollidesWith(other, contact);
        }
    };
    serve(objectOf(bodyA), objectOf(bodyB));
    serve(objectOf(bodyB), objectOf(bodyA));
}

// --- ray casts ---

void GameEnginePhysicWorld::raycastFrom(const CGPoint& from, const CGPoint& to,
                                        GameEnginePhysicRaycastCallbackDelegate* delegate) {
    _raycastDelegate = delegate;
    const b2Vec2 a = GameEnginePhysic::toMeters(from), b = GameEnginePhysic::toMeters(to);
    // Box2D wants a ray of some length.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    if ((b - a).LengthSquared() <= 0.0f) return;
    _world->RayCast(_raycastCallback.get(), a, b);
}

float GameEnginePhysicWorld::raycastCallbackInternal(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                                     float fraction) {
    if (!_raycastDelegate) return -1;
    return _raycastDelegate->raycastCallback(fixture, GameEnginePhysic::toPoints(point), normal, fraction);
}

float GameEnginePhysicWorld::getEdgeAngleForRaycastedFixture(b2Fixture* fixture, const b2Vec2& normal) const {
    float angle;
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_edge) {
        const auto* e = static_cast<const b2EdgeShape*>(shape);
        angle = std::atan2(e->m_vertex2.y - e->m_vertex1.y, e->m_vertex2.x - e->m_vertex1.x) * kRadToDeg;
    } else if (shape->GetType() == b2Shape::e_polygon && static_cast<const b2PolygonShape*>(shape)->m_count == 2) {
        const auto* p = static_cast<const b2PolygonShape*>(shape);
        angle = std::atan2(p->m_vertices[1].y - p->m_vertices[0].y, p->m_vertices[1].x - p->m_vertices[0].x) *
                kRadToDeg;
    } else {
        angle = std::atan2(normal.y, normal.x) * kRadToDeg + (-90.0f);
    }
    angle += fixture->GetBody()->GetAngle() * kRadToDeg;
    return GameEngineMath::Instance()->normalizeAngleToNodeFormat(angle);
}

// --- creation and destruction ---

bool GameEnginePhysicWorld::isLocked() const { return !_world || _world->IsLocked() || _busy > 0; }

void GameEnginePhysicWorld::performWhenUnlocked(std::function<void()> fn) {
    if (!fn) return;
    if (!isLocked()) {
        fn();
        return;
    }
    Pending p;
    p.kind = Pending::Call;
    p.call = std::move(fn);
    queue(std::move(p));
}

b2Body* GameEnginePhysicWorld::createBody(const b2BodyDef& def) {
    if (!_world || _world->IsLocked()) return nullptr;
    return _world->CreateBody(&def);
}

b2Joint* GameEnginePhysicWorld::createJoint(const b2JointDef& def) {
    if (!_world || _world->IsLocked() || !def.bodyA || !def.bodyB || def.bodyA == def.bodyB) return nullptr;
    return _world->CreateJoint(&def);
}

b2Fixture* GameEnginePhysicWorld::createFixture(b2Body* body, const b2FixtureDef& def) {
    if (!_world || _world->IsLocked() || !body || !def.shape) return nullptr;
    return body->CreateFixture(&def);
}

void GameEnginePhysicWorld::destroyBody(b2Body* body) {
    if (!body || !_world) return;
    if (isLocked()) {
        Pending p;
        p.kind = Pending::Body;
        p.body = body;
        queue(std::move(p));
        return;
    }
    destroyBodyNow(body);
}

void GameEnginePhysicWorld::destroyFixture(b2Fixture* fixture) {
    if (!fixture || !_world) return;
    if (isLocked()) {
        Pending p;
        p.kind = Pending::Fixture;
        p.fixture = fixture;
        p.body = fixture->GetBody();
        queue(std::move(p));
        return;
    }
    for (auto& p : _pending)
        if (p.kind == Pending::Fixture && p.fixture == fixture) p.kind = Pending::None;
    BusyScope busy(this);
    b2Body* body = fixture->GetBody();
    if (GameEnginePhysicObject* o = objectForBody(body)) o->fixtureWasDestroyed(fixture);
    body->DestroyFixture(fixture);
}

void GameEnginePhysicWorld::destroyJoint(b2Joint* joint) {
    if (!joint || !_world) return;
    if (isLocked()) {
        Pending p;
        p.kind = Pending::Joint;
        p.joint = joint;
        queue(std::move(p));
        return;
    }
    destroyJointNow(joint);
}

void GameEnginePhysicWorld::destroyJointNow(b2Joint* joint) {
    BusyScope busy(this);
    destroyGearsUsing(joint);
    jointGoodbye(joint);
    _world->DestroyJoint(joint);
}

void GameEnginePhysicWorld::destroyBodyNow(b2Body* body) {
    for (auto& p : _pending)
        if (p.kind == Pending::Body && p.body == body) p.kind = Pending::None;
    BusyScope busy(this);
    destroyGearsUsingBody(body);
    // The owner hears the contacts Box2D ends with the body and is told
    // afterwards that the body is gone, unless a handler let it go meanwhile.
    _dyingBodyOwner = objectForBody(body);
    _world->DestroyBody(body);
    GameEnginePhysicObject* owner = _dyingBodyOwner;
    _dyingBodyOwner = nullptr;
    if (owner) owner->bodyWasDestroyed(body);
}

void GameEnginePhysicWorld::objectGone(GameEnginePhysicObject* object) {
    if (_dyingBodyOwner == object) _dyingBodyOwner = nullptr;
}

// A gear joint keeps pointers to the two joints it couples and to their
// bodies, but Box2D does not destroy it with them: it goes first.
void GameEnginePhysicWorld::destroyGearsUsing(b2Joint* joint) {
    const b2JointType t = joint->GetType();
    if (t != e_revoluteJoint && t != e_prismaticJoint) return;
    for (bool again = true; again;) {
        again = false;
        for (b2Joint* j = _world->GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_gearJoint) continue;
            auto* g = static_cast<b2GearJoint*>(j);
            if (g->GetJoint1() == joint || g->GetJoint2() == joint) {
                jointGoodbye(g);
                _world->DestroyJoint(g);
                again = true;
                break;
            }
        }
    }
}

void GameEnginePhysicWorld::destroyGearsUsingBody(b2Body* body) {
    for (bool again = true; again;) {
        again = false;
        for (b2Joint* j = _world->GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_gearJoint) continue;
            auto* g = static_cast<b2GearJoint*>(j);
            b2Joint* j1 = g->GetJoint1();
            b2Joint* j2 = g->GetJoint2();
            if (j1->GetBodyA() == body || j1->GetBodyB() == body || j2->GetBodyA() == body ||
                j2->GetBodyB() == body) {
                jointGoodbye(g);
                _world->DestroyJoint(g);
                again = true;
                break;
            }
        }
    }
}

void GameEnginePhysicWorld::jointGoodbye(b2Joint* joint) {
    GameEnginePhysicJointRef::jointDestroyed(joint);
    for (auto& p : _pending)
        if (p.kind == Pending::Joint && p.joint == joint) p.kind = Pending::None;
}

void GameEnginePhysicWorld::fixtureGoodbye(b2Fixture* fixture) {
    for (auto& p : _pending)
        if (p.kind == Pending::Fixture && p.fixture == fixture) p.kind = Pending::None;
    if (GameEnginePhysicObject* o = objectForBody(fixture->GetBody())) o->fixtureWasDestroyed(fixture);
}

void GameEnginePhysicWorld::queue(Pending p) {
    for (const auto& q : _pending) {
        if (q.kind != p.kind) continue;
        if ((p.kind == Pending::Body && q.body == p.body) || (p.kind == Pending::Fixture && q.fixture == p.fixture) ||
            (p.kind == Pending::Joint && q.joint == p.joint))
            return;
    }
    _pending.push_back(std::move(p));
}

size_t GameEnginePhysicWorld::pendingCount() const {
    size_t n = 0;
    for (const auto& p : _pending)
        if (p.kind != Pending::None) ++n;
    return n;
}

VM_TICK_CODE void GameEnginePhysicWorld::drainPending() {
    // Requests queued while the queue is worked off join its end.
    if (_draining || _pending.empty() || !_world) return;
    _draining = true;
    for (size_t i = 0; i < _pending.size() && _world; ++i) {
        Pending p = std::move(_pending[i]);
        _pending[i].kind = Pending::None;
        switch (p.kind) {
            case Pending::Body: destroyBodyNow(p.body); break;
            case Pending::Fixture: destroyFixture(p.fixture); break;
            case Pending::Joint: destroyJointNow(p.joint); break;
            case Pending::Call: p.call(); break;
            case Pending::None: break;
        }
    }
    _pending.clear();
    _draining = false;
}
