// The ghost recorder and player: record layouts, due order, interpolation,
// the peer's timeline and game filter, the ghost file and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "AppPaths.h"
#include "DataExtension.h"
#include "GameEngineGhost.h"
#include "GameEngineGhostRecordValidator.h"
#include "GameEngineMultiplayer.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

// A ghost that records one sprite update of one entry per `record` and logs
// what playback hands it.
class TestGhost : public GameEngineGhost {
public:
    struct Call {
        std::string kind;
        int32_t tick = 0;      // record's tick, or the interpolation count
        uint32_t identifier = 0;
        double x = 0;          // position x, or its delta
        float rotation = 0;    // rotation, or its delta
    };
    std::vector<Call> calls;
    double nextX = 0;
    Value configuration;

    void recordUpdate() override {
        GameEngineGhostRecordSpriteUpdate* r = newSpriteUpdate(1);
        ASSERT_NE(r, nullptr);
        r->sprites()[0].active = 1;
        r->sprites()[0].position = {nextX, 2 * nextX};
        r->sprites()[0].rotation = float(nextX);
        r->sprites()[0].scaleX = r->sprites()[0].scaleY = 1;
    }
    void playbackSpriteUpdate(const GameEngineGhostRecordSpriteUpdate* r) override {
        calls.push_back({"sprite", r->base.tick, r->base.identifier, r->sprites()[0].position.x, r->sprites()[0].rotation});
    }
    void playbackAnimationChange(const GameEngineGhostRecordAnimationChange* r) override {
        calls.push_back({std::string("change ") + r->animationName, r->base.tick, r->base.identifier});
    }
    void playbackAnimationUpdate(const GameEngineGhostRecordAnimationUpdate* r) override {
        calls.push_back({"animation", r->base.tick, r->base.identifier, r->point.x, r->value1});
    }
    void playbackSpriteInterpolationUpdate(GameEngineGhostInterpolation* io) override {
        const GameEngineGhostRecordSpriteUpdate* d = io->interpolationDataSpriteUpdate();
        calls.push_back({"spriteStep", io->interpolationCount(), d->base.identifier, d->sprites()[0].position.x,
                         d->sprites()[0].rotation});
    }
    void playbackAnimationInterpolationUpdate(GameEngineGhostInterpolation* io) override {
        const GameEngineGhostRecordAnimationUpdate* d = io->interpolationDataAnimationUpdate();
        calls.push_back({"animationStep", io->interpolationCount(), d->base.identifier, d->point.x, d->value1});
    }
    void saveGhostConfiguration(Value& c) override { c.set("Bike", Value("Dirt Bike")); }
    void playbackConfigurationChange(const Value& c) override { configuration = c; }
};

// A sprite update of one entry at a tick.
void addSprite(GameEngineGhost* g, int32_t tick, uint32_t id, double x, float rotation = 0) {
    const int32_t saved = g->tick();
    g->setTick(tick);
    GameEngineGhostRecordSpriteUpdate* r = g->newSpriteUpdate(1);
    ASSERT_NE(r, nullptr);
    r->base.identifier = id;
    r->sprites()[0] = {1, 0, {x, -x}, rotation, 1, 1, 0};
    g->setTick(saved);
}

void appendInt(Bytes& b, int32_t v) {
    uint8_t p[4];
    std::memcpy(p, &v, 4);
    b.insert(b.end(), p, p + 4);
}

// An inflated ghost file from its parts; the header as given.
Bytes fileBody(const std::vector<int32_t>& header, const Bytes& configuration, const Bytes& records) {
    Bytes b;
    for (int32_t v : header) appendInt(b, v);
    b.insert(b.end(), configuration.begin(), configuration.end());
    b.insert(b.end(), records.begin(), records.end());
    return b;
}
Bytes gz(const Bytes& b) { return *gzipDeflate(b); }

Bytes configurationBytes() { return *PropertyList::toBinary(Value::dictionary({{"Bike", Value("Dirt Bike")}})); }

// Records of a ghost as bytes.
Bytes recordBytes(const GameEngineGhost& g) { return Bytes(g.data(), g.data() + g.dataSize()); }

// A sound file: two sprite updates and one animation change.
Bytes soundRecords() {
    TestGhost g;
    addSprite(&g, 0, 0, 10);
    GameEngineGhostRecordAnimationChange* c = g.newAnimationChange();
    c->setAnimationName("walk");
    addSprite(&g, 4, 0, 18);
    return recordBytes(g);
}
Bytes soundFile() {
    const Bytes conf = configurationBytes();
    const Bytes rec = soundRecords();
    const int32_t L = int32_t(conf.size());
    return fileBody({1, 20, L, 20 + L, int32_t(rec.size())}, conf, rec);
}

