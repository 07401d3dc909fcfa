#pragma once
// The more-games entries. Not loaded yet: the manager exists and holds none.

#include "Ref.h"

class GameEngineMoreGamesManager : public Object {
public:
    static GameEngineMoreGamesManager* Instance();
};
