#pragma once
// One part of an animated character: a sprite with 100 keyframe slots. It
// shows the pose the character's clock selects (interpolated between valid
// slots) or the blend of a morph.

#include <array>
#include <string>

#include "CCSprite.h"
#include "GameEngineAnimatedCharacterKeyframe.h"
#include "Value.h"

class GameEngineAnimatedCharacter;
class GameEngineAnimatedCharacterAnimation;

class GameEngineAnimatedCharacterComponent : public CCSprite {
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

    const std::string& name() const { return _name; }
    int uniqueId() const { return _uniqueId; }
    const GameEngineAnimatedCharacterKeyframe& keyframe(int slot) const { return _keyframes[size_t(slot)]; }
    GameEngineAnimatedCharacter* character() const { return _character; }
    float userVal1() const { return _userVal1; }
    float userVal2() const { return _userVal2; }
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
    GameEngineAnimatedCharacter* _character = nullptr;
    GameEngineAnimatedCharacterKeyframe _morphEnd, _morphStart;
    Ref<CCSpriteFrame> _currentFrame;
    float _userVal1 = 0, _userVal2 = 0;
    unsigned _freezeMask = 0;
    int _uniqueId = 0;
};
