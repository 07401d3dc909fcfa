/*
 * Exercises the shared CDAudioManager against real decoding and OpenAL playback, using short
 * sine-wave files written into a temporary bundle folder before each test. The fixture points the
 * app's bundle path at that folder, fetches the process-wide manager and keeps its
 * background-music source. pollUntil stands in for a game loop: it calls update every 10 ms while
 * a test waits on playback position, play state or a completion listener. The manager and
 * CDAudioSession are shared across tests, and the singleton test ends and rebuilds the manager, so
 * SetUp asks sharedManager afresh each time instead of keeping a pointer between tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AppPaths.h"
#include "Assert.h"
#include "CDAudioManager.h"
#include "CDNotifications.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"

namespace {

// Counts completion callbacks so a test can tell whether, and how often, the manager reported the
// end of the music; deriving from Object lets it be held by Ref and named through
// callfunc_selector.
class CompletionListener : public Object {
public:
    void finished() { ++calls; }
    int calls = 0;
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Because the overwrite argument is 0, an ALSOFT_DRIVERS value already in the environment
        // is kept; otherwise OpenAL Soft uses its null backend, so the tests need no sound device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        // 44100 frames at 22050 per second give the 2 s theme, and 2205 frames give the 0.1 s
        // jingle: one long enough to catch positions past 0.05 s, the other short enough to wrap
        // many times within the poll limit.
        ASSERT_TRUE(writeSine(bundle.file("theme.wav"), kWav16, 2, 22050, 44100));  // 2 s
        ASSERT_TRUE(writeSine(bundle.file("jingle.wav"), kWav16, 1, 22050, 2205));  // 0.1 s
        manager = CDAudioManager::sharedManager();
        // An ASSERT in SetUp ends the test before its body runs, so no test body works with a
        // manager whose engine failed to start.
        ASSERT_TRUE(manager->soundEngine()->functioning());
        music = manager->backgroundMusic();
    }

    // Runs the manager's per-frame poll until the condition holds; 30 s
    // without it is a failure.
    template <class Condition>
    bool pollUntil(Condition condition) {
        // The condition is checked before the first update, so one that already holds returns at
        // once; each later check follows a 10 ms sleep and one update.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            manager->update();
        }
        return true;
    }

    TempDir bundle;
    CDAudioManager* manager = nullptr;
    CDLongAudioSource* music = nullptr;
};

}  // namespace

TEST_F(AudioManagerTest, MusicTransport) {
    manager->playBackgroundMusic("theme.wav", true);
    ASSERT_NE(music->audioSourcePlayer(), nullptr);
    EXPECT_EQ(music->audioSourceFilePath(), "theme.wav");
    // A looping play is expected to read back as -1 loops, while the non-looping play in the
    // completion test reads 0.
    EXPECT_EQ(music->numberOfLoops(), -1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Stop keeps the position, like pause; rewind goes back to the start.
    ASSERT_TRUE(pollUntil([&] { return music->audioSourcePlayer()->currentTime() > 0.05; }));
    manager->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_GT(music->audioSourcePlayer()->currentTime(), 0.05);
    manager->rewindBackgroundMusic();
    EXPECT_DOUBLE_EQ(music->audioSourcePlayer()->currentTime(), 0.0);

    // Volume set on the channel is expected to reach the current player at once.
    music->setVolume(0.25f);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.25f);

    // Loading the loaded file again rewinds the same player; another file
    // gets a new one that keeps the channel's volume.
    manager->resumeBackgroundMusic();
    ASSERT_TRUE(pollUntil([&] { return music->audioSourcePlayer()->currentTime() > 0.05; }));
    // Kept so the two reloads below can be compared by player identity.
    CDAudioPlayer* player = music->audioSourcePlayer();
    manager->preloadBackgroundMusic("theme.wav");
    EXPECT_EQ(music->audioSourcePlayer(), player);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_LT(player->currentTime(), 0.05);
    manager->preloadBackgroundMusic("jingle.wav");
    ASSERT_NE(music->audioSourcePlayer(), nullptr);
    EXPECT_NE(music->audioSourcePlayer(), player);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.25f);
}

TEST_F(AudioManagerTest, TrackEndTellsTheCompletionListenerOnlyWhenNotLooping) {
    auto listener = makeRef<CompletionListener>();
    manager->setBackgroundMusicCompletionListener(listener, callfunc_selector(CompletionListener::finished));

    manager->playBackgroundMusic("jingle.wav", true);
    // Past the end of the 0.1 s track: its position has wrapped to the start.
    double last = 0;
    ASSERT_TRUE(pollUntil([&] {
        const double now = music->audioSourcePlayer()->currentTime();
        // A drop of more than 0.02 s counts as a wrap: last 0.09 and now 0.01 gives 0.03 < 0.09.
        // Small jitter in the reported position does not count.
        const bool wrapped = now + 0.02 < last;
        last = now;
        return wrapped;
    }));
    // One more update after the wrap gives the manager its chance to report an end; because the
    // music loops, the count must stay 0.
    manager->update();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(listener->calls, 0);

    manager->playBackgroundMusic("jingle.wav", false);
    EXPECT_EQ(music->numberOfLoops(), 0);
    ASSERT_TRUE(pollUntil([&] { return listener->calls > 0; }));
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // An extra update after the callback checks that one end is reported only once.
    manager->update();
    EXPECT_EQ(listener->calls, 1);

    // A fixed number of further passes plays them all, then finishes once.
    music->setNumberOfLoops(2);
    // With a 0.1 s track and 2 further passes, three passes play, about 0.3 s. The 250 ms floor
    // leaves timing slack but still fails if only one pass were played.
    const auto start = std::chrono::steady_clock::now();
    music->play();
    ASSERT_TRUE(pollUntil([&] { return listener->calls > 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(listener->calls, 2);

    // A listener that is gone is not called.
    manager->playBackgroundMusic("jingle.wav", false);
    // Dropping the test's reference leaves nothing to read a count from, so the poll only checks
    // that the music still ends normally.
    listener = nullptr;
    EXPECT_TRUE(pollUntil([&] { return !manager->isBackgroundMusicPlaying(); }));
}

// The decoder runs more than a second ahead of what is heard, several passes
// of a short track; a loop count set during play still counts from the pass
// being heard, whether it shortens or lengthens the music.
TEST_F(AudioManagerTest, ALoopCountSetDuringPlayCountsFromThePassHeard) {
    ASSERT_TRUE(writeSine(bundle.file("bar.wav"), kWav16, 1, 22050, 6615));  // 0.3 s, part of a buffer
    auto listener = makeRef<CompletionListener>();
    manager->setBackgroundMusicCompletionListener(listener, callfunc_selector(CompletionListener::finished));
    struct Change {
        int atPass;
        int64_t loops;
    };
    // Each case starts with loops (-1 forever, otherwise that many passes after the first) and
    // applies each change when the counted pass reaches atPass; lastPass is the pass during which
    // play ends. For example, starting at 3 and setting 1 in pass 1 plays passes 0, 1 and 2, so
    // lastPass is 2, not 3.
    const struct {
        const char* what;
        int64_t loops;
        std::vector<Change> changes;
        int lastPass;
    } cases[] = {
        {"forever, then once in the first pass", -1, {{0, 0}}, 0},
        {"forever, then one more in the second pass", -1, {{1, 1}}, 2},
        {"three more, then one more in the second pass", 3, {{1, 1}}, 2},
        {"once, then two more", 0, {{0, 2}}, 2},
        {"once, then forever, then once in the second pass", 0, {{0, -1}, {1, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls carry over between cases, so each case compares against the count it started with.
        const int heardBefore = listener->calls;
        manager->preloadBackgroundMusic("bar.wav");
        music->setNumberOfLoops(c.loops);
        music->play();
        CDAudioPlayer* player = music->audioSourcePlayer();
        ASSERT_NE(player, nullptr);
        // Passes are counted as the heard position goes back to the start.
        int pass = 0;
        double last = 0.0;
        size_t next = 0;
        ASSERT_TRUE(pollUntil([&] {
            // Changes due at the current pass are applied in order, and next moves past each one
            // so no change is applied twice.
            for (; next < c.changes.size() && c.changes[next].atPass == pass; ++next)
                music->setNumberOfLoops(c.changes[next].loops);
            const double now = player->currentTime();
            // Once the player stops, the only question left is whether the listener heard about
            // it; pass counting ends there.
            if (!player->isPlaying()) return listener->calls > heardBefore;
            // For the 0.3 s bar, a drop of more than 0.1 s marks a new pass: last 0.28 and now
            // 0.02 counts, while jitter does not.
            if (now + 0.1 < last) ++pass;
            last = now;
            return false;
        }));
        // Every scheduled change applied means play lasted into each pass the case named.
        EXPECT_EQ(next, c.changes.size());
        EXPECT_EQ(pass, c.lastPass);
        EXPECT_EQ(listener->calls, heardBefore + 1);
    }
}

TEST_F(AudioManagerTest, ResignAndBecomeActive) {
    // Notifications reach the manager only once it handles them itself.
    manager->setResignBehavior(kAMRBStopPlay, false);
    manager->playBackgroundMusic("theme.wav", true);
    // With handling turned off, a posted resign leaves the music playing.
    CDAudioManager::postApplicationNotification(kCDApplicationWillResignActiveNotification);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->setResignBehavior(kAMRBStopPlay, true);
    // Becoming active without a resign does nothing.
    manager->pauseBackgroundMusic();
    CDAudioManager::postApplicationNotification(kCDApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    manager->resumeBackgroundMusic();
    // A long-audio source that is not the background music; the resign and return below are
    // expected to leave it silent.
    CDLongAudioSource* second = manager->audioSourceLoad("jingle.wav", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->backgroundMusic());
    CDAudioManager::postApplicationNotification(kCDApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // While resigned, the session category is expected to be Ambient, and SoloAmbient again once
    // active.
    EXPECT_EQ(CDAudioSession::shared().category(), kCDAudioSessionCategoryAmbient);
    CDAudioManager::postApplicationNotification(kCDApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(second->isPlaying());  // it was stopped before the resign
    EXPECT_FALSE(music->systemPaused());
    EXPECT_EQ(CDAudioSession::shared().category(), kCDAudioSessionCategorySoloAmbient);

    // Behaviour 2 stops for good.
    manager->setResignBehavior(kAMRBStop, true);
    // Direct calls to the handlers are expected to act like the posted notifications.
    manager->applicationWillResignActive();
    manager->applicationDidBecomeActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    manager->resumeBackgroundMusic();
    CDAudioManager::postApplicationNotification(kCDApplicationWillTerminateNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ModesChooseCategoryAndWhetherMusicPlays) {
    const struct {
        int mode;
        const char* category;
        bool willPlay;
    } cases[] = {
        {kAMM_FxOnly, kCDAudioSessionCategoryAmbient, false},
        {kAMM_FxPlusMusic, kCDAudioSessionCategorySoloAmbient, true},
        {kAMM_FxPlusMusicIfNoOtherAudio, kCDAudioSessionCategorySoloAmbient, true},
        {kAMM_MediaPlayback, kCDAudioSessionCategoryPlayback, true},
        {kAMM_PlayAndRecord, kCDAudioSessionCategoryPlayAndRecord, true},
        {17, kCDAudioSessionCategorySoloAmbient, true},
    };
    // Each mode sets the session category; a mode that refuses music still gets a player loaded
    // but does not play. 17 is not a named mode and is expected to act like FxPlusMusic.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        manager->setMode(c.mode);
        EXPECT_EQ(manager->audioSessionCategory(), c.category);
        EXPECT_EQ(CDAudioSession::shared().category(), c.category);
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.willPlay);
        manager->playBackgroundMusic("theme.wav", true);
        EXPECT_NE(music->audioSourcePlayer(), nullptr);
        EXPECT_EQ(manager->isBackgroundMusicPlaying(), c.willPlay);
        manager->resumeBackgroundMusic();
        EXPECT_EQ(manager->isBackgroundMusicPlaying(), c.willPlay);
        // Stopped so the next mode starts from silence.
        manager->stopBackgroundMusic();
    }
    EXPECT_FALSE(manager->isOtherAudioPlaying());
    EXPECT_FALSE(manager->isDeviceMuted());
}

TEST_F(AudioManagerTest, MuteAndEnableSwitches) {
    manager->backgroundMusic()->setVolume(0.5f);
    // Global mute is expected to reach the engine and the channel sources, and to refuse play and
    // resume.
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(1)->mute());
    manager->playBackgroundMusic("theme.wav", true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // A muted channel keeps its volume for later without sounding.
    music->setMute(false);
    music->setMute(true);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    music->setVolume(0.75f);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    manager->setMute(false);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.75f);
    // Unmuting does not replay the play that was refused earlier.
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Disabling pauses and rewinds; enabling does not restart, and play is
    // refused meanwhile.
    manager->playBackgroundMusic("theme.wav", true);
    ASSERT_TRUE(pollUntil([&] { return music->audioSourcePlayer()->currentTime() > 0.05; }));
    manager->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_DOUBLE_EQ(music->audioSourcePlayer()->currentTime(), 0.0);
    music->play();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MissingOrBrokenMusicLeavesTheChannelSilent) {
    {
        // A text file under an .mp3 name makes decoding fail, as opposed to the file being
        // missing.
        FILE* f = fopen(bundle.file("broken.mp3").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("not a sound", f);
        fclose(f);
    }
    for (const char* name : {"missing.mp3", "broken.mp3", ""}) {
        SCOPED_TRACE(name);
        manager->playBackgroundMusic(name, true);
        EXPECT_EQ(music->audioSourcePlayer(), nullptr);
        EXPECT_EQ(music->state(), 1);
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        // Each transport, volume and update call on a channel without a player is expected to do
        // nothing and not fail.
        manager->pauseBackgroundMusic();
        manager->resumeBackgroundMusic();
        manager->rewindBackgroundMusic();
        music->setVolume(0.5f);
        music->setMute(true);
        music->setMute(false);
        manager->update();
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    }
    // The test expects no source for channel 2 and a refused load with the argument -1.
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(manager->audioSourceLoad("theme.wav", -1), nullptr);
    // A good file afterwards plays.
    manager->playBackgroundMusic("theme.wav", true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // A file that failed to load is opened again when it is loaded again.
    manager->playBackgroundMusic("late.wav", true);
    EXPECT_EQ(music->audioSourcePlayer(), nullptr);
    // Written only after the failed attempt, so the next play succeeds only if that failure was
    // not remembered.
    ASSERT_TRUE(writeSine(bundle.file("late.wav"), kWav16, 1, 22050, 2205));
    manager->playBackgroundMusic("late.wav", true);
    EXPECT_NE(music->audioSourcePlayer(), nullptr);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, PlaysMp3Music) {
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // When writeSine cannot produce MP3, the test is skipped rather than failed.
    if (!writeSine(bundle.file("ride.mp3"), mp3, 2, 22050, 22050)) GTEST_SKIP() << "this libsndfile cannot write MP3";
    manager->playBackgroundMusic("ride.mp3", false);
    ASSERT_NE(music->audioSourcePlayer(), nullptr);
    // 22050 frames at 22050 per second is 1 s, checked to within 0.1 s.
    EXPECT_NEAR(music->audioSourcePlayer()->duration(), 1.0, 0.1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, InterruptionsDropAndRestoreTheContext) {
    ALCcontext* context = manager->soundEngine()->openALContext();
    // The engine's context must be current at the start so its removal and return can be seen.
    ASSERT_EQ(alcGetCurrentContext(), context);
    manager->beginInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(CDAudioSession::shared().active());
    // Ending with flags 0 is expected to leave the context off; only flags 1 brings back both the
    // context and the session.
    manager->endInterruptionWithFlags(0);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    manager->endInterruptionWithFlags(1);
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(CDAudioSession::shared().active());

    // A lost end of interruption is recovered when OpenAL reports it.
    manager->beginInterruption();
    // Called while still interrupted, the handler is expected to restore the context without any
    // end of interruption.
    manager->badAlContextHandler();
    EXPECT_EQ(alcGetCurrentContext(), context);
    manager->endInterruption();  // nothing left to end
    EXPECT_EQ(alcGetCurrentContext(), context);
}

// The manager used alone (no engine service, no notification sink) hears
// the sound engine's "kCDN_BadAlContext" itself: a play refused for want of
// a context after a lost end of interruption restores the context at once.
// Once the manager is gone, a refused play reaches nothing of it.
TEST_F(AudioManagerTest, ARefusedPlayAfterALostEndOfInterruptionRestoresTheContext) {
    CDSetNotificationSink(nullptr);
    CDSoundEngine* engine = manager->soundEngine();
    // Buffer 0 is loaded before the interruption, so a refused play can only come from the missing
    // context.
    ASSERT_TRUE(engine->loadBuffer(0, "jingle.wav"));
    ALCcontext* context = engine->openALContext();
    manager->beginInterruption();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), ALuint(CD_NO_SOURCE));
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(CDAudioSession::shared().active());
    // After the recovery, the same play is expected to get a source.
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), ALuint(CD_NO_SOURCE));

    // Not interrupted: the notification changes nothing.
    CDPostNotification(kCDN_BadAlContext);
    EXPECT_EQ(alcGetCurrentContext(), context);

    // Gone: posting touches no freed manager (the sanitizers watch).
    CDAudioManager::end();
    // end destroys the manager, so the fixture pointer is cleared.
    manager = nullptr;
    EXPECT_NO_THROW(CDPostNotification(kCDN_BadAlContext));
}

TEST_F(AudioManagerTest, SharedManagerIsASingleton) {
    EXPECT_EQ(CDAudioManager::sharedManager(), manager);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), 2);
    // Constructing a second manager must throw AssertionError; reaching FAIL means nothing was
    // thrown.
    try {
        makeRef<CDAudioManager>(kAMM_FxOnly);
        FAIL() << "a second manager was made";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.message(), "Attempted to allocate a second instance of a singleton.");
    }

    std::vector<std::string> posted;
    // The sink records every notification name posted while it is set.
    CDSetNotificationSink([&](const std::string& name) { posted.push_back(name); });
    CDAudioManager::end();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), 0);
    CDAudioManager::configure(kAMM_FxOnly);
    // configure sets the mode and sharedManager builds the manager with it: FxOnly refuses music,
    // and the initialised notification is expected exactly once.
    CDAudioManager* fresh = CDAudioManager::sharedManager();
    EXPECT_FALSE(fresh->willPlayBackgroundMusic());
    EXPECT_EQ(posted, std::vector<std::string>{kCDN_AudioManagerInitialised});
    // The sink captures posted by reference, so it is removed before that vector goes out of
    // scope.
    CDSetNotificationSink(nullptr);

    CDAudioManager::end();
    // The manager is built asynchronously; the loop checks every 5 ms, for up to 30 s, until the
    // state matches the value the live shared manager reported in the first check.
    CDAudioManager::initAsynchronously(kAMM_FxPlusMusic);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CDAudioManager::sharedManagerState() != 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(CDAudioManager::sharedManagerState(), 2);
    EXPECT_TRUE(CDAudioManager::sharedManager()->willPlayBackgroundMusic());
}
