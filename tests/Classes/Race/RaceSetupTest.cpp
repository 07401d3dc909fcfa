// The game's level keys, the configured star times, the summary's stars and
// track bookkeeping, and the race layer's camera helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppPaths.h"
#include "GameEngineAppConfig.h"
#include "GameEngineDataFile.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Landscape.h"
#include "Log.h"
#include "LrGame.h"
#include "LrSummary.h"
#include "PropertyList.h"
#include "FileIO.h"
#include "TestSupport.h"
#include "GameClasses.h"
#include "TrackManager.h"

namespace {

class RaceSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setDocumentsDirectory(docs.path());
        GameRegisterLevelClasses();
    }

    static Ref<Landscape> loadLevel(const std::string& path, Value keys) {
        Value root = Value::dictionary();
        root.set("levelSize.x", Value(int64_t(0)));
        root.set("levelSize.y", Value(int64_t(0)));
        root.set("levelSize.width", Value(int64_t(2000)));
        root.set("levelSize.height", Value(int64_t(1000)));
        root.set("nodes", Value::array());
        root.set("Keys", std::move(keys));
        Ref<Landscape> l = Landscape::landscape();
        l->setFilePath(path);
        std::optional<Bytes> bytes = GameEngineDataFile::pack(root, DataFileType::Landscape);
        EXPECT_TRUE(bytes);
        if (bytes) l->setData(*bytes);
        l->load();
        return l;
    }
    static Value keys(std::initializer_list<std::pair<const char*, Value>> entries) {
        Value dict = Value::dictionary();
        for (const auto& [k, v] : entries) dict.set(k, v);
        Value array = Value::array();
        array.push(dict);
        return array;
    }
    static void configure(const Value& levels) {
        Value config = Value::dictionary();
        config.set("Levels", levels);
        std::string xml = PropertyList::toXML(config);
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    }

    TempDir docs;
};

TEST_F(RaceSetupTest, LevelKeysAndTheirDefaults) {
    Ref<Landscape> bare = loadLevel("bare", Value::array());
    EXPECT_EQ(bare->seconds1Stars(), 0);
    EXPECT_EQ(bare->seconds3Stars(), 0);
    EXPECT_EQ(bare->particleBatchSize(), 250);
    EXPECT_EQ(bare->cameraStartScale(), 0);
    EXPECT_TRUE(bare->particle1().empty());

    Ref<Landscape> full = loadLevel(
        "full", keys({{"seconds1Stars", Value(40.5)}, {"seconds2Stars", Value(int64_t(45))}, {"seconds3Stars", Value(20.0)},
                      {"userData", Value(int64_t(2))}, {"particleBatchSize", Value(int64_t(80))},
                      {"particle1", Value("a.png")}, {"particle2", Value("b.png")}, {"particle3", Value("c.png")},
                      {"dirtRock", Value("rock.png")}, {"cameraStartScale", Value(0.8)},
                      {"unknownKey", Value(int64_t(1))}, {"seconds1Stars", Value(40.5)}}));
    EXPECT_FLOAT_EQ(full->seconds1Stars(), 40.5f);
    EXPECT_FLOAT_EQ(full->seconds2Stars(), 45.0f) << "an integer sets a time";
    EXPECT_FLOAT_EQ(full->seconds3Stars(), 20.0f);
    EXPECT_EQ(full->userData(), 2);
    EXPECT_EQ(full->particleBatchSize(), 80);
    EXPECT_EQ(full->particle3(), "c.png");
    EXPECT_EQ(full->dirtRock(), "rock.png");
    EXPECT_FLOAT_EQ(full->cameraStartScale(), 0.8f);

    Ref<Landscape> wrongType = loadLevel("wrong", keys({{"seconds2Stars", Value("fast")}, {"particle1", Value(int64_t(3))}}));
    EXPECT_EQ(wrongType->seconds2Stars(), 0) << "a value of the wrong type is skipped";
    EXPECT_TRUE(wrongType->particle1().empty());
}

