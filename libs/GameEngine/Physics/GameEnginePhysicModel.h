#pragma once
// A physics model: a small Box2D scene read from a model file (bodies with
// fixtures, joints, images), built in the physics world. Other code finds the
// parts by name.
//
// A subclass declares the parts it wants handed over by name (a bike's
// "bdFrame", "jtWheelFront"): each is a slot of the matching kind. Parts whose
// names are not declared are simply not handed over; a file cannot write
// anything else of the model.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameEnginePhysicModelBody.h"
#include "GameEnginePhysicModelFixture.h"
#include "GameEnginePhysicModelJoint.h"
#include "Geometry.h"
#include "Ref.h"
#include "Value.h"

class GameEnginePhysicWorld;

class GameEnginePhysicModel : public Object {
public:
    // Loads the bundle resource "<name>.model"; null when it cannot be read.
    static Ref<GameEnginePhysicModel> modelFromFile(const std::string& name, bool parse = true);
    GameEnginePhysicModel();
    ~GameEnginePhysicModel() override;

    // Reads the file (unscramble, parse). False, with the log line, when the
    // file is missing or does not hold a dictionary.
    bool initFromFile(const std::string& name, bool parse = true);
    // The same from an unpacked file.
    bool initWithData(const Value& data, bool parse = true);

    // Builds bodies, then joints, then images, once.
    void parse();
    GameEnginePhysicModelBody* parseBody(const Value& entry);
    void parseJoint(const Value& entry);
    void parseImage(const Value& entry);
    void parseImage(const Value& entry, GameEnginePhysicModelBody* body);
    // Lets the parts go; parse may run again. A subclass that keeps parts of
    // its own lets them go first.
    virtual void unparse();
    bool isParsed() const { return _isParsed; }

    // A second body built from the named body's entry, like it in state.
    GameEnginePhysicModelBody* clonePhysicObject(const std::string& name);
    virtual void setPosition(const CGPoint& position);
    GameEnginePhysicObject* getPhysicObject(const std::string& name) const;
    GameEnginePhysicModelBody* getModelBody(const std::string& name) const;
    GameEnginePhysicModelJoint* getModelJoint(const std::string& name) const;
    b2Joint* getJoint(const std::string& name) const;
    GameEnginePhysicObject* getPhysicObjectAt(int index) const;
    int getBodiesCount() const { return static_cast<int>(_bodies.size()); }
    void destroyBody(const std::string& name);
    void destroyJoint(const std::string& name);
    void setSpritesOpacity(int opacity);
    void setVisible(bool visible);
    void resetLinearVelocity();
    void resetAngularVelocity();

    const std::vector<Ref<GameEnginePhysicModelBody>>& bodies() const { return _bodies; }
    const std::vector<Ref<GameEnginePhysicModelJoint>>& joints() const { return _joints; }
    const Value& data() const { return _data; }

    // The world the model builds in; the one world unless set before parse.
    GameEnginePhysicWorld* world() const;
    void setWorld(GameEnginePhysicWorld* world) { _world = world; }

    // Called by the part builders with each named part.
    void handOver(const std::string& name, GameEnginePhysicModelBody* body);
    void handOver(const std::string& name, GameEnginePhysicModelFixture* fixture);
    void handOver(const std::string& name, GameEnginePhysicModelJoint* joint);

    // The model body built from the body entry at that file position (joints
    // and images index bodies by entry), or null.
    GameEnginePhysicModelBody* bodyForEntry(int64_t index) const;
    // The number of body entries of the build in progress or the last one.
    int64_t bodyEntryCount() const { return static_cast<int64_t>(_entryBodies.size()); }
    // The joint built from the joint entry at that file position, or null.
    GameEnginePhysicModelJoint* jointForEntry(int64_t index) const;

protected:
    // Part slots of a subclass; declared in its constructor.
    void declarePart(const std::string& name, Ref<GameEnginePhysicModelBody>* slot);
    void declarePart(const std::string& name, Ref<GameEnginePhysicModelFixture>* slot);
    void declarePart(const std::string& name, Ref<GameEnginePhysicModelJoint>* slot);

private:
    // What an image entry says, read once.
    struct ImageDefinition {
        int64_t body = 0;
        std::string frame, key;
        b2Vec2 center{0, 0};
        float angle = 0, opacity = 1, order = 0;
        bool bad = false;
    };
    static void readImage(const Value& entry, ImageDefinition& out);
    void attachImage(const ImageDefinition& image, GameEnginePhysicModelBody* body);
    // The file's body and image entries read once, when the file is taken
    // (a body entry that is no dictionary has none); joints read their
    // entries at each build.
    void readEntries();
    std::vector<std::optional<GameEnginePhysicModelBody::Definition>> _bodyEntries;
    std::vector<ImageDefinition> _imageEntries;

    struct Slot {
        Ref<GameEnginePhysicModelBody>* body = nullptr;
        Ref<GameEnginePhysicModelFixture>* fixture = nullptr;
        Ref<GameEnginePhysicModelJoint>* joint = nullptr;
    };
    void clearSlots();

    Value _data;
    std::vector<Ref<GameEnginePhysicModelBody>> _bodies;
    std::vector<Ref<GameEnginePhysicModelJoint>> _joints;
    std::vector<GameEnginePhysicModelBody*> _entryBodies;
    std::vector<GameEnginePhysicModelJoint*> _entryJoints;
    std::map<std::string, Slot> _slots;
    WeakRef<GameEnginePhysicWorld> _world;
    bool _isParsed = false;
};
