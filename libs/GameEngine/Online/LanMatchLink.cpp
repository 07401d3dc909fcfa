/*
 * Pairs two game instances on a local network and carries packets between them over one TCP
 * connection. startMatchmaking opens a UDP beacon socket and a TCP listener. poll, called
 * repeatedly, broadcasts beacons and invitations and reads other beacons; on a matching beacon
 * with a larger nonce it connects to that sender, while the other side accepts. The peer goes from
 * None through Connecting (connector only) and AwaitHello to Open once a valid hello arrives, and
 * then the matchmaking sockets close. Outgoing frames collect in _out and incoming bytes in _in,
 * both drained in poll, while listener callbacks report the connection, each packet and the end.
 */
#include "LanMatchLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "LanBinaryPlist.h"
#include "Log.h"

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string addressText(uint32_t address) {
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int setOption(int fd, int level, int name) {
    int one = 1;
    return setsockopt(fd, level, name, &one, sizeof one);
}

}  // namespace

uint16_t LanMatchLink::configuredPort() {
    // The variable must be a whole decimal number from 1 to 65535; e.g. "8080x" or "0" is logged
    // and the default is used.
    if (const char* text = std::getenv("VELMORATRIX_LAN_PORT")) {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        if (end && *end == 0 && port > 0 && port < 65536) return uint16_t(port);
        VMLog("LAN: ignoring VELMORATRIX_LAN_PORT \"%s\"", text);
    }
    return kDefaultPort;
}

int LanMatchLink::openBeaconSocket(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        VMLog("LAN: cannot open sockets: %s", strerror(errno));
        return -1;
    }
    // Every copy on the host, and its invitation listener, share the port.
    setOption(fd, SOL_SOCKET, SO_REUSEADDR);
    setOption(fd, SOL_SOCKET, SO_REUSEPORT);
    // Broadcast permission is needed for the sendto calls to broadcast addresses in broadcast().
    setOption(fd, SOL_SOCKET, SO_BROADCAST);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        VMLog("LAN: cannot bind the beacon port %u: %s", unsigned(port), strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

LanMatchLink::LanMatchLink(Listener* listener) : _listener(listener) {
    // The receive buffer holds 64 KiB; the send buffer's size, kSendCapacity, caps queued output
    // in queueFrame.
    _in.resize(64 * 1024);
    _out.resize(kSendCapacity);
}

LanMatchLink::~LanMatchLink() { close(); }

double LanMatchLink::now() const { return _now ? _now() : steadySeconds(); }

void LanMatchLink::drawNonce() {
    std::random_device device;
    // Two random draws form the 64-bit nonce that decides which side connects and tells this
    // instance's beacons from the others.
    _nonce = (uint64_t(device()) << 32) | device();
}

bool LanMatchLink::startMatchmaking(const std::string& matchName, const std::string& displayName,
                                    const std::vector<std::string>& playersToInvite, const std::string& playerID) {
    close();
    _playersToInvite.clear();
    // Empty names and names longer than a wire name are silently left out of the invitations.
    for (const std::string& player : playersToInvite)
        if (!player.empty() && player.size() <= LanWire::kMaxNameBytes) _playersToInvite.push_back(player);
    _playerID = playerID;
    // The hello carries the player id when it fits a name; else none.
    const bool idFits = playerID.size() <= LanWire::kMaxNameBytes &&
                        LanBinaryPlist::isValidUTF8(reinterpret_cast<const uint8_t*>(playerID.data()), playerID.size());
    _helloPlayerID = idFits ? playerID : std::string();
    // Cutting to kMaxNameBytes can split a multi-byte character; the check below then replaces the
    // display name with "Player".
    _matchName = matchName.substr(0, LanWire::kMaxNameBytes);
    _displayName = displayName.substr(0, LanWire::kMaxNameBytes);
    if (!LanBinaryPlist::isValidUTF8(reinterpret_cast<const uint8_t*>(_displayName.data()), _displayName.size()))
        _displayName = "Player";
    drawNonce();
    _udpPort = configuredPort();

    _udp = openBeaconSocket(_udpPort);
    _listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_udp < 0 || _listen < 0) {
        if (_listen < 0) VMLog("LAN: cannot open sockets: %s", strerror(errno));
        close();
        return false;
    }
    setOption(_listen, SOL_SOCKET, SO_REUSEADDR);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick the TCP port; getsockname then reads it so the beacons can
    // advertise it.
    any.sin_port = 0;
    socklen_t length = sizeof any;
    if (bind(_listen, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 || listen(_listen, 4) != 0 ||
        getsockname(_listen, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
        VMLog("LAN: cannot listen: %s", strerror(errno));
        close();
        return false;
    }
    _tcpPort = ntohs(any.sin_port);

    _broadcasts.clear();
    // A valid address in this variable replaces interface discovery; an invalid one is logged and
    // discovery runs instead.
    if (const char* forced = std::getenv("VELMORATRIX_LAN_BROADCAST")) {
        in_addr a{};
        if (inet_pton(AF_INET, forced, &a) == 1)
            _broadcasts.push_back(ntohl(a.s_addr));
        else
            VMLog("LAN: ignoring VELMORATRIX_LAN_BROADCAST \"%s\"", forced);
    }
    if (_broadcasts.empty()) {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (ifaddrs* i = list; i; i = i->ifa_next) {
                // Only IPv4 interfaces that are up and have a broadcast address count, and an
                // address shared by several interfaces is kept once.
                if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
                    !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr)
                    continue;
                const uint32_t b = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
                if (std::find(_broadcasts.begin(), _broadcasts.end(), b) == _broadcasts.end()) _broadcasts.push_back(b);
            }
            freeifaddrs(list);
        }
        if (_broadcasts.empty()) _broadcasts.push_back(INADDR_BROADCAST);
    }
    // The first poll sends beacons at once.
    _nextBeacon = now();
    VMLog("LAN: matchmaking \"%s\" as \"%s\" (TCP port %u)", _matchName.c_str(), _displayName.c_str(),
          unsigned(_tcpPort));
    return true;
}

