// Usage statistics and the rating prompt's rules, on a manual clock, with
// rating switched on as a platform with a store would have it.
#include <gtest/gtest.h>

#include "Clock.h"
#include "GameEngineAppConfig.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "OnlineTestSupport.h"
#include "Singletons.h"

using namespace online_test;

namespace {

// Seconds in one day, the span the rating rules are checked against.
constexpr double kDay = 86400;

// Runs on a manual clock that only Clock::advance or a new source moves, with rating switched on
// and the current version "1.0". TearDown switches these static settings back so they do not carry
// into other tests.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELMORATRIX_CONFIG_URL");
        Clock::setManual(1000, 1.7e9);
        GameEngineStatistics::setRateSupported(true);
        GameEngineStatistics::setCurrentVersion(std::string("1.0"));
    }
    void TearDown() override {
        GameEngineStatistics::setRateSupported(false);
        GameEngineStatistics::setCurrentVersion(std::nullopt);
    }
    // A new process on the same documents: the store saved, every service
    // made again, then the first activation.
    GameEngineStatistics* restart() {
        GameEngineStorage::Instance()->save();
        Singletons::resetAll();
        AppPaths::setDocumentsDirectory(folders.documents.path());
        AppPaths::setBundleDirectory(folders.bundle.path());
        GameEngineStatistics* s = GameEngineStatistics::Instance();
        s->updateStatistics();
        return s;
    }
    // Sets only the pricing flag, through the app-config parser.
    void configure(bool free) {
        Value config = Value::dictionary({{"Pricing", Value::dictionary({{"AppIsFreeOnAppStore", free}})}});
        std::string xml = PropertyList::toXML(config);
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    }

    OnlineFolders folders;
    LogCapture log;
};

TEST_F(StatisticsTest, FiveStartsAfterADayOrTenRacesBringThePrompt) {
    GameEngineStatistics* s = GameEngineStatistics::Instance();
    s->updateStatistics();
    EXPECT_FALSE(s->showRatingAlert());  // first start
    // Three more calls make four starts.
    for (int i = 0; i < 3; ++i) s->updateStatistics();  // 4 starts
    Clock::advance(kDay);
    EXPECT_FALSE(s->showRatingAlert());  // a day, but 4 starts
    s->updateStatistics();               // the 5th
    EXPECT_TRUE(s->showRatingAlert());
    ASSERT_EQ(s->ratingAlert().size(), 4u);
    EXPECT_EQ(s->ratingAlert()[2], "Rate Velmoratrix");

    // Ten races skip the day and the five starts, in a fresh version.
    GameEngineStatistics::setCurrentVersion(std::string("1.1"));
    s = restart();
    EXPECT_EQ(s->getGameStartCount(false), 1);
    for (int i = 0; i < 9; ++i) s->incSpecialRatingCounter();
    EXPECT_FALSE(s->showRatingAlert());
    // The tenth race, with the clock unmoved since the restart.
    s->incSpecialRatingCounter();
    EXPECT_TRUE(s->showRatingAlert());
}

TEST_F(StatisticsTest, RemindMeLaterHoldsThePromptForExactlyADay) {
    GameEngineStatistics* s = GameEngineStatistics::Instance();
    s->updateStatistics();
    for (int i = 0; i < 10; ++i) s->incSpecialRatingCounter();
    ASSERT_TRUE(s->showRatingAlert());
    s->alertViewClickedButtonAtIndex(2);
    // Half a second short of a day the prompt stays hidden; at exactly one day it shows, so the
    // boundary counts as reached.
    Clock::advance(kDay - 0.5);
    EXPECT_FALSE(s->showRatingAlert());
    Clock::advance(0.5);
    EXPECT_TRUE(s->showRatingAlert());
}

