#pragma once
// The live race's transport on the local network. While matchmaking it
// sends a UDP beacon twice a second on every interface (or to the address in
// VELMORATRIX_LAN_BROADCAST) on the port VELMORATRIX_LAN_PORT (default
// 47931), listens for the beacons of others with the same match name and
// keeps a TCP listening socket. Of two sides that see each other, the one
// with the smaller nonce connects to the address the other's beacon came
// from; both then send a hello, which is due within 5 s. After the hellos
// the beacons and the listening socket go and one TCP stream carries frames
// of packets both ways, with a keepalive after 1 s of nothing sent; 10 s of
// silence, the end of the stream or any fault in the peer's bytes ends it.
//
// Sockets are non-blocking and polled once a frame on the main thread, with
// bounded work per poll; sending copies into a fixed buffer (nothing is
// allocated per packet).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LanWire.h"

class LanMatchLink {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The hellos went both ways: the match is on.
        virtual void lanConnected(const std::string& peerName) = 0;
        // One packet of the peer, valid only during the call.
        virtual void lanPacket(const uint8_t* packet, size_t size) = 0;
        // The open match ended (fault, silence, end of stream).
        virtual void lanEnded() = 0;
    };

    static constexpr uint16_t kDefaultPort = 47931;
    static constexpr double kBeaconInterval = 0.5;
    static constexpr double kHelloTimeout = 5.0;
    static constexpr double kKeepaliveInterval = 1.0;
    static constexpr double kSilenceLimit = 10.0;
    // Unreliable packets are dropped while this many bytes wait to go out.
    static constexpr size_t kUnreliableBacklog = 64 * 1024;
    // Reliable packets fail when the waiting bytes would pass this.
    static constexpr size_t kSendCapacity = 256 * 1024;
    // Frames read per poll, and the peer's packets per second before it
    // counts as a flood.
    static constexpr size_t kFramesPerPoll = 256;
    static constexpr size_t kMaxPacketsPerSecond = 2000;

    explicit LanMatchLink(Listener* listener);
    ~LanMatchLink();
    LanMatchLink(const LanMatchLink&) = delete;
    LanMatchLink& operator=(const LanMatchLink&) = delete;

    // Opens the beacon and listening sockets; false (logged) when they
    // cannot be had. With players to invite, an invitation to the match for
    // each goes out with every beacon, from this player id.
    bool startMatchmaking(const std::string& matchName, const std::string& displayName,
                          const std::vector<std::string>& playersToInvite = {}, const std::string& playerID = {});
    // One frame's work: beacons, accepting, connecting, reading, writing.
    void poll();
    // Queues one packet; false when the match is not open or a reliable
    // packet does not fit. An unreliable one is dropped silently while the
    // backlog is full (true).
    bool send(const uint8_t* packet, size_t size, bool reliable);
    // Closes every socket; no callback.
    void close();
    // Ends the open match for a fault the owner found in the peer's bytes:
    // one log line, the stream closed, then `lanEnded`.
    void dropPeerForFault(const std::string& why) { if (_peer >= 0) dropPeer(why); }

    bool matchmaking() const { return _udp >= 0; }
    bool open() const { return _state == PeerState::Open; }
    uint16_t tcpPort() const { return _tcpPort; }
    uint64_t nonce() const { return _nonce; }
    // The player id the peer's hello carried (empty when it gave none).
    const std::string& peerPlayerID() const { return _peerPlayerID; }
    size_t pendingBytes() const { return _outSize; }

    // Test seams: the clock (seconds, monotonic) and the beacon port.
    void setClock(std::function<double()> now) { _now = std::move(now); }
    // The flood limit (benchmarks lift it to measure the path flat out).
    void setMaxPacketsPerSecond(size_t limit) { _maxPacketsPerSecond = limit; }
    static uint16_t configuredPort();
    // A non-blocking UDP socket bound to the beacon port, shared with other
    // sockets on it; -1 (logged) when it cannot be had.
    static int openBeaconSocket(uint16_t port);

private:
    enum class PeerState { None, Connecting, AwaitHello, Open };
    struct SeenBeacon {
        uint32_t address = 0;
        uint64_t nonce = 0;
        double when = 0;
    };
    struct LoggedSource {
        uint32_t address = 0;
        double when = 0;
    };

    Listener* _listener;
    std::function<double()> _now;
    std::string _matchName, _displayName;
    std::vector<std::string> _playersToInvite;
    std::string _playerID, _helloPlayerID;
    uint64_t _nonce = 0;
    int _udp = -1, _listen = -1, _peer = -1;
    uint16_t _udpPort = 0, _tcpPort = 0;
    PeerState _state = PeerState::None;
    bool _peerIsConnector = false;
    bool _helloSent = false, _helloReceived = false;
    uint64_t _expectedPeerNonce = 0;
    uint32_t _peerAddress = 0;
    std::string _peerName, _peerPlayerID;
    double _peerSince = 0, _nextBeacon = 0, _lastReceived = 0, _lastSent = 0;
    double _floodWindowStart = 0;
    size_t _floodCount = 0;
    size_t _maxPacketsPerSecond = kMaxPacketsPerSecond;
    std::vector<uint8_t> _in, _out;
    size_t _inSize = 0, _outSize = 0;
    std::vector<SeenBeacon> _seen;
    std::vector<LoggedSource> _logged;
    std::vector<uint32_t> _broadcasts;

    double now() const;
    void drawNonce();
    void sendBeacons();
    void broadcast(const uint8_t* bytes, size_t size);
    void readBeacons();
    void acceptPeer();
    void connectTo(uint32_t address, uint16_t port, uint64_t nonce);
    void advanceConnect();
    void readPeer();
    void writePeer();
    bool queueFrame(uint8_t kind, const uint8_t* data, size_t size);
    // Queues this side's hello (the whole frame).
    void queueHello();
    bool handleFrame(uint8_t kind, const uint8_t* body, size_t size);
    void dropPeer(const std::string& why);
    void closeMatchmaking();
    void logSource(uint32_t address, const std::string& line);
};
