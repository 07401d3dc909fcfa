// The race summary and its pages in the game scene: the stars and the
// record of a run, the time labels, which pages and buttons a run shows,
// and the pages' own rules.
#include <cstdio>
#include <limits>

#include "AlertView.h"
#include "BikeInfoManager.h"
#include "Clock.h"
#include "PackUnlock.h"
#include "GameEngineDevice.h"
#include "Log.h"
#include "LrSummary.h"
#include "LrSummaryLeaderboard.h"
#include "LrSummaryMultiplayer.h"
#include "LrSummaryNewBike.h"
#include "LrSummaryNewPack.h"
#include "LrSummaryTime.h"
#include "ScreenTestSupport.h"
#include "TrackPack.h"

namespace {

class SummaryTest : public ScreenTest {
protected:
    // An empty hide list leaves other layers as they are. EXPECT instead of ASSERT lets the helper
    // return null, which callers then check or dereference.
    LrSummary* showSummary() {
        auto* summary = dynamic_cast<LrSummary*>(scene->showLayerWithNameHideLayersWithName("LrSummary", {}));
        EXPECT_TRUE(summary);
        return summary;
    }
    // Returns null when the summary has no LrSummaryTime page.
    LrSummaryTime* timePage(LrSummary* summary) {
        return dynamic_cast<LrSummaryTime*>(summary->pageNamed("LrSummaryTime"));
    }
    // Lists page layer names in the scroll layer's order, which is the order the user swipes
    // through them.
    std::vector<std::string> strip(LrSummary* summary) {
        std::vector<std::string> names;
        for (const Ref<CCNode>& page : summary->scrollLayer()->pages())
            names.push_back(dynamic_cast<GameEngineMenuLayer*>(page.get())->layerName());
        return names;
    }
    // Buttons are checked in the fixed order retry, next, back, stage, replay, with null or hidden
    // ones skipped, so expected lists must use that order.
    static std::vector<std::string> shownButtons(LrSummary* summary) {
        std::vector<std::string> names;
        for (GameEngineImageButton* b :
             {summary->btnRetry, summary->btnNext, summary->btnBack, summary->btnStage, summary->btnReplay})
            if (b && b->visible()) names.push_back(b->name());
        return names;
    }
    Track* firstTrack() { return tracks->trackPacks().front()->tracks().front().get(); }
};

// Every run is on the same track, so each result is judged against the ones before it. The stored
// total adds each run's stars: 0, 0, 1, 3, then 6 after the 19.99 s run.
TEST_F(SummaryTest, StarsNeedStrictlyFasterTimesAndAnEqualTimeIsNoRecord) {
    // Star times 40 / 30 / 20 (one, two, three stars).
    struct Case {
        double time;
        int stars;
        bool record;
        const char* timeFor;  // the next target, "" when the row hides
        int get2, get3;       // the target stars' opacities
    };
    raceOn(firstTrack(), screens::levelWithStarTimes(40, 30, 20));
    // A time equal to a star's limit earns only the star below it (30.0 gives one star). The
    // next-target row then shows that limit, and target stars already reached are drawn at 255
    // rather than 80.
    const Case cases[] = {
        {45.0, 0, true, "40.00", 80, 80},   // the first finish is a record
        {45.0, 0, false, "40.00", 80, 80},  // the same time again is not
        {30.0, 1, true, "30.00", 255, 80},  // exactly two stars' time: one star
        {20.0, 2, true, "20.00", 255, 255}, // exactly three stars' time: two
        {19.99, 3, true, "", 0, 0},
    };
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        endRun(true, c.time);
        LrSummary* summary = showSummary();
        LrSummaryTime* page = timePage(summary);
        ASSERT_TRUE(page && page->lbTimeVal);
        EXPECT_EQ(firstTrack()->stars(), c.stars);
        EXPECT_EQ(page->lastResult().record, c.record);
        EXPECT_EQ(page->lbRecord->visible(), c.record);
        total += c.stars;
        EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("totalStars"), total);
        // An empty timeFor marks the three-star run, whose next-target row is hidden and whose
        // time label moves 15 points down.
        if (*c.timeFor) {
            EXPECT_TRUE(page->lbTimeForVal->visible());
            EXPECT_EQ(page->lbTimeForVal->string(), c.timeFor);
            EXPECT_EQ(page->spGet1->opacity(), 255);
            EXPECT_EQ(page->spGet2->opacity(), c.get2);
            EXPECT_EQ(page->spGet3->opacity(), c.get3);
            EXPECT_EQ(page->lbTimeVal->position().y, page->lbTimeVal->initialPosition().y);
        } else {
            EXPECT_FALSE(page->lbTimeForVal->visible());
            EXPECT_FALSE(page->spGet1->visible());
            EXPECT_EQ(page->lbTimeVal->position().y, page->lbTimeVal->initialPosition().y - 15);
        }
        // Stars appear one after another: visible at once, but transparent
        // until their reveal.
        EXPECT_EQ(page->spStarOn1->visible(), c.stars >= 1);
        EXPECT_EQ(page->spStarOn3->visible(), c.stars >= 3);
        // Hiding the summary makes the next showSummary set the page up again from the new run.
        scene->hideLayerWithName("LrSummary");
    }
    // The best values keep the fastest run, 19.99 s with three stars, across all five runs.
    EXPECT_EQ(firstTrack()->bestStars(), 3);
    EXPECT_FLOAT_EQ(firstTrack()->bestTime(), 19.99f);
}

