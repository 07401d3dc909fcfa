/*
 * Tests the game-level audio service on OpenAL's null driver. Each test writes short sine-wave
 * files into a temporary bundle, drives the GameEngineAudio singleton, and checks the result
 * through the audio manager, the simple effect engine and the settings store. Time moves only
 * through explicit tick calls, so fades, the resume window and music streaming can be checked
 * frame by frame. Where real playback must advance, the helper also sleeps between ticks. Settings
 * are written through GameEngineStorage, and the second half of the first test rebuilds the
 * singletons to show that stored values take effect.
 */
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AppPaths.h"
#include "CCNotificationCenter.h"
#include "CDAudioManager.h"
#include "CDNotifications.h"
#include "GameEngineAudio.h"
#include "GameEngineAudioStream.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "SimpleAudioEngine.h"
#include "Singletons.h"
#include "TaskQueue.h"
#include "TestSupport.h"
#include "../../SoundEngine/SoundTestFiles.h"

namespace {

// libsndfile's MPEG container flag combined with the layer III flag, so writeSine encodes an MP3
// instead of a WAV.
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// Counts calls from either selector. heard fits a notification observer and finished fits a
// completion callback, and both add to the one counter.
class Listener : public Object {
public:
    void heard(Object*) { ++calls; }
    void finished() { ++calls; }
    int calls = 0;
};

class GameEngineAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps any driver choice already in the environment; otherwise OpenAL
        // Soft uses its null driver, so no audio hardware is needed.
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        AppPaths::setDocumentsDirectory(documents.path());
        // Each clip is mono, 2205 frames at 22050 Hz, that is 0.1 s; engine.wav is not among the
        // effect files listed in the first test and serves as a stream.
        for (const char* name : {"click.wav", "finished.wav", "brake1.wav", "applauseGoal.wav", "impactGravel.wav",
                                 "engine.wav"})
            ASSERT_TRUE(writeSine(bundle.file(name), kWav16, 1, 22050, 2205));
        ASSERT_TRUE(writeSine(bundle.file("theme.wav"), kWav16, 2, 44100, 88200));  // 2 s
        // Same length and format as theme.wav, so a switch between them shows only through the
        // restarted play position.
        ASSERT_TRUE(writeSine(bundle.file("other.wav"), kWav16, 2, 44100, 88200));
        ASSERT_TRUE(writeSine(bundle.file("loop.mp3"), kMp3, 2, 44100, 44100));  // 1 s
        ASSERT_TRUE(writeSine(bundle.file("jingle.wav"), kWav16, 1, 22050, 4410));  // 0.2 s
        // Has an MP3 name but text content, so decoding it fails.
        writeText(bundle.file("broken.mp3"), "this is no sound at all");
    }

    // These helpers ask for the singletons on every call, so after Singletons::resetAll they reach
    // the new instances; musicPlayer is null until music has been started.
    GameEngineAudio* audio() { return GameEngineAudio::Instance(); }
    CDAudioManager* manager() { return CDAudioManager::sharedManager(); }
    CDAudioPlayer* musicPlayer() { return manager()->backgroundMusic()->audioSourcePlayer(); }

    // Ticks the service a frame at a time until the condition holds or 3 s pass.
    template <class Condition>
    bool tickUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Playback runs on the device in real time, so each tick waits a little real time for
            // the condition to be able to change.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            audio()->tick(1.0 / 60);
        }
        return true;
    }

    TempDir bundle;
    TempDir documents;
};

}  // namespace

// Covers both a fresh settings store and one written before the service exists.
TEST_F(GameEngineAudioTest, StartsFromTheStoredSettings) {
    // A fresh store gets the in-game music flag as integer 0.
    audio();
    const Value* flag = GameEngineStorage::Instance()->preferences().find("ingameBackgroundMusicEnabled_Test");
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->isInteger());
    EXPECT_EQ(flag->intValue(), 0);
    EXPECT_FALSE(audio()->disabled());
    EXPECT_FALSE(audio()->backgroundMusicInGameEnabled());
    EXPECT_EQ(audio()->audioEffectFiles(),
              (std::vector<std::string>{"click.wav", "finished.wav", "brake1.wav", "applauseGoal.wav",
                                        "impactGravel.wav"}));
    // Drops every singleton so the next audio() call builds a fresh service from whatever storage
    // then holds; the directories are set again before anything else.
    Singletons::resetAll();

    // Stored settings apply before any sound plays.
    AppPaths::setBundleDirectory(bundle.path());
    AppPaths::setDocumentsDirectory(documents.path());
    // Both keys are written before audio() is called again.
    GameEngineStorage::Instance()->setValueForKeyBoolValue("soundDisabled", true);
    GameEngineStorage::Instance()->setValueForKeyBoolValue("ingameBackgroundMusicEnabled_Test", true);
    EXPECT_TRUE(audio()->disabled());
    EXPECT_TRUE(audio()->backgroundMusicInGameEnabled());
    // Starting disabled also switches the simple effect engine off.
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->enabled());
    EXPECT_EQ(audio()->playEffect("click.wav"), 267312043);
}

