/*
 * Builds bikes that register themselves in the shared bike table, derives the customizeable bike's
 * values from a base bike and three modifier levels, stores those levels, and checks unlock
 * conditions. update reads the levels from the shared store on its first call, copies most fields
 * of the base bike, then computes engine and handling values from the levels. save writes the same
 * four keys that update reads. isUnlocked wraps its checks in the manager's begin and end calls,
 * so a test that comes back to a bike already under test ends there.
 */
#include "BikeInfo.h"

#include "BikeInfoManager.h"
#include "GameEngineStorage.h"

namespace {
// Engine values of the special bike by speed step s (level minus 1).
constexpr float kSpecialTorque[] = {1000, 1100, 1200, 1300, 1400, 1800, 2300, 2900, 3600, 4400, 5300};
constexpr float kSpecialTorqueReduction[] = {40, 42, 44, 46, 47, 52, 58, 65, 72, 80, 90};
constexpr float kSpecialTorqueOutside = 1000;
constexpr float kSpecialTorqueReductionOutside = 45;

// Integer formula a + b * step; the step comes from a stored level and may be
// huge, so the product is taken in 64 bits.
float linear(int64_t base, int64_t perStep, int64_t step) { return float(base + perStep * step); }
}  // namespace

// initWithName appends the bike to the shared table, so the bike is listed there as soon as it is
// built.
Ref<BikeInfo> BikeInfo::bikeInfoWithName(const std::string& name) {
    Ref<BikeInfo> bike = makeRef<BikeInfo>();
    bike->initWithName(name);
    return bike;
}

BikeInfo* BikeInfo::initWithName(const std::string& name) {
    _name = name;
    BikeInfoManager::Instance()->addBike(this);
    return this;
}

