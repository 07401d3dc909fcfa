/*
 * Runs one two-player match over the local-network link: matchmaking, a coin toss that picks host
 * and guest, the host's configuration handshake, start synchronisation for each race, ghost
 * records and finish reports. Outgoing data goes through sendPacket, which frames it with a packet
 * number, a type and a length. Incoming bytes go from lanPacket to receivePacket to handlePacket,
 * and handlePacket accepts each type only in certain states. The shared object lives in one slot,
 * filled by the game's factory or by installInstance. update must be scheduled
 * (createMultiplayerGame does this) so that the link is polled and the coin toss fires.
 */
#include "GameEngineMultiplayer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "Assert.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "GameEngineGameCenter.h"
#include "GameEngineGhostRecordValidator.h"
#include "GameEngineMessageView.h"
#include "GameEngineMisc.h"
#include "LanBinaryPlist.h"
#include "GameEngineNotificationCenter.h"
#include "LocalGameService.h"
#include "LocalMatchmaker.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace {

// Counts ghost records for the whole process, across instances; the atomic post-increment in
// sendGhostRecord gives each record its own number.
std::atomic<int32_t> g_ghostRecordsSent{0};

// The one shared-object slot, created on first use. The first call also registers a reset hook
// that empties the slot, so resetting the singletons drops the object.
Ref<GameEngineMultiplayer>& sharedSlot() {
    static Ref<GameEngineMultiplayer> object;
    static bool registered = [] {
        Singletons::registerReset("GameEngineMultiplayer", [] { sharedSlot() = nullptr; });
        return true;
    }();
    (void)registered;
    return object;
}

// Writes v least significant byte first, the order the coin-toss reader in handlePacket assumes:
// 0x01020304 becomes 04 03 02 01.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Clears the top bit so the token stays non-negative when stored as a signed integer in the
// configuration dictionary.
uint32_t randomToken() { return uint32_t(random()) & 0x7FFFFFFFu; }

// Wall-clock seconds since the Unix epoch, microseconds included, sent as "Time" in the sync
// packets.
double unixNow() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) * 1e-6;
}

}  // namespace

GameEngineMultiplayer::GameEngineMultiplayer() { drawUniqueID(); }

// Undoes what createMultiplayerGame and showMessage set up: the scheduler entry (only if one was
// made) and the message view in the scene.
GameEngineMultiplayer::~GameEngineMultiplayer() {
    if (_scheduled) {
        if (CCDirector* director = CCDirector::sharedDirector())
            if (CCScheduler* s = director->scheduler()) s->unscheduleUpdateForTarget(this);
    }
    if (_messageView) _messageView->removeFromParentAndCleanup(true);
}

namespace {
// Set by the game; Instance calls it only while the slot is empty.
Ref<GameEngineMultiplayer> (*g_factory)() = nullptr;
}

void GameEngineMultiplayer::setInstanceFactory(Ref<GameEngineMultiplayer> (*factory)()) { g_factory = factory; }

// Makes the shared object through the factory on first request; with neither an installed object
// nor a factory, the assertion fails.
GameEngineMultiplayer* GameEngineMultiplayer::Instance() {
    if (!sharedSlot() && g_factory) sharedSlot() = g_factory();
    GameEngineMultiplayer* object = sharedSlot().get();
    VM_ASSERT(object, "GameEngineMultiplayer: Call derived class Instance first!");
    return object;
}

GameEngineMultiplayer* GameEngineMultiplayer::existingInstance() { return sharedSlot().get(); }

void GameEngineMultiplayer::installInstance(const Ref<GameEngineMultiplayer>& object) { sharedSlot() = object; }

int32_t GameEngineMultiplayer::ghostRecordsSent() { return g_ghostRecordsSent.load(); }

// Two random() values, the second shifted left by one, so the 32-bit result can also set the top
// bit, which a single random() value never does.
void GameEngineMultiplayer::drawUniqueID() {
    _uniqueID = uint32_t(random()) ^ (uint32_t(random()) << 1);
    // Test runs may fix this side's coin-toss number, so that a scripted
    // copy knows whether it hosts (the larger number hosts).
    if (const char* fixed = std::getenv("VELMORATRIX_LIVE_COINTOSS")) _uniqueID = uint32_t(std::strtoul(fixed, nullptr, 10));
}

