#pragma once
// A timed action that drives a property modifier over its duration, so that
// sound fades run on the frame loop, and ready-made fades.

#include "CCActionInterval.h"
#include "CDPropertyModifier.h"

class CDSoundSource;

class CDXPropertyModifierAction : public CCActionInterval {
public:
    static Ref<CDXPropertyModifierAction> actionWithDuration(double duration, CDPropertyModifier* modifier);

    using CCActionInterval::initWithDuration;
    // Takes the target's current value as the value last left behind.
    virtual bool initWithDuration(double duration, CDPropertyModifier* modifier);

    // Same duration, same modifier object.
    Ref<CCAction> copy() const override;
    // Hands t to the modifier unless another caller changed the property
    // since the last frame; then the action removes itself and the other
    // change stands.
    void update(double t) override;

    CDPropertyModifier* modifier() const { return _modifier.get(); }
    float lastSetValue() const { return _lastSetValue; }

    // Fades the sound engine's master gain from its current value to the
    // final volume on the director's action manager.
    static void fadeSoundEffects(double duration, float finalVolume, int curveType, bool shouldStop);
    // Fades the source's gain from its current value to the final volume on
    // the director's action manager.
    static void fadeSoundEffect(double duration, float finalVolume, int curveType, bool shouldStop,
                                CDSoundSource* effect);
    // Fades the volume of the music channel (channel 0) from its current value.
    static void fadeBackgroundMusic(double duration, float finalVolume, int curveType, bool shouldStop);

private:
    static void runFade(double duration, CDPropertyModifier* modifier, bool shouldStop);

    Ref<CDPropertyModifier> _modifier;
    float _lastSetValue = 0.0f;
};