// Stops beaconing and accepting but leaves the peer connection alone; handleFrame calls it once
// the link opens.
void LanMatchLink::closeMatchmaking() {
    closeFd(_udp);
    closeFd(_listen);
    _seen.clear();
}

void LanMatchLink::close() {
    // A full reset: after it, poll does nothing until startMatchmaking runs again.
    closeMatchmaking();
    closeFd(_peer);
    _state = PeerState::None;
    _inSize = _outSize = 0;
    _helloSent = _helloReceived = false;
}

// Logs a line at most once per 60 seconds for each address, tracking at most 64 addresses and
// forgetting the earliest added when full.
void LanMatchLink::logSource(uint32_t address, const std::string& line) {
    const double t = now();
    for (LoggedSource& s : _logged) {
        if (s.address != address) continue;
        if (t - s.when < 60) return;
        s.when = t;
        VMLog("%s", line.c_str());
        return;
    }
    if (_logged.size() >= 64) _logged.erase(_logged.begin());
    _logged.push_back({address, t});
    VMLog("%s", line.c_str());
}

void LanMatchLink::poll() {
    // The matchmaking steps run only while the beacon socket is open, that is, before a link has
    // opened; a new connection is accepted only when no peer is in progress.
    if (_udp >= 0) {
        if (now() >= _nextBeacon) sendBeacons();
        readBeacons();
        if (_state == PeerState::None) acceptPeer();
    }
    if (_state == PeerState::Connecting) advanceConnect();
    if (_state == PeerState::AwaitHello || _state == PeerState::Open) {
        writePeer();
        readPeer();
    }
    // The hello timeout counts from when the socket was accepted or the connection completed.
    if (_state == PeerState::AwaitHello && now() - _peerSince > kHelloTimeout) {
        dropPeer("no hello within 5 s");
    }
    if (_state == PeerState::Open) {
        const double t = now();
        if (t - _lastReceived > kSilenceLimit) {
            dropPeer("peer silent for 10 s");
        } else if (t - _lastSent >= kKeepaliveInterval && _outSize == 0) {
            queueFrame(LanWire::kFrameKeepalive, nullptr, 0);
            writePeer();
        }
    }
}

