/*
 * Builds and runs a ragdoll character in a physics world: dynamic bodies with one fixture each,
 * linked by revolute joints whose angle limits are given in degrees, wrapped as physic objects
 * that use this ragdoll as their delegate, and optionally given sprites. Joints are kept twice: in
 * _joints by creation slot for teardown, and in _named by NamedJoint for lookup, limit toggling
 * and the solver hook. Position comes from the stomach, and speed and direction from the chest.
 * The delegate hooks single out the head, the neck, the legs and chosen joints. initWithWorld must
 * run first, and it creates nothing when the world or its inputs fail the checks.
 */
#include "GameEngineCharacterRagdoll.h"

#include <cmath>

#include "GameEngineSpriteSheet.h"
#include "GameEnginePhysicShapeValidator.h"
#include "GameEnginePhysicWorld.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

const char* const GameEngineCharacterRagdoll::kJointNames[kNamedJoints] = {
    "LAnkle", "RAnkle", "LKnee", "RKnee", "LHip", "RHip", "LowerAbs", "UpperAbs", "LowerNeck", "UpperNeck",
    "LShoulder", "RShoulder", "LElbow", "RElbow", "LWrist", "RWrist"};

GameEngineCharacterRagdoll::~GameEngineCharacterRagdoll() {
    GameEnginePhysicWorld* w = world();
    if (w) {
        // Joints are destroyed before bodies, and both only while the world still exists; without
        // a world the references are just cleared.
        for (auto& slot : _joints)
            if (b2Joint* j = slot.get()) w->destroyJoint(j);
        for (b2Body*& b : _bareBodies)
            if (b) w->destroyBody(b);
    }
    // Pointers are nulled whether or not a world was present, so the null-checking queries below
    // never reach a destroyed part.
    for (b2Body*& b : _bareBodies) b = nullptr;
    _LTop = _RTop = _LBottom = _RBottom = nullptr;
    for (auto* limb : {&_LFoot, &_RFoot, &_LCalf, &_RCalf, &_LThigh, &_RThigh, &_Pelvis, &_Stomach, &_Chest, &_Neck,
                       &_Head, &_LUpperArm, &_RUpperArm, &_LForearm, &_RForearm, &_LHand, &_RHand})
        *limb = nullptr;
}

void GameEngineCharacterRagdoll::initWithWorld(GameEnginePhysicWorld* world, const CGPoint& position, float scale,
                                               float density, float friction, float restitution) {
    // The initial properties are stored and adjusted before any check, so they are recorded even
    // when no body is built.
    setHasPhysics(true);
    setPhysicsWorld(world);
    _initialScale = scale;
    _initialDensity = density;
    _initialFriction = friction;
    _initialRestitution = restitution;
    adjustCreateProperties();
    // A locked world, one in the middle of a step, cannot take new bodies, so creation is skipped.
    if (!world || !world->world() || world->isLocked()) return;
    // The scale must be finite and positive and the density must pass the validator; a non-finite
    // position would otherwise reach every body.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(_initialScale) ||
        _initialScale <= 0 || !GameEnginePhysicShapeValidator::checkDensity(_initialDensity))
        return;
    createPhysicObjects(position);
}

b2Body* GameEngineCharacterRagdoll::makeBody(const b2Vec2& position, const b2Shape& shape, float density,
                                             const b2Filter& filter) {
    // Every part gets the stored friction and restitution; only the density varies by call.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    b2Body* body = world()->createBody(def);
    // A failed body gives null, and makeJoint and wrap both accept null parts.
    if (!body) return nullptr;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = density;
    fd.friction = _initialFriction;
    fd.restitution = _initialRestitution;
    fd.filter = filter;
    world()->createFixture(body, fd);
    return body;
}

b2Body* GameEngineCharacterRagdoll::makeBox(const b2Vec2& position, float hw, float hh, float density,
                                            const b2Filter& filter) {
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    // Half extents that the validator refuses give null, and no body is created.
    if (!GameEnginePhysicShapeValidator::checkBox(hw, hh)) return nullptr;
    return makeBody(position, box, density, filter);
}

void GameEngineCharacterRagdoll::makeJoint(int slot, NamedJoint name, b2Body* a, b2Body* b, const b2Vec2& anchor,
                                           float lower, float upper) {
    // A missing body leaves both joint tables unchanged for this name.
    if (!a || !b) return;
    b2RevoluteJointDef def;
    // Initialize takes the anchor in world coordinates and derives each body's local anchor and
    // the reference angle from their current poses.
    def.Initialize(a, b, anchor);
    def.enableLimit = true;
    // Limits arrive in degrees: -45..45 becomes about -0.785..0.785 radians.
    def.lowerAngle = lower * kDegToRad;
    def.upperAngle = upper * kDegToRad;
    def.enableMotor = false;
    def.collideConnected = false;
    b2Joint* j = world()->createJoint(def);
    // A slot outside 0..kJointSlots-1 skips only the slot table; the joint is still stored by
    // name.
    if (slot >= 0 && slot < kJointSlots) _joints[slot] = j;
    _named[name] = j;
}

