#pragma once
// What receives the live-race peer's ghost records: each record as the bytes
// that came (valid only during the call), and the id of each new game.

#include <cstddef>
#include <cstdint>

class GameEngineMultiplayerDelegateGhostData {
public:
    virtual ~GameEngineMultiplayerDelegateGhostData() = default;
    virtual void receiveGhostData(const void* record, size_t bytes) = 0;
    virtual void newMultiplayerGameWithGameId(int32_t gameId) = 0;
};