// Returns every match field to its idle value and draws a fresh coin-toss number; _gameIdPeer -1
// means the peer's game id is not yet known. The transport is closed through invalidateMatch.
void GameEngineMultiplayer::reset() {
    _gameFinishDict = Value();
    _peerStartedNewGame = false;
    _gameId = 0;
    _gameIdPeer = -1;
    _packetNumber = 0;
    drawUniqueID();
    _isConnected = _isServer = _isClient = _versionMismatch = false;
    _cointossIn = -1;
    hideMessage();
    invalidateMatch();
    _state = kStateIdle;
}

// Ending first lets the delegate receive multiplayerDisconnected before it is dropped.
void GameEngineMultiplayer::close() {
    matchEnded();
    _delegate = nullptr;
}

void GameEngineMultiplayer::invalidateMatch() { transportDisconnect(); }

// Each call starts over from reset, so any running match is closed without a disconnect callback
// to the old delegate.
void GameEngineMultiplayer::createMultiplayerGame(GameEngineMultiplayerDelegate* delegate, const std::string& matchName) {
    reset();
    showMessage("Looking for other players...", true);
    _delegate = delegate;
    _state = kStateMatchmaking;
    // For the invitation the player accepted, else for two players, with
    // those the player chose to invite.
    GameEngineGameCenter* gameCenter = GameEngineGameCenter::Instance();
    LocalMatchmaker matchmaker;
    // An invitation that fails to set up the matchmaker falls back to the plain two-player
    // request.
    if (!gameCenter->pendingInvite() || !matchmaker.initWithInvite(*gameCenter->pendingInvite())) {
        LocalMatchRequest request;
        request.minPlayers = 2;
        request.maxPlayers = 2;
        if (gameCenter->pendingPlayersToInvite()) request.playersToInvite = *gameCenter->pendingPlayersToInvite();
        matchmaker.initWithMatchRequest(request, matchName);
    }
    // Cleared on either path, so a later call does not reuse the same invitation or invite list.
    gameCenter->clearInvites();
    if (matchmaker.invite())
        VMLog("GameEngineMultiplayer: joining the match of \"%s\" who invited us",
              LanWire::printable(matchmaker.invite()->inviterName).c_str());
    // The link is made once and reused across matches; reset only closes it.
    if (!_link) _link = std::make_unique<LanMatchLink>(this);
    const LocalGamePlayer& player = LocalGameService::Instance()->localPlayer();
    std::string name = player.displayName;
    if (name.empty()) name = "Player";
    // If matchmaking cannot start, the object is reset, the delegate hears multiplayerCancelled
    // and nothing is scheduled.
    if (!_link->startMatchmaking(matchmaker.matchName(), name, matchmaker.playersToInvite(), player.playerID)) {
        reset();
        if (_delegate) _delegate->multiplayerCancelled();
        return;
    }
    // Scheduled at most once per object. Without a director nothing is scheduled and _scheduled
    // stays false, so a later call tries again.
    if (!_scheduled) {
        if (CCDirector* director = CCDirector::sharedDirector()) {
            director->scheduler()->scheduleUpdateForTarget(this, 0, false);
            _scheduled = true;
        }
    }
}

// A negative _cointossIn means no toss is pending. At 60 frames a second: 0.033 − 0.0167 = 0.0163,
// then 0.0163 − 0.0167 < 0, so the toss goes out on the second frame.
void GameEngineMultiplayer::update(double dt) {
    if (_link) _link->poll();
    if (_cointossIn >= 0) {
        _cointossIn -= dt;
        if (_cointossIn < 0) {
            _cointossIn = -1;
            cointoss();
        }
    }
}

void GameEngineMultiplayer::matchFound(const std::string& peerName, const std::string& peerPlayerID) {
    // Only a connection made during matchmaking counts; a later one is ignored, so the toss is not
    // restarted.
    if (_state != kStateMatchmaking) return;
    if (_delegate) _delegate->multiplayerConnecting();
    _matchPeer = LocalGamePlayer{peerPlayerID, peerName};
    lookupPlayers();
}

