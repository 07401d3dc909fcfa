// The local-network datagram link: every data-only object reaches the
// delegate as it is, raw blocks are collected piece by piece, and replies go
// to the last sender.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "GameEngineBonjour.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

// Records every object and raw block the link hands to its delegate, in arrival order, so each
// test can compare them with what it sent.
struct Receiver : GameEngineBonjourDelegate {
    std::vector<Value> objects;
    std::vector<std::vector<uint8_t>> blocks;
    void bonjourRecv(const Value& v) override { objects.push_back(v); }
    void bonjourRecvRaw(const uint8_t* d, size_t n) override { blocks.emplace_back(d, d + n); }
};

// Builds the 8-byte piece that announces a raw block: the size in host byte order in bytes 0 to 3,
// then kRawStartMark in bytes 4 to 7; for example, start(100) opens a block that completes once
// exactly 100 bytes of later pieces have been gathered.
std::vector<uint8_t> start(int32_t size) {
    std::vector<uint8_t> s(8);
    const uint32_t mark = GameEngineBonjour::kRawStartMark;
    std::memcpy(s.data(), &size, 4);
    std::memcpy(s.data() + 4, &mark, 4);
    return s;
}

TEST(LanBonjourTest, RawBlocksCompleteOnlyWithPiecesThatFit) {
    Receiver r;
    Ref<GameEngineBonjour> link = makeRef<GameEngineBonjour>();
    link->setDelegate(&r);
    link->setRawPacketFlow(true);
    const std::vector<uint8_t> p60(60, 1), p40(40, 2);
    auto feed = [&](const std::vector<uint8_t>& d) { link->receiveDatagram(d.data(), d.size()); };
    // Trace: 60 bytes before any start are dropped; start(100) opens a block; 60 bytes are kept
    // (60 of 100); the next 60 would make 120, so they are dropped; 40 bytes make exactly 100 and
    // deliver the block, whose last byte comes from p40.
    feed(p60);  // no block yet: dropped
    feed(start(100));
    feed(p60);
    feed(p60);  // would overflow: dropped
    EXPECT_TRUE(r.blocks.empty());
    feed(p40);
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(r.blocks[0].size(), 100u);
    EXPECT_EQ(r.blocks[0][99], 2);
    // Sizes of 0, below 0 or above 4 MiB announce no block.
    for (int32_t size : {0, -5, GameEngineBonjour::kMaxRawBlock + 1}) {
        feed(start(size));
        // After an announcement that is refused, packetSize stays 0, and the following 40-byte
        // piece must not make a second block.
        EXPECT_EQ(link->packetSize(), 0) << size;
        feed(p40);
        EXPECT_EQ(r.blocks.size(), 1u);
    }
    // An 8-byte piece with the mark is always a start.
    feed(start(16));
    // Arrives while the 16-byte block is still open; it is taken as a new start of 8, not as 8
    // data bytes of the older block.
    feed(start(8));
    EXPECT_EQ(link->packetSize(), 8);
}

TEST(LanBonjourTest, ObjectsOfEveryKindFromAnySenderArriveAndRepliesNeedASender) {
    Receiver r;
    Ref<GameEngineBonjour> link = GameEngineBonjour::bonjourWithName("watch", "_vmwatch._udp", &r);
    ASSERT_NE(link->port(), 0);
    // Replies go to the last sender, so with no datagram received yet there is no address to send
    // to.
    EXPECT_FALSE(link->send(Value::dictionary({{"a", 1}}))) << "no sender yet";

    const int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(link->port());
    // Objects of every kind arrive as they were sent, not only dictionaries.
    const std::vector<Value> sent = {Value::dictionary({{"ask", "fps"}}), Value::array({"a", 1, true}),
                                     Value("fps"), Value(int64_t(60)), Value(Value::Data{1, 2, 3})};
    const char junk[] = "not a property list";
    LogCapture log;
    // The junk goes out first; it must be logged and dropped while every later object still
    // arrives.
    sendto(peer, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    for (const Value& v : sent) {
        const Bytes bytes = *PropertyList::toBinary(v);
        sendto(peer, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Datagrams arrive only through poll, so the test polls every 2 ms until all objects have
    // come, for at most 5 s.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (r.objects.size() < sent.size() && std::chrono::steady_clock::now() < end) {
        link->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(r.objects, sent);
    EXPECT_TRUE(log.contains("GameEngineBonjour: dropped a datagram"));
    EXPECT_TRUE(link->receivedData());

    ASSERT_TRUE(link->send(Value::dictionary({{"fps", 60}})));
    uint8_t reply[512];
    timeval tv{5, 0};
    // Stops recv from waiting forever if the reply never comes: 5 s at most.
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const ssize_t got = recv(peer, reply, sizeof reply, 0);
    ASSERT_GT(got, 0);
    auto v = PropertyList::parse(reply, size_t(got));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["fps"].intValue(), 60);
    close(peer);
}

}  // namespace