void BikeInfo::update() {
    // Regular bikes keep the values that the table rows gave them.
    if (!_customizeable) return;
    GameEngineStorage* store = GameEngineStorage::Instance();
    // The store is read only while the base name is empty, which is the first call. The base name
    // is set further down, so later calls use the levels the setters changed in memory.
    if (_modifierRealBike.empty()) {
        _modifierRealBike = *store->getStringValueForKey("ModifierRealBike", std::string("Dirt Bike"));
        _modifierSpeed = store->getIntValueForKey("ModifierSpeed", 1);
        _modifierBrake = store->getIntValueForKey("ModifierBreak", 1);
        _modifierAgility = store->getIntValueForKey("ModifierAgility", 1);
    }
    BikeInfoManager* manager = BikeInfoManager::Instance();
    // The base must be a regular bike: a stored name of the special bike
    // itself (or of none) takes the first bike, as an unknown name does.
    BikeInfo* base = manager->getBikeWithName(_modifierRealBike);
    if (!base || base->_customizeable) base = manager->getBikeAt(0);
    // Only an empty table or a customizeable first bike leaves every value untouched.
    if (!base || base->_customizeable) return;

    // Fields not copied here keep the special bike's own values. These include the achievement,
    // the unlock slots, breakStrengthPercent and the suspension frames.
    _neverBreak = base->_neverBreak;
    // Writing back the resolved name means save stores a real bike's name, and later calls skip
    // the store read.
    _modifierRealBike = base->_name;
    _previewImage = base->_previewImage;
    _model = base->_model;
    _wheelFriction = base->_wheelFriction;
    _frameWheelFront = base->_frameWheelFront;
    _frameWheelRear = base->_frameWheelRear;
    _frameHead = base->_frameHead;
    _frameBody = base->_frameBody;
    _audioBikeCrash1 = base->_audioBikeCrash1;
    _audioBikeCrash2 = base->_audioBikeCrash2;
    _audioBikeCrash3 = base->_audioBikeCrash3;
    _audioIdle = base->_audioIdle;
    _audioEngine = base->_audioEngine;
    _infoText1 = base->_infoText1;
    _infoText2 = base->_infoText2;
    _springStiffnessPercent = base->_springStiffnessPercent;
    _weightPercent = base->_weightPercent;
    _frameHelmetOnly = base->_frameHelmetOnly;
    _frameHeadOnly = base->_frameHeadOnly;
    _emitterAngleDFromCenter = base->_emitterAngleDFromCenter;
    _emitterDistanceFromCenter = base->_emitterDistanceFromCenter;
    _enginePitchMin = base->_enginePitchMin;
    _enginePitchMax = base->_enginePitchMax;
    _idlePitch = base->_idlePitch;
    _idleGain = base->_idleGain;
    _engineGain = base->_engineGain;
    _groundBrakeFactor = base->_groundBrakeFactor;
    _groundBrakeFactorDownhill = base->_groundBrakeFactorDownhill;
    _automaticWheelie = base->_automaticWheelie;
    _removeWheelRopeJoints = base->_removeWheelRopeJoints;
    _rearForkAngleOffset = base->_rearForkAngleOffset;
    _emitterAngleOffset = base->_emitterAngleOffset;
    _airSpeedIncAllowedPercent = base->_airSpeedIncAllowedPercent;
    _groundSpeedIncAllowedPercent = base->_groundSpeedIncAllowedPercent;
    _groundBrakeMethode = base->_groundBrakeMethode;
    _makeLowerLegSensor = base->_makeLowerLegSensor;
    _isFemale = base->_isFemale;
    _spawnYOffset = base->_spawnYOffset;
    _isRocket = base->_isRocket;
    _isFuture = base->_isFuture;
    _airBrakePercent = base->_airBrakePercent;
    _wheelGreasePercent = base->_wheelGreasePercent;

    // Levels start at 1, so step 0 gives each formula its base value. Widening before the
    // subtraction keeps a stored INT32_MIN from overflowing.
    const int64_t s = int64_t(_modifierSpeed) - 1;
    const int64_t b = int64_t(_modifierBrake) - 1;
    const int64_t a = int64_t(_modifierAgility) - 1;
    // Example: agility level 3 gives a = 2, so 0.3 + 0.45 = 0.75.
    _agility = float(0.3 + 0.225 * double(a));
    _brakeStrength = float(0.2 + 0.225 * double(b));
    _additionalStartForce = linear(2000, 625, s);
    _additionalStartForceMaxSpeed = linear(50, 5, s);
    _maxOverallSpeed = linear(80, 6, s);
    _uphillPowerPercent = linear(70, 40, s);
    _motorSpeed = linear(85, 9, s);
    _speedWithNoTorque = linear(70, 4, s);
    // Steps 0 to 10 (levels 1 to 11) index the tables; level 3 gives torque 1200 and reduction
    // start 44. Level 0, or 12 and above, takes the outside values 1000 and 45.
    const bool inTable = s >= 0 && s < int64_t(std::size(kSpecialTorque));
    _maxTorque = inTable ? kSpecialTorque[s] : kSpecialTorqueOutside;
    _speedToStartTorqueReduction = inTable ? kSpecialTorqueReduction[s] : kSpecialTorqueReductionOutside;
}

void BikeInfo::save() {
    if (!_customizeable) return;
    GameEngineStorage* store = GameEngineStorage::Instance();
    store->setValueForKeyIntValue("ModifierSpeed", _modifierSpeed);
    store->setValueForKeyIntValue("ModifierBreak", _modifierBrake);
    store->setValueForKeyIntValue("ModifierAgility", _modifierAgility);
    store->setValueForKeyStringValue("ModifierRealBike", _modifierRealBike);
}

bool BikeInfo::isUnlocked() const {
    BikeInfoManager* manager = BikeInfoManager::Instance();
    // False means this bike is already under test further up the call chain. The outer test still
    // holds the entry and ends it, so endUnlockTest is not called here.
    if (!manager->beginUnlockTest(this)) return false;
    bool unlocked = true;
    // An empty slot counts as met. The loop stops at the first unmet condition, and checkUnlocked
    // may test other bikes in turn.
    for (const Ref<PackUnlock>* unlock : {&_unlock1, &_unlock2, &_unlock3}) {
        if (*unlock && !(*unlock)->checkUnlocked()) {
            unlocked = false;
            break;
        }
    }
    // This must run on every path after a successful begin. Otherwise the bike would stay listed
    // as under test, and each later test of it would answer false.
    manager->endUnlockTest(this);
    return unlocked;
}
