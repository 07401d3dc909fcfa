/*
 * Counts down a delay once the node is active, then makes a single crumble puff of dirt at the
 * node's position and plays one of two gravel sounds. Each level reset rolls again whether the
 * crumble happens in the coming run and restores the delay. The dict gives the delay in
 * milliseconds; init turns it into seconds, and tick counts it down with the frame time.
 */
#include "Crumble.h"

#include "DirtParticleManager.h"
#include "GameEngineAudio.h"
#include "GameEngineMath.h"
#include "Log.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> Crumble::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Crumble>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool Crumble::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Defaults are set first; values the base init reads from the dict replace them.
    _delay = 500;
    _chance = 100;
    _scaleFactor = 1;
    _nextChances = 10;
    _done = false;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _dirtParticleManager = DirtParticleManager::Instance();
    // Delay arrives in milliseconds and is counted in seconds from here on, e.g. 500 becomes 0.5;
    // _initDelay keeps it so each reset can restore it.
    _delay *= 0.001f;
    _initDelay = _delay;
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->preloadEffect("gravel1.wav");
    audio->preloadEffect("gravel2.wav");
    return true;
}

const LandscapeParameterTable& Crumble::crumbleParameters() {
    using T = Crumble;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"delay", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "Crumble", "delay", n._delay);
             })},
            {"chance", P::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._chance = SceneryKeys::integer(v); })},
            {"scaleFactor", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "Crumble", "scaleFactor", n._scaleFactor);
             })},
            {"nextChances", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 n._nextChances = SceneryKeys::integer(v);
             })},
        });
    return table;
}

void Crumble::onLandscapeReset() {
    GameEngineMath* math = GameEngineMath::Instance();
    // Before the first run _done is false, so `chance` decides; after a crumble or a failed roll
    // _done is true and `nextChances` decides. A successful roll leaves _done false, which arms
    // the crumble.
    _done = !math->getRandomBoolWithChance(_done ? _nextChances : _chance);
    _delay = _initDelay;
}

void Crumble::tick(double dt) {
    if (_done) return;
    if (_delay > 0) {
        _delay -= float(dt);
        return;
    }
    // Set before the effects so the crumble fires only once per run.
    _done = true;
    VMLog("Crumble: \"%s\" crumbles", _name.c_str());
    _dirtParticleManager->createCrumbleEffectAt(_position, _scaleFactor);
    GameEngineAudio::Instance()->playEffect(GameEngineMath::Instance()->getRandomBool() ? "gravel1.wav" : "gravel2.wav");
}
