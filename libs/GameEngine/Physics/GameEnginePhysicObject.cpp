/*
 * Wraps one Box2D body for a game object. Factories create the body in a GameEnginePhysicWorld,
 * adders attach fixtures, and the body's user data is set to this object so the world can find it
 * for contacts and sprite syncing. Contact and position callbacks go to whichever delegate
 * interfaces the delegate object implements, and those are looked up once per delegate class.
 * Calls made while the world steps are either re-run later through performWhenUnlocked or left to
 * the world's destroy calls. A body being destroyed stays in _tornBody until the world reports it
 * gone, so contact-end callbacks Box2D sends meanwhile still reach this object.
 */
#include "GameEnginePhysicObject.h"
#include "Prefetch.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "GameEngineMath.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "GameEnginePhysicShapeDefinition.h"
#include "GameEnginePhysicShapeDefinitionShape.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicShapeValidator.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineTriangulator.h"
#include "Log.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// Counts live objects across threads; it is read only by liveCount and dumpStatistics.
std::atomic<int> gLiveCount{0};

// Every fixture starts in category 1 and collides with all 16 categories; only the group varies.
// In Box2D, fixtures sharing a negative group never collide and fixtures sharing a positive group
// always do.
b2Filter filterWithGroup(int group) {
    b2Filter f;
    f.categoryBits = 1;
    f.maskBits = 0xFFFF;
    f.groupIndex = static_cast<int16>(group);
    return f;
}
}  // namespace

// --- creation and lifetime ---

Ref<GameEnginePhysicObject> GameEnginePhysicObject::objectWithDelegate(Object* delegate) {
    return makeRef<GameEnginePhysicObject>(delegate);
}

Ref<GameEnginePhysicObject> GameEnginePhysicObject::objectWithDelegate(Object* delegate, GameEnginePhysicWorld* world,
                                                                       b2Body* body) {
    return makeRef<GameEnginePhysicObject>(delegate, world, body);
}

// The other constructor delegates here, so gLiveCount goes up exactly once per object and down
// once in the destructor.
GameEnginePhysicObject::GameEnginePhysicObject(Object* delegate) {
    setDelegate(delegate);
    ++gLiveCount;
}

GameEnginePhysicObject::GameEnginePhysicObject(Object* delegate, GameEnginePhysicWorld* world, b2Body* body)
    : GameEnginePhysicObject(delegate) {
    // The world is set before setBody, which writes this object into the body's user data.
    setWorld(world);
    setBody(body);
}

GameEnginePhysicObject::~GameEnginePhysicObject() {
    // The delegate hears the contacts the body ends while it goes (unless the
    // delegate is itself being destroyed, see the world's dispatch), and the
    // other side hears this object.
    removeSpriteAndBody();
    // A body whose destruction waits for the end of the world's step can no
    // longer lead to this object.
    if (_tornBody) {
        if (_tornBody->GetUserData().pointer == reinterpret_cast<uintptr_t>(this)) _tornBody->GetUserData().pointer = 0;
        _tornBody = nullptr;
    }
    // The world is told only after both _body and _tornBody have stopped pointing here.
    if (GameEnginePhysicWorld* w = world()) w->objectGone(this);
    --gLiveCount;
}

// The sprite is removed first; the body then goes through destroyBody, which may only queue its
// destruction.
void GameEnginePhysicObject::removeSpriteAndBody() {
    if (_sprite) {
        _sprite->removeFromParentAndCleanup(true);
        _sprite = nullptr;
    }
    destroyBody();
}

namespace {

// Which delegate interfaces a class implements, as offsets from its Object
// part. They are the same for every object of one class, so the five casts
// are made once per class rather than once per physic object (a bridge makes
// dozens of objects with the same delegate in the frame it comes into view).
struct DelegateCasts {
    // Cache key: the delegate's dynamic type.
    const std::type_info* type = nullptr;
    // Byte offset from the Object pointer to each interface. One offset serves every object of a
    // class because complete objects of one dynamic type share one layout.
    std::ptrdiff_t offset[5] = {};
    bool has[5] = {};
};

// Performs the one real dynamic_cast for slot i and records whether it succeeded and where the
// interface lies relative to d.
template <class I>
void noteCast(Object* d, DelegateCasts& c, int i) {
    I* cast = dynamic_cast<I*>(d);
    c.has[i] = cast != nullptr;
    c.offset[i] = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(d) : 0;
}

// Rebuilds the interface pointer from the stored offset. Slot numbers must match those in
// delegateCastsFor: 0 collision, 1 end collision, 2 extended, 3 extended end, 4 position.
template <class I>
I* castAt(Object* d, const DelegateCasts& c, int i) {
    return c.has[i] ? reinterpret_cast<I*>(reinterpret_cast<char*>(d) + c.offset[i]) : nullptr;
}

// Looks the class up in a per-thread cache of 16 entries and fills a slot on a miss. Slots are
// reused round-robin, so a seventeenth class overwrites the oldest entry, which is recomputed if
// that class comes back. The returned reference points into the cache, so callers must copy from
// it at once, as setDelegate does.
const DelegateCasts& delegateCastsFor(Object* d) {
    constexpr size_t kClasses = 16;
    thread_local DelegateCasts known[kClasses];
    thread_local size_t next = 0;
    const std::type_info& type = typeid(*d);
    for (const DelegateCasts& c : known)
        if (c.type == &type) return c;
    DelegateCasts& c = known[next];
    next = (next + 1) % kClasses;
    c.type = &type;
    noteCast<GameEnginePhysicCollisionDelegate>(d, c, 0);
    noteCast<GameEnginePhysicEndCollisionDelegate>(d, c, 1);
    noteCast<GameEnginePhysicExtendedCollisionDelegate>(d, c, 2);
    noteCast<GameEnginePhysicExtendedEndCollisionDelegate>(d, c, 3);
    noteCast<GameEnginePhysicPositionDelegate>(d, c, 4);
    return c;
}

}  // namespace