TEST_F(GameEngineAudioTest, DisablingSilencesEffectsMusicAndStreams) {
    // A stream takes its own source, so it is checked separately from effects and music.
    Ref<GameEngineAudioStream> stream = audio()->getAudioStreamForEffect("engine.wav");
    ASSERT_TRUE(stream->sndSource());
    stream->setLooping(true);
    EXPECT_TRUE(stream->play());
    audio()->playBackgroundMusic("theme.wav", true);
    EXPECT_TRUE(audio()->backgroundMusicPlaying());

    audio()->setDisabled(true);
    EXPECT_TRUE(GameEngineStorage::Instance()->getBoolValueForKey("soundDisabled"));
    EXPECT_FALSE(audio()->backgroundMusicPlaying());
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    EXPECT_FALSE(stream->isPlaying());
    // While disabled, effects return the mute marker, the stream refuses to play and new music
    // requests are ignored.
    EXPECT_EQ(audio()->playEffect("click.wav"), GameEngineAudio::kMuteMarker);
    EXPECT_FALSE(stream->play());
    audio()->playBackgroundMusic("theme.wav", true);
    EXPECT_FALSE(audio()->backgroundMusicPlaying());

    // Enabling lets sound play again but restarts nothing.
    audio()->setDisabled(false);
    EXPECT_FALSE(GameEngineStorage::Instance()->getBoolValueForKey("soundDisabled"));
    // Music stopped by disabling stays stopped after enabling.
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    EXPECT_TRUE(stream->play());
    EXPECT_NE(audio()->playEffect("click.wav"), GameEngineAudio::kMuteMarker);
    // A missing file yields the mute marker.
    EXPECT_EQ(audio()->playEffect("missing.wav"), GameEngineAudio::kMuteMarker);
}

TEST_F(GameEngineAudioTest, MusicStartsOnceAndStopsByTheInGameSetting) {
    audio()->playBackgroundMusic("theme.wav", true);
    ASSERT_TRUE(musicPlayer());
    EXPECT_EQ(audio()->backgroundMusicFile(), "theme.wav");
    // A looping request sets the loop count to -1; a one-pass request sets it to 0, as checked
    // below.
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), -1);
    // Waits until the position passes 0.05 s so that a restart would show as a drop below that
    // value.
    ASSERT_TRUE(tickUntil([&] { return musicPlayer()->currentTime() > 0.05; }));

    // The same file again does not restart it.
    audio()->playBackgroundMusic("theme.wav", true);
    EXPECT_GT(musicPlayer()->currentTime(), 0.05);
    // Another file starts from its beginning.
    audio()->playBackgroundMusic("other.wav", false);
    EXPECT_EQ(audio()->backgroundMusicFile(), "other.wav");
    EXPECT_LT(musicPlayer()->currentTime(), 0.05);
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_TRUE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());

    // The in-game setting is stored, and while it is true stopBackgroundMusic(true) leaves the
    // music running.
    audio()->setBackgroundMusicInGameEnabled(true);
    EXPECT_TRUE(GameEngineStorage::Instance()->getBoolValueForKey("ingameBackgroundMusicEnabled_Test"));
    audio()->stopBackgroundMusic(true);
    EXPECT_TRUE(audio()->backgroundMusicPlaying());
    EXPECT_TRUE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    audio()->setBackgroundMusicInGameEnabled(false);
    audio()->stopBackgroundMusic(true);
    EXPECT_FALSE(audio()->backgroundMusicPlaying());
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());

    // No file: the music stays stopped.
    audio()->playBackgroundMusic("theme.wav", true);
    // An empty file name stops whatever was playing.
    audio()->playBackgroundMusic("", true);
    EXPECT_FALSE(audio()->backgroundMusicPlaying());
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
}

TEST_F(GameEngineAudioTest, UnplayableMusicIsLoggedAndDoesNotCountAsPlaying) {
    // Captures log lines so each failed attempt can be counted.
    LogCapture log;
    for (const char* file : {"broken.mp3", "missing.mp3"}) {
        SCOPED_TRACE(file);
        audio()->playBackgroundMusic(file, true);
        EXPECT_FALSE(audio()->backgroundMusicPlaying());
        // The exact message is logged once per attempt; a failure is not remembered, so the next
        // call tries and logs again.
        EXPECT_EQ(log.count(std::string("GameEngineAudio: cannot play music ") + file), 1u);
        // It is tried again on the next call.
        audio()->playBackgroundMusic(file, true);
        EXPECT_EQ(log.count(std::string("GameEngineAudio: cannot play music ") + file), 2u);
    }
    // Music that the session only holds back still counts as playing.
    manager()->setMode(kAMM_FxOnly);
    audio()->playBackgroundMusic("theme.wav", true);
    EXPECT_TRUE(audio()->backgroundMusicPlaying());
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    EXPECT_FALSE(log.contains("cannot play music theme.wav"));
}