void GameEngineMultiplayer::lookupPlayers() {
    // Nothing to load: the peer's id and name came with its hello.
    _playersDict.clear();
    if (!_matchPeer.playerID.empty()) _playersDict[_matchPeer.playerID] = _matchPeer;
    _peerName = _matchPeer.displayName;
    // Falls back to an empty short name when the helper returns none.
    _peerNameShort = GameEngineMisc::Instance()
                         ->getShortPlayerName(_peerName, "Marker Felt", 15, 100, true)
                         .value_or(std::string());
    matchStarted();
}

void GameEngineMultiplayer::matchStarted() { startCointoss(); }

void GameEngineMultiplayer::startCointoss() { _cointossIn = kCointossDelay; }

std::optional<Value> GameEngineMultiplayer::dictFromData(const void* data, size_t length) {
    // Null data gives nothing; any other bytes count only if LanBinaryPlist reads them as a
    // dictionary.
    if (!data) return std::nullopt;
    return LanBinaryPlist::readDictionary(static_cast<const uint8_t*>(data), length, {1, 4096});
}

// Sends this side's 32-bit number reliably, as four little-endian bytes.
void GameEngineMultiplayer::cointoss() {
    uint8_t payload[4];
    put32(payload, _uniqueID);
    sendPacket(kPacketCointoss, payload, sizeof payload, true);
}

// Frames the packet in the member buffer: packet number, type and payload length as little-endian
// 32-bit words, then the payload at kPacketHeader. An oversized payload is dropped before
// numbering and uses no number. A send the transport refuses still uses a number and ends the
// match.
void GameEngineMultiplayer::sendPacket(int32_t type, const void* data, size_t length, bool reliable) {
    if (length > LanWire::kMaxPacketPayload) return;
    put32(_packet, uint32_t(_packetNumber));
    put32(_packet + 4, uint32_t(type));
    put32(_packet + 8, uint32_t(length));
    ++_packetNumber;
    if (length) std::memcpy(_packet + LanWire::kPacketHeader, data, length);
    if (!transportSend(_packet, LanWire::kPacketHeader + length, reliable)) matchEnded();
}

bool GameEngineMultiplayer::transportSend(const uint8_t* packet, size_t size, bool reliable) {
    // Fails when there is no link.
    return _link && _link->send(packet, size, reliable);
}

void GameEngineMultiplayer::transportFault(const std::string& why) {
    // Either branch ends in matchEnded: through the link's lanEnded while it is open, directly
    // otherwise.
    if (_link && _link->open()) {
        _link->dropPeerForFault(why);  // ends through lanEnded
        return;
    }
    VMLog("GameEngineMultiplayer: dropped peer: %s", why.c_str());
    matchEnded();
}

void GameEngineMultiplayer::transportDisconnect() {
    if (_link) _link->close();
}

void GameEngineMultiplayer::lanConnected(const std::string& peerName) {
    // The peer's player id comes from the link when there is one; otherwise it stays empty and the
    // peer is left out of playersDict.
    matchFound(peerName, _link ? _link->peerPlayerID() : std::string());
}

void GameEngineMultiplayer::lanPacket(const uint8_t* packet, size_t size) { receivePacket(packet, size); }

void GameEngineMultiplayer::lanEnded() { matchEnded(); }

void GameEngineMultiplayer::sendDictionary(int32_t type, const Value& dict, const char* what) {
    // An encoding failure is logged and nothing is sent; the match goes on.
    std::optional<Bytes> bytes = PropertyList::toBinary(dict);
    if (!bytes) {
        VMLog("GameEngineMultiplayer: unable to send %s packet '%s'", what, "the dictionary cannot be encoded");
        return;
    }
    sendPacket(type, bytes->data(), bytes->size(), true);
}

void GameEngineMultiplayer::synchronizeGameConfiguration() {
    // Runs only from kStateConnected, so repeated calls do nothing. The guest both waits and asks:
    // configuration packets are ignored outside kStateConfiguration, so a host configuration that
    // arrived earlier is lost, and the request makes the host send a new one.
    if (_state != kStateConnected) return;
    _state = kStateConfiguration;
    if (_isServer) {
        sendConfigurationPacket();
    } else {
        showMessage("Waiting until other player selected game configuration.\n\nTouch to cancel.", true);
        if (_messageView) _messageView->setSize(CGSize{300, 50});
        sendConfigurationRequestPacket();
    }
}

