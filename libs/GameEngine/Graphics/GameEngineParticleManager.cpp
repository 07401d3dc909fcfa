/*
 * Keeps one shared manager and the scene-graph particle effects handed to it. The manager is
 * created on first use and dropped by the registered singleton reset. tick and removeAll take the
 * effects out of the scene.
 */
#include "GameEngineParticleManager.h"

#include "Singletons.h"

namespace {
Ref<GameEngineParticleManager>& shared() {
    static Ref<GameEngineParticleManager> manager;
    return manager;
}
}  // namespace

GameEngineParticleManager* GameEngineParticleManager::Instance() {
    // Registration runs once, on the first call; after a reset, the next call builds a fresh
    // manager.
    static bool registered = [] {
        Singletons::registerReset("GameEngineParticleManager", [] { shared() = nullptr; });
        return true;
    }();
    (void)registered;
    if (!shared()) shared() = makeRef<GameEngineParticleManager>();
    return shared().get();
}

void GameEngineParticleManager::addParticleEffect(CCParticleSystem* effect) {
    // Null effects are ignored.
    if (effect) _particleEffects.push_back(effect);
}

void GameEngineParticleManager::tick(double) {
    // i only advances past active effects, since erasing shifts the next one into place.
    for (size_t i = 0; i < _particleEffects.size();) {
        if (_particleEffects[i]->active()) {
            ++i;
            continue;
        }
        // A separate Ref keeps the effect alive while it leaves its parent.
        Ref<CCParticleSystem> done = _particleEffects[i];
        _particleEffects.erase(_particleEffects.begin() + std::ptrdiff_t(i));
        done->removeFromParentAndCleanup(true);
    }
}

void GameEngineParticleManager::removeAll() {
    std::vector<Ref<CCParticleSystem>> effects;
    // The list is emptied before any removal runs.
    effects.swap(_particleEffects);
    for (const Ref<CCParticleSystem>& e : effects) e->removeFromParentAndCleanup(true);
}
