/*
 * Tests CDXPropertyModifierAction, which runs a CDPropertyModifier over a duration under the
 * action manager. Each update call is one frame: the first frame applies progress 0, and later
 * frames advance by their delta until the end value. When the end value is reached, the target is
 * stopped if the modifier asks for it. If something else changes the property between frames, the
 * action ends and leaves the value alone. The first tests use an in-memory Knob; the fixture tests
 * use a real sound source, the shared engine's master gain and the music channel.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppPaths.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CDAudioManager.h"
#include "CDSoundEngine.h"
#include "CDXPropertyModifierAction.h"
#include "TestSupport.h"
#include "../SoundEngine/SoundTestFiles.h"

namespace {

// A float property held in memory, so the action can be checked frame by frame.
class Knob : public Object {
public:
    float value = 0.0f;
    bool stopped = false;
};

// Reads and writes the knob's value through the modifier's hooks, and records a stop request on
// the knob.
class KnobModifier : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;
    void _setTargetProperty(float v) override { knob()->value = v; }
    float _getTargetProperty() override { return knob()->value; }
    void _stopTarget() override { knob()->stopped = true; }

private:
    // The cast holds only because each KnobModifier here is built with a Knob target.
    Knob* knob() const { return static_cast<Knob*>(target_.get()); }
};

CCActionManager* manager() { return CCActionManager::sharedManager(); }

TEST(CDXPropertyModifierAction, DrivesTheModifierOverItsDurationAndStopsTheTarget) {
    auto knob = makeRef<Knob>();
    knob->value = 2.0f;
    // Linear from 2 to 0, matching the values checked below.
    auto modifier = makeRef<KnobModifier>(knob.get(), kIT_Linear, 2.0f, 0.0f);
    modifier->setStopTargetWhenComplete(true);
    auto action = CDXPropertyModifierAction::actionWithDuration(1.0, modifier.get());
    ASSERT_TRUE(action);
    // Before any frame runs, the last set value is the start value.
    EXPECT_FLOAT_EQ(action->lastSetValue(), 2.0f);
    // false adds the action unpaused.
    manager()->addAction(action.get(), knob.get(), false);

    // The first frame starts at progress 0; then a quarter per frame.
    const float expected[] = {2.0f, 1.5f, 1.0f, 0.5f};
    for (float e : expected) {
        manager()->update(0.25);
        EXPECT_FLOAT_EQ(knob->value, e);
        EXPECT_FALSE(knob->stopped);
        EXPECT_EQ(manager()->numberOfRunningActionsInTarget(knob.get()), 1u);
    }
    // The fifth frame reaches progress 1: the value is 0, the target is stopped and the action is
    // removed.
    manager()->update(0.25);
    EXPECT_FLOAT_EQ(knob->value, 0.0f);
    EXPECT_TRUE(knob->stopped);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(knob.get()), 0u);
}

TEST(CDXPropertyModifierAction, OutsideChangeInMidFadeWins) {
    auto knob = makeRef<Knob>();
    knob->value = 1.0f;
    auto modifier = makeRef<KnobModifier>(knob.get(), kIT_Linear, 1.0f, 0.0f);
    modifier->setStopTargetWhenComplete(true);
    manager()->addAction(CDXPropertyModifierAction::actionWithDuration(1.0, modifier.get()).get(), knob.get(), false);
    // The first frame only starts at progress 0, whatever its delta; the second brings the value
    // halfway, to 0.5.
    manager()->update(0.5);
    manager()->update(0.5);
    EXPECT_FLOAT_EQ(knob->value, 0.5f);

    knob->value = 0.8f;  // another caller
    // Finding 0.8 where 0.5 was last set, the action ends without writing the value or stopping
    // the target.
    manager()->update(0.25);
    EXPECT_FLOAT_EQ(knob->value, 0.8f);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(knob.get()), 0u);
    // Later frames have no action left to run.
    manager()->update(1.0);
    EXPECT_FLOAT_EQ(knob->value, 0.8f);
    EXPECT_FALSE(knob->stopped);
}

TEST(CDXPropertyModifierAction, CopySharesTheModifierAndDuration) {
    auto knob = makeRef<Knob>();
    auto modifier = makeRef<KnobModifier>(knob.get(), kIT_Linear, 0.0f, 1.0f);
    auto action = CDXPropertyModifierAction::actionWithDuration(3.0, modifier.get());
    auto copy = ccCopyAction(action.get());
    ASSERT_TRUE(copy);
    // The copy points to the same modifier object, not to a new one.
    EXPECT_EQ(copy->modifier(), modifier.get());
    EXPECT_DOUBLE_EQ(copy->duration(), 3.0);
    // A null modifier gives no action.
    EXPECT_FALSE(CDXPropertyModifierAction::actionWithDuration(1.0, nullptr));
}

class CDXFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        engine = makeRef<CDSoundEngine>();
        ASSERT_TRUE(engine->functioning());
        // One second of silence is enough to play a looping source.
        std::vector<short> pcm(22050, 0);
        // Sizes are in bytes: 22050 16-bit samples make 44100 bytes.
        ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, int(pcm.size() * 2), 22050));
        source = engine->soundSourceForSound(0, 0);
        ASSERT_TRUE(source);
    }
    void runFrames(int n, double dt) {
        for (int i = 0; i < n; ++i) manager()->update(dt);
    }

    TempDir bundle;
    Ref<CDSoundEngine> engine;
    Ref<CDSoundSource> source;
};

TEST_F(CDXFadeTest, SoundEffectFadeEndsAtTheFinalVolumeAndStopsWhenAsked) {
    source->setGain(0.8f);
    source->setLooping(true);
    ASSERT_TRUE(source->play());
    // Fades over 0.5 s to silence on an S-curve, with the stop flag set.
    CDXPropertyModifierAction::fadeSoundEffect(0.5, 0.0f, kIT_SCurve, true, source.get());
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(source.get()), 1u);
    // Frames of 0.2 s: the first starts at progress 0, and after three frames 0.4 s has passed, so
    // the gain is between its start and end.
    runFrames(3, 0.2);
    EXPECT_LT(source->gain(), 0.8f);
    EXPECT_GT(source->gain(), 0.0f);
    EXPECT_TRUE(source->isPlaying());
    // At 0.6 s the fade is complete: gain 0, the source stopped and the action gone.
    runFrames(1, 0.2);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(source.get()), 0u);

    // Without the stop flag the source plays on at the final volume.
    ASSERT_TRUE(source->play());
    CDXPropertyModifierAction::fadeSoundEffect(0.1, 0.6f, kIT_Linear, false, source.get());
    // The first frame starts the 0.1 s fade and the second completes it, so three frames are
    // enough.
    runFrames(3, 0.1);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(CDXFadeTest, SoundEffectsFadeMovesTheManagersMasterGain) {
    CDSoundEngine* shared = CDAudioManager::sharedManager()->soundEngine();
    ASSERT_TRUE(shared);
    shared->setMasterGain(1.0f);
    // The target is the shared manager's engine, not the fixture's own engine.
    CDXPropertyModifierAction::fadeSoundEffects(0.2, 0.25f, kIT_Exponential, false);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(shared), 1u);
    // Start, then 0.1 s, then 0.2 s, which completes the fade.
    runFrames(4, 0.1);
    EXPECT_FLOAT_EQ(shared->masterGain(), 0.25f);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(shared), 0u);
}

TEST_F(CDXFadeTest, MusicFadeToSilenceWithStopPausesTheMusicChannel) {
    ASSERT_TRUE(writeSine(bundle.file("music.wav"), kWav16, 1, 22050, 22050));
    CDAudioManager* audio = CDAudioManager::sharedManager();
    audio->playBackgroundMusic("music.wav", true);
    // Channel 0 is the long-audio source that plays the background music.
    CDLongAudioSource* music = audio->audioSourceForChannel(0);
    ASSERT_TRUE(music);
    ASSERT_TRUE(music->isPlaying());
    music->setVolume(0.9f);

    CDXPropertyModifierAction::fadeBackgroundMusic(0.3, 0.0f, kIT_Linear, true);
    // After three frames of 0.1 s only 0.2 s of the 0.3 s fade has passed.
    runFrames(3, 0.1);
    EXPECT_GT(music->volume(), 0.0f);
    EXPECT_TRUE(music->isPlaying());
    // The fourth frame ends the fade at silence, and the stop flag stops the music channel.
    runFrames(1, 0.1);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(music), 0u);
}

}  // namespace
