#pragma once
// A human figure of dynamic bodies joined by limited revolute joints, each
// body wrapped in a physic object carrying a sprite. The kinds (Simple, Side,
// Detailed) build different figures; this base holds the named limbs and
// joints and answers questions about them.

#include <box2d/box2d.h>

#include <string>

#include "GameEngineCharacter.h"
#include "GameEnginePhysicJointRef.h"
#include "GameEnginePhysicObject.h"
#include "Geometry.h"

class GameEnginePhysicWorld;

class GameEngineCharacterRagdoll : public GameEngineCharacter {
public:
    static constexpr int kJointSlots = 32;

    // Releasing a ragdoll destroys its joints, then its bodies and sprites.
    ~GameEngineCharacterRagdoll() override;

    // The hook a kind may use to change the initial values before building.
    virtual void adjustCreateProperties() {}
    virtual void createPhysicObjects(const CGPoint& position) = 0;
    virtual void addSprites() = 0;
    CCSprite* addSpriteFor(GameEnginePhysicObject* object, const std::string& frame, int z = 10);
    // The twelve frames of the Simple and Side kinds, one per body part.
    void addTwelvePartSprites();

    virtual float getPosX() const;
    virtual CGPoint getPos() const;
    float getSpeed() const;
    float getSpeedY() const;
    float getMovementAngleD() const;
    void reduceSpeedYWithFactor(float factor);
    void enableArmLimits(bool enable);
    bool canSolveJoint(b2Joint* joint) const;
    bool canApplyForceToPhysicObject(GameEnginePhysicObject* object) const;
    bool hasPhysicObjectReducedForce(GameEnginePhysicObject*) const { return false; }
    bool isPhysicObjectAllowedTouchGround(GameEnginePhysicObject* object) const;
    bool canChangeDampingForPhysicObject(GameEnginePhysicObject* object) const;
    // The 32 joint slots in creation order; slots without a joint read null.
    const GameEnginePhysicJointRef* joints() const { return _joints; }

    // Limbs (null where a kind has none), with plain setters.
#define VM_RAGDOLL_LIMB(Name)                                         \
    GameEnginePhysicObject* Name() const { return _##Name.get(); } \
    void set##Name(GameEnginePhysicObject* limb) { _##Name = limb; }
    VM_RAGDOLL_LIMB(LFoot)
    VM_RAGDOLL_LIMB(RFoot)
    VM_RAGDOLL_LIMB(LCalf)
    VM_RAGDOLL_LIMB(RCalf)
    VM_RAGDOLL_LIMB(LThigh)
    VM_RAGDOLL_LIMB(RThigh)
    VM_RAGDOLL_LIMB(Pelvis)
    VM_RAGDOLL_LIMB(Stomach)
    VM_RAGDOLL_LIMB(Chest)
    VM_RAGDOLL_LIMB(Neck)
    VM_RAGDOLL_LIMB(Head)
    VM_RAGDOLL_LIMB(LUpperArm)
    VM_RAGDOLL_LIMB(RUpperArm)
    VM_RAGDOLL_LIMB(LForearm)
    VM_RAGDOLL_LIMB(RForearm)
    VM_RAGDOLL_LIMB(LHand)
    VM_RAGDOLL_LIMB(RHand)
#undef VM_RAGDOLL_LIMB
    // The outer arm and leg parts.
    GameEnginePhysicObject* LTop() const { return _LTop; }
    GameEnginePhysicObject* RTop() const { return _RTop; }
    GameEnginePhysicObject* LBottom() const { return _LBottom; }
    GameEnginePhysicObject* RBottom() const { return _RBottom; }

    // Joints (null where a kind has none, or once destroyed), with plain
    // setters; a joint set this way takes no slot of joints().
#define VM_RAGDOLL_JOINT(Name)                                                                        \
    b2RevoluteJoint* Name() const { return static_cast<b2RevoluteJoint*>(_named[k##Name].get()); } \
    void set##Name(b2RevoluteJoint* joint) { _named[k##Name] = joint; }
    VM_RAGDOLL_JOINT(LAnkle)
    VM_RAGDOLL_JOINT(RAnkle)
    VM_RAGDOLL_JOINT(LKnee)
    VM_RAGDOLL_JOINT(RKnee)
    VM_RAGDOLL_JOINT(LHip)
    VM_RAGDOLL_JOINT(RHip)
    VM_RAGDOLL_JOINT(LowerAbs)
    VM_RAGDOLL_JOINT(UpperAbs)
    VM_RAGDOLL_JOINT(LowerNeck)
    VM_RAGDOLL_JOINT(UpperNeck)
    VM_RAGDOLL_JOINT(LShoulder)
    VM_RAGDOLL_JOINT(RShoulder)
    VM_RAGDOLL_JOINT(LElbow)
    VM_RAGDOLL_JOINT(RElbow)
    VM_RAGDOLL_JOINT(LWrist)
    VM_RAGDOLL_JOINT(RWrist)
#undef VM_RAGDOLL_JOINT
    // The joint of that name, as the accessor of the same name gives it.
    b2RevoluteJoint* jointNamed(const std::string& name) const;

    float initialScale() const { return _initialScale; }
    float initialDensity() const { return _initialDensity; }
    float initialFriction() const { return _initialFriction; }
    float initialRestitution() const { return _initialRestitution; }

protected:
    enum NamedJoint {
        kLAnkle, kRAnkle, kLKnee, kRKnee, kLHip, kRHip, kLowerAbs, kUpperAbs, kLowerNeck, kUpperNeck,
        kLShoulder, kRShoulder, kLElbow, kRElbow, kLWrist, kRWrist, kNamedJoints
    };
    static const char* const kJointNames[kNamedJoints];

    GameEngineCharacterRagdoll() = default;
    // Sets the world and the values, then builds through the kind's hooks.
    void initWithWorld(GameEnginePhysicWorld* world, const CGPoint& position, float scale, float density,
                       float friction, float restitution);

    // A dynamic body at the point (metres) with one fixture of the shape.
    b2Body* makeBody(const b2Vec2& position, const b2Shape& shape, float density, const b2Filter& filter);
    b2Body* makeBox(const b2Vec2& position, float halfWidth, float halfHeight, float density, const b2Filter& filter);
    // A limited revolute joint put in the slot and under its name.
    void makeJoint(int slot, NamedJoint name, b2Body* a, b2Body* b, const b2Vec2& anchor, float lowerDegrees,
                   float upperDegrees);
    // Wraps the body in a physic object with this ragdoll as delegate.
    Ref<GameEnginePhysicObject> wrap(b2Body* body);
    GameEnginePhysicWorld* world() const { return physicsWorld(); }

    Ref<GameEnginePhysicObject> _LFoot, _RFoot, _LCalf, _RCalf, _LThigh, _RThigh, _Pelvis, _Stomach, _Chest, _Neck,
        _Head, _LUpperArm, _RUpperArm, _LForearm, _RForearm, _LHand, _RHand;
    GameEnginePhysicObject* _LTop = nullptr;
    GameEnginePhysicObject* _RTop = nullptr;
    GameEnginePhysicObject* _LBottom = nullptr;
    GameEnginePhysicObject* _RBottom = nullptr;
    GameEnginePhysicJointRef _named[kNamedJoints];
    GameEnginePhysicJointRef _joints[kJointSlots];
    // Bodies the ragdoll keeps without a physic object (the Side kind's feet).
    b2Body* _bareBodies[2] = {nullptr, nullptr};
    float _initialScale = 1, _initialDensity = 1, _initialFriction = 0.4f, _initialRestitution = 0.1f;
};
