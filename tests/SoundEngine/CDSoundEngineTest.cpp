/*
 * Tests the sound engine against a real OpenAL context on the null output, so no sound card is
 * needed. The fixture writes two sine files into a temporary bundle and creates an engine that
 * must work with CD_SOURCE_LIMIT sources, then loads sound 0. Tests play through playSound, borrow
 * sources through soundSourceForSound, and read the driver with alGetSource* to compare against
 * what the engine reports. playSound returns CD_MUTE when the sound is not loaded or its group or
 * the engine is silenced, and CD_NO_SOURCE when no source can be taken. Other tests cover the
 * interrupt-target group, asynchronous loading that reports through the main-thread queue, and an
 * engine with no device, run in a child process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "AppPaths.h"
#include "CDAudioFileReaders.h"
#include "CDNotifications.h"
#include "CDSoundEngine.h"
#include "Log.h"
#include "SoundTestFiles.h"
#include "TaskQueue.h"
#include "TestSupport.h"

namespace {

class CDSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The null output gives a real context without a sound card; an
        // explicit choice in the environment is kept.
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        // beep.wav is 2205 mono 16-bit frames at 22050 Hz (4410 bytes, 0.1 s); wide.wav is 4410
        // stereo frames at 44100 Hz, also 0.1 s.
        ASSERT_TRUE(writeSine(bundle.file("beep.wav"), kWav16, 1, 22050, 2205));
        ASSERT_TRUE(writeSine(bundle.file("wide.wav"), kWav16, 2, 44100, 4410));
        engine = makeRef<CDSoundEngine>();
        ASSERT_TRUE(engine->functioning());
        ASSERT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
        ASSERT_TRUE(engine->loadBuffer(0, "beep.wav"));
    }

    // The state comes straight from OpenAL, independent of the engine's own bookkeeping.
    static bool playing(ALuint source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    // Sounds loop by default so they are still playing when a test checks them.
    ALuint play(int soundId = 0, int group = 0, bool loop = true) {
        return engine->playSound(soundId, group, 1.0f, 0.0f, 1.0f, loop);
    }

    TempDir bundle;
    Ref<CDSoundEngine> engine;
};

}  // namespace

TEST_F(CDSoundEngineTest, LoadsFilesIntoSoundIdsAndGrowsTheTable) {
    EXPECT_TRUE(engine->validateBufferId(0));
    // 2205 frames × 2 bytes = 4410, and 4410 / (22050 × 2) = 0.1 s.
    EXPECT_EQ(engine->bufferSizeInBytes(0), 4410);
    EXPECT_EQ(engine->bufferFrequencyInHertz(0), 22050);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.1f);

    // Failures: the buffer is marked failed, nothing raises.
    EXPECT_FALSE(engine->loadBuffer(1, "missing.wav"));
    EXPECT_FALSE(engine->validateBufferId(1));
    // A failed id reports −1 for its size and duration instead of stale data.
    EXPECT_EQ(engine->bufferSizeInBytes(1), -1);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), -1.0f);
    EXPECT_FALSE(engine->loadBuffer(-1, "beep.wav"));
    // Null data is refused, and id 2 is left failed.
    EXPECT_FALSE(engine->loadBufferFromData(2, nullptr, kCDFormatMono16, 10, 22050));
    EXPECT_FALSE(engine->validateBufferId(2));
    // A failed id loads fine afterwards.
    EXPECT_TRUE(engine->loadBuffer(1, "wide.wav"));

    std::vector<uint8_t> second(176400);
    // 176400 = 44100 frames × 2 channels × 2 bytes, so exactly one second.
    EXPECT_TRUE(engine->loadBufferFromData(3, second.data(), kCDFormatStereo16, 176400, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 1.0f);

    // The table starts at 64 ids and grows in steps of 16 to cover a larger id: id 64 needs 65
    // slots and gets 80, id 100 needs 101 and gets 112.
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->loadBuffer(64, "beep.wav"));
    EXPECT_EQ(engine->bufferTotal(), 80);
    EXPECT_TRUE(engine->loadBuffer(100, "beep.wav"));
    EXPECT_EQ(engine->bufferTotal(), 112);
    // A sound loaded into a grown slot plays like any other.
    EXPECT_NE(play(100), CD_NO_SOURCE);
}

TEST_F(CDSoundEngineTest, MixerRateIsAskedOfTheDevice) {
    ALCint frequency = 0;
    alcGetIntegerv(alcGetContextsDevice(engine->openALContext()), ALC_FREQUENCY, 1, &frequency);
    // Without a request the device mixes at 44100 Hz.
    EXPECT_EQ(frequency, 44100);
    // The first engine is released before the rate changes, and the new rate is checked on an
    // engine created afterwards.
    engine = nullptr;
    CDSoundEngine::setMixerSampleRate(22050);
    engine = makeRef<CDSoundEngine>();
    alcGetIntegerv(alcGetContextsDevice(engine->openALContext()), ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(frequency, 22050);
}

TEST_F(CDSoundEngineTest, EffectsRotateOverTheSourcesAndCutOffTheOldest) {
    std::vector<ALuint> started;
    // One play per source fills every source.
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) started.push_back(play());
    // The set shows every play got a different source.
    EXPECT_EQ(std::set<ALuint>(started.begin(), started.end()).size(), size_t(CD_SOURCE_LIMIT));
    for (ALuint s : started) {
        ASSERT_NE(s, CD_NO_SOURCE);
        ASSERT_NE(s, CD_MUTE);
        EXPECT_TRUE(playing(s));
    }
    // With all sources busy, each new play cuts off the oldest one, started[0] and then
    // started[1].
    EXPECT_EQ(play(), started[0]);
    EXPECT_EQ(play(), started[1]);

    // A group that may not interrupt finds nothing while everything plays.
    engine->setSourceGroupNonInterruptible(0, true);
    // A non-interruptible group cuts nothing off, so with every source busy it gets none.
    EXPECT_EQ(play(), CD_NO_SOURCE);
    engine->stopSound(started[5]);
    EXPECT_FALSE(playing(started[5]));
    // Stopping one sound frees its source, and that free source is chosen next.
    EXPECT_EQ(play(), started[5]);

    engine->stopAllSounds();
    for (ALuint s : started) EXPECT_FALSE(playing(s));
}

TEST_F(CDSoundEngineTest, LentSourcesAreSkippedUntilReleased) {
    std::vector<Ref<CDSoundSource>> lent;
    // Lending 30 sources leaves two for playSound.
    for (int i = 0; i < 30; ++i) {
        lent.push_back(engine->soundSourceForSound(0, 0));
        ASSERT_TRUE(lent.back());
    }
    std::set<ALuint> lentIds;
    for (auto& s : lent) lentIds.insert(s->sourceId());
    const ALuint a = play(), b = play();
    EXPECT_NE(a, b);
    // The two free sources alternate; lent ones are never taken.
    EXPECT_EQ(play(), a);
    EXPECT_EQ(play(), b);
    EXPECT_EQ(lentIds.count(a) + lentIds.count(b), 0u);

    lent.push_back(engine->soundSourceForSound(0, 0));
    lent.push_back(engine->soundSourceForSound(0, 0));
    // Lending the last two leaves nothing for either playSound or another lend.
    EXPECT_EQ(play(), CD_NO_SOURCE);
    EXPECT_FALSE(engine->soundSourceForSound(0, 0));

    const ALuint freed = lent[7]->sourceId();
    // Erasing drops the last reference to that lent source, which returns it to the pool.
    lent.erase(lent.begin() + 7);
    EXPECT_EQ(play(), freed);

    // A lend that cannot attach its sound gives nothing and keeps no lock.
    lent.clear();
    // Sound 500 is not loaded, so the lend fails; after that, all CD_SOURCE_LIMIT sources can
    // still be lent.
    EXPECT_FALSE(engine->soundSourceForSound(500, 0));
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) lent.push_back(engine->soundSourceForSound(0, 0));
    for (auto& s : lent) EXPECT_TRUE(s);
}

TEST_F(CDSoundEngineTest, SwitchesSilenceAndRestorePlayback) {
    EXPECT_EQ(play(7), CD_MUTE);    // nothing loaded there
    // Groups 3 and −1 do not exist, so no source can be taken.
    EXPECT_EQ(play(0, 3), CD_NO_SOURCE);
    EXPECT_EQ(play(0, -1), CD_NO_SOURCE);

    const ALuint s = play();
    // Passing true stops the group's playing sound, and later plays in it return CD_MUTE; passing
    // false lets them play again.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(playing(s));
    EXPECT_EQ(play(), CD_MUTE);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(play(), CD_MUTE);

    // With the engine disabled every play returns CD_MUTE, until it is enabled again.
    engine->setEnabled(false);
    EXPECT_FALSE(engine->enabled());
    EXPECT_EQ(play(), CD_MUTE);
    engine->setEnabled(true);
    const ALuint t = play();
    EXPECT_TRUE(playing(t));

    engine->setMasterGain(0.5f);
    // Muting sets the OpenAL listener gain to 0, while masterGain still reports the kept 0.5.
    engine->setMute(true);
    ALfloat listener = -1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMasterGain(0.25f);  // kept for the unmute
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.25f);
}

TEST_F(CDSoundEngineTest, UnloadingAndReloadingDetachTheBufferFromItsSources) {
    const ALuint s = play();
    ASSERT_TRUE(playing(s));
    ASSERT_TRUE(engine->loadBuffer(0, "wide.wav"));  // replaces the loaded one
    EXPECT_FALSE(playing(s));
    ALint attached = -1;
    alGetSourcei(s, AL_BUFFER, &attached);
    // An AL_BUFFER of 0 means the source was detached before its old buffer was replaced.
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(engine->bufferFrequencyInHertz(0), 44100);

    const ALuint t = play();
    // Unloading stops and detaches the sound playing from it, then leaves id 0 invalid.
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_FALSE(playing(t));
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(play(), CD_MUTE);
    // Id 64 is past the table of 64 and −1 is negative, so neither is unloaded.
    EXPECT_FALSE(engine->unloadBuffer(64));
    EXPECT_FALSE(engine->unloadBuffer(-1));
    EXPECT_TRUE(engine->loadBuffer(0, "beep.wav"));
    EXPECT_NE(play(), CD_MUTE);
}

TEST_F(CDSoundEngineTest, GroupsTakeConsecutiveSourcesAndNeverPastTheLast) {
    // With 32 sources, group 0 takes 2, "x" gives a group of none, and the last group asks for 40
    // but gets only the 30 that remain.
    engine->defineSourceGroups(Value::Array{Value(2), Value("x"), Value(40)});
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(play(0, 1), CD_NO_SOURCE);  // a group of no sources
    const ALuint a = play(0, 0), b = play(0, 0);
    // Group 0 rotates between its two sources.
    EXPECT_EQ(play(0, 0), a);
    std::set<ALuint> rest;
    // 31 plays into 30 sources: the last reuses one, so 30 are distinct.
    for (int i = 0; i < 31; ++i) rest.insert(play(0, 2));
    EXPECT_EQ(rest.size(), 30u);  // 30 sources remain for the last group
    EXPECT_EQ(rest.count(a) + rest.count(b), 0u);

    const int halves[] = {16, 16};
    // The array-and-count form redefines the groups too.
    engine->defineSourceGroups(halves, 2);
    EXPECT_EQ(engine->sourceGroupTotal(), 2u);
    EXPECT_FALSE(playing(a));  // redefining stops everything
}

TEST_F(CDSoundEngineTest, LentSourceControlsItsOwnSource) {
    Ref<CDSoundSource> source = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->soundId(), 0);
    // The lent source reports the 0.1 s length of its bound sound.
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.1f);
    EXPECT_FALSE(source->looping());
    source->setPitch(1.5f);
    source->setPan(-0.5f);
    source->setLooping(true);
    source->setGain(0.8f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_TRUE(source->looping());
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);

    source->setMute(true);
    // Muting keeps the gain the source reports.
    EXPECT_FLOAT_EQ(source->gain(), 0.8f);
    source->setGain(0.3f);
    ALfloat raw = -1;
    alGetSourcef(source->sourceId(), AL_GAIN, &raw);
    // While muted, the driver holds exactly 0 even after a new gain is set.
    EXPECT_EQ(raw, 0.0f);
    source->setMute(false);
    // Unmuting restores the gain set during the mute, 0.3.
    EXPECT_FLOAT_EQ(source->gain(), 0.3f);

    // A disabled source stops playing and refuses to play.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
    source->setEnabled(true);
    ASSERT_TRUE(engine->loadBuffer(1, "wide.wav"));
    // setSoundId rebinds the lent source to another loaded sound, which then plays.
    source->setSoundId(1);
    EXPECT_EQ(source->soundId(), 1);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->pause());
    EXPECT_TRUE(source->rewind());
    EXPECT_TRUE(source->stop());

    // Outliving the engine is harmless.
    engine = nullptr;
    source = nullptr;
}

// Gain and pitch are kept by the source: a repeated value skips the driver,
// yet what the source answers and what the driver holds always agree, and a
// refused value is reported every time and forgets nothing it should keep.
TEST_F(CDSoundEngineTest, LentSourceGainAndPitchAgreeWithTheDriver) {
    Ref<CDSoundSource> source = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    // Reads the raw value OpenAL holds for the lent source.
    auto driver = [&](ALenum what) {
        ALfloat v = -1;
        alGetSourcef(source->sourceId(), what, &v);
        return v;
    };
    source->setGain(0.25f);
    source->setGain(0.25f);
    source->setPitch(1.25f);
    source->setPitch(1.25f);
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);
    EXPECT_EQ(source->gain(), 0.25f);
    EXPECT_EQ(driver(AL_GAIN), 0.25f);
    EXPECT_EQ(source->pitch(), 1.25f);
    EXPECT_EQ(driver(AL_PITCH), 1.25f);
    for (int i = 0; i < 2; ++i) {
        // Each refusal must set lastError, even when the same bad value comes twice.
        source->setGain(-1);
        EXPECT_NE(source->lastError(), AL_NO_ERROR) << "a negative gain is refused each time";
        source->setPitch(-1);
        EXPECT_NE(source->lastError(), AL_NO_ERROR) << "a negative pitch is refused each time";
    }
    EXPECT_EQ(source->gain(), driver(AL_GAIN));
    EXPECT_EQ(source->pitch(), driver(AL_PITCH));
    source->setGain(0.25f);
    source->setPitch(1.25f);
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);
    EXPECT_EQ(driver(AL_GAIN), 0.25f);
    EXPECT_EQ(driver(AL_PITCH), 1.25f);
    // Muted, the driver holds 0; unmuted, the kept gain comes back.
    source->setMute(true);
    EXPECT_EQ(driver(AL_GAIN), 0.0f);
    // Gain 0 is set while muted, so unmuting leaves the driver at 0 rather than the earlier 0.25.
    source->setGain(0.0f);
    source->setMute(false);
    EXPECT_EQ(driver(AL_GAIN), 0.0f);
    source->setGain(0.5f);
    EXPECT_EQ(driver(AL_GAIN), 0.5f);
    EXPECT_EQ(source->gain(), 0.5f);
}

namespace {
// Counts setter calls so the test can see whether the group passed a switch on.
class SwitchProbe : public Object, public CDAudioInterruptProtocol {
public:
    bool mute() const override { return m; }
    void setMute(bool v) override { m = v; ++calls; }
    bool enabled() const override { return e; }
    void setEnabled(bool v) override { e = v; ++calls; }
    bool m = false, e = true;
    int calls = 0;
};
}  // namespace

TEST(CDAudioInterruptTargetGroup, PassesChangedSwitchesToItsMembers) {
    auto group = makeRef<CDAudioInterruptTargetGroup>();
    auto first = makeRef<SwitchProbe>();
    group->addAudioInterruptTarget(first);
    group->setEnabled(false);
    EXPECT_FALSE(first->e);
    auto late = makeRef<SwitchProbe>();
    group->addAudioInterruptTarget(late);
    EXPECT_FALSE(late->e);  // joins in the group's state
    group->setEnabled(true);
    EXPECT_TRUE(first->e);
    EXPECT_TRUE(late->e);

    const int before = first->calls;
    group->setEnabled(true);  // no change, nothing passed on
    EXPECT_EQ(first->calls, before);

    // A removed member receives no further switches.
    group->removeAudioInterruptTarget(first);
    group->setMute(true);
    EXPECT_FALSE(first->m);
    EXPECT_TRUE(late->m);
}

TEST_F(CDSoundEngineTest, AsynchronousLoadReportsOnTheMainThread) {
    std::vector<std::thread::id> postedOn;
    // The sink records the thread each completion notice arrives on.
    CDSetNotificationSink([&](const std::string& name) {
        if (name == kCDN_AsynchLoadComplete) postedOn.push_back(std::this_thread::get_id());
    });
    // One good load, one missing file, and id 70, past the 64-id table, so loading also grows the
    // table.
    engine->loadBuffersAsynchronously({makeRef<CDBufferLoadRequest>(5, "wide.wav"),
                                       makeRef<CDBufferLoadRequest>(6, "missing.wav"),
                                       makeRef<CDBufferLoadRequest>(70, "beep.wav")});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls until the completion is queued for the main thread; the 30 s deadline turns a stuck
    // loader into a failure instead of a hang.
    while (MainThreadQueue::shared().pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Nothing reaches the sink before drain runs the queued work.
    EXPECT_TRUE(postedOn.empty());
    // drain runs on the test thread, so the notice must arrive there.
    MainThreadQueue::shared().drain();
    ASSERT_EQ(postedOn.size(), 1u);
    EXPECT_EQ(postedOn[0], std::this_thread::get_id());
    // Progress reaches 1 even though one request failed.
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(5));
    EXPECT_FALSE(engine->validateBufferId(6));
    EXPECT_TRUE(engine->validateBufferId(70));
}

// Run in a child process whose environment names no usable output.
TEST(CDSoundEngineNoDevice, RunsSilentAndSaysSoOnce) {
    // The parent branch reruns this same test in a child, with an output driver name that does not
    // exist and a marker variable. The child has that environment from its start and its own
    // engine state.
    if (!getenv("VM_SOUND_NO_DEVICE_CHILD")) {
        // /proc/self/exe links to the running test binary on Linux.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        CommandResult r = runCommand({"/usr/bin/env", "ALSOFT_DRIVERS=nosuchdriver", "VM_SOUND_NO_DEVICE_CHILD=1",
                                      self, "--gtest_filter=CDSoundEngineNoDevice.*"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // The child must pass exactly one test, so a filter that matched nothing does not count as
        // success.
        EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
        return;
    }
    LogCapture log;
    // Two engines are built so the log count shows the message appears once per process, not once
    // per engine.
    for (int i = 0; i < 2; ++i) {
        auto engine = makeRef<CDSoundEngine>();
        EXPECT_FALSE(engine->functioning());
        std::vector<uint8_t> pcm(100);
        EXPECT_FALSE(engine->loadBufferFromData(0, pcm.data(), kCDFormatMono16, 100, 22050));
        // With no device, playSound reports CD_MUTE and lending gives nothing.
        EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), CD_MUTE);
        EXPECT_FALSE(engine->soundSourceForSound(0, 0));
        // Stopping on a non-functioning engine must simply return.
        engine->stopAllSounds();
        engine->stopSound(1);
    }
    EXPECT_EQ(log.count("no audio device"), 1u);
}
