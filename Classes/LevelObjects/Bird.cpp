/*
 * Places a bird in the level. It perches until the player enters its scare square, then flies off
 * with flapping frames and marks its flock as scared. A contact with its sensor body shreds it
 * into feathers. Each bird is assigned a flock once: it joins a bird within 79 units that already
 * has a flock, or else takes a new id from the file-wide counter. The state moves from created to
 * perched in onCreate, to flying in scare and to shredded in shred. tick moves the sprite, node
 * and sensor, and allowedToRemove keeps the bird until its sprite or feathers leave the screen
 * rectangle.
 */
#include "Bird.h"

#include <cmath>
#include <limits>

#include "Assert.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "Log.h"

namespace {

// Each new flock takes the next value, and flockCounter reports it.
int gFlockCounter = 0;

// The perched frame, then the flap cycle 1, 2, 1, 3, 4, 3.
constexpr int kFrameNumbers[Bird::kFrameCount] = {0, 1, 2, 1, 3, 4, 3};

// A whole-number key: a non-finite number keeps the default (logged), a
// number beyond 32 bits is clamped.
void setIntKey(Bird& bird, const char* key, const Value& v, void (Bird::*set)(int)) {
    // Only real numbers can be non-finite. A finite value out of range is clamped, so 3000000000
    // becomes 2147483647.
    if (v.isReal() && !std::isfinite(v.doubleValue())) {
        VMLog("Bird %s: key %s is not a finite number, default kept", bird.name().c_str(), key);
        return;
    }
    const int64_t i = v.intValue();
    const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    (bird.*set)(int(i < lo ? lo : i > hi ? hi : i));
}

}  // namespace

Ref<GameEngineLandscapeNode> Bird::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Bird>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Bird::~Bird() {
    for (const Ref<Feather>& f : _feathers)
        if (f) f->deactivate(true);
}

int Bird::flockCounter() { return gFlockCounter; }

const LandscapeParameterTable& Bird::birdParameters() {
    using T = Bird;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeSprite::spriteParameters(),
        {
            {"scareDistance", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>(
                 [](T& n, const Value& v) { setIntKey(n, "scareDistance", v, &Bird::setScareDistance); })},
            {"flyChance", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>(
                 [](T& n, const Value& v) { setIntKey(n, "flyChance", v, &Bird::setFlyChance); })},
            {"hidden", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>(
                 [](T& n, const Value& v) { setIntKey(n, "hidden", v, &Bird::setHidden); })},
        });
    return table;
}

bool Bird::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Defaults come before the base init, so the scareDistance and flyChance keys replace 180 and
    // 100.
    _scareDistance = 180;
    _flyChance = 100;
    if (!GameEngineLandscapeSprite::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    GameEngineAudio* audio = GameEngineAudio::Instance();
    for (const char* effect : {"flap.mp3", "birdshred.wav", "crow.wav"}) audio->preloadEffect(effect);
    _allowCreate = true;
    _hasFrames = true;
    for (int i = 0; i < kFrameCount; ++i) {
        // All seven frames are tried, but only the first miss is logged. Any miss keeps the bird
        // still, since _willFly needs _hasFrames.
        if (loadFrameWithIndex(i) || !_hasFrames) continue;
        _hasFrames = false;
        VMLog("Bird %s: sprite frame bird%d.png is missing, the bird stays still", _name.c_str(), kFrameNumbers[i]);
    }
    _state = kStateCreated;
    _originalPosition = _position;
    _flockId = -1;
    createFeathers();
    // The rectangle runs from (-20, -20) to (500, 340) in screen coordinates.
    _screenRect = CGRect{{-20, -20}, {520, 360}};
    return true;
}

bool Bird::loadFrameWithIndex(int index) {
    if (index < 0 || index >= kFrameCount) return false;
    char name[32];
    // Index 3 loads bird1.png again, so the flap cycle reuses frames through kFrameNumbers.
    snprintf(name, sizeof name, "bird%d.png", kFrameNumbers[index]);
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    _frames[size_t(index)] = frame;
    return frame != nullptr;
}

void Bird::createFeathers() {
    bool missing = false;
    for (Ref<Feather>& f : _feathers) {
        // Every slot is filled, so shred, tick and the destructor index the feathers without null
        // checks.
        f = Feather::feather();
        if (!f->sprite()) missing = true;
    }
    if (missing) VMLog("Bird %s: sprite frame feather.png is missing, no feathers fly", _name.c_str());
}

