// A live race's ghost record over loopback TCP: a 152-byte sprite update
// stamped, framed and sent by one match object, then read, cut from the
// stream, checked and handed to the ghost delegate of another, against the
// same 152 bytes sent and received raw on a pair of loopback TCP sockets.
// The "allocs" counter is heap allocations per record in steady state.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "GameEngineGhostRecordSpriteUpdate.h"
#include "GameEngineMultiplayer.h"
#include "LanMatchLink.h"

namespace {

// A match whose packets go through a link of the bench's own.
class BenchMatch : public GameEngineMultiplayer {
public:
    // The link is built with this match, and it calls back into the lan* overrides below.
    LanMatchLink link{this};
    // Sets the playing state directly, with no matchmaking exchange between the two matches.
    void play() { forceState(kStatePlaying); }
    void lanConnected(const std::string&) override {}
    // Incoming bytes go straight into receivePacket, which is the receive path being measured.
    void lanPacket(const uint8_t* p, size_t n) override { receivePacket(p, n); }
    // If the link ends, the process aborts instead of leaving the wait loop in one() spinning
    // forever.
    void lanEnded() override { std::abort(); }

protected:
    // Every outgoing packet goes through the bench's own link, with the reliable flag passed
    // through unchanged.
    bool transportSend(const uint8_t* p, size_t n, bool reliable) override { return link.send(p, n, reliable); }
};

// Counts ghost deliveries; one() waits until received changes.
struct Counter : GameEngineMultiplayerDelegateGhostData {
    uint64_t received = 0;
    void receiveGhostData(const void*, size_t) override { ++received; }
    void newMultiplayerGameWithGameId(int32_t) override {}
};

struct Record {
    // 8-byte alignment allows the casts below to the record structs.
    alignas(8) uint8_t bytes[152] = {};
    Record() {
        auto* r = reinterpret_cast<GameEngineGhostRecordSpriteUpdate*>(bytes);
        r->base.type = 2;
        r->base.length = 152;
        r->base.tick = 10;
        r->count = 3;
        // The three sprites differ only in x (0, 1 and 2); y is 2.0 for all of them.
        for (int i = 0; i < 3; ++i) r->sprites()[i] = GameEngineGhostSprite{1, 0, {double(i), 2.0}, 10.f, 1.f, 1.f, 0};
    }
    GameEngineGhostRecordBase* base() { return reinterpret_cast<GameEngineGhostRecordBase*>(bytes); }
};

void BM_GhostRecordThroughTheLiveRace(benchmark::State& state) {
    // Overwrites any existing values, so both matches use this port and a loopback broadcast
    // address.
    setenv("VELMORATRIX_LAN_PORT", "47959", 1);
    setenv("VELMORATRIX_LAN_BROADCAST", "127.255.255.255", 1);
    Ref<BenchMatch> a = makeRef<BenchMatch>(), b = makeRef<BenchMatch>();
    if (!a->link.startMatchmaking("bench", "A") || !b->link.startMatchmaking("bench", "B")) {
        state.SkipWithError("no sockets");
        return;
    }
    // Polls both links every 1 ms until both are open. There is no timeout.
    while (!a->link.open() || !b->link.open()) {
        a->link.poll();
        b->link.poll();
        usleep(1000);
    }
    // Lifts the packet rate limit on b, the receiving side, to SIZE_MAX.
    b->link.setMaxPacketsPerSecond(SIZE_MAX);
    a->play();
    b->play();
    Counter counter;
    b->setDelegateGhostData(&counter);
    Record record;
    // Sends one record from a, polls a once, then polls b until the delegate has counted exactly
    // one more delivery.
    auto one = [&] {
        const uint64_t before = counter.received;
        a->sendGhostRecord(record.base());
        a->link.poll();
        while (counter.received == before) b->link.poll();
    };
    // 100 records are sent before the allocation baseline is read, so one-time setup is not
    // counted.
    for (int i = 0; i < 100; ++i) one();
    const uint64_t allocs = bench::allocationCount();
    for (auto _ : state) one();
    state.counters["allocs"] = benchmark::Counter(double(bench::allocationCount() - allocs) / double(state.iterations()));
}
BENCHMARK(BM_GhostRecordThroughTheLiveRace);

void BM_RawLoopbackSendRecv(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    listen(listener, 1);
    // at had port 0, so the kernel picked a free port; getsockname reads it back, and the connect
    // below then targets it.
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const int out = socket(AF_INET, SOCK_STREAM, 0);
    connect(out, reinterpret_cast<sockaddr*>(&at), sizeof at);
    // accept runs after connect, which works because the listen backlog holds the pending
    // connection.
    const int in = accept(listener, nullptr, nullptr);
    int one = 1;
    // With TCP_NODELAY on the sender, each 152-byte send goes out immediately instead of being
    // held back by Nagle's algorithm.
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Record record;
    uint8_t buffer[152];
    const uint64_t allocs = bench::allocationCount();
    for (auto _ : state) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        send(out, record.bytes, sizeof record.bytes, MSG_NOSIGNAL);
        size_t got = 0;
        // recv can return fewer bytes than asked, so the loop reads until all 152 have arrived. It
        // stops early on error or close (n <= 0).
        while (got < sizeof buffer) {
            const ssize_t n = recv(in, buffer + got, sizeof buffer - got, 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        // Keeps the received bytes observable, so the reads are not optimized away.
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["allocs"] = benchmark::Counter(double(bench::allocationCount() - allocs) / double(state.iterations()));
    close(in);
    close(out);
    close(listener);
}
BENCHMARK(BM_RawLoopbackSendRecv);

}  // namespace

BENCHMARK_MAIN();
