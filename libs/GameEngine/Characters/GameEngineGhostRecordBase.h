#pragma once
// The 24 bytes at the start of every ghost record (little-endian, records
// 8-byte aligned in the buffer).

#include <cstdint>

struct GameEngineGhostRecordBase {
    int32_t type;         // 0 animation update, 1 animation change, 2 sprite update
    uint32_t identifier;  // the recorded object
    int32_t sendCount;    // set when sent to the live-race peer
    int32_t gameId;       // live-race game number, set when sent
    int32_t length;       // the whole record in bytes, a multiple of 8
    int32_t tick;         // the recorder's tick when the record was made
};
static_assert(sizeof(GameEngineGhostRecordBase) == 24);
