// The game's ghost on real bikes of the default bundle: a ridden bike
// recorded, saved, loaded and played onto a ghost bike; a python-made file;
// the configuration python reads.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "../GameEngine/Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "CCSprite.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameEngineGhostRecordSpriteUpdate.h"
#include "Ghost.h"
#include "Log.h"
#include "TestPaths.h"
#include "TestSupport.h"

#ifdef VM_BUNDLE_DIR

namespace {

// The pose of one sprite on one tick; three of these per tick (frame, front wheel, rear wheel) are
// kept to compare against playback.
struct Pose {
    CGPoint position;
    float rotation, scaleX, scaleY;
};

Pose poseOf(const CCSprite* s) { return {s->position(), s->rotation(), s->scaleX(), s->scaleY()}; }

// Position and rotation may differ by 0.001, while scale must match to float precision. The ASSERT
// only leaves this helper, so the caller checks HasFailure to stop its own loop.
void expectPose(const Pose& want, const CCSprite* got, const std::string& what) {
    ASSERT_NE(got, nullptr) << what;
    EXPECT_NEAR(got->position().x, want.position.x, 0.001) << what;
    EXPECT_NEAR(got->position().y, want.position.y, 0.001) << what;
    EXPECT_NEAR(got->rotation(), want.rotation, 0.001) << what;
    EXPECT_FLOAT_EQ(got->scaleX(), want.scaleX) << what;
    EXPECT_FLOAT_EQ(got->scaleY(), want.scaleY) << what;
}

class GhostBikeTest : public GraphicsGLTest {
protected:
    // The null audio driver is chosen before the GL fixture starts. Restarting on the built bundle
    // with the temporary docs directory sends saved ghosts to docs, where the python step reads
    // them.
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        restartOnBuiltBundle(VM_BUNDLE_DIR, docs.path());
        layer = CCLayer::node();
        GameHelper::Instance()->reset();
        GameHelper::Instance()->setFixedParticleLayer(layer);
    }
    // Drops the bike, ground, world and layer in the reverse order they were made, before the GL
    // fixture is torn down.
    void TearDown() override {
        bike = nullptr;
        ground = nullptr;
        world = nullptr;
        layer = nullptr;
        GraphicsGLTest::TearDown();
    }

    // The selected bike on a flat ground, settled.
    void ride(const std::string& name) {
        BikeInfo* info = BikeInfoManager::Instance()->getBikeWithName(name);
        ASSERT_NE(info, nullptr);
        BikeInfoManager::Instance()->setSelectedBike(info);
        GameHelper::Instance()->setBikeInfo(info);
        // Gravity of -50 with three physics steps per tick.
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        world->setStepsPerTick(3);
        ground = GameEnginePhysicObject::objectWithDelegate(nullptr);
        // A static box 40000 wide at y = -8, typed as terrain so the bike treats it as ground.
        ground->createBoxBody(world, CGPoint{0, -8}, 40000, 8, 0, 0.9f, 0, true, false);
        ground->setPhysicType(Bike::kTypeTerrain);
        bike = makeRef<Bike>();
        bike->setWorld(world);
        ASSERT_TRUE(bike->initWithDefinition(info, CGPointZero, layer));
        bike->setPosition(CGPoint{0, 4});
        bike->reset();
    }
    // Each tick runs the bike, then the world step, then the bike's post-step, all with the same
    // fixed step.
    void tick() {
        bike->tick(GameEnginePhysicWorld::kFixedStep);
        world->tick(GameEnginePhysicWorld::kFixedStep);
        bike->postTick(GameEnginePhysicWorld::kFixedStep);
    }

    TempDir docs;
    Ref<CCLayer> layer;
    Ref<GameEnginePhysicWorld> world;
    Ref<GameEnginePhysicObject> ground;
    Ref<Bike> bike;
};

