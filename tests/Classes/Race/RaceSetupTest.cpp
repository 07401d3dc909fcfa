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

// Each test gets its own temporary documents directory, so the result files and store that the
// summary writes are read back from there and nothing carries over between tests; only the level
// classes are registered, as no scene or graphics are built here.
class RaceSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setDocumentsDirectory(docs.path());
        GameRegisterLevelClasses();
    }

    // Builds a minimal level (2000 by 1000, no nodes) around the given Keys array, packs it as a
    // landscape data file and loads it through the landscape's own reader, so keys go through the
    // same parsing as a level on disk. The path also names the level when configured star times
    // are looked up: the entry "k01" reaches the level loaded as "k01" and not the one loaded as
    // "k02". If packing fails, the failed expectation is recorded and load still runs, with no
    // data set.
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
    // Puts all entries into one dictionary wrapped in a one-element array, the shape the Keys
    // value takes in a level. A key given twice, like seconds1Stars in the first test, carries the
    // same value both times, so the result does not depend on which one wins.
    static Value keys(std::initializer_list<std::pair<const char*, Value>> entries) {
        Value dict = Value::dictionary();
        for (const auto& [k, v] : entries) dict.set(k, v);
        Value array = Value::array();
        array.push(dict);
        return array;
    }
    // Writes the "Levels" dictionary as property-list XML and hands it to the configuration
    // parser, as a configuration file would be read.
    static void configure(const Value& levels) {
        Value config = Value::dictionary();
        config.set("Levels", levels);
        std::string xml = PropertyList::toXML(config);
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    }

    TempDir docs;
};

TEST_F(RaceSetupTest, LevelKeysAndTheirDefaults) {
    // An empty Keys array leaves every property at its default: no star times, a batch size of
    // 250, no camera start scale and no particle image.
    Ref<Landscape> bare = loadLevel("bare", Value::array());
    EXPECT_EQ(bare->seconds1Stars(), 0);
    EXPECT_EQ(bare->seconds3Stars(), 0);
    EXPECT_EQ(bare->particleBatchSize(), 250);
    EXPECT_EQ(bare->cameraStartScale(), 0);
    EXPECT_TRUE(bare->particle1().empty());

    // unknownKey has no matching property, and the load must go on without it.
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

    // Texts and numbers convert to the property's type; other kinds are
    // skipped. The engine's own properties are level keys too.
    Ref<Landscape> converted = loadLevel(
        "converted", keys({{"seconds2Stars", Value("45")}, {"seconds3Stars", Value("fast")},
                           {"particle1", Value(int64_t(3))}, {"userData", Value(true)},
                           {"cameraStartScale", Value::array()}, {"particle2", Value::dictionary()},
                           {"bezierBaseZOrder", Value("9")}, {"minimumSpritePhysicsDensity", Value(0.25)}}));
    EXPECT_FLOAT_EQ(converted->seconds2Stars(), 45.0f);
    EXPECT_EQ(converted->seconds3Stars(), 0) << "a text without a number reads 0";
    EXPECT_EQ(converted->particle1(), "3");
    // Here a boolean counts as a number: true sets 1.
    EXPECT_EQ(converted->userData(), 1);
    // An array and a dictionary are both skipped, so cameraStartScale stays 0 and particle2 stays
    // empty.
    EXPECT_EQ(converted->cameraStartScale(), 0);
    EXPECT_TRUE(converted->particle2().empty());
    EXPECT_EQ(converted->bezierBaseZOrder(), 9);
    EXPECT_FLOAT_EQ(converted->minimumSpritePhysicsDensity(), 0.25f);
}

