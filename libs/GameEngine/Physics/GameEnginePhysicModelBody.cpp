/*
 * Turns a body entry into a Definition, builds it as a Box2D body in the model's world wrapped in
 * a physic object, adds its fixtures and hands itself to the model by name. read checks everything
 * first and records a message instead of a body for an unusable entry; build logs that message and
 * fails.
 */
#include "GameEnginePhysicModelBody.h"

#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicModelValues.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

Ref<GameEnginePhysicModelBody> GameEnginePhysicModelBody::bodyWithDefinition(const Value& entry,
                                                                             GameEnginePhysicModel* model) {
    Definition definition;
    read(entry, definition);
    return bodyWithDefinition(definition, model);
}

Ref<GameEnginePhysicModelBody> GameEnginePhysicModelBody::bodyWithDefinition(const Definition& definition,
                                                                             GameEnginePhysicModel* model) {
    auto b = makeRef<GameEnginePhysicModelBody>();
    if (!b->build(definition, model)) return nullptr;
    return b;
}

GameEnginePhysicModelBody::~GameEnginePhysicModelBody() {
    _fixtures.clear();
    _physicObject = nullptr;
}

// Type must be 0, 1 or 2, Box2D's static, kinematic and dynamic; anything else leaves usable false
// with a message. Missing keys take gravity scale 1, sleep allowed and enabled through "active",
// while awake defaults to false. Fixtures are read only after all body numbers proved finite.
void GameEnginePhysicModelBody::read(const Value& entry, Definition& out) {
    GameEnginePhysicModelValues in(entry);
    out.name = in.string("name");
    const int64_t type = in.index("type", 0);
    if (type < 0 || type > 2) {
        out.message = "GameEnginePhysicModelBody: Ignoring body '" + out.name + "' of unknown type " +
                      std::to_string(static_cast<long long>(type));
        return;
    }
    b2BodyDef& d = out.def;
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
    b2MassData& mass = out.mass;
    mass.mass = in.number("massData-mass");
    mass.center = in.point("massData-center");
    mass.I = in.number("massData-I");
    if (in.bad()) {
        out.message = "GameEnginePhysicModelBody: Ignoring body '" + out.name + "' (non-finite value)";
        return;
    }
    out.usable = true;
    if (const Value* fixtures = entry.find("fixture")) {
        for (size_t i = 0; fixtures->isArray() && i < fixtures->size(); ++i)
            if ((*fixtures)[i].isDictionary()) {
                out.fixtures.emplace_back();
                GameEnginePhysicModelFixture::read((*fixtures)[i], out.fixtures.back());
            }
    }
}

// Fails for an unusable definition, no world, or a world that returns no body; the name is stored
// first either way.
bool GameEnginePhysicModelBody::build(const Definition& definition, GameEnginePhysicModel* model) {
    _model = model;
    _name = definition.name;
    if (!definition.usable) {
        VMLogLine(definition.message);
        return false;
    }
    _bodyDef = definition.def;
    const b2MassData& mass = definition.mass;
    GameEnginePhysicWorld* world = model ? model->world() : nullptr;
    b2Body* body = world ? world->createBody(_bodyDef) : nullptr;
    if (!body) return false;
    // Box2D takes the mass data before any fixture; a rotational inertia that
    // does not exceed the mass's own about the centre would make it negative.
    const bool inertiaOk = mass.I <= 0 || mass.I - mass.mass * b2Dot(mass.center, mass.center) > 0;
    if (inertiaOk) body->SetMassData(&mass);
    else VMLog("GameEnginePhysicModelBody: Ignoring mass data of body '%s'", _name.c_str());
    _physicObject = GameEnginePhysicObject::objectWithDelegate(nullptr, world, body);
    // Every fixture definition gets a wrapper, even one with no usable shape, so _fixtures follows
    // the definition's list.
    _fixtures.reserve(definition.fixtures.size());
    for (const GameEnginePhysicModelFixture::Definition& f : definition.fixtures)
        _fixtures.push_back(GameEnginePhysicModelFixture::fixtureWithDefinition(f, this));
    // Comes after the fixtures, whose own hand-overs run first; unnamed bodies are not handed
    // over.
    if (!_name.empty() && model) model->handOver(_name, this);
    return true;
}

// The definition's position is scaled by 8: offset (100, 50) with position (2, -1) gives (116,
// 42).
void GameEnginePhysicModelBody::setPosition(const CGPoint& offset) {
    if (!_physicObject) return;
    _physicObject->setPos(CGPoint{offset.x + double(_bodyDef.position.x) * 8.0,
                                  offset.y + double(_bodyDef.position.y) * 8.0});
}

// First fixture with the name; null also when that fixture has no Box2D fixture.
b2Fixture* GameEnginePhysicModelBody::getFixture(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& f : _fixtures)
        if (f->name() == name) return f->fixture();
    return nullptr;
}

// Sets the user data of every fixture with the name that has a Box2D fixture.
void GameEnginePhysicModelBody::setUserDataForFixturesWithName(uintptr_t userData, const std::string& name) {
    if (name.empty()) return;
    for (const auto& f : _fixtures)
        if (f->name() == name && f->fixture()) f->fixture()->GetUserData().pointer = userData;
}