class GhostTest : public ::testing::Test {
protected:
    void SetUp() override { AppPaths::setDocumentsDirectory(docs.path()); }
    TempDir docs;
};

TEST_F(GhostTest, RecordsHaveTheirSizesTicksAndZeroedFields) {
    TestGhost g;
    g.setTick(7);
    GameEngineGhostRecordAnimationUpdate* a = g.newAnimationUpdate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->base.length, 64);
    EXPECT_EQ(a->interpolationValue, 8);
    EXPECT_EQ(g.newAnimationChange()->base.length, 120);
    GameEngineGhostRecordSpriteUpdate* s = g.newSpriteUpdate(3);
    EXPECT_EQ(s->base.length, 152);
    EXPECT_EQ(g.dataSize(), 64 + 120 + 152);
    // Every record starts at a multiple of 8, with the tick, no send stamp,
    // zero reserved bytes and inactive entries.
    for (int32_t pos = 0; pos < g.dataSize();) {
        const auto* r = reinterpret_cast<const GameEngineGhostRecordBase*>(g.data() + pos);
        EXPECT_EQ(pos % 8, 0);
        EXPECT_EQ(r->tick, 7);
        EXPECT_EQ(r->sendCount, 0);
        EXPECT_EQ(r->gameId, 0);
        pos += r->length;
    }
    s = reinterpret_cast<GameEngineGhostRecordSpriteUpdate*>(const_cast<uint8_t*>(g.data()) + 64 + 120);
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(s->reserved, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->sprites()[i].active, 0);

    // record() asks the subclass every time, forced or not.
    TestGhost r;
    r.record(false);
    r.newTick();
    r.record(true);
    ASSERT_EQ(r.dataSize(), 2 * 72);
    EXPECT_EQ(reinterpret_cast<const GameEngineGhostRecordBase*>(r.data() + 72)->tick, 1);

    // A name of 64 bytes or more keeps 63 and the zero.
    GameEngineGhostRecordAnimationChange* c = g.newAnimationChange();
    c->setAnimationName(std::string(80, 'n'));
    EXPECT_EQ(std::strlen(c->animationName), 63u);
}

TEST_F(GhostTest, BufferStopsAtItsCap) {
    TestGhost g;
    LogCapture log;
    EXPECT_TRUE(g.enlargeBuffer(1000));
    EXPECT_EQ(g.dataBufferSize(), 1000) << "the first buffer is exactly what was asked";
    ASSERT_NE(g.newSpriteUpdate(1), nullptr);
    EXPECT_EQ(g.dataBufferSize(), 1000);
    EXPECT_FALSE(g.enlargeBuffer(GameEngineGhost::kMaxDataBytes));
    EXPECT_EQ(g.newSpriteUpdate((GameEngineGhost::kMaxDataBytes) / 40), nullptr);
    EXPECT_EQ(g.dataSize(), 72) << "nothing appended";
    EXPECT_EQ(log.count("GameEngine: unable to enlarge ghost data buffer"), 2u);
}

TEST_F(GhostTest, DueRecordsPlayInBufferOrderAndLaterOnesWait) {
    TestGhost g;
    addSprite(&g, 0, 1, 1);
    addSprite(&g, 0, 2, 2);
    g.setTick(0);
    GameEngineGhostRecordAnimationChange* c = g.newAnimationChange();
    c->base.identifier = 3;
    c->setAnimationName("jump");
    addSprite(&g, 2, 1, 5);
    g.setTick(0);
    g.playback();
    ASSERT_EQ(g.calls.size(), 3u);
    EXPECT_EQ(g.calls[0].identifier, 1u);
    EXPECT_EQ(g.calls[1].identifier, 2u);
    EXPECT_EQ(g.calls[2].kind, "change jump");
    const int32_t pos = g.dataReadPos();
    g.calls.clear();
    g.newTick();
    g.playback();
    EXPECT_EQ(g.dataReadPos(), pos) << "a record above the tick waits";
    // Object 1 is between its records 0 and 2: one interpolation step.
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].kind, "spriteStep");
    EXPECT_DOUBLE_EQ(g.calls[0].x, 2.0);
    g.calls.clear();
    g.newTick();
    g.playback();
    ASSERT_FALSE(g.calls.empty());
    EXPECT_EQ(g.calls[0].kind, "sprite");
    EXPECT_EQ(g.calls[0].tick, 2);
    EXPECT_EQ(g.dataReadPos(), g.dataSize());
}

