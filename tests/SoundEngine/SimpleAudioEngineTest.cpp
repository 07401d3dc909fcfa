/*
 * Tests how the SimpleAudioEngine facade drives the layers below it: effects and their buffer ids
 * in its buffer manager, mute, enable and volumes, background music through the audio manager, and
 * teardown of the shared engine. The fixture writes short sine WAV files into a temporary bundle,
 * points AppPaths at it and only then takes the shared engine. The expected buffer ids in each
 * test follow from the order of its loads and unloads.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppPaths.h"
#include "Assert.h"
#include "SimpleAudioEngine.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"

namespace {

class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 means an ALSOFT_DRIVERS value already in the environment is kept; otherwise
        // OpenAL Soft uses its null driver, so the tests need no audio device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        // Each effect is 2205 mono frames at 22050 Hz, or 0.1 s; the theme's 44100 frames last 2
        // s.
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
            ASSERT_TRUE(writeSine(bundle.file(name), kWav16, 1, 22050, 2205));
        ASSERT_TRUE(writeSine(bundle.file("theme.wav"), kWav16, 1, 22050, 44100));
        audio = SimpleAudioEngine::sharedEngine();
        ASSERT_TRUE(audio->soundEngine()->functioning());
        buffers = audio->bufferManager();
    }

    // Play calls return either a source id or one of the two markers CD_MUTE and CD_NO_SOURCE; any
    // other value counts as a source.
    static bool isSource(ALuint soundId) { return soundId != CD_MUTE && soundId != CD_NO_SOURCE; }

    TempDir bundle;
    SimpleAudioEngine* audio = nullptr;
    CDBufferManager* buffers = nullptr;
};

}  // namespace

TEST_F(SimpleAudioEngineTest, EffectsShareOneBufferPerFileAndRecycleIds) {
    const ALuint first = audio->playEffect("a.wav");
    EXPECT_TRUE(isSource(first));
    EXPECT_TRUE(isSource(audio->playEffect("a.wav", true)));
    EXPECT_TRUE(isSource(audio->playEffect("b.wav", 1.5f, -0.5f, 0.5f)));
    // a.wav is played twice but holds only buffer 0, and b.wav takes the next id, 1.
    EXPECT_EQ(buffers->bufferForFile("a.wav", false), 0);
    EXPECT_EQ(buffers->bufferForFile("b.wav", false), 1);

    // A file that fails gives its id back to the next new file.
    EXPECT_EQ(audio->playEffect("missing.wav"), CD_MUTE);
    EXPECT_EQ(audio->soundSourceForFile("missing.wav"), nullptr);
    // The failed load keeps no buffer, so c.wav gets 2 rather than 3.
    EXPECT_EQ(buffers->bufferForFile("missing.wav", false), -1);
    audio->preloadEffect("c.wav");
    EXPECT_EQ(buffers->bufferForFile("c.wav", false), 2);

    // Asking without creating loads nothing.
    EXPECT_EQ(buffers->bufferForFile("d.wav", false), -1);
    // No buffer with id 3 exists, because the lookup for d.wav did not create one.
    EXPECT_FALSE(audio->soundEngine()->validateBufferId(3));

    // Unloading frees the id; the file comes back in the last id freed.
    audio->stopEffect(first);
    audio->unloadEffect("a.wav");
    audio->unloadEffect("a.wav");  // nothing left to unload
    EXPECT_EQ(buffers->bufferForFile("a.wav", false), -1);
    EXPECT_FALSE(audio->soundEngine()->validateBufferId(0));
    audio->unloadEffect("b.wav");
    // Ids 0 and 1 were freed in that order, so a.wav now takes 1, and d.wav then takes 0.
    EXPECT_TRUE(isSource(audio->playEffect("a.wav", 1.0f, 0.0f, 1.0f, false)));
    EXPECT_EQ(buffers->bufferForFile("a.wav", false), 1);
    audio->preloadEffect("d.wav");
    EXPECT_EQ(buffers->bufferForFile("d.wav", false), 0);

    // c.wav was preloaded and never unloaded, so its source still uses buffer 2.
    Ref<CDSoundSource> source = audio->soundSourceForFile("c.wav");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->soundId(), 2);
    EXPECT_TRUE(source->play());
}

TEST_F(SimpleAudioEngineTest, MuteEnableAndVolumes) {
    audio->setMute(true);
    EXPECT_TRUE(audio->audioManager()->mute());
    EXPECT_TRUE(audio->soundEngine()->mute());
    ALfloat listenerGain = 1.0f;
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_FLOAT_EQ(listenerGain, 0.0f);
    // The same value again is not passed on.
    audio->audioManager()->setMute(false);
    // The facade still holds true from the earlier call, so the manager keeps the false set on it
    // directly.
    audio->setMute(true);
    EXPECT_FALSE(audio->audioManager()->mute());
    audio->setMute(false);
    EXPECT_TRUE(isSource(audio->playEffect("a.wav")));

    audio->setEnabled(false);
    EXPECT_FALSE(audio->audioManager()->enabled());
    // While the engine is disabled, playing an effect yields CD_MUTE instead of a source.
    EXPECT_EQ(audio->playEffect("a.wav"), CD_MUTE);
    audio->setEnabled(true);
    EXPECT_TRUE(audio->audioManager()->enabled());

    audio->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.5f);
    audio->setBackgroundMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->audioManager()->backgroundMusic()->volume(), 0.3f);
}

TEST_F(SimpleAudioEngineTest, MusicGoesThroughTheManager) {
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    audio->preloadBackgroundMusic("theme.wav");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("theme.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Looping music is set to -1 loops; playing with false at 115 sets 0.
    EXPECT_EQ(audio->audioManager()->backgroundMusic()->numberOfLoops(), -1);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->rewindBackgroundMusic();
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("theme.wav", false);
    EXPECT_EQ(audio->audioManager()->backgroundMusic()->numberOfLoops(), 0);
    // A music file that fails to load leaves nothing playing.
    audio->playBackgroundMusic("missing.ogg", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, SharedFacadeIsASingletonAndEndReleasesTheStack) {
    EXPECT_EQ(SimpleAudioEngine::sharedEngine(), audio);
    EXPECT_EQ(audio->audioManager(), CDAudioManager::sharedManager());
    // A second SimpleAudioEngine cannot be made while the shared one exists.
    EXPECT_THROW(makeRef<SimpleAudioEngine>(), AssertionError);

    SimpleAudioEngine::end();
    // After end(), the manager's state is 0 and the next shared engine starts with no buffers, so
    // a.wav gets id 0 again.
    EXPECT_EQ(CDAudioManager::sharedManagerState(), 0);
    SimpleAudioEngine* fresh = SimpleAudioEngine::sharedEngine();
    EXPECT_EQ(fresh->bufferManager()->bufferForFile("a.wav", false), -1);
    EXPECT_TRUE(isSource(fresh->playEffect("a.wav")));
    EXPECT_EQ(fresh->bufferManager()->bufferForFile("a.wav", false), 0);
}
