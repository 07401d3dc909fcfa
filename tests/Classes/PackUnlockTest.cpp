/*
 * Checks how pack and bike unlock conditions are read and judged. Each test writes an unlock
 * description through the fixture, sets the player's state, asks PackUnlock::unlockWithKey for a
 * condition by key and index, and checks whether it is met and what text it shows. The app
 * configuration's Unlocks dictionary can replace entries of the file. A missing or damaged file is
 * logged once, and a description that has been read is kept. Tests that need fresh state call
 * Singletons::resetAll and SetUp again between cases.
 */
#include <functional>

#include "GameEngineAppConfig.h"
#include "Log.h"
#include "RaceDataTestSupport.h"
#include "Singletons.h"

namespace {

using PackUnlockTest = RaceDataTest;

// Wraps key-value pairs into the dictionary Value that each condition is written as.
Value condition(std::initializer_list<std::pair<const std::string, Value>> items) { return Value::dictionary(items); }

// What each condition makes of the player's state: met or not, and its text.
TEST_F(PackUnlockTest, ConditionsByType) {
    // Each case pairs a condition with a callback that sets the player's state. A text of
    // std::nullopt means no text is produced, and every such case here also counts as met, so an
    // unreadable condition never blocks.
    struct Case {
        const char* what;
        Value condition;
        std::function<void()> state;
        bool met;
        std::optional<std::string> text;  // nothing: the condition cannot be read
    };
    const auto none = [] {};
    // The value 28 serves several cases. Against 30 it leaves 30 - 28 = 2; against 28 it is met.
    // Against the largest int it leaves 2147483647 - 28 = 2147483619, and against the smallest int
    // it is met.
    const auto stars28 = [] { giveStars(28); };
    // Star conditions match their type without regard to case. For flips, a negative rotation is a
    // back flip, and only the counter of the same direction and size counts. Wheelies use a
    // counter named by distance, and bike conditions follow the named bike's unlock state. Video
    // conditions are always met here with 0 left, while multiplayer plays and wins use their own
    // counters. The page like reads a storage flag. An unfinished play shows "Play 2 multiplayer,
    // 1 left", worded differently from the met text.
    const Case cases[] = {
        {"stars missing", condition({{"Type", "Stars"}, {"RequiredStars", 30}}), stars28, false,
         "Collect 30 stars, 2 left"},
        {"stars collected", condition({{"Type", "Stars"}, {"RequiredStars", 30}}), [] { giveStars(30); }, true,
         "Collect 30 stars"},
        {"type without regard to case", condition({{"Type", "sTaRs"}, {"RequiredStars", 28}}), stars28, true,
         "Collect 28 stars"},
        {"the most stars a number holds", condition({{"Type", "Stars"}, {"RequiredStars", 2147483647}}), stars28,
         false, "Collect 2147483647 stars, 2147483619 left"},
        {"the fewest stars a number holds", condition({{"Type", "Stars"}, {"RequiredStars", -2147483647 - 1}}),
         stars28, true, "Collect -2147483648 stars"},
        {"front flip not made", condition({{"Type", "Flip"}, {"Rotation", 360}}), none, false,
         "Make a 360 front flip"},
        {"back 720 made", condition({{"Type", "Flip"}, {"Rotation", -720}}), [] { setCounter("BackFlip720", 1); },
         true, "Make a 720 back flip"},
        {"only its own flip counts", condition({{"Type", "Flip"}, {"Rotation", -360}}),
         [] { setCounter("FrontFlip360", 4); }, false, "Make a 360 back flip"},
        {"a flip of 540", condition({{"Type", "Flip"}, {"Rotation", 540}}), none, true, std::nullopt},
        {"wheelie not made", condition({{"Type", "Wheelie"}, {"Distance", 100}}), none, false,
         "Make a 100m Wheelie"},
        {"wheelie made", condition({{"Type", "Wheelie"}, {"Distance", 50}}), [] { setCounter("Wheelie50", 2); },
         true, "Make a 50m Wheelie"},
        {"a wheelie of 75", condition({{"Type", "Wheelie"}, {"Distance", 75}}), none, true, std::nullopt},
        {"a locked bike", condition({{"Type", "Bike"}, {"Bike", "Experior"}}), none, false, "Unlock Experior"},
        {"an open bike", condition({{"Type", "Bike"}, {"Bike", "girls bike"}}), none, true, "Unlock girls bike"},
        {"no such bike", condition({{"Type", "Bike"}, {"Bike", "Hovercraft"}}), none, true, std::nullopt},
        // No video plays on this platform, so video conditions count as met.
        {"videos: no playback", condition({{"Type", "WatchVideos"}, {"Count", 3}, {"Key", "shop"}}),
         [] { setCounter("VideosWatched", 5); }, true, "Watch 3 videos, 0 left"},
        {"videos watched", condition({{"Type", "WatchVideos"}, {"Count", 3}, {"Key", "shop"}}),
         [] { setCounter("VideosWatchedKey_shop", 4); }, true, "Watch 3 videos, 0 left"},
        {"videos without a key", condition({{"Type", "WatchVideos"}, {"Count", 3}}),
         [] { setCounter("VideosWatched", 1); }, true, "Watch 3 videos, 0 left"},
        {"live races won", condition({{"Type", "WinMultiplayer"}, {"Count", 2}}),
         [] { setCounter("MultiplayerWin", 5); }, true, "Win 2 multiplayer games, 0 left"},
        {"live races to play", condition({{"Type", "PlayMultiplayer"}, {"Count", 2}}),
         [] { setCounter("MultiplayerPlay", 1); }, false, "Play 2 multiplayer, 1 left"},
        {"live races played", condition({{"Type", "PlayMultiplayer"}, {"Count", 2}}),
         [] { setCounter("MultiplayerPlay", 2); }, true, "Play 2 multiplayer games"},
        {"page not liked", condition({{"Type", "LikeFacebook"}}), none, false, "Like us on Facebook"},
        {"page liked", condition({{"Type", "LikeFacebook"}}),
         [] { GameEngineStorage::Instance()->setValueForKeyBoolValue("LikedQuorvantis", true); }, true,
         "Like us on Facebook"},
        {"no type", condition({{"RequiredStars", 30}}), none, true, std::nullopt},
        {"a type that is no text", condition({{"Type", 3}}), none, true, std::nullopt},
        {"an unknown type", condition({{"Type", "Teleport"}}), none, true, std::nullopt},
        {"no condition at all", Value(), none, true, std::nullopt},
        {"a condition that is no dictionary", Value("Stars"), none, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case's description also holds an Experior entry needing 1000 stars, which is why
        // "a locked bike" sees Experior locked. The Test entry is left out entirely when the case
        // has no condition.
        Value description = Value::dictionary(
            {{"Experior", Value::dictionary({{"0", condition({{"Type", "Stars"}, {"RequiredStars", 1000}})}})}});
        if (!c.condition.isNull()) description.set("Test", Value::dictionary({{"0", c.condition}}));
        writeUnlocks(description);
        c.state();
        Ref<PackUnlock> unlock = PackUnlock::unlockWithKey("Test", 0);
        // met starts opposite to the expected value, so the check below proves getUnlockText wrote
        // it.
        bool met = !c.met;
        EXPECT_EQ(unlock->getUnlockText(&met), c.text);
        EXPECT_EQ(met, c.met);
        EXPECT_EQ(unlock->checkUnlocked(), c.met);
        // Passing nullptr must give the same text without anywhere to store the result.
        EXPECT_EQ(unlock->getUnlockText(nullptr), c.text);
        // Clearing the singletons and rerunning SetUp stops stars, counters and the kept
        // description from carrying into the next case.
        Singletons::resetAll();
        SetUp();
    }
}

TEST_F(PackUnlockTest, TheAppConfigurationWinsEntryByEntry) {
    // The file asks for 50 stars at index 0 and 7 at index 1.
    writeUnlocks(Value::dictionary({{"Test", Value::dictionary({
                                                 {"0", condition({{"Type", "Stars"}, {"RequiredStars", 50}})},
                                                 {"1", condition({{"Type", "Stars"}, {"RequiredStars", 7}})},
                                             })}}));
    // The configuration replaces entry 0 with 5 stars and gives entry 1 a plain string. Entry 0
    // therefore shows 5, entry 1 keeps the file's 7 because a string is no condition, and entry 2
    // exists in neither, so it gives no text.
    const Value config = Value::dictionary(
        {{"Unlocks", Value::dictionary({{"Test", Value::dictionary({
                                                     {"0", condition({{"Type", "Stars"}, {"RequiredStars", 5}})},
                                                     {"1", Value("not a condition")},
                                                 })}})}});
    // The configuration is serialised to property-list XML and parsed from bytes.
    const std::string xml = PropertyList::toXML(config);
    GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    ASSERT_NE(GameEngineAppConfig::Instance()->appConfig(), nullptr);

    EXPECT_EQ(PackUnlock::unlockWithKey("Test", 0)->getUnlockText(nullptr), "Collect 5 stars, 5 left");
    EXPECT_EQ(PackUnlock::unlockWithKey("Test", 1)->getUnlockText(nullptr), "Collect 7 stars, 7 left");
    EXPECT_EQ(PackUnlock::unlockWithKey("Test", 2)->getUnlockText(nullptr), std::nullopt);
}

TEST_F(PackUnlockTest, AMissingOrDamagedDescriptionIsLoggedOnceAndTheConfigurationAloneCounts) {
    // An empty content writes no file at all, as the check on its first character shows. The
    // second content is text that is not a property list, and the third is a property list whose
    // root is an array, not a dictionary.
    for (const char* content : {"", "not a plist", "<plist version=\"1.0\"><array/></plist>"}) {
        SCOPED_TRACE(content);
        if (*content) writeText(bundle.file("unlockDescription.plist"), content);
        const std::string xml = PropertyList::toXML(Value::dictionary(
            {{"Unlocks", Value::dictionary({{"Average", Value::dictionary(
                                                           {{"0", condition({{"Type", "Stars"},
                                                                             {"RequiredStars", 15}})}})}})}}));
        // Only the configuration has an entry, for Average, needing 15 stars.
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
        LogCapture log;
        TrackManager* manager = TrackManager::Instance();
        EXPECT_FALSE(manager->trackPackWithName("Average")->isUnlocked());
        // Master has no entry in either source.
        EXPECT_TRUE(manager->trackPackWithName("Master")->isUnlocked()) << "nothing to read counts as met";
        BikeInfoManager::Instance();
        // The track manager, the bike manager and a direct lookup all reach the description, yet
        // the file must be named in the log only once.
        PackUnlock::unlockWithKey("x", 0);
        EXPECT_EQ(log.count("unlockDescription.plist"), 1u);
        Singletons::resetAll();
        SetUp();
    }
}

TEST_F(PackUnlockTest, TheDescriptionIsReadOnceItCanBeRead) {
    // This first lookup runs before the file exists.
    PackUnlock::unlockWithKey("Test", 0);
    writeUnlocks(Value::dictionary(
        {{"Test", Value::dictionary({{"0", condition({{"Type", "Flip"}, {"Rotation", 360}})}})}}));
    // Clearing the file cache lets the next lookup see the file just written.
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    Ref<PackUnlock> unlock = PackUnlock::unlockWithKey("Test", 0);
    EXPECT_EQ(unlock->getUnlockText(nullptr), "Make a 360 front flip");
    // Once read it stays: a later change of the file is not seen.
    writeUnlocks(Value::dictionary());
    EXPECT_EQ(PackUnlock::unlockWithKey("Test", 0)->getUnlockText(nullptr), "Make a 360 front flip");
}

// A "Bike" condition leading back to its own bike used to recurse without
// end. A circle is not met and is logged once.
TEST_F(PackUnlockTest, BikeConditionsLeadingInACircleAreNotMet) {
    // Experior needs The Flash, and The Flash needs Experior, named in lower case yet still
    // reaching it, as the two logged circles show. Kids needs itself, and Quad needs Experior,
    // which leads into that circle without belonging to it. The Flash's one-star condition is met
    // by giveStars(3), so only the circle keeps it locked.
    writeUnlocks(Value::dictionary({
        {"Experior", Value::dictionary({{"0", condition({{"Type", "Bike"}, {"Bike", "The Flash"}})}})},
        {"The Flash", Value::dictionary({{"0", condition({{"Type", "Stars"}, {"RequiredStars", 1}})},
                                         {"1", condition({{"Type", "Bike"}, {"Bike", "experior"}})}})},
        {"Kids", Value::dictionary({{"2", condition({{"Type", "Bike"}, {"Bike", "Kids"}})}})},
        {"Quad", Value::dictionary({{"0", condition({{"Type", "Bike"}, {"Bike", "Experior"}})}})},
    }));
    giveStars(3);
    LogCapture log;
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    // Three rounds, with markUnlockBikes between them, show the result holds and that repeated
    // checks do not log again.
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(bikes->getBikeWithName("Experior")->isUnlocked());
        EXPECT_FALSE(bikes->getBikeWithName("The Flash")->isUnlocked());
        EXPECT_FALSE(bikes->getBikeWithName("Quad")->isUnlocked()) << "leads into the circle";
        bikes->markUnlockBikes();
    }
    bool met = true;
    // Quad's first unlock is the condition on Experior, and it reports false through met.
    EXPECT_EQ(bikes->getBikeWithName("Quad")->unlock1()->getUnlockText(&met), "Unlock Experior");
    EXPECT_FALSE(met);
    EXPECT_FALSE(bikes->getBikeWithName("Kids")->isUnlocked());
    // Each circle is logged once, whichever bike the test started from.
    EXPECT_EQ(log.count("lead in a circle"), 2u) << testing::PrintToString(log.lines());
    // The Flash appears in just one log line, the one for its circle.
    EXPECT_EQ(log.count("The Flash"), 1u);
    EXPECT_EQ(log.count("(Kids -> Kids)"), 1u);
    // Girls Bike has no entry in this description, so it stays unlocked.
    EXPECT_TRUE(bikes->getBikeWithName("Girls Bike")->isUnlocked());
}

}  // namespace