TEST_F(GhostTest, InterpolationBetweenTicks10And18) {
    TestGhost g;
    // A sprite and an animation update of another object, at ticks 10 and 18.
    for (auto [tick, x] : {std::pair{10, 0.0}, std::pair{18, 80.0}}) {
        addSprite(&g, tick, 4, 100 + x / 5, float(10 + x / 5));
        g.setTick(tick);
        GameEngineGhostRecordAnimationUpdate* a = g.newAnimationUpdate();
        a->base.identifier = 9;
        a->point = {x, 0};
        a->value1 = float(x / 10);
    }
    LogCapture log;
    std::vector<int> spriteCounts, animationCounts;
    for (int32_t t = 10; t <= 18; ++t) {
        g.setTick(t);
        g.calls.clear();
        g.playback();
        for (const TestGhost::Call& c : g.calls) {
            if (c.kind == "spriteStep") {
                spriteCounts.push_back(c.tick);
                EXPECT_DOUBLE_EQ(c.x, 2.0) << "(116 - 100) / 8";
                EXPECT_FLOAT_EQ(c.rotation, 2.0f);
            } else if (c.kind == "animationStep") {
                animationCounts.push_back(c.tick);
                EXPECT_DOUBLE_EQ(c.x, 10.0);
                EXPECT_FLOAT_EQ(c.rotation, 1.0f);
            }
        }
    }
    EXPECT_EQ(spriteCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(animationCounts, spriteCounts);
    EXPECT_EQ(g.interpolationObjects().size(), 2u);
    EXPECT_EQ(g.interpolationObjects().count(GameEngineGhost::kTypeSpriteUpdate | (uint64_t(4) << 32)), 1u);
    EXPECT_FALSE(log.contains("interpolation too much"));
    // Past the last record nothing interpolates.
    g.calls.clear();
    g.setTick(19);
    g.playback();
    EXPECT_TRUE(g.calls.empty());
}

TEST_F(GhostTest, PeerRecordsPlayOnThePeersTimeline) {
    GameEngineMultiplayer::installInstance(makeRef<GameEngineMultiplayer>());
    Ref<TestGhost> g = makeRef<TestGhost>();
    g->receiveMultiplayerData();
    GameEngineMultiplayer* mp = GameEngineMultiplayer::Instance();
    EXPECT_EQ(mp->delegateGhostData(), g.get());
    g->setTick(40);
    g->playback();
    EXPECT_TRUE(g->calls.empty()) << "nothing before the first peer record";

    TestGhost source;
    for (int32_t tick : {100, 101, 102}) addSprite(&source, tick, 0, tick);
    for (int32_t pos = 0; pos < source.dataSize(); pos += 72) mp->receiveGhostRecordPacket(source.data() + pos, 72);
    EXPECT_EQ(g->peerFirstGhostTick(), 100);
    EXPECT_EQ(g->peerFirstGhostTickDifference(), 60);
    g->newTick();
    g->playback();
    std::vector<int32_t> played;
    for (const auto& c : g->calls)
        if (c.kind == "sprite") played.push_back(c.tick);
    EXPECT_EQ(played, (std::vector<int32_t>{100, 101}));

    // Damaged packets and records of another game never reach the buffer.
    LogCapture log;
    const int32_t size = g->dataSize();
    Bytes rec(source.data(), source.data() + 72);
    mp->receiveGhostRecordPacket(rec.data(), 64);  // cut short: length says 72
    Bytes longer = rec;
    longer.resize(80);
    mp->receiveGhostRecordPacket(longer.data(), longer.size());  // more bytes than the record
    g->receiveGhostData(longer.data(), longer.size());
    Bytes other = rec;
    other[12] = 5;  // game id 5
    mp->receiveGhostRecordPacket(other.data(), other.size());
    EXPECT_EQ(log.count("old package"), 1u);
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(g->dataSize(), size);

    // Within the ghost, records of an older game are passed over.
    g->newMultiplayerGameWithGameId(1);
    Bytes next = rec;
    next[12] = 1;
    int32_t tick = 103;
    std::memcpy(next.data() + 20, &tick, 4);
    g->receiveGhostData(rec.data(), rec.size());  // game 0
    g->receiveGhostData(next.data(), next.size());
    g->calls.clear();
    log.clear();
    g->setTick(43);
    g->playback();
    ASSERT_EQ(g->calls.size(), 1u);
    EXPECT_EQ(g->calls[0].tick, 103);
    EXPECT_GE(log.count("GameEngineGhost: skip ghost packet from last game"), 2u);

    g->reset();
    EXPECT_EQ(mp->delegateGhostData(), nullptr) << "a reset ghost is no longer the delegate";
}

TEST_F(GhostTest, FileRoundTrip) {
    TestGhost g;
    g.setStorageName("track");
    EXPECT_EQ(g.getStoragePath(), docs.file("track_ghost.bin"));
    LogCapture log;
    ASSERT_TRUE(g.save());
    EXPECT_TRUE(log.contains("saving ghost '" + docs.file("track_ghost.bin") + "' with "));
    // Without records: the header and the configuration, records length 0.
    Bytes inflated = *gzipInflate(*readFileBytes(docs.file("track_ghost.bin")));
    const Bytes conf = configurationBytes();
    EXPECT_EQ(inflated, fileBody({1, 20, int32_t(conf.size()), 20 + int32_t(conf.size()), 0}, conf, {}));

    addSprite(&g, 0, 0, 10);
    addSprite(&g, 3, 0, 13);
    ASSERT_TRUE(g.save());
    TestGhost loaded;
    loaded.setStorageName("track");
    ASSERT_TRUE(loaded.loadGhostDataFromStorage());
    EXPECT_EQ(recordBytes(loaded), recordBytes(g));
    EXPECT_EQ(loaded.configuration["Bike"].stringValue(), "Dirt Bike");
    EXPECT_EQ(loaded.ghostConfiguration()["Bike"].stringValue(), "Dirt Bike");
    TestGhost copy;
    copy.copyGhostDataFrom(&loaded);
    EXPECT_EQ(recordBytes(copy), recordBytes(g));

    // No file: the normal first race, silent.
    log.clear();
    TestGhost none;
    none.setStorageName("other");
    EXPECT_FALSE(none.loadGhostDataFromStorage());
    EXPECT_TRUE(log.lines().empty());

    // A file that cannot be written: NO, logged.
    TestGhost unwritable;
    unwritable.setStorageName("missing-folder/x");
    EXPECT_FALSE(unwritable.save());
    EXPECT_TRUE(log.contains("unable to save ghost data to "));
}

TEST_F(GhostTest, DamagedFilesAreRefusedWithOneLine) {
    const Bytes conf = configurationBytes();
    const int32_t L = int32_t(conf.size());
    const Bytes rec = soundRecords();
    const int32_t R = int32_t(rec.size());
    auto withRecord = [&](auto edit) {
        Bytes r = rec;
        edit(r);
        return gz(fileBody({1, 20, L, 20 + L, int32_t(r.size())}, conf, r));
    };
    auto put = [](Bytes& b, size_t at, auto v) { std::memcpy(b.data() + at, &v, sizeof v); };
    Bytes gzipBroken = gz(soundFile());
    gzipBroken[gzipBroken.size() - 6] ^= 0xFF;  // CRC
    // Inflates past the cap: a run of zeros compresses to almost nothing.
    Bytes huge = gz(Bytes(GameEngineGhost::kMaxFileBytes + 1, 0));
    Bytes shortHeader = gz(Bytes(16, 0));
    Bytes unnamed = rec;
    std::memset(unnamed.data() + 72 + 24, 'a', 64);

    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty file", {}},
        {"not gzip", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"gzip error", gzipBroken},
        {"past the cap", huge},
        {"under 20 bytes", shortHeader},
        {"version 2", gz(fileBody({2, 20, L, 20 + L, R}, conf, rec))},
        {"configuration offset", gz(fileBody({1, 24, L, 20 + L, R}, conf, rec))},
        {"records offset", gz(fileBody({1, 20, L, 24 + L, R}, conf, rec))},
        {"negative length", gz(fileBody({1, 20, -4, 16, R + L + 4}, conf, rec))},
        {"lengths beyond", gz(fileBody({1, 20, L, 20 + L, R + 8}, conf, rec))},
        {"lengths short", gz(fileBody({1, 20, L, 20 + L, R - 8}, conf, rec))},
        {"record under 24", withRecord([&](Bytes& r) { put(r, 16, int32_t(16)); })},
        {"record length 0", withRecord([&](Bytes& r) { put(r, 16, int32_t(0)); })},
        {"record not multiple of 8", withRecord([&](Bytes& r) { put(r, 16, int32_t(76)); })},
        {"record past the end", withRecord([&](Bytes& r) { put(r, 72 + 120 + 16, int32_t(80)); })},
        {"sprite count", withRecord([&](Bytes& r) { put(r, 24, int32_t(2)); })},
        {"sprite negative count", withRecord([&](Bytes& r) { put(r, 24, int32_t(-1)); })},
        {"change size", withRecord([&](Bytes& r) { put(r, 72, int32_t(2)); })},  // type 2 of 120 bytes
        {"update size", withRecord([&](Bytes& r) { put(r, 0, int32_t(0)); })},  // type 0 of 72 bytes
        {"name without zero", gz(fileBody({1, 20, L, 20 + L, R}, conf, unnamed))},
        {"nan", withRecord([&](Bytes& r) { put(r, 32 + 8, std::numeric_limits<double>::quiet_NaN()); })},
        {"infinite rotation", withRecord([&](Bytes& r) { put(r, 32 + 24, std::numeric_limits<float>::infinity()); })},
        {"beyond 1e6", withRecord([&](Bytes& r) { put(r, 32 + 16, 2e6); })},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TestGhost g;
        addSprite(&g, 0, 0, 1);  // loading drops what was there
        LogCapture log;
        EXPECT_FALSE(g.loadGhostDataFromFileBytes(bytes, "f.bin"));
        ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
        EXPECT_TRUE(log.contains("f.bin")) << log.lines()[0];
        EXPECT_EQ(g.dataSize(), 0);
        EXPECT_FALSE(g.hasData());
        EXPECT_TRUE(g.ghostConfiguration().isDictionary());
        EXPECT_TRUE(g.ghostConfiguration().asDictionary().empty());
        EXPECT_TRUE(g.configuration.isNull()) << "no configuration handed on";
        g.playback();
        EXPECT_TRUE(g.calls.empty());
    }

    // Other record types with sound lengths are skipped, as playback does.
    {
        Bytes r = rec;
        Bytes extra(32, 0);
        put(extra, 0, int32_t(7));
        put(extra, 16, int32_t(32));
        r.insert(r.begin(), extra.begin(), extra.end());
        TestGhost g;
        LogCapture log;
        ASSERT_TRUE(g.loadGhostDataFromFileBytes(gz(fileBody({1, 20, L, 20 + L, int32_t(r.size())}, conf, r)), "t7"));
        EXPECT_TRUE(log.lines().empty());
        g.playback();
        ASSERT_FALSE(g.calls.empty());
        EXPECT_EQ(g.calls[0].kind, "sprite");
    }
    // A configuration that does not parse, or is no dictionary: logged, read
    // as empty; the records stay.
    const Bytes notPlist{'n', 'o', 'p', 'e'};
    const Bytes array = *PropertyList::toBinary(Value::array({Value("x")}));
    for (const Bytes& c : {notPlist, array, Bytes{}}) {
        const int32_t l = int32_t(c.size());
        TestGhost g;
        LogCapture log;
        ASSERT_TRUE(g.loadGhostDataFromFileBytes(gz(fileBody({1, 20, l, 20 + l, R}, c, rec)), "conf"));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(g.dataSize(), R);
        EXPECT_TRUE(g.configuration.isDictionary());
        EXPECT_TRUE(g.configuration.asDictionary().empty());
    }
}

