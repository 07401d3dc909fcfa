/*
 * Runs a UDP datagram link on the local network. createServer binds a broadcast-capable socket to
 * a port the system picks, and publishService checks that a beacon for it can be encoded and arms
 * the announcement. poll, called by the owner each frame, broadcasts the beacon on schedule and
 * drains waiting datagrams into receiveDatagram. The sender of each datagram becomes the address
 * that send replies to. receiveDatagram either decodes one object per datagram or, in raw mode,
 * assembles a sized block from consecutive datagrams before handing it to the delegate.
 */
#include "GameEngineBonjour.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "LanMatchLink.h"
#include "LanWire.h"
#include "Log.h"
#include "PropertyList.h"

namespace {
// Steady-clock seconds, so the announcement schedule does not jump when the wall clock is changed.
double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Ref<GameEngineBonjour> GameEngineBonjour::bonjourWithName(const std::string& name, const std::string& service,
                                                          GameEngineBonjourDelegate* delegate) {
    Ref<GameEngineBonjour> link = makeRef<GameEngineBonjour>();
    link->initWithName(name, service, delegate);
    return link;
}

GameEngineBonjour::~GameEngineBonjour() {
    if (_socket >= 0) ::close(_socket);
}

bool GameEngineBonjour::initWithName(const std::string& name, const std::string& service,
                                     GameEngineBonjourDelegate* delegate) {
    _delegate = delegate;
    VMLog("GameEngineBonjour: Enabling bonjour service '%s'...", name.c_str());
    if (!createServer()) {
        VMLog("GameEngineBonjour: creating bonjour server failed");
        return true;
    }
    if (!publishService(name, service)) VMLog("GameEngineBonjour: failed to publish bonjour service");
    return true;
}

bool GameEngineBonjour::createServer() {
    _socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_socket < 0) return false;
    int one = 1;
    setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(_socket, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof any;
    // The bound address has port 0, so the system picks a free port; getsockname then reads back
    // which one it chose.
    if (bind(_socket, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        getsockname(_socket, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
        ::close(_socket);
        _socket = -1;
        return false;
    }
    _port = ntohs(any.sin_port);
    return true;
}

bool GameEngineBonjour::publishService(const std::string& name, const std::string& service) {
    uint8_t bytes[LanWire::kMaxBeaconBytes];
    // The beacon is encoded here only to check that the name and service fit; nothing is sent.
    // Setting the next announcement to 0 makes the next poll announce at once.
    if (_socket < 0 || LanWire::encodeBeacon({0, _port, name, service}, bytes, sizeof bytes) == 0) return false;
    _name = name;
    _service = service;
    _published = true;
    _nextAnnouncement = 0;
    return true;
}

void GameEngineBonjour::poll() {
    if (_socket < 0) return;
    if (_published && seconds() >= _nextAnnouncement) {
        _nextAnnouncement = seconds() + LanMatchLink::kBeaconInterval;
        uint8_t bytes[LanWire::kMaxBeaconBytes];
        const size_t size = LanWire::encodeBeacon({0, _port, _name, _service}, bytes, sizeof bytes);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        // An environment variable can replace the broadcast address with an address given in
        // dotted form.
        if (const char* forced = std::getenv("VELMORATRIX_LAN_BROADCAST")) inet_pton(AF_INET, forced, &to.sin_addr);
        to.sin_port = htons(LanMatchLink::configuredPort());
        sendto(_socket, bytes, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    static thread_local std::vector<uint8_t> buffer(kMaxDatagram);
    // At most 64 datagrams per call keep a flood from stalling the frame. The socket is
    // non-blocking, so recvfrom returns below 0 once the queue is empty and the loop ends.
    for (int i = 0; i < 64; ++i) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // With MSG_TRUNC the returned length is the datagram's full size even when it did not fit,
        // which is how an oversized one is detected below.
        const ssize_t got =
            recvfrom(_socket, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;
        _receivedData = true;
        // The sender is recorded before the size check, so even a dropped datagram redirects later
        // replies.
        _haveLastAddress = true;
        _lastAddress = ntohl(from.sin_addr.s_addr);
        _lastPort = ntohs(from.sin_port);
        if (size_t(got) > buffer.size()) {
            VMLog("GameEngineBonjour: dropped a truncated datagram of %zd bytes", got);
            continue;
        }
        receiveDatagram(buffer.data(), size_t(got));
    }
}

void GameEngineBonjour::receiveDatagram(const uint8_t* data, size_t size) {
    _receivedData = true;
    if (!_rawPacketFlow) {
        std::string reason;
        std::optional<Value> object = LanWire::decodeDatagram(data, size, &reason);
        if (!object) {
            VMLog("GameEngineBonjour: dropped a datagram of %zu bytes: %s", size, reason.c_str());
            return;
        }
        if (_delegate) _delegate->bonjourRecv(*object);
        return;
    }
    VMLog("packetSize: %d (%d %d %d)", int(size), _packetOffset, int(size), _packetSize);
    uint32_t mark = 0;
    if (size == 8) std::memcpy(&mark, data + 4, 4);
    // Only an 8-byte datagram whose last four bytes equal the mark, read in host byte order,
    // starts a block, and it discards any block in progress. An announced 10 gives a zeroed
    // 10-byte buffer. An announced 0, a negative size or a size above the limit gives size 0, so
    // fragments are ignored until the next start.
    if (size == 8 && mark == kRawStartMark) {
        int32_t announced;
        std::memcpy(&announced, data, 4);
        // A size the link will not hold counts as no block.
        _packetSize = announced > 0 && announced <= kMaxRawBlock ? announced : 0;
        _packetBuffer.assign(size_t(_packetSize), 0);
        _packetOffset = 0;
        return;
    }
    // A fragment larger than what is still missing is dropped whole. After 4 of 10 bytes, a 7-byte
    // fragment is ignored, while a 6-byte one completes the block.
    if (_packetSize < 1 || size > size_t(_packetSize - _packetOffset)) return;
    if (size) std::memcpy(_packetBuffer.data() + _packetOffset, data, size);
    _packetOffset += int32_t(size);
    if (_packetOffset == _packetSize) {
        // The buffer is moved out and the state reset before the delegate runs, so the delegate
        // receives the only copy and the link is ready for the next start datagram.
        std::vector<uint8_t> block;
        block.swap(_packetBuffer);
        const int32_t total = _packetSize;
        _packetSize = _packetOffset = 0;
        if (_delegate) _delegate->bonjourRecvRaw(block.data(), size_t(total));
    }
}

bool GameEngineBonjour::send(const Value& object) {
    // Replies go only to the sender of the latest datagram; before any datagram has arrived there
    // is nowhere to send.
    if (_socket < 0 || !_haveLastAddress) return false;
    std::optional<Bytes> bytes = PropertyList::toBinary(object);
    // A value that cannot be encoded, or that exceeds 64 KiB, is refused; the limit matches the
    // receive buffer's size.
    if (!bytes || bytes->size() > kMaxDatagram) {
        close();
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(_lastAddress);
    to.sin_port = htons(_lastPort);
    if (sendto(_socket, bytes->data(), bytes->size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
        ssize_t(bytes->size())) {
        close();
        return false;
    }
    return true;
}