TEST_F(SummaryTest, TheRevealStaggersStarsRecordAndTimes) {
    // A manual clock makes rankingSmashAfter exactly 3.4 s past now.
    Clock::setManual();
    raceOn(firstTrack(), screens::levelWithStarTimes(40, 30, 20));
    endRun(true, 12.34);
    // 12.34 s beats the 20 s limit, so all three stars are shown, and as the track's first finish
    // it is also the best time.
    LrSummary* summary = showSummary();
    LrSummaryTime* page = timePage(summary);
    ASSERT_TRUE(page);
    // Three stars from 0.2, 1.0 and 1.8 s; the record at 2.6 s; the
    // ranking may come from 3.4 s.
    EXPECT_FLOAT_EQ(summary->starShowDelay(), 3.4f);
    EXPECT_NEAR(summary->rankingSmashAfter() - Clock::now(), 3.4, 1e-6);
    EXPECT_EQ(page->lbTimeVal->string(), "12.34");
    EXPECT_EQ(page->lbBestVal->string(), "12.34");
    EXPECT_EQ(page->spStarOn3->opacity(), 0);
    // 180 frames is 3 s, which covers the three star reveals starting at 1.8 s at the latest and
    // the record at 2.6 s.
    step(1.0 / 60, 60 * 3);
    EXPECT_EQ(page->spStarOn1->opacity(), 255);
    EXPECT_EQ(page->spStarOn3->opacity(), 255);
    EXPECT_FLOAT_EQ(page->spStarOn3->scale(), 1.0f);
    EXPECT_EQ(page->lbRecord->opacity(), 255);
    // The particle count is checked only when the bundle resolves the plist; hiding the summary
    // must clear the bursts either way.
    if (!CCFileUtils::sharedFileUtils()->fullPathForFilename("particleStar2.plist").empty()) {
        EXPECT_EQ(page->particles().size(), 3u) << "a burst at each star";
    }
    scene->hideLayerWithName("LrSummary");
    EXPECT_TRUE(page->particles().empty());
}

