/*
 * Moves one float property of a sound source, the engine or a long-audio channel from a start
 * value to an end value along a curve. A caller passes progress t to modify(), which asks the
 * interpolator for a value and hands it to _setTargetProperty. Each subclass overrides the read,
 * write and stop hooks for one target class. Each subclass reaches its target through
 * dynamic_cast, so a target of another class makes every hook do nothing.
 */
#include "CDPropertyModifier.h"

#include <cmath>

#include "CDAudioManager.h"
#include "CDSoundEngine.h"

float CDFloatInterpolator::interpolate(float t) const {
    // Values of t at or past 1 return the end exactly, whatever the curve gives near 1.
    if (t >= 1.0f) return end_;
    const float s = start_;
    const float e = end_;
    switch (interpolationType_) {
        case kIT_Linear:
            return s + (e - s) * t;
        case kIT_SCurve: {
            // 3t² − 2t³ is worked in double. At t = 0.25 it gives 0.15625, and at t = 0.5 it gives
            // 0.5, so the curve is symmetric about the midpoint.
            const double td = t;
            return s + (e - s) * float(td * td * (3.0 - 2.0 * td));
        }
        case kIT_Exponential:
            if (e > s) {
                // Slow start, fast finish; exactly the start value at 0.
                const float f = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
                return s + (e - s) * f;
            }
            // Fast start, slow finish.
            return s + (e - s) * (1.0f - std::pow(2.0f, -10.0f * t));
        // An unrecognised type yields 0, not either end value.
        default:
            return 0.0f;
    }
}

CDPropertyModifier::CDPropertyModifier(Object* target, int interpolationType, float startVal, float endVal)
    : interpolator_(interpolationType, startVal, endVal), startValue_(startVal), endValue_(endVal), target_(target) {}

void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(interpolator_.interpolate(t));
        return;
    }
    // At completion the stored end value is written directly. The setters keep it equal to the
    // interpolator's end.
    _setTargetProperty(endValue_);
    // Stopping happens only on the completing call, so a fade can leave its target playing unless
    // asked otherwise.
    if (stopTargetWhenComplete_) _stopTarget();
}

void CDPropertyModifier::setStartValue(float startValue) {
    // The modifier's copy and the interpolator's copy are updated together, so modify() and
    // interpolate() agree on both ends.
    startValue_ = startValue;
    interpolator_.setStart(startValue);
}

void CDPropertyModifier::setEndValue(float endValue) {
    endValue_ = endValue;
    interpolator_.setEnd(endValue);
}

// The base hooks write nothing, read 0 and accept any Object.
void CDPropertyModifier::_setTargetProperty(float) {}
float CDPropertyModifier::_getTargetProperty() { return 0.0f; }
void CDPropertyModifier::_stopTarget() {}
const std::type_info& CDPropertyModifier::_allowableType() const { return typeid(Object); }

// A target of another class than the modifier is made for is left alone.
CDSoundSource* CDSoundSourceFader::source() const { return dynamic_cast<CDSoundSource*>(target_.get()); }

void CDSoundSourceFader::_setTargetProperty(float value) {
    if (CDSoundSource* s = source()) s->setGain(value);
}
float CDSoundSourceFader::_getTargetProperty() {
    CDSoundSource* s = source();
    return s ? s->gain() : 0.0f;
}
void CDSoundSourceFader::_stopTarget() {
    if (CDSoundSource* s = source()) s->stop();
}
// The panner and the pitch bender inherit this accepted type and the stopping hook, so completing
// either one stops the source.
const std::type_info& CDSoundSourceFader::_allowableType() const { return typeid(CDSoundSource); }

void CDSoundSourcePanner::_setTargetProperty(float value) {
    if (CDSoundSource* s = source()) s->setPan(value);
}
float CDSoundSourcePanner::_getTargetProperty() {
    CDSoundSource* s = source();
    return s ? s->pan() : 0.0f;
}

void CDSoundSourcePitchBender::_setTargetProperty(float value) {
    if (CDSoundSource* s = source()) s->setPitch(value);
}
float CDSoundSourcePitchBender::_getTargetProperty() {
    CDSoundSource* s = source();
    return s ? s->pitch() : 0.0f;
}

CDSoundEngine* CDSoundEngineFader::engine() const { return dynamic_cast<CDSoundEngine*>(target_.get()); }

void CDSoundEngineFader::_setTargetProperty(float value) {
    if (CDSoundEngine* e = engine()) e->setMasterGain(value);
}
float CDSoundEngineFader::_getTargetProperty() {
    CDSoundEngine* e = engine();
    return e ? e->masterGain() : 0.0f;
}
void CDSoundEngineFader::_stopTarget() {
    if (CDSoundEngine* e = engine()) e->stopAllSounds();
}
const std::type_info& CDSoundEngineFader::_allowableType() const { return typeid(CDSoundEngine); }

CDLongAudioSource* CDLongAudioSourceFader::channel() const {
    return dynamic_cast<CDLongAudioSource*>(target_.get());
}

void CDLongAudioSourceFader::_setTargetProperty(float value) {
    if (CDLongAudioSource* c = channel()) c->setVolume(value);
}
float CDLongAudioSourceFader::_getTargetProperty() {
    CDLongAudioSource* c = channel();
    return c ? c->volume() : 0.0f;
}
void CDLongAudioSourceFader::_stopTarget() {
    // Completing a fade on a channel pauses it rather than stopping it.
    if (CDLongAudioSource* c = channel()) c->pause();
}
const std::type_info& CDLongAudioSourceFader::_allowableType() const { return typeid(CDLongAudioSource); }
