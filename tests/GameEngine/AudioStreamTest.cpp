/*
 * Tests GameEngineAudioStream with the shared effect engine on OpenAL's null driver. A stream
 * takes one source slot from the engine's pool when it is created and keeps it for its lifetime,
 * so effects cannot take it. Play, pause, stop, gain, pitch, pan and looping all act on that
 * source. When the pool is empty or the file is missing, the stream has no source and its calls
 * fail or read zero.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "AppPaths.h"
#include "CDSoundEngine.h"
#include "GameEngineAudioStream.h"
#include "SimpleAudioEngine.h"
#include "TestSupport.h"
#include "../SoundEngine/SoundTestFiles.h"

namespace {

class AudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        // One second of mono sound at 22050 Hz.
        ASSERT_TRUE(writeSine(bundle.file("engine.wav"), kWav16, 1, 22050, 22050));
        ASSERT_TRUE(SimpleAudioEngine::sharedEngine()->soundEngine());
        // Without a working engine no source could be handed out and every later check would fail.
        ASSERT_TRUE(SimpleAudioEngine::sharedEngine()->soundEngine()->functioning());
    }
    TempDir bundle;
};

TEST_F(AudioStreamTest, ControlsItsOwnSource) {
    Ref<GameEngineAudioStream> stream = GameEngineAudioStream::streamWithFile("engine.wav");
    ASSERT_TRUE(stream->sndSource());
    EXPECT_EQ(stream->path(), "engine.wav");
    EXPECT_FALSE(stream->looping());
    EXPECT_FLOAT_EQ(stream->gain(), 1.0f);
    EXPECT_FLOAT_EQ(stream->pitch(), 1.0f);

    stream->setLooping(true);
    stream->setGain(0.0f);
    stream->setPitch(1.5f);
    stream->setPan(-0.5f);
    EXPECT_TRUE(stream->play());
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_FLOAT_EQ(stream->gain(), 0.0f);
    EXPECT_FLOAT_EQ(stream->pitch(), 1.5f);
    EXPECT_NEAR(stream->pan(), -0.5f, 1e-5f);
    // The looping flag reaches the underlying source.
    EXPECT_TRUE(stream->sndSource()->looping());

    // Effects rotate over the other slots and never cut the stream off.
    for (int i = 0; i < 2 * CD_SOURCE_LIMIT; ++i) SimpleAudioEngine::sharedEngine()->playEffect("engine.wav");
    EXPECT_TRUE(stream->isPlaying());

    EXPECT_TRUE(stream->pause());
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_TRUE(stream->play());
    EXPECT_TRUE(stream->stop());
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_TRUE(stream->rewind());
}

TEST_F(AudioStreamTest, WithoutASourceStaysSilentAndFreedSourcesReturnToThePool) {
    std::vector<Ref<GameEngineAudioStream>> held;
    // CD_SOURCE_LIMIT streams take every slot, so the next stream finds none.
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
        held.push_back(GameEngineAudioStream::streamWithFile("engine.wav"));
        ASSERT_TRUE(held.back()->sndSource()) << i;
    }
    Ref<GameEngineAudioStream> extra = GameEngineAudioStream::streamWithFile("engine.wav");
    EXPECT_FALSE(extra->sndSource());
    EXPECT_FALSE(extra->play());
    EXPECT_FALSE(extra->isPlaying());
    EXPECT_FALSE(extra->stop());
    // Without a source the gain reads 0, while looping is still recorded on the stream.
    EXPECT_EQ(extra->gain(), 0.0f);
    extra->setLooping(true);
    EXPECT_TRUE(extra->looping());

    // A missing file gives no source either.
    EXPECT_FALSE(GameEngineAudioStream::streamWithFile("missing.wav")->sndSource());

    // Destroying a stream gives its slot back.
    ALuint freed = held.back()->sndSource()->sourceId();
    ASSERT_TRUE(held.back()->play());
    // Dropping the last reference destroys the stream, which stops its source and returns the
    // slot.
    held.pop_back();
    ALint state = 0;
    alGetSourcei(freed, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    Ref<GameEngineAudioStream> again = GameEngineAudioStream::streamWithFile("engine.wav");
    ASSERT_TRUE(again->sndSource());
    // The next stream gets the freed source name back.
    EXPECT_EQ(again->sndSource()->sourceId(), freed);
}

}  // namespace
