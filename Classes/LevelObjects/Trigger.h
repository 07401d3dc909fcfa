#pragma once
// An invisible sensor box (physic type 11). The first time in a run that a
// rider part enters it, it tells up to five level objects named by
// "trigger0" to "trigger4" that they have been triggered, and when the rider
// leaves, that the trigger has ended. Both calls go out in the tick after
// the contact (contacts arrive inside the physics step). The trigger fires
// at most once per run, however often it is retired and activated again;
// its "sound" plays at the first rider contact of every activation.

#include <string>
#include <vector>

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class Trigger : public GameEngineLandscapeGameObject {
public:
    static constexpr int kTriggerPhysicType = 11;
    static constexpr size_t kMaxTargets = 5;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& triggerParameters();
    const LandscapeParameterTable& parameters() const override { return triggerParameters(); }

    void onLandscapeReady() override;
    void onLandscapeReset() override;
    void onCreate() override;
    void tick(double dt) override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void onRemove() override;

    void reset();
    void triggerObjects();
    void triggerEndObjects();
    void triggerObject(GameEngineLandscapeNode* node);
    void triggerEndObject(GameEngineLandscapeNode* node);

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    bool hadContact() const { return _hadContact; }
    bool shouldTrigger() const { return _shouldTrigger; }
    bool shouldEndTrigger() const { return _shouldEndTrigger; }
    bool hasTriggered() const { return _hasTriggered; }
    bool hasEndTriggered() const { return _hasEndTriggered; }
    bool triggeredInThisRun() const { return _triggeredInThisRun; }
    const std::string& trigger(size_t i) const { return _trigger[i < kMaxTargets ? i : 0]; }
    // The resolved targets that still exist.
    std::vector<GameEngineLandscapeNode*> arrayTriggerObjects() const;
    bool playedSound() const { return _playedSound; }
    const std::string& sound() const { return _sound; }

private:
    Ref<GameEnginePhysicObject> _physicObject;
    bool _hadContact = false;
    bool _shouldTrigger = false;
    bool _shouldEndTrigger = false;
    bool _hasTriggered = false;
    bool _hasEndTriggered = false;
    bool _triggeredInThisRun = false;
    std::string _trigger[kMaxTargets];
    // Not owned: the landscape keeps its nodes (and a trigger may name itself).
    std::vector<WeakRef<GameEngineLandscapeNode>> _arrayTriggerObjects;
    bool _playedSound = false;
    std::string _sound;
};
