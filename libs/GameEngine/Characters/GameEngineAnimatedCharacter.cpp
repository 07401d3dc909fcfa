/*
 * Implements an animated character: a sprite, optionally drawn from a sprite sheet's batch node,
 * that caches animations by name and plays one of them on an integer clock in milliseconds.
 * playAnimation and the blend helpers set up the active animation and an optional morph from the
 * previous one; tick advances the clock, and advanceClock wraps it or ends a single play and tells
 * the delegate. The parts' pose is updated lazily: a tick without posing only marks it stale, and
 * refreshPose runs before anything reads positions, starts a morph or creates bodies. After
 * toPhysic or toSprites, animation stops and the force, velocity, damping, gravity and joint
 * methods act on physics bodies until reset.
 */
#include "GameEngineAnimatedCharacter.h"

#include <cmath>
#include <cstdlib>

#include "Assert.h"
#include "CCSpriteBatchNode.h"
#include "GameEngineCamera.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

Ref<GameEngineAnimatedCharacter> GameEngineAnimatedCharacter::character() {
    auto c = makeRef<GameEngineAnimatedCharacter>();
    // A failed init gives an empty reference instead of a half-built character.
    if (!c->initCharacter()) return {};
    return c;
}

bool GameEngineAnimatedCharacter::initCharacter() {
    // The character's own image is empty: its root part shows.
    return init();
}

Ref<GameEngineAnimatedCharacter> GameEngineAnimatedCharacter::characterWithSpriteSheet(GameEngineSpriteSheet* sheet) {
    auto c = makeRef<GameEngineAnimatedCharacter>();
    if (!c->initCharacterWithSpriteSheet(sheet)) return {};
    return c;
}

bool GameEngineAnimatedCharacter::initCharacterWithSpriteSheet(GameEngineSpriteSheet* sheet) {
    CCSpriteBatchNode* batch = sheet ? sheet->spriteBatchNode() : nullptr;
    // Without a sheet or batch node it falls back to a plain character, and the sheet is then not
    // kept.
    if (!batch) return initCharacter();
    if (!initWithBatchNode(batch, CGRectZero)) return false;
    _spriteSheet = sheet;
    return true;
}

GameEngineSpriteSheet* GameEngineAnimatedCharacter::spriteSheet() const { return _spriteSheet.get(); }

GameEngineAnimatedCharacter::~GameEngineAnimatedCharacter() {
    // The active animation's physics objects are removed first; the list is then emptied, the
    // animation deactivated and every cached one dropped.
    resetAnimation();
    _physicObjects.clear();
    if (_activeAnimation) _activeAnimation->deactivate();
    _activeAnimation = nullptr;
    _dictAnimations.clear();
}

void GameEngineAnimatedCharacter::preloadAnimation(const std::string& name) {
    // A name already cached is never loaded again, so repeated preloading costs only a lookup.
    if (_dictAnimations.count(name)) return;
    // A file that does not load stores nothing.
    if (auto a = GameEngineAnimatedCharacterAnimation::animationWithName(name, this)) _dictAnimations[name] = a;
}

void GameEngineAnimatedCharacter::preloadAnimations(std::initializer_list<std::string> names) {
    for (const std::string& name : names) preloadAnimation(name);
}

void GameEngineAnimatedCharacter::addAnimation(GameEngineAnimatedCharacterAnimation* animation) {
    if (animation) _dictAnimations[animation->name()] = animation;
}