TEST_F(SummaryTest, ACrashCountsNothingAndShowsTheBestTime) {
    raceOn(firstTrack(), screens::levelWithStarTimes(40, 30, 20));
    // 25.5 s lies between 20 and 30 s, so the run earns two stars and the stored total becomes 2.
    endRun(true, 25.5);
    showSummary();
    scene->hideLayerWithName("LrSummary");
    const int total = GameEngineStorage::Instance()->getIntValueForKey("totalStars");

    endRun(false, 3.0);
    LrSummaryTime* page = timePage(showSummary());
    EXPECT_EQ(firstTrack()->stars(), 0);
    EXPECT_EQ(firstTrack()->time(), -1.0f);
    EXPECT_EQ(page->lbTimeVal->string(), "- -.- -");
    EXPECT_EQ(page->lbBestVal->string(), "25.50");
    // With no time to show, the time row moves 15 points down, as it does when the next-target row
    // hides.
    EXPECT_EQ(page->lbTime->position().y, page->lbTime->initialPosition().y - 15);
    EXPECT_FALSE(page->lbRecord->visible());
    EXPECT_FALSE(page->spStarOn1->visible());
    EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("totalStars"), total);
    // The result file and the store are on disk for plistlib.
    CommandResult run = runPython(
        "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\ng=plistlib.load(open(sys.argv[2],'rb'))\n"
        "print(d['bestStars'], d['bestTime'], g['totalStars'])",
        {docs.file(firstTrack()->landscapePath() + ".data"), docs.file("gamedata.plist")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "2 25.5 2\n");
}

// A cup track's board gets the run's time in the hundredths the summary
// shows: times whose float lies just under a hundredth (20.05 s is
// 20.04999...) post what the summary reads, not one less.
TEST_F(SummaryTest, ACupRunPostsTheHundredthsTheSummaryShows) {
    // Setting the board ID before the race makes the track a cup track whose runs are posted.
    firstTrack()->setLeaderboardID("cupBoard");
    raceOn(firstTrack(), screens::levelWithStarTimes(40, 30, 20));
    struct Case {
        double time;
        const char* shown;
        int posted;
    };
    // Times of a minute or more gain a minutes field (65.25 → " 1:05.25", 6525), and a third
    // decimal is dropped rather than rounded (12.345 → 12.34, 1234).
    for (Case c : {Case{20.05, "20.05", 2005}, Case{33.35, "33.35", 3335}, Case{0.29, "0.29", 29},
                   Case{65.25, " 1:05.25", 6525}, Case{12.345, "12.34", 1234}}) {
        SCOPED_TRACE(c.time);
        // A fresh capture in each iteration means each check sees only that run's log.
        LogCapture log;
        endRun(true, c.time);
        LrSummaryTime* page = timePage(showSummary());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->lbTimeVal->string(), c.shown);
        EXPECT_TRUE(log.contains("game service: score " + std::to_string(c.posted) + " for cupBoard"));
        scene->hideLayerWithName("LrSummary");
    }
}

TEST_F(SummaryTest, TheReplaysShareTextNamesTheRun) {
    Track* track = firstTrack();
    raceOn(track);
    const std::string place = "Velmoratrix - " + track->trackPack()->name() + " / " + track->name();
    endRun(true, 65.25);
    // The share text uses two-digit minutes (01:05.25), unlike the summary label's " 1:05.25".
    EXPECT_EQ(LrSummary::replayShareText(), place + " (01:05.25)");
    endRun(false, 3);
    EXPECT_EQ(LrSummary::replayShareText(), place + " (crash)");
    const std::string name = track->name();
    // With an empty track name, the text falls back to the bare title. The name is restored
    // afterwards on the shared track object.
    track->setName("");
    EXPECT_EQ(LrSummary::replayShareText(), "Velmoratrix");
    track->setName(name);
}

// Without a replay recorder the replay says so in an alert.
TEST_F(SummaryTest, AReplayWithoutARecorderShowsTheAlert) {
    std::vector<std::string> shown;
    // The presenter records the title and message, checks that Cancel is the only button, and
    // answers with index 0.
    AlertView::setPresenter([&](const AlertView& alert) -> std::optional<int> {
        shown.push_back(alert.title() + "|" + alert.message());
        EXPECT_EQ(alert.buttonTitles(), std::vector<std::string>{"Cancel"});
        return 0;
    });
    raceOn(firstTrack());
    endRun(true, 20);
    LrSummary* summary = showSummary();
    ASSERT_TRUE(summary);
    // Without a recorder, the replay button is hidden, so showReplay is called directly.
    EXPECT_FALSE(summary->btnReplay && summary->btnReplay->visible());
    summary->showReplay();
    EXPECT_EQ(shown, std::vector<std::string>{
                         "Video replay and sharing|Sorry, but video replay is not available on this device"});
    // The lambda captures the local vector by reference, so it is removed before that vector goes
    // out of scope.
    AlertView::setPresenter(nullptr);
}

