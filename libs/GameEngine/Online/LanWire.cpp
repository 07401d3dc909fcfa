/*
 * Encodes and checks the byte formats of the local-network race: beacons and invitations as single
 * datagrams, hello, keepalive and packet frames on the stream, packets with typed payloads, and
 * generic datagram objects. Every encoder checks name lengths first and returns 0 rather than
 * write part of a message. Every decoder moves a cursor through getName, which bounds each read
 * against the size, and finishes with endsAt so trailing bytes are rejected. Integers are
 * little-endian through put and get. Failures report their reason through fail, so callers may
 * pass a null reason pointer.
 */
#include "LanWire.h"

#include <cmath>
#include <cstring>

#include "GameEngineGhostRecordValidator.h"
#include "LanBinaryPlist.h"
#include "Log.h"

namespace LanWire {
namespace {

constexpr uint8_t kMagic[4] = {'V', 'M', 'L', 'R'};
constexpr uint8_t kInvitationMagic[4] = {'V', 'M', 'L', 'I'};

bool fail(std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return false;
}

template <class T>
void put(uint8_t*& p, T v) {
    // Byte i holds bits 8i..8i+7, so put<uint16_t> of 0x1234 writes 34 then 12. The value is
    // widened to 64 bits first, which keeps the shift defined for every width used here.
    for (size_t i = 0; i < sizeof(T); ++i) *p++ = uint8_t(uint64_t(v) >> (8 * i));
}
template <class T>
T get(const uint8_t* p) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(p[i]) << (8 * i);
    return T(v);
}

// There is no bounds check here: every caller has already rejected names over 64 bytes and sized
// the buffer, so the u8 length never truncates.
void putName(uint8_t*& p, const std::string& s) {
    *p++ = uint8_t(s.size());
    std::memcpy(p, s.data(), s.size());
    p += s.size();
}

// A name of 0..64 bytes of UTF-8 at data[at]; moves `at` past it.
bool getName(const uint8_t* data, size_t size, size_t& at, std::string& out, bool mayBeEmpty, const char* what,
             std::string* reason) {
    // The length byte is read only once at < size holds. The test size - at < n, rather than at +
    // n > size, cannot wrap. NUL bytes are refused along with invalid UTF-8, so a name read from
    // the peer never holds a zero byte.
    if (at >= size) return fail(reason, stringWithFormat("%s cut short", what));
    const size_t n = data[at++];
    if (n > kMaxNameBytes) return fail(reason, stringWithFormat("%s of %zu bytes, over 64", what, n));
    if (size - at < n) return fail(reason, stringWithFormat("%s cut short", what));
    if (!mayBeEmpty && n == 0) return fail(reason, stringWithFormat("empty %s", what));
    if (!LanBinaryPlist::isValidUTF8(data + at, n) || std::memchr(data + at, 0, n))
        return fail(reason, stringWithFormat("%s is not UTF-8", what));
    out.assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return true;
}

// Both bounds are inclusive.
bool isInt(const Value& v, int64_t lo, int64_t hi) { return v.isInteger() && v.intValue() >= lo && v.intValue() <= hi; }

// The version after the four-byte magic.
bool versionOK(const uint8_t* data, const char* what, std::string* reason) {
    // Callers have already made sure at least six bytes are present.
    const unsigned version = get<uint16_t>(data + 4);
    return version == kVersion || fail(reason, stringWithFormat("%s version %u", what, version));
}

// A datagram of minSize..maxSize bytes that starts with the magic and our
// version.
bool datagramStartOK(const uint8_t* data, size_t size, size_t minSize, size_t maxSize, const uint8_t* magic,
                     const char* what, const char* notWhat, std::string* reason) {
    // minSize covers only the fixed fields that the caller reads directly; the names after them
    // are bounded by getName.
    if (!data || size < minSize || size > maxSize) return fail(reason, stringWithFormat("%s of %zu bytes", what, size));
    if (std::memcmp(data, magic, 4) != 0) return fail(reason, notWhat);
    return versionOK(data, what, reason);
}

// Nothing may follow the last field.
bool endsAt(size_t at, size_t size, const char* what, std::string* reason) {
    return at == size || fail(reason, stringWithFormat("bytes after the %s", what));
}

}  // namespace

