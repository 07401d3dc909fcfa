// The live race's ghost records: packet 10007 out and in.
#include <atomic>
#include <cstddef>
#include <cstring>

#include "EngineSingleton.h"
#include "GameEngineGhostRecordValidator.h"
#include "GameEngineMultiplayer.h"
#include "Log.h"

namespace {
// Shared by every instance; the post-increment below gives each record the count before it, so the
// first record sent carries 0.
std::atomic<int32_t> g_ghostRecordsSent{0};
}

GameEngineMultiplayer* GameEngineMultiplayer::existingInstance() {
    return EngineSingleton<GameEngineMultiplayer>::existing();
}

int32_t GameEngineMultiplayer::ghostRecordsSent() { return g_ghostRecordsSent.load(); }

// Raising the id makes records stamped with the previous game fail the match in
// receiveGhostRecordPacket, where they are logged as old and dropped.
void GameEngineMultiplayer::startNewGame() {
    ++_gameId;
    if (_delegateGhostData) _delegateGhostData->newMultiplayerGameWithGameId(_gameId);
}

void GameEngineMultiplayer::sendGhostRecord(GameEngineGhostRecordBase* record) {
    if (!record || !isConnected()) return;
    // The count and game id are stamped before the length check, so a record turned away for its
    // length still uses up a count.
    record->sendCount = g_ghostRecordsSent++;
    record->gameId = _gameId;
    if (record->length < 0 || size_t(record->length) > kMaxGhostRecordPayload) return;
    // No transport carries a match in this build: nothing leaves the process.
}

void GameEngineMultiplayer::receiveGhostRecordPacket(const uint8_t* payload, size_t size) {
    std::string reason;
    const int32_t length = payload ? GameEngineGhostRecordValidator::validate(payload, size, &reason) : 0;
    // A packet passes only if the validator returns a nonzero length that equals the bytes
    // received and fits the maximum: a length of 40 for 48 bytes is dropped as differing.
    if (length == 0 || size_t(length) != size || size > kMaxGhostRecordPayload) {
        VMLog("GameEngineMultiplayer: dropped ghost record packet of %zu bytes: %s", size,
              length == 0 ? reason.c_str() : "length differs from the bytes received");
        return;
    }
    int32_t gameId;
    // Copied out by offset because the byte buffer need not be aligned for an int32_t.
    std::memcpy(&gameId, payload + offsetof(GameEngineGhostRecordBase, gameId), sizeof gameId);
    if (gameId != _gameId) {
        VMLog("old package");
        return;
    }
    if (_delegateGhostData) _delegateGhostData->receiveGhostData(payload, size);
}