// A null delegate clears all five interface pointers, which turns every callback forwarder below
// into a no-op.
void GameEnginePhysicObject::setDelegate(Object* delegate) {
    _delegate = delegate;
    if (!delegate) {
        _collisionDelegate = nullptr;
        _endCollisionDelegate = nullptr;
        _extendedCollisionDelegate = nullptr;
        _extendedEndCollisionDelegate = nullptr;
        _positionDelegate = nullptr;
        return;
    }
    const DelegateCasts& c = delegateCastsFor(delegate);
    _collisionDelegate = castAt<GameEnginePhysicCollisionDelegate>(delegate, c, 0);
    _endCollisionDelegate = castAt<GameEnginePhysicEndCollisionDelegate>(delegate, c, 1);
    _extendedCollisionDelegate = castAt<GameEnginePhysicExtendedCollisionDelegate>(delegate, c, 2);
    _extendedEndCollisionDelegate = castAt<GameEnginePhysicExtendedEndCollisionDelegate>(delegate, c, 3);
    _positionDelegate = castAt<GameEnginePhysicPositionDelegate>(delegate, c, 4);
}

// Clears _body at once, so every later call sees no body, then hands the body to the world to
// destroy.
void GameEnginePhysicObject::destroyBody() {
    if (!_body) return;
    b2Body* body = _body;
    _body = nullptr;
    _lastAddedFixture = nullptr;
    GameEnginePhysicWorld* w = world();
    if (!w) return;  // the body went with its world
    // The object no longer has the body, but stays its user data until the
    // world has destroyed it (now, or after the step while the world steps):
    // the contacts Box2D ends with it still reach the delegate.
    if (_tornBody && _tornBody->GetUserData().pointer == reinterpret_cast<uintptr_t>(this))
        _tornBody->GetUserData().pointer = 0;
    // Only one torn body is remembered, so an earlier one still marked with this object was
    // unmarked just above.
    _tornBody = body;
    w->destroyBody(body);
}

// Counts objects that are constructed and not yet destroyed, whether or not they hold a body.
int GameEnginePhysicObject::liveCount() { return gLiveCount.load(); }

void GameEnginePhysicObject::dumpStatistics() {
    VMLog("GameEnginePhysicObject: Active physic objects %d", liveCount());
}

// Clears whichever of _body and _tornBody refers to a body that has been destroyed, so neither is
// left dangling.
void GameEnginePhysicObject::bodyWasDestroyed(b2Body* body) {
    if (_body == body) {
        _body = nullptr;
        _lastAddedFixture = nullptr;
    }
    if (_tornBody == body) _tornBody = nullptr;
}

// Keeps _lastAddedFixture from pointing at a fixture the world has destroyed.
void GameEnginePhysicObject::fixtureWasDestroyed(b2Fixture* fixture) {
    if (_lastAddedFixture == fixture) _lastAddedFixture = nullptr;
}

GameEnginePhysicWorld* GameEnginePhysicObject::world() const { return _world.get(); }
void GameEnginePhysicObject::setWorld(GameEnginePhysicWorld* world) { _world = world; }

// Null when this object has no world or its world has no Box2D world.
b2World* GameEnginePhysicObject::box2dWorld() const {
    GameEnginePhysicWorld* w = world();
    return w ? w->world() : nullptr;
}