void GameEngineAnimatedCharacter::playAnimation(const std::string& name,
                                                const GameEngineAnimatedCharacterTransition& transition) {
    // While physics is active the call only logs: no ghost record, no clock reset, no switch.
    if (_isPhysics) {
        VMLog("GameEngineAnimatedCharacter: can't play animation while physics active");
        return;
    }
    // A morph starts from the parts' pose as it is now.
    refreshPose();
    // The change goes to the ghost record before the switch, with the transition as given and
    // before a morph target of -1 is worked out below.
    if (_ghostRecord) {
        if (GameEngineGhostRecordAnimationChange* rec = _ghostRecord->newAnimationChange()) {
            rec->base.identifier = _ghostRecordIdentifier;
            rec->setAnimationName(name);
            rec->transition = transition;
            _ghostRecord->sendMultiplayerRecord(&rec->base);
        }
    }
    _animationFinishCount = 0;
    _internalAnimationTime = 0;
    // Loaded on demand; an unknown name leaves no active animation, and ticks then only refresh
    // the pose.
    preloadAnimation(name);
    auto it = _dictAnimations.find(name);
    Ref<GameEngineAnimatedCharacterAnimation> next = it == _dictAnimations.end() ? nullptr : it->second;
    _transition = transition;
    if (_transition.transitionType == 2) {
        if (next && _activeAnimation) {
            _internalAnimationTime = _transition.startTime;
            // A target of -1 is worked out as start plus morph time, wrapped to the new length:
            // start 800, morph 300 and length 1000 give 1100 % 1000 = 100; the sum is taken in 64
            // bits so it cannot overflow.
            if (_transition.morphTarget == -1) {
                const int length = next->internalMaxAnimationTime();
                const int64_t target = int64_t(_transition.startTime) + _transition.morphTime;
                _transition.morphTarget = int32_t(length > 0 ? target % length : target);
            }
            // Components pair by index; only the common prefix morphs.
            const auto& from = _activeAnimation->components();
            const auto& to = next->components();
            for (size_t i = 0; i < std::min(from.size(), to.size()); ++i)
                from[i]->copyMorphKeyframe(to[i].get(), _transition.morphTarget, *next);
        } else {
            // Without both animations there is nothing to morph from, and zero morph time keeps
            // forwardAnimationTimeBy from counting a morph down.
            _transition.morphTime = 0;
            _transition.morphTimeInitial = 0;
        }
    }
    // The old animation is deactivated before the new one is activated.
    if (_activeAnimation) _activeAnimation->deactivate();
    _activeAnimation = next;
    if (_activeAnimation) _activeAnimation->activate();
    _loopAnimation = true;
    _animationEnded = false;
    _animationPaused = false;
    // A zero tick moves the clock nowhere but poses the parts at the start time at once.
    tick(0);
}

void GameEngineAnimatedCharacter::playAnimationFrom(const std::string& name, double seconds) {
    playAnimation(name);
    // Set after playAnimation, which reset the clock; 1.2345 seconds becomes 1234 ms by
    // truncation.
    _internalAnimationTime = int(seconds * 1000);
    updateAllComponents();
}

void GameEngineAnimatedCharacter::blendAnimationTo(const std::string& name, double morphTime, double morphTarget) {
    if (morphTime <= 0) {
        playAnimation(name);
        return;
    }
    GameEngineAnimatedCharacterTransition t;
    t.transitionType = 2;
    t.morphTime = t.morphTimeInitial = int32_t(morphTime * 1000);
    t.morphTarget = int32_t(morphTarget * 1000);
    // Starts early by the morph time so the morph ends exactly at the target: a 0.25 s morph to
    // 1.0 s gives a start of 750 ms and a target of 1000 ms.
    t.startTime = t.morphTarget - t.morphTime;
    playAnimation(name, t);
}

void GameEngineAnimatedCharacter::blendAnimationBy(const std::string& name, double morphTime) {
    if (morphTime <= 0) {
        playAnimation(name);
        return;
    }
    GameEngineAnimatedCharacterTransition t;
    t.transitionType = 2;
    t.morphTime = t.morphTimeInitial = int32_t(morphTime * 1000);
    t.morphTarget = -1;
    // Read here because playAnimation resets the clock to 0 before it uses startTime.
    t.startTime = _internalAnimationTime;
    playAnimation(name, t);
}

void GameEngineAnimatedCharacter::tick(double dt) { tick(dt, true); }

void GameEngineAnimatedCharacter::tick(double dt, bool pose) {
    // Nothing advances in physics mode, without an animation, while paused or after a single play
    // ended; the pose is still brought up to date if asked.
    if (_isPhysics || !_activeAnimation || _animationPaused || (!_loopAnimation && _animationEnded)) {
        if (pose) refreshPose();
        return;
    }
    // Playback speed scales the step, so 2 plays twice as fast and a negative speed runs
    // backwards.
    forwardAnimationTimeBy(double(_playbackSpeed) * dt);
    if (pose) {
        updateAllComponents();
    } else {
        // Without posing, the clock still wraps or ends and tells the delegate, but the parts stay
        // put until refreshPose sees the stale flag.
        advanceClock();
        _poseStale = true;
    }
}