TEST_F(GhostBikeTest, RecordedRunPlaysOntoAGhostBike) {
    ride("Dirt Bike");
    Ref<Ghost> recorder = Ghost::ghostWithBike(bike.get(), "flat");
    std::vector<std::array<Pose, 3>> expected;
    bike->setControlState(2);
    for (int t = 0; t < 240; ++t) {
        tick();
        // The first 60 ticks let the bike come to rest; the 180 ticks after that are recorded, one
        // pose triple each.
        if (t >= 60) {  // a run starts once the bike stands
            recorder->record(false);
            expected.push_back({poseOf(bike->poBikeFrame()->sprite()), poseOf(bike->poWheelFront()->sprite()),
                                poseOf(bike->poWheelRear()->sprite())});
            recorder->newTick();
        }
    }
    // Every record is 152 bytes, so 180 ticks make 180 × 152 = 27360 bytes.
    ASSERT_EQ(recorder->dataSize(), 180 * 152);
    EXPECT_GT(expected.back()[0].position.x, expected.front()[0].position.x + 20) << "the bike rode";
    ASSERT_TRUE(recorder->save());

    // python reads the header and the configuration.
    CommandResult py = runPython(
        "import gzip,struct,plistlib,sys\n"
        "d=gzip.open(sys.argv[1]).read()\n"
        "h=struct.unpack('<5i',d[:20])\n"
        "c=plistlib.loads(d[20:20+h[2]])\n"
        "print(h[0],h[1],h[3]-h[2],h[4],len(d)-20-h[2],c)\n",
        {docs.file("flat_ghost.bin")});
    // The header is five little-endian ints: version 1, header size 20, config length, record
    // offset (20 past the config length) and record length 27360. Exactly 27360 bytes follow
    // header and config, and the config is a plist naming the bike.
    EXPECT_EQ(py.output, "1 20 20 27360 27360 {'Bike': 'Dirt Bike'}\n");

    Ref<Bike> ghostBike = Bike::ghost();
    // Loads the saved "flat" ghost; its configuration gives the ghost bike the sprites of the
    // recorded bike.
    Ref<Ghost> player = Ghost::ghostWithBikeFromStorage(ghostBike.get(), "flat");
    ASSERT_EQ(player->dataSize(), recorder->dataSize());
    ASSERT_NE(ghostBike->spGhostBody(), nullptr) << "the configuration gave the ghost its bike's look";
    ASSERT_NE(ghostBike->spGhostWheelFront(), nullptr);
    // Plays back one tick at a time and compares each of the three sprites. The first failing tick
    // stops the loop, so one wrong tick does not yield 180 failures.
    for (size_t t = 0; t < expected.size(); ++t) {
        player->playback();
        SCOPED_TRACE(t);
        expectPose(expected[t][0], ghostBike->spGhostBody(), "frame");
        expectPose(expected[t][1], ghostBike->spGhostWheelFront(), "front wheel");
        expectPose(expected[t][2], ghostBike->spGhostWheelRear(), "rear wheel");
        player->newTick();
        if (HasFailure()) break;
    }
    // A ghost bike shows nothing when hidden.
    ghostBike->show(true);
    EXPECT_FALSE(ghostBike->spGhostBody()->visible());
}

