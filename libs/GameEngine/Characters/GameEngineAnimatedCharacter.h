#pragma once
// A sprite that plays character animations on a clock of whole
// milliseconds: loops or single plays, morphs from one animation into the
// next, a delegate told of restarts and ends, and a sprite-name mapping.

#include <map>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "GameEngineAnimatedCharacterAnimation.h"
#include "GameEngineAnimatedCharacterGhostRecorder.h"
#include "GameEngineAnimatedCharacterTransition.h"
#include "Value.h"

class GameEngineAnimatedCharacter;

class GameEngineAnimatedCharacterDelegate {
public:
    virtual ~GameEngineAnimatedCharacterDelegate() = default;
    virtual void animationRestarted(GameEngineAnimatedCharacter*) {}
    virtual void animationEnded(GameEngineAnimatedCharacter*) {}
};

class GameEngineAnimatedCharacter : public CCSprite {
public:
    static Ref<GameEngineAnimatedCharacter> character();
    ~GameEngineAnimatedCharacter() override;

    void preloadAnimation(const std::string& name);
    // Stores an animation made elsewhere (from bytes) under its name.
    void addAnimation(GameEngineAnimatedCharacterAnimation* animation);
    void playAnimation(const std::string& name, const GameEngineAnimatedCharacterTransition& transition);
    void playAnimation(const std::string& name) { playAnimation(name, {}); }
    void playAnimationFrom(const std::string& name, double seconds);
    void blendAnimationTo(const std::string& name, double morphTime, double morphTarget);
    void blendAnimationBy(const std::string& name, double morphTime);
    void tick(double dt);
    // The tick of a character nobody sees: the clock runs, loops and ends as
    // in `tick`, but the parts keep their pose until a tick with `pose` (or
    // anything that reads the pose) sets them to the time reached.
    void tick(double dt, bool pose);
    void forwardAnimationTimeBy(double seconds);
    void updateAllComponents();
    bool poseStale() const { return _poseStale; }
    // Poses the parts for the clock when it moved on unseen.
    void refreshPose();
    void setAnimationTime(double seconds);
    double animationTime() const { return _internalAnimationTime / 1000.0; }
    void pauseAnimation() { _animationPaused = true; }
    void resumeAnimation() { _animationPaused = false; }
    bool isMorphing() const { return _transition.transitionType != 0; }
    void applySpriteMappingByDict(const Value& dict);
    void clearSpriteMapping();
    void updateMappingForAllAnimations();
    // Turns the current pose into bodies joined like the tree (toPhysic) or
    // into stand-alone sprites only (toSprites); playback stops.
    void toPhysic();
    void toSprites();
    // Sets the velocity (metres per second) of every body of the switch.
    void setLinearVelocity(const CGPoint& v);
    // Gives up the bodies or sprites of the switch.
    void resetAnimation();
    void reset();

    int internalAnimationTime() const { return _internalAnimationTime; }
    void setInternalAnimationTime(int t) { _internalAnimationTime = t; }
    GameEngineAnimatedCharacterAnimation* activeAnimation() const { return _activeAnimation.get(); }
    int animationFinishCount() const { return _animationFinishCount; }
    bool isPhysics() const { return _isPhysics; }
    GameEngineAnimatedCharacterDelegate* delegate() const { return _delegate; }
    void setDelegate(GameEngineAnimatedCharacterDelegate* d) { _delegate = d; }
    bool animationEnded() const { return _animationEnded; }
    bool loopAnimation() const { return _loopAnimation; }
    void setLoopAnimation(bool l) { _loopAnimation = l; }
    bool animationPaused() const { return _animationPaused; }
    const Value& map() const { return _map; }
    const GameEngineAnimatedCharacterTransition& transition() const { return _transition; }
    float playbackSpeed() const { return _playbackSpeed; }
    void setPlaybackSpeed(float s) { _playbackSpeed = s; }
    // The ghost that receives animation changes (not owned), and the
    // identifier written into its records.
    GameEngineAnimatedCharacterGhostRecorder* ghostRecord() const { return _ghostRecord; }
    void setGhostRecord(GameEngineAnimatedCharacterGhostRecorder* g) { _ghostRecord = g; }
    uint32_t ghostRecordIdentifier() const { return _ghostRecordIdentifier; }
    void setGhostRecordIdentifier(uint32_t i) { _ghostRecordIdentifier = i; }
    const std::map<std::string, Ref<GameEngineAnimatedCharacterAnimation>>& dictAnimations() const {
        return _dictAnimations;
    }
    // The bodies of the physics switch.
    const std::vector<Ref<GameEnginePhysicObject>>& physicObjects() const { return _physicObjects; }
    void addPhysicObject(GameEnginePhysicObject* o);
    void removePhysicObject(GameEnginePhysicObject* o);
    bool switchToSpritesOnly() const { return _switchToSpritesOnly; }
    void setSwitchToSpritesOnly(bool s) { _switchToSpritesOnly = s; }
    // Where the switch puts its sprites (the character's parent when null).
    CCNode* physicSpriteParent() const { return _physicSpriteParent.get(); }
    void setPhysicSpriteParent(CCNode* n) { _physicSpriteParent = n; }

private:
    void doToPhysics();

    std::map<std::string, Ref<GameEngineAnimatedCharacterAnimation>> _dictAnimations;
    int _internalAnimationTime = 0;
    Ref<GameEngineAnimatedCharacterAnimation> _activeAnimation;
    int _animationFinishCount = 0;
    bool _isPhysics = false;
    GameEngineAnimatedCharacterDelegate* _delegate = nullptr;
    bool _animationEnded = true;
    bool _loopAnimation = false;
    bool _animationPaused = false;
    Value _map = Value::dictionary();
    GameEngineAnimatedCharacterTransition _transition;
    float _playbackSpeed = 1.0f;
    GameEngineAnimatedCharacterGhostRecorder* _ghostRecord = nullptr;
    uint32_t _ghostRecordIdentifier = 0;
    std::vector<Ref<GameEnginePhysicObject>> _physicObjects;
    bool _switchToSpritesOnly = false;
    WeakRef<CCNode> _physicSpriteParent;
    // The clock has moved on since the parts were last posed.
    bool _poseStale = false;

    // The loop and end rules of the clock (no posing).
    void advanceClock();
};
