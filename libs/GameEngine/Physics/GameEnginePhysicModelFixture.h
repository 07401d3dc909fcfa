#pragma once
// One fixture of a physics model, by name.

#include <box2d/box2d.h>

#include <string>

#include "Ref.h"
#include "Value.h"

class GameEnginePhysicModelBody;

class GameEnginePhysicModelFixture : public Object {
public:
    // Builds the fixture entry on the model body's Box2D body. Unusable
    // entries make no fixture and log why; the wrapper keeps its name.
    static Ref<GameEnginePhysicModelFixture> fixtureWithDefinition(const Value& entry, GameEnginePhysicModelBody* body);

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    b2Fixture* fixture() const { return _fixture; }
    void setFixture(b2Fixture* f) { _fixture = f; }

    // Most vertices a chain entry may have.
    static constexpr size_t kMaxChainVertices = 65536;

private:
    void build(const Value& entry, GameEnginePhysicModelBody* body);

    std::string _name;
    b2Fixture* _fixture = nullptr;
};
