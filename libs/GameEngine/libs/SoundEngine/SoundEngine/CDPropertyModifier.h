#pragma once
// Moving one float property of an audio object from a start value to an end
// value along a curve, driven by a progress value from 0 to 1.

#include <typeinfo>

#include "Ref.h"

class CDLongAudioSource;
class CDSoundEngine;
class CDSoundSource;

enum CDInterpolationType {
    kIT_Linear = 0,       // straight line
    kIT_SCurve = 1,       // smooth start and finish
    kIT_Exponential = 2,  // slow start when rising, fast start when falling
};

class CDFloatInterpolator {
public:
    CDFloatInterpolator() = default;
    CDFloatInterpolator(int type, float startVal, float endVal)
        : start_(startVal), end_(endVal), interpolationType_(type) {}

    // The value at progress t; t of 1 or more gives the end value.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float end() const { return end_; }
    void setEnd(float end) { end_ = end; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_ = 0.0f;
    float end_ = 0.0f;
    int interpolationType_ = kIT_Linear;
};

// Applies an interpolator to a property of a target through overridable steps;
// the base writes nothing, reads 0 and accepts any object.
class CDPropertyModifier : public Object {
public:
    CDPropertyModifier(Object* target, int interpolationType, float startVal, float endVal);

    // Writes the curve's value at t; at t of 1 or more writes the end value
    // and, when asked, stops the target.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float startValue);
    float endValue() const { return endValue_; }
    void setEndValue(float endValue);
    int interpolationType() const { return interpolator_.interpolationType(); }
    void setInterpolationType(int type) { interpolator_.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }
    Object* target() const { return target_.get(); }
    const CDFloatInterpolator& interpolator() const { return interpolator_; }

    virtual void _setTargetProperty(float value);
    virtual float _getTargetProperty();
    virtual void _stopTarget();
    virtual const std::type_info& _allowableType() const;

protected:
    CDFloatInterpolator interpolator_;
    float startValue_;
    float endValue_;
    Ref<Object> target_;
    bool stopTargetWhenComplete_ = false;
};

// Gain of a sound source; stopping stops the source.
class CDSoundSourceFader : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;

protected:
    CDSoundSource* source() const;
};

// Pan of a sound source.
class CDSoundSourcePanner : public CDSoundSourceFader {
public:
    using CDSoundSourceFader::CDSoundSourceFader;
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// Pitch of a sound source.
class CDSoundSourcePitchBender : public CDSoundSourceFader {
public:
    using CDSoundSourceFader::CDSoundSourceFader;
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// Master gain of the sound engine; stopping stops every sound.
class CDSoundEngineFader : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;

private:
    CDSoundEngine* engine() const;
};

// Volume of a long-audio channel; stopping pauses the channel.
class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;

private:
    CDLongAudioSource* channel() const;
};