void GameEngineAnimatedCharacter::refreshPose() {
    if (!_poseStale) return;
    _poseStale = false;
    // The parts' pose is a function of the clock (and the morph) alone.
    if (_activeAnimation && !_isPhysics) _activeAnimation->updateAllComponents();
}

void GameEngineAnimatedCharacter::forwardAnimationTimeBy(double seconds) {
    // Truncated toward zero, so 0.0169 s gives 16 ms; non-finite steps count as 0 and others are
    // limited to a billion ms either way.
    const double ms = std::trunc(seconds * 1000);
    const int step = std::isfinite(ms) ? int(std::clamp(ms, -1e9, 1e9)) : 0;
    _internalAnimationTime += step;
    // A single wrap when running backwards: -200 with a length of 1000 becomes 800.
    if (_internalAnimationTime < 0 && _activeAnimation)
        _internalAnimationTime += _activeAnimation->internalMaxAnimationTime();
    if (_transition.transitionType != 0 && _transition.morphTime >= 1) {
        // The morph counts down by the size of the step even when running backwards; when it runs
        // out, the clock jumps to the morph target and the transition ends.
        _transition.morphTime -= std::abs(step);
        if (_transition.morphTime <= 0) {
            _transition.transitionType = 0;
            _transition.morphTime = 0;
            _internalAnimationTime = _transition.morphTarget;
        }
    }
}

void GameEngineAnimatedCharacter::updateAllComponents() {
    if (!_activeAnimation) return;
    advanceClock();
    _poseStale = false;
    _activeAnimation->updateAllComponents();
}

void GameEngineAnimatedCharacter::advanceClock() {
    if (!_activeAnimation) return;
    const int length = _activeAnimation->internalMaxAnimationTime();
    // Only passing the length counts: a clock equal to the length neither wraps nor ends.
    if (_internalAnimationTime > length) {
        if (_loopAnimation) {
            ++_animationFinishCount;
            // The overshoot is dropped: 1010 ms in a 1000 ms animation restarts at 0, not at 10.
            _internalAnimationTime = 0;
            if (_delegate) _delegate->animationRestarted(this);
        } else {
            // Every look at the clock past the end of a single play tells the
            // delegate: the tick that passes it (the ticks after it stand),
            // and each later setAnimationTime or updateAllComponents past it.
            if (_delegate) _delegate->animationEnded(this);
            _animationEnded = true;
        }
    }
}

void GameEngineAnimatedCharacter::setAnimationTime(double seconds) {
    _internalAnimationTime = int(seconds * 1000);
    // Clearing the ended flag lets a single play that had ended run again from the new time.
    _animationEnded = false;
    updateAllComponents();
}

void GameEngineAnimatedCharacter::applySpriteMapping_(const std::string& spriteName, const Value& entry) {
    _map.set(spriteName, entry);
}

void GameEngineAnimatedCharacter::applySpriteMappingByDict(const Value& dict) {
    if (!dict.isDictionary()) return;
    // Entries merge into the existing mapping, and null values are skipped, so they neither set
    // nor remove a name; every cached animation then remaps.
    for (const auto& [k, v] : dict.asDictionary())
        if (!v.isNull()) _map.set(k, v);
    updateMappingForAllAnimations();
}

void GameEngineAnimatedCharacter::clearSpriteMapping() {
    _map = Value::dictionary();
    updateMappingForAllAnimations();
}

void GameEngineAnimatedCharacter::updateMappingForAllAnimations() {
    for (const auto& [name, a] : _dictAnimations) a->updateMapping();
}

void GameEngineAnimatedCharacter::toPhysic() {
    _switchToSpritesOnly = false;
    doToPhysics();
}

void GameEngineAnimatedCharacter::toSprites() {
    _switchToSpritesOnly = true;
    doToPhysics();
}

void GameEngineAnimatedCharacter::doToPhysics() {
    // Runs once: it returns when already in physics or without an animation, and the camera scale
    // check applies only when real bodies are wanted, not for sprites only.
    if (_isPhysics || !_activeAnimation) return;
    // The bodies start where the parts are posed now.
    refreshPose();
    if (!_switchToSpritesOnly)
        VM_ASSERT(GameEngineCamera::Instance()->scale() == 1.0f,
                  "GameEngineAnimatedCharacer::toPhysics not possible if camera scale is not equal to 1.0");
    _isPhysics = true;
    _activeAnimation->toPhysic();
    if (_ghostRecord) _ghostRecord->record(true);
}

