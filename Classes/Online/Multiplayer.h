#pragma once
// The game's side of the live race. No screen opens a match, so it is never
// connected.

#include "GameEngineMultiplayer.h"

class Multiplayer : public GameEngineMultiplayer {
public:
    // The shared instance, made on first use.
    static Multiplayer* Instance();
};