// The previous body is unmarked only if it still names this object, so a body another object has
// since claimed keeps that object's mark.
void GameEnginePhysicObject::setBody(b2Body* body) {
    if (_body && _body != body && _body->GetUserData().pointer == reinterpret_cast<uintptr_t>(this))
        _body->GetUserData().pointer = 0;
    _body = body;
    if (_body) _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

// --- body factories ---

bool GameEnginePhysicObject::prepareBody(GameEnginePhysicWorld* world, const CGPoint& position, b2BodyType type) {
    // Nothing is destroyed or changed when the world cannot create bodies.
    if (!world || !world->world()) return false;
    // A second factory replaces the first body instead of losing it.
    destroyBody();
    setWorld(world);
    b2BodyDef def;
    def.type = type;
    def.position = GameEnginePhysic::toMeters(position);
    // At this point the earlier body is already gone, so a refused position leaves the object with
    // no body.
    if (!GameEnginePhysicShapeValidator::isFinite(def.position)) {
        VMLog("GameEnginePhysicObject: Refusing a body at a non-finite position");
        return false;
    }
    _body = world->createBody(def);
    return _body != nullptr;
}

// While the world is locked mid-step, this queues the same factory call for when it unlocks and
// returns true now. The captured Ref keeps this object alive until then, and [=] copies every
// argument, including those passed by reference.
#define VM_DEFER_WHILE_LOCKED(world, call)                                                  \
    do {                                                                                    \
        if ((world) && (world)->isLocked()) {                                               \
            Ref<GameEnginePhysicObject> self(this);                                         \
            (world)->performWhenUnlocked([=, this] { (void)self; call; });                  \
            return true;                                                                    \
        }                                                                                   \
    } while (0)

bool GameEnginePhysicObject::createCircleBody(GameEnginePhysicWorld* world, const CGPoint& position, float radius,
                                              float density, float friction, float restitution, bool isStatic,
                                              bool isSensor, int group) {
    // Density is checked before any deferral, so a bad value fails immediately instead of after
    // the step.
    if (!GameEnginePhysicShapeValidator::checkDensity(density)) {
        VMLog("GameEnginePhysicObject: Refusing density %g", double(density));
        return false;
    }
    VM_DEFER_WHILE_LOCKED(world, createCircleBody(world, position, radius, density, friction, restitution, isStatic,
                                                  isSensor, group));
    if (!prepareBody(world, position, isStatic ? b2_staticBody : b2_dynamicBody)) return false;
    // prepareBody does not mark the body, so each factory stamps it with this object here.
    _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    b2CircleShape shape;
    // The radius is given in points and divided by _ptmRatio.
    shape.m_radius = radius / _ptmRatio;
    const char* why = nullptr;
    if (!GameEnginePhysicShapeValidator::checkCircle(shape.m_p, shape.m_radius, &why)) {
        VMLog("GameEnginePhysicObject: Ignoring invalid circle (%s)", why);
        // An invalid circle still leaves a marked body without fixtures and reports success.
        return true;
    }
    _lastAddedFixture = addFixture(shape, density, friction, restitution, isSensor, group, 0);
    return true;
}

bool GameEnginePhysicObject::createBoxBody(GameEnginePhysicWorld* world, const CGPoint& position, float width,
                                           float height, float density, float friction, float restitution,
                                           bool isStatic, bool isSensor, int group) {
    if (!GameEnginePhysicShapeValidator::checkDensity(density)) {
        VMLog("GameEnginePhysicObject: Refusing density %g", double(density));
        return false;
    }
    VM_DEFER_WHILE_LOCKED(world, createBoxBody(world, position, width, height, density, friction, restitution,
                                               isStatic, isSensor, group));
    if (!prepareBody(world, position, isStatic ? b2_staticBody : b2_dynamicBody)) return false;
    _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    b2PolygonShape shape;
    // This uses a fixed 0.125, not _ptmRatio, and SetAsBox takes half extents: width 16 gives a
    // half-width of 2, so the box is 4 wide in Box2D units.
    shape.SetAsBox(width * 0.125f, height * 0.125f);
    const char* why = nullptr;
    if (!GameEnginePhysicShapeValidator::checkBox(width * 0.125f, height * 0.125f, &why)) {
        VMLog("GameEnginePhysicObject: Ignoring invalid polygon (%s)", why);
        return true;
    }
    _lastAddedFixture = addFixture(shape, density, friction, restitution, isSensor, group, 0);
    return true;
}

// Raw bodies are static with no fixtures; fixtures are added later through the adders.
bool GameEnginePhysicObject::createRawBodyInWorld(GameEnginePhysicWorld* world, const CGPoint& position) {
    VM_DEFER_WHILE_LOCKED(world, createRawBodyInWorld(world, position));
    if (!prepareBody(world, position, b2_staticBody)) return false;
    _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return true;
}

bool GameEnginePhysicObject::createDynamicBodyInWorld(GameEnginePhysicWorld* world, const CGPoint& position) {
    VM_DEFER_WHILE_LOCKED(world, createDynamicBodyInWorld(world, position));
    if (!prepareBody(world, position, b2_dynamicBody)) return false;
    _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return true;
}

bool GameEnginePhysicObject::createFromDefintion(GameEnginePhysicShapeDefinitionStorage* storage,
                                                 const std::string& name, GameEnginePhysicWorld* world,
                                                 const CGPoint& position, const CGPoint& offset, const CGPoint& scale,
                                                 float density, float friction, float restitution, bool isStatic,
                                                 bool isSensor, int fixtureTag) {
    if (!GameEnginePhysicShapeValidator::checkDensity(density)) {
        VMLog("GameEnginePhysicObject: Refusing density %g", double(density));
        return false;
    }
    VM_DEFER_WHILE_LOCKED(world, createFromDefintion(storage, name, world, position, offset, scale, density, friction,
                                                     restitution, isStatic, isSensor, fixtureTag));
    if (!prepareBody(world, position, isStatic ? b2_staticBody : b2_dynamicBody)) return false;
    // The body is this object's from the start: one whose shape is missing
    // stays without fixtures, and the world must still find its object (the
    // sprite sync, contacts) from it.
    _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    GameEnginePhysicShapeDefinition* def = storage ? storage->getPhysicShapeDefinitionFor(name) : nullptr;
    // A null storage or an unknown name returns false, but the body is already created and marked
    // by then.
    if (!def) return false;
    for (const auto& shape : def->shapes()) {
        b2Fixture* made = nullptr;
        if (shape->type() == GameEnginePhysicShapeDefinitionShape::kCircle) {
            // Circles sit at the body origin; only scale.x scales the radius, and offset is not
            // applied.
            made = addCircleAtPosition(CGPointZero, static_cast<float>(scale.x * shape->radius()), density, friction,
                                       restitution, isSensor);
        } else if (shape->type() == GameEnginePhysicShapeDefinitionShape::kPolygon) {
            const auto& pts = shape->points();
            const int n = static_cast<int>(pts.size());
            // Polygons outside 3..b2_maxPolygonVertices points are logged and skipped while the
            // remaining shapes are still added.
            if (n < 3 || n > b2_maxPolygonVertices) {
                VMLog("GameEnginePhysicObject: Ignoring polygon '%s' of %d points in '%s'", shape->name().c_str(), n,
                      name.c_str());
                continue;
            }
            const bool inv = GameEngineTriangulator::isWindingInverted(pts.data(), n);
            // An inverted winding and a negative scale on either axis each flip the order once, so
            // keep is the XOR of the three. For example, inverted points with scale (-1, 1) give
            // keep false and are read back to front.
            const bool keep = inv ^ (scale.x < 0) ^ (scale.y < 0);
            b2Vec2 v[b2_maxPolygonVertices];
            for (int j = 0; j < n; ++j) {
                const CGPoint& p = pts[keep ? j : n - 1 - j];
                // Each point is offset, then scaled by 0.125, then by scale: p (8, 0) with offset
                // (8, 0) and scale (1, 1) becomes (2, 0).
                v[j] = b2Vec2(static_cast<float>(scale.x * ((offset.x + p.x) * 0.125)),
                              static_cast<float>(scale.y * ((offset.y + p.y) * 0.125)));
            }
            made = addPolygon(v, n, density, friction, restitution, isSensor);
        } else {
            continue;
        }
        // Tags the fixture just added: the shape's own tag wins, and the call's fixtureTag applies
        // when that tag is 0. The conversion through intptr_t matches the one the contact lookups
        // use, so negative tags compare equal.
        if (made && _lastAddedFixture)
            _lastAddedFixture->GetUserData().pointer =
                static_cast<uintptr_t>(static_cast<intptr_t>(shape->fixtureTag() != 0 ? shape->fixtureTag() : fixtureTag));
    }
    // True even when every shape was skipped.
    return true;
}

// --- fixture adders ---

b2Fixture* GameEnginePhysicObject::addFixture(const b2Shape& shape, float density, float friction, float restitution,
                                              bool isSensor, int group, uintptr_t userData) {
    // Every adder ends here, and these checks catch density, friction and restitution values the
    // adders pass through unchecked.
    GameEnginePhysicWorld* w = world();
    if (!w || !_body) return nullptr;
    if (!GameEnginePhysicShapeValidator::checkDensity(density)) {
        VMLog("GameEnginePhysicObject: Refusing density %g", double(density));
        return nullptr;
    }
    if (!std::isfinite(friction) || !std::isfinite(restitution)) {
        VMLog("GameEnginePhysicObject: Refusing non-finite friction or restitution");
        return nullptr;
    }
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    def.isSensor = isSensor;
    def.filter = filterWithGroup(group);
    def.userData.pointer = userData;
    if (w->isLocked()) {
        // Made right after the sub-step; the caller gets no fixture now.
        Ref<GameEnginePhysicObject> self(this);
        // later takes the shape by its concrete type, so the deferred lambda holds a full copy
        // instead of a reference to the caller's local shape. Chains are not copied and are
        // dropped with a log.
        auto later = [&](auto copy) {
            w->performWhenUnlocked([self, copy, density, friction, restitution, isSensor, group, userData] {
                self->addFixture(copy, density, friction, restitution, isSensor, group, userData);
            });
        };
        switch (shape.GetType()) {
            case b2Shape::e_circle: later(static_cast<const b2CircleShape&>(shape)); break;
            case b2Shape::e_polygon: later(static_cast<const b2PolygonShape&>(shape)); break;
            case b2Shape::e_edge: later(static_cast<const b2EdgeShape&>(shape)); break;
            default: VMLog("GameEnginePhysicObject: Cannot add a chain while the world steps"); break;
        }
        return nullptr;
    }
    b2Fixture* f = w->createFixture(_body, def);
    // Only a fixture that was actually created becomes _lastAddedFixture, which addEdgeFrom,
    // setLastAddedFixtureUserData and createFromDefintion act on.
    if (f) _lastAddedFixture = f;
    return f;
}

b2Fixture* GameEnginePhysicObject::addCircleAtPosition(const CGPoint& position, float radius, float density,
                                                       float friction, float restitution, bool isSensor) {
    if (!world() || !box2dWorld() || !_body) return nullptr;
    b2CircleShape shape;
    shape.m_radius = radius / _ptmRatio;
    shape.m_p = GameEnginePhysic::toMeters(position);
    const char* why = nullptr;
    if (!GameEnginePhysicShapeValidator::checkCircle(shape.m_p, shape.m_radius, &why)) {
        VMLog("GameEnginePhysicObject: Ignoring invalid circle (%s)", why);
        return nullptr;
    }
    b2Fixture* f = addFixture(shape, density, friction, restitution, isSensor, 0, 0);
    // Marks the body again after adding; bodies from the factories already carry this mark.
    _body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return f;
}

b2Fixture* GameEnginePhysicObject::addPolygon(const b2Vec2* vertices, int count, float density, float friction,
                                              float restitution, bool isSensor) {
    if (!world() || !box2dWorld() || !_body) return nullptr;
    b2PolygonShape shape;
    const char* why = nullptr;
    // makePolygon validates the vertices and fills shape; a rejected set adds nothing.
    if (!GameEnginePhysicShapeValidator::makePolygon(shape, vertices, count, &why)) {
        VMLog("GameEnginePhysicObject: Ignoring invalid polygon (%s)", why);
        return nullptr;
    }
    return addFixture(shape, density, friction, restitution, isSensor, 0, 0);
}

b2Fixture* GameEnginePhysicObject::addPolygon(const b2PolygonShape& shape, float density, float friction,
                                              float restitution, bool isSensor, uintptr_t userData) {
    const char* why = nullptr;
    if (!GameEnginePhysicShapeValidator::checkPolygonShape(shape, &why)) {
        VMLog("GameEnginePhysicObject: Ignoring invalid polygon (%s)", why);
        return nullptr;
    }
    return addFixture(shape, density, friction, restitution, isSensor, 0, userData);
}

b2Fixture* GameEnginePhysicObject::addPolygonWithGroup(const b2PolygonShape& shape, float density, float friction,
                                                       float restitution, bool isSensor, int group) {
    const char* why = nullptr;
    if (!GameEnginePhysicShapeValidator::checkPolygonShape(shape, &why)) {
        VMLog("GameEnginePhysicObject: Ignoring invalid polygon (%s)", why);
        return nullptr;
    }
    return addFixture(shape, density, friction, restitution, isSensor, group, 0);
}

b2Fixture* GameEnginePhysicObject::addBoxWithWidth(float width, float height, float density, float friction,
                                                   float restitution, bool isSensor) {
    b2PolygonShape shape;
    // Unlike createBoxBody, this converts with _ptmRatio, and the values passed still act as half
    // extents.
    shape.SetAsBox(width / _ptmRatio, height / _ptmRatio);
    return addPolygon(shape, density, friction, restitution, isSensor);
}

b2Fixture* GameEnginePhysicObject::addEdgeFrom(const CGPoint& start, const CGPoint& end, bool destroyLastFixture,
                                               float density, float friction, float restitution, bool isSensor,
                                               int group) {
    if (!_body) return nullptr;
    // With destroyLastFixture, the previous fixture is removed first, so repeated calls leave one
    // segment in place of many.
    if (destroyLastFixture && _lastAddedFixture) {
        destroyFixture(_lastAddedFixture);
        _lastAddedFixture = nullptr;
    }
    // The end point is recorded even when the new edge is then rejected.
    _lastAddedEdgeEndPoint = end;
    const b2Vec2 a = GameEnginePhysic::toMeters(start), b = GameEnginePhysic::toMeters(end);
    // A zero-length or non-finite edge would give Box2D NaN normals.
    if (!GameEnginePhysicShapeValidator::checkEdge(a, b)) return nullptr;
    b2EdgeShape shape;
    shape.SetTwoSided(a, b);
    return addFixture(shape, density, friction, restitution, isSensor, group, 0);
}

void GameEnginePhysicObject::destroyFixture(b2Fixture* fixture) {
    if (!_body || !fixture) return;
    if (GameEnginePhysicWorld* w = world()) w->destroyFixture(fixture);
}

// While the world is locked, each fixture is visited once along the list because destroyFixture
// does not unlink it then. When unlocked, destroyFixture unlinks the head, so the head is taken
// until the list is empty.
void GameEnginePhysicObject::destroyAllFixtures() {
    GameEnginePhysicWorld* w = world();
    if (!_body || !w) return;
    if (w->isLocked()) {
        for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) w->destroyFixture(f);
        return;
    }
    while (b2Fixture* f = _body->GetFixtureList()) w->destroyFixture(f);
}