TEST_F(GameEngineAudioTest, FadesOneStepPerTick) {
    // Each case sets the start volume, asks for the target and counts ticks until the fade ends.
    struct Case {
        float from, to;
        int ticks;
    } cases[] = {
        {0.5f, 0.52f, 2}, {0.5f, 0.5f, 1}, {0.0f, 0.015f, 2},
        // Three float steps of 0.01 down from 0.5 stop a hair above 0.47,
        // and ten up from 0.2 a hair below 0.3: one more step is taken.
        {0.5f, 0.47f, 4}, {0.2f, 0.3f, 11},
    };
    audio()->playBackgroundMusic("theme.wav", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        audio()->setBackgroundMusicVolume(c.from);
        audio()->fadeBackgroundTo(c.to);
        int ticks = 0;
        // The cap of 100 ticks ends the loop if a fade never finishes.
        while (audio()->isFading() && ticks < 100) {
            audio()->tick(0.25);  // one step per tick, whatever the delta
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        // Exact equality: the last step sets the target itself, not an accumulated sum.
        EXPECT_EQ(audio()->backgroundMusicVolume(), c.to);
    }
}

TEST_F(GameEngineAudioTest, EffectsHelpers) {
    // Ids of 500000 and 500001 lose 500000 (to 0 and 1); ids below that, such as 499999 and 7, are
    // unchanged.
    for (auto [id, normal] : std::vector<std::pair<int, int>>{{499999, 499999}, {500000, 0}, {500001, 1}, {7, 7}})
        EXPECT_EQ(GameEngineAudio::normalizeSoundId(id), normal) << id;

    // A random pitch in hundredths between the bounds; from >= to plays at from.
    struct Case {
        float from, to, low, high;
    } cases[] = {{0.9f, 1.1f, 0.9f, 1.1f}, {1.234f, 1.0f, 1.23f, 1.23f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        for (int i = 0; i < 20; ++i) {
            audio()->playEffectWithPitchRangeFrom("click.wav", c.from, c.to);
            // The effect took the source after the previous one in the ring.
            const int id = audio()->playEffectPitch("click.wav", 1.0f);
            // Effect ids are OpenAL source names given out in rising order, so the first effect's
            // source is one below the second effect's id.
            const ALuint played = ALuint(id) - 1;
            ALfloat pitch = 0;
            alGetSourcef(played, AL_PITCH, &pitch);
            EXPECT_GE(pitch, c.low - 1e-4f);
            EXPECT_LE(pitch, c.high + 1e-4f);
            // pitch times 100 lies within 1e-3 of a whole number, so the pitch is in hundredths.
            EXPECT_NEAR(pitch * 100.0f, std::round(pitch * 100.0f), 1e-3f);
        }
    }

    // Each preload pass runs once per process.
    CDBufferManager* buffers = SimpleAudioEngine::sharedEngine()->bufferManager();
    // A buffer index of 0 or more means the file is loaded; -1 means it is not.
    audio()->postloadEffects();
    for (const std::string& file : audio()->audioEffectFiles()) EXPECT_GE(buffers->bufferForFile(file, false), 0);
    SimpleAudioEngine::sharedEngine()->unloadEffect("click.wav");
    // The second postload pass does nothing, so the unloaded click stays unloaded;
    // preloadAllEffects is a separate pass and still loads it.
    audio()->postloadEffects();
    EXPECT_EQ(buffers->bufferForFile("click.wav", false), -1);
    audio()->preloadAllEffects();
    EXPECT_GE(buffers->bufferForFile("click.wav", false), 0);

    // The jingle lasts 0.2 s, so it is still playing when checked, and stopEffect marks it
    // finished at once.
    const int id = audio()->playEffectGain("jingle.wav", 0.5f);
    EXPECT_FALSE(audio()->isEffectFinished(id));
    audio()->stopEffect(id);
    EXPECT_TRUE(audio()->isEffectFinished(id));
}

TEST_F(GameEngineAudioTest, RetryWindowResumesMusicOnEveryTenthTick) {
    audio()->playBackgroundMusic("theme.wav", true);
    audio()->pauseBackgroundMusic();
    // Pausing keeps the service's own flag set, and that flag makes the music eligible for
    // resuming.
    ASSERT_TRUE(audio()->backgroundMusicPlaying());
    audio()->applicationDidBecomeActive();
    // Becoming active opens a 5 s window that counts down by each tick's delta.
    EXPECT_FLOAT_EQ(audio()->timeResumeBackgroundMusic(), 5.0f);
    EXPECT_EQ(audio()->resumeTries(), 0);
    for (int i = 0; i < 9; ++i) audio()->tick(1.0 / 60);
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    // Nine ticks have taken 9/60 off the window and no resume has been tried yet.
    EXPECT_NEAR(audio()->timeResumeBackgroundMusic(), 5.0f - 9.0f / 60, 1e-4f);
    audio()->tick(1.0 / 60);
    // The tenth tick makes the first try, which resumes the music and closes the window at -1.
    EXPECT_TRUE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->timeResumeBackgroundMusic(), -1.0f);
    EXPECT_EQ(audio()->resumeTries(), 10);
    // A closed window counts nothing.
    audio()->tick(1.0 / 60);
    EXPECT_EQ(audio()->resumeTries(), 10);

    // Music the service did not start is not resumed.
    audio()->stopBackgroundMusic();
    audio()->applicationDidBecomeActive();
    for (int i = 0; i < 10; ++i) audio()->tick(1.0 / 60);
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->timeResumeBackgroundMusic(), -1.0f);
}