void LanMatchLink::sendBeacons() {
    // The next beacon is scheduled before encoding, so a beacon that fails to encode is retried
    // only after the interval.
    _nextBeacon = now() + kBeaconInterval;
    uint8_t bytes[LanWire::kMaxBeaconBytes];
    const size_t size = LanWire::encodeBeacon({_nonce, _tcpPort, _matchName, _displayName}, bytes, sizeof bytes);
    if (size == 0) return;
    broadcast(bytes, size);
    uint8_t invitation[LanWire::kMaxInvitationBytes];
    // Each invited player gets its own invitation datagram, sent on every beacon round.
    for (const std::string& player : _playersToInvite) {
        const size_t n = LanWire::encodeInvitation({_nonce, _matchName, _displayName, _playerID, player}, invitation,
                                                   sizeof invitation);
        if (n) broadcast(invitation, n);
    }
}

void LanMatchLink::broadcast(const uint8_t* bytes, size_t size) {
    for (uint32_t b : _broadcasts) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(b);
        to.sin_port = htons(_udpPort);
        // Send errors are ignored; the next round repeats the datagram.
        sendto(_udp, bytes, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
}

void LanMatchLink::readBeacons() {
    // One byte past the largest beacon, with MSG_TRUNC: an oversize datagram reports its full
    // length, skips decoding and is logged by its size.
    uint8_t bytes[LanWire::kMaxBeaconBytes + 1];
    for (int i = 0; i < 32 && _udp >= 0; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            recvfrom(_udp, bytes, sizeof bytes, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) return;
        const uint32_t source = ntohl(from.sin_addr.s_addr);
        // Invitations share the port; the game service reads those.
        if (LanWire::looksLikeInvitation(bytes, size_t(got))) continue;
        std::string reason;
        std::optional<LanWire::Beacon> beacon =
            size_t(got) <= LanWire::kMaxBeaconBytes ? LanWire::decodeBeacon(bytes, size_t(got), &reason) : std::nullopt;
        if (!beacon) {
            if (reason.empty()) reason = stringWithFormat("datagram of %zd bytes", got);
            logSource(source, "LAN: ignoring a bad beacon from " + addressText(source) + ": " + reason);
            continue;
        }
        // Our own beacons come back through the broadcast and carry our nonce and TCP port.
        if (beacon->nonce == _nonce && beacon->tcpPort == _tcpPort) continue;  // our own
        if (beacon->matchName != _matchName) {
            logSource(source, "LAN: ignoring a beacon for \"" + LanWire::printable(beacon->matchName) + "\" from " +
                                  addressText(source));
            continue;
        }
        // Another instance drew the same nonce, so a fresh one is drawn to let the two sides be
        // ordered, and this beacon is skipped.
        if (beacon->nonce == _nonce) {
            drawNonce();
            continue;
        }
        bool known = false;
        // _seen holds (address, nonce) pairs with their last time, at most 16 of them, dropping
        // the oldest.
        for (SeenBeacon& s : _seen)
            if (s.address == source && s.nonce == beacon->nonce) {
                s.when = now();
                known = true;
            }
        if (!known) {
            if (_seen.size() >= 16) _seen.erase(_seen.begin());
            _seen.push_back({source, beacon->nonce, now()});
        }
        // The smaller nonce connects, to the address the beacon came from.
        if (_state == PeerState::None && _nonce < beacon->nonce) connectTo(source, beacon->tcpPort, beacon->nonce);
    }
}

void LanMatchLink::acceptPeer() {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int fd = accept4(_listen, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // With nothing pending, accept4 fails on the non-blocking listener and the poll moves on.
    if (fd < 0) return;
    _peer = fd;
    _peerAddress = ntohl(from.sin_addr.s_addr);
    // The accepted peer is the connector because only the smaller nonce connects; its nonce is not
    // known yet, so handleFrame checks only that it is below ours.
    _peerIsConnector = true;
    _expectedPeerNonce = 0;
    _state = PeerState::AwaitHello;
    _peerSince = _lastReceived = _lastSent = now();
    _inSize = _outSize = 0;
    _helloSent = _helloReceived = false;
    setOption(_peer, IPPROTO_TCP, TCP_NODELAY);
    // The acceptor queues its hello at once, and the same poll's writePeer sends it.
    queueHello();
}

void LanMatchLink::connectTo(uint32_t address, uint16_t port, uint64_t nonce) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    // A non-blocking connect normally reports EINPROGRESS; advanceConnect checks for completion.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return;
    }
    _peer = fd;
    _peerAddress = address;
    _peerIsConnector = false;
    // This peer's hello must carry the nonce its beacon announced.
    _expectedPeerNonce = nonce;
    _state = PeerState::Connecting;
    _peerSince = _lastReceived = _lastSent = now();
    _inSize = _outSize = 0;
    _helloSent = _helloReceived = false;
    setOption(_peer, IPPROTO_TCP, TCP_NODELAY);
}