void GameEnginePhysicObject::setLastAddedFixtureUserData(int value) {
    // Goes through intptr_t so negative values match the contact lookups' conversion of the same
    // int.
    if (_lastAddedFixture) _lastAddedFixture->GetUserData().pointer = static_cast<uintptr_t>(static_cast<intptr_t>(value));
}

// --- fixture settings ---

void GameEnginePhysicObject::setRestitution(float restitution) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->SetRestitution(restitution);
}

// Lowers a fixture only if the result stays above remain. With by 0.2 and remain 0.2, a fixture at
// 0.5 becomes 0.3, while one at 0.35 stays put because 0.15 is not above 0.2.
void GameEnginePhysicObject::decreaseRestitutionBy(float by, float remain) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext())
        if (remain < f->GetRestitution() - by) f->SetRestitution(f->GetRestitution() - by);
}

VM_TICK_CODE void GameEnginePhysicObject::setFriction(float friction) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->SetFriction(friction);
}

void GameEnginePhysicObject::setSensor(bool sensor) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

// Only the group index changes; category and mask bits are kept.
void GameEnginePhysicObject::setGroupIndex(int groupIndex) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = static_cast<int16>(groupIndex);
        f->SetFilterData(filter);
    }
}

void GameEnginePhysicObject::setFilter(const b2Filter& filter) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
}

