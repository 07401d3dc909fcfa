// Bike construction: taking over the model's parts, springs, weight, skins,
// the special parts of rocket and future bikes; reset, show and removal.

#include "Bike.h"
#include "Prefetch.h"

#include "DirtParticleManager.h"
#include "PlayerAudio.h"
#include "SmokeEmitter.h"
#include "BikeInfoManager.h"
#include "CCParticleSystemQuad.h"
#include "GameEngineAccelerometer.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "Log.h"

namespace {
// The rider's bodies, in the order they join `bikerBodies`.
constexpr const char* kRiderBodyOrder[] = {"bdTorso",    "bdHead",     "bdUpperArm",
                                           "bdLowerArm", "bdUpperLeg", "bdLowerLeg"};
// Parts every bike model must have: the frame, the wheels, the rider and
// what holds the rider on the bike.
constexpr const char* kRequiredBodies[] = {"bodyFrame", "bodyRearWheel", "bodyFrontWheel", "bdTorso",
                                           "bdHead",    "bdUpperArm",    "bdLowerArm",     "bdUpperLeg",
                                           "bdLowerLeg", "bdHelper"};
// Both lists are walked to the end by createWithBikeInfo, so every missing body and joint of a
// model is logged, not only the first one.
constexpr const char* kRequiredJoints[] = {"jtWheelRear", "jtWheelFront", "jtKnee",
                                           "jtShoulder",  "jtElbow",      "jtHeadWeld"};

// Device performance values 3 to 5 inclusive select the richer particle files for rocket and
// future bikes; any other value selects the light ones.
bool highPerformance() {
    const uint32_t p = GameEngineDevice::Instance()->devicePerformance();
    return p >= 3 && p <= 5;
}
}  // namespace

// --- construction ----------------------------------------------------------

Ref<Bike> Bike::bikeWithDefinition(BikeInfo* definition, const CGPoint& position, CCLayer* parentLayer) {
    // On a failed init the only reference is dropped and null is returned; initWithDefinition has
    // already unparsed whatever the model had built.
    Ref<Bike> b = makeRef<Bike>();
    if (!b->initWithDefinition(definition, position, parentLayer)) return nullptr;
    return b;
}

// A plain bike loads no model, so its part references stay null and the position and speed getters
// below return zero.
Ref<Bike> Bike::bike() {
    Ref<Bike> b = makeRef<Bike>();
    b->initAsGhost(false);
    return b;
}

// A ghost skips the accelerometer; initAsGhost always returns true, so no null check is needed
// here.
Ref<Bike> Bike::ghost() {
    Ref<Bike> b = makeRef<Bike>();
    b->initAsGhost(true);
    return b;
}

// Room for the six rider bodies of kRiderBodyOrder plus more added through setObjectAsBikerBody
// before the vector has to grow.
Bike::Bike() { _bikerBodies.reserve(16); }

Bike::~Bike() {
    // Releases the bike's own references to model parts, sounds, air records, helmet and smoke
    // before the sprites and particle systems are detached below.
    _bikerBodies.clear();
    _poBikeFrame = nullptr;
    _poWheelRear = nullptr;
    _poWheelFront = nullptr;
    _poPedalHelper = nullptr;
    _poHead = nullptr;
    _sndIdle = nullptr;
    _sndEngine = nullptr;
    _sndUnderground = nullptr;
    _sndBrake = nullptr;
    _sndAir = nullptr;
    _sndRocket = nullptr;
    _componentAirInfos.clear();
    _poHelmet = nullptr;
    _smokeEmitter = nullptr;
    // A ghost bike's sprites live in the sprite sheet's batch node.
    for (Ref<CCSprite>* sprite : {&_spGhostBody, &_spGhostWheelFront, &_spGhostWheelRear})
        if (*sprite) (*sprite)->removeFromParentAndCleanup(true);
    // A particle system stays scheduled until it is cleaned up, and the rocket
    // flame may already be off its layer, where removing it does nothing.
    for (Ref<CCParticleSystem>* system : {&_particleRocket, &_particleFutureRear, &_particleFutureFront}) {
        if (*system) {
            (*system)->removeFromParentAndCleanup(true);
            (*system)->cleanup();
        }
        *system = nullptr;
    }
}