void LanMatchLink::advanceConnect() {
    // A zero-timeout poll for writability, which marks the end of a non-blocking connect whether
    // it worked or not; SO_ERROR then tells success from failure.
    pollfd p{_peer, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) {
        if (now() - _peerSince > kHelloTimeout) dropPeer("connection not made within 5 s");
        return;
    }
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(_peer, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        dropPeer(std::string("cannot connect: ") + strerror(error));
        return;
    }
    _state = PeerState::AwaitHello;
    // The timers restart so the hello timeout counts from the completed connection.
    _peerSince = _lastReceived = _lastSent = now();
    queueHello();
    writePeer();
}

void LanMatchLink::queueHello() {
    uint8_t hello[LanWire::kMaxHelloFrameBytes];
    const size_t size =
        LanWire::encodeHelloFrame({_nonce, _matchName, _displayName, _helloPlayerID}, hello, sizeof hello);
    // Kind 0 copies the encoded hello unchanged, since it is already a whole frame.
    queueFrame(0, hello, size);
    _helloSent = true;
}

bool LanMatchLink::queueFrame(uint8_t kind, const uint8_t* data, size_t size) {
    // kind 0: `data` is a whole frame already.
    const size_t total = kind == 0 ? size : LanWire::kFramePrefix + 1 + size;
    // A frame that does not fit in the send buffer is refused whole, never split.
    if (_outSize + total > _out.size()) return false;
    uint8_t* at = _out.data() + _outSize;
    if (kind != 0) at += LanWire::writeFrameHeader(at, kind, size);
    if (size) std::memcpy(at, data, size);
    _outSize += total;
    return true;
}

bool LanMatchLink::send(const uint8_t* packet, size_t size, bool reliable) {
    // The frame body holds the kind byte plus the packet, hence size + 1 against the body limit.
    if (_state != PeerState::Open || size + 1 > LanWire::kMaxFrameBody) return false;
    // While the backlog is at or above kUnreliableBacklog, unreliable packets are dropped but
    // still reported as sent; reliable ones are refused only when the buffer is full.
    if (!reliable && _outSize >= kUnreliableBacklog) return true;
    if (!queueFrame(LanWire::kFramePacket, packet, size)) return false;
    return true;
}

void LanMatchLink::writePeer() {
    if (_peer < 0 || _outSize == 0) return;
    // Tries to send the whole backlog; after a partial send, the rest is kept at the front of _out
    // for the next call.
    const ssize_t sent = ::send(_peer, _out.data(), _outSize, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
        // Would-block and interruption leave everything queued for the next poll.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        dropPeer(std::string("send failed: ") + strerror(errno));
        return;
    }
    if (size_t(sent) < _outSize) std::memmove(_out.data(), _out.data() + sent, _outSize - size_t(sent));
    _outSize -= size_t(sent);
    _lastSent = now();
}

