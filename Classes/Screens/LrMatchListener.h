#pragma once
// A menu screen that listens to the live race: the main menu, the pack
// selection's lobby and the track selection. The match holds its listener
// by a plain pointer, so a screen that goes away takes itself off. When the
// match starts, the screen hides and the scene leaves menu mode for the race
// (a screen that starts otherwise overrides it).

#include "GameEngineMultiplayer.h"

class LrMatchListener : public GameEngineMultiplayerDelegate {
public:
    ~LrMatchListener() override;
    void multiplayerStartGame() override;
};