TEST_F(SummaryTest, ButtonsFollowThePlaceOfTheTrackInItsPack) {
    TrackPack* pack = tracks->trackPacks().front().get();
    struct Case {
        Track* track;
        std::vector<std::string> buttons;
    };
    // Only the first and last tracks of the pack are checked: the first offers next and back, and
    // the last offers stage instead.
    for (const Case& c : {Case{pack->tracks().front().get(), {"btnRetry", "btnNext", "btnBack"}},
                          Case{pack->tracks().back().get(), {"btnRetry", "btnStage"}}}) {
        SCOPED_TRACE(c.track->name());
        raceOn(c.track);
        endRun(false, 1);
        LrSummary* summary = showSummary();
        EXPECT_EQ(shownButtons(summary), c.buttons);
        scene->hideLayerWithName("LrSummary");
    }
}

TEST_F(SummaryTest, RetryNextAndBackByKeys) {
    TrackPack* pack = tracks->trackPacks().front().get();
    Track* first = pack->tracks()[0].get();
    raceOn(first);
    endRun(false, 1);
    LrSummary* summary = showSummary();
    // Retry (key 3): at once, out of menu mode.
    EXPECT_TRUE(summary->onControllerKeyDown(3));
    // Retry hides the summary and asks for a restart in the same call, with no animation.
    EXPECT_TRUE(scene->isRestartRequested());
    EXPECT_FALSE(scene->isLayerShown("LrSummary"));
    EXPECT_FALSE(scene->isMenuActive());

    // Next (key 4): "Loading..." after 0.2 s, the next track after 0.3 s
    // (a frame's step is the first one of an action).
    scene->setIsRestartRequested(false);
    summary = showSummary();
    EXPECT_TRUE(summary->onControllerKeyDown(4));
    EXPECT_TRUE(summary->touchLocked());
    summary->onControllerKeyDown(2);  // ignored during the click animation
    // Twelve frames are 0.2 s and still show no loading view; two more frames show it, and the
    // selected track changes only after six more.
    step(1.0 / 60, 12);
    EXPECT_FALSE(summary->loadingView());
    step(1.0 / 60, 2);
    ASSERT_TRUE(summary->loadingView());
    EXPECT_EQ(summary->loadingView()->title()->string(), "Loading...");
    EXPECT_EQ(tracks->selectedTrack(), first);
    step(1.0 / 60, 6);
    EXPECT_EQ(tracks->selectedTrack(), pack->tracks()[1].get());
    EXPECT_TRUE(scene->isRestartRequested());
    EXPECT_TRUE(scene->isNewLevelRequested());
    EXPECT_FALSE(scene->isLayerShown("LrSummary"));
    EXPECT_FALSE(scene->isMenuActive()) << "Back during Next's animation did nothing";

    // Back (key 2): the pack's track selection in menu mode.
    summary = showSummary();
    EXPECT_FALSE(summary->loadingView()) << "the next show takes the loading view away";
    EXPECT_TRUE(summary->onControllerKeyDown(2));
    // Four steps of 0.1 s let Back's click animation finish before menu mode is checked.
    step(0.1, 4);
    EXPECT_TRUE(scene->isMenuActive());
    EXPECT_FALSE(scene->isLayerShown("LrSummary"));
}

