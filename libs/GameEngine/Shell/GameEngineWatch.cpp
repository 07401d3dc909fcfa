#include "GameEngineWatch.h"

#include "Singletons.h"

namespace {
Ref<GameEngineWatch>& sharedWatch() {
    static Ref<GameEngineWatch> watch;
    return watch;
}
}  // namespace

Ref<GameEngineWatchProperty> GameEngineWatchProperty::propertyWithName(const std::string& name, Object* object) {
    auto property = makeRef<GameEngineWatchProperty>();
    property->setPropertyName(name);
    property->setObject(object);
    return property;
}

GameEngineWatch* GameEngineWatch::Instance() {
    static bool registered = [] {
        Singletons::registerReset("GameEngineWatch", [] { sharedWatch() = nullptr; });
        return true;
    }();
    (void)registered;
    if (!sharedWatch()) sharedWatch() = makeRef<GameEngineWatch>();
    return sharedWatch().get();
}

void GameEngineWatch::addProperty(const std::string& name, Object* object, const std::string& type) {
    if (!_enabled) return;
    Ref<GameEngineWatchProperty> property = GameEngineWatchProperty::propertyWithName(name, object);
    property->setType(type);
    _properties.push_back(property);
}

void GameEngineWatch::setUpdateTime(float seconds) {
    _updateTime = seconds;
    // With the watch switched off no update timer is started.
}

// The watch is never switched on, so there are no properties to send or set
// and no link to talk through.
void GameEngineWatch::updateProperties() {}

void GameEngineWatch::bonjourRecv(const Value&) {}
