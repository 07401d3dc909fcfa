/*
 * Keeps the list of other games. The constructor loads the bundled list. Instance, on the call
 * that first creates the object, registers it for configuration changes, so each configuration
 * load merges that configuration's entries. Both sources go through updateNodesFrom, which matches
 * entries by id.
 */
#include "GameEngineMoreGamesManager.h"

#include "AppPaths.h"
#include "EngineSingleton.h"
#include "FileIO.h"
#include "GameEngineSettings.h"
#include "Log.h"
#include "PropertyList.h"

// existing() is read before instance() so that download runs only for the call that created the
// object.
GameEngineMoreGamesManager* GameEngineMoreGamesManager::Instance() {
    bool fresh = !EngineSingleton<GameEngineMoreGamesManager>::existing();
    GameEngineMoreGamesManager* manager = EngineSingleton<GameEngineMoreGamesManager>::instance("GameEngineMoreGamesManager");
    if (fresh) manager->download();
    return manager;
}

// A missing or unreadable bundled file leaves the list empty.
GameEngineMoreGamesManager::GameEngineMoreGamesManager() {
    std::string path = AppPaths::bundlePath("moreGames.plist");
    if (!fileExists(path)) return;
    std::optional<Value> root = PropertyList::readFile(path);
    if (root && root->isDictionary()) updateNodesFrom(root->find("Nodes"), true);
}

void GameEngineMoreGamesManager::download() { GameEngineAppConfig::Instance()->registerObserver(this); }

void GameEngineMoreGamesManager::appConfigurationChanged() {
    VMLog("GameEngineMoreGames: will download list of more games nodes...");
    const Value* config = GameEngineAppConfig::Instance()->appConfig();
    // With no configuration loaded yet nothing changes; a configuration without a node array is
    // ignored by updateNodesFrom.
    if (!config) return;
    updateNodesFrom((*config)["MoreGames"].find("Nodes"), false);
}

GameEngineMoreGamesNode* GameEngineMoreGamesManager::getNodeWithID(const std::string& appID) const {
    for (const auto& node : _gameNodes)
        if (node->appID == appID) return node.get();
    return nullptr;
}

// Skips entries that are not dictionaries, entries whose ID is not a string, and entries whose
// store link is missing, is not a string or contains this game's store id as text.
void GameEngineMoreGamesManager::updateNodesFrom(const Value* nodes, bool offline) {
    if (!nodes || !nodes->isArray()) return;
    const std::string ownId = std::to_string(kAppStoreId);
    for (const Value& entry : nodes->asArray()) {
        if (!entry.isDictionary()) continue;
        const Value* id = entry.find("ID");
        if (!id || !id->isString()) continue;
        const Value* link = entry.find("iTunesPath");
        if (!link || !link->isString() || link->asString().find(ownId) != std::string::npos) continue;
        // Image names become file names in the documents folder: a name
        // that is not a plain file name is not taken (the node clears it),
        // so the entry is listed without a preview.
        for (const char* key : {"imageSD", "imageHD"}) {
            const Value* image = entry.find(key);
            if (image && (!image->isString() || !GameEngineMoreGamesNode::isSafeImageName(image->asString())))
                VMLog("GameEngineMoreGames: no preview for '%s': unusable %s", id->asString().c_str(), key);
        }
        // A matched entry is updated in place and keeps its position. New bundled entries are
        // appended in file order. New configuration entries each go in front, so [X] plus new A
        // then B becomes [B, A, X].
        GameEngineMoreGamesNode* node = getNodeWithID(id->asString());
        if (!node) {
            Ref<GameEngineMoreGamesNode> fresh = makeRef<GameEngineMoreGamesNode>();
            node = fresh.get();
            if (offline)
                _gameNodes.push_back(fresh);
            else
                _gameNodes.insert(_gameNodes.begin(), fresh);
        }
        VMLog("GameEngineMoreGames: set entry for '%s' -> '%s'", id->asString().c_str(), link->asString().c_str());
        node->setFromEntry(entry);
        // Set after setFromEntry, which would otherwise overwrite it from the entry, so every
        // bundled entry ends up with downloadDisabled set.
        if (offline) node->downloadDisabled = true;
    }
}
