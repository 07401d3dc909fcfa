#pragma once
// One body of a physics model: its Box2D body (owned by its physic object),
// the definition it was read from, its fixtures and the image's key.

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "GameEnginePhysicModelFixture.h"
#include "GameEnginePhysicObject.h"
#include "Ref.h"
#include "Value.h"

class GameEnginePhysicModel;

class GameEnginePhysicModelBody : public Object {
public:
    // Builds the body entry in the model's world. Null for an unusable entry
    // (unknown type, non-finite numbers; logged).
    static Ref<GameEnginePhysicModelBody> bodyWithDefinition(const Value& entry, GameEnginePhysicModel* model);

    // What a body entry says, read once (see the fixture's): the body and
    // mass data, the fixtures, and the line logged for an unusable entry.
    struct Definition {
        bool usable = false;
        std::string name;
        b2BodyDef def;
        b2MassData mass{};
        std::string message;
        std::vector<GameEnginePhysicModelFixture::Definition> fixtures;
    };
    static void read(const Value& entry, Definition& out);
    static Ref<GameEnginePhysicModelBody> bodyWithDefinition(const Definition& definition,
                                                             GameEnginePhysicModel* model);
    ~GameEnginePhysicModelBody() override;

    // The physic object's origin = offset + the definition's position x 8;
    // the body keeps its angle.
    void setPosition(const CGPoint& offset);
    float getBodyDefAngleR() const { return _bodyDef.angle; }
    float getBodyDefAngleD() const { return _bodyDef.angle * 57.29578f; }
    b2Fixture* getFixture(const std::string& name) const;
    void setUserDataForFixturesWithName(uintptr_t userData, const std::string& name);

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    void setPhysicObject(GameEnginePhysicObject* o) { _physicObject = o; }
    b2Body* body() const { return _physicObject ? _physicObject->body() : nullptr; }
    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    const std::vector<Ref<GameEnginePhysicModelFixture>>& fixtures() const { return _fixtures; }
    GameEnginePhysicModel* model() const { return _model; }
    const std::string& spriteKey() const { return _spriteKey; }
    void setSpriteKey(const std::string& k) { _spriteKey = k; }
    const b2BodyDef& bodyDef() const { return _bodyDef; }

private:
    bool build(const Definition& definition, GameEnginePhysicModel* model);

    Ref<GameEnginePhysicObject> _physicObject;
    GameEnginePhysicModel* _model = nullptr;
    std::string _name;
    b2BodyDef _bodyDef;
    std::string _spriteKey;
    std::vector<Ref<GameEnginePhysicModelFixture>> _fixtures;
};
