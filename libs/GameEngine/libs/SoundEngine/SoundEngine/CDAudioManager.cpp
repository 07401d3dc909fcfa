#include "CDAudioManager.h"

#include <AL/alc.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Assert.h"
#include "CDNotifications.h"
#include "CDUtilities.h"
#include "Singletons.h"
#include "TaskQueue.h"

const char* const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

const char* const kCDAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char* const kCDAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const kCDAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char* const kCDAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

const char* const kCDApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kCDApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kCDApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace {

const char* const kSecondSingleton = "Attempted to allocate a second instance of a singleton.";

// Recursive because a holder calls back into code that locks again, for example initAsynchronously
// calling configure and sharedManager posting a notification while locked.
std::recursive_mutex g_managerLock;
// Declared before the manager, so that at exit the manager, which closes the
// session, goes first.
std::unique_ptr<CDAudioSession> g_session;
Ref<CDAudioManager> g_sharedManager;
int g_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
bool g_configured = false;
// 0 no manager, 1 background creation queued, 2 manager created.
int g_managerState = 0;
std::unique_ptr<DispatchQueue> g_initQueue;

// call_once registers the reset a single time, however many entry points call this first.
void registerResets() {
    static std::once_flag once;
    std::call_once(once, [] {
        Singletons::registerReset("CDAudioManager", [] {
            // Let a background creation finish before the manager goes.
            g_initQueue.reset();
            // The manager goes before the session: its destructor calls CDAudioSession::shared,
            // which would otherwise build a fresh session after the reset.
            CDAudioManager::end();
            std::lock_guard<std::recursive_mutex> lock(g_managerLock);
            g_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
            g_configured = false;
            g_managerState = 0;
            g_session.reset();
        });
    });
}

}  // namespace

// ---- audio session stand-in ----

CDAudioSession& CDAudioSession::shared() {
    registerResets();
    // Created lazily, and created again on first use after a reset.
    if (!g_session) g_session = std::make_unique<CDAudioSession>();
    return *g_session;
}

bool CDAudioSession::setCategory(const std::string& category) {
    _category = category;
    return true;
}

bool CDAudioSession::setActive(bool active) {
    _active = active;
    return true;
}

// ---- long audio channel ----

CDLongAudioSource::~CDLongAudioSource() {
    // The player is reference-counted and may outlive this source, so it must not keep a pointer
    // back to it.
    if (_audioSourcePlayer) _audioSourcePlayer->setDelegate(nullptr);
}