TEST_F(RaceSetupTest, ConfiguredStarTimesReplaceOnlyWithUsableNumbers) {
    // Only "seconds2Stars" configured: only that time changes.
    Value entry = Value::dictionary();
    entry.set("seconds2Stars", Value(33.5));
    Value levels = Value::dictionary();
    levels.set("k01", entry);
    configure(levels);
    Ref<Landscape> l = loadLevel("k01", keys({{"seconds1Stars", Value(50.0)}, {"seconds2Stars", Value(45.0)},
                                              {"seconds3Stars", Value(30.0)}}));
    LrGame::applyConfiguredStarTimes(l.get());
    EXPECT_FLOAT_EQ(l->seconds1Stars(), 50.0f);
    EXPECT_FLOAT_EQ(l->seconds2Stars(), 33.5f);
    EXPECT_FLOAT_EQ(l->seconds3Stars(), 30.0f);

    // Another level's entry leaves this one alone.
    Ref<Landscape> other = loadLevel("k02", keys({{"seconds2Stars", Value(45.0)}}));
    LrGame::applyConfiguredStarTimes(other.get());
    EXPECT_FLOAT_EQ(other->seconds2Stars(), 45.0f);

    // Texts, negative numbers, infinities and NaN are skipped with a log
    // line each; 0 and integers count.
    Value bad = Value::dictionary();
    bad.set("seconds1Stars", Value("12"));
    bad.set("seconds2Stars", Value(-1.0));
    bad.set("seconds3Stars", Value(std::numeric_limits<double>::infinity()));
    Value good = Value::dictionary();
    good.set("seconds1Stars", Value(int64_t(0)));
    good.set("seconds2Stars", Value(std::nan("")));
    good.set("seconds3Stars", Value(int64_t(7)));
    Value both = Value::dictionary();
    both.set("bad", bad);
    both.set("good", good);
    configure(both);
    LogCapture log;
    Ref<Landscape> b = loadLevel("bad", keys({{"seconds1Stars", Value(50.0)}, {"seconds2Stars", Value(45.0)},
                                              {"seconds3Stars", Value(30.0)}}));
    LrGame::applyConfiguredStarTimes(b.get());
    EXPECT_FLOAT_EQ(b->seconds1Stars(), 50.0f);
    EXPECT_FLOAT_EQ(b->seconds2Stars(), 45.0f);
    EXPECT_FLOAT_EQ(b->seconds3Stars(), 30.0f);
    Ref<Landscape> g = loadLevel("good", keys({{"seconds1Stars", Value(50.0)}, {"seconds2Stars", Value(45.0)}}));
    LrGame::applyConfiguredStarTimes(g.get());
    EXPECT_FLOAT_EQ(g->seconds1Stars(), 0.0f);
    EXPECT_FLOAT_EQ(g->seconds2Stars(), 45.0f) << "NaN is skipped";
    EXPECT_FLOAT_EQ(g->seconds3Stars(), 7.0f);
    size_t skipped = 0;
    for (const std::string& line : log.lines())
        if (line.find("Levels: seconds") != std::string::npos) ++skipped;
    EXPECT_EQ(skipped, 4u);
}

TEST(RaceSummary, StarsNeedStrictlyFasterTimes) {
    struct Case {
        double time;
        int stars;
    };
    // Star times 20 / 30 / 40.
    for (const Case& c : {Case{19.99, 3}, Case{20.0, 2}, Case{29.0, 2}, Case{30.0, 1}, Case{39.999, 1}, Case{40.0, 0},
                          Case{100.0, 0}})
        EXPECT_EQ(LrSummary::starsForTime(c.time, 20, 30, 40), c.stars) << c.time;
    // A level without star times awards nothing.
    EXPECT_EQ(LrSummary::starsForTime(5.0, 0, 0, 0), 0);
}

TEST_F(RaceSetupTest, SummaryBookkeepingOnAndOffTheGoal) {
    Track* track = TrackManager::Instance()->tracks().front().get();
    GameHelper* gh = GameHelper::Instance();

    // Off the goal: no stars, time -1, nothing added to the total stars.
    gh->setDeathReason(GameHelper::kDeathCrash);
    track->setTime(12.0f);
    EXPECT_EQ(LrSummary::recordRun(track), 0);
    EXPECT_EQ(track->time(), -1.0f);
    EXPECT_EQ(track->bestTime(), -1.0f);
    EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("totalStars"), 0);

    // At the goal without a level: time kept as the best, 0 stars.
    gh->setDeathReason(GameHelper::kDeathGoal);
    track->setTime(12.5f);
    EXPECT_EQ(LrSummary::recordRun(track), 0);
    EXPECT_FLOAT_EQ(track->bestTime(), 12.5f);
    // A slower run keeps the best time.
    track->setTime(14.0f);
    LrSummary::recordRun(track);
    EXPECT_FLOAT_EQ(track->bestTime(), 12.5f);

    // The result file and the store are on disk, readable by plistlib.
    CommandResult run = runPython(
        "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(d['bestTime'], type(d['bestStars']).__name__)",
        {docs.file(track->landscapePath() + ".data")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "12.5 int\n");
    EXPECT_TRUE(readFileBytes(docs.file("gamedata.plist")).has_value());
}

TEST(RaceCamera, ZoomAndScreenPositionMoveTowardTheirTargets) {
    GameHelper* gh = GameHelper::Instance();
    gh->reset();
    Ref<LrGame> game = makeRef<LrGame>();
    game->initResources();

    gh->setCameraOverallScale(1.0f);
    gh->setCameraOverallScaleDestination(1.25f);
    gh->setCameraOverallScaleModifySpeed(0.1f);
    game->updateCameraScaleFactor();
    EXPECT_FLOAT_EQ(gh->cameraOverallScale(), 1.1f);
    game->updateCameraScaleFactor();
    game->updateCameraScaleFactor();
    EXPECT_FLOAT_EQ(gh->cameraOverallScale(), 1.25f) << "never beyond the destination";
    gh->setCameraOverallScaleDestination(1.2f);
    game->updateCameraScaleFactor();
    EXPECT_FLOAT_EQ(gh->cameraOverallScale(), 1.2f) << "nor below it";

    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 115.0f);
    gh->setScreenPosDestinationX(120.0f);
    gh->setScreenPosModifySpeed(2.0f);
    game->updatePlayerScreenX();
    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 117.0f);
    game->updatePlayerScreenX();
    game->updatePlayerScreenX();
    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 120.0f);
    EXPECT_EQ(gh->screenPosModifySpeed(), 0.0f) << "the move stops at the target";
    gh->setScreenPosDestinationX(100.0f);
    gh->setScreenPosModifySpeed(50.0f);
    game->updatePlayerScreenX();
    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 100.0f);
}

}  // namespace
