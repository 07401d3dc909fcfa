#pragma once
// The reward-service wrapper; the game offers no rewards through it.

#include "Ref.h"

class GameEngineKiip : public Object {
public:
    static GameEngineKiip* Instance();
};
