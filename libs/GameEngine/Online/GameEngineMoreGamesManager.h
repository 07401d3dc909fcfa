#pragma once
// The list of the maker's other games: first the bundle's "moreGames.plist",
// then merged with the app configuration's "MoreGames"/"Nodes" at every
// configuration load. Entries are matched by "ID"; new configuration
// entries go in front; a matched entry has every field replaced. Entries
// without an id or a store link and entries that link to this game are
// skipped; an image name that is not a plain file name is dropped (logged),
// its entry kept without a preview.

#include <string>
#include <vector>

#include "GameEngineAppConfig.h"
#include "GameEngineMoreGamesNode.h"
#include "Ref.h"

class GameEngineMoreGamesManager : public Object, public AppConfigurationObserver {
public:
    static GameEngineMoreGamesManager* Instance();
    GameEngineMoreGamesManager();

    void download();
    void appConfigurationChanged() override;
    // Merges entry dictionaries; offline for the bundle's list.
    void updateNodesFrom(const Value* nodes, bool offline);
    GameEngineMoreGamesNode* getNodeWithID(const std::string& appID) const;

    const std::vector<Ref<GameEngineMoreGamesNode>>& gameNodes() const { return _gameNodes; }
    void setGameNodes(std::vector<Ref<GameEngineMoreGamesNode>> nodes) { _gameNodes = std::move(nodes); }

private:
    std::vector<Ref<GameEngineMoreGamesNode>> _gameNodes;
};
