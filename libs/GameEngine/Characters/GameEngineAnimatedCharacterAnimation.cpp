/*
 * Loads a character animation from a named resource or from raw bytes and builds its tree of
 * components. initWithRoot reads the length and frame time in milliseconds and, when the file
 * names one, a physics shape definition storage. parseComponent then walks nested "component"
 * dictionaries into child nodes whose root is the tree's top. _components holds every built
 * component with each parent ahead of its children, and the activation, update, mapping and
 * physics calls pass through that list. activate hangs the root on the character and deactivate
 * takes it off again.
 */
#include "GameEngineAnimatedCharacterAnimation.h"

#include "CCFileUtils.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineDataFile.h"
#include "Log.h"

// Looks the name up as a resource of type "character"; an empty path or a failed read logs and
// yields null, otherwise the bytes go on to animationWithData.
Ref<GameEngineAnimatedCharacterAnimation> GameEngineAnimatedCharacterAnimation::animationWithName(
    const std::string& name, GameEngineAnimatedCharacter* character) {
    const std::string path = CCFileUtils::sharedFileUtils()->pathForResource(name, "character", "");
    std::optional<Bytes> bytes = path.empty() ? std::nullopt : readFileBytes(path, nullptr, size_t(16) << 20);
    if (!bytes) {
        VMLog("Could not load animation with name: %s", name.c_str());
        return {};
    }
    return animationWithData(*bytes, name, character);
}

Ref<GameEngineAnimatedCharacterAnimation> GameEngineAnimatedCharacterAnimation::animationWithData(
    const Bytes& bytes, const std::string& name, GameEngineAnimatedCharacter* character) {
    // The character and name are set before parsing because each component reads the character's
    // sprite sheet and mapping while it loads.
    auto a = makeRef<GameEngineAnimatedCharacterAnimation>();
    a->_character = character;
    a->_name = name;
    // The bytes must unpack as a Character data file whose root is a dictionary, or the animation
    // is null.
    std::optional<Value> root = GameEngineDataFile::unpack(bytes, DataFileType::Character);
    if (!root || !root->isDictionary() || !a->initWithRoot(*root)) {
        VMLog("GameEngineAnimationCharacterAnimation: Invalid animation '%s'", name.c_str());
        return {};
    }
    return a;
}

// Each component is detached from its parent and cleaned up, so no part of this tree stays on the
// character once the animation goes.
GameEngineAnimatedCharacterAnimation::~GameEngineAnimatedCharacterAnimation() {
    for (const auto& c : _components) c->removeFromParentAndCleanup(true);
    _components.clear();
}

bool GameEngineAnimatedCharacterAnimation::initWithRoot(const Value& root) {
    // AnimationTime is clamped to 0..INT32_MAX so it fits an int; 2500 gives a length of 2.5
    // seconds.
    _internalMaxAnimationTime = int(std::clamp<int64_t>(root["AnimationTime"].intValue(), 0, INT32_MAX));
    _maxAnimationTime = _internalMaxAnimationTime / 1000.0;
    const int64_t frameTime = root["FrameTime"].intValue();
    // A frame time of 0 or less would divide by zero in every selection.
    if (frameTime <= 0 || frameTime > INT32_MAX) return false;
    _frameTime = int(frameTime);
    // Only the last path component of the definition file is used: "shapes/hero.plist" loads
    // "hero.plist".
    const Value& shapes = root["physicShapeDefitionFile"];
    if (shapes.isString() && !shapes.asString().empty()) {
        const std::string& file = shapes.asString();
        const size_t slash = file.find_last_of('/');
        _physicShapeDefintionStorage =
            GameEnginePhysicShapeDefinitionStorage::definitionFromFile(slash == std::string::npos ? file : file.substr(slash + 1));
    }
    // A child that fails cuts the tree there; what was built stands.
    parseComponent(root, nullptr, 0);
    // The animation is valid only when a root was built; without a top-level "component"
    // dictionary, or when the root fails, the load fails.
    return _root != nullptr;
}

// Limits are checked before building: 64 levels of depth and 4096 components in all; either limit
// fails this call and, through the caller's early return, stops the rest of the parse.
bool GameEngineAnimatedCharacterAnimation::parseComponent(const Value& dict,
                                                          GameEngineAnimatedCharacterComponent* parent, int depth) {
    const Value& c = dict["component"];
    if (!c.isDictionary()) return false;
    if (depth >= kMaxNesting || _components.size() >= kMaxComponents) {
        VMLog("GameEngineAnimationCharacterAnimation: Components of '%s' nested too deep", _name.c_str());
        return false;
    }
    Ref<GameEngineAnimatedCharacterComponent> component =
        GameEngineAnimatedCharacterComponent::componentWithDict(c, parent, _character);
    if (!component) return false;
    // The first component built becomes the root; each later one joins its parent with the file's
    // zOrder.
    if (parent)
        parent->addChild(component.get(), c["zOrder"].intValue());
    else
        _root = component;
    _components.push_back(component);
    // A child that fails stops the whole parse: it and everything after it
    // in file order stay out of the tree.
    const Value& children = c["children"];
    if (children.isArray())
        for (const Value& child : children.asArray())
            if (!parseComponent(child, component.get(), depth + 1)) return false;
    return true;
}

// Linear search in parse order, so with duplicate names the one nearer the top of the file wins.
GameEngineAnimatedCharacterComponent* GameEngineAnimatedCharacterAnimation::findComponentByName(
    const std::string& name) const {
    for (const auto& c : _components)
        if (c->name() == name) return c.get();
    return nullptr;
}

CGPoint GameEngineAnimatedCharacterAnimation::getScreenPositionOfComponentWithName(const std::string& name) const {
    GameEngineAnimatedCharacterComponent* c = findComponentByName(name);
    return c ? c->convertToWorldSpaceAR(CGPoint{0, 0}) : CGPoint{0, 0};
}

// The root is added only when it has no parent, so a second activate does not add it twice.
void GameEngineAnimatedCharacterAnimation::activate() {
    for (const auto& c : _components) c->activate();
    if (_character && _root && !_root->parent()) _character->addChild(_root.get());
}

void GameEngineAnimatedCharacterAnimation::deactivate() {
    if (_root && _root->parent()) _root->removeFromParentAndCleanup(true);
}

void GameEngineAnimatedCharacterAnimation::updateAllComponents() {
    for (const auto& c : _components) c->updateComponent();
}

void GameEngineAnimatedCharacterAnimation::updateMapping() {
    for (const auto& c : _components) c->updateMapping();
}

// Every body is created before any joint, because physicJoint needs the parent's body; in
// sprites-only mode there are no bodies, so joints and registration are skipped.
void GameEngineAnimatedCharacterAnimation::toPhysic() {
    for (const auto& c : _components) c->physicCreate();
    if (!_character || !_character->switchToSpritesOnly()) {
        for (const auto& c : _components) c->physicJoint();
        for (const auto& c : _components) c->physicFinalize();
    }
}

void GameEngineAnimatedCharacterAnimation::removePhysicObjects() {
    for (const auto& c : _components) c->removePhysicObjects();
}
