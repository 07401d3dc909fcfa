#pragma once
// The air record of one loose rider body after a crash: how long it has been
// without contact and how fast it flew before its current contact. The
// bike's slide, impact and bone sounds and its crash camera read it.

#include "GameEnginePhysicObject.h"
#include "Ref.h"

class GameEngineAnimatedCharacterComponent;

class ComponentAirInfo : public Object {
public:
    static Ref<ComponentAirInfo> airInfo();
    ComponentAirInfo* init();

    // One tick: contact clears the air time; without contact the air time,
    // the time before impact and the last speed grow or follow the body.
    void tick(double dt);
    void activate();
    void deactivate();
    void reset();
    void resetBeforeImpactData();

    float airTime() const { return _airTime; }
    void setAirTime(float v) { _airTime = v; }
    bool isActive() const { return _isActive; }
    void setIsActive(bool v) { _isActive = v; }
    bool isHead() const { return _isHead; }
    void setIsHead(bool v) { _isHead = v; }
    bool isSilent() const { return _isSilent; }
    void setIsSilent(bool v) { _isSilent = v; }
    GameEnginePhysicObject* poComponent() const { return _poComponent.get(); }
    void setPoComponent(GameEnginePhysicObject* po) { _poComponent = po; }
    bool hasContact() const { return _hasContact; }
    void setHasContact(bool v) { _hasContact = v; }
    GameEngineAnimatedCharacterComponent* component() const { return _component; }
    void setComponent(GameEngineAnimatedCharacterComponent* c) { _component = c; }
    float airTimeBeforeImpact() const { return _airTimeBeforeImpact; }
    void setAirTimeBeforeImpact(float v) { _airTimeBeforeImpact = v; }
    float airSpeedBeforeImpact() const { return _airSpeedBeforeImpact; }
    void setAirSpeedBeforeImpact(float v) { _airSpeedBeforeImpact = v; }

private:
    Ref<GameEnginePhysicObject> _poComponent;
    GameEngineAnimatedCharacterComponent* _component = nullptr;
    float _airTime = 0;
    float _airTimeBeforeImpact = 0;
    float _airSpeedBeforeImpact = 0;
    bool _isActive = false;
    bool _isHead = false;
    bool _isSilent = false;
    bool _hasContact = false;
};