size_t encodeBeacon(const Beacon& b, uint8_t* out, size_t capacity) {
    // For match "race" and display "Ann", need is 16 fixed bytes + 1 + 4 + 1 + 3 = 25. With both
    // names capped at 64 it is at most 146, which is under kMaxBeaconBytes.
    if (b.matchName.empty() || b.matchName.size() > kMaxNameBytes || b.displayName.size() > kMaxNameBytes) return 0;
    const size_t need = 4 + 2 + 8 + 2 + 1 + b.matchName.size() + 1 + b.displayName.size();
    if (need > capacity || need > kMaxBeaconBytes) return 0;
    uint8_t* p = out;
    std::memcpy(p, kMagic, 4);
    p += 4;
    put<uint16_t>(p, kVersion);
    put<uint64_t>(p, b.nonce);
    put<uint16_t>(p, b.tcpPort);
    putName(p, b.matchName);
    putName(p, b.displayName);
    return size_t(p - out);
}

std::optional<Beacon> decodeBeacon(const uint8_t* data, size_t size, std::string* reason) {
    if (!datagramStartOK(data, size, 16, kMaxBeaconBytes, kMagic, "beacon", "not a beacon", reason))
        return std::nullopt;
    Beacon b;
    // The offsets are: magic 0..3, version 4..5, nonce 6..13, port 14..15, names from 16.
    b.nonce = get<uint64_t>(data + 6);
    b.tcpPort = get<uint16_t>(data + 14);
    size_t at = 16;
    if (!getName(data, size, at, b.matchName, false, "match name", reason) ||
        !getName(data, size, at, b.displayName, true, "display name", reason))
        return std::nullopt;
    if (!endsAt(at, size, "beacon", reason)) return std::nullopt;
    // The port is checked last, so a malformed beacon reports its structural fault first.
    if (b.tcpPort == 0) {
        fail(reason, "beacon without a port");
        return std::nullopt;
    }
    return b;
}

bool looksLikeInvitation(const uint8_t* data, size_t size) {
    // Only the four-byte magic is compared; the version and the length are left to
    // decodeInvitation.
    return data && size >= 4 && std::memcmp(data, kInvitationMagic, 4) == 0;
}

size_t encodeInvitation(const Invitation& v, uint8_t* out, size_t capacity) {
    for (const std::string* name : {&v.matchName, &v.inviterPlayerID, &v.inviteePlayerID})
        if (name->empty() || name->size() > kMaxNameBytes) return 0;
    if (v.inviterName.size() > kMaxNameBytes) return 0;
    // The 4 counts the four length bytes. All names at 64 bytes give 18 + 256 = 274, within
    // kMaxInvitationBytes.
    const size_t need = 4 + 2 + 8 + 4 + v.matchName.size() + v.inviterName.size() + v.inviterPlayerID.size() +
                        v.inviteePlayerID.size();
    if (need > capacity || need > kMaxInvitationBytes) return 0;
    uint8_t* p = out;
    std::memcpy(p, kInvitationMagic, 4);
    p += 4;
    put<uint16_t>(p, kVersion);
    put<uint64_t>(p, v.nonce);
    putName(p, v.matchName);
    putName(p, v.inviterName);
    putName(p, v.inviterPlayerID);
    putName(p, v.inviteePlayerID);
    return size_t(p - out);
}

std::optional<Invitation> decodeInvitation(const uint8_t* data, size_t size, std::string* reason) {
    // 18 is the 14-byte header plus the four length bytes, the least a well-formed invitation can
    // hold. An invitation carries no port, so its names start at 14 rather than 16.
    if (!datagramStartOK(data, size, 18, kMaxInvitationBytes, kInvitationMagic, "invitation", "not an invitation",
                         reason))
        return std::nullopt;
    Invitation v;
    v.nonce = get<uint64_t>(data + 6);
    size_t at = 14;
    if (!getName(data, size, at, v.matchName, false, "match name", reason) ||
        !getName(data, size, at, v.inviterName, true, "inviter name", reason) ||
        !getName(data, size, at, v.inviterPlayerID, false, "inviter id", reason) ||
        !getName(data, size, at, v.inviteePlayerID, false, "invited player id", reason))
        return std::nullopt;
    if (!endsAt(at, size, "invitation", reason)) return std::nullopt;
    return v;
}

