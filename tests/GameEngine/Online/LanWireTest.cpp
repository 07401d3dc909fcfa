// The live race's decoders on the local network: beacons, stream frames,
// hellos, packets and the link's datagrams, each checked before use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "LanBinaryPlist.h"
#include "LanWire.h"
#include "PropertyList.h"

namespace {

// Encodes a Value with the project's binary property-list writer; the dereference assumes the
// encoding succeeds.
std::vector<uint8_t> bytesOf(const Value& v) {
    Bytes b = *PropertyList::toBinary(v);
    return {b.begin(), b.end()};
}

// A binary property list from hand-made objects (one-byte references,
// two-byte offsets), for shapes our encoder never writes.
std::vector<uint8_t> handList(const std::vector<std::vector<uint8_t>>& objects, uint8_t top = 0) {
    // Writes the standard "bplist00" header, then each object in turn, noting its offset as a
    // 16-bit value, so the whole list must stay under 64 KiB.
    std::vector<uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint16_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(uint16_t(out.size()));
        out.insert(out.end(), o.begin(), o.end());
    }
    const size_t table = out.size();
    // The offset table follows the objects; each entry is two big-endian bytes, matching the
    // offset size set in the trailer.
    for (uint16_t off : offsets) {
        out.push_back(uint8_t(off >> 8));
        out.push_back(uint8_t(off));
    }
    // Standard 32-byte trailer: byte 6 gives the offset size (2), byte 7 the reference size (1),
    // and bytes 15, 23 and 30 to 31 hold the low bytes of the object count, the top object and the
    // table offset, so fewer than 256 objects fit.
    uint8_t trailer[32] = {};
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = uint8_t(objects.size());
    trailer[23] = top;
    trailer[30] = uint8_t(table >> 8);
    trailer[31] = uint8_t(table);
    out.insert(out.end(), trailer, trailer + 32);
    return out;
}

// A packet is a 12-byte header of three host-order int32 values (3, the type and the payload
// length) followed by the payload; packet(10008, a 20-byte payload) gives 32 bytes.
std::vector<uint8_t> packet(int32_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> p(12 + payload.size());
    const int32_t header[3] = {3, type, int32_t(payload.size())};
    std::memcpy(p.data(), header, 12);
    std::copy(payload.begin(), payload.end(), p.begin() + 12);
    return p;
}

// One way to spoil good bytes: a label for the trace, the offset and byte to write there, and how
// far to move the size handed to the decoder.
struct Corruption {
    const char* what;
    size_t at;
    uint8_t value;
    int sizeChange;
};

// Each corruption of good bytes (one byte set, then the size changed by
// sizeChange) is refused with a reason.
template <class Decode>
void expectRefused(const uint8_t* good, size_t n, std::initializer_list<Corruption> cases, Decode decode) {
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad(good, good + n);
        // An extra zero byte lets a sizeChange of +1 hand the decoder one trailing byte that
        // really exists; -1 drops the last good byte.
        bad.push_back(0);
        bad[c.at] = c.value;
        std::string reason;
        EXPECT_FALSE(decode(bad.data(), size_t(int(n) + c.sizeChange), &reason));
        // A refusal must also say why, so the reason string may not stay empty.
        EXPECT_FALSE(reason.empty());
    }
}

TEST(LanWireTest, BeaconsRoundTripAndBadOnesAreRefused) {
    uint8_t buf[256];
    const size_t n = LanWire::encodeBeacon({0xAABBCCDDEEFF0011ull, 256, "T", "Ann"}, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    auto b = LanWire::decodeBeacon(buf, n);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->nonce, 0xAABBCCDDEEFF0011ull);
    EXPECT_EQ(b->tcpPort, 256);
    EXPECT_EQ(b->matchName, "T");
    EXPECT_EQ(b->displayName, "Ann");
    // A 65-byte match name is not encoded at all: the encoder returns 0 rather than writing a
    // beacon the decoder would refuse.
    EXPECT_EQ(LanWire::encodeBeacon({1, 1, std::string(65, 'x'), ""}, buf, sizeof buf), 0u);
    expectRefused(buf, n,
                  {{"magic", 0, 'X', 0}, {"version", 4, 9, 0}, {"port 0", 15, 0, 0}, {"name over 64", 16, 65, 0},
                   {"name not UTF-8", 17, 0xFF, 0}, {"trailing byte", 0, 'V', 1}, {"cut short", 0, 'V', -1}},
                  [](const uint8_t* d, size_t size, std::string* why) { return LanWire::decodeBeacon(d, size, why); });
}