void Bird::setSpriteFrameIndex(int index) {
    // An index out of range or a missing frame leaves the current frame shown.
    if (!_sprite || index < 0 || index >= kFrameCount || !_frames[size_t(index)]) return;
    _sprite->setDisplayFrame(_frames[size_t(index)].get());
}

void Bird::onLandscapeReady() {
    // Assigned once per bird; onCreate may already have done it.
    if (_flockId != -1) return;
    if (_landscape) {
        for (const Ref<GameEngineLandscapeNode>& node : _landscape->nodes()) {
            if (node.get() == this) continue;
            auto* other = dynamic_cast<Bird*>(node.get());
            if (!other) continue;
            const float dx = float(other->position().x) - float(_position.x);
            const float dy = float(other->position().y) - float(_position.y);
            // The distance is truncated to an integer, so 79.9 becomes 79 and joins the flock
            // while 80 does not.
            const int distance = int(std::sqrt(dx * dx + dy * dy));
            // A bird joins only a neighbour that already has an id, so the outcome depends on the
            // order in which birds were assigned.
            if (distance <= 79 && other->flockId() != -1) {
                _flockId = other->flockId();
                return;
            }
        }
    }
    _flockId = gFlockCounter++;
}

void Bird::onCreate() {
    // A persistent bird is made active while the level is still loading,
    // before the landscape is ready: it takes its flock now, from the birds
    // made so far.
    if (_flockId == -1) onLandscapeReady();
    VM_ASSERT(_flockId != -1, "no flock Id for bird assigned");
    GameEngineLandscapeSprite::onCreate();
    _perchPlaced = false;
    GameEngineMath* math = GameEngineMath::Instance();
    // Drawn anew on each activation. A bird without frames never flies, gets no sensor and returns
    // at the top of tick.
    _willFly = _hasFrames && math->getRandomBoolWithChance(_flyChance);
    if (!_sprite) return;
    // scare clears _allowCreate, so a bird that was once scared stays hidden on later activations.
    if (_allowCreate) {
        _flockScared = false;
        _isScared = false;
        _isShred = false;
        _worldPos = _position;
        setSpriteFrameIndex(0);
        _frameIndex = 1;
        _cntOmit = 0;
        _state = kStatePerched;
        _sprite->setVisible(true);
        _sprite->setPosition(_worldPos);
        const int half = _scareDistance / 2;
        // The square is centred on the perch. With scareDistance 180 at (1000, 200), it spans x
        // 910 to 1090 and y 110 to 290.
        _scareRect = CGRect{{_worldPos.x - half, _worldPos.y - half}, {double(_scareDistance), double(_scareDistance)}};
        const float vx = float(math->getRandomFrom(20, 50)) * 0.1f;
        // An unscaled sprite, scaleX 1, flies left and a flipped one flies right. Speeds are
        // random tenths from 20 to 50, added once per tick and not scaled by dt.
        _velocity.x = _sprite->scaleX() == 1.0f ? -vx : vx;
        _velocity.y = float(math->getRandomFrom(20, 50)) * 0.1f;
        if (_hidden != 0) _sprite->setVisible(false);
    } else {
        _sprite->setVisible(false);
    }
}

void Bird::tick(double dt) {
    if (!_willFly || !_sprite) return;
    // A perched bird whose image, node and sensor already sit on the perch
    // only watches for the player (and for the screen to reach its sensor
    // line); the full step below would set them to where they are.
    if (_perchPlaced && _state == kStatePerched &&
        !GameEngineMath::Instance()->rectContainsPoint(_scareRect, _gh->playerPosition())) {
        if (!_physicObject && GameEngineCamera::Instance()->getScreenPos(_worldPos).x < kSensorScreenX)
            createPhysics();
        return;
    }
    const CGPoint screen = GameEngineCamera::Instance()->getScreenPos(_worldPos);
    switch (_state) {
        case kStatePerched:
            if (GameEngineMath::Instance()->rectContainsPoint(_scareRect, _gh->playerPosition())) scare();
            break;
        case kStateShredded:
            // Drops the bird's reference to its sensor; from then on, only the feathers move.
            _physicObject = nullptr;
            _sprite->setVisible(false);
            for (const Ref<Feather>& f : _feathers) f->tick(dt);
            break;
        case kStateFlying:
            // A new frame every third tick, cycling through indices 1 to 6 and never returning to
            // the perched frame 0.
            if (++_cntOmit >= 3) {
                _cntOmit = 0;
                setSpriteFrameIndex(_frameIndex);
                if (++_frameIndex >= kFrameCount) _frameIndex = 1;
            }
            _worldPos.x += _velocity.x;
            _worldPos.y += _velocity.y;
            break;
        default: break;
    }
    _sprite->setPosition(_worldPos);
    // A shredded bird's node and sensor stay where it was shredded.
    if (_state == kStateShredded) return;
    setPosition(_worldPos);
    if (_physicObject) {
        _physicObject->setPos(_worldPos);
    } else if (screen.x < kSensorScreenX) {
        createPhysics();
    }
    // Set only after a full step, so the short path at the top of tick applies from the second
    // perched tick on.
    _perchPlaced = _state == kStatePerched;
}