void GameEngineAnimatedCharacter::addPhysicObject(GameEnginePhysicObject* o) {
    if (o) _physicObjects.emplace_back(o);
}

void GameEngineAnimatedCharacter::removePhysicObject(GameEnginePhysicObject* o) {
    // Removes every entry that holds this object, not only the first.
    std::erase_if(_physicObjects, [o](const Ref<GameEnginePhysicObject>& p) { return p.get() == o; });
}

// Percent bounds become a factor: 80 to 120 gives 0.8 to 1.2 in steps of 0.01.
float GameEngineAnimatedCharacter::randomFactor(int minPercent, int maxPercent) {
    return float(GameEngineMath::Instance()->getRandomFrom(minPercent, maxPercent)) * 0.01f;
}

// Multiplying by mass gives every body the same acceleration for the same force; wildMode draws a
// separate factor for y, otherwise x and y share one.
void GameEngineAnimatedCharacter::applyForce(const CGPoint& force, int randomMinPercent, int randomMaxPercent,
                                             bool wildMode) {
    if (!_isPhysics) return;
    // Works on the registered physics objects, while the randomised velocity methods below work on
    // the active animation's part bodies.
    for (const auto& o : _physicObjects) {
        if (!o->body()) continue;
        const float kx = randomFactor(randomMinPercent, randomMaxPercent);
        const float ky = wildMode ? randomFactor(randomMinPercent, randomMaxPercent) : kx;
        const double mass = o->body()->GetMass();
        o->applyForce({force.x * mass * kx, force.y * mass * ky});
    }
}

void GameEngineAnimatedCharacter::setLinearVelocity(const CGPoint& v) {
    if (!_isPhysics) return;
    for (const auto& o : _physicObjects) o->setLinearVelocity(v);
}

namespace {
// Each part's body in the active animation.
template <class Fn>
void forEachComponentBody(GameEngineAnimatedCharacterAnimation* animation, Fn fn) {
    if (!animation) return;
    for (const auto& c : animation->components())
        if (GameEnginePhysicObject* o = c->physicObject(); o && o->body()) fn(o);
}
}  // namespace

void GameEngineAnimatedCharacter::setLinearVelocityWildMode(const CGPoint& v, int randomMinPercent,
                                                            int randomMaxPercent, bool wildMode) {
    if (!_isPhysics) return;
    forEachComponentBody(_activeAnimation.get(), [&](GameEnginePhysicObject* o) {
        const float kx = randomFactor(randomMinPercent, randomMaxPercent);
        const float ky = wildMode ? randomFactor(randomMinPercent, randomMaxPercent) : kx;
        o->setLinearVelocity({v.x * kx, v.y * ky});
    });
}

void GameEngineAnimatedCharacter::setLinearVelocityAffectY(const CGPoint& v, int randomMinPercent,
                                                           int randomMaxPercent, bool affectY) {
    if (!_isPhysics) return;
    forEachComponentBody(_activeAnimation.get(), [&](GameEnginePhysicObject* o) {
        const float kx = randomFactor(randomMinPercent, randomMaxPercent);
        // With affectY off, the y velocity is kept as given, with factor 1.
        const float ky = affectY ? randomFactor(randomMinPercent, randomMaxPercent) : 1.0f;
        o->setLinearVelocity({v.x * kx, v.y * ky});
    });
}

void GameEngineAnimatedCharacter::setLinearVelocity(const CGPoint& v, int randomMinPercentX, int randomMaxPercentX,
                                                    int randomMinPercentY, int randomMaxPercentY) {
    if (!_isPhysics) return;
    forEachComponentBody(_activeAnimation.get(), [&](GameEnginePhysicObject* o) {
        const float kx = randomFactor(randomMinPercentX, randomMaxPercentX);
        const float ky = randomFactor(randomMinPercentY, randomMaxPercentY);
        o->setLinearVelocity({v.x * kx, v.y * ky});
    });
}

void GameEngineAnimatedCharacter::setAngularVelocity(float w, int randomMinPercent, int randomMaxPercent) {
    if (!_isPhysics) return;
    forEachComponentBody(_activeAnimation.get(), [&](GameEnginePhysicObject* o) {
        o->setAngularVelocity(w * randomFactor(randomMinPercent, randomMaxPercent));
    });
}