// Each configuration carries a new token, set after the subclass's fields so they cannot overwrite
// it; only a reply that echoes the latest token is accepted.
void GameEngineMultiplayer::sendConfigurationPacket() {
    Value dict = Value::dictionary();
    getMatchConfigurationData(dict);
    _configurationRequestToken = randomToken();
    dict.set("Version", 1);
    dict.set("Token", int64_t(_configurationRequestToken));
    sendDictionary(kPacketConfiguration, dict, "configuration");
}

void GameEngineMultiplayer::sendConfigurationRequestPacket() { sendPacket(kPacketConfigurationRequest, nullptr, 0, true); }

// Guest side: the subclass applies the host's fields and writes its answer into reply, and the
// host's token is echoed unchanged. The host reads "OK" from this reply and ends the match as a
// version mismatch if it is missing or false.
void GameEngineMultiplayer::configurationReceived(const Value& dict) {
    Value reply = Value::dictionary();
    setMatchConfigurationData(dict, &reply);
    if (const Value* token = dict.find("Token")) reply.set("Token", *token);
    sendDictionary(kPacketConfigurationReply, reply, "configuration reply");
}

// Called each frame by the race. The first call after configuration or after a race starts a new
// game (id plus one), clears the peer's sync state and shows a transparent non-modal message.
// Later calls resend the sync every 0.1 s, the first at once because the timer starts at 0. It
// returns true on the one call that finds the peer synchronized.
bool GameEngineMultiplayer::synchronizeGameStart(double dt) {
    VMLog("GameEngineMultiplayer: synchronizeGameStart %.2f %.2f %d (%d)", dt, _nextSynchronizeGameStartSendTime,
          _state, int(_peerSynchronized));
    if (_state == kStateConfiguration || _state == kStatePlaying) {
        _state = kStateStartSync;
        _nextSynchronizeGameStartSendTime = 0;
        _peerSynchronized = _peerStartedNewGame = false;
        _gameIdPeer = -1;
        _gameFinishDict = Value();
        startNewGame();
        showMessage("Waiting for other player...", false);
    }
    if (_state != kStateStartSync) return false;
    if (_peerSynchronized) {
        hideMessage();
        _state = kStatePlaying;
        return true;
    }
    _nextSynchronizeGameStartSendTime -= dt;
    // Six steps of 1/60 s add up to a hair under 0.1 s; without the
    // tolerance every packet would wait for a seventh tick.
    if (_nextSynchronizeGameStartSendTime <= kSynchronizeTolerance) {
        sendDictionary(kPacketSynchronizeGameStart, Value::dictionary({{"GameID", _gameId}, {"Time", unixNow()}}),
                       "synchronize game start");
        _nextSynchronizeGameStartSendTime = kSynchronizeInterval;
    }
    return false;
}

void GameEngineMultiplayer::startNewGame() {
    ++_gameId;
    if (_delegateGhostData) _delegateGhostData->newMultiplayerGameWithGameId(_gameId);
}

// Each record gets the next process-wide number and the current game id before the size check; an
// oversized record is not sent. Ghost records are the only packets sent unreliably.
void GameEngineMultiplayer::sendGhostRecord(GameEngineGhostRecordBase* record) {
    if (!record || !_isConnected) return;
    record->sendCount = g_ghostRecordsSent++;
    record->gameId = _gameId;
    if (record->length < 0 || size_t(record->length) > kMaxGhostRecordPayload) return;
    sendPacket(kPacketGhostRecordType, record, size_t(record->length), false);
}

// The subclass fills the report; GameID is set after it, so the peer can match it against its
// recorded _gameIdPeer.
void GameEngineMultiplayer::sendGameFinished() {
    if (!_isConnected) return;
    Value dict = Value::dictionary();
    getGameFinishData(dict);
    dict.set("GameID", _gameId);
    sendDictionary(kPacketGameFinished, dict, "game finished");
}

