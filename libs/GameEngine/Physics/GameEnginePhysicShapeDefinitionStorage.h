#pragma once
// The shape definitions of one file, one per image, cached by file name for
// the whole process. The files are plain property lists in the bundle.

#include <map>
#include <string>

#include "GameEnginePhysicShapeDefinition.h"
#include "Ref.h"

class GameEnginePhysicShapeDefinitionStorage : public Object {
public:
    // The cached storage of that name, or a new one (cached when it loaded).
    static Ref<GameEnginePhysicShapeDefinitionStorage> definitionFromFile(const std::string& fileName);
    // Loads the bundle resource (name with extension). An unreadable file
    // leaves the storage empty and uncached.
    explicit GameEnginePhysicShapeDefinitionStorage(const std::string& fileName);
    // Loads from a parsed file (tests, the fuzzer); nothing is cached.
    GameEnginePhysicShapeDefinitionStorage() = default;
    void loadFromValue(const Value& root);

    GameEnginePhysicShapeDefinition* getPhysicShapeDefinitionFor(const std::string& imageName) const;
    const std::map<std::string, Ref<GameEnginePhysicShapeDefinition>>& definitions() const { return _definitions; }
    bool loaded() const { return _loaded; }

    // Empties the process-wide cache.
    static void purgeCache();

private:
    std::map<std::string, Ref<GameEnginePhysicShapeDefinition>> _definitions;
    bool _loaded = false;
};