// The model file is read first, because createWithBikeInfo looks up its named bodies and joints; a
// null definition or an unreadable model fails before anything else is set.
bool Bike::initWithDefinition(BikeInfo* definition, const CGPoint& position, CCLayer* parentLayer) {
    if (!definition) return false;
    if (!initFromFile(definition->model())) return false;
    _lrGame = parentLayer;
    _isGhost = false;
    _accelerometer = GameEngineAccelerometer::Instance();
    // Only a bike built from a definition, or a non-ghost plain bike, starts the accelerometer.
    _accelerometer->start();
    _gh = GameHelper::Instance();
    _dirtParticleManager = DirtParticleManager::Instance();
    _audio = PlayerAudio::Instance();
    _componentAirInfos.clear();
    // Cleared first, so a repeated init still ends with exactly kAirInfoCount (13) fresh air
    // records.
    for (int i = 0; i < kAirInfoCount; ++i) _componentAirInfos.push_back(ComponentAirInfo::airInfo());
    // Any of these streams can be null when its file is missing; every use here checks before
    // setting gain or looping.
    _sndUnderground = GameEngineAudioStream::streamWithFile("onGravel.wav");
    if (_sndUnderground) _sndUnderground->setGain(0.3f);
    _sndBrake = GameEngineAudioStream::streamWithFile("brake1.wav");
    if (_sndBrake) _sndBrake->setLooping(true);
    _sndAir = GameEngineAudioStream::streamWithFile("air2.wav");
    if (_sndAir) _sndAir->setLooping(true);
    if (!createWithBikeInfo(definition, position)) {
        // Nothing of a half-built bike stays in the world.
        unparse();
        return false;
    }
    // The smoke emitter is created only after the parts exist; future bikes get their own pair of
    // particle colours.
    _smokeEmitter = SmokeEmitter::emitter();
    if (_smokeEmitter) {
        _smokeEmitter->setIsEmitting(true);
        if (definition->isFuture())
            _smokeEmitter->setParticleColors(ccColor3B{167, 79, 232}, ccColor3B{10, 8, 15});
    }
    return true;
}

// Sets up only the singletons and the gravel sound: no model, no brake or air streams and no air
// records.
bool Bike::initAsGhost(bool isGhost) {
    _isGhost = isGhost;
    if (!isGhost) {
        _accelerometer = GameEngineAccelerometer::Instance();
        _accelerometer->start();
    }
    _gh = GameHelper::Instance();
    _dirtParticleManager = DirtParticleManager::Instance();
    _audio = PlayerAudio::Instance();
    _sndUnderground = GameEngineAudioStream::streamWithFile("onGravel.wav");
    if (_sndUnderground) _sndUnderground->setGain(0.3f);
    return true;
}