void GameEnginePhysicObject::setFixturesUserData(uintptr_t userData) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = userData;
}

// Density is checked once before any fixture changes, and ResetMassData is needed because Box2D's
// SetDensity does not update the body's mass.
void GameEnginePhysicObject::setDensityToFixtures(float density) {
    if (!_body) return;
    if (!GameEnginePhysicShapeValidator::checkDensity(density)) {
        VMLog("GameEnginePhysicObject: Refusing density %g", double(density));
        return;
    }
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(density);
    _body->ResetMassData();
}

// Every product is checked first, so either all fixtures are scaled or none is: factor 2 on
// densities 1 and 3 gives 2 and 6.
void GameEnginePhysicObject::multiplyFixturesDensityBy(float factor) {
    if (!_body) return;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) {
        if (!GameEnginePhysicShapeValidator::checkDensity(f->GetDensity() * factor)) {
            VMLog("GameEnginePhysicObject: Refusing density %g", double(f->GetDensity() * factor));
            return;
        }
    }
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(f->GetDensity() * factor);
    _body->ResetMassData();
}

bool GameEnginePhysicObject::hasSensorFixtures() const {
    if (!_body) return false;
    for (const b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext())
        if (f->IsSensor()) return true;
    return false;
}

// --- position and angle ---