TEST(LanWireTest, InvitationsRoundTripAndBadOnesAreRefused) {
    // One byte larger than the largest invitation, so the longest-names encoding below is not cut
    // off by the buffer.
    uint8_t buf[LanWire::kMaxInvitationBytes + 1];
    const LanWire::Invitation sent{0x0102030405060708ull, "invite-1", "Ann", "L:a", "L:b"};
    const size_t n = LanWire::encodeInvitation(sent, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    auto v = LanWire::decodeInvitation(buf, n);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->nonce, sent.nonce);
    EXPECT_EQ(v->matchName, "invite-1");
    EXPECT_EQ(v->inviterName, "Ann");
    EXPECT_EQ(v->inviterPlayerID, "L:a");
    EXPECT_EQ(v->inviteePlayerID, "L:b");
    // The same bytes are refused by the beacon decoder, so the two kinds cannot be mistaken for
    // each other.
    EXPECT_FALSE(LanWire::decodeBeacon(buf, n)) << "an invitation is no beacon";
    // The longest names fit; an empty id or a name over 64 bytes is not written.
    const std::string longest(64, 'x');
    EXPECT_GT(LanWire::encodeInvitation({1, longest, longest, longest, longest}, buf, sizeof buf), 0u);
    EXPECT_EQ(LanWire::encodeInvitation({1, "m", "Ann", "L:a", ""}, buf, sizeof buf), 0u);
    EXPECT_EQ(LanWire::encodeInvitation({1, std::string(65, 'x'), "", "L:a", "L:b"}, buf, sizeof buf), 0u);

    // Re-encoding restores buf after the calls above wrote into it, and checks that it gives the
    // same n.
    ASSERT_EQ(LanWire::encodeInvitation(sent, buf, sizeof buf), n);
    // Offsets: magic 0, version 4, nonce 6, then the names: the match at 14
    // ("invite-1"), the inviter's name at 23, its id at 27, the invited id at 31.
    expectRefused(buf, n,
                  {{"a beacon's magic", 3, 'R', 0}, {"version", 4, 2, 0}, {"empty match name", 14, 0, 0},
                   {"name over 64", 23, 65, 0}, {"id not UTF-8", 28, 0xC0, 0}, {"empty invited id", 31, 0, 0},
                   {"trailing byte", 0, 'V', 1}, {"cut short", 0, 'V', -1}, {"under the header", 0, 'V', -int(n) + 10}},
                  [](const uint8_t* d, size_t size, std::string* why) { return LanWire::decodeInvitation(d, size, why); });
}

TEST(LanWireTest, FramesAreCutByTheirLengthAndHugeOrEmptyOnesAreFaults) {
    uint8_t hello[128];
    const size_t n = LanWire::encodeHelloFrame({5, "T", "Ann", "G:1"}, hello, sizeof hello);
    size_t consumed = 0, size = 0;
    uint8_t kind = 0;
    const uint8_t* body = nullptr;
    // One byte short of a whole frame only asks for more bytes; the full frame is cut at exactly n
    // and handed back as kind, body and size.
    EXPECT_EQ(LanWire::nextFrame(hello, n - 1, consumed, kind, body, size), LanWire::FrameResult::NeedMore);
    ASSERT_EQ(LanWire::nextFrame(hello, n, consumed, kind, body, size), LanWire::FrameResult::Frame);
    EXPECT_EQ(consumed, n);
    EXPECT_EQ(kind, LanWire::kFrameHello);
    auto h = LanWire::decodeHello(body, size);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->displayName, "Ann");
    EXPECT_EQ(h->playerID, "G:1");

    // Each length is refused from its 4-byte prefix alone, before any body arrives: 0 is empty,
    // and 2049 and 10 million are too long.
    for (uint32_t length : {0u, 2049u, 10u * 1000 * 1000}) {
        uint8_t prefix[4];
        std::memcpy(prefix, &length, 4);
        std::string reason;
        EXPECT_EQ(LanWire::nextFrame(prefix, 4, consumed, kind, body, size, &reason), LanWire::FrameResult::Fault)
            << length;
    }
    // A hello name over 64 bytes or not UTF-8.
    std::vector<uint8_t> data(body, body + size);
    data[16] = 65;  // the display name's length byte follows "T"
    EXPECT_FALSE(LanWire::decodeHello(data.data(), data.size()));
    data = std::vector<uint8_t>(body, body + size);
    data[17] = 0xC0;
    EXPECT_FALSE(LanWire::decodeHello(data.data(), data.size()));
    // A hello may stop after the display name (no player id); nothing may
    // follow the id.
    data = std::vector<uint8_t>(body, body + size - 4);
    auto bare = LanWire::decodeHello(data.data(), data.size());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->displayName, "Ann");
    EXPECT_EQ(bare->playerID, "");
    data = std::vector<uint8_t>(body, body + size);
    data.push_back(0);
    EXPECT_FALSE(LanWire::decodeHello(data.data(), data.size()));
}