void GameEngineAnimatedCharacter::setLinearDamping(float damping) {
    if (!_isPhysics) return;
    for (const auto& o : _physicObjects)
        if (o->body()) o->body()->SetLinearDamping(damping);
}

void GameEngineAnimatedCharacter::setGravityScale(float scale) {
    if (!_isPhysics) return;
    for (const auto& o : _physicObjects)
        if (o->body()) o->body()->SetGravityScale(scale);
}

bool GameEngineAnimatedCharacter::solveJointsWithChance(int chance) {
    if (!_isPhysics) return false;
    bool removed = false;
    GameEngineMath* math = GameEngineMath::Instance();
    GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
    for (const auto& o : _physicObjects) {
        // Each object with a body gets its own chance roll.
        if (!o->body() || !math->getRandomBoolWithChance(chance)) continue;
        b2JointEdge* edge = o->body()->GetJointList();
        if (!edge) continue;
        // Only the first joint on the body's list goes per object.
        b2Joint* joint = edge->joint;
        // Parts holding the joint forget it before the world destroys it, so none keeps a pointer
        // to it.
        if (_activeAnimation)
            for (const auto& c : _activeAnimation->components())
                if (c->joint() == joint) c->clearJoint();
        world->destroyJoint(joint);
        removed = true;
    }
    // True when at least one joint was destroyed.
    return removed;
}

void GameEngineAnimatedCharacter::resetAnimation() {
    if (_activeAnimation) _activeAnimation->removePhysicObjects();
}

void GameEngineAnimatedCharacter::reset() {
    resetAnimation();
    _isPhysics = false;
    setRotation(0);
    setPosition({0, 0});
    setVisible(true);
    // Ended stops ticking only for a single play; a looping animation keeps running after reset.
    _animationEnded = true;
}

void GameEngineAnimatedCharacter::resetWithAnimation(const std::string& name) {
    reset();
    playAnimation(name);
}

bool GameEngineAnimatedCharacter::hitsScreenRect(const CGRect& rect) {
    if (!_activeAnimation) return false;
    refreshPose();
    GameEngineMath* math = GameEngineMath::Instance();
    for (const auto& c : _activeAnimation->components()) {
        // The part's bounding box, moved so that its anchor sits where the
        // anchor shows on the screen.
        CGRect box = c->boundingBox();
        const CGPoint at = c->convertToWorldSpaceAR(CGPoint{0, 0});
        // Example: an anchor on screen at (300, 200) and a position of (50, 40) move the box by
        // (250, 160).
        box.origin.x += at.x - c->position().x;
        box.origin.y += at.y - c->position().y;
        if (math->rectIntersectsRect(box, rect)) return true;
    }
    return false;
}

CGPoint GameEngineAnimatedCharacter::getComponentScreenPosition(const std::string& name) {
    if (!_activeAnimation) return {0, 0};
    refreshPose();
    // Posed first, so the position reflects the current clock.
    return _activeAnimation->getScreenPositionOfComponentWithName(name);
}

CGPoint GameEngineAnimatedCharacter::getComponentWorldPosition(const std::string& name) {
    const CGPoint p = getComponentScreenPosition(name);
    const CGPoint camera = GameEngineCamera::Instance()->position();
    // World position is the screen position plus the camera position.
    return {p.x + camera.x, p.y + camera.y};
}

void GameEngineAnimatedCharacter::setColorR(int r, int g, int b) {
    if (!_activeAnimation) return;
    // Each channel keeps its low 8 bits, so 300 becomes 44.
    const ccColor3B color{uint8_t(r & 0xFF), uint8_t(g & 0xFF), uint8_t(b & 0xFF)};
    setColor(color);
    // The character, each part's sprite and each part body's sprite all get the color.
    for (const auto& c : _activeAnimation->components()) {
        if (CCSprite* s = c->sprite()) s->setColor(color);
        if (GameEnginePhysicObject* o = c->physicObject())
            if (CCSprite* s = o->sprite()) s->setColor(color);
    }
}

void GameEngineAnimatedCharacter::setOpacity(uint8_t opacity) {
    if (!_activeAnimation) return;
    // Only the parts take the opacity; the character's own node keeps its opacity.
    for (const auto& c : _activeAnimation->components()) c->setOpacity(opacity);
}
