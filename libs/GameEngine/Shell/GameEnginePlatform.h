#pragma once
// The platform description: this is the full game, never a lite edition.

#include "Ref.h"

class GameEnginePlatform : public Object {
public:
    static GameEnginePlatform* Instance();
    bool isLite() const { return false; }
};
