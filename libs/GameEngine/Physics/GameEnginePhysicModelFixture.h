#pragma once
// One fixture of a physics model, by name.

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "Ref.h"
#include "Value.h"

class GameEnginePhysicModelBody;

class GameEnginePhysicModelFixture : public Object {
public:
    // What a fixture entry says, read once so that a model built again and
    // again (a level's vehicle each time it comes into view) does not read
    // its file's dictionaries every time: the name, the material, the shape
    // and the lines the reading logs, which each build logs again.
    struct Definition {
        enum class Shape { None, Polygon, Edge, Circle, Chain };
        std::string name;
        b2FixtureDef def;  // without its shape
        Shape shape = Shape::None;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        b2CircleShape circle;
        std::vector<b2Vec2> chain;
        b2Vec2 chainPrev{0, 0}, chainNext{0, 0};
        std::vector<std::string> messages;
    };
    static void read(const Value& entry, Definition& out);

    // Builds the fixture entry on the model body's Box2D body. Unusable
    // entries make no fixture and log why; the wrapper keeps its name.
    static Ref<GameEnginePhysicModelFixture> fixtureWithDefinition(const Value& entry, GameEnginePhysicModelBody* body);
    static Ref<GameEnginePhysicModelFixture> fixtureWithDefinition(const Definition& definition,
                                                                   GameEnginePhysicModelBody* body);

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    b2Fixture* fixture() const { return _fixture; }
    void setFixture(b2Fixture* f) { _fixture = f; }

    // Most vertices a chain entry may have.
    static constexpr size_t kMaxChainVertices = 65536;

private:
    void build(const Definition& definition, GameEnginePhysicModelBody* body);

    std::string _name;
    b2Fixture* _fixture = nullptr;
};