bool Bike::createWithBikeInfo(BikeInfo* definition, const CGPoint& position) {
    (void)position;
    if (!definition) return false;
    // Stored before the checks so that their log lines can name the model.
    _bikeInfo = definition;
    // A model without the parts the bike works with is refused before any of
    // them is taken over.
    bool ok = true;
    for (const char* name : kRequiredBodies) requiredBody(name, ok);
    for (const char* name : kRequiredJoints) requiredJoint(name, ok);
    if (!ok) return false;

    // Drops the previous frame and wheel references before they are looked up again from the
    // model.
    destroy();
    initAudio();

    _poBikeFrame = getPhysicObject("bodyFrame");
    _poWheelRear = getPhysicObject("bodyRearWheel");
    _poWheelFront = getPhysicObject("bodyFrontWheel");
    // These physic types let contact handlers tell frame, rear and front wheel apart from rider
    // parts (kTypeRider) and terrain.
    _poBikeFrame->setPhysicType(kTypeFrame);
    _poWheelRear->setPhysicType(kTypeRearWheel);
    _poWheelFront->setPhysicType(kTypeFrontWheel);
    _poBikeFrame->setCallExtendedCollisionSelector(true);
    _poWheelRear->setCallExtendedCollisionSelector(true);
    _poWheelFront->setCallExtendedCollisionSelector(true);
    setSpritesOpacity(255);

    // The motor references read null once a crash destroys the joints; the model-joint wrappers
    // are kept separately for setting springs.
    _motorRear = getJoint("jtWheelRear");
    _motorFront = getJoint("jtWheelFront");
    _modelJointRear = getModelJoint("jtWheelRear");
    _modelJointFront = getModelJoint("jtWheelFront");
    _wheelRear = _poWheelRear->body();
    _wheelFront = _poWheelFront->body();

    // Collisions of frame and wheels reach physicObjectCollidesWith through this delegate; rider
    // bodies get the same in setObjectAsBikerBody.
    _poBikeFrame->setDelegate(this);
    _poWheelFront->setDelegate(this);
    _poWheelRear->setDelegate(this);

    // Cleared so a rebuilt bike does not keep bodies of an earlier build; bodies join in
    // kRiderBodyOrder order.
    _bikerBodies.clear();
    for (const char* name : kRiderBodyOrder) setAsBikerBody(name);

    // bodyRearFork is optional: without it there is no pedal helper and the rear suspension skin
    // below is skipped.
    _poPedalHelper = getPhysicObject("bodyRearFork");
    _poHead = getPhysicObject("bdHead");
    if (_poPedalHelper) {
        _poPedalHelper->setEnableSpriteRotation(false);
        if (CCSprite* s = _poPedalHelper->sprite())
            if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet()) sheet->setZ(1, s);
    }

    // Springs as the model gives them, scaled by the bike's stiffness.
    const float stiffness = definition->springStiffnessPercent();
    // Example: stiffness 80 turns a model spring of 4 Hz with damping 0.7 into 3.2 Hz and 0.56; at
    // exactly 100 the model values are kept unchanged.
    if (GameEnginePhysicModelJoint* front = getModelJoint("jtWheelFront")) {
        _originalSpringFreqFront = front->frequencyHz();
        _originalSpringDampingFront = front->dampingRatio();
        if (stiffness != 100.0f) {
            _originalSpringFreqFront *= stiffness * 0.01f;
            _originalSpringDampingFront *= stiffness * 0.01f;
        }
    }
    if (GameEnginePhysicModelJoint* rear = getModelJoint("jtWheelRear")) {
        _originalSpringFreqRear = rear->frequencyHz();
        _originalSpringDampingRear = rear->dampingRatio();
        if (stiffness != 100.0f) {
            _originalSpringFreqRear *= stiffness * 0.01f;
            _originalSpringDampingRear *= stiffness * 0.01f;
        }
    }

    // Example: weight 120 multiplies the fixture density of every body of the model, rider
    // included, by 1.2.
    const float weight = definition->weightPercent();
    if (weight != 100.0f)
        for (int i = 0; i < getBodiesCount(); ++i)
            if (GameEnginePhysicObject* po = getPhysicObjectAt(i)) po->multiplyFixturesDensityBy(weight * 0.01f);

    // Skins of the bike table on the model's sprites.
    {
        // An empty frame name, a missing object or sprite, or a name the default sheet lacks
        // leaves the model's own sprite frame in place.
        auto skin = [](const std::string& frame, GameEnginePhysicObject* po) {
            if (frame.empty() || !po || !po->sprite()) return;
            GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
            if (sheet && sheet->containsFrameName(frame)) sheet->setFrame(frame, po->sprite());
        };
        skin(definition->frameBody(), _poBikeFrame);
        skin(definition->frameWheelFront(), _poWheelFront);
        skin(definition->frameWheelRear(), _poWheelRear);
        skin(definition->frameSuspensionFront(), getPhysicObject("frontSuspension"));
        skin(definition->frameSuspensionRear(), _poPedalHelper);
        skin(definition->frameHead(), getPhysicObject("bdHead"));
    }

    _demoAccelerationPower = 0.8f;
    _emitterAngleDFromCenter = definition->emitterAngleDFromCenter();
    _emitterDistanceFromCenter = definition->emitterDistanceFromCenter();
    // Each rope joint is destroyed only if the model has it, so models without rope joints are
    // accepted.
    if (definition->removeWheelRopeJoints()) {
        if (getJoint("jtRopeFront")) destroyJoint("jtRopeFront");
        if (getJoint("jtRopeRear")) destroyJoint("jtRopeRear");
    }
    // Degrees to radians: 0.017453292 is pi/180, so an offset of 90 becomes about 1.5708.
    _emitterAngleOffsetR = definition->emitterAngleOffset() * 0.017453292f;
    // As a sensor the lower leg still reports contacts but no longer pushes against other bodies.
    if (definition->makeLowerLegSensor())
        if (GameEnginePhysicObject* leg = getPhysicObject("bdLowerLeg")) {
            leg->setSensor(true);
            leg->setUserData4(true);
        }
    _spawnYOffset = definition->spawnYOffset();

    // Rocket bikes preload both rocket effects here and allow a larger minimum camera scale (0.25)
    // than other bikes (0.15).
    if (definition->isRocket()) {
        _rocketAngleFromBikeR = 2.9670596f;
        GameEngineAudio::Instance()->preloadEffect("rocket.wav");
        GameEngineAudio::Instance()->preloadEffect("rocketLoad.wav");
        const char* file = highPerformance() ? "particleRocketHi.plist" : "particleRocketLo.plist";
        _particleRocket = Ref<CCParticleSystem>(CCParticleSystemQuad::particleWithFile(file));
        // A missing particle file only leaves _particleRocket null; the bike is still built.
        if (!_particleRocket) VMLog("Bike: particle file '%s' missing, the rocket has no flame", file);
        _minimumCameraScale = 0.25f;
    } else {
        _minimumCameraScale = 0.15f;
    }
    if (definition->isFuture()) {
        // The menu layer is preferred when it exists; with neither layer the glow systems are
        // created but never added to a parent.
        CCLayer* target = _gh->menuLayer() ? _gh->menuLayer() : _gh->fixedParticleLayer();
        const char* file = highPerformance() ? "particleFuture.plist" : "particleFutureLo.plist";
        _particleFutureRear = Ref<CCParticleSystem>(CCParticleSystemQuad::particleWithFile(file));
        _particleFutureFront = Ref<CCParticleSystem>(CCParticleSystemQuad::particleWithFile(file));
        if (!_particleFutureRear || !_particleFutureFront)
            VMLog("Bike: particle file '%s' missing, the wheels have no glow", file);
        for (CCParticleSystem* p : {_particleFutureRear.get(), _particleFutureFront.get()}) {
            if (!p) continue;
            p->setPositionType(2);
            if (target) target->addChild(p);
        }
    }
    return true;
}

