#include "GameEnginePhysicModelBody.h"

#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicModelValues.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

Ref<GameEnginePhysicModelBody> GameEnginePhysicModelBody::bodyWithDefinition(const Value& entry,
                                                                             GameEnginePhysicModel* model) {
    auto b = makeRef<GameEnginePhysicModelBody>();
    if (!b->build(entry, model)) return nullptr;
    return b;
}

GameEnginePhysicModelBody::~GameEnginePhysicModelBody() {
    _fixtures.clear();
    _physicObject = nullptr;
}

bool GameEnginePhysicModelBody::build(const Value& entry, GameEnginePhysicModel* model) {
    _model = model;
    GameEnginePhysicModelValues in(entry);
    _name = in.string("name");
    const int64_t type = in.index("type", 0);
    if (type < 0 || type > 2) {
        VMLog("GameEnginePhysicModelBody: Ignoring body '%s' of unknown type %lld", _name.c_str(),
              static_cast<long long>(type));
        return false;
    }
    b2BodyDef& d = _bodyDef;
    d.type = static_cast<b2BodyType>(type);
    d.position = in.point("position");
    d.angle = in.number("angle");
    d.linearVelocity = in.point("linearVelocity");
    d.angularVelocity = in.number("angularVelocity");
    d.linearDamping = in.number("linearDamping");
    d.angularDamping = in.number("angularDamping");
    d.gravityScale = in.number("gravityScale", 1);
    d.allowSleep = in.flag("allowSleep", true);
    d.awake = in.flag("awake", false);
    d.fixedRotation = in.flag("fixedRotation");
    d.bullet = in.flag("bullet");
    d.enabled = in.flag("active", true);
    b2MassData mass;
    mass.mass = in.number("massData-mass");
    mass.center = in.point("massData-center");
    mass.I = in.number("massData-I");
    if (in.bad()) {
        VMLog("GameEnginePhysicModelBody: Ignoring body '%s' (non-finite value)", _name.c_str());
        return false;
    }
    GameEnginePhysicWorld* world = model ? model->world() : nullptr;
    b2Body* body = world ? world->createBody(d) : nullptr;
    if (!body) return false;
    // Box2D takes the mass data before any fixture; a rotational inertia that
    // does not exceed the mass's own about the centre would make it negative.
    const bool inertiaOk = mass.I <= 0 || mass.I - mass.mass * b2Dot(mass.center, mass.center) > 0;
    if (inertiaOk) body->SetMassData(&mass);
    else VMLog("GameEnginePhysicModelBody: Ignoring mass data of body '%s'", _name.c_str());
    _physicObject = GameEnginePhysicObject::objectWithDelegate(nullptr, world, body);
    if (const Value* fixtures = entry.find("fixture")) {
        for (size_t i = 0; fixtures->isArray() && i < fixtures->size(); ++i)
            if ((*fixtures)[i].isDictionary())
                _fixtures.push_back(GameEnginePhysicModelFixture::fixtureWithDefinition((*fixtures)[i], this));
    }
    if (!_name.empty() && model) model->handOver(_name, this);
    return true;
}

void GameEnginePhysicModelBody::setPosition(const CGPoint& offset) {
    if (!_physicObject) return;
    _physicObject->setPos(CGPoint{offset.x + double(_bodyDef.position.x) * 8.0,
                                  offset.y + double(_bodyDef.position.y) * 8.0});
}

b2Fixture* GameEnginePhysicModelBody::getFixture(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& f : _fixtures)
        if (f->name() == name) return f->fixture();
    return nullptr;
}

void GameEnginePhysicModelBody::setUserDataForFixturesWithName(uintptr_t userData, const std::string& name) {
    if (name.empty()) return;
    for (const auto& f : _fixtures)
        if (f->name() == name && f->fixture()) f->fixture()->GetUserData().pointer = userData;
}
