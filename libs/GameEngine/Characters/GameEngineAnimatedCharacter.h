#pragma once
// A sprite that plays character animations on a clock of whole
// milliseconds: loops or single plays, morphs from one animation into the
// next, a delegate told of restarts and ends, and a sprite-name mapping.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "GameEngineAnimatedCharacterAnimation.h"
#include "GameEngineAnimatedCharacterGhostRecorder.h"
#include "GameEngineAnimatedCharacterTransition.h"
#include "Value.h"

class GameEngineAnimatedCharacter;
class GameEngineSpriteSheet;

class GameEngineAnimatedCharacterDelegate {
public:
    virtual ~GameEngineAnimatedCharacterDelegate() = default;
    virtual void animationRestarted(GameEngineAnimatedCharacter*) {}
    virtual void animationEnded(GameEngineAnimatedCharacter*) {}
};

class GameEngineAnimatedCharacter : public CCSprite {
public:
    // A character whose parts load their images as textures by name (or as
    // frames of the shared frame cache).
    static Ref<GameEngineAnimatedCharacter> character();
    bool initCharacter();
    // A character drawn from a sprite sheet: it and its parts are sprites of
    // the sheet's batch node, so added to that batch node the whole
    // character costs no draw call of its own. Parts show the sheet's frames.
    static Ref<GameEngineAnimatedCharacter> characterWithSpriteSheet(GameEngineSpriteSheet* sheet);
    bool initCharacterWithSpriteSheet(GameEngineSpriteSheet* sheet);
    ~GameEngineAnimatedCharacter() override;

    void preloadAnimation(const std::string& name);
    void preloadAnimations(std::initializer_list<std::string> names);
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
    // Stores the mapping entry under the sprite name (no re-mapping yet).
    void applySpriteMapping_(const std::string& spriteName, const Value& entry);
    void applySpriteMappingByDict(const Value& dict);
    void clearSpriteMapping();
    void updateMappingForAllAnimations();
    // Turns the current pose into bodies joined like the tree (toPhysic) or
    // into stand-alone sprites only (toSprites); playback stops.
    void toPhysic();
    void toSprites();
    // Helpers over the bodies of the switch; each does nothing before it. A
    // random factor is a whole percentage from min to max, times 0.01.
    // Force (fx x mass x kx, fy x mass x ky) with kx random; ky is a second
    // random factor in wild mode and equals kx otherwise.
    void applyForce(const CGPoint& force, int randomMinPercent, int randomMaxPercent, bool wildMode);
    // Velocity in metres per second.
    void setLinearVelocity(const CGPoint& v);
    // (vx x kx, vy x ky), the factors as for the force.
    void setLinearVelocityWildMode(const CGPoint& v, int randomMinPercent, int randomMaxPercent, bool wildMode);
    // (vx x kx, vy x ky) with ky a second random factor when affectY, else 1.
    void setLinearVelocityAffectY(const CGPoint& v, int randomMinPercent, int randomMaxPercent, bool affectY);
    // Each factor from its own range.
    void setLinearVelocity(const CGPoint& v, int randomMinPercentX, int randomMaxPercentX, int randomMinPercentY,
                           int randomMaxPercentY);
    void setAngularVelocity(float w, int randomMinPercent, int randomMaxPercent);
    void setLinearDamping(float damping);
    void setGravityScale(float scale);
    // For each body, with the chance in percent, destroys the first joint
    // on it; YES when a joint went.
    bool solveJointsWithChance(int chance);
    // Gives up the bodies or sprites of the switch.
    void resetAnimation();
    void reset();
    void resetWithAnimation(const std::string& name);

    // YES when a part of the active animation meets the rectangle (screen
    // points).
    bool hitsScreenRect(const CGRect& rect);
    // The screen position of the named part's anchor; (0, 0) without it.
    CGPoint getComponentScreenPosition(const std::string& name);
    // The same in level points (plus the camera position).
    CGPoint getComponentWorldPosition(const std::string& name);
    // With an active animation: the character's colour and that of each
    // part's physics sprite (low 8 bits of each value).
    void setColorR(int r, int g, int b);
    // The opacity of every part of the active animation; the character's
    // own opacity stays.
    void setOpacity(uint8_t opacity) override;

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
    // Null for a character without a sheet (or once the sheet is gone).
    GameEngineSpriteSheet* spriteSheet() const;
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
    // A whole percentage from min to max, times 0.01.
    static float randomFactor(int minPercent, int maxPercent);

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
    WeakRef<GameEngineSpriteSheet> _spriteSheet;
    // The clock has moved on since the parts were last posed.
    bool _poseStale = false;

    // The loop and end rules of the clock (no posing).
    void advanceClock();
};