size_t writeFrameHeader(uint8_t* out, uint8_t kind, size_t dataSize) {
    uint8_t* p = out;
    // The length counts the kind byte too, so a keepalive with no data gets length 1 and an empty
    // body. The kind is written without advancing p; the returned 5 tells callers where the data
    // starts.
    put<uint32_t>(p, uint32_t(dataSize + 1));
    *p = kind;
    return kFramePrefix + 1;
}

size_t encodeHelloFrame(const Hello& h, uint8_t* out, size_t capacity) {
    if (h.matchName.empty() || h.matchName.size() > kMaxNameBytes || h.displayName.size() > kMaxNameBytes ||
        h.playerID.size() > kMaxNameBytes)
        return 0;
    // For match "race", name "Ann" and an empty id, data is 14 + 5 + 4 + 1 = 24, so the whole
    // frame is 4 + 1 + 24 = 29 bytes. Three 64-byte names give at most 209, under kMaxFrameBody.
    const size_t data = 4 + 2 + 8 + 1 + h.matchName.size() + 1 + h.displayName.size() + 1 + h.playerID.size();
    if (kFramePrefix + 1 + data > capacity) return 0;
    uint8_t* p = out + writeFrameHeader(out, kFrameHello, data);
    std::memcpy(p, kMagic, 4);
    p += 4;
    put<uint16_t>(p, kVersion);
    put<uint64_t>(p, h.nonce);
    putName(p, h.matchName);
    putName(p, h.displayName);
    putName(p, h.playerID);
    return size_t(p - out);
}

std::optional<Hello> decodeHello(const uint8_t* data, size_t size, std::string* reason) {
    // Fourteen bytes cover the magic, the version and the nonce, which are the fixed fields read
    // directly.
    if (!data || size < 14 || std::memcmp(data, kMagic, 4) != 0) {
        fail(reason, "hello without the magic");
        return std::nullopt;
    }
    if (!versionOK(data, "hello", reason)) return std::nullopt;
    Hello h;
    h.nonce = get<uint64_t>(data + 6);
    size_t at = 14;
    if (!getName(data, size, at, h.matchName, false, "hello match name", reason) ||
        !getName(data, size, at, h.displayName, true, "hello name", reason))
        return std::nullopt;
    // A hello that ends after the display name gives no player id.
    if (at < size && !getName(data, size, at, h.playerID, true, "hello player id", reason))
        return std::nullopt;
    // When the id is present, endsAt still rejects any bytes that follow it.
    if (!endsAt(at, size, "hello", reason)) return std::nullopt;
    return h;
}

FrameResult nextFrame(const uint8_t* data, size_t size, size_t& consumed, uint8_t& kind, const uint8_t*& body,
                      size_t& bodySize, std::string* reason) {
    // consumed, kind, body and bodySize are written only on Frame.
    if (size < kFramePrefix) return FrameResult::NeedMore;
    const uint32_t length = get<uint32_t>(data);
    // The length is checked as soon as the prefix arrives, so a bad prefix faults before any body
    // bytes are awaited.
    if (length == 0 || length > kMaxFrameBody) {
        fail(reason, stringWithFormat("frame length %u outside 1..2048", length));
        return FrameResult::Fault;
    }
    // Example: the prefix 05 00 00 00 with nine bytes buffered gives the kind at offset 4, a
    // four-byte body and consumed 9. With only eight bytes buffered the result is NeedMore.
    if (size - kFramePrefix < length) return FrameResult::NeedMore;
    kind = data[kFramePrefix];
    body = data + kFramePrefix + 1;
    bodySize = length - 1;
    consumed = kFramePrefix + length;
    return FrameResult::Frame;
}

