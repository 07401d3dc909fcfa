#pragma once
// The level-node classes a level may name, and the typed parameters of each.
// Only classes registered here are made from a level's "Type" or
// "className" (any other registered class of the program is refused), and a
// node's "Keys" may set only the parameters its class declares. The engine's
// five kinds register themselves; the game registers its level objects.

#include <functional>
#include <string>
#include <vector>

#include "GameEngineLandscapeParameters.h"
#include "Ref.h"
#include "Value.h"

class GameEngineLandscape;
class GameEngineLandscapeNode;

class GameEngineLandscapeClasses {
public:
    using Factory = std::function<Ref<GameEngineLandscapeNode>(const Value& dict, GameEngineLandscape* landscape)>;

    // The node dictionary keys a kind reads besides its "Keys".
    enum class Kind { Shape, Sprite, Label, Object, Camera };

    struct Info {
        std::string name;
        Kind kind;
        Factory factory;
        const LandscapeParameterTable* parameters;
    };

    static void registerNodeClass(Info info);
    // The class registered under the name, or null.
    static const Info* find(const std::string& name);
    static std::vector<std::string> names();
    // The class a "Type" stands for, or "" for a type outside the table.
    static std::string classForType(const std::string& type);
    // The "Type" whose keys a kind reads.
    static const char* typeForKind(Kind kind);

    // The parameters a level's root "Keys" may set on the landscape, as the
    // level compiler checks them: the engine landscape's own unless the game
    // names its landscape class's table (which adds to the engine's).
    static void setLevelParameters(const LandscapeParameterTable* table);
    static const LandscapeParameterTable& levelParameters();
};