// A physic object without a b2Body counts as missing; the function can only clear `ok`, so the
// caller must start it at true.
GameEnginePhysicObject* Bike::requiredBody(const std::string& name, bool& ok) const {
    GameEnginePhysicObject* po = getPhysicObject(name);
    if (!po || !po->body()) {
        VMLog("Bike: model '%s' has no body '%s'; no bike is built",
              _bikeInfo ? _bikeInfo->model().c_str() : "", name.c_str());
        ok = false;
    }
    return po;
}

b2Joint* Bike::requiredJoint(const std::string& name, bool& ok) const {
    b2Joint* j = getJoint(name);
    if (!j) {
        VMLog("Bike: model '%s' has no joint '%s'; no bike is built",
              _bikeInfo ? _bikeInfo->model().c_str() : "", name.c_str());
        ok = false;
    }
    return j;
}

// A null object is ignored, so a missing rider body simply does not join _bikerBodies.
void Bike::setObjectAsBikerBody(GameEnginePhysicObject* object) {
    if (!object) return;
    object->setPhysicType(kTypeRider);
    object->setDelegate(this);
    object->setCallExtendedCollisionSelector(true);
    // kRiderFixtureTag (1000) on every fixture lets contact code recognise rider fixtures.
    object->setFixturesUserData(kRiderFixtureTag);
    object->setRestitution(0.5f);
    _bikerBodies.push_back(object);
}

void Bike::setAsBikerBody(const std::string& bodyName) { setObjectAsBikerBody(getPhysicObject(bodyName)); }

// --- placing and showing ---------------------------------------------------

void Bike::setPosition(const CGPoint& position) {
    // The base class moves the whole model; both velocities are then zeroed so the bike does not
    // carry its old motion to the new place.
    GameEnginePhysicModel::setPosition(position);
    resetLinearVelocity();
    resetAngularVelocity();
}

// Only frame, torso and head are turned; wheels and limbs keep their rotation.
void Bike::setRotation(float degrees) {
    if (_poBikeFrame) _poBikeFrame->setRot(degrees);
    if (GameEnginePhysicObject* torso = getPhysicObject("bdTorso")) torso->setRot(degrees);
    if (_poHead) _poHead->setRot(degrees);
}

