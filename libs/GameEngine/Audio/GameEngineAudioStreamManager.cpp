/*
 * Implements the factories of the tracking records and the manager's singleton access. Each
 * factory builds a default object with makeRef and then runs its init, which sets the fields and
 * reports true, so the factories never return empty. The manager is built lazily, and a reset
 * registered once with the singleton registry drops it so that the next Instance call builds a
 * fresh one.
 */
#include "GameEngineAudioStreamManager.h"

#include "Singletons.h"

Ref<GameEngineAudioBackgroundMusicInfo> GameEngineAudioBackgroundMusicInfo::info() {
    return makeRef<GameEngineAudioBackgroundMusicInfo>();
}

void GameEngineAudioBackgroundMusicInfo::startedWithPath(const std::string& path, bool loop, float gain) {
    // Marks the music as playing and keeps the path, loop and gain of this start; stopped later
    // clears only the playing flag.
    isPlaying_ = true;
    loop_ = loop;
    path_ = path;
    gain_ = gain;
}

Ref<GameEngineAudioLoopedEffectInfo> GameEngineAudioLoopedEffectInfo::infoWithPath(const std::string& path,
                                                                                   int soundId, int streamId,
                                                                                   float pitch, float gain) {
    auto info = makeRef<GameEngineAudioLoopedEffectInfo>();
    info->initWithPath(path, soundId, streamId, pitch, gain);
    return info;
}

bool GameEngineAudioLoopedEffectInfo::initWithPath(const std::string& path, int soundId, int streamId, float pitch,
                                                   float gain) {
    path_ = path;
    oldSoundId_ = soundId;
    // The new id starts at -1 while the given id goes into the old one.
    newSoundId_ = -1;
    streamId_ = streamId;
    pitch_ = pitch;
    gain_ = gain;
    // Loaded and stopped both start false.
    isLoaded_ = false;
    stopped_ = false;
    return true;
}

Ref<GameEngineAudioPlayAfterEffectInfo> GameEngineAudioPlayAfterEffectInfo::infoWithSoundId(int soundId,
                                                                                            const std::string& path,
                                                                                            float pitch, float gain) {
    auto info = makeRef<GameEngineAudioPlayAfterEffectInfo>();
    info->initWithSoundId(soundId, path, pitch, gain);
    return info;
}

bool GameEngineAudioPlayAfterEffectInfo::initWithSoundId(int soundId, const std::string& path, float pitch,
                                                         float gain) {
    soundId_ = soundId;
    path_ = path;
    pitch_ = pitch;
    gain_ = gain;
    isLoaded_ = false;
    return true;
}

Ref<GameEngineAudioStreamResumeInfo> GameEngineAudioStreamResumeInfo::streamInfoWithNewSoundID(
    int newSoundID, const std::string& path) {
    auto info = makeRef<GameEngineAudioStreamResumeInfo>();
    info->initWithNewSoundID(newSoundID, path);
    return info;
}

bool GameEngineAudioStreamResumeInfo::initWithNewSoundID(int newSoundID, const std::string& path) {
    newSoundID_ = newSoundID;
    path_ = path;
    // Both flags start false, leaving only the id and path set.
    canHandleLoad_ = false;
    isLoaded_ = false;
    return true;
}

Ref<GameEngineAudioStreamContainer> GameEngineAudioStreamContainer::containerWithStream(
    GameEngineAudioStream* stream) {
    auto container = makeRef<GameEngineAudioStreamContainer>();
    container->initWithAudioStream(stream);
    return container;
}

bool GameEngineAudioStreamContainer::initWithAudioStream(GameEngineAudioStream* stream) {
    // The stream is not retained here, so the caller must keep it alive for as long as the
    // container refers to it.
    stream_ = stream;
    return true;
}

namespace {
Ref<GameEngineAudioStreamManager>& sharedManager() {
    static Ref<GameEngineAudioStreamManager> manager;
    return manager;
}
}  // namespace

GameEngineAudioStreamManager* GameEngineAudioStreamManager::Instance() {
    // Registered before the first build, once per process.
    static bool registered = [] {
        Singletons::registerReset("GameEngineAudioStreamManager", [] { sharedManager() = nullptr; });
        return true;
    }();
    (void)registered;
    // Built on the first call and after each reset.
    if (!sharedManager()) sharedManager() = makeRef<GameEngineAudioStreamManager>();
    return sharedManager().get();
}

int GameEngineAudioStreamManager::normalizeSoundId(int soundId) const {
    // Example: 500000 becomes 0 and 612345 becomes 112345; smaller ids pass through.
    return soundId >= 500000 ? soundId - 500000 : soundId;
}
