// Seeds of the live race's and the local-network link's decoders, made by
// our own encoders.
#include <cstring>
#include <string>
#include <vector>

#include "FileIO.h"
#include "LanWire.h"
#include "PropertyList.h"
#include "SeedGen.h"

namespace seedgen {
namespace {

// Puts a payload behind a 12-byte header of three host-order 32-bit words: 7, the packet type and
// the payload length. An empty payload gives just the 12 header bytes, as for type 10002 below.
std::vector<uint8_t> packet(int32_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> p(12 + payload.size());
    const uint32_t header[3] = {7, uint32_t(type), uint32_t(payload.size())};
    std::memcpy(p.data(), header, 12);
    if (!payload.empty()) std::memcpy(p.data() + 12, payload.data(), payload.size());
    return p;
}

// Binary property list of the value; when the conversion fails, the packet gets an empty payload
// rather than being dropped.
std::vector<uint8_t> plist(const Value& v) {
    std::optional<Bytes> b = PropertyList::toBinary(v);
    return b ? std::vector<uint8_t>(b->begin(), b->end()) : std::vector<uint8_t>();
}

std::vector<uint8_t> ghostRecord() {
    // A sprite update with three sprites: 152 bytes.
    std::vector<uint8_t> r(152, 0);
    // Six 32-bit words. The fifth, 152, sits at byte 16, where the ghostrecord fuzzer reads a
    // record's length to cut packets, so this record is taken whole. The count 3 goes at byte 24,
    // and all other bytes stay zero.
    const int32_t head[6] = {2, 1, 0, 1, 152, 10};
    std::memcpy(r.data(), head, sizeof head);
    const int32_t count = 3;
    std::memcpy(r.data() + 24, &count, 4);
    return r;
}

// One packet each of types 10000, 10001, 10002, 10003, 10005, 10007 and 10008, in that order. The
// same list feeds both the livepacket seeds and the packet frames of the stream seed.
std::vector<std::vector<uint8_t>> packets() {
    return {packet(10000, {1, 2, 3, 4}),
            packet(10001, plist(Value::dictionary({{"Pack", "Beginner"}, {"Track", "k01"}, {"Bike", "Dirt Bike"},
                                                   {"Version", 1}, {"Token", 12345}}))),
            packet(10002, {}),
            packet(10003, plist(Value::dictionary({{"OK", true}, {"Bike", "Dirt Bike"}, {"Token", 12345}}))),
            packet(10005, plist(Value::dictionary({{"GameID", 1}, {"Time", 1.7e9}}))),
            packet(10007, ghostRecord()),
            packet(10008, plist(Value::dictionary({{"FinishReason", 6}, {"FinishTime", 41.5f}, {"GameID", 1}})))};
}

bool write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    return writeFileAtomically(dir + "/" + name, bytes.data(), bytes.size());
}

}  // namespace

// Writes the seeds of one fuzzer kind into outDir and returns false if any write fails; an unknown
// kind writes nothing and returns true.
bool live(const std::string& outDir, const std::string& kind) {
    bool ok = true;
    int i = 0;
    if (kind == "livepacket") {
        for (const auto& p : packets()) {
            // The livepacket fuzzer picks its state index from the first byte modulo 5, so
            // prefixing i % 5 gives packets 0 to 6 the indices 0, 1, 2, 3, 4, 0, 1 in turn.
            std::vector<uint8_t> withState{uint8_t(i % 5)};
            withState.insert(withState.end(), p.begin(), p.end());
            ok = write(outDir, "packet" + std::to_string(i++), withState) && ok;
        }
    } else if (kind == "liveframe") {
        std::vector<uint8_t> stream(256);
        // The buffer is cut down to the number of bytes the hello frame took.
        stream.resize(LanWire::encodeHelloFrame({42, "T", "Player", "G:42"}, stream.data(), stream.size()));
        // Five bytes, the same size as the header writeFrameHeader makes below, ending in the
        // keepalive kind; the liveframe fuzzer decodes nothing for this kind and just skips past
        // it.
        const uint8_t keepalive[5] = {1, 0, 0, 0, LanWire::kFrameKeepalive};
        stream.insert(stream.end(), keepalive, keepalive + 5);
        for (const auto& p : packets()) {
            uint8_t head[5];
            // Each packet goes behind a frame header of kind packet sized to it, so the stream is
            // a hello, a keepalive, then the seven packets back to back.
            LanWire::writeFrameHeader(head, LanWire::kFramePacket, p.size());
            stream.insert(stream.end(), head, head + 5);
            stream.insert(stream.end(), p.begin(), p.end());
        }
        ok = write(outDir, "stream", stream) && ok;
    } else if (kind == "lanbeacon") {
        std::vector<uint8_t> b(LanWire::kMaxBeaconBytes);
        // The resize keeps only the bytes encodeBeacon reports writing; the invitation below is
        // cut the same way.
        b.resize(LanWire::encodeBeacon({0x1122334455667788ull, 47000, "T", "Player"}, b.data(), b.size()));
        ok = write(outDir, "beacon", b) && ok;
        std::vector<uint8_t> v(LanWire::kMaxInvitationBytes);
        v.resize(LanWire::encodeInvitation({0x1122334455667788ull, "invite-0123456789abcdef", "Ann", "L:a", "L:b"},
                                           v.data(), v.size()));
        ok = write(outDir, "invitation", v) && ok;
    } else if (kind == "landatagram") {
        ok = write(outDir, "dict", plist(Value::dictionary({{"a", 1}, {"b", Value::array({"x", 2.5, true})},
                                                            {"c", Value::dictionary({{"d", Value::Data{1, 2}}})}}))) &&
             ok;
        // Eight bytes for the link's raw mode, which the landatagram fuzzer also uses by feeding
        // every datagram a second time with raw flow on.
        const uint8_t start[8] = {16, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE};
        ok = write(outDir, "rawstart", std::vector<uint8_t>(start, start + 8)) && ok;
    }
    return ok;
}

}  // namespace seedgen