TEST(LanWireTest, PacketEntriesMustHaveTheirTypesAndRanges) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        Value value;
        bool ok;
    };
    // Each case puts one key and value in a dictionary inside a type-10008 packet; for example,
    // GameID must be an integer from 0 to 0x7FFFFFFF, Pack a string of at most 256 bytes,
    // FinishReason at most 7, and FinishTime a finite number from 0 to 86400.
    const Case cases[] = {
        {"GameID", 0, true},           {"GameID", 0x7FFFFFFF, true},     {"GameID", -1, false},
        {"GameID", 0x80000000LL, false}, {"GameID", "1", false},          {"Token", 1.5, false},
        {"OK", true, true},            {"OK", 1, false},                 {"Pack", std::string(256, 'p'), true},
        {"Pack", std::string(257, 'p'), false}, {"Bike", 3, false},       {"FinishReason", 7, true},
        {"FinishReason", 8, false},    {"FinishTime", 86400.0, true},    {"FinishTime", 86400.5, false},
        {"FinishTime", -0.5, false},   {"FinishTime", inf, false},       {"FinishTime", std::nan(""), false},
        {"Time", "anything", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.describe());
        const std::vector<uint8_t> p = packet(10008, bytesOf(Value::dictionary({{c.key, c.value}})));
        LanWire::Packet out;
        std::string reason;
        EXPECT_EQ(LanWire::decodePacket(p.data(), p.size(), out, &reason), c.ok) << reason;
    }
}

