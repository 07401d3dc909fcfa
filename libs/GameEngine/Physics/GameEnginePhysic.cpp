/*
 * Instance lazily creates one shared physics-scale object. On its first call it registers a reset
 * with Singletons that drops the instance, so the next call builds a fresh one.
 */
#include "GameEnginePhysic.h"

#include "Singletons.h"

namespace {
Ref<GameEnginePhysic>& shared() {
    static Ref<GameEnginePhysic> instance;
    return instance;
}
}  // namespace

GameEnginePhysic* GameEnginePhysic::Instance() {
    // The static initializer runs once, so the reset is registered a single time however often
    // Instance is called.
    static bool registered = [] {
        Singletons::registerReset("GameEnginePhysic", [] { shared() = nullptr; });
        return true;
    }();
    (void)registered;
    // An empty slot, either from the first call or after a reset, gets a new instance.
    if (!shared()) shared() = makeRef<GameEnginePhysic>();
    return shared().get();
}