// Any earlier message is removed first. The flags are set even with no running scene, so
// handleMessageCancel can report a modal message that has no view. A non-modal view is added fully
// transparent, at z order 1000.
void GameEngineMultiplayer::showMessage(const std::string& text, bool modal) {
    hideMessage();
    _messageShown = true;
    _messageViewIsModal = modal;
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = director ? director->runningScene() : nullptr;
    if (!scene) return;
    _messageView = GameEngineMessageView::messageViewWithHeader("", text);
    if (!_messageView) return;
    if (!modal) _messageView->setOpacity(0);
    scene->addChild(_messageView.get(), 1000);
}

void GameEngineMultiplayer::hideMessage() {
    if (_messageView) _messageView->removeFromParentAndCleanup(true);
    _messageView = nullptr;
    _messageViewIsModal = false;
    _messageShown = false;
}

// The disconnect notice and logs appear only once the match has passed matchmaking, so a failed or
// cancelled search ends silently. The delegate is told in every case.
void GameEngineMultiplayer::matchEnded() {
    if (_state == kStateConnected || _state == kStateConfiguration || _state == kStateStartSync ||
        _state == kStatePlaying) {
        const char* message = _versionMismatch ? "Player disconnected, wrong version" : "Player disconnected";
        VMLog("GameEngineMultiplayer: match ended: %s", message);
        VMLog("GameEngineMultiplayer: %d ghost records sent by this process", ghostRecordsSent());
        GameEngineNotificationCenter::defaultCenter()->notifyWithTitle("Multiplayer", message);
    }
    reset();
    _state = kStateIdle;
    hideMessage();
    if (_delegate) _delegate->multiplayerDisconnected();
}

void GameEngineMultiplayer::receivePacket(const uint8_t* data, size_t size) {
    LanWire::Packet packet;
    std::string reason;
    // A malformed packet drops the peer through transportFault; an unknown type is skipped
    // silently.
    if (!LanWire::decodePacket(data, size, packet, &reason)) {
        transportFault(reason);
        return;
    }
    if (packet.unknownType) return;
    handlePacket(packet);
}

void GameEngineMultiplayer::receiveGhostRecordPacket(const uint8_t* payload, size_t size) {
    std::string reason;
    // Accepted only when the validator's length equals the bytes received and stays within
    // kMaxGhostRecordPayload. The game id is copied with memcpy because the payload need not be
    // aligned for an int32_t.
    const int32_t length = payload ? GameEngineGhostRecordValidator::validate(payload, size, &reason) : 0;
    if (length == 0 || size_t(length) != size || size > kMaxGhostRecordPayload) {
        VMLog("GameEngineMultiplayer: dropped ghost record packet of %zu bytes: %s", size,
              length == 0 ? reason.c_str() : "length differs from the bytes received");
        return;
    }
    int32_t gameId;
    std::memcpy(&gameId, payload + offsetof(GameEngineGhostRecordBase, gameId), sizeof gameId);
    // Records stamped with any other game id are dropped, so a restarted race does not receive
    // ghosts from the previous one.
    if (gameId != _gameId) {
        VMLog("old package");
        return;
    }
    if (_delegateGhostData) _delegateGhostData->receiveGhostData(payload, size);
}

