#pragma once
// The reward-service wrapper; the game offers no rewards through it.

#include <cstdint>
#include <string>

#include "Ref.h"

class GameEngineKiip : public Object {
public:
    static GameEngineKiip* Instance();
    void updateScore(int64_t, const std::string&) {}
};