// Ticks are whatever the recorder stamped: below 0, out of order or far
// ahead. The file loads, and playback takes the records in buffer order, a
// record not yet due holding back those behind it.
TEST_F(GhostTest, FilesWithTicksInAnyOrderLoadAndPlayInBufferOrder) {
    TestGhost source;
    addSprite(&source, 3, 1, 30);
    addSprite(&source, 0, 2, 20);
    addSprite(&source, -5, 3, 10);
    addSprite(&source, (1 << 30) + 7, 4, 40);
    addSprite(&source, INT32_MIN, 5, 50);
    const Bytes conf = configurationBytes();
    const Bytes rec = recordBytes(source);
    const int32_t L = int32_t(conf.size());
    TestGhost g;
    LogCapture log;
    ASSERT_TRUE(g.loadGhostDataFromFileBytes(gz(fileBody({1, 20, L, 20 + L, int32_t(rec.size())}, conf, rec)), "f"));
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
    EXPECT_EQ(recordBytes(g), rec);

    auto played = [&] {
        std::vector<uint32_t> ids;
        for (const auto& c : g.calls)
            if (c.kind == "sprite") ids.push_back(c.identifier);
        g.calls.clear();
        return ids;
    };
    // Ticks 0 to 2: the first record (tick 3) is not due and holds back the
    // ones at ticks 0 and -5 behind it.
    for (int32_t t = 0; t < 3; ++t) {
        g.setTick(t);
        g.playback();
        EXPECT_TRUE(played().empty()) << "tick " << t;
    }
    g.setTick(3);
    g.playback();
    EXPECT_EQ(played(), (std::vector<uint32_t>{1, 2, 3}));
    // The record far ahead waits, and holds back the one at INT32_MIN.
    g.setTick(1 << 30);
    g.playback();
    EXPECT_TRUE(played().empty());
    g.setTick((1 << 30) + 7);
    g.playback();
    EXPECT_EQ(played(), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(g.dataReadPos(), g.dataSize());
}

// A peer may stamp any tick as well; its first record sets the timeline even
// at tick -1, and a difference beyond the int32 range is held to it.
TEST_F(GhostTest, PeerRecordsWithAnyTickSetTheTimeline) {
    GameEngineMultiplayer::installInstance(makeRef<GameEngineMultiplayer>());
    for (int32_t first : {-1, INT32_MIN, INT32_MAX, (1 << 30) + 1}) {
        SCOPED_TRACE(first);
        TestGhost source;
        addSprite(&source, first, 0, 1);
        TestGhost g;
        g.setTick(40);
        g.receiveMultiplayerData();
        g.receiveGhostData(source.data(), size_t(source.dataSize()));
        ASSERT_EQ(g.dataSize(), source.dataSize()) << "taken";
        EXPECT_EQ(g.peerFirstGhostTick(), first);
        EXPECT_EQ(g.peerFirstGhostTickDifference(),
                  int32_t(std::clamp<int64_t>(int64_t(first) - 40, INT32_MIN, INT32_MAX)));
        g.playback();
        EXPECT_EQ(g.calls.size(), 1u) << "the first record is due at once";
        g.reset();
    }
}

// Truncations and byte flips of a valid file, of its compressed and of its
// inflated bytes: never a crash, a hang or more than one log line from the
// load, and a file that loads plays to its end (where a flipped tick holds
// records back, playback says that an interpolation ran past its record).
TEST_F(GhostTest, SweepOfDamagedFiles) {
    const Bytes body = soundFile();
    const Bytes file = gz(body);
    std::mt19937 random(20140);
    int loaded = 0;
    for (int i = 0; i < 20000; ++i) {
        const bool inflatedSide = i % 2 == 1;
        Bytes b = inflatedSide ? body : file;
        if (random() % 3 == 0) {
            b.resize(random() % b.size());
        } else {
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips; ++f) b[random() % b.size()] ^= uint8_t(1 + random() % 255);
        }
        if (inflatedSide) b = gz(b);
        TestGhost g;
        LogCapture log;
        const bool ok = g.loadGhostDataFromFileBytes(b, "sweep");
        ASSERT_LE(log.lines().size(), 1u) << "case " << i << ": " << testing::PrintToString(log.lines());
        if (!ok) continue;
        ++loaded;
        log.clear();
        for (int t = 0; t < 8; ++t) {
            g.playback();
            g.newTick();
        }
        for (const std::string& line : log.lines())
            ASSERT_EQ(line.rfind("interpolation too much", 0), 0u) << "case " << i << ": " << line;
    }
    EXPECT_GT(loaded, 0);
}

TEST_F(GhostTest, ValidatorMatchesTheRecordKinds) {
    // One validator for files and peers: lengths exactly as made.
    TestGhost g;
    g.newAnimationUpdate();
    g.newAnimationChange()->setAnimationName("x");
    g.newSpriteUpdate(3);
    g.newSpriteUpdate(0);
    std::vector<int32_t> lengths;
    for (int32_t pos = 0; pos < g.dataSize();) {
        std::string reason;
        const int32_t n = GameEngineGhostRecordValidator::validate(g.data() + pos, size_t(g.dataSize() - pos), &reason);
        ASSERT_GT(n, 0) << reason;
        lengths.push_back(n);
        pos += n;
    }
    EXPECT_EQ(lengths, (std::vector<int32_t>{64, 120, 152, 32}));
    EXPECT_EQ(GameEngineGhostRecordValidator::validate(g.data(), 23), 0);
}

}  // namespace
