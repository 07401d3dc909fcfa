/*
 * A sensor zone of physic type 19 over the node that counts the rider parts inside it in
 * _cntContact. The first part to enter sets the world's gravity and the extra acceleration factor,
 * and the last to leave restores -50 and 1.0. Both steps happen only when `gravity` is not
 * kNoChange. The count is kept even then, and it is reset whenever the body is made or dropped.
 */
#include "GravityChanger.h"

#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"

Ref<GameEngineLandscapeNode> GravityChanger::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<GravityChanger>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

// Defaults go in before the base initialisation, so any value it takes from the node's Keys
// overrides them.
bool GravityChanger::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _gravity = kNoChange;
    _percent = 100;
    return GameEngineLandscapeGameObject::initWithDict(dict, landscape);
}

const LandscapeParameterTable& GravityChanger::gravityChangerParameters() {
    using T = GravityChanger;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"gravity", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setGravity(int32_t(v.intValue())); })},
            {"percent", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setPercent(int32_t(v.intValue())); })},
        });
    return table;
}

void GravityChanger::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5), 19, true);
    _cntContact = 0;
}

void GravityChanger::onRemove() {
    _physicObject = nullptr;
    _cntContact = 0;
    GameEngineLandscapeGameObject::onRemove();
}

void GravityChanger::setWorldGravity(float y) {
    if (b2World* world = GameEnginePhysicWorld::Instance()->world()) world->SetGravity(b2Vec2(0, y));
}

void GravityChanger::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // Only the step from 0 to 1 acts. With two parts entering, the first sets the gravity, and a
    // percent of 150 gives a factor of 0.01 × 150 = 1.5. The second part only adds to the count.
    if (_cntContact == 0 && _gravity != kNoChange) {
        setWorldGravity(float(_gravity));
        GameHelper::Instance()->setAdditionalAccelerationFactor(float(_percent) * 0.01f);
    }
    ++_cntContact;
}

void GravityChanger::endCollisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // Leaving mirrors entering: the count going from 2 to 1 does nothing, and from 1 to 0 it
    // restores normal gravity and a factor of 1.0.
    const int32_t was = _cntContact--;
    if (was == 1 && _gravity != kNoChange) {
        setWorldGravity(kNormalGravity);
        GameHelper::Instance()->setAdditionalAccelerationFactor(1.0f);
    }
}