void Bird::scare() {
    if (_state != kStatePerched) return;
    _allowCreate = false;
    // The first scared bird of a flock walks the nodes once. Every member, this one included, gets
    // the flag, so later scares in the flock skip the walk.
    if (!_flockScared) {
        if (_landscape) {
            for (const Ref<GameEngineLandscapeNode>& node : _landscape->nodes())
                if (auto* other = dynamic_cast<Bird*>(node.get()); other && other->flockId() == _flockId)
                    other->setFlockScared(true);
        }
        _flockScared = true;
    }
    _state = kStateFlying;
    _isScared = true;
    _sprite->setVisible(true);
    // The flap timer lives in GameHelper and is shared by all birds, so a flock scared together
    // plays the sound once.
    if (_gh->nextFlapSoundTime() < 0) {
        GameEngineAudio::Instance()->playEffectGain("flap.mp3", 0.65f);
        _gh->setNextFlapSoundTime(1.0f);
    }
}

void Bird::createPhysics() {
    if (!_willFly) return;
    _physicObject = GameEnginePhysicObject::objectWithDelegate(this);
    _physicObject->setPhysicType(kPhysicType);
    _physicObject->setEnableSpriteUpdate(false);
    // A failed body is only logged, and the object stays assigned, so tick keeps setting its
    // position.
    if (!_physicObject->createBoxBody(GameEnginePhysicWorld::Instance(), _worldPos, 6, 6, 0, 0, 0, true, true, 0))
        VMLog("Bird %s: no sensor body", _name.c_str());
}

void Bird::collisionWith(GameEnginePhysicObject*, b2Contact*) {
    if (_willFly) shred();
}

void Bird::shred() {
    if (_state == kStateShredded) return;
    GameEngineMath* math = GameEngineMath::Instance();
    // Between 4 and kFeatherCount feathers fly, taken from the front of the array.
    const int count = math->getRandomFrom(4, kFeatherCount);
    for (int i = 0; i < count; ++i) _feathers[size_t(i)]->activateWithWorldPos(_worldPos);
    _state = kStateShredded;
    _isShred = true;
    GameEngineAudio* audio = GameEngineAudio::Instance();
    // Both sounds are gated by timers shared through GameHelper. The crow also needs a chance of
    // 15 to come up.
    if (_gh->shredSoundTime() <= 0) {
        audio->playEffectPitchGain("birdshred.wav", 1.15f, 1.0f);
        _gh->setShredSoundTime(0.1f);
    }
    if (_gh->timeBeforeAllowCrowSound() < 0 && math->getRandomBoolWithChance(15)) {
        audio->playEffectGain("crow.wav", 0.7f);
        _gh->resetTimeBeforeAllowCrowSound();
    }
}

bool Bird::allowedToRemove() {
    GameEngineCamera* camera = GameEngineCamera::Instance();
    GameEngineMath* math = GameEngineMath::Instance();
    // A bird that was scared, shredded later or not, is judged by its sprite alone, and becomes
    // removable once the sprite leaves the screen rectangle.
    if (_isScared && _sprite) return !math->rectContainsPoint(_screenRect, camera->getScreenPos(_sprite->position()));
    // A bird shredded while perched waits until no feather is left in the rectangle.
    if (_isShred && !_isScared) {
        for (const Ref<Feather>& f : _feathers)
            if (math->rectContainsPoint(_screenRect, camera->getScreenPos(f->getWorldPos()))) return false;
        return true;
    }
    return GameEngineLandscapeSprite::allowedToRemove();
}

void Bird::onRemove() {
    if (_sprite) _sprite->removeFromParentAndCleanup(false);
    GameEngineLandscapeSprite::onRemove();
    // Restored to its placed position, so the next activation perches where the level put it.
    setPosition(_originalPosition);
    _physicObject = nullptr;
    for (const Ref<Feather>& f : _feathers) f->deactivate(false);
}
