#pragma once
// The game's more-games screen, shown from the main menu: the engine's list.

#include "GameEngineMenuMoreGamesLayer.h"

class LrMoreGames : public GameEngineMenuMoreGamesLayer {
public:
    void initLayer() override;
};
