#pragma once
// One character animation file: the tree of components, the frame time and
// the length. Loading checks the file: a frame time of 0 or less makes the
// animation invalid, component nesting is capped, and keyframe indices
// outside 0-99 are skipped with a log line.

#include <string>
#include <vector>

#include "FileIO.h"
#include "GameEngineAnimatedCharacterComponent.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "Value.h"

class GameEngineAnimatedCharacter;

class GameEngineAnimatedCharacterAnimation : public Object {
public:
    static constexpr int kMaxNesting = 64;
    static constexpr size_t kMaxComponents = 4096;

    static Ref<GameEngineAnimatedCharacterAnimation> animationWithName(const std::string& name,
                                                                       GameEngineAnimatedCharacter* character);
    // The same from a file's bytes (the name is for messages).
    static Ref<GameEngineAnimatedCharacterAnimation> animationWithData(const Bytes& bytes, const std::string& name,
                                                                       GameEngineAnimatedCharacter* character);
    ~GameEngineAnimatedCharacterAnimation() override;

    bool parseComponent(const Value& dict, GameEngineAnimatedCharacterComponent* parent, int depth = 0);
    GameEngineAnimatedCharacterComponent* findComponentByName(const std::string& name) const;
    // The world position of that component's anchor; (0, 0) without one.
    CGPoint getScreenPositionOfComponentWithName(const std::string& name) const;
    void activate();
    void deactivate();
    void updateAllComponents();
    void updateMapping();
    // The physics switch of the whole tree (the character sets sprites-only
    // mode or not first).
    void toPhysic();
    void removePhysicObjects();

    const std::vector<Ref<GameEngineAnimatedCharacterComponent>>& components() const { return _components; }
    int frameTime() const { return _frameTime; }
    double maxAnimationTime() const { return _maxAnimationTime; }
    int internalMaxAnimationTime() const { return _internalMaxAnimationTime; }
    const std::string& name() const { return _name; }
    GameEngineAnimatedCharacterComponent* root() const { return _root.get(); }
    GameEngineAnimatedCharacter* character() const { return _character; }
    // The shape definitions of parts of physics type 3, or null.
    GameEnginePhysicShapeDefinitionStorage* physicShapeDefintionStorage() const {
        return _physicShapeDefintionStorage.get();
    }

private:
    bool initWithRoot(const Value& root);

    std::vector<Ref<GameEngineAnimatedCharacterComponent>> _components;
    int _frameTime = 0;
    double _maxAnimationTime = 0;
    int _internalMaxAnimationTime = 0;
    std::string _name;
    Ref<GameEngineAnimatedCharacterComponent> _root;
    GameEngineAnimatedCharacter* _character = nullptr;
    Ref<GameEnginePhysicShapeDefinitionStorage> _physicShapeDefintionStorage;
};