// A recorder without a bike still makes its record every call, stamped with
// its tick, with every entry inactive; played onto a ghost bike, such a
// record leaves the ghost's sprites where they are.
TEST_F(GhostBikeTest, ARecorderWithoutABikeRecordsInactiveEntries) {
    // With no bike, record still writes one full record per call.
    Ref<Ghost> recorder = Ghost::ghostWithBike(nullptr, "bikeless");
    recorder->record(false);
    recorder->newTick();
    recorder->record(true);
    ASSERT_EQ(recorder->dataSize(), 2 * 152);
    for (int i = 0; i < 2; ++i) {
        // Records are read in place at 152-byte steps: type 2, identifier 0, length 152, the tick
        // they were made on (0, then 1), and three sprite entries, all inactive.
        const auto* r = reinterpret_cast<const GameEngineGhostRecordSpriteUpdate*>(recorder->data() + 152 * i);
        EXPECT_EQ(r->base.type, 2);
        EXPECT_EQ(r->base.identifier, 0u);
        EXPECT_EQ(r->base.length, 152);
        EXPECT_EQ(r->base.tick, i);
        ASSERT_EQ(r->count, 3);
        for (int e = 0; e < 3; ++e) EXPECT_EQ(r->sprites()[e].active, 0) << i << " " << e;
    }

    Ref<Bike> ghostBike = Bike::ghost();
    // Setting the configuration directly is enough to give the ghost bike its sprites.
    ghostBike->setGhostConfiguration(Value::dictionary({{"Bike", Value("Dirt Bike")}}));
    ASSERT_NE(ghostBike->spGhostBody(), nullptr);
    // The body is moved to (30, 40) first, so any write from the inactive entries would show.
    ghostBike->spGhostBody()->setPosition(CGPoint{30, 40});
    Ref<Ghost> player = Ghost::ghostWithBikeFromOtherGhost(ghostBike.get(), recorder.get());
    player->playback();
    player->newTick();
    player->playback();
    EXPECT_EQ(ghostBike->spGhostBody()->position().x, 30);
    EXPECT_EQ(ghostBike->spGhostBody()->position().y, 40);
}

// A file written by python (gzip, struct, plistlib) with two sprite updates
// loads and plays.
TEST_F(GhostBikeTest, PythonMadeFilePlays) {
    // Each record is a 24-byte header (type 2, identifier 0, two zeros, length 32 + 3 × 40 = 152,
    // tick) and a count of 3 with a zero, then three 40-byte entries: active 1, 0, x + i, y 50,
    // rotation 15 × i, scales 1 and 1, and 0. Records sit at ticks 0 and 2.
    CommandResult py = runPython(
        "import gzip,struct,plistlib,sys\n"
        "def upd(tick,x):\n"
        "    r=struct.pack('<iIiiii',2,0,0,0,32+3*40,tick)+struct.pack('<ii',3,0)\n"
        "    for i in range(3): r+=struct.pack('<ii2d3fi',1,0,x+i,50.0,15.0*i,1.0,1.0,0)\n"
        "    return r\n"
        "conf=plistlib.dumps({'Bike':'Dirt Bike'},fmt=plistlib.FMT_BINARY)\n"
        "recs=upd(0,100.0)+upd(2,140.0)\n"
        "body=struct.pack('<5i',1,20,len(conf),20+len(conf),len(recs))+conf+recs\n"
        "open(sys.argv[1],'wb').write(gzip.compress(body))\n",
        {docs.file("py_ghost.bin")});
    ASSERT_EQ(py.exitCode, 0) << py.output;
    Ref<Bike> ghostBike = Bike::ghost();
    LogCapture log;
    Ref<Ghost> player = Ghost::ghostWithBikeFromStorage(ghostBike.get(), "py");
    // A well-formed file loads without a single log line.
    EXPECT_TRUE(log.lines().empty());
    ASSERT_TRUE(player->hasData());
    EXPECT_EQ(player->ghostConfiguration()["Bike"].stringValue(), "Dirt Bike");
    ASSERT_NE(ghostBike->spGhostWheelRear(), nullptr);
    player->playback();
    EXPECT_DOUBLE_EQ(ghostBike->spGhostBody()->position().x, 100);
    // The rear wheel is entry 2, so its x is 100 + 2 = 102 and its rotation 15 × 2 = 30.
    EXPECT_DOUBLE_EQ(ghostBike->spGhostWheelRear()->position().x, 102);
    EXPECT_FLOAT_EQ(ghostBike->spGhostWheelRear()->rotation(), 30);
    // Two newTick calls reach tick 2, where the second record puts the frame at x 140.
    player->newTick();
    player->newTick();
    player->playback();
    EXPECT_DOUBLE_EQ(ghostBike->spGhostBody()->position().x, 140);
    EXPECT_DOUBLE_EQ(ghostBike->spGhostWheelFront()->position().y, 50);
}

}  // namespace

#endif
