/*
 * Runs a level animation as a two-state loop. While _playing is false, _timeUntilPlay counts down.
 * While it is true, the character ticks until its animation ends, and then the wait restarts from
 * loopDelay. initWithDict sets the defaults, calls the base init, and builds the character on the
 * default sprite sheet. onCreate puts the character on the sheet and shows the first frame.
 * onRemove takes it off and rearms the start delay.
 */
#include "Animation.h"

#include "GameEngineSpriteSheet.h"
#include "Log.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> Animation::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Animation>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Animation::~Animation() {
    if (_character) _character->removeFromParentAndCleanup(true);
}

bool Animation::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Defaults are set before the base init, so values it sets through the keys stand. _animation
    // is checked right after it.
    _animation.clear();
    _startDelay = 0;
    _loopDelay = 0;
    _useRotation = 0;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _character = GameEngineAnimatedCharacter::characterWithSpriteSheet(GameEngineSpriteSheet::defaultSpriteSheet());
    if (!_animation.empty()) {
        // A missing animation is only logged. The node still initialises and never plays, since
        // onCreate and tick check dictAnimations first.
        _character->preloadAnimation(_animation);
        if (!_character->dictAnimations().count(_animation))
            VMLog("Animation: \"%s\" shows nothing without its animation \"%s\"", _name.c_str(), _animation.c_str());
    } else {
        VMLog("Animation: \"%s\" names no animation", _name.c_str());
    }
    _playing = false;
    _timeUntilPlay = _startDelay;
    return true;
}

const LandscapeParameterTable& Animation::animationParameters() {
    using T = Animation;
    using P = LandscapeParameterType;
    // Built once. It chains to the base object's table, so these four keys add to the object keys.
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"animation", P::String,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._animation = v.asString(); })},
            {"startDelay", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteDouble(v, "Animation", "startDelay", n._startDelay);
             })},
            {"loopDelay", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteDouble(v, "Animation", "loopDelay", n._loopDelay);
             })},
            {"useRotation", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 n._useRotation = SceneryKeys::integer(v);
             })},
        });
    return table;
}

void Animation::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    if (!_character) return;
    // Added once, at the object's z order; onRemove takes it off again.
    if (!_character->parent()) GameEngineSpriteSheet::defaultSpriteSheet()->addSprite(_character.get(), _zOrder);
    // Rotation is copied only when useRotation is non-zero, so 0 leaves the character unrotated.
    if (_useRotation != 0) _character->setRotation(_rotation);
    _character->setPosition(_position);
    if (_character->dictAnimations().count(_animation)) {
        // The first frame shows until the first play.
        _character->playAnimation(_animation);
        // A zero tick poses the first frame without advancing it. _playing stays false, so the
        // real play still waits for startDelay.
        _character->tick(0);
    }
}

void Animation::tick(double dt) {
    if (!_character) return;
    if (!_playing) {
        _timeUntilPlay -= dt;
        // The test is strict. With startDelay 0, the first tick of dt 0.016 reaches -0.016 and
        // plays, and the overshoot is not carried into the play.
        if (_timeUntilPlay < 0 && _character->dictAnimations().count(_animation)) {
            _character->playAnimation(_animation);
            // Each play is a single run; the repeat comes from restarting after loopDelay.
            _character->setLoopAnimation(false);
            _playing = true;
        }
    }
    // Away from the screen the play's clock runs on unseen; the parts take
    // the pose of the time reached when the animation comes near again.
    const bool seen = isNearScreen();
    if (_playing) {
        _character->tick(dt, seen);
        if (_character->animationEnded()) {
            _playing = false;
            _timeUntilPlay = _loopDelay;
        }
    } else if (seen) {
        // While waiting, the pose is refreshed only when the animation is near the screen.
        _character->refreshPose();
    }
}

void Animation::onRemove() {
    _playing = false;
    // Rearming here makes each activation wait startDelay again.
    _timeUntilPlay = _startDelay;
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    // The character is removed through the sheet only when its parent is the sheet's batch node.
    if (_character && _character->parent() && _character->parent() == sheet->spriteBatchNode())
        sheet->removeSprite(_character.get());
    GameEngineLandscapeGameObject::onRemove();
}
