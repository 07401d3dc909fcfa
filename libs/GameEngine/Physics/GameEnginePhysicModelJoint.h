#pragma once
// One joint of a physics model, by name. Springs keep the file's frequency
// (Hz) and damping ratio; Box2D's stiffness and damping follow from them and
// the bodies' masses, and are computed again when either is set.

#include <box2d/box2d.h>

#include <string>

#include "GameEnginePhysicJointRef.h"
#include "Ref.h"
#include "Value.h"

class GameEnginePhysicModel;

class GameEnginePhysicModelJoint : public Object {
public:
    // The nine types, in the order the file's "type" is compared.
    static constexpr const char* kTypeNames[9] = {"revolute", "prismatic", "distance", "pulley", "gear",
                                                  "wheel",    "weld",      "friction", "rope"};

    // Builds the joint entry between the model's bodies. Null for an entry
    // that fails its checks (logged); a wrapper without a joint for a type
    // that is none of the nine.
    static Ref<GameEnginePhysicModelJoint> jointWithDefinition(const Value& entry, GameEnginePhysicModel* model);

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    // Null once Box2D destroyed the joint (with one of its bodies).
    b2Joint* joint() const { return _joint.get(); }
    void setJoint(b2Joint* j) { _joint = j; }
    const std::string& type() const { return _type; }

    float frequencyHz() const { return _frequencyHz; }
    float dampingRatio() const { return _dampingRatio; }
    // Distance, wheel and weld joints: new spring values, applied at once.
    void setFrequencyHz(float hz);
    void setDampingRatio(float ratio);

private:
    void applySpring();

    std::string _name;
    std::string _type;
    GameEnginePhysicJointRef _joint;
    float _frequencyHz = 0;
    float _dampingRatio = 0;
    float _length = 0;
};
