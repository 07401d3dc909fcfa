#pragma once
// One row of a leaderboard table: the player's rank, name and formatted
// score, and whether the row is the local player (type 0) or another one.

#include <cstdint>
#include <string>

#include "Ref.h"

class GameEngineGameCenterLeaderboardTableEntry : public Object {
public:
    int32_t rank() const { return _rank; }
    void setRank(int32_t rank) { _rank = rank; }
    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& formattedValue() const { return _formattedValue; }
    void setFormattedValue(const std::string& value) { _formattedValue = value; }
    // 0 the local player, 1 a friend, 2 anybody else.
    int32_t type() const { return _type; }
    void setType(int32_t type) { _type = type; }

private:
    int32_t _rank = 0;
    std::string _name;
    std::string _formattedValue;
    int32_t _type = 2;
};
