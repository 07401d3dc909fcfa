#pragma once
// One part of an animated character: a sprite with 100 keyframe slots. It
// shows the pose the character's clock selects (interpolated between valid
// slots) or the blend of a morph.

#include <array>
#include <string>

#include "CCSprite.h"
#include "GameEngineAnimatedCharacterKeyframe.h"
#include "GameEnginePhysicJointRef.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "Value.h"

class GameEngineAnimatedCharacter;
class GameEngineAnimatedCharacterAnimation;
class GameEngineAnimatedCharacterComponent;

// Hears the contacts of a character's parts in physics mode.
class GameEngineAnimatedCharacterCollisionDelegate {
public:
    virtual ~GameEngineAnimatedCharacterCollisionDelegate() = default;
    virtual void animatedCharacterCollision(GameEngineAnimatedCharacterComponent* component,
                                            GameEnginePhysicObject* other, b2Contact* contact) = 0;
    virtual void endAnimatedCharacterCollision(GameEngineAnimatedCharacterComponent*, GameEnginePhysicObject*,
                                               b2Contact*) {}
};

// Told after each update of a component whose target it is.
class GameEngineAnimatedCharacterComponentTarget {
public:
    virtual ~GameEngineAnimatedCharacterComponentTarget() = default;
    virtual void updatedCharacterComponent(GameEngineAnimatedCharacterComponent* component) = 0;
};

// A component's scale and rotation relative to the node that holds its
// physics sprite.
struct ComputeRelativeData {
    float scaleX = 1, scaleY = 1, rotation = 0;
};

class GameEngineAnimatedCharacterComponent : public CCSprite,
                                             public GameEnginePhysicCollisionDelegate,
                                             public GameEnginePhysicEndCollisionDelegate {
public:
    static constexpr int kSlots = 100;

    // The pose selected at a clock value.
    struct Pose {
        CGPoint position{0, 0};
        CGPoint scale{1, 1};
        float rotation = 0;
        float userVal1 = 0, userVal2 = 0;
        const GameEngineAnimatedCharacterKeyframe* imageSlot = nullptr;
    };

    static Ref<GameEngineAnimatedCharacterComponent> componentWithDict(const Value& dict,
                                                                       GameEngineAnimatedCharacterComponent* parent,
                                                                       GameEngineAnimatedCharacter* character);
    bool initWithDict(const Value& dict, GameEngineAnimatedCharacterComponent* parent,
                      GameEngineAnimatedCharacter* character);

    void setKeyframeTexture(const GameEngineAnimatedCharacterKeyframe* slot, bool force);
    void activate();
    void updateComponent();
    // The pose at clock t (milliseconds) in the animation.
    Pose getInterpolationData(int t, const GameEngineAnimatedCharacterAnimation& animation) const;
    // Prepares the morph into the other component (of the new animation).
    void copyMorphKeyframe(GameEngineAnimatedCharacterComponent* to, int atTime,
                           const GameEngineAnimatedCharacterAnimation& animation);
    void updateMapping();

    // The physics switch, in three passes over the tree: a stand-alone
    // sprite (and, unless sprites only, a body) per imaged physics part,
    // then the joints to the parents' bodies, then the list of bodies.
    void physicCreate();
    void physicJoint();
    void physicFinalize();
    void removePhysicObjects();
    // Multiplies in the scale and adds the rotation of the component, of each
    // ancestor component and last of the character.
    static void computeCharacterComponentRelativeData(GameEngineAnimatedCharacterComponent* component,
                                                      ComputeRelativeData& data);

    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    // The part's own delegate for its contacts in physics mode; not
    // retained (a delegate that is an engine object reads null once gone).
    GameEngineAnimatedCharacterCollisionDelegate* collisionDelegate() const;
    void setCollisionDelegate(GameEngineAnimatedCharacterCollisionDelegate* d);
    b2RevoluteJoint* joint() const { return static_cast<b2RevoluteJoint*>(_joint.get()); }
    void clearJoint() { _joint.reset(); }
    bool hasPhysicsDefinitions() const { return _hasPhysicsDefinitions; }
    bool physicFlipped() const { return _physicFlipped; }
    const ComputeRelativeData& computeRelativeData() const { return _computeRelativeData; }
    const GameEngineAnimatedCharacterKeyframe* lastKeyFrame() const { return _lastKeyFrame; }
    CGPoint physicPosition() const { return _physicPosition; }
    // The physics sprite in sprites-only mode (null once it is gone).
    CCSprite* sprite() const { return _sprite.get(); }
    void* userData() const { return _userData; }
    void setUserData(void* d) { _userData = d; }

    const std::string& name() const { return _name; }
    int uniqueId() const { return _uniqueId; }
    const GameEngineAnimatedCharacterKeyframe& keyframe(int slot) const { return _keyframes[size_t(slot)]; }
    GameEngineAnimatedCharacter* character() const { return _character; }
    float userVal1() const { return _userVal1; }
    float userVal2() const { return _userVal2; }
    // The object told after each update when it implements
    // GameEngineAnimatedCharacterComponentTarget; not retained.
    Object* target() const { return _target.get(); }
    void setTarget(Object* target);
    unsigned freezeMask() const { return _freezeMask; }
    void setFreezeMask(unsigned m) { _freezeMask = m; }
    CCSpriteFrame* currentFrame() const { return _currentFrame.get(); }
    const GameEngineAnimatedCharacterKeyframe& morphStartKeyframe() const { return _morphStart; }
    const GameEngineAnimatedCharacterKeyframe& morphEndKeyframe() const { return _morphEnd; }

private:
    // Resolves a slot's image from its sprite name (and the mapping).
    void resolveImage(GameEngineAnimatedCharacterKeyframe& slot, bool atLoad);

    std::string _name;
    std::array<GameEngineAnimatedCharacterKeyframe, kSlots> _keyframes;
    // Which slots hold a keyframe, packed: the per-frame search for the
    // keyframes around the time reads these instead of the large slots.
    std::array<bool, kSlots> _slotValid{};
    GameEngineAnimatedCharacter* _character = nullptr;
    GameEngineAnimatedCharacterKeyframe _morphEnd, _morphStart;
    Ref<CCSpriteFrame> _currentFrame;
    float _userVal1 = 0, _userVal2 = 0;
    unsigned _freezeMask = 0;
    WeakRef<Object> _target;
    // The target's interface, looked up once when it is set.
    GameEngineAnimatedCharacterComponentTarget* _targetInterface = nullptr;
    int _uniqueId = 0;
    Ref<GameEnginePhysicObject> _physicObject;
    ComputeRelativeData _computeRelativeData;
    const GameEngineAnimatedCharacterKeyframe* _lastKeyFrame = nullptr;
    CGPoint _physicPosition{0, 0};
    bool _hasPhysicsDefinitions = false;
    GameEngineAnimatedCharacterCollisionDelegate* _collisionDelegate = nullptr;
    WeakRef<Object> _collisionDelegateObject;  // the same delegate, when it is an object
    bool _collisionDelegateIsObject = false;
    bool _physicFlipped = false;
    GameEnginePhysicJointRef _joint;
    WeakRef<CCSprite> _sprite;
    void* _userData = nullptr;
};