TEST_F(RaceSetupTest, ConfiguredStarTimesReplaceTheLevelsUnlessTheyAreNoNumber) {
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

    // Each configured time reads as a number of seconds: numbers as they
    // are (negative and infinite ones too), texts by their leading number.
    // Only a value that is no number keeps the level's own, with a log line.
    struct Case {
        const char* level;
        Value configured;
        float seconds;  // the level's own is 50
    };
    // 1e300 does not fit in a float, so its conversion ends at infinity, which is why the
    // beyondFloat case expects inf.
    const float inf = std::numeric_limits<float>::infinity();
    // Worked readings: " 45s" skips the space, reads 45 and ignores the trailing "s"; ".5" reads
    // 0.5; NaN counts as no number and keeps 50. Unlike the level keys above, a boolean here is no
    // number.
    const Case cases[] = {
        {"text", Value("12"), 12.0f},
        {"textWithUnit", Value(" 45s"), 45.0f},
        {"textFraction", Value(".5"), 0.5f},
        {"negative", Value(-1.0), -1.0f},
        {"negativeText", Value("-3"), -3.0f},
        {"zero", Value(int64_t(0)), 0.0f},
        {"integer", Value(int64_t(7)), 7.0f},
        {"infinite", Value(std::numeric_limits<double>::infinity()), inf},
        {"beyondFloat", Value(1e300), inf},
        {"nan", Value(std::nan("")), 50.0f},
        {"noNumberText", Value("fast"), 50.0f},
        {"emptyText", Value(""), 50.0f},
        {"boolean", Value(true), 50.0f},
        {"array", Value::array({Value(int64_t(3))}), 50.0f},
    };
    // Every case is configured under its own level name in a single configuration, so each level
    // loaded below picks up only its own entry.
    Value levels2 = Value::dictionary();
    for (const Case& c : cases) {
        Value e = Value::dictionary();
        e.set("seconds1Stars", c.configured);
        levels2.set(c.level, e);
    }
    configure(levels2);
    // The capture starts before the loop, so the lines that applyConfiguredStarTimes logs for the
    // rejected values are collected.
    LogCapture log;
    for (const Case& c : cases) {
        Ref<Landscape> level = loadLevel(c.level, keys({{"seconds1Stars", Value(50.0)}}));
        LrGame::applyConfiguredStarTimes(level.get());
        // Exact equality also holds for the infinite cases, and no case expects NaN, because NaN
        // keeps 50.
        EXPECT_EQ(level->seconds1Stars(), c.seconds) << c.level;
    }
    size_t logged = 0;
    for (const std::string& line : log.lines())
        if (line.find("Levels: seconds1Stars of ") != std::string::npos &&
            line.find("is not a number; the level's own is kept") != std::string::npos)
            ++logged;
    // The five rejected values are nan, noNumberText, emptyText, boolean and array. Numbers,
    // including negative and infinite ones, log nothing.
    EXPECT_EQ(logged, 5u);
}

// The arguments after the time are the three-, two- and one-star times. A time equal to a
// threshold misses that star: 20.0 earns 2 stars, not 3, and 40.0 earns none.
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
    // The first track the manager lists, with no level loaded for it.
    Track* track = TrackManager::Instance()->tracks().front().get();
    GameHelper* gh = GameHelper::Instance();

    // Off the goal: no stars, time -1, nothing added to the total stars.
    gh->setDeathReason(GameHelper::kDeathCrash);
    track->setTime(12.0f);
    EXPECT_EQ(LrSummary::recordRun(track), 0);
    // A crash turns the run's time into -1, and the best time, never set before, also stays -1.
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
    // reset clears the camera values left by earlier tests. After initResources the player's
    // screen x starts at 115, the value checked below before any move.
    gh->reset();
    Ref<LrGame> game = makeRef<LrGame>();
    game->initResources();

    gh->setCameraOverallScale(1.0f);
    gh->setCameraOverallScaleDestination(1.25f);
    gh->setCameraOverallScaleModifySpeed(0.1f);
    // Each update moves the scale by the modify speed toward the destination: 1.0 + 0.1 = 1.1. Two
    // more updates would give 1.3, but the scale stops at 1.25.
    game->updateCameraScaleFactor();
    EXPECT_FLOAT_EQ(gh->cameraOverallScale(), 1.1f);
    game->updateCameraScaleFactor();
    game->updateCameraScaleFactor();
    EXPECT_FLOAT_EQ(gh->cameraOverallScale(), 1.25f) << "never beyond the destination";
    // Moving down by 0.1 from 1.25 would give 1.15, past the new destination, so the scale stops
    // at 1.2.
    gh->setCameraOverallScaleDestination(1.2f);
    game->updateCameraScaleFactor();
    EXPECT_FLOAT_EQ(gh->cameraOverallScale(), 1.2f) << "nor below it";

    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 115.0f);
    gh->setScreenPosDestinationX(120.0f);
    gh->setScreenPosModifySpeed(2.0f);
    // 115 + 2 = 117. The next two updates give 119 and then 121, which stops at 120, and reaching
    // the target sets the speed to 0.
    game->updatePlayerScreenX();
    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 117.0f);
    game->updatePlayerScreenX();
    game->updatePlayerScreenX();
    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 120.0f);
    EXPECT_EQ(gh->screenPosModifySpeed(), 0.0f) << "the move stops at the target";
    gh->setScreenPosDestinationX(100.0f);
    // The speed must be set again, because reaching 120 zeroed it. 120 − 50 = 70 would overshoot,
    // so the position stops at 100.
    gh->setScreenPosModifySpeed(50.0f);
    game->updatePlayerScreenX();
    EXPECT_FLOAT_EQ(gh->screenPosPlayerX(), 100.0f);
}

}  // namespace