void Bike::show(bool visible) {
    // A ghost always hides its three sprites, whatever `visible` is, and leaves the model's own
    // visibility unchanged.
    if (_isGhost) {
        for (CCSprite* s : {_spGhostBody.get(), _spGhostWheelRear.get(), _spGhostWheelFront.get()})
            if (s) s->setVisible(false);
        return;
    }
    setVisible(visible);
    // Hiding the bike also resets the dirt particles.
    if (!visible && _dirtParticleManager) _dirtParticleManager->reset();
}

void Bike::reset() {
    // The saved pause gains return to -1, their initial values.
    _gainEngineBeforePause = _gainIdleBeforePause = _gainBrakeBeforePause = -1.0f;
    _gainUndergroundBeforePause = _gainRocketBeforePause = _gainAirBeforePause = -1.0f;
    _bikeFrameAirTimeAfterCrash = 0;
    _splitHead = _splitHip = _splitFeet = false;

    // Rocket state, loading, flame and power are cleared, and the rocket stream reference is
    // dropped.
    _rocketState = 0;
    resetRocketLoading();
    removeRocketParticle();
    _rocketPower = 0;
    _sndRocket = nullptr;
    _isRocketLoadSoundActive = false;

    _timeAfterFinish = 0;
    _timeBeforeAllowBumpSound = 0;
    _prevControlState = 0;
    _hasValidDataForImpactParticleEffect = false;
    _destinationMotorPitch = 1.0f;
    if (_sndIdle) _sndIdle->stop();
    if (_sndEngine) _sndEngine->stop();

    _accelY = _prevY = 0;
    _wheelieDistance = 0;
    _hasAcceleratedOnce = false;
    _performingAirStunt = false;
    _drivingOnLandscape = false;
    _absoluteSpeed = 0;
    _angularVelocity = 0;
    _airTime = 0;
    // kNoGroundAngle marks that no ground has been seen since the reset.
    _undergroundAngleD = kNoGroundAngle;

    _isCrashed = false;
    _crashNextTick = false;
    _leanForeDown = false;
    _leanBackDown = false;
    // Back to placing, with both wheels needing to find their start position again.
    _state = kStatePlacing;
    _rearWheelFoundStartPosition = false;
    _frontWheelFoundStartPosition = false;
    updateGhostAppearance();

    _isDoingWheelie = false;
    _jumpOffRotation = 0;
    _reportedForwardFlips = 0;
    _reportedBackwardFlips = 0;
    if (_sndUnderground) _sndUnderground->stop();
    if (_smokeEmitter) _smokeEmitter->setIsEmitting(true);
}

// Only the frame and wheel references are dropped; the model's bodies, joints and rider bodies
// remain.
void Bike::destroy() {
    _poWheelFront = nullptr;
    _poWheelRear = nullptr;
    _poBikeFrame = nullptr;
}

VM_TICK_CODE CGPoint Bike::getPosition() const { return _poBikeFrame ? _poBikeFrame->getPosition() : CGPointZero; }

VM_TICK_CODE float Bike::getPositionY() const { return _poBikeFrame ? static_cast<float>(_poBikeFrame->getPosition().y) : 0.0f; }

VM_TICK_CODE float Bike::getSpeed() const { return _poBikeFrame ? _poBikeFrame->getSpeed() : 0.0f; }

// Returns 0 after a crash even while the frame still moves; getSpeed has no such check.
float Bike::getSpeedX() const {
    if (_isCrashed || !_poBikeFrame) return 0;
    return _poBikeFrame->getVelocity().x;
}

VM_TICK_CODE float Bike::getSpeedY() const {
    if (_isCrashed || !_poBikeFrame) return 0;
    return _poBikeFrame->getVelocity().y;
}

// Ignored without a frame; only the frame receives the velocity, the other bodies keep theirs.
void Bike::applyLinearVelocity(const CGPoint& velocity) {
    if (_poBikeFrame) _poBikeFrame->setLinearVelocity(velocity);
}

void Bike::applyAngularVelocity(float angularVelocity) {
    if (_poBikeFrame) _poBikeFrame->setAngularVelocity(angularVelocity);
}
