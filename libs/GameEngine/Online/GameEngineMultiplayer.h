#pragma once
// The live race between two players: matchmaking on the local network, a
// coin toss for the roles, the host's race configuration reaching the guest,
// the start synchronisation of every race, the ghost records while racing
// and each side's finish report. The game's subclass (Multiplayer) supplies
// the configuration and the finish data; the menus and the race layer react
// to the delegate's callbacks.
//
// Every packet from the peer is checked whole before it is read: a packet
// that breaks the format drops the peer with one log line and ends the
// match. Packet types it does not know are ignored.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CCScheduler.h"
#include "GameEngineGhostRecordBase.h"
#include "GameEngineMultiplayerDelegateGhostData.h"
#include "LanMatchLink.h"
#include "LocalGameService.h"
#include "Object.h"
#include "Ref.h"
#include "Value.h"

class GameEngineMessageView;

// What the menus and the race layer answer of a match; each callback does
// nothing unless overridden.
class GameEngineMultiplayerDelegate {
public:
    virtual ~GameEngineMultiplayerDelegate() = default;
    virtual void multiplayerConnecting() {}
    virtual void multiplayerConnected() {}
    virtual void multiplayerCancelled() {}
    virtual void multiplayerStartGame() {}
    virtual void multiplayerReStartGame() {}
    virtual void multiplayerDisconnected() {}
    virtual void multiplayerReceiveGameFinish(const Value* data) { (void)data; }
};

class GameEngineMultiplayer : public Object, public CCUpdatable, public LanMatchLink::Listener {
public:
    enum State { kStateIdle = 0, kStateMatchmaking = 1, kStateConnected = 4, kStateConfiguration = 5,
                 kStateStartSync = 6, kStatePlaying = 7 };
    enum PacketType {
        kPacketCointoss = 10000,
        kPacketConfiguration = 10001,
        kPacketConfigurationRequest = 10002,
        kPacketConfigurationReply = 10003,
        kPacketStartGame = 10004,
        kPacketSynchronizeGameStart = 10005,
        kPacketSynchronizeGameStartReply = 10006,
        kPacketGhostRecordType = 10007,
        kPacketGameFinished = 10008,
    };
    static constexpr int32_t kPacketGhostRecord = 10007;
    // Largest payload a packet carries.
    static constexpr size_t kMaxGhostRecordPayload = 1011;
    static constexpr double kCointossDelay = 0.033;
    static constexpr double kSynchronizeInterval = 0.1;
    static constexpr double kSynchronizeTolerance = 1e-6;

    GameEngineMultiplayer();
    ~GameEngineMultiplayer() override;

    // The object the game's subclass installed; asking before that is a
    // programming error.
    static GameEngineMultiplayer* Instance();
    // The shared object when there is one, else null.
    static GameEngineMultiplayer* existingInstance();
    // Makes `object` the shared one (the subclass's Instance does this).
    static void installInstance(const Ref<GameEngineMultiplayer>& object);
    // How the game makes its subclass when the shared object is first asked
    // for (the game registers it when it starts).
    static void setInstanceFactory(Ref<GameEngineMultiplayer> (*factory)());

    void reset();
    void close();
    // Starts matchmaking for the match name (the players that pair use the
    // same one); the delegate receives the callbacks. The game service's
    // pending invitation, when there is one, decides the match instead, and
    // its pending players to invite are invited to a match of their own;
    // both are cleared.
    void createMultiplayerGame(GameEngineMultiplayerDelegate* delegate, const std::string& matchName = "Velmoratrix");
    void synchronizeGameConfiguration();
    bool synchronizeGameStart(double dt);
    void sendGhostRecord(GameEngineGhostRecordBase* record);
    void sendGameFinished();
    bool handleMessageCancel() const { return _messageShown && _messageViewIsModal; }
    void showMessage(const std::string& text, bool modal);
    void hideMessage();
    void invalidateMatch();
    // Sends one packet; a payload over 1011 bytes is not sent.
    void sendPacket(int32_t type, const void* data, size_t length, bool reliable);
    void matchEnded();

    // Hooks of the game's subclass.
    virtual void getMatchConfigurationData(Value& dict) { (void)dict; }
    virtual void setMatchConfigurationData(const Value& dict, Value* reply) { (void)dict, (void)reply; }
    virtual void getGameFinishData(Value& dict) { (void)dict; }

    // One packet from the peer, checked before anything reads it.
    void receivePacket(const uint8_t* data, size_t size);
    // The match found with the peer (its name and, when its hello gave one,
    // its player id); the players are looked up and the coin toss follows.
    void matchFound(const std::string& peerName, const std::string& peerPlayerID = std::string());
    // The match's players: `playersDict`, the peer's name and short name;
    // then the match starts: the coin toss goes out 0.033 s later (`cointoss`).
    void lookupPlayers();
    void matchStarted();
    void startCointoss();
    void cointoss();
    // A dictionary payload as a flat binary property list, or nothing.
    static std::optional<Value> dictFromData(const void* data, size_t length);
    // A packet 10007's payload: an unsound record drops the peer; one of
    // another game logs "old package"; any other goes to the ghost delegate.
    void receiveGhostRecordPacket(const uint8_t* payload, size_t size);