bool isDictionaryType(int32_t type) {
    return type == 10001 || type == 10003 || type == 10005 || type == 10006 || type == 10008;
}

// Only the keys listed here are checked. Other keys pass with any value, and a listed key that is
// absent is not required.
bool checkPacketEntries(const Value& dict, std::string* reason) {
    for (const auto& [key, v] : dict.asDictionary()) {
        bool ok = true;
        if (key == "GameID" || key == "Token") {
            ok = isInt(v, 0, 0x7FFFFFFF);
        } else if (key == "OK") {
            ok = v.isBoolean();
        } else if (key == "Pack" || key == "Track" || key == "Bike") {
            ok = v.isString() && v.asString().size() <= 256;
        } else if (key == "FinishReason") {
            ok = isInt(v, 0, 7);
        } else if (key == "FinishTime") {
            ok = v.isNumber() && std::isfinite(v.doubleValue()) && v.doubleValue() >= 0 && v.doubleValue() <= 86400;
        }
        if (!ok) return fail(reason, stringWithFormat("entry \"%s\" has a wrong type or range", key.c_str()));
    }
    return true;
}

bool decodePacket(const uint8_t* data, size_t size, Packet& out, std::string* reason) {
    if (!data || size < kPacketHeader) return fail(reason, stringWithFormat("packet of %zu bytes, under 12", size));
    // out is reset first so no dictionary or flag from an earlier call survives. payload points
    // into data, so it stays valid only as long as those bytes do.
    out = Packet{};
    out.number = get<int32_t>(data);
    out.type = get<int32_t>(data + 4);
    const uint32_t length = get<uint32_t>(data + 8);
    if (length > kMaxPacketPayload) return fail(reason, stringWithFormat("packet length field %u over 1011", length));
    // The field must match the bytes exactly; 12 + 1011 = 1023 is the largest packet.
    if (length != size - kPacketHeader)
        return fail(reason, stringWithFormat("packet length field %u but %zu bytes came", length, size - kPacketHeader));
    out.payload = data + kPacketHeader;
    out.payloadSize = length;
    // An unknown type returns true with its payload unexamined.
    if (out.type < kFirstPacketType || out.type > kLastPacketType) {
        out.unknownType = true;
        return true;
    }
    if (out.type == 10000 && length != 4) return fail(reason, stringWithFormat("coin toss of %u bytes", length));
    if (out.type == 10007) {
        std::string why;
        const int32_t recordLength = GameEngineGhostRecordValidator::validate(out.payload, length, &why);
        // The validator gives 0 on failure and otherwise the record's length, which must fill the
        // payload exactly.
        if (recordLength == 0) return fail(reason, "ghost record: " + why);
        if (size_t(recordLength) != length)
            return fail(reason, stringWithFormat("ghost record of %d bytes in a payload of %u", recordLength, length));
    }
    if (isDictionaryType(out.type)) {
        std::string why;
        std::optional<Value> dict = LanBinaryPlist::readDictionary(out.payload, length, {1, 4096}, &why);
        if (!dict) return fail(reason, "payload is not a flat binary property-list dictionary: " + why);
        if (!checkPacketEntries(*dict, reason)) return false;
        // dict is filled only after its entries pass.
        out.dict = std::move(*dict);
    }
    return true;
}

std::string printable(const std::string& text) {
    std::string out = text;
    // Bytes 0x80 and above are kept, so multi-byte UTF-8 stays intact; only ASCII control bytes
    // and DEL become '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::optional<Value> decodeDatagram(const uint8_t* data, size_t size, std::string* reason) {
    // The size is checked before parsing, so an oversized datagram is rejected without being read.
    if (size > kMaxDatagramBytes) {
        fail(reason, stringWithFormat("datagram of %zu bytes, over 64 KiB", size));
        return std::nullopt;
    }
    return LanBinaryPlist::readObject(data, size, {kMaxDatagramDepth, kMaxDatagramBytes}, reason);
}

}  // namespace LanWire
