/*
 * Builds a sensor zone from the node's size. Rider contacts switch the dirt particles to alternate
 * images through the particle manager and the game helper's flag. _isInvoked makes only the first
 * contact of an activation act. _cntContacts tracks the rider parts inside, so an area can switch
 * back when the last one leaves. onCreate and onRemove reset both, so each activation starts
 * fresh.
 */
#include "Emitter.h"

#include "DirtParticleManager.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"
#include "Log.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> Emitter::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Emitter>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool Emitter::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Defaults are set first so the base init's dict values replace them.
    _isArea = 0;
    _texture1.clear();
    _texture2.clear();
    _texture3.clear();
    _validTextures = true;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    _dirtParticleManager = DirtParticleManager::Instance();
    // Only `texture1` is looked up. When it is missing, onCreate makes no sensor, so the emitter
    // never fires.
    if (!_texture1.empty() && !GameEngineSpriteSheet::defaultSpriteSheet()->containsFrameName(_texture1)) {
        VMLog("Emitter: \"%s\" names the image \"%s\", which the default sheet lacks; it stays off", _name.c_str(),
              _texture1.c_str());
        _validTextures = false;
    }
    _textures.clear();
    // Names are gathered in order and stop at the first empty one: "a", "", "c" gives just "a".
    for (const std::string* t : {&_texture1, &_texture2, &_texture3}) {
        if (t->empty()) break;
        _textures.push_back(*t);
    }
    return true;
}

const LandscapeParameterTable& Emitter::emitterParameters() {
    using T = Emitter;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"isArea", P::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._isArea = SceneryKeys::integer(v); })},
            {"texture1", P::String,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._texture1 = v.asString(); })},
            {"texture2", P::String,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._texture2 = v.asString(); })},
            {"texture3", P::String,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._texture3 = v.asString(); })},
        });
    return table;
}

void Emitter::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    // A new sensor has no contacts yet, whatever the last activation counted.
    _cntContacts = 0;
    // The zone body takes half extents, so it covers the node's full size.
    if (_validTextures)
        _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5),
                                                        kEmitterPhysicType, true);
    _isInvoked = false;
}

void Emitter::onRemove() {
    GameEngineLandscapeGameObject::onRemove();
    // Cleared so that the next activation can switch the dirt again.
    _isInvoked = false;
    _physicObject = nullptr;
}

void Emitter::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // Only the first rider contact switches; later ones only add to the count.
    if (!_isInvoked) {
        _isInvoked = true;
        if (_texture1.empty())
            VMLog("Emitter: \"%s\" switches the dirt back", _name.c_str());
        else
            VMLog("Emitter: \"%s\" switches the dirt to %s", _name.c_str(), _texture1.c_str());
        // An emitter without `texture1` acts as a reset zone that turns the alternate images off.
        if (!_texture1.empty()) {
            _dirtParticleManager->setAlternateParticleTextures(_textures);
            _gh->setUseAlternateParticleTexture(true);
        } else {
            _gh->setUseAlternateParticleTexture(false);
        }
    }
    ++_cntContacts;
}

void Emitter::endCollisionWith(GameEnginePhysicObject* other, b2Contact*) {
    // A plain emitter ignores contacts that end, so its switch stays on.
    if (_isArea == 0 || !LevelObjectZone::isRiderPart(other)) return;
    // Post-decrement gives the count before the part left. With two parts inside, the first to
    // leave sees 2 and nothing changes; the second sees 1 and switches the dirt back. A count of 0
    // or less also switches back.
    const int32_t was = _cntContacts--;
    if (was <= 1) {
        VMLog("Emitter: \"%s\" switches the dirt back", _name.c_str());
        _gh->setUseAlternateParticleTexture(false);
        _isInvoked = false;
    }
}
