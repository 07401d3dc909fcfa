#pragma once
// The live-race service. No screen ever opens a match, so this stand-in is
// never connected: the race asks it each run and each call is logged where
// it would act on a match.

#include <string>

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

    // --- What the summary's live-race page reads of a match (least forms;
    // never connected here). ---
    // The opponent's finish report ("FinishReason", "FinishTime"), or null.
    virtual const Value* gameFinishDict() const { return nullptr; }
    // The running match's id.
    virtual int32_t gameId() const { return 0; }
    // The opponent's name shortened for the labels.
    virtual std::string peerNameShort() const { return {}; }

private:
    GameEngineMultiplayerDelegate* _delegate = nullptr;
    bool _isClient = false;
    bool _isServer = false;
};
