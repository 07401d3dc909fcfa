#pragma once
// The live-race service. No screen ever opens a match, so this stand-in is
// never connected: the race asks it each run and each call is logged where
// it would act on a match.

#include <string>

#include "GameEngineGhostRecordBase.h"
#include "GameEngineMultiplayerDelegateGhostData.h"
#include "Object.h"
#include "Value.h"

// What the race layer answers of a match.
class GameEngineMultiplayerDelegate {
public:
    virtual ~GameEngineMultiplayerDelegate() = default;
    virtual void multiplayerDisconnected() = 0;
    virtual void multiplayerReceiveGameFinish(const Value* data) = 0;
};

class GameEngineMultiplayer : public Object {
public:
    static GameEngineMultiplayer* Instance();

    // A match is connected; always NO here.
    virtual bool isConnected() const { return false; }
    void setDelegate(GameEngineMultiplayerDelegate* delegate) { _delegate = delegate; }
    GameEngineMultiplayerDelegate* delegate() const { return _delegate; }
    // The start handshake of a live race: YES once the peer confirmed; with
    // no match there is nothing to wait for.
    virtual bool synchronizeGameStart(double dt);
    // Ends the match and clears the delegate.
    virtual void close();
    // Tells the peer that the local race finished; nothing without a match.
    virtual void sendGameFinished();

    bool isClient() const { return _isClient; }
    bool isServer() const { return _isServer; }

    // --- ghost records of the live race (packet 10007)
    static constexpr int32_t kPacketGhostRecord = 10007;
    // Largest ghost record a packet carries.
    static constexpr size_t kMaxGhostRecordPayload = 1011;
    // The shared object when it has been made, else null.
    static GameEngineMultiplayer* existingInstance();
    // Receives the peer's ghost records and the new game ids (not owned: a
    // ghost clears itself when it is reset or let go).
    void setDelegateGhostData(GameEngineMultiplayerDelegateGhostData* d) { _delegateGhostData = d; }
    GameEngineMultiplayerDelegateGhostData* delegateGhostData() const { return _delegateGhostData; }
    int32_t gameId() const { return _gameId; }
    // A new game: the id grows by one and the ghost-data delegate is told.
    void startNewGame();
    // Stamps the record with the running count of ghost records sent and
    // the game id and sends its `length` bytes, unreliably; a record above
    // kMaxGhostRecordPayload bytes, or one without a match, is not sent.
    virtual void sendGhostRecord(GameEngineGhostRecordBase* record);
    // A packet 10007 from the peer: a record whose length is not the bytes
    // received or that is otherwise unsound is dropped with a log line; one
    // of another game logs "old package" and is dropped; any other goes to
    // the ghost-data delegate.
    void receiveGhostRecordPacket(const uint8_t* payload, size_t size);
    // Ghost records sent by this process.
    static int32_t ghostRecordsSent();

    // --- What the summary's live-race page reads of a match (least forms;
    // never connected here). ---
    // The opponent's finish report ("FinishReason", "FinishTime"), or null.
    virtual const Value* gameFinishDict() const { return nullptr; }
    // The opponent's name shortened for the labels.
    virtual std::string peerNameShort() const { return {}; }

private:
    GameEngineMultiplayerDelegateGhostData* _delegateGhostData = nullptr;
    int32_t _gameId = 0;
    GameEngineMultiplayerDelegate* _delegate = nullptr;
    bool _isClient = false;
    bool _isServer = false;
};