VM_TICK_CODE CGPoint GameEnginePhysicObject::getPos() const {
    if (!_body) return CGPointZero;
    const b2Vec2& p = _body->GetPosition();
    // Body origin times 8, the inverse of the 0.125 used by setXPos and setYPos; unlike
    // getPosition, this is the origin, not the center of mass.
    return CGPoint{double(p.x) * 8.0, double(p.y) * 8.0};
}

float GameEnginePhysicObject::getPosX() const { return _body ? _body->GetPosition().x * 8.0f : 0.0f; }
float GameEnginePhysicObject::getPosY() const { return _body ? _body->GetPosition().y * 8.0f : 0.0f; }

// Center of mass in points, which differs from getPos when the fixtures lie off the origin.
VM_TICK_CODE CGPoint GameEnginePhysicObject::getPosition() const {
    if (!_body) return CGPointZero;
    return GameEnginePhysic::toPoints(_body->GetWorldCenter());
}

namespace {
bool finitePoint(const CGPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

void GameEnginePhysicObject::setPos(const CGPoint& p) {
    if (!_body || !finitePoint(p)) return;
    const b2Vec2 to = GameEnginePhysic::toMeters(p);
    // A static body already there stays as it is: moving it onto itself
    // changes nothing but costs a transform and a broad-phase check, and
    // objects such as perched birds set their sensor's place every frame.
    if (_body->GetType() == b2_staticBody && _body->GetPosition() == to) return;
    _body->SetTransform(to, _body->GetAngle());
}

void GameEnginePhysicObject::setXPos(float x) {
    if (!_body || !std::isfinite(x)) return;
    const b2Rot& q = _body->GetTransform().q;
    // Keeps y and the current angle, rebuilt from the rotation with atan2 and so within -pi..pi.
    _body->SetTransform(b2Vec2(x * 0.125f, _body->GetPosition().y), std::atan2(q.s, q.c));
}

void GameEnginePhysicObject::setYPos(float y) {
    if (!_body || !std::isfinite(y)) return;
    const b2Rot& q = _body->GetTransform().q;
    _body->SetTransform(b2Vec2(_body->GetPosition().x, y * 0.125f), std::atan2(q.s, q.c));
}

void GameEnginePhysicObject::setPos(const CGPoint& p, float angleDegrees) {
    if (!_body || !finitePoint(p) || !std::isfinite(angleDegrees)) return;
    _body->SetTransform(GameEnginePhysic::toMeters(p), angleDegrees * kDegToRad);
}

void GameEnginePhysicObject::setPosAngleR(const CGPoint& p, float angleRadians) {
    if (!_body || !finitePoint(p) || !std::isfinite(angleRadians)) return;
    _body->SetTransform(GameEnginePhysic::toMeters(p), angleRadians);
}

void GameEnginePhysicObject::moveBy(const CGPoint& delta) {
    if (!_body || !finitePoint(delta)) return;
    const b2Rot& q = _body->GetTransform().q;
    _body->SetTransform(_body->GetPosition() + GameEnginePhysic::toMeters(delta), std::atan2(q.s, q.c));
}

void GameEnginePhysicObject::setRot(float degrees) {
    if (!_body || !std::isfinite(degrees)) return;
    _body->SetTransform(_body->GetPosition(), degrees * kDegToRad);
}

void GameEnginePhysicObject::setAngleR(float radians) {
    if (!_body || !std::isfinite(radians)) return;
    _body->SetTransform(_body->GetPosition(), radians);
}

void GameEnginePhysicObject::rotateByDegress(float degrees) {
    if (!_body || !std::isfinite(degrees)) return;
    const b2Rot& q = _body->GetTransform().q;
    // The degrees are added and then converted back: an angle of pi/2 plus 90 gives 180 degrees,
    // which is pi.
    _body->SetTransform(_body->GetPosition(), (std::atan2(q.s, q.c) * kRadToDeg + degrees) * kDegToRad);
}

float GameEnginePhysicObject::getAngleD() const { return _body ? _body->GetAngle() * kRadToDeg : 0.0f; }
VM_TICK_CODE float GameEnginePhysicObject::getAngleInRadians() const { return _body ? _body->GetAngle() : 0.0f; }

// Copies pose, damping and both velocities; the velocities pass through the setters' finite
// checks.
void GameEnginePhysicObject::makeLike(GameEnginePhysicObject* other) {
    if (!_body || !other || !other->_body) return;
    b2Body* o = other->_body;
    _body->SetTransform(o->GetPosition(), o->GetAngle());
    _enableSpriteRotation = other->_enableSpriteRotation;
    _body->SetAngularDamping(o->GetAngularDamping());
    setAngularVelocity(o->GetAngularVelocity());
    _body->SetLinearDamping(o->GetLinearDamping());
    setVelocity(o->GetLinearVelocity());
}

bool GameEnginePhysicObject::containsWorldPoint(const CGPoint& p) const {
    if (!_body) return false;
    // Converts with _ptmRatio and tests each fixture at the body's current transform.
    const b2Vec2 v(static_cast<float>(p.x / _ptmRatio), static_cast<float>(p.y / _ptmRatio));
    for (const b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint(v)) return true;
    return false;
}

// Distance between the two centers of mass in points; it is 0 for a null other, and a bodiless
// object counts as being at (0, 0).
float GameEnginePhysicObject::getDistanceTo(GameEnginePhysicObject* other) const {
    if (!other) return 0;
    const CGPoint a = getPosition(), b = other->getPosition();
    return static_cast<float>(std::hypot(b.x - a.x, b.y - a.y));
}

// --- velocity and forces ---

VM_TICK_CODE b2Vec2 GameEnginePhysicObject::getVelocity() const { return _body ? _body->GetLinearVelocity() : b2Vec2_zero; }
// Zero for an object without a body.
VM_TICK_CODE float GameEnginePhysicObject::getSpeed() const { return getVelocity().Length(); }

// Degrees in -180..180; a body at rest gives 0.
float GameEnginePhysicObject::getMovingAngleInDegrees() const {
    const b2Vec2 v = getVelocity();
    return std::atan2(v.y, v.x) * kRadToDeg;
}

void GameEnginePhysicObject::setVelocity(const b2Vec2& v) {
    // Every velocity change ends here, so a non-finite result is dropped and the old velocity
    // stays.
    if (!_body || !GameEnginePhysicShapeValidator::isFinite(v)) return;
    _body->SetLinearVelocity(v);
}

void GameEnginePhysicObject::setLinearVelocity(const CGPoint& v) {
    // The components are used as they are, with no point-to-meter conversion.
    setVelocity(b2Vec2(static_cast<float>(v.x), static_cast<float>(v.y)));
}

void GameEnginePhysicObject::adjustVelocityBy(const b2Vec2& delta) { setVelocity(getVelocity() + delta); }
void GameEnginePhysicObject::adjustVelocityByRatio(float factor) { setVelocity(factor * getVelocity()); }

// A raw subtraction from vx: vx -3 with amount 2 becomes -5, so a body moving left speeds up.
void GameEnginePhysicObject::reduceSpeedXBy(float amount) {
    const b2Vec2 v = getVelocity();
    setVelocity(b2Vec2(v.x - amount, v.y));
}

void GameEnginePhysicObject::dampSpeedYByFactor(float factor) {
    const b2Vec2 v = getVelocity();
    setVelocity(b2Vec2(v.x, v.y * factor));
}

void GameEnginePhysicObject::dampSpeedByFactorX(float fx, float fy) {
    const b2Vec2 v = getVelocity();
    setVelocity(b2Vec2(v.x * fx, v.y * fy));
}

void GameEnginePhysicObject::accelerateYBy(float amount) {
    const b2Vec2 v = getVelocity();
    setVelocity(b2Vec2(v.x, v.y + amount));
}

VM_TICK_CODE void GameEnginePhysicObject::setAngularVelocity(float w) {
    if (!_body || !std::isfinite(w)) return;
    _body->SetAngularVelocity(w);
}

float GameEnginePhysicObject::getAngularVelocity() const { return _body ? _body->GetAngularVelocity() : 0.0f; }

VM_TICK_CODE void GameEnginePhysicObject::applyForce(const CGPoint& force) {
    // Only dynamic bodies respond; the force acts at the center and wakes the body.
    if (!_body || _body->GetType() != b2_dynamicBody || !finitePoint(force)) return;
    _body->ApplyForceToCenter(b2Vec2(static_cast<float>(force.x), static_cast<float>(force.y)), true);
}

void GameEnginePhysicObject::applyVariableForce(const CGPoint& force, float minFactor, float maxFactor) {
    // The factor is drawn in hundredths: min 0.8 and max 1.2 ask for an integer between 80 and
    // 120, which is then scaled by 0.01.
    const float factor = GameEngineMath::Instance()->getRandomFrom(static_cast<int>(minFactor * 100),
                                                                   static_cast<int>(maxFactor * 100)) * 0.01f;
    applyForce(CGPoint{force.x * factor, force.y * factor});
}

void GameEnginePhysicObject::setBullet(bool bullet) {
    if (_body) _body->SetBullet(bullet);
}

// --- joints ---

b2RevoluteJoint* GameEnginePhysicObject::makeRevoluteJoint(GameEnginePhysicObject* other, const b2Vec2& anchor,
                                                           bool enableMotor, float left, float right,
                                                           bool useLimits) {
    GameEnginePhysicWorld* w = world();
    // Refuses a missing body on either side and a body joined to itself.
    if (!w || !_body || !other || !other->_body || other->_body == _body) return nullptr;
    if (!GameEnginePhysicShapeValidator::isFinite(anchor)) return nullptr;
    b2RevoluteJointDef def;
    // Initialize takes the anchor in world coordinates and fixes the reference angle from the
    // bodies' current angles.
    def.Initialize(_body, other->_body, anchor);
    def.enableMotor = enableMotor;
    def.motorSpeed = 0;
    def.maxMotorTorque = 0;
    def.collideConnected = false;
    if (useLimits) {
        // left always becomes a negative bound and right is used as given, so 30 and 45 give
        // -30..45 degrees; both zero leaves the joint unlimited.
        if (left > 0) left = -left;
        if (right != 0 || left != 0) {
            def.enableLimit = true;
            def.lowerAngle = left * kDegToRad;
            def.upperAngle = right * kDegToRad;
            // A right bound below the lower one, such as left 10 and right -40, is swapped to give
            // -40..-10.
            if (def.lowerAngle > def.upperAngle) std::swap(def.lowerAngle, def.upperAngle);
        }
    }
    return static_cast<b2RevoluteJoint*>(w->createJoint(def));
}

b2RevoluteJoint* GameEnginePhysicObject::createRevoluteJointTo(GameEnginePhysicObject* other, bool enableMotor) {
    if (!other || !other->_body) return nullptr;
    // Anchored at the other body's center of mass, with no limits.
    return makeRevoluteJoint(other, other->_body->GetWorldCenter(), enableMotor, 0, 0, false);
}

b2RevoluteJoint* GameEnginePhysicObject::createRevoluteJointTo(GameEnginePhysicObject* other, bool enableMotor,
                                                               float left, float right) {
    if (!other || !other->_body) return nullptr;
    return makeRevoluteJoint(other, other->_body->GetWorldCenter(), enableMotor, left, right, true);
}

b2RevoluteJoint* GameEnginePhysicObject::createRevoluteJointTo(GameEnginePhysicObject* other,
                                                               const b2Vec2& worldAnchor, bool enableMotor, float left,
                                                               float right) {
    return makeRevoluteJoint(other, worldAnchor, enableMotor, left, right, true);
}

void GameEnginePhysicObject::removeAllJoints() {
    GameEnginePhysicWorld* w = world();
    if (!_body || !w) return;
    // Same two loops as destroyAllFixtures: walk the list once while locked, otherwise take the
    // head until the list is empty.
    if (w->isLocked()) {
        for (b2JointEdge* e = _body->GetJointList(); e; e = e->next) w->destroyJoint(e->joint);
        return;
    }
    while (b2JointEdge* e = _body->GetJointList()) w->destroyJoint(e->joint);
}

void GameEnginePhysicObject::removeJointsWithChance(int chance) {
    GameEnginePhysicWorld* w = world();
    if (!_body || !w) return;
    const bool locked = w->isLocked();
    // i counts joints to skip from the head: those kept, plus those queued while locked. The list
    // is re-read each round because an unlocked destroy unlinks the joint. For joints A, B, C
    // where A is removed and B kept, i stays 0 for B, then becomes 1, and the next round checks C.
    int i = 0;
    for (;;) {
        b2JointEdge* e = _body->GetJointList();
        for (int k = 0; e && k < i; ++k) e = e->next;
        if (!e) break;
        if (GameEngineMath::Instance()->getRandomBoolWithChance(chance)) {
            w->destroyJoint(e->joint);
            if (locked) ++i;  // queued: the list has not shortened
        } else {
            ++i;
        }
    }
}

// --- contacts and callbacks ---

bool GameEnginePhysicObject::isRealContact(b2Contact* contact, bool sensorInvolved) {
    // Box2D keeps no manifold points for sensor contacts, so with sensorInvolved the manifold is
    // computed from the current transforms. Otherwise the stored one is used, and overlapping
    // bounds without points do not count.
    if (!contact) return false;
    if (sensorInvolved) {
        b2Manifold m;
        contact->Evaluate(&m, contact->GetFixtureA()->GetBody()->GetTransform(),
                          contact->GetFixtureB()->GetBody()->GetTransform());
        return m.pointCount > 0;
    }
    return contact->GetManifold()->pointCount > 0;
}

// True if any contact in the body's list passes isRealContact.
VM_TICK_CODE bool GameEnginePhysicObject::hasContact(bool sensorInvolved) const {
    if (!_body) return false;
    for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next)
        if (isRealContact(e->contact, sensorInvolved)) return true;
    return false;
}

bool GameEnginePhysicObject::hasContactWithFixtureWithUserData(int tag, bool sensorInvolved) const {
    if (!_body) return false;
    // Same int-to-intptr_t conversion as the tag setters, so a tag of -1 matches a fixture tagged
    // -1.
    const uintptr_t t = static_cast<uintptr_t>(static_cast<intptr_t>(tag));
    for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        if ((c->GetFixtureA()->GetUserData().pointer == t || c->GetFixtureB()->GetUserData().pointer == t) &&
            isRealContact(c, sensorInvolved))
            return true;
    }
    return false;
}

