/*
 * Tests the interpolator, which maps progress between 0 and 1 to a value between two ends, and the
 * property modifiers built on it. modify turns progress into a value through the curve and writes
 * it with the virtual _setTargetProperty. When stopTargetWhenComplete is set and progress reaches
 * 1, it also calls _stopTarget. RecordingModifier overrides those steps to watch the sequence. The
 * sound fixture builds a real engine on the null OpenAL driver with one loaded sound and a lent
 * source. The fader, panner, pitch bender and engine fader can then be checked against the
 * properties they move, and against a target of the wrong class.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AppPaths.h"
#include "CDPropertyModifier.h"
#include "CDSoundEngine.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"

namespace {

TEST(CDFloatInterpolator, CurvesAtGivenProgress) {
    struct Case {
        const char* name;
        int type;
        float start, end, t, expected;
    };
    // The expected values fit 3t²−2t³ for the S-curve (0.25 → 0.1875 − 0.03125 = 0.15625) and
    // 2^(10(t−1)) − 0.001 for the rising exponential. The falling exponential halves the distance
    // by t = 0.1. Type 7 is unknown: it gives 0 below progress 1 and the end value at or past 1.
    const Case cases[] = {
        {"linear rising", kIT_Linear, 0, 1, 0.25f, 0.25f},
        {"linear falling", kIT_Linear, 2, 1, 0.5f, 1.5f},
        {"s-curve", kIT_SCurve, 0, 1, 0.25f, 0.15625f},
        {"s-curve middle", kIT_SCurve, 10, 20, 0.5f, 15.0f},
        {"exponential rising", kIT_Exponential, 0, 1, 0.25f, float(std::pow(2.0, -7.5) - 0.001)},
        {"exponential rising at 0", kIT_Exponential, 0, 1, 0.0f, 0.0f},
        {"exponential falling", kIT_Exponential, 1, 0, 0.1f, 0.5f},
        {"exponential equal ends", kIT_Exponential, 3, 3, 0.5f, 3.0f},
        {"end at 1 whatever the type", 7, 4, 9, 1.0f, 9.0f},
        {"end past 1", kIT_SCurve, 4, 9, 1.5f, 9.0f},
        {"unknown type", 7, 4, 9, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        CDFloatInterpolator interp(c.type, c.start, c.end);
        // The 1e-6 tolerance covers float rounding in the curve formulas.
        EXPECT_NEAR(interp.interpolate(c.t), c.expected, 1e-6f) << c.name;
    }
    // Exactly the start value at 0 for the rising exponential.
    EXPECT_EQ(CDFloatInterpolator(kIT_Exponential, 0, 1).interpolate(0.0f), 0.0f);
}

// Records what the steps receive, to check the base's modify sequence.
class RecordingModifier : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;
    // written keeps the last value so _getTargetProperty can report it; −1 means nothing has been
    // written yet.
    void _setTargetProperty(float value) override { written = value; }
    float _getTargetProperty() override { return written; }
    // stops counts calls so the test can see when modify chose to stop the target.
    void _stopTarget() override { ++stops; }
    float written = -1.0f;
    int stops = 0;
};

TEST(CDPropertyModifier, ModifyWritesTheCurveThenTheEndValueAndStopsWhenAsked) {
    auto target = makeRef<Object>();
    RecordingModifier m(target.get(), kIT_Linear, 0.0f, 1.0f);
    EXPECT_FALSE(m.stopTargetWhenComplete());
    EXPECT_EQ(m.target(), target.get());

    // Linear from 0 to 1, so progress 0.5 writes 0.5.
    m.modify(0.5f);
    EXPECT_FLOAT_EQ(m.written, 0.5f);
    m.modify(1.0f);
    EXPECT_FLOAT_EQ(m.written, 1.0f);
    // Reaching 1.0 writes the end value but does not stop, because the flag is still false.
    EXPECT_EQ(m.stops, 0);

    m.setStopTargetWhenComplete(true);
    // Progress just under 1 does not stop even with the flag set; only completion does.
    m.modify(0.99f);
    EXPECT_EQ(m.stops, 0);
    m.modify(1.0f);
    EXPECT_EQ(m.stops, 1);

    // The setters reach the curve as well as the stored values.
    m.setEndValue(0.2f);
    m.setStartValue(0.4f);
    // The setters must reach the curve itself, not just the stored values the getters report.
    m.setInterpolationType(kIT_SCurve);
    EXPECT_FLOAT_EQ(m.endValue(), 0.2f);
    EXPECT_FLOAT_EQ(m.startValue(), 0.4f);
    EXPECT_EQ(m.interpolationType(), kIT_SCurve);
    m.modify(0.5f);
    // At progress 0.5 the S-curve gives 3·0.25 − 2·0.125 = 0.5, the midpoint of 0.4 and 0.2.
    EXPECT_FLOAT_EQ(m.written, 0.3f);
    m.modify(1.0f);
    EXPECT_FLOAT_EQ(m.written, 0.2f);
}

// The base class's own steps do nothing: stopping at completion is harmless, the read gives 0, and
// any Object is an allowed target.
TEST(CDPropertyModifier, BaseStepsDoNothingAndAcceptAnyObject) {
    auto target = makeRef<Object>();
    CDPropertyModifier m(target.get(), kIT_Linear, 0.0f, 1.0f);
    m.setStopTargetWhenComplete(true);
    m.modify(1.0f);
    EXPECT_EQ(m._getTargetProperty(), 0.0f);
    EXPECT_TRUE(m._allowableType() == typeid(Object));
}

class CDPropertyModifierSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final argument 0 keeps any driver already chosen in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        // 2205 frames at 22050 Hz is a 0.1 s beep.
        ASSERT_TRUE(writeSine(bundle.file("beep.wav"), kWav16, 1, 22050, 2205));
        engine = makeRef<CDSoundEngine>();
        ASSERT_TRUE(engine->functioning());
        ASSERT_TRUE(engine->loadBuffer(0, "beep.wav"));
        // The fixture lends one source bound to sound 0 in group 0 for the modifiers to move.
        source = engine->soundSourceForSound(0, 0);
        ASSERT_TRUE(source);
    }
    bool playing() {
        ALint state = 0;
        // The state is read from OpenAL directly rather than from the source's own answer.
        alGetSourcei(source->sourceId(), AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    TempDir bundle;
    Ref<CDSoundEngine> engine;
    Ref<CDSoundSource> source;
};

TEST_F(CDPropertyModifierSoundTest, SourceModifiersMoveTheirPropertyAndStopTheSource) {
    struct Case {
        const char* name;
        Ref<CDPropertyModifier> modifier;
        // A pointer to the matching getter lets one loop check each modifier against its own
        // property.
        float (CDSoundSource::*read)();
    };
    Case cases[] = {
        {"fader", makeRef<CDSoundSourceFader>(source.get(), kIT_Linear, 1.0f, 0.0f), &CDSoundSource::gain},
        {"panner", makeRef<CDSoundSourcePanner>(source.get(), kIT_Linear, -1.0f, 1.0f), &CDSoundSource::pan},
        {"pitch bender", makeRef<CDSoundSourcePitchBender>(source.get(), kIT_Linear, 1.0f, 2.0f),
         &CDSoundSource::pitch},
    };
    for (Case& c : cases) {
        // All cases share the fixture's one source, which each case plays again after the previous
        // one stopped it.
        CDPropertyModifier& m = *c.modifier;
        EXPECT_TRUE(m._allowableType() == typeid(CDSoundSource)) << c.name;
        m.modify(0.0f);
        EXPECT_NEAR((source.get()->*c.read)(), m.startValue(), 1e-5f) << c.name;
        EXPECT_NEAR(m._getTargetProperty(), m.startValue(), 1e-5f) << c.name;
        m.modify(0.5f);
        // Linear midpoints: a gain of 0.5, a pan of 0, and a pitch of 1.5.
        EXPECT_NEAR((source.get()->*c.read)(), (m.startValue() + m.endValue()) / 2, 1e-5f) << c.name;

        // Looping keeps the 0.1 s beep alive, so only the modifier can end it.
        source->setLooping(true);
        ASSERT_TRUE(source->play()) << c.name;
        m.modify(1.0f);
        EXPECT_NEAR((source.get()->*c.read)(), m.endValue(), 1e-5f) << c.name;
        // Completing without the stop flag must leave the source playing.
        EXPECT_TRUE(playing()) << c.name << ": kept playing without the stop flag";
        m.setStopTargetWhenComplete(true);
        m.modify(1.0f);
        EXPECT_FALSE(playing()) << c.name;
    }
}

TEST_F(CDPropertyModifierSoundTest, EngineFaderMovesMasterGainAndStopsAllSounds) {
    // S-curve from 1 to 0, whose value at progress 0.5 is the midpoint 0.5.
    CDSoundEngineFader fader(engine.get(), kIT_SCurve, 1.0f, 0.0f);
    EXPECT_TRUE(fader._allowableType() == typeid(CDSoundEngine));
    fader.modify(0.5f);
    EXPECT_NEAR(engine->masterGain(), 0.5f, 1e-5f);
    EXPECT_NEAR(fader._getTargetProperty(), 0.5f, 1e-5f);

    // A looping sound that only the fader's stop at completion can end.
    ALuint played = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_NE(played, CD_MUTE);
    ASSERT_NE(played, CD_NO_SOURCE);
    fader.setStopTargetWhenComplete(true);
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.0f);
    ALint state = 0;
    alGetSourcei(played, AL_SOURCE_STATE, &state);
    // The engine fader's stop ends every sound, including this one.
    EXPECT_NE(state, AL_PLAYING);
}

TEST_F(CDPropertyModifierSoundTest, ModifierOnTargetOfAnotherClassLeavesItAlone) {
    // A source fader given the engine must not treat it as a source.
    CDSoundSourceFader fader(engine.get(), kIT_Linear, 1.0f, 0.0f);
    fader.setStopTargetWhenComplete(true);
    fader.modify(1.0f);
    // Master gain stays at 1 and the read gives the base default of 0, so the engine was left
    // alone.
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    EXPECT_EQ(fader._getTargetProperty(), 0.0f);
}

}  // namespace