void LanMatchLink::readPeer() {
    if (_peer < 0) return;
    // At most one recv per poll; when the buffer is full, the frames it already holds are still
    // parsed below.
    if (_inSize < _in.size()) {
        const ssize_t got = recv(_peer, _in.data() + _inSize, _in.size() - _inSize, MSG_DONTWAIT);
        if (got == 0) {
            dropPeer("end of stream");
            return;
        }
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                dropPeer(std::string("receive failed: ") + strerror(errno));
            // On a real error dropPeer has closed the socket; otherwise parsing goes on with what
            // is buffered.
            if (_peer < 0) return;
        } else {
            _inSize += size_t(got);
            _lastReceived = now();
        }
    }
    size_t at = 0;
    // At most kFramesPerPoll frames per poll; the rest wait in _in.
    for (size_t frames = 0; frames < kFramesPerPoll && _peer >= 0; ++frames) {
        size_t consumed = 0;
        uint8_t kind = 0;
        const uint8_t* body = nullptr;
        size_t bodySize = 0;
        std::string reason;
        const LanWire::FrameResult r =
            LanWire::nextFrame(_in.data() + at, _inSize - at, consumed, kind, body, bodySize, &reason);
        if (r == LanWire::FrameResult::NeedMore) break;
        if (r == LanWire::FrameResult::Fault) {
            dropPeer(reason);
            return;
        }
        at += consumed;
        // handleFrame returns false once the peer has been dropped, including from inside a
        // listener callback, and by then the buffer is already reset.
        if (!handleFrame(kind, body, bodySize)) return;
    }
    if (_peer < 0) return;
    if (at > 0) {
        // Unparsed bytes, such as a partial frame, move to the front so the next recv can complete
        // them.
        std::memmove(_in.data(), _in.data() + at, _inSize - at);
        _inSize -= at;
    }
}

bool LanMatchLink::handleFrame(uint8_t kind, const uint8_t* body, size_t size) {
    if (kind == LanWire::kFrameHello) {
        // Only one hello is allowed per connection.
        if (_helloReceived) {
            dropPeer("a second hello");
            return false;
        }
        std::string reason;
        std::optional<LanWire::Hello> hello = LanWire::decodeHello(body, size, &reason);
        if (!hello) {
            dropPeer(reason);
            return false;
        }
        if (hello->matchName != _matchName) {
            dropPeer("hello for another match");
            return false;
        }
        // The acceptor checks the ordering, so the connecting side must have the smaller nonce;
        // the connector checks for the nonce it saw in the beacon.
        if (_peerIsConnector) {
            // Only the side with the smaller nonce connects.
            if (hello->nonce >= _nonce) {
                dropPeer("hello from a side with a nonce not below ours");
                return false;
            }
        } else if (hello->nonce != _expectedPeerNonce) {
            dropPeer("hello nonce differs from the beacon's");
            return false;
        }
        _helloReceived = true;
        _peerName = hello->displayName;
        _peerPlayerID = hello->playerID;
        _state = PeerState::Open;
        _floodWindowStart = now();
        _floodCount = 0;
        // Once the link is open, beaconing and accepting stop, so no second peer is found.
        closeMatchmaking();
        VMLog("LAN: connected to \"%s\" at %s", LanWire::printable(_peerName).c_str(), addressText(_peerAddress).c_str());
        if (_listener) _listener->lanConnected(_peerName);
        // The listener may have closed or dropped the link in the callback, and the result
        // reflects that.
        return _peer >= 0;
    }
    // Any frame other than a hello before the link opens ends the connection.
    if (_state != PeerState::Open) {
        dropPeer("data before the hello");
        return false;
    }
    if (kind == LanWire::kFramePacket) {
        const double t = now();
        // Packets are counted in one-second windows, the first starting when the link opened; the
        // packet that takes the count past _maxPacketsPerSecond within a window drops the peer.
        if (t - _floodWindowStart >= 1.0) {
            _floodWindowStart = t;
            _floodCount = 0;
        }
        if (++_floodCount > _maxPacketsPerSecond) {
            dropPeer("more than 2000 packets in a second");
            return false;
        }
        if (_listener) _listener->lanPacket(body, size);
        return _peer >= 0;
    }
    return true;  // keepalives and unknown kinds
}

void LanMatchLink::dropPeer(const std::string& why) {
    // Only a link that had opened is reported as ended; failures while connecting or awaiting the
    // hello are only logged, and because the matchmaking sockets are still open then, poll keeps
    // looking for a peer.
    const bool wasOpen = _state == PeerState::Open;
    VMLog("LAN: dropped peer %s: %s", addressText(_peerAddress).c_str(), why.c_str());
    closeFd(_peer);
    _state = PeerState::None;
    _inSize = _outSize = 0;
    _helloSent = _helloReceived = false;
    if (wasOpen && _listener) _listener->lanEnded();
}
