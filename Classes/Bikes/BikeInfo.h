#pragma once
// One bike of the bike table: its physics model, look, texts, sounds,
// handling and engine tuning and its unlock conditions. The "Special Bike"
// (customizeable) has no tuning of its own: `update` derives it from a base
// bike and three modifier levels that the garage sets.
//
// Speeds are in the bike's speed unit, forces, torques and motor speeds in
// physics units; fields named ...Percent are percentages where 100 changes
// nothing. An empty text stands for "none".

#include <cstdint>
#include <string>

#include "PackUnlock.h"
#include "Ref.h"

// A field with its getter `name()` and setter `Setter(v)`.
#define VM_BIKE_FIELD(Type, name, Setter, initial)          \
public:                                                     \
    const Type& name() const { return _##name; }            \
    void Setter(const Type& value) { _##name = value; }     \
                                                            \
private:                                                    \
    Type _##name = initial;

class BikeInfo : public Object {
public:
    // A new bike of that name with the default values, added to the shared
    // bike table.
    static Ref<BikeInfo> bikeInfoWithName(const std::string& name);
    BikeInfo* initWithName(const std::string& name);

    // Special bike only: derives its values from the base bike and the
    // modifier levels (loaded from the store on the first call).
    void update();
    // Special bike only: stores the modifier levels and the base bike's name
    // in the shared store (without saving the file).
    void save();
    // YES when each condition slot is empty or met. Conditions that lead back
    // to the bike being tested (through "Bike" conditions) are not met.
    bool isUnlocked() const;

    BikeInfo* nextBike() const { return _nextBike; }
    void setNextBike(BikeInfo* bike) { _nextBike = bike; }
    BikeInfo* prevBike() const { return _prevBike; }
    void setPrevBike(BikeInfo* bike) { _prevBike = bike; }

    VM_BIKE_FIELD(std::string, name, setName, "")
    VM_BIKE_FIELD(std::string, model, setModel, "")
    VM_BIKE_FIELD(std::string, previewImage, setPreviewImage, "")
    VM_BIKE_FIELD(Ref<PackUnlock>, unlock1, setUnlock1, nullptr)
    VM_BIKE_FIELD(Ref<PackUnlock>, unlock2, setUnlock2, nullptr)
    VM_BIKE_FIELD(Ref<PackUnlock>, unlock3, setUnlock3, nullptr)
    VM_BIKE_FIELD(std::string, infoText1, setInfoText1, "")
    VM_BIKE_FIELD(std::string, infoText2, setInfoText2, "")
    VM_BIKE_FIELD(float, wheelFriction, setWheelFriction, 0.8f)
    VM_BIKE_FIELD(std::string, frameWheelFront, setFrameWheelFront, "")
    VM_BIKE_FIELD(std::string, frameWheelRear, setFrameWheelRear, "")
    VM_BIKE_FIELD(std::string, frameBody, setFrameBody, "")
    VM_BIKE_FIELD(std::string, frameSuspensionFront, setFrameSuspensionFront, "")
    VM_BIKE_FIELD(std::string, frameSuspensionRear, setFrameSuspensionRear, "")
    VM_BIKE_FIELD(std::string, frameHead, setFrameHead, "")
    VM_BIKE_FIELD(std::string, audioIdle, setAudioIdle, "softIdle.wav")
    VM_BIKE_FIELD(std::string, audioEngine, setAudioEngine, "motor.wav")
    VM_BIKE_FIELD(std::string, audioBikeCrash1, setAudioBikeCrash1, "metalCrash1.wav")
    VM_BIKE_FIELD(std::string, audioBikeCrash2, setAudioBikeCrash2, "metalCrash2.wav")
    VM_BIKE_FIELD(std::string, audioBikeCrash3, setAudioBikeCrash3, "metalCrash3.wav")
    VM_BIKE_FIELD(bool, customizeable, setCustomizeable, false)
    VM_BIKE_FIELD(int32_t, modifierSpeed, setModifierSpeed, 1)
    VM_BIKE_FIELD(int32_t, modifierBrake, setModifierBrake, 1)
    VM_BIKE_FIELD(int32_t, modifierAgility, setModifierAgility, 1)
    VM_BIKE_FIELD(std::string, modifierRealBike, setModifierRealBike, "")
    VM_BIKE_FIELD(bool, wasUnlocked, setWasUnlocked, false)
    VM_BIKE_FIELD(float, agility, setAgility, 0.0f)
    VM_BIKE_FIELD(float, brakeStrength, setBrakeStrength, 0.0f)
    VM_BIKE_FIELD(bool, neverBreak, setNeverBreak, false)
    VM_BIKE_FIELD(std::string, achievement, setAchievement, "")
    VM_BIKE_FIELD(float, airBrakePercent, setAirBrakePercent, 100.0f)
    VM_BIKE_FIELD(float, springStiffnessPercent, setSpringStiffnessPercent, 100.0f)
    VM_BIKE_FIELD(float, weightPercent, setWeightPercent, 100.0f)
    VM_BIKE_FIELD(float, maxOverallSpeed, setMaxOverallSpeed, 100.0f)
    VM_BIKE_FIELD(float, wheelGreasePercent, setWheelGreasePercent, 100.0f)
    VM_BIKE_FIELD(float, breakStrengthPercent, setBreakStrengthPercent, 100.0f)
    VM_BIKE_FIELD(float, uphillPowerPercent, setUphillPowerPercent, 100.0f)
    VM_BIKE_FIELD(std::string, frameHeadOnly, setFrameHeadOnly, "")
    VM_BIKE_FIELD(std::string, frameHelmetOnly, setFrameHelmetOnly, "")
    VM_BIKE_FIELD(float, emitterAngleDFromCenter, setEmitterAngleDFromCenter, 0.0f)
    VM_BIKE_FIELD(float, emitterDistanceFromCenter, setEmitterDistanceFromCenter, 0.0f)
    VM_BIKE_FIELD(float, enginePitchMin, setEnginePitchMin, 0.0f)
    VM_BIKE_FIELD(float, enginePitchMax, setEnginePitchMax, 0.0f)
    VM_BIKE_FIELD(float, idlePitch, setIdlePitch, 0.0f)
    VM_BIKE_FIELD(float, idleGain, setIdleGain, 0.0f)
    VM_BIKE_FIELD(float, engineGain, setEngineGain, 0.0f)
    VM_BIKE_FIELD(float, groundBrakeFactor, setGroundBrakeFactor, 0.9895f)
    VM_BIKE_FIELD(float, maxTorque, setMaxTorque, 2000.0f)
    VM_BIKE_FIELD(float, speedWithNoTorque, setSpeedWithNoTorque, 50.0f)
    VM_BIKE_FIELD(float, speedToStartTorqueReduction, setSpeedToStartTorqueReduction, 25.0f)
    VM_BIKE_FIELD(float, motorSpeed, setMotorSpeed, 50.0f)
    VM_BIKE_FIELD(bool, automaticWheelie, setAutomaticWheelie, false)
    VM_BIKE_FIELD(bool, removeWheelRopeJoints, setRemoveWheelRopeJoints, true)
    VM_BIKE_FIELD(float, rearForkAngleOffset, setRearForkAngleOffset, 0.0f)
    VM_BIKE_FIELD(float, emitterAngleOffset, setEmitterAngleOffset, 0.0f)
    VM_BIKE_FIELD(float, groundBrakeFactorDownhill, setGroundBrakeFactorDownhill, 0.9925f)
    VM_BIKE_FIELD(float, airSpeedIncAllowedPercent, setAirSpeedIncAllowedPercent, 100.0f)
    VM_BIKE_FIELD(float, groundSpeedIncAllowedPercent, setGroundSpeedIncAllowedPercent, 100.0f)
    VM_BIKE_FIELD(int32_t, groundBrakeMethode, setGroundBrakeMethode, 1)
    VM_BIKE_FIELD(bool, makeLowerLegSensor, setMakeLowerLegSensor, false)
    VM_BIKE_FIELD(float, additionalStartForce, setAdditionalStartForce, 0.0f)
    VM_BIKE_FIELD(float, additionalStartForceMaxSpeed, setAdditionalStartForceMaxSpeed, 0.0f)
    VM_BIKE_FIELD(bool, isFemale, setIsFemale, false)
    VM_BIKE_FIELD(bool, isRocket, setIsRocket, false)
    VM_BIKE_FIELD(bool, isFuture, setIsFuture, false)
    VM_BIKE_FIELD(int32_t, spawnYOffset, setSpawnYOffset, 0)
    VM_BIKE_FIELD(int32_t, index, setIndex, 0)

private:
    // Neighbours in table order; the table owns every bike.
    BikeInfo* _nextBike = nullptr;
    BikeInfo* _prevBike = nullptr;
};

#undef VM_BIKE_FIELD
