// The live-race protocol between two match objects joined in memory: the
// coin toss, the configuration, the start synchronisation, the finish
// reports, and what a broken packet from the peer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "Assert.h"
#include "GameEngineMultiplayer.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

// Records each delegate callback as a word, in arrival order, so a test can compare the whole
// sequence of callbacks one side received.
struct Events : GameEngineMultiplayerDelegate {
    std::vector<std::string> seen;
    void multiplayerConnected() override { seen.push_back("connected"); }
    void multiplayerStartGame() override { seen.push_back("start"); }
    void multiplayerReStartGame() override { seen.push_back("restart"); }
    void multiplayerDisconnected() override { seen.push_back("disconnected"); }
    void multiplayerReceiveGameFinish(const Value*) override { seen.push_back("finish"); }
};

// One side: what it sends waits in `outbox` for the test to deliver.
class Side : public GameEngineMultiplayer {
public:
    // Every packet this side sends is copied here, oldest first, and reaches the peer only when
    // pump or a test delivers it.
    std::deque<std::vector<uint8_t>> outbox;
    std::vector<std::string> faults;
    // When set, transportSend reports failure; the payload-size test sets it to show that one
    // refused send takes the match back to idle.
    bool refuse = false;
    // The dictionary that getMatchConfigurationData copies out as this side's proposal; its
    // "Track" value is what the first test expects the guest to hold once configuration settles.
    Value proposal = Value::dictionary({{"Pack", "Beginner"}, {"Track", "k01"}});
    bool acceptConfiguration = true;

    // Gives the side its coin-toss id and delegate and forces matchmaking ahead of matchFound. The
    // single 0.05 s update outlasts the 0.033 s wait, so the toss packet is already in outbox when
    // begin returns.
    void begin(uint32_t id, Events* events) {
        setUniqueID(id);
        setDelegate(events);
        forceState(kStateMatchmaking);
        matchFound("peer");
        update(0.05);  // the coin toss goes after 0.033 s
    }
    void enter(int state) { forceState(state); }
    void getMatchConfigurationData(Value& dict) override {
        for (const auto& [k, v] : proposal.asDictionary()) dict.set(k, v);
    }
    // Adopts the peer's dictionary as this side's configuration. With acceptConfiguration false
    // the reply gets no "OK", and the test at 190 shows the host then ends the match as a wrong
    // version.
    void setMatchConfigurationData(const Value& dict, Value* reply) override {
        setMatchConfigurationDict(dict);
        if (reply && acceptConfiguration) reply->set("OK", true);
    }
    // The finish data carries only a reason and a time; the first test still finds a GameID of 1
    // in the host's copy, so the match adds that key itself.
    void getGameFinishData(Value& dict) override {
        dict.set("FinishReason", 6);
        dict.set("FinishTime", 41.5);
    }

protected:
    // Stores a byte copy instead of sending anything; the trailing flag is ignored and plays no
    // part in any test.
    bool transportSend(const uint8_t* packet, size_t size, bool) override {
        if (refuse) return false;
        outbox.emplace_back(packet, packet + size);
        return true;
    }
    // Records the reason and ends the match. The broken-packet test relies on exactly one entry
    // per bad packet, the state going to idle, and "disconnected" being the last callback.
    void transportFault(const std::string& why) override {
        faults.push_back(why);
        matchEnded();
    }
};

// Delivers every waiting packet both ways until both outboxes are empty.
void pump(Side& a, Side& b) {
    // Delivering one packet can make the receiver queue replies, so passes repeat until one leaves
    // both outboxes empty. Within a pass all of a's waiting packets go first, then b's, each
    // side's in sending order.
    while (!a.outbox.empty() || !b.outbox.empty()) {
        for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            while (!from->outbox.empty()) {
                // The packet is moved out and popped before delivery, so the receiver runs on a
                // local copy rather than an element of a deque that pop_front destroys.
                std::vector<uint8_t> p = std::move(from->outbox.front());
                from->outbox.pop_front();
                to->receivePacket(p.data(), p.size());
            }
        }
    }
}

