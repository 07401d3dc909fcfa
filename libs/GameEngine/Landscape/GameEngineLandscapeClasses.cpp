/*
 * Keeps one process-wide registry that maps a class name to its kind, factory and parameter table.
 * It starts with the engine's five built-in classes, and registerNodeClass adds more. find and
 * names read the registry; classForType turns a level's "Type" string into a class name, and
 * typeForKind maps a kind back to its type string. The registry also holds an optional level
 * parameter table; when that table is unset, levelParameters falls back to the landscape's own.
 */
#include "GameEngineLandscapeClasses.h"

#include <map>

#include "GameEngineLandscape.h"
#include "GameEngineLandscapeCamera.h"
#include "GameEngineLandscapeGameObject.h"
#include "GameEngineLandscapeLabel.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeSprite.h"

namespace {

// Constructed on the first call to registry(), so the built-in classes are present before any
// lookup or registration.
struct Registry {
    std::map<std::string, GameEngineLandscapeClasses::Info> classes;
    const LandscapeParameterTable* levelParameters = nullptr;

    Registry() {
        using K = GameEngineLandscapeClasses::Kind;
        add({"GameEngineLandscapeShapeBezier", K::Shape, &GameEngineLandscapeShapeBezier::nodeWithDict,
             &GameEngineLandscapeShapeBezier::shapeParameters()});
        add({"GameEngineLandscapeSprite", K::Sprite, &GameEngineLandscapeSprite::nodeWithDict,
             &GameEngineLandscapeSprite::spriteParameters()});
        add({"GameEngineLandscapeGameObject", K::Object, &GameEngineLandscapeGameObject::nodeWithDict,
             &GameEngineLandscapeGameObject::objectParameters()});
        // The camera has no table of its own and shares the object node's table.
        add({"GameEngineLandscapeCamera", K::Camera, &GameEngineLandscapeCamera::nodeWithDict,
             &GameEngineLandscapeGameObject::objectParameters()});
        add({"GameEngineLandscapeLabel", K::Label, &GameEngineLandscapeLabel::nodeWithDict,
             &GameEngineLandscapeLabel::labelParameters()});
    }
    // A later registration under an existing name replaces the earlier entry. The name is copied
    // out before info is moved from.
    void add(GameEngineLandscapeClasses::Info info) {
        std::string name = info.name;
        classes[name] = std::move(info);
    }
};

Registry& registry() {
    // A function-local static is built on first use, so registrations from other files do not
    // depend on static initialisation order.
    static Registry r;
    return r;
}

}  // namespace

void GameEngineLandscapeClasses::registerNodeClass(Info info) { registry().add(std::move(info)); }

const GameEngineLandscapeClasses::Info* GameEngineLandscapeClasses::find(const std::string& name) {
    auto& classes = registry().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

std::vector<std::string> GameEngineLandscapeClasses::names() {
    std::vector<std::string> out;
    // Iterating a std::map yields the names in sorted order.
    for (const auto& [name, info] : registry().classes) out.push_back(name);
    return out;
}

std::string GameEngineLandscapeClasses::classForType(const std::string& type) {
    static const std::map<std::string, std::string> table{
        {"LandscapeNodeBezierCurve", "GameEngineLandscapeShapeBezier"},
        {"LandscapeNodeImage", "GameEngineLandscapeSprite"},
        {"LandscapeNodeObject", "GameEngineLandscapeGameObject"},
        {"LandscapeNodeCamera", "GameEngineLandscapeCamera"},
        {"LandscapeNodeText", "GameEngineLandscapeLabel"},
    };
    auto it = table.find(type);
    return it == table.end() ? std::string() : it->second;
}

const char* GameEngineLandscapeClasses::typeForKind(Kind kind) {
    switch (kind) {
        case Kind::Shape: return "LandscapeNodeBezierCurve";
        case Kind::Sprite: return "LandscapeNodeImage";
        case Kind::Label: return "LandscapeNodeText";
        case Kind::Object: return "LandscapeNodeObject";
        case Kind::Camera: return "LandscapeNodeCamera";
    }
    // Reached only for a value outside the enum's five cases.
    return "";
}

void GameEngineLandscapeClasses::setLevelParameters(const LandscapeParameterTable* table) {
    registry().levelParameters = table;
}

const LandscapeParameterTable& GameEngineLandscapeClasses::levelParameters() {
    const LandscapeParameterTable* t = registry().levelParameters;
    // With no table set, or after null is set, the landscape's own parameters apply.
    return t ? *t : GameEngineLandscape::landscapeParameters();
}