TEST_F(StatisticsTest, ANewVersionStartsTheRatingCycleAfresh) {
    GameEngineStatistics* s = GameEngineStatistics::Instance();
    s->updateStatistics();
    for (int i = 0; i < 10; ++i) s->incSpecialRatingCounter();
    ASSERT_TRUE(s->showRatingAlert());
    s->alertViewClickedButtonAtIndex(0);  // "No, thanks"
    EXPECT_FALSE(s->showRatingAlert());
    s = restart();
    EXPECT_FALSE(s->showRatingAlert());  // still declined in the same version
    // Starts over all versions: two so far.
    EXPECT_EQ(s->getGameStartCount(true), 2);

    // For 2.0, the decline and the race counter are reset, and this version's starts return to 1
    // while the total reaches 3. The version is stored, and this version's install time is now, so
    // zero seconds have passed.
    GameEngineStatistics::setCurrentVersion(std::string("2.0"));
    s = restart();
    GameEngineStorage* store = GameEngineStorage::Instance();
    EXPECT_FALSE(store->getBoolValueForKey("StatisticsRateDeclined"));
    EXPECT_EQ(store->getIntValueForKey("StatisticsRatingSpecialCounter"), 0);
    EXPECT_EQ(s->getGameStartCount(false), 1);
    EXPECT_EQ(s->getGameStartCount(true), 3);
    EXPECT_EQ(*store->getStringValueForKey("StatisticsLastPlayedVersion"), "2.0");
    EXPECT_DOUBLE_EQ(s->timeSinceAppVersionInstall(), 0);
}

TEST_F(StatisticsTest, TheInstallTypeIsDecidedOnceAndAnOldInstallCountsAsPaid) {
    GameEngineStatistics* s = GameEngineStatistics::Instance();
    EXPECT_EQ(*GameEngineStorage::Instance()->getStringValueForKey("appFirstInstallType"), "UNKNOWN");
    configure(true);
    // A free flag settles the type as 2, stored as "FREE". A later paid flag leaves it, and the
    // decision is logged once.
    EXPECT_EQ(s->appFirstInstallType(), 2);
    configure(false);  // sticky
    EXPECT_EQ(s->appFirstInstallType(), 2);
    EXPECT_EQ(*GameEngineStorage::Instance()->getStringValueForKey("appFirstInstallType"), "FREE");
    EXPECT_EQ(log.count("GameEngineStatistics: mark as FREE install"), 1u);

    // A version that never stored the type: paid.
    s->updateStatistics();
    GameEngineStorage::Instance()->setValueForKeyStringValue("appFirstInstallType", std::nullopt);
    s = restart();
    EXPECT_EQ(s->appFirstInstallType(), 1);
    EXPECT_EQ(*GameEngineStorage::Instance()->getStringValueForKey("appFirstInstallType"), "PAID");
}

TEST_F(StatisticsTest, PlayTimeAddsOnlyRealPeriodsAndStaysInRange) {
    GameEngineStatistics* s = GameEngineStatistics::Instance();
    GameEngineStorage* store = GameEngineStorage::Instance();
    // A resign before any activation adds nothing (not the time since 1970).
    s->applicationWillResignActive();
    EXPECT_EQ(store->getIntValueForKey("StatisticsPlayTime"), 0);
    s->updateStatistics();
    Clock::advance(90.7);
    // The 90.7 seconds of the running session count as 90 whole seconds.
    EXPECT_EQ(s->secondsGamePlayed(), 90);
    s->applicationWillResignActive();
    EXPECT_EQ(store->getIntValueForKey("StatisticsPlayTime"), 90);
    EXPECT_TRUE(log.contains("GameEngineStatistics: Played for 90 seconds, 90 in total"));
    // The clock stepping back adds nothing; a huge total stays an int32.
    s->updateStatistics();
    // The source steps back to 1.0, so the elapsed time is negative and adds nothing.
    Clock::setUnixSource([] { return 1.0; });
    s->applicationWillResignActive();
    EXPECT_EQ(store->getIntValueForKey("StatisticsPlayTime"), 90);
    // 2147483000 plus the 5000 seconds played would be 2147488000, past the int32 maximum
    // 2147483647, where the total stops.
    store->setValueForKeyIntValue("StatisticsPlayTime", 2147483000);
    s->updateStatistics();
    Clock::setUnixSource([] { return 1.0 + 5000.0; });
    s->applicationWillResignActive();
    EXPECT_EQ(store->getIntValueForKey("StatisticsPlayTime"), 2147483647);
}

}  // namespace