TEST(LanWireTest, PacketHeadersAndGhostRecordsAreCheckedAgainstTheBytes) {
    LanWire::Packet out;
    // 12 + 1011 = 1023 bytes are accepted and marked unknownType rather than refused, while 12 +
    // 1012 = 1024 bytes are refused.
    std::vector<uint8_t> ok = packet(10050, std::vector<uint8_t>(1011, 1));
    EXPECT_TRUE(LanWire::decodePacket(ok.data(), ok.size(), out));
    EXPECT_TRUE(out.unknownType);
    std::vector<uint8_t> big = packet(10050, std::vector<uint8_t>(1012, 1));
    EXPECT_FALSE(LanWire::decodePacket(big.data(), big.size(), out));
    EXPECT_FALSE(LanWire::decodePacket(ok.data(), 11, out));
    // The header still says 1011 payload bytes, but only 1010 are handed over.
    EXPECT_FALSE(LanWire::decodePacket(ok.data(), ok.size() - 1, out)) << "length field past the bytes";

    // Ghost records: a 152-byte sprite update with three sprites is sound.
    auto record = [](int32_t type, int32_t length, int32_t count) {
        // A zero-filled record of at least 32 bytes: six int32 values (the record type, 1, 0, 0,
        // its length and 5), then a count at offset 24.
        std::vector<uint8_t> r(size_t(std::max(length, 32)), 0);
        const int32_t head[6] = {type, 1, 0, 0, length, 5};
        std::memcpy(r.data(), head, sizeof head);
        std::memcpy(r.data() + 24, &count, 4);
        return r;
    };
    std::vector<uint8_t> sprite = record(2, 152, 3);
    // The temporary packet lives until the end of the full expression, so its data stays valid for
    // the call; the size is 12 + 152.
    EXPECT_TRUE(LanWire::decodePacket(packet(10007, sprite).data(), 12 + 152, out));
    struct Bad {
        const char* what;
        std::vector<uint8_t> payload;
    };
    std::vector<uint8_t> longer = sprite;
    // The record's length field still says 152, while the payload holding it is 160 bytes.
    longer.resize(160);
    std::vector<uint8_t> change = record(1, 120, 0);
    // Fills 64 bytes from offset 24 of a 120-byte change record with 'a', so no zero byte ends the
    // name held there.
    std::memset(change.data() + 24, 'a', 64);
    std::vector<uint8_t> nonFinite = sprite;
    const double nan = std::nan("");
    std::memcpy(nonFinite.data() + 40, &nan, 8);  // the first sprite's x
    std::vector<uint8_t> huge = sprite;
    const double far = 2e6;
    std::memcpy(huge.data() + 40, &far, 8);
    const Bad bad[] = {
        {"record shorter than the payload", longer},
        {"length not a multiple of 8", record(2, 156, 3)},
        {"animation update not 64 bytes", record(0, 72, 0)},
        {"animation change not 120 bytes", record(1, 128, 0)},
        {"sprite count against the size", record(2, 152, 4)},
        {"unterminated name", change},
        {"value not finite", nonFinite},
        {"value beyond 1e6", huge},
    };
    // Each spoiled payload goes in a type-10007 packet and must be refused with a reason.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        const std::vector<uint8_t> p = packet(10007, b.payload);
        std::string reason;
        EXPECT_FALSE(LanWire::decodePacket(p.data(), p.size(), out, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

TEST(LanWireTest, DatagramsAreDataOnlyObjectsOfBoundedDepthAndSize) {
    Value nested = Value::dictionary({{"leaf", 1}});
    // The first dictionary is one level, and the loop wraps it seven more times: eight levels are
    // accepted, and one more wrap makes nine, which are refused.
    for (int depth = 1; depth < 8; ++depth) nested = Value::dictionary({{"d", nested}});
    const std::vector<uint8_t> eight = bytesOf(nested);
    auto got = LanWire::decodeDatagram(eight.data(), eight.size());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, nested);
    const std::vector<uint8_t> nine = bytesOf(Value::dictionary({{"d", nested}}));
    EXPECT_FALSE(LanWire::decodeDatagram(nine.data(), nine.size()));
    // Any object may be the root; an array counts as a level as well.
    const std::vector<uint8_t> list = bytesOf(Value::array({nested["d"]}));
    got = LanWire::decodeDatagram(list.data(), list.size());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, Value::array({nested["d"]}));
    const std::vector<uint8_t> deep = bytesOf(Value::array({nested}));
    EXPECT_FALSE(LanWire::decodeDatagram(deep.data(), deep.size()));
    const std::vector<uint8_t> text = bytesOf(Value("plain"));
    got = LanWire::decodeDatagram(text.data(), text.size());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, Value("plain"));
    EXPECT_FALSE(LanWire::decodeDatagram(eight.data(), eight.size() - 1)) << "truncated";
    EXPECT_FALSE(LanWire::decodeDatagram(eight.data(), 70 * 1024)) << "over 64 KiB";

    // One array named fifteen times at every level would decode to 15^6
    // items: refused by the byte budget, not expanded.
    std::vector<std::vector<uint8_t>> objects;
    // Standard markers: 0xD1 is a dictionary of one entry (key reference 1, value reference 2),
    // and 0x51 is a one-character ASCII string.
    objects.push_back({0xD1, 1, 2});  // 0: {"k": 2}
    objects.push_back({0x51, 'k'});   // 1: "k"
    for (uint8_t i = 2; i < 8; ++i) {
        // 0xAF is an array whose count follows as the one-byte integer 0x10 15; objects 2 to 7
        // each name the next object 15 times and the last names "k", so the six levels would
        // expand to 11,390,625 leaves.
        objects.push_back({0xAF, 0x10, 15});
        for (int k = 0; k < 15; ++k) objects.back().push_back(uint8_t(i + 1 < 8 ? i + 1 : 1));
    }
    const std::vector<uint8_t> bomb = handList(objects);
    std::string reason;
    EXPECT_FALSE(LanWire::decodeDatagram(bomb.data(), bomb.size(), &reason));
    EXPECT_FALSE(reason.empty());
    // A dictionary that names itself.
    const std::vector<uint8_t> cycle = handList({{0xD1, 1, 0}, {0x51, 'k'}});
    EXPECT_FALSE(LanWire::decodeDatagram(cycle.data(), cycle.size()));
}

}  // namespace