// Builds a raw packet: three native-order int32 header words (0, the type, a length), then the
// payload. The default -1 writes the true payload size; an explicit value lets a test lie. For
// example, packet(10001, {1,2,3}, 4) gives 15 bytes that claim a 4-byte payload.
std::vector<uint8_t> packet(int32_t type, const std::vector<uint8_t>& payload, int32_t lengthField = -1) {
    std::vector<uint8_t> p(12 + payload.size());
    const int32_t header[3] = {0, type, lengthField < 0 ? int32_t(payload.size()) : lengthField};
    std::memcpy(p.data(), header, 12);
    std::copy(payload.begin(), payload.end(), p.begin() + 12);
    return p;
}

// Serialises v as a binary property list and dereferences the result directly, so every value
// passed here must convert.
std::vector<uint8_t> plist(const Value& v) {
    Bytes b = *PropertyList::toBinary(v);
    return {b.begin(), b.end()};
}

class MultiplayerTest : public ::testing::Test {
protected:
    // Fresh sides for each test. connect gives the host id 200 and the guest 100, and the first
    // test shows the higher id takes the server role.
    Ref<Side> host = makeRef<Side>(), guest = makeRef<Side>();
    Events hostEvents, guestEvents;

    void connect() {
        host->begin(200, &hostEvents);
        guest->begin(100, &guestEvents);
        pump(*host, *guest);
    }
    void startRace() {
        connect();
        host->synchronizeGameConfiguration();
        guest->synchronizeGameConfiguration();
        pump(*host, *guest);
    }
    // Ticks both sides' start synchronisation until both answer YES.
    int synchronize() {
        // Each side is polled until it first answers true, then left alone while the other catches
        // up. The loop stops after 100 ticks, and the tick count is returned so a test can bound
        // it.
        bool h = false, g = false;
        int ticks = 0;
        while (!(h && g) && ticks < 100) {
            if (!h) h = host->synchronizeGameStart(1.0 / 60);
            if (!g) g = guest->synchronizeGameStart(1.0 / 60);
            pump(*host, *guest);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(MultiplayerTest, AWholeMatchFromCoinTossToBothFinishReports) {
    connect();
    EXPECT_TRUE(host->isServer() && !host->isClient());
    EXPECT_TRUE(guest->isClient() && !guest->isServer());
    EXPECT_EQ(host->multiplayerState(), GameEngineMultiplayer::kStateConnected);

    // The guest asks first; only the newest configuration's reply counts.
    guest->synchronizeGameConfiguration();
    host->synchronizeGameConfiguration();
    pump(*host, *guest);
    EXPECT_EQ(guest->matchConfigurationDict()["Track"].stringValue(), "k01");
    // "connected" comes from the coin toss, and "start" follows once the configuration exchange is
    // done; each appears once per side.
    EXPECT_EQ(hostEvents.seen, (std::vector<std::string>{"connected", "start"}));
    EXPECT_EQ(guestEvents.seen, (std::vector<std::string>{"connected", "start"}));

    EXPECT_LT(synchronize(), 20);
    EXPECT_EQ(host->multiplayerState(), GameEngineMultiplayer::kStatePlaying);
    // The first synchronised start is game 1 on the host, and the guest records that number as its
    // peer's game.
    EXPECT_EQ(host->gameId(), 1);
    EXPECT_EQ(guest->gameIdPeer(), 1);

    guest->sendGameFinished();
    pump(*host, *guest);
    ASSERT_NE(host->gameFinishDict(), nullptr);
    EXPECT_EQ((*host->gameFinishDict())["FinishReason"].intValue(), 6);
    EXPECT_EQ((*host->gameFinishDict())["GameID"].intValue(), 1);
    EXPECT_EQ(hostEvents.seen.back(), "finish");
    // Only the receiving side stores a finish dictionary; sending one leaves the guest's own copy
    // empty.
    EXPECT_EQ(guest->gameFinishDict(), nullptr);
}

TEST_F(MultiplayerTest, TheMatchsPeerIsListedByItsPlayerId) {
    host->setDelegate(&hostEvents);
    host->enter(GameEngineMultiplayer::kStateMatchmaking);
    // Passing a player id lists the peer under that id. The call at 164 passes none, so after the
    // reset the list stays empty while peerName still updates.
    host->matchFound("Bob", "G:2");
    ASSERT_EQ(host->playersDict().size(), 1u);
    EXPECT_EQ(host->playersDict().at("G:2").playerID, "G:2");
    EXPECT_EQ(host->playersDict().at("G:2").displayName, "Bob");
    EXPECT_EQ(host->peerName(), "Bob");
    // The next match's peer replaces it; a peer that gave no id is not listed.
    host->reset();
    host->enter(GameEngineMultiplayer::kStateMatchmaking);
    host->matchFound("Cy");
    EXPECT_TRUE(host->playersDict().empty());
    EXPECT_EQ(host->peerName(), "Cy");
}

TEST_F(MultiplayerTest, AResetCancelsACoinTossNotYetSent) {
    host->enter(GameEngineMultiplayer::kStateMatchmaking);
    host->matchFound("Bob");
    // The reset comes before the 0.05 s update that would pass the 0.033 s toss delay, so the toss
    // queued for Bob's match is dropped. Cy's match then queues exactly one packet.
    host->reset();
    host->update(0.05);
    EXPECT_TRUE(host->outbox.empty()) << "no toss of the old match reaches the next one";
    host->enter(GameEngineMultiplayer::kStateMatchmaking);
    host->matchFound("Cy");
    host->update(0.05);
    EXPECT_EQ(host->outbox.size(), 1u);
}

TEST_F(MultiplayerTest, EqualCoinTossesDrawAgainAndSettleOneRoleEach) {
    host->begin(7, &hostEvents);
    // Both sides draw the same id 7, yet after pumping, exactly one of them is server and one is
    // client.
    guest->begin(7, &guestEvents);
    pump(*host, *guest);
    EXPECT_NE(host->isServer(), guest->isServer());
    EXPECT_NE(host->isClient(), guest->isClient());
    EXPECT_TRUE(host->isConnected() && guest->isConnected());
}

TEST_F(MultiplayerTest, AReplyWithoutOKEndsTheMatchAsAWrongVersion) {
    // The guest accepts the dictionary but omits "OK" from its reply. The host logs that, ends the
    // match, returns to idle and reports "disconnected".
    guest->acceptConfiguration = false;
    LogCapture log;
    startRace();
    EXPECT_TRUE(log.contains("GameEngineMultiplayer: configuration not ok"));
    EXPECT_TRUE(log.contains("match ended: Player disconnected, wrong version"));
    EXPECT_EQ(host->multiplayerState(), GameEngineMultiplayer::kStateIdle);
    EXPECT_EQ(hostEvents.seen.back(), "disconnected");
}

TEST_F(MultiplayerTest, ANewerGameOfThePeerRestartsOnceAndOldFinishesAreIgnored) {
    startRace();
    synchronize();
    // The host begins game 2 while the guest still plays game 1.
    for (int i = 0; i < 20; ++i) {
        host->synchronizeGameStart(1.0 / 60);
        pump(*host, *guest);
    }
    EXPECT_EQ(host->gameId(), 2);
    EXPECT_EQ(std::count(guestEvents.seen.begin(), guestEvents.seen.end(), "restart"), 1);
    EXPECT_EQ(host->multiplayerState(), GameEngineMultiplayer::kStateStartSync) << "the guest stopped answering";
    // A finish of a game other than the adopted one is logged and dropped.
    LogCapture log;
    // A finish claiming game 9 while the guest holds game 1. The log line shows the received id,
    // then the adopted one, and no finish dictionary is kept.
    const std::vector<uint8_t> finish = packet(10008, plist(Value::dictionary({{"GameID", 9}, {"FinishReason", 6}})));
    guest->receivePacket(finish.data(), finish.size());
    EXPECT_TRUE(log.contains("got GameEngineMultiplayerPacketGameFinished: 9 1"));
    EXPECT_EQ(guest->gameFinishDict(), nullptr);
}

TEST_F(MultiplayerTest, StartSynchronisationGoesOutEverySixthTickOfTheRaceStep) {
    startRace();
    host->outbox.clear();
    // The guest never answers: the host keeps asking, at ticks 1, 7, 13, ...
    std::vector<int> sentAt;
    // At 1/60 s per tick, sends at 1, 7, 13, 19 and 25 mean the request goes out on the first tick
    // and then every sixth one.
    for (int tick = 1; tick <= 25; ++tick) {
        EXPECT_FALSE(host->synchronizeGameStart(1.0 / 60));
        for (; !host->outbox.empty(); host->outbox.pop_front()) {
            int32_t type;
            // Bytes 4..7 are the type word, the second header word as packet() lays it out.
            std::memcpy(&type, host->outbox.front().data() + 4, 4);
            if (type == GameEngineMultiplayer::kPacketSynchronizeGameStart) sentAt.push_back(tick);
        }
    }
    EXPECT_EQ(sentAt, (std::vector<int>{1, 7, 13, 19, 25}));
}

TEST_F(MultiplayerTest, PayloadsUpTo1011BytesAreSentAndLongerOnesSilentlyNot) {
    connect();
    host->outbox.clear();
    const int32_t before = host->packetNumber();
    // A 1012-byte payload plus the 12-byte header would make 1024 bytes. It is dropped with no
    // send and no packet number used, while 1011 gives a 1023-byte packet and advances the number
    // by one.
    std::vector<uint8_t> payload(1012, 0);
    host->sendPacket(10050, payload.data(), 1012, true);
    EXPECT_TRUE(host->outbox.empty());
    EXPECT_EQ(host->packetNumber(), before);
    host->sendPacket(10050, payload.data(), 1011, true);
    ASSERT_EQ(host->outbox.size(), 1u);
    EXPECT_EQ(host->outbox.front().size(), 1023u);
    EXPECT_EQ(host->packetNumber(), before + 1);
    // A refused send ends the match.
    host->refuse = true;
    host->sendPacket(10050, payload.data(), 4, true);
    EXPECT_EQ(host->multiplayerState(), GameEngineMultiplayer::kStateIdle);
}

TEST_F(MultiplayerTest, EveryBrokenPacketDropsThePeerOnceAndEndsTheMatch) {
    std::vector<uint8_t> ghost(64, 0);
    const int32_t ghostHead[6] = {0, 1, 0, 0, 64, 1};
    std::memcpy(ghost.data(), ghostHead, sizeof ghostHead);
    std::vector<uint8_t> ghostLong = ghost;
    // ghost padded with eight zero bytes to 72; sent as the payload of type 10007, its leading
    // record describes fewer bytes than the payload carries.
    ghostLong.resize(72);
    const std::vector<std::vector<uint8_t>> bad = {
        {1, 2, 3},                                                          // under 12 bytes
        packet(10001, {1, 2, 3}, 4),                                        // length field past the bytes
        packet(10001, std::vector<uint8_t>(20), 2000),                      // length field over 1011
        packet(10001, {'n', 'o', 't'}),                                     // not a property list
        packet(10008, plist(Value::dictionary({{"GameID", "1"}}))),         // wrong type
        packet(10008, plist(Value::dictionary({{"FinishReason", 9}}))),     // out of range
        packet(10005, plist(Value::dictionary({{"GameID", Value::dictionary({{"a", 1}})}}))),  // not flat
        packet(10007, ghostLong),                                           // record shorter than the payload
        packet(10000, {1, 2}),                                              // coin toss of 2 bytes
    };
    // Each bad packet goes to a fresh side that has connected and then been forced into playing,
    // so every case is judged in the same state.
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        Ref<Side> side = makeRef<Side>();
        Events events;
        side->begin(5, &events);
        side->enter(GameEngineMultiplayer::kStatePlaying);
        side->receivePacket(bad[i].data(), bad[i].size());
        EXPECT_EQ(side->faults.size(), 1u);
        EXPECT_EQ(side->multiplayerState(), GameEngineMultiplayer::kStateIdle);
        EXPECT_EQ(events.seen.back(), "disconnected");
    }
    // Unknown types are only ignored.
    Ref<Side> side = makeRef<Side>();
    side->enter(GameEngineMultiplayer::kStatePlaying);
    const std::vector<uint8_t> unknown = packet(10042, {1, 2, 3});
    side->receivePacket(unknown.data(), unknown.size());
    EXPECT_TRUE(side->faults.empty());
    EXPECT_EQ(side->multiplayerState(), GameEngineMultiplayer::kStatePlaying);
}

TEST_F(MultiplayerTest, EndingOutsideAMatchShowsNoBannerAndSendingFinishedNeedsOne) {
    LogCapture log;
    host->setDelegate(&hostEvents);
    // Outside a match no "match ended" line is logged, yet the delegate still hears
    // "disconnected". Afterwards sendGameFinished queues nothing.
    host->matchEnded();
    EXPECT_FALSE(log.contains("match ended"));
    EXPECT_EQ(hostEvents.seen, (std::vector<std::string>{"disconnected"}));
    host->sendGameFinished();
    EXPECT_TRUE(host->outbox.empty());
}

TEST(MultiplayerPayloadTest, DictionaryPayloadsDecodeOnlyAsFlatBinaryDictionaries) {
    const std::vector<uint8_t> flat = plist(Value::dictionary({{"GameID", 3}, {"Time", 1.5}}));
    // Accepts only a binary property-list dictionary whose values are not containers. Nested
    // values, arrays, XML text, a copy one byte short, and a null pointer with length zero all
    // decode to nothing.
    std::optional<Value> d = GameEngineMultiplayer::dictFromData(flat.data(), flat.size());
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)["GameID"].intValue(), 3);
    const std::vector<uint8_t> nested = plist(Value::dictionary({{"a", Value::dictionary({{"b", 1}})}}));
    const std::vector<uint8_t> array = plist(Value::array({Value(1)}));
    const std::string xml = PropertyList::toXML(Value::dictionary({{"a", 1}}));
    EXPECT_FALSE(GameEngineMultiplayer::dictFromData(nested.data(), nested.size()));
    EXPECT_FALSE(GameEngineMultiplayer::dictFromData(array.data(), array.size()));
    EXPECT_FALSE(GameEngineMultiplayer::dictFromData(xml.data(), xml.size()));
    EXPECT_FALSE(GameEngineMultiplayer::dictFromData(flat.data(), flat.size() - 1));
    EXPECT_FALSE(GameEngineMultiplayer::dictFromData(nullptr, 0));
}

TEST(MultiplayerInstanceTest, AskingBeforeTheGameInstalledItsObjectIsAProgrammingError) {
    // Asking before any object is installed throws AssertionError. After installInstance, the same
    // object comes back as a raw pointer.
    EXPECT_THROW(GameEngineMultiplayer::Instance(), AssertionError);
    Ref<GameEngineMultiplayer> mine = makeRef<GameEngineMultiplayer>();
    GameEngineMultiplayer::installInstance(mine);
    EXPECT_EQ(GameEngineMultiplayer::Instance(), mine.get());
}

}  // namespace