Ref<GameEnginePhysicObject> GameEngineCharacterRagdoll::wrap(b2Body* body) {
    if (!body) return nullptr;
    // Each wrapper names this ragdoll as its delegate, which is how the hooks below get consulted,
    // and it is held in _physicObjects.
    auto o = GameEnginePhysicObject::objectWithDelegate(this, world(), body);
    _physicObjects.push_back(o);
    return o;
}

CCSprite* GameEngineCharacterRagdoll::addSpriteFor(GameEnginePhysicObject* object, const std::string& frame, int z) {
    if (!object) return nullptr;
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (!sheet) return nullptr;
    Ref<CCSprite> sprite = sheet->spriteWithFrame(frame, CGPointZero, z);
    if (!sprite) return nullptr;
    _sprites.push_back(sprite);
    object->setSprite(sprite);
    // The sprite takes the ragdoll's scale and is held in _sprites.
    sprite->setScale(_initialScale);
    return sprite.get();
}

float GameEngineCharacterRagdoll::getPosX() const { return static_cast<float>(getPos().x); }
// Gives zero when the stomach was never built.
CGPoint GameEngineCharacterRagdoll::getPos() const { return _Stomach ? _Stomach->getPos() : CGPointZero; }
float GameEngineCharacterRagdoll::getSpeed() const { return _Chest ? _Chest->getSpeed() : 0.0f; }
float GameEngineCharacterRagdoll::getSpeedY() const { return _Chest ? _Chest->getVelocity().y : 0.0f; }

float GameEngineCharacterRagdoll::getMovementAngleD() const {
    if (!_Chest) return 0;
    const b2Vec2 v = _Chest->getVelocity();
    // A velocity of (1, 1) gives 45; a standstill gives atan2(0, 0) = 0.
    return std::atan2(v.y, v.x) * kRadToDeg;
}

void GameEngineCharacterRagdoll::reduceSpeedYWithFactor(float factor) {
    // Only the two hands are damped, each with the same factor passed for both arguments.
    if (_LHand) _LHand->dampSpeedByFactorX(factor, factor);
    if (_RHand) _RHand->dampSpeedByFactorX(factor, factor);
}

void GameEngineCharacterRagdoll::enableArmLimits(bool enable) {
    for (NamedJoint n : {kLShoulder, kRShoulder, kLElbow, kRElbow, kLWrist, kRWrist})
        if (b2Joint* j = _named[n].get()) static_cast<b2RevoluteJoint*>(j)->EnableLimit(enable);
}

bool GameEngineCharacterRagdoll::canSolveJoint(b2Joint* joint) const {
    // Null is allowed; only the ankles, elbows and wrists are refused.
    if (!joint) return true;
    for (NamedJoint n : {kLAnkle, kRAnkle, kLElbow, kRElbow, kLWrist, kRWrist})
        if (_named[n].get() == joint) return false;
    return true;
}

bool GameEngineCharacterRagdoll::canApplyForceToPhysicObject(GameEnginePhysicObject* o) const {
    // A null object is allowed; only the head and the neck are refused.
    return !(o && (o == _Head.get() || o == _Neck.get()));
}

bool GameEngineCharacterRagdoll::isPhysicObjectAllowedTouchGround(GameEnginePhysicObject* o) const {
    if (!o) return false;
    // Only the six leg parts may touch the ground; null gives false.
    for (GameEnginePhysicObject* legs : {_LFoot.get(), _RFoot.get(), _LCalf.get(), _RCalf.get(), _LThigh.get(),
                                         _RThigh.get()})
        if (legs == o) return true;
    return false;
}

bool GameEngineCharacterRagdoll::canChangeDampingForPhysicObject(GameEnginePhysicObject* o) const {
    // This is the inverse of the ground rule: any non-leg part, and null, may have its damping
    // changed.
    return !isPhysicObjectAllowedTouchGround(o);
}

b2RevoluteJoint* GameEngineCharacterRagdoll::jointNamed(const std::string& name) const {
    // The match is exact and case-sensitive over the sixteen names; an unknown name, or a joint
    // that was never created, gives null.
    for (int i = 0; i < kNamedJoints; ++i)
        if (name == kJointNames[i]) return static_cast<b2RevoluteJoint*>(_named[i].get());
    return nullptr;
}

void GameEngineCharacterRagdoll::addTwelvePartSprites() {
    // Twelve parts get sprites, while the feet, neck and hands get none; addSpriteFor skips any
    // part that was never built.
    addSpriteFor(_Head, "ragdollHead.png");
    addSpriteFor(_Chest, "ragdollTorsoUpper.png");
    addSpriteFor(_Stomach, "ragdollTorsoMiddle.png");
    addSpriteFor(_Pelvis, "ragdollTorsoLower.png");
    addSpriteFor(_LUpperArm, "ragdollUpperArmLeft.png");
    addSpriteFor(_RUpperArm, "ragdollUpperArmRight.png");
    addSpriteFor(_LForearm, "ragdollLowerArmLeft.png");
    addSpriteFor(_RForearm, "ragdollLowerArmRight.png");
    addSpriteFor(_LThigh, "ragdollUpperLegLeft.png");
    addSpriteFor(_RThigh, "ragdollUpperLegRight.png");
    addSpriteFor(_LCalf, "ragdollLowerLegLeft.png");
    addSpriteFor(_RCalf, "ragdollLowerLegRight.png");
}
