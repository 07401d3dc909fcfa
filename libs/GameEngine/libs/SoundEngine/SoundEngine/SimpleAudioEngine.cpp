/*
 * A process-wide facade over the sound stack, created lazily under a lock and registered once with
 * Singletons so a reset calls end(). CDBufferManager turns effect file names into engine buffer
 * ids. It reuses freed ids last-in first-out, or counts up from 0 when none are free, and records
 * a name only after its load succeeds. Effects travel through the buffer manager to the sound
 * engine, always in source group 0. Music and the mute and enable switches go to the audio
 * manager. Every facade method checks its member references before use and falls back to a default
 * value or does nothing.
 */
#include "SimpleAudioEngine.h"

#include <mutex>

#include "Assert.h"
#include "Singletons.h"

namespace {

// Recursive because sharedEngine() constructs the instance while holding the lock, and the
// constructor locks it again.
std::recursive_mutex g_engineLock;
Ref<SimpleAudioEngine> g_sharedEngine;

void registerReset() {
    // sharedEngine() and the constructor both call this, but the reset hook is registered only
    // once.
    static std::once_flag once;
    std::call_once(once, [] { Singletons::registerReset("SimpleAudioEngine", [] { SimpleAudioEngine::end(); }); });
}

}  // namespace

// ---- buffer cache ----

CDBufferManager::CDBufferManager(CDSoundEngine* theSoundEngine) : _soundEngine(theSoundEngine) {
    _loadedBuffers.reserve(64);
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = _loadedBuffers.find(filePath);
    // A file already loaded returns its id without loading again.
    if (found != _loadedBuffers.end()) return found->second;
    if (!create) return -1;
    int bufferId;
    // Example: two files get 0 and 1; unloading the first frees 0, so the next new file gets 0
    // instead of 2.
    if (!_freedBuffers.empty()) {
        bufferId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        bufferId = _nextBufferId++;
    }
    CDSoundEngine* engine = _soundEngine.get();
    // With no engine or a failed load, the id goes back on the free list and nothing is cached, so
    // a later call tries the load again.
    if (engine && engine->loadBuffer(bufferId, filePath)) {
        _loadedBuffers.emplace(filePath, bufferId);
        return bufferId;
    }
    _freedBuffers.push_back(bufferId);
    return -1;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    // create=false, so a file never loaded is not loaded just to be released.
    const int bufferId = bufferForFile(filePath, false);
    if (bufferId == -1) return;
    // The mapping and the id are freed even when the engine is gone.
    if (CDSoundEngine* engine = _soundEngine.get()) engine->unloadBuffer(bufferId);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(bufferId);
}

// ---- facade ----

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    registerReset();
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    if (!g_sharedEngine) g_sharedEngine = makeRef<SimpleAudioEngine>();
    return g_sharedEngine;
}

void SimpleAudioEngine::end() {
    Ref<SimpleAudioEngine> engine;
    {
        std::lock_guard<std::recursive_mutex> lock(g_engineLock);
        // The shared reference is taken out under the lock, and teardown runs on the local
        // reference after the lock is released.
        engine = std::move(g_sharedEngine);
        g_sharedEngine = nullptr;
    }
    if (engine) {
        // The manager goes before the facade's own references to it.
        engine->_audioManager = nullptr;
        // Runs after the facade has dropped its own manager reference; the buffer manager and
        // sound engine references go after it.
        CDAudioManager::end();
        engine->_bufferManager = nullptr;
        engine->_soundEngine = nullptr;
    }
}

SimpleAudioEngine::SimpleAudioEngine() {
    registerReset();
    {
        std::lock_guard<std::recursive_mutex> lock(g_engineLock);
        // sharedEngine() constructs while g_sharedEngine is still null, so this fires only when a
        // second instance is built directly.
        VM_ASSERT(!g_sharedEngine, "Attempted to allocate a second instance of a singleton.");
    }
    _audioManager = CDAudioManager::sharedManager();
    _soundEngine = _audioManager->soundEngine();
    // The buffer manager holds only a weak reference to the engine the audio manager supplies.
    _bufferManager = makeRef<CDBufferManager>(_soundEngine.get());
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    if (_audioManager) _audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    if (_audioManager) _audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() {
    if (_audioManager) _audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (_audioManager) _audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (_audioManager) _audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    if (_audioManager) _audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    return _audioManager && _audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() const {
    return _audioManager && _audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume() const {
    return _audioManager ? _audioManager->backgroundMusic()->volume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (_audioManager) _audioManager->backgroundMusic()->setVolume(volume);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, 1.0f, 0.0f, 1.0f, loop);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, float pitch, float pan, float gain, bool loop) {
    // Missing members and failed loads return CD_MUTE, the same value the engine gives when muted.
    if (!_bufferManager || !_soundEngine) return CD_MUTE;
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return CD_MUTE;
    // Effects always use source group 0.
    return _soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

// The argument is the source name returned by playEffect, not a buffer id.
void SimpleAudioEngine::stopEffect(ALuint soundId) {
    if (_soundEngine) _soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    // A failed preload caches nothing, so playEffect tries the load again.
    if (_bufferManager) _bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    if (_bufferManager) _bufferManager->releaseBufferForFile(filePath);
}

Ref<CDSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    if (!_bufferManager || !_soundEngine) return nullptr;
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    // The source comes from group 0, as with playEffect.
    return _soundEngine->soundSourceForSound(soundId, 0);
}

float SimpleAudioEngine::effectsVolume() const { return _soundEngine ? _soundEngine->masterGain() : 0.0f; }

void SimpleAudioEngine::setEffectsVolume(float volume) {
    if (_soundEngine) _soundEngine->setMasterGain(volume);
}

void SimpleAudioEngine::setMute(bool mute) {
    // Only a change is forwarded, and only to the audio manager; the sound engine is not called
    // here.
    if (mute == mute_) return;
    mute_ = mute;
    if (_audioManager) _audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (_audioManager) _audioManager->setEnabled(enabled);
}
