#pragma once
// The live race's bytes on the local network, each piece checked before
// anything reads it:
//
// Beacon (one UDP datagram, at most 256 bytes, little-endian):
//   "VMLR", version u16, nonce u64, TCP port u16, match-name length u8 and
//   bytes, display-name length u8 and bytes (names: UTF-8, 1..64 bytes for
//   the match, 0..64 for the display name).
// Invitation (one UDP datagram on the beacon port, at most 288 bytes):
//   "VMLI", version u16, the inviter's nonce u64, then as names (length u8
//   and UTF-8 bytes): the match name (1..64), the inviter's display name
//   (0..64), the inviter's player id (1..64) and the invited player's id
//   (1..64). The invited player joins the named match.
// Frame (on the TCP stream): body length u32 (1..2048), then the body: a kind
//   byte and its data. Kinds: hello (magic, version, nonce, match name and
//   display name as in the beacon, without the port, then the player id as a
//   name of 0..64 bytes, which a hello may leave out), keepalive (no data),
//   packet (one live-race packet).
// Packet: packet number, type and payload length (three u32), then the
//   payload; at most 1023 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Value.h"

namespace LanWire {

constexpr uint16_t kVersion = 1;
constexpr size_t kMaxBeaconBytes = 256;
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxFrameBody = 2048;
constexpr size_t kFramePrefix = 4;
constexpr size_t kPacketHeader = 12;
constexpr size_t kMaxPacketPayload = 1011;
constexpr int32_t kFirstPacketType = 10000;
constexpr int32_t kLastPacketType = 10008;

enum FrameKind : uint8_t { kFrameHello = 1, kFrameKeepalive = 2, kFramePacket = 3 };

struct Beacon {
    uint64_t nonce = 0;
    uint16_t tcpPort = 0;
    std::string matchName;
    std::string displayName;
};

constexpr size_t kMaxInvitationBytes = 288;

struct Invitation {
    uint64_t nonce = 0;
    std::string matchName;
    std::string inviterName;
    std::string inviterPlayerID;
    std::string inviteePlayerID;
};
// Writes the invitation; the bytes written, 0 when a name is empty or too long.
size_t encodeInvitation(const Invitation& invitation, uint8_t* out, size_t capacity);
std::optional<Invitation> decodeInvitation(const uint8_t* data, size_t size, std::string* reason = nullptr);
// Whether a datagram starts as an invitation does (beacon readers skip those).
bool looksLikeInvitation(const uint8_t* data, size_t size);

// Writes the beacon; the bytes written, 0 when a name is too long.
size_t encodeBeacon(const Beacon& beacon, uint8_t* out, size_t capacity);
std::optional<Beacon> decodeBeacon(const uint8_t* data, size_t size, std::string* reason = nullptr);

struct Hello {
    uint64_t nonce = 0;
    std::string matchName;
    std::string displayName;
    std::string playerID;
};
// The largest hello frame: prefix, kind, magic, version, nonce and three
// names of 64 bytes.
constexpr size_t kMaxHelloFrameBytes = kFramePrefix + 1 + 4 + 2 + 8 + 3 * (1 + kMaxNameBytes);
// The whole hello frame (prefix included); 0 when it does not fit.
size_t encodeHelloFrame(const Hello& hello, uint8_t* out, size_t capacity);
// A hello frame's data (after the kind byte).
std::optional<Hello> decodeHello(const uint8_t* data, size_t size, std::string* reason = nullptr);

enum class FrameResult { NeedMore, Frame, Fault };
// The first frame of the bytes: on Frame, `kind`, `body` (after the kind
// byte) and `bodySize`, with `consumed` the frame's whole size; on Fault, the
// reason. NeedMore until a whole frame is there.
FrameResult nextFrame(const uint8_t* data, size_t size, size_t& consumed, uint8_t& kind, const uint8_t*& body,
                      size_t& bodySize, std::string* reason = nullptr);
// Writes a frame header (prefix and kind) for a body of `dataSize` bytes
// after the kind; returns the header's size (5).
size_t writeFrameHeader(uint8_t* out, uint8_t kind, size_t dataSize);

// A packet checked whole.
struct Packet {
    int32_t number = 0;
    int32_t type = 0;
    const uint8_t* payload = nullptr;
    size_t payloadSize = 0;
    // Dictionary payloads decoded (10001, 10003, 10005, 10006, 10008).
    Value dict;
    // A type outside 10000..10008: nothing more was checked; ignore it.
    bool unknownType = false;
};
// Checks a packet: the header against the bytes, a dictionary payload as a
// flat binary property list whose known entries have their types and
// ranges, a coin toss of 4 bytes, a ghost record sound and as long as the
// payload. False with the reason for anything else.
bool decodePacket(const uint8_t* data, size_t size, Packet& out, std::string* reason = nullptr);
// Whether the packet type carries a dictionary.
bool isDictionaryType(int32_t type);
// Checks the entries of a decoded packet dictionary.
bool checkPacketEntries(const Value& dict, std::string* reason = nullptr);

// The data-only object of one local-network datagram, of any property-list
// data type (nesting up to 8, at most 64 KiB decoded), or nothing with the
// reason.
std::optional<Value> decodeDatagram(const uint8_t* data, size_t size, std::string* reason = nullptr);
constexpr size_t kMaxDatagramBytes = 64 * 1024;

// A peer's text for a log line: control characters become "?".
std::string printable(const std::string& text);
constexpr int kMaxDatagramDepth = 8;

}  // namespace LanWire