TEST_F(GameEngineAudioTest, MusicStreamsThroughSixHundredFrames) {
    audio()->playBackgroundMusic("loop.mp3", true);
    CDAudioPlayer* player = musicPlayer();
    ASSERT_TRUE(player);
    // The reported length is the file's 1 s with no padding.
    EXPECT_NEAR(player->duration(), 1.0, 1e-3);  // the whole file, no encoder padding
    // Four times as fast, so 600 frames of sound take 2.5 s.
    constexpr float kSpeed = 4.0f;
    alSourcef(player->sourceId(), AL_PITCH, kSpeed);
    int passes = 0;
    double last = 0.0;
    for (int frame = 0; frame < 600; ++frame) {
        // 1e6 / 60 / 4 is about 4167 µs per frame, so 600 frames take 2.5 s of real time, which at
        // 4x pitch is about ten seconds of sound.
        std::this_thread::sleep_for(std::chrono::microseconds(int(1e6 / 60 / kSpeed)));
        audio()->tick(1.0 / 60);
        ASSERT_TRUE(player->isPlaying()) << frame;
        ALint state = 0;
        alGetSourcei(player->sourceId(), AL_SOURCE_STATE, &state);
        ASSERT_EQ(state, AL_PLAYING) << frame;
        // Every tick must keep at least one second of sound queued, so the stream never runs dry.
        ASSERT_GE(player->queuedSeconds(), 1.0) << frame;  // at least a second ahead
        const double now = player->currentTime();
        // The position drops back when the loop wraps to its start, which counts one pass.
        if (now < last) ++passes;
        last = now;
    }
    EXPECT_GE(passes, 5);  // about ten seconds of a one-second loop
    // The same player object serves the whole run.
    EXPECT_EQ(musicPlayer(), player);
}

TEST_F(GameEngineAudioTest, OnePassMusicReportsItsEnd) {
    auto listener = makeRef<Listener>();
    // The listener is registered with the manager before the music starts.
    manager()->setBackgroundMusicCompletionListener(listener.get(), callfunc_selector(Listener::finished));
    audio()->playBackgroundMusic("jingle.wav", false);
    ASSERT_TRUE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    // The 0.2 s one-pass jingle ends and the listener hears it once.
    ASSERT_TRUE(tickUntil([&] { return listener->calls > 0; }));
    EXPECT_EQ(listener->calls, 1);
    EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    // More ticks after the end do not report it again.
    for (int i = 0; i < 5; ++i) audio()->tick(1.0 / 60);
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(GameEngineAudioTest, SoundEngineNotificationsReachTheCentreOnTheMainThread) {
    audio();
    auto listener = makeRef<Listener>();
    // Only heard is registered, so the counter counts notifications alone.
    CCNotificationCenter::defaultCenter()->addObserver(listener.get(), callfuncO_selector(Listener::heard),
                                                       kCDN_BadAlContext, nullptr);
    // A play refused for want of a context posts the notification; the audio
    // manager, observing it, restores the context once the main thread runs.
    audio()->preloadEffect("click.wav");
    // Clears the current ALC context, as the assertion on the next line checks.
    manager()->beginInterruption();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(audio()->playEffect("click.wav"), GameEngineAudio::kNoSourceMarker);
    // The notification is not delivered while the play call runs; it waits on the main-thread
    // queue.
    EXPECT_EQ(listener->calls, 0);
    // Draining the queue delivers the notification and lets the audio manager restore the context.
    MainThreadQueue::shared().drain();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_NE(audio()->playEffect("click.wav"), GameEngineAudio::kNoSourceMarker);
}
