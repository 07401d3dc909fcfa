/*
 * Tests two sound paths. MetalSoundPlayer keeps a single looping metal-stress stream: the loudest
 * demand sets its gain, which then falls by 0.025 on each tick. PlayerAudio plays the bone and
 * pain sounds, and the test reads their gain and pitch straight back from the OpenAL sources. The
 * fixture requires a working sound engine before any test runs.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include <functional>

#include "EffectsTestSupport.h"
#include "MetalSoundPlayer.h"
#include "PlayerAudio.h"
#include "SimpleAudioEngine.h"

namespace {

class EffectSoundsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        ASSERT_TRUE(SimpleAudioEngine::sharedEngine()->soundEngine());
        ASSERT_TRUE(SimpleAudioEngine::sharedEngine()->soundEngine()->functioning());
    }
    // Reads a float property of the OpenAL source with that id; the value stays -1 if the query
    // writes nothing.
    static float sourceValue(int id, ALenum what) {
        ALfloat v = -1;
        alGetSourcef(ALuint(id), what, &v);
        return v;
    }
};

TEST_F(EffectSoundsTest, MetalStressFallsByAFortiethPerTick) {
    MetalSoundPlayer* metal = MetalSoundPlayer::Instance();
    metal->tick(1 / 60.0);
    EXPECT_FALSE(metal->sound()) << "no stream before the first demand";
    metal->gainOccurred(0.5f);
    metal->gainOccurred(0.3f);  // the loudest demand wins
    Ref<GameEngineAudioStream> stream = metal->sound();
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_TRUE(stream->looping());
    EXPECT_EQ(stream->path(), "metalstress.wav");
    EXPECT_EQ(stream->gain(), 0.0f) << "silent until the first tick";
    for (int tick = 1; tick <= 22; ++tick) {
        metal->tick(1 / 60.0);
        // The first tick applies the demand of 0.5 unchanged, and each later tick takes off 0.025.
        // Tick 21 reaches 0.5 - 0.025 * 20 = 0, and the max keeps every later tick at 0.
        const float expected = std::max(0.0f, 0.5f - 0.025f * float(tick - 1));
        ASSERT_NEAR(stream->gain(), expected, 1e-5f) << tick;
        if (tick == 21) {
            EXPECT_EQ(stream->gain(), 0.0f) << "0 on the 21st tick";
        }
    }
    EXPECT_EQ(metal->gain(), 0.0f) << "never below 0";
    metal->createStream();
    EXPECT_EQ(metal->sound(), stream.get()) << "one stream";
}

TEST_F(EffectSoundsTest, ResetStopsTheLoopingStreamBeforeLettingItGo) {
    MetalSoundPlayer* metal = MetalSoundPlayer::Instance();
    metal->createStream();
    Ref<GameEngineAudioStream> stream = metal->sound();
    ASSERT_TRUE(stream && stream->isPlaying());
    metal->reset();
    EXPECT_FALSE(metal->sound());
    EXPECT_FALSE(stream->isPlaying()) << "a looping stream must not play on after the race reset";
    metal->reset();  // nothing left to release
    metal->createStream();
    // After reset, createStream makes a new stream rather than reviving the released one.
    EXPECT_TRUE(metal->sound() && metal->sound() != stream.get());
}

// The quiet variants play at a gain of 0.3 instead of 1. Bone pitch spans 0.95 to 1.05, while pain
// pitch only goes down, from 0.95 to 1.
TEST_F(EffectSoundsTest, RiderSoundsGainAndPitch) {
    struct Case {
        const char* name;
        std::function<int()> play;
        float gain, pitchLo, pitchHi;
    };
    PlayerAudio* audio = PlayerAudio::Instance();
    const Case cases[] = {
        {"bone", [&] { return audio->playBoneSound(false); }, 1.0f, 0.95f, 1.05f},
        {"bone quiet", [&] { return audio->playBoneSound(true); }, 0.3f, 0.95f, 1.05f},
        {"pain male", [&] { return audio->playPainSound(false, false); }, 1.0f, 0.95f, 1.0f},
        {"pain female quiet", [&] { return audio->playPainSound(true, true); }, 0.3f, 0.95f, 1.0f},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 10; ++i) {
            const int id = c.play();
            // A positive id is required before the source is queried.
            ASSERT_GT(id, 0) << c.name;
            EXPECT_NEAR(sourceValue(id, AL_GAIN), c.gain, 1e-5f) << c.name;
            const float pitch = sourceValue(id, AL_PITCH);
            EXPECT_GE(pitch, c.pitchLo - 1e-5f) << c.name;
            EXPECT_LE(pitch, c.pitchHi + 1e-5f) << c.name;
        }
    }
}

}  // namespace
