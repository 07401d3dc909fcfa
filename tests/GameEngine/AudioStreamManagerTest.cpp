/*
 * Checks the stream manager singleton and its two info records: the manager's sound-id rule
 * matches the audio service, its music hook records nothing, and each record starts with the
 * defaults shown and keeps its path after a stop.
 */
#include <gtest/gtest.h>

#include "GameEngineAudioStreamManager.h"

TEST(AudioStreamManager, NormalizesSoundIdsAndHooksDoNothing) {
    GameEngineAudioStreamManager* m = GameEngineAudioStreamManager::Instance();
    // Both calls give the same object.
    EXPECT_EQ(m, GameEngineAudioStreamManager::Instance());
    EXPECT_EQ(m->normalizeSoundId(500001), 1);
    EXPECT_EQ(m->normalizeSoundId(500000), 0);
    EXPECT_EQ(m->normalizeSoundId(499999), 499999);

    // The hook ignores its arguments: no music info is kept and there is no stream at index 0.
    m->startedBackgroundMusicWithPath("soundtrack.mp3", true, 0.5f);
    EXPECT_EQ(m->musicInfo(), nullptr);
    EXPECT_EQ(GameEngineAudioStreamManager::getStreamAt(0), nullptr);
}

TEST(AudioStreamManager, RecordsStartWithTheirInitialValues) {
    auto music = GameEngineAudioBackgroundMusicInfo::info();
    EXPECT_FLOAT_EQ(music->gain(), 1.0f);
    EXPECT_FALSE(music->isPlaying());
    music->startedWithPath("a.mp3", true, 0.3f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_EQ(music->path(), "a.mp3");
    EXPECT_FLOAT_EQ(music->gain(), 0.3f);
    // Stopping clears only the playing flag; path and other values stay.
    music->stopped();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->path(), "a.mp3");

    // The old id is taken from the arguments, while the new id starts at -1.
    auto looped = GameEngineAudioLoopedEffectInfo::infoWithPath("e.wav", 7, 3, 1.5f, 0.2f);
    EXPECT_EQ(looped->oldSoundId(), 7);
    EXPECT_EQ(looped->newSoundId(), -1);
    EXPECT_EQ(looped->streamId(), 3);
    EXPECT_FALSE(looped->isLoaded());
    EXPECT_FALSE(looped->stopped());
}
