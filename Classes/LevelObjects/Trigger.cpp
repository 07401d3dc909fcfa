/*
 * Builds a trigger from its dict, resolves its target names to nodes once the landscape is ready,
 * and turns rider contacts from the physics step into start and end calls on those targets. The
 * contact handlers only set flags, and tick acts on them outside the step: a pending start becomes
 * triggeredBy calls, and a pending end becomes triggeredEndBy calls. reset clears the
 * per-activation flags on create and on remove. _triggeredInThisRun survives both and is cleared
 * only by onLandscapeReset, which limits firing to once per run.
 */
#include "Trigger.h"

#include "GameEngineAudio.h"
#include "GameEngineLandscape.h"
#include "LevelObjectZone.h"
#include "Log.h"
#include "TriggerTarget.h"

Ref<GameEngineLandscapeNode> Trigger::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Trigger>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool Trigger::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Emptied first, so a key absent from this dict leaves its slot empty instead of keeping a
    // name from an earlier init.
    for (std::string& t : _trigger) t.clear();
    _sound.clear();
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _arrayTriggerObjects.clear();
    _arrayTriggerObjects.reserve(kMaxTargets);
    // An empty sound means no sound: nothing is preloaded and collisionWith never plays one.
    if (!_sound.empty()) GameEngineAudio::Instance()->preloadEffect(_sound);
    return true;
}

const LandscapeParameterTable& Trigger::triggerParameters() {
    using T = Trigger;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"trigger0", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._trigger[0] = v.asString(); })},
            {"trigger1", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._trigger[1] = v.asString(); })},
            {"trigger2", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._trigger[2] = v.asString(); })},
            {"trigger3", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._trigger[3] = v.asString(); })},
            {"trigger4", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._trigger[4] = v.asString(); })},
            {"sound", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._sound = v.asString(); })},
        });
    return table;
}

void Trigger::onLandscapeReady() {
    // Names are resolved here rather than at init. Clearing first means a repeated ready call does
    // not add duplicate targets.
    _arrayTriggerObjects.clear();
    if (!_landscape) return;
    for (const std::string& name : _trigger) {
        if (name.empty()) continue;
        // A name that names no node is passed over.
        if (GameEngineLandscapeNode* node = _landscape->getNodeWithName(name)) _arrayTriggerObjects.emplace_back(node);
    }
}

void Trigger::onLandscapeReset() { _triggeredInThisRun = false; }

void Trigger::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    // The box covers the node; a mirrored node's negative size still does.
    _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5),
                                                    kTriggerPhysicType, true);
    reset();
}

void Trigger::reset() {
    _hadContact = false;
    _hasTriggered = false;
    _hasEndTriggered = false;
    _shouldTrigger = false;
    _shouldEndTrigger = false;
    _playedSound = false;
}

// Runs inside the physics step, so it only records what tick should do. _hadContact lets only the
// first rider contact count, and _triggeredInThisRun blocks a second start in the same run even
// after reset has cleared _hadContact.
void Trigger::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    if (!_playedSound && !_sound.empty()) {
        GameEngineAudio::Instance()->playEffect(_sound);
        _playedSound = true;
    }
    if (!_hadContact && !_triggeredInThisRun) {
        _shouldTrigger = true;
        _hadContact = true;
        _triggeredInThisRun = true;
    }
}

void Trigger::endCollisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // An exit becomes an end only once tick has actually sent the start; an exit seen before that
    // tick is dropped.
    if (_hasTriggered && !_hasEndTriggered) _shouldEndTrigger = true;
}

void Trigger::tick(double) {
    if (_shouldTrigger) {
        _shouldTrigger = false;
        VMLog("Trigger: \"%s\" fires", _name.c_str());
        triggerObjects();
        // Set only after the calls have gone out, and this is what lets endCollisionWith request
        // the end.
        _hasTriggered = true;
    }
    if (_shouldEndTrigger) {
        _shouldEndTrigger = false;
        triggerEndObjects();
        _hasEndTriggered = true;
    }
}

void Trigger::triggerObjects() {
    for (const auto& ref : _arrayTriggerObjects) triggerObject(ref.get());
}

void Trigger::triggerEndObjects() {
    for (const auto& ref : _arrayTriggerObjects) triggerEndObject(ref.get());
}

void Trigger::triggerObject(GameEngineLandscapeNode* node) {
    // A target that is not a TriggerTarget is passed over silently, and so is an expired weak ref,
    // because dynamic_cast of null gives null.
    if (auto* target = dynamic_cast<TriggerTarget*>(node)) target->triggeredBy(this);
}

void Trigger::triggerEndObject(GameEngineLandscapeNode* node) {
    if (auto* target = dynamic_cast<TriggerTarget*>(node)) target->triggeredEndBy(this);
}

// Targets removed from the landscape since resolution have expired weak refs and are left out.
std::vector<GameEngineLandscapeNode*> Trigger::arrayTriggerObjects() const {
    std::vector<GameEngineLandscapeNode*> out;
    for (const auto& ref : _arrayTriggerObjects)
        if (GameEngineLandscapeNode* n = ref.get()) out.push_back(n);
    return out;
}

void Trigger::onRemove() {
    // Dropping the body and clearing the per-activation flags lets a re-created trigger play its
    // sound again. _triggeredInThisRun is kept, so the trigger does not fire again in this run.
    _physicObject = nullptr;
    reset();
    GameEngineLandscapeGameObject::onRemove();
}