// Returns the tagged fixture from the first matching contact without checking the manifold, so
// overlapping bounds are enough.
b2Fixture* GameEnginePhysicObject::getContactFixtureWithUserData(int tag) const {
    if (!_body) return nullptr;
    const uintptr_t t = static_cast<uintptr_t>(static_cast<intptr_t>(tag));
    for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next) {
        b2Contact* c = e->contact;
        if (c->GetFixtureA()->GetUserData().pointer == t) return c->GetFixtureA();
        if (c->GetFixtureB()->GetUserData().pointer == t) return c->GetFixtureB();
    }
    return nullptr;
}

void GameEnginePhysicObject::collidesWith(GameEnginePhysicObject* other, b2Contact* contact) {
    // Each forwarder calls only an interface found in setDelegate; a delegate lacking that
    // interface ignores the event.
    if (_collisionDelegate) _collisionDelegate->collisionWith(other, contact);
}

void GameEnginePhysicObject::endCollidesWith(GameEnginePhysicObject* other, b2Contact* contact) {
    if (_endCollisionDelegate) _endCollisionDelegate->endCollisionWith(other, contact);
}

void GameEnginePhysicObject::extendedCollidesWith(GameEnginePhysicObject* other, b2Contact* contact) {
    if (_extendedCollisionDelegate) _extendedCollisionDelegate->physicObjectCollidesWith(this, other, contact);
}

void GameEnginePhysicObject::extendedEndCollidesWith(GameEnginePhysicObject* other, b2Contact* contact) {
    if (_extendedEndCollisionDelegate) _extendedEndCollisionDelegate->physicObjectEndCollidesWith(this, other, contact);
}

void GameEnginePhysicObject::changedPosition() {
    // Called from outside this file; it only reaches delegates implementing the position
    // interface.
    if (_positionDelegate) _positionDelegate->physicObjectChangedPosition(this);
}