TEST_F(SummaryTest, PagesOfARunAndPageKeys) {
    raceOn(firstTrack());
    endRun(false, 1);
    LrSummary* summary = showSummary();
    std::vector<std::string> expected{"LrSummaryTime", "LrSummaryLeaderboard", "LrSummaryGarage", "LrSummaryMoreGames"};
    EXPECT_EQ(strip(summary), expected) << "no notices, no live race";
    EXPECT_EQ(summary->scrollLayer()->currentScreen(), 0);
    // Key 11 is consumed on the first page without moving, and key 14 moves to the second page.
    EXPECT_TRUE(summary->onControllerKeyDown(11)) << "handled on the first page too";
    EXPECT_EQ(summary->scrollLayer()->currentScreen(), 0);
    EXPECT_TRUE(summary->onControllerKeyDown(14));
    EXPECT_EQ(summary->scrollLayer()->currentScreen(), 1);
    scene->hideLayerWithName("LrSummary");

    // A cup pack has no garage teaser.
    TrackPack* cup = nullptr;
    // The loop keeps the last pack with a required bike, not the first.
    for (const Ref<TrackPack>& pack : tracks->trackPacks())
        if (!pack->requiredBike().empty()) cup = pack.get();
    ASSERT_TRUE(cup);
    raceOn(cup->tracks().front().get());
    summary = showSummary();
    expected = {"LrSummaryTime", "LrSummaryLeaderboard", "LrSummaryMoreGames"};
    EXPECT_EQ(strip(summary), expected);
}

TEST_F(SummaryTest, ARunAddingTheLastMissingStarOpensOnTheNewPack) {
    TrackPack* second = tracks->trackPacks()[1].get();
    ASSERT_TRUE(second->unlock1());
    // Stars on the other tracks until the second pack lacks exactly one.
    auto left = [&] {
        bool met = false;
        const std::string text = second->unlock1()->getUnlockText(&met).value_or("");
        int need = 0, missing = 0;
        if (sscanf(text.c_str(), "Collect %d stars, %d left", &need, &missing) == 2) return missing;
        return met ? 0 : -1;
    };
    // The first track is skipped because the run below adds its star. Each other track gains up to
    // left() − 1 stars, capped at 3; for example, with 5 left and a track at 0, that track goes to
    // 3 and 2 remain.
    for (size_t i = 1; i < tracks->tracks().size() && left() > 1; ++i) {
        Track* t = tracks->tracks()[i].get();
        t->setBestStars(std::min(3, t->bestStars() + left() - 1));
    }
    ASSERT_EQ(left(), 1);
    raceOn(firstTrack(), screens::levelWithStarTimes(40, 30, 20));
    // Marking the current lock states makes the run's unlock count as new.
    TrackManager::Instance()->markUnlockPacks();
    BikeInfoManager::Instance()->markUnlockBikes();
    EXPECT_FALSE(second->isUnlocked());

    // A one-star run (between 30 and 40 s) unlocks it.
    endRun(true, 35);
    LrSummary* summary = showSummary();
    EXPECT_TRUE(second->isUnlocked());
    std::vector<std::string> pages = strip(summary);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0], "LrSummaryNewPack");
    EXPECT_EQ(summary->scrollLayer()->currentScreen(), 0);
    EXPECT_EQ(dynamic_cast<LrSummaryNewPack*>(summary->nodeNewPack())->lbTrackName->string(), second->name());
    // A bike unlocked by the same run follows the pack's notice.
    if (BikeInfoManager::Instance()->getJustUnlockedBike()) {
        EXPECT_EQ(pages[1], "LrSummaryNewBike");
    }
}

