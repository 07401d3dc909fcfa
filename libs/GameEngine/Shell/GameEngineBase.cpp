/*
 * Creates every engine service once, in a fixed order, and holds the shared engine object plus two
 * observer lists. The first Instance call, made while there is no engine and an empty journal,
 * runs each startup entry and records its name. Because the journal is no longer empty after that,
 * later calls do not run the table again. The registered reset clears both, so the next call
 * starts everything over. Observer lists keep strong references behind a recursive mutex.
 * Notification walks a copy of a list and calls only targets that implement the matching observer
 * interface.
 */
#include "GameEngineBase.h"

#include <algorithm>

#include "AppPaths.h"
#include "Assert.h"
#include "ClassRegistry.h"
#include "EngineSingleton.h"
#include "GameEngineAds.h"
#include "GameEngineAnalytics.h"
#include "GameEngineAnimationProvider.h"
#include "GameEngineAudio.h"
#include "GameEngineAppConfig.h"
#include "GameEngineCamera.h"
#include "GameEngineController.h"
#include "GameEngineCrashHandler.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineGameCenter.h"
#include "GameEngineGameController.h"
#include "GameEngineInterstitial.h"
#include "GameEngineKiip.h"
#include "GameEngineMath.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMisc.h"
#include "GameEngineMoreGamesManager.h"
#include "GameEngineParticleManager.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicWorld.h"
#include "GameEnginePlatform.h"
#include "GameEngineRandom.h"
#include "GameEngineSettings.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameEngineWatch.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace {

// The engine object lives in this static until the reset clears it.
Ref<GameEngineBase>& sharedEngine() {
    static Ref<GameEngineBase> engine;
    return engine;
}

// Holds the names of the startup entries in the order they ran. It is both the record returned by
// startupJournal and the guard against running the table twice.
std::vector<std::string>& journal() {
    static std::vector<std::string> names;
    return names;
}

// The engine object: the class registered as "GameEngine" (the game's), or
// the bare root when the game registered none.
void createEngineObject() {
    Ref<GameEngineBase> engine = ClassRegistry::createAs<GameEngineBase>("GameEngine");
    // When the registry yields nothing under "GameEngine", the bare base class is used.
    if (!engine) engine = makeRef<GameEngineBase>();
    sharedEngine() = engine;
}

// Each entry pairs the name written to the journal with the function that creates that service.
struct StartupEntry {
    const char* name;
    void (*create)();
};

// Every engine service, in the order the engine brings them to life. The
// crash handler comes first so that the crash mark exists before anything
// else can fail; the menu-description cache comes before the scene
// controller that reads it.
const StartupEntry kStartupTable[] = {
    {"GameEngineCrashHandler", [] { GameEngineCrashHandler::Instance(); }},
    {"GameEngine", createEngineObject},
    {"GameEngineAnalytics", [] { GameEngineAnalytics::Instance(); }},
    {"GameEngineAppConfig", [] { GameEngineAppConfig::Instance(); }},
    {"GameEngineCamera", [] { GameEngineCamera::Instance(); }},
    {"GameEngineRandom", [] { GameEngineRandom::Instance(); }},
    {"GameEngineStorage", [] { GameEngineStorage::Instance(); }},
    {"GameEnginePlatform", [] { GameEnginePlatform::Instance(); }},
    {"GameEngineStatistics", [] { GameEngineStatistics::Instance(); }},
    {"GameEngineDevice", [] { GameEngineDevice::Instance(); }},
    {"GameEngineMath", [] { GameEngineMath::Instance(); }},
    {"GameEngineMisc", [] { GameEngineMisc::Instance(); }},
    {"GameEngineGL", [] { GameEngineGL::Instance(); }},
    {"GameEnginePhysic", [] { GameEnginePhysic::Instance(); }},
    {"GameEngineAudio", [] { GameEngineAudio::Instance(); }},
    {"GameEngineMoreGamesManager", [] { GameEngineMoreGamesManager::Instance(); }},
    {"GameEngineGameCenter", [] { GameEngineGameCenter::Instance(); }},
    {"GameEngineAds", [] { GameEngineAds::Instance(); }},
    {"GameEngineMenuLayer", [] { GameEngineMenuLayer::Instance(); }},
    {"GameEngineController", [] { GameEngineController::Instance(); }},
    {"gameEngineSpriteSheetDefault", [] { GameEngineSpriteSheet::defaultSpriteSheet(); }},
    // The one physics world, with gravity (0, -50).
    {"GameEnginePhysicWorld", [] { GameEnginePhysicWorld::Instance(); }},
    {"GameEngineAnimationProvider", [] { GameEngineAnimationProvider::Instance(); }},
    {"GameEngineParticleManager", [] { GameEngineParticleManager::Instance(); }},
    {"GameEngineInterstitial", [] { GameEngineInterstitial::Instance(); }},
    {"GameEngineWatch", [] { GameEngineWatch::Instance(); }},
    {"GameEngineKiip", [] { GameEngineKiip::Instance(); }},
    {"GameEngineGameController", [] { GameEngineGameController::Instance(); }},
};

}  // namespace

