// Two links pair over the loopback network as two copies of the game would,
// carry packets both ways, and end on silence or the end of the stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "LanMatchLink.h"
#include "LanWire.h"
#include "Log.h"
#include "OnlineTestSupport.h"

namespace {

struct Recorder : LanMatchLink::Listener {
    std::string peer;
    std::vector<std::vector<uint8_t>> packets;
    int ended = 0;
    void lanConnected(const std::string& name) override { peer = name; }
    void lanPacket(const uint8_t* p, size_t n) override { packets.emplace_back(p, p + n); }
    void lanEnded() override { ++ended; }
};

class LanMatchLinkTest : public ::testing::Test {
protected:
    online_test::LanTestPort port{47000};
    // Polls both links until the condition holds (at most 10 s).
    template <class F>
    bool pollUntil(LanMatchLink& a, LanMatchLink& b, F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            a.poll();
            b.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(LanMatchLinkTest, TwoSidesOfOneNamePairAndCarryPacketsUntilTheStreamEnds) {
    Recorder ra, rb, rc;
    LanMatchLink a(&ra), b(&rb), other(&rc);
    ASSERT_TRUE(a.startMatchmaking("Match", "Ann"));
    ASSERT_TRUE(b.startMatchmaking("Match", "Bob"));
    ASSERT_TRUE(other.startMatchmaking("Another", "Cy"));
    ASSERT_TRUE(pollUntil(a, b, [&] {
        other.poll();
        return a.open() && b.open();
    }));
    EXPECT_EQ(ra.peer, "Bob");
    EXPECT_EQ(rb.peer, "Ann");
    EXPECT_FALSE(a.matchmaking()) << "beacons and the listening socket go once paired";
    EXPECT_FALSE(other.open());

    const uint8_t p[16] = {1, 0, 0, 0, 0x10, 0x27, 0, 0, 4, 0, 0, 0, 9, 9, 9, 9};
    EXPECT_TRUE(a.send(p, sizeof p, true));
    EXPECT_TRUE(b.send(p, 12, false));
    ASSERT_TRUE(pollUntil(a, b, [&] { return ra.packets.size() == 1 && rb.packets.size() == 1; }));
    EXPECT_EQ(rb.packets[0], std::vector<uint8_t>(p, p + 16));
    EXPECT_EQ(ra.packets[0].size(), 12u);

    LogCapture log;
    b.close();
    ASSERT_TRUE(pollUntil(a, b, [&] { return ra.ended == 1; }));
    EXPECT_EQ(log.count("LAN: dropped peer"), 1u);
    EXPECT_TRUE(log.contains("end of stream"));
    EXPECT_EQ(rb.ended, 0) << "closing ourselves calls nothing back";
}

TEST_F(LanMatchLinkTest, HellosOfTheLongestNamesPairAndCarryThePlayerIds) {
    // Match name, display names and player ids all of 64 bytes.
    const std::string match(64, 'm'), ann(64, 'a'), bob(64, 'b');
    Recorder ra, rb;
    LanMatchLink a(&ra), b(&rb);
    ASSERT_TRUE(a.startMatchmaking(match, ann, {}, "G:" + std::string(62, '1')));
    ASSERT_TRUE(b.startMatchmaking(match, bob, {}, "G:" + std::string(62, '2')));
    ASSERT_TRUE(pollUntil(a, b, [&] { return a.open() && b.open(); }));
    EXPECT_EQ(ra.peer, bob);
    EXPECT_EQ(rb.peer, ann);
    EXPECT_EQ(a.peerPlayerID(), "G:" + std::string(62, '2'));
    EXPECT_EQ(b.peerPlayerID(), "G:" + std::string(62, '1'));
}

TEST_F(LanMatchLinkTest, TenSecondsOfSilenceEndTheMatchAndKeepalivesPreventIt) {
    double now = 100;
    Recorder ra, rb;
    LanMatchLink a(&ra), b(&rb);
    a.setClock([&] { return now; });
    b.setClock([&] { return now; });
    ASSERT_TRUE(a.startMatchmaking("Quiet", "Ann"));
    ASSERT_TRUE(b.startMatchmaking("Quiet", "Bob"));
    ASSERT_TRUE(pollUntil(a, b, [&] {
        now += 0.001;
        return a.open() && b.open();
    }));
    // While b answers, its keepalives keep a's match open for 12 s.
    for (int i = 0; i < 12; ++i) {
        now += 1;
        b.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        a.poll();
    }
    EXPECT_EQ(ra.ended, 0);
    // Unreliable packets are dropped while 64 KiB wait; reliable ones fail
    // once the buffer is full.
    std::vector<uint8_t> big(1000, 0);
    size_t queued = 0;
    while (b.send(big.data(), big.size(), true) && queued < 1000) ++queued;
    EXPECT_GE(b.pendingBytes(), LanMatchLink::kUnreliableBacklog);
    const size_t pending = b.pendingBytes();
    EXPECT_TRUE(b.send(big.data(), 100, false));
    EXPECT_EQ(b.pendingBytes(), pending);
    // Now b stays silent (never polled): 10 s on a's clock end it.
    LogCapture log;
    now += 10.5;
    a.poll();
    EXPECT_EQ(ra.ended, 1);
    EXPECT_TRUE(log.contains("peer silent for 10 s"));
}

}  // namespace
