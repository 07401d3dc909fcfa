/*
 * Keeps one rider body's air record current. tick reads the body's contact each step: contact
 * clears only the air time, and without contact the air time and the time before impact grow by dt
 * while the last speed copies the body's. The before-impact pair therefore still describes the
 * last flight after landing, until resetBeforeImpactData clears it. activate and deactivate
 * bracket use, and deactivate also drops the body.
 */
#include "ComponentAirInfo.h"

Ref<ComponentAirInfo> ComponentAirInfo::airInfo() {
    Ref<ComponentAirInfo> info = makeRef<ComponentAirInfo>();
    info->init();
    return info;
}

ComponentAirInfo* ComponentAirInfo::init() {
    reset();
    resetBeforeImpactData();
    _isActive = false;
    return this;
}

void ComponentAirInfo::tick(double dt) {
    if (!_poComponent) return;
    _hasContact = _poComponent->hasContact(false);
    if (_hasContact) {
        _airTime = 0;
        return;
    }
    _airTime += static_cast<float>(dt);
    _airSpeedBeforeImpact = _poComponent->getSpeed();
    _airTimeBeforeImpact += static_cast<float>(dt);
}

void ComponentAirInfo::activate() {
    reset();
    _isActive = true;
}

void ComponentAirInfo::deactivate() {
    reset();
    _isActive = false;
    _poComponent = nullptr;
    resetBeforeImpactData();
}

void ComponentAirInfo::reset() {
    _hasContact = false;
    _airTime = 0;
}

void ComponentAirInfo::resetBeforeImpactData() {
    _airSpeedBeforeImpact = 0;
    _airTimeBeforeImpact = 0;
}