GameEngineBase* GameEngineBase::Instance() {
    // The static initializer registers the reset exactly once, on the first call.
    static bool registered = [] {
        Singletons::registerReset("GameEngineBase", [] {
            sharedEngine() = nullptr;
            journal().clear();
        });
        return true;
    }();
    (void)registered;
    // The table runs only when both the engine and the journal are empty, which happens on first
    // use or after a reset.
    if (!sharedEngine() && journal().empty()) {
        for (const StartupEntry& entry : kStartupTable) {
            // An entry without a create function is skipped, but its name is still recorded.
            if (entry.create) entry.create();
            journal().push_back(entry.name);
        }
    }
    // If the table has run but no engine object is held, only the engine object is made; the
    // services are not created again.
    if (!sharedEngine()) createEngineObject();
    return sharedEngine().get();
}

// Returns null instead of starting anything when the engine has not been created.
GameEngineBase* GameEngineBase::existing() { return sharedEngine().get(); }

const std::vector<std::string>& GameEngineBase::startupJournal() { return journal(); }

void GameEngineBase::sanityCheck() {
    // The settings were written for this engine version; both are constants.
    static_assert(sizeof(GAME_ENGINE_VERSION) == sizeof(kGameEngineSettingsVersion));
    VMLog("GameEngineBase: Using GameEngine version '%s', appname '%s', appId %d", GAME_ENGINE_VERSION, kGameName,
          int(kAppStoreId));
    // An empty game name produces only a warning, and launch continues.
    if (std::string(kGameName).empty()) VMLog("GameEngineBase: Warning! kGameName not set in GameEngineSettings");
    std::optional<Value> info = PropertyList::readFile(AppPaths::bundlePath("Info.plist"));
    // A missing file, a root that is not a dictionary and a missing CFBundleURLTypes key all
    // produce the same warning, repeated 20 times, and nothing stops.
    if (!info || !info->isDictionary() || !info->contains("CFBundleURLTypes")) {
        for (int i = 0; i < 20; ++i) VMLog("GameEngineBase: ********* NO URL SCHEME CONFIGURED");
    }
}

void GameEngineBase::runGame() {
    // The base version only asserts; a game's engine class has to supply its own.
    VM_ASSERT(false, "The game's engine class must override runGame");
}

void GameEngineBase::applicationDidBecomeActive() { notifyApplicationDidBecomeActiveObservers(); }

void GameEngineBase::ObserverList::add(Object* observer) {
    // Null is ignored. A duplicate is appended again, so it is told twice, and remove takes away
    // only the first match.
    if (!observer) return;
    // The recursive mutex lets a thread that already holds this list's lock take it again without
    // blocking.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    targets.emplace_back(observer);
}

void GameEngineBase::ObserverList::remove(Object* observer) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto it = std::find_if(targets.begin(), targets.end(), [&](const Ref<Object>& t) { return t.get() == observer; });
    if (it != targets.end()) targets.erase(it);
}

std::vector<Ref<Object>> GameEngineBase::ObserverList::snapshot() const {
    // A copy is returned so notification runs without the lock, and observers may register or
    // unregister while being told.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return targets;
}

void GameEngineBase::registerApplicationDidBecomeActiveObserver(Object* observer) {
    _targetsApplicationDidBecomeActive.add(observer);
}

void GameEngineBase::unRegisterApplicationDidBecomeActiveObserver(Object* observer) {
    _targetsApplicationDidBecomeActive.remove(observer);
}

void GameEngineBase::notifyApplicationDidBecomeActiveObservers() {
    for (const Ref<Object>& target : _targetsApplicationDidBecomeActive.snapshot()) {
        // Targets that do not implement the interface are skipped without notice.
        if (auto* observer = dynamic_cast<ApplicationDidBecomeActiveObserver*>(target.get()))
            observer->applicationDidBecomeActive();
    }
}

void GameEngineBase::registerReloadOpenGLContextObserver(Object* observer) {
    _targetsReloadOpenGLContext.add(observer);
}

void GameEngineBase::unRegisterReloadOpenGLContextObserver(Object* observer) {
    _targetsReloadOpenGLContext.remove(observer);
}

void GameEngineBase::notifyReloadOpenGLContextObservers() {
    for (const Ref<Object>& target : _targetsReloadOpenGLContext.snapshot()) {
        if (auto* observer = dynamic_cast<ReloadOpenGLContextObserver*>(target.get())) observer->reloadOpenGLContext();
    }
}

// Each of these accessors returns a copy, never the live list.
std::vector<Ref<Object>> GameEngineBase::targetsApplicationDidBecomeActive() const {
    return _targetsApplicationDidBecomeActive.snapshot();
}

std::vector<Ref<Object>> GameEngineBase::targetsReloadOpenGLContext() const {
    return _targetsReloadOpenGLContext.snapshot();
}
