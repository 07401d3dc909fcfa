/*
 * Places the finish flag and its socket, turned with the node's rotation, and a narrow sensor that
 * detects the bike. The flag's position is worked out at init. The flag is added to the game layer
 * and the socket is made in onCreate; onRemove takes both off again. The first bike touch before a
 * crash marks the goal touched in GameHelper and plays sounds graded by the star times. tick then
 * swings the flag with a dying oscillation.
 */
#include "Goal.h"

#include <cmath>

#include "CCLayer.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr int kGoalPhysicType = 10;

// Unit vector for an angle in degrees.
CGPoint direction(double degrees) { return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)}; }

}  // namespace

Ref<GameEngineLandscapeNode> Goal::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Goal>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Goal::~Goal() {
    if (_wavingSprite) _wavingSprite->removeFromParentAndCleanup(false);
    if (_spSocket) _spSocket->removeFromParentAndCleanup(false);
}

bool Goal::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!GameEngineLandscapeSprite::initWithDict(dict, landscape)) return false;
    // The goal draws no image of its own and has no body from the image.
    _path.clear();

    const float r = _rotation;
    // For r = 0, down is (0, -1) and along is (1, 0): the inner point lies 30 below the node and
    // the flag starts 6 to its left.
    const CGPoint down = direction(-(double(r) + 90));
    const CGPoint along = direction(-double(r));
    _positionIntern = {_position.x + 30 * down.x, _position.y + 30 * down.y};
    CGPoint flagPosition{_positionIntern.x - 6 * along.x, _positionIntern.y - 6 * along.y};
    GameEngineDevice* device = GameEngineDevice::Instance();
    const bool bigScreen = device->isRetinaDevice() || device->isIPad();
    if (!bigScreen) {
        // The small flag stands lower on its pole.
        flagPosition.x += -0.425 * 30 * down.x;
        flagPosition.y += -0.425 * 30 * down.y;
    }
    _wavingSprite = GameEngineWavingSprite::spriteWithFileName("goalFlag.png", 10, 6, 32, CGPoint{0, 0});
    if (_wavingSprite) {
        _wavingSprite->setAnchorPoint({0.5, 0});
        _wavingSprite->setScaleX(1.5f);
        _wavingSprite->setScaleY(1.5f);
        _wavingSprite->setPosition(flagPosition);
        _wavingSprite->setSpeed(18);
        _wavingSprite->setRotation(r);
        // The wave peak is doubled on retina and iPad screens.
        _wavingSprite->setPeak(bigScreen ? 32 : 16);
    }
    _gh = GameHelper::Instance();
    GameEngineAudio::Instance()->preloadEffect("parachuteOpen.wav");
    return true;
}

void Goal::onCreate() {
    GameEngineLandscapeSprite::onCreate();
    // A sensor with half width 4 and half height 30, built again on each activation.
    _physicObject = LevelObjectZone::createZoneBody(this, 4, 30, kGoalPhysicType, true);
    const float r = _rotation;
    // The flag is added only when it has no parent, so a reactivation does not add it twice.
    if (_wavingSprite && !_wavingSprite->parent()) {
        if (CCLayer* layer = _gh->gameLayer()) layer->addChild(_wavingSprite.get(), _zOrder);
    }
    _spSocket = GameEngineSpriteSheet::defaultSpriteSheet()->spriteWithFrame("flagSocket.png", _positionIntern,
                                                                             LevelObjectZone::kBehindBikeZ);
    if (_spSocket) {
        _spSocket->setRotation(r);
        _spSocket->setAnchorPoint({0.76, -0.4});
        _spSocket->setScale(1.5f);
    }
    if (_wavingSprite) _wavingSprite->setRotation(r);
    // The swing clock restarts with each activation.
    _timeSincePlayerTouch = 0;
}

void Goal::onRemove() {
    _physicObject = nullptr;
    if (_wavingSprite) _wavingSprite->removeFromParentAndCleanup(false);
    if (_spSocket) _spSocket->removeFromParentAndCleanup(false);
    _spSocket = nullptr;
    GameEngineLandscapeSprite::onRemove();
}

void Goal::tick(double dt) {
    if (!_gh->goalTouched()) return;
    const float t = float(_timeSincePlayerTouch + dt);
    _timeSincePlayerTouch = t;
    // A swing that dies away.
    if (_wavingSprite)
        _wavingSprite->setRotation(float(std::sin(4.0 * double(t))) * 45.0f / (t * t + 1.0f) + _rotation);
}

void Goal::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isBikePart(other)) return;
    // Only the first touch counts, and none after a crash.
    if (_gh->goalTouched() || _gh->bikeCrashed()) return;
    _gh->setGoalTouched(true);
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->playEffect("parachuteOpen.wav");
    audio->playEffect("finished.wav");
    const double time = _gh->currentTime();
    // Under the 3-star time the gain is 0.8 at pitch 1.15, under the 2-star time it is 0.4,
    // otherwise 0.1. Under the 3-star time but not the 2-star time it would be 0.5.
    float gain = time < _gh->time2Stars() ? 0.4f : 0.1f;
    float pitch = 1.0f;
    if (time < _gh->time3Stars()) {
        gain += 0.4f;
        pitch = 1.15f;
    }
    audio->playEffectPitchGain("applauseGoal.wav", pitch, gain);
}