void CDLongAudioSource::load(const std::string& filePath) {
    // _state 1 means a load has been attempted. A failed earlier load left no player, so it takes
    // the else branch and the file is opened again.
    if (_state == 1 && _audioSourcePlayer && filePath == _audioSourceFilePath) {
        // The same file: the held player starts again from the beginning.
        _audioSourcePlayer->pause();
        _audioSourcePlayer->setCurrentTime(0.0);
    } else {
        // The old player is unhooked before release so it cannot call back into this channel.
        if (_state == 1) {
            if (_audioSourcePlayer) _audioSourcePlayer->setDelegate(nullptr);
            _audioSourcePlayer = nullptr;
            _audioSourceFilePath.clear();
        }
        _audioSourceFilePath = filePath;
        // Null when no OpenAL context is current or the file cannot be opened or decoded. The
        // channel then holds no player, and play, stop and the rest do nothing.
        _audioSourcePlayer = CDAudioPlayer::playerWithContentsOfFile(CDUtilities::fullPathFromRelativePath(filePath));
        if (_audioSourcePlayer) {
            _audioSourcePlayer->prepareToPlay();
            _audioSourcePlayer->setDelegate(this);
            if (_delegate) _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    // Settings made before the load carry over to the new player.
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setVolume(_volume);
        _audioSourcePlayer->setNumberOfLoops(_numberOfLoops);
    }
    _state = 1;
}

void CDLongAudioSource::play() {
    // A disabled channel ignores play. Disabling it has already paused and rewound it.
    if (!enabled_) return;
    // An explicit play supersedes the automatic resume that applicationDidBecomeActive does for
    // system-paused channels.
    _systemPaused = false;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

void CDLongAudioSource::stop() {
    if (_audioSourcePlayer) _audioSourcePlayer->stop();
}

void CDLongAudioSource::pause() {
    if (_audioSourcePlayer) _audioSourcePlayer->pause();
}

void CDLongAudioSource::rewind() {
    if (_audioSourcePlayer) _audioSourcePlayer->setCurrentTime(0.0);
}

void CDLongAudioSource::resume() {
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

bool CDLongAudioSource::isPlaying() const {
    return _state == 1 && _audioSourcePlayer && _audioSourcePlayer->isPlaying();
}

void CDLongAudioSource::setVolume(float volume) {
    // The value is kept even when it cannot be applied, so setMute(false) and the next load
    // restore it.
    _volume = volume;
    if (_state == 1 && !mute_ && _audioSourcePlayer) _audioSourcePlayer->setVolume(volume);
}

// A negative count loops without end, 0 plays once, and 2 plays three passes in all.
void CDLongAudioSource::setNumberOfLoops(int64_t loops) {
    if (_audioSourcePlayer) _audioSourcePlayer->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void CDLongAudioSource::setMute(bool mute) {
    // Without the early return, unmuting an unmuted channel would be harmless, but muting twice
    // would do the same work again.
    if (mute == mute_) return;
    if (_audioSourcePlayer) _audioSourcePlayer->setVolume(mute ? 0.0f : _volume);
    mute_ = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Re-enabling does not restart the sound. A later play starts from the beginning.
    if (!enabled) {
        pause();
        rewind();
    }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(CDAudioPlayer*, bool) {
    if (_delegate) _delegate->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerEndInterruption(CDAudioPlayer* player) {
    // Only the background-music channel asks the manager, and it stays silent when the current
    // mode plays no music.
    if (_backgroundMusic) {
        std::lock_guard<std::recursive_mutex> lock(g_managerLock);
        if (g_sharedManager && !g_sharedManager->willPlayBackgroundMusic()) return;
    }
    if (player) player->play();
}

void CDLongAudioSource::update() {
    if (!_audioSourcePlayer) return;
    // Finishing may tell a delegate that reloads this channel.
    Ref<CDAudioPlayer> player = _audioSourcePlayer;
    player->update();
}

// ---- manager: class side ----

CDAudioManager* CDAudioManager::sharedManager() {
    registerResets();
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    if (!g_sharedManager) {
        // configure, called before first use, decides the mode. Otherwise it is
        // kAMM_FxPlusMusicIfNoOtherAudio.
        const int mode = g_configured ? g_configuredMode : kAMM_FxPlusMusicIfNoOtherAudio;
        g_sharedManager = makeRef<CDAudioManager>(mode);
        // A synchronous creation also sets 2, so a queued background task that runs later only
        // finds this manager and returns it.
        g_managerState = 2;
        // Posted with the lock held. Observers that call sharedManager re-enter the recursive
        // mutex and get the manager just stored.
        CDPostNotification(kCDN_AudioManagerInitialised);
    }
    return g_sharedManager;
}

void CDAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    g_configuredMode = mode;
    g_configured = true;
}

void CDAudioManager::initAsynchronously(int mode) {
    registerResets();
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    // Only from state 0. Once creation is queued or done, later calls and their modes are ignored.
    if (g_managerState != 0) return;
    g_managerState = 1;
    configure(mode);
    // The queue is kept so that the singleton reset can wait for the creation before ending the
    // manager.
    g_initQueue = std::make_unique<DispatchQueue>("CDAsynchInitialiser");
    g_initQueue->async([] { CDAudioManager::sharedManager(); });
}

int CDAudioManager::sharedManagerState() {
    std::lock_guard<std::recursive_mutex> lock(g_managerLock);
    return g_managerState;
}

void CDAudioManager::end() {
    Ref<CDAudioManager> manager;
    {
        std::lock_guard<std::recursive_mutex> lock(g_managerLock);
        // The manager is moved out under the lock, so a concurrent sharedManager call sees no
        // manager and creates a new one.
        manager = std::move(g_sharedManager);
        g_sharedManager = nullptr;
        // State 1 is left alone, so a pending background creation still finishes and sets it to 2.
        if (g_managerState == 2) g_managerState = 0;
    }
    // Released outside the lock: the destructor stops the music.
}

void CDAudioManager::postApplicationNotification(const std::string& name) {
    Ref<CDAudioManager> manager;
    {
        std::lock_guard<std::recursive_mutex> lock(g_managerLock);
        manager = g_sharedManager;
    }
    // Only a manager that had setResignBehavior called with autoHandle true receives events.
    // Unknown names are ignored.
    if (!manager || !manager->_isObservingAppEvents) return;
    if (name == kCDApplicationWillResignActiveNotification)
        manager->applicationWillResignActive();
    else if (name == kCDApplicationDidBecomeActiveNotification)
        manager->applicationDidBecomeActive();
    else if (name == kCDApplicationWillTerminateNotification)
        manager->applicationWillTerminate();
}

// ---- manager: instance side ----

CDAudioManager::CDAudioManager(int mode) {
    registerResets();
    {
        std::lock_guard<std::recursive_mutex> lock(g_managerLock);
        // sharedManager constructs while g_sharedManager is still null, so only direct
        // construction beside a live shared manager trips this.
        VM_ASSERT(!g_sharedManager, "%s", kSecondSingleton);
    }
    _mode = mode;
    // setMode sets the session category and whether background music may play.
    setMode(mode);
    _soundEngine = makeRef<CDSoundEngine>();
    for (int i = 0; i < 2; ++i) {
        auto channel = makeRef<CDLongAudioSource>();
        // Only channel 0 is the background-music channel, and only it gets the manager as
        // delegate.
        channel->setBackgroundMusic(i == 0);
        _audioSourceChannels.push_back(channel);
    }
    _backgroundMusic = _audioSourceChannels[0];
    _backgroundMusic->setDelegate(this);
    // A play refused for want of a context restores it when an interruption's
    // end was lost.
    CDAddObserver(this, kCDN_BadAlContext, [this] { badAlContextHandler(); });
}

CDAudioManager::~CDAudioManager() {
    CDRemoveObserver(this);
    // The music stops before the channels and the engine are torn down.
    stopBackgroundMusic();
    // The channels' players use the engine's OpenAL context, so they go first.
    for (auto& channel : _audioSourceChannels) channel->setDelegate(nullptr);
    _backgroundMusic = nullptr;
    _audioSourceChannels.clear();
    _soundEngine = nullptr;
    // The session is deactivated only after everything that plays sound has gone.
    audioSessionSetActive(false);
}

void CDAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
        case kAMM_FxOnly:
            _audioSessionCategory = kCDAudioSessionCategoryAmbient;
            _willPlayBackgroundMusic = false;
            break;
        case kAMM_FxPlusMusic:
            _audioSessionCategory = kCDAudioSessionCategorySoloAmbient;
            _willPlayBackgroundMusic = true;
            break;
        case kAMM_MediaPlayback:
            _audioSessionCategory = kCDAudioSessionCategoryPlayback;
            _willPlayBackgroundMusic = true;
            break;
        case kAMM_PlayAndRecord:
            _audioSessionCategory = kCDAudioSessionCategoryPlayAndRecord;
            _willPlayBackgroundMusic = true;
            break;
        default:
            if (isOtherAudioPlaying()) {
                _audioSessionCategory = kCDAudioSessionCategoryAmbient;
                _willPlayBackgroundMusic = false;
            } else {
                _audioSessionCategory = kCDAudioSessionCategorySoloAmbient;
                _willPlayBackgroundMusic = true;
            }
            break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isOtherAudioPlaying() const { return CDAudioSession::shared().otherAudioIsPlaying(); }

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
    return CDAudioSession::shared().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
    if (!CDAudioSession::shared().setActive(active)) return false;
    // The recorded state changes only when the session accepted the change.
    _audioSessionActive = active;
    return true;
}

bool CDAudioManager::isDeviceMuted() const { return CDAudioSession::shared().route().empty(); }

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
    // Negative and out-of-range channels give null, and audioSourceLoad then loads nothing.
    if (channel < 0 || size_t(channel) >= _audioSourceChannels.size()) return nullptr;
    return _audioSourceChannels[size_t(channel)];
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { _backgroundMusic->load(filePath); }

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    // The file is loaded even when music is off or muted, so a later resume or play has it ready.
    _backgroundMusic->load(filePath);
    if (!_willPlayBackgroundMusic || _mute) return;
    // -1 loops without end, 0 plays once.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    _backgroundMusic->play();
}

void CDAudioManager::stopBackgroundMusic() {
    if (_backgroundMusic) _backgroundMusic->stop();
}

void CDAudioManager::pauseBackgroundMusic() { _backgroundMusic->pause(); }

void CDAudioManager::rewindBackgroundMusic() { _backgroundMusic->rewind(); }

void CDAudioManager::resumeBackgroundMusic() {
    if (!_willPlayBackgroundMusic || _mute) return;
    _backgroundMusic->resume();
}

bool CDAudioManager::isBackgroundMusicPlaying() const { return _backgroundMusic->isPlaying(); }

void CDAudioManager::setMute(bool mute) {
    if (mute == _mute) return;
    _mute = mute;
    _soundEngine->setMute(mute);
    // The engine and every channel follow the manager's mute together.
    for (auto& channel : _audioSourceChannels) channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto& channel : _audioSourceChannels) channel->setEnabled(enabled);
}

void CDAudioManager::setBackgroundMusicCompletionListener(Object* listener, SEL_CallFunc selector) {
    // Held weakly, so the manager does not keep the listener alive.
    _backgroundMusicCompletionListener = listener;
    _backgroundMusicCompletionSelector = selector;
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    // The call needs both a selector and a listener that still exists.
    if (!_backgroundMusicCompletionSelector) return;
    Ref<Object> listener = _backgroundMusicCompletionListener.lock();
    if (listener) (listener.get()->*_backgroundMusicCompletionSelector)();
}

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
    // autoHandle can only switch observing on. A later call with false leaves it on.
    if (autoHandle && !_isObservingAppEvents) _isObservingAppEvents = true;
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Ambient while inactive. The setMode call in applicationDidBecomeActive restores the mode's
    // category.
    audioSessionSetCategory(kCDAudioSessionCategoryAmbient);
    switch (_resignBehavior) {
        case kAMRBStop:
            for (auto& channel : _audioSourceChannels) channel->stop();
            break;
        case kAMRBStopPlay:
            for (auto& channel : _audioSourceChannels) {
                // Records which channels were audible, so becoming active resumes only those.
                channel->setSystemPaused(channel->isPlaying());
                channel->stop();
            }
            break;
        default:
            break;
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    // A become-active without a preceding resign does nothing.
    if (!_resigned) return;
    _resigned = false;
    setMode(_mode);
    // setMode runs first, so a mode that now forbids music keeps the channels stopped.
    if (_resignBehavior != kAMRBStopPlay || !_willPlayBackgroundMusic) return;
    for (auto& channel : _audioSourceChannels) {
        if (!channel->systemPaused()) continue;
        channel->resume();
        channel->setSystemPaused(false);
    }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void CDAudioManager::beginInterruption() { audioSessionInterrupted(); }

void CDAudioManager::endInterruption() { audioSessionResumed(); }

void CDAudioManager::endInterruptionWithFlags(unsigned flags) {
    // Any flags value other than 1 leaves the interruption in force.
    if (flags == 1) audioSessionResumed();
}

void CDAudioManager::badAlContextHandler() {
    // Acts only while interrupted and with no current context, so a stray notification changes
    // nothing.
    if (_interrupted && alcGetCurrentContext() == nullptr) audioSessionResumed();
}

void CDAudioManager::audioSessionInterrupted() {
    // A repeated begin is ignored, so the context is detached once.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext() != nullptr) {
        alcMakeContextCurrent(nullptr);
        // Clears any error left by detaching, so later checks do not see it.
        alGetError();
    }
}

void CDAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // Up to 10 retries 500 ms apart, blocking the caller for at most about 5 seconds.
    for (int retry = 0; !active && retry < 10; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        active = audioSessionSetActive(true);
    }
    // The engine's context is restored only when no other context became current meanwhile.
    if (alcGetCurrentContext() == nullptr && _soundEngine->openALContext() != nullptr) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void CDAudioManager::update() {
    for (size_t i = 0; i < _audioSourceChannels.size(); ++i) {
        // The local Ref keeps the channel alive through its update, even if a completion callback
        // changes the channel list.
        Ref<CDLongAudioSource> channel = _audioSourceChannels[i];
        channel->update();
    }
}
