#pragma once
// The game's engine object: starts the game's scene and answers the back key.

#include "GameEngineBase.h"

class GameEngine : public GameEngineBase {
public:
    // Shows "ScGame" through the splash.
    void runGame() override;
    // The main menu's answer when the game scene has one, else NO.
    bool onBackKey() override;
    // Hooks of the coin shop and missions; the game has neither.
    void registerCoinShopItems() {}
    void initMissions() {}
};