void GameEngineMultiplayer::handlePacket(const LanWire::Packet& p) {
    const Value& dict = p.dict;
    switch (p.type) {
        // Accepted only during matchmaking. The larger number hosts: with 5 here and 9 from the
        // peer, this side becomes client and the peer server. Equal numbers would give both sides
        // the same role, so each side redraws and tosses again.
        case kPacketCointoss: {
            if (_state != kStateMatchmaking) return;
            uint32_t peer = 0;
            for (int i = 0; i < 4; ++i) peer |= uint32_t(p.payload[i]) << (8 * i);
            if (peer == _uniqueID) {
                // Both would take the same role: draw again.
                _uniqueID = uint32_t(random()) ^ (uint32_t(random()) << 1);
                cointoss();
                return;
            }
            _peerUniqueID = peer;
            _isConnected = true;
            _isClient = _uniqueID < _peerUniqueID;
            _isServer = !_isClient;
            _state = kStateConnected;
            hideMessage();
            VMLog("GameEngineMultiplayer: connected to '%s' as %s", LanWire::printable(_peerName).c_str(), _isServer ? "server" : "client");
            if (_delegate) _delegate->multiplayerConnected();
            return;
        }
        case kPacketConfiguration:
            if (_state == kStateConfiguration) configurationReceived(dict);
            return;
        case kPacketConfigurationRequest:
            if (_state == kStateConfiguration) sendConfigurationPacket();
            return;
        // Host side. A reply with a stale or missing token is ignored; with "OK" true, the host
        // applies the guest's answer and sends the start.
        case kPacketConfigurationReply: {
            if (_state != kStateConfiguration) return;
            const Value* token = dict.find("Token");
            if (!token || uint32_t(token->intValue()) != _configurationRequestToken) {
                VMLog("GameEngineMultiplayer: configuration mismatch");
                return;
            }
            const Value* ok = dict.find("OK");
            if (ok && ok->boolValue()) {
                setMatchConfigurationData(dict, nullptr);
                sendPacket(kPacketStartGame, nullptr, 0, true);
            } else {
                VMLog("GameEngineMultiplayer: configuration not ok");
                _versionMismatch = true;
                matchEnded();
            }
            return;
        }
        // The host sends the start and the guest echoes it back; each side starts on the start
        // packet it receives. The second state check is needed because a failed echo ends the
        // match, and that resets the state to idle.
        case kPacketStartGame:
            if (_state != kStateConfiguration) return;
            if (_isClient) sendPacket(kPacketStartGame, nullptr, 0, true);
            if (_state != kStateConfiguration) return;
            hideMessage();
            if (_delegate) _delegate->multiplayerStartGame();
            return;
        // The first sync of a game fixes _gameIdPeer. If the id matches, this side answers with
        // its own id and time; if it differs, the peer has moved to a new game and the delegate is
        // asked to restart, once.
        case kPacketSynchronizeGameStart: {
            if (_state != kStateStartSync && _state != kStatePlaying) return;
            const int32_t id = int32_t(dict["GameID"].intValue());
            if (_gameIdPeer == -1) _gameIdPeer = id;
            if (id == _gameIdPeer) {
                sendDictionary(kPacketSynchronizeGameStartReply,
                               Value::dictionary({{"GameID", _gameId}, {"Time", unixNow()}}),
                               "synchronize game start reply");
            } else if (!_peerStartedNewGame) {
                _peerStartedNewGame = true;
                if (_delegate) _delegate->multiplayerReStartGame();
            }
            return;
        }
        case kPacketSynchronizeGameStartReply: {
            if (_state != kStateStartSync && _state != kStatePlaying) return;
            const int32_t id = int32_t(dict["GameID"].intValue());
            if (_gameIdPeer == -1) _gameIdPeer = id;
            // A reply for the fixed peer id marks the peer synchronized; any other id, or any
            // reply after the peer has moved on, only records that the peer started a new game.
            if (id != _gameIdPeer || _peerStartedNewGame)
                _peerStartedNewGame = true;
            else
                _peerSynchronized = true;
            return;
        }
        case kPacketGhostRecordType:
            if (_state == kStatePlaying) receiveGhostRecordPacket(p.payload, p.payloadSize);
            return;
        // Accepted only while racing and only for the peer's current game id. The report is kept
        // in _gameFinishDict, which the delegate gets by pointer and which lasts until the next
        // reset or start sync.
        case kPacketGameFinished: {
            if (_state != kStatePlaying) return;
            const int32_t id = int32_t(dict["GameID"].intValue());
            VMLog("got GameEngineMultiplayerPacketGameFinished: %d %d", id, _gameIdPeer);
            if (id != _gameIdPeer) return;
            _gameFinishDict = dict;
            VMLog("GameEngineMultiplayer: peer finished with reason %lld in %.2f s",
                  static_cast<long long>(dict["FinishReason"].intValue()), dict["FinishTime"].doubleValue());
            if (_delegate) _delegate->multiplayerReceiveGameFinish(&_gameFinishDict);
            return;
        }
        default: return;
    }
}