    // Per frame: polls the link and runs the coin-toss timer.
    void update(double dt) override;

    int multiplayerState() const { return _state; }
    void setDelegate(GameEngineMultiplayerDelegate* delegate) { _delegate = delegate; }
    GameEngineMultiplayerDelegate* delegate() const { return _delegate; }
    void setDelegateGhostData(GameEngineMultiplayerDelegateGhostData* d) { _delegateGhostData = d; }
    GameEngineMultiplayerDelegateGhostData* delegateGhostData() const { return _delegateGhostData; }
    bool isConnected() const { return _isConnected; }
    bool isClient() const { return _isClient; }
    bool isServer() const { return _isServer; }
    bool versionMismatch() const { return _versionMismatch; }
    void setVersionMismatch(bool v) { _versionMismatch = v; }
    int32_t gameId() const { return _gameId; }
    int32_t gameIdPeer() const { return _gameIdPeer; }
    uint32_t uniqueID() const { return _uniqueID; }
    void setUniqueID(uint32_t id) { _uniqueID = id; }
    int32_t packetNumber() const { return _packetNumber; }
    // The match's other players by player id (a peer that gave no id is
    // not listed).
    using PlayersDict = std::map<std::string, LocalGamePlayer>;
    const PlayersDict& playersDict() const { return _playersDict; }
    void setPlayersDict(PlayersDict players) { _playersDict = std::move(players); }
    const std::string& peerName() const { return _peerName; }
    std::string peerNameShort() const { return _peerNameShort; }
    // The opponent's finish report ("FinishReason", "FinishTime"), or null.
    const Value* gameFinishDict() const { return _gameFinishDict.isNull() ? nullptr : &_gameFinishDict; }
    const Value& matchConfigurationDict() const { return _matchConfigurationDict; }
    void setMatchConfigurationDict(const Value& dict) { _matchConfigurationDict = dict; }
    GameEngineMessageView* messageView() const { return _messageView.get(); }
    LanMatchLink* link() { return _link.get(); }
    // A new game: the id grows by one and the ghost-data delegate is told.
    void startNewGame();
    // Ghost records sent by this process.
    static int32_t ghostRecordsSent();

protected:
    // Where packets go; the local-network link unless a test replaces it.
    virtual bool transportSend(const uint8_t* packet, size_t size, bool reliable);
    // Ends the transport after a fault in the peer's bytes (logged once).
    virtual void transportFault(const std::string& why);
    virtual void transportDisconnect();
    // Puts the match in a state at once (tests and fuzzing).
    void forceState(int state) {
        _state = state;
        _isConnected = state >= kStateConnected;
        _gameIdPeer = state == kStatePlaying ? _gameId : _gameIdPeer;
    }

    // The link's events.
    void lanConnected(const std::string& peerName) override;
    void lanPacket(const uint8_t* packet, size_t size) override;
    void lanEnded() override;

private:
    void handlePacket(const LanWire::Packet& packet);
    void sendDictionary(int32_t type, const Value& dict, const char* what);
    void sendConfigurationPacket();
    void sendConfigurationRequestPacket();
    void configurationReceived(const Value& dict);
    void drawUniqueID();

    int _state = kStateIdle;
    GameEngineMultiplayerDelegate* _delegate = nullptr;
    GameEngineMultiplayerDelegateGhostData* _delegateGhostData = nullptr;
    std::unique_ptr<LanMatchLink> _link;
    bool _scheduled = false;
    // The peer as the match knows it, until its players are looked up.
    LocalGamePlayer _matchPeer;
    PlayersDict _playersDict;
    std::string _peerName, _peerNameShort;
    uint32_t _uniqueID = 0, _peerUniqueID = 0;
    int32_t _packetNumber = 0;
    bool _isConnected = false, _isClient = false, _isServer = false;
    uint32_t _configurationRequestToken = 0;
    bool _versionMismatch = false;
    int32_t _gameId = 0, _gameIdPeer = -1;
    double _nextSynchronizeGameStartSendTime = 0;
    bool _peerStartedNewGame = false, _peerSynchronized = false;
    Ref<GameEngineMessageView> _messageView;
    bool _messageViewIsModal = false;
    // A message is up (its view exists only on a running scene).
    bool _messageShown = false;
    Value _gameFinishDict, _matchConfigurationDict;
    double _cointossIn = -1;
    uint8_t _packet[LanWire::kPacketHeader + LanWire::kMaxPacketPayload];
};
