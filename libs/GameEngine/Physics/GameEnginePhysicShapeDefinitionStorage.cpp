/*
 * Loads property lists of shape definitions from the bundle and keeps one storage per file name
 * for the whole process. definitionFromFile returns the cached storage or builds one. The
 * constructor checks the name, reads at most 16 MiB and parses the file, and loadFromValue makes
 * one definition per "images" entry. Only storages that loaded are cached, so a failed file is
 * tried again on the next request. purgeCache, or the singleton reset registered on the cache's
 * first use, empties the cache.
 */
#include "GameEnginePhysicShapeDefinitionStorage.h"

#include "CCFileUtils.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace {
// Shape files hold a few hundred images at most.
constexpr size_t kMaxShapeFileBytes = size_t(16) << 20;

// The static flag's initialiser runs once, on the first call, so the reset is registered exactly
// once.
std::map<std::string, Ref<GameEnginePhysicShapeDefinitionStorage>>& cache() {
    static std::map<std::string, Ref<GameEnginePhysicShapeDefinitionStorage>> c;
    static bool registered = [] {
        Singletons::registerReset("GameEnginePhysicShapeDefinitionStorage", [] { cache().clear(); });
        return true;
    }();
    (void)registered;
    return c;
}

// A name from a level file names a bundle resource and nothing else.
bool isPlainResourceName(const std::string& name) {
    // Refuses empty names, names starting with '/' and any ".." part: "a/../b" fails, while
    // "a/b.plist" and "..x" pass.
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}
}  // namespace

Ref<GameEnginePhysicShapeDefinitionStorage> GameEnginePhysicShapeDefinitionStorage::definitionFromFile(
    const std::string& fileName) {
    auto& c = cache();
    // The key is the name exactly as given, so two spellings of one file load twice.
    if (auto it = c.find(fileName); it != c.end()) return it->second;
    auto storage = makeRef<GameEnginePhysicShapeDefinitionStorage>(fileName);
    if (storage->_loaded) c[fileName] = storage;
    return storage;
}

GameEnginePhysicShapeDefinitionStorage::GameEnginePhysicShapeDefinitionStorage(const std::string& fileName) {
    if (!isPlainResourceName(fileName)) {
        VMLog("GameEnginePhysicShapeDefinitionStorage: Refusing file name '%s'", fileName.c_str());
        return;
    }
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(fileName);
    std::string error;
    std::optional<Bytes> bytes;
    // An unresolved path leaves bytes empty, which takes the logged failure path below.
    if (!path.empty()) bytes = readFileBytes(path, &error, kMaxShapeFileBytes);
    std::optional<Value> root;
    if (bytes) root = PropertyList::parse(*bytes, &error);
    if (!root || !root->isDictionary()) {
        VMLog("GameEnginePhysicShapeDefinitionStorage: Unable to load shape definitions from '%s'", fileName.c_str());
        return;
    }
    loadFromValue(*root);
}

void GameEnginePhysicShapeDefinitionStorage::loadFromValue(const Value& root) {
    const Value& images = root["images"];
    for (size_t i = 0; images.isArray() && i < images.size(); ++i) {
        const Value& entry = images[i];
        // Entries without a string "image" are skipped, and a later entry with the same image name
        // replaces the earlier one.
        if (!entry.isDictionary() || !entry["image"].isString()) continue;
        auto def = makeRef<GameEnginePhysicShapeDefinition>();
        def->setName(entry["image"].asString());
        def->setDict(entry);
        def->parse();
        _definitions[def->name()] = def;
    }
    // Any dictionary root counts as loaded, even one with no "images" array.
    _loaded = true;
}

GameEnginePhysicShapeDefinition* GameEnginePhysicShapeDefinitionStorage::getPhysicShapeDefinitionFor(
    const std::string& imageName) const {
    auto it = _definitions.find(imageName);
    return it == _definitions.end() ? nullptr : it->second.get();
}

void GameEnginePhysicShapeDefinitionStorage::purgeCache() { cache().clear(); }