// The summary's first set-up holds the bike's notice before the pack's; a
// run that opens both shows the pack's first all the same, in the first
// summary and in a later one.
TEST_F(SummaryTest, ANewBikeAndANewPackTogetherOpenOnThePack) {
    BikeInfo* bike = BikeInfoManager::Instance()->bikes().front().get();
    TrackPack* pack = tracks->trackPacks().front().get();
    ASSERT_TRUE(bike->isUnlocked() && pack->isUnlocked());
    raceOn(firstTrack(), screens::levelWithStarTimes(40, 30, 20));
    for (int run = 0; run < 2; ++run) {
        TrackManager::Instance()->markUnlockPacks();
        BikeInfoManager::Instance()->markUnlockBikes();
        // Both are already unlocked; clearing wasUnlocked after marking makes each look newly
        // unlocked on this run.
        bike->setWasUnlocked(false);
        pack->setWasUnlocked(false);
        endRun(true, 35);
        LrSummary* summary = showSummary();
        const std::vector<std::string> pages = strip(summary);
        ASSERT_GE(pages.size(), 3u) << run;
        EXPECT_EQ(pages[0], "LrSummaryNewPack") << run;
        EXPECT_EQ(pages[1], "LrSummaryNewBike") << run;
        EXPECT_EQ(summary->scrollLayer()->currentScreen(), 0) << run;
        // The notices' reveal runs (the move kept their actions).
        step(1.0 / 60, 30);
        EXPECT_EQ(dynamic_cast<LrSummaryNewPack*>(summary->nodeNewPack())->lbTrackName->opacity(), 255) << run;
        scene->hideLayerWithName("LrSummary");
    }
}

TEST(SummaryPages, NamesAreCutToElevenCodePoints) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // Names are cut by code points, not bytes, so ë, Å, each Japanese character and each 🏍 counts
    // as one of the eleven.
    for (const Case& c : {Case{"Elevenchars", "Elevenchars"}, Case{"Twelve chars", "Twelve char"},
                          Case{"", ""}, Case{"Zoë Ångström-Ü", "Zoë Ångströ"},
                          Case{"日本語の名前が長すぎます", "日本語の名前が長すぎま"}, Case{"🏍🏍🏍🏍🏍🏍🏍🏍🏍🏍🏍🏍", "🏍🏍🏍🏍🏍🏍🏍🏍🏍🏍🏍"}})
        EXPECT_EQ(LrSummaryLeaderboard::shortName(c.name), c.shown) << c.name;
}

TEST(SummaryPages, TheOpponentsReportIsCheckedBeforeItCounts) {
    auto report = [](Value reason, Value time) {
        return Value::dictionary({{"FinishReason", std::move(reason)}, {"FinishTime", std::move(time)}});
    };
    struct Case {
        const char* what;
        Value finish;
        bool goal;
    };
    // Only reason 6 (the case named at the goal) with a finite number from 0 to 86400 counts; the
    // time is written out only for that case.
    const Case cases[] = {
        {"at the goal", report(6, 31.5), true},
        {"crashed", report(1, 12.0), false},
        {"fell", report(7, 12.0), false},
        {"an unknown reason", report(9, 31.5), false},
        {"a negative time", report(6, -1.0), false},
        {"a time beyond a day", report(6, 86400.5), false},
        {"no number", report(6, "31.5"), false},
        {"infinite", report(6, std::numeric_limits<double>::infinity()), false},
        {"not a number", report(6, std::numeric_limits<double>::quiet_NaN()), false},
        {"no dictionary", Value::array(), false},
    };
    for (const Case& c : cases) {
        double time = -1;
        EXPECT_EQ(LrSummaryMultiplayer::opponentReachedGoal(&c.finish, &time), c.goal) << c.what;
        if (c.goal) {
            EXPECT_EQ(time, 31.5);
        }
    }
    EXPECT_FALSE(LrSummaryMultiplayer::opponentReachedGoal(nullptr, nullptr));
    // A tie makes both win; the texts stay as they are.
    EXPECT_EQ(LrSummaryMultiplayer::resultText(true, 30, true, 30), "You Win!");
    EXPECT_EQ(LrSummaryMultiplayer::resultText(true, 29.9, true, 30), "You Loose!");
    EXPECT_EQ(LrSummaryMultiplayer::resultText(false, 0, true, 30), "You Win!");
    EXPECT_EQ(LrSummaryMultiplayer::resultText(false, 0, false, 30), "You Loose!");
}

}  // namespace
