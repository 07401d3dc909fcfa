// The local game service (file, ranking, formats, damaged files) and the
// engine's gateway to it (sign-in, local achievement record, reports, the
// not-available alert, the score table around the player).
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>

#include "AlertView.h"
#include "GameEngineGameCenter.h"
#include "GameEngineNotificationCenter.h"
#include "LocalGameService.h"
#include "Log.h"
#include "OnlineTestSupport.h"
#include "Singletons.h"

using namespace online_test;

namespace {

// Each test gets fresh folders, and a log capture for checking the messages it expects.
class GameServiceTest : public ::testing::Test {
protected:
    // Writes the service file with the local player "me" and the given
    // boards, then starts the services on it.
    void writeServiceFile(const Value& boards, const Value& friends = Value()) {
        // The local player is always "me", named "Me". Friends are added only when given, because
        // a null Value means "no friends list".
        Value file = Value::dictionary({{"Player", Value::dictionary({{"PlayerID", "me"}, {"DisplayName", "Me"}})},
                                        {"Leaderboards", boards}});
        if (!friends.isNull()) file.set("Friends", friends);
        writeText(folders.documents.file(LocalGameService::kFileName), PropertyList::toXML(file));
    }
    // Sign-in answers a frame after the gateway is first created, so one frame is pumped before
    // `enabled` is expected.
    GameEngineGameCenter* signedIn() {
        GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
        nextFrame();
        EXPECT_TRUE(gc->enabled());
        return gc;
    }
    // An absent table gives an empty vector, so here "no table" and "empty table" compare equal.
    std::vector<int> ranks(const std::optional<LeaderboardTable>& table) {
        std::vector<int> out;
        if (table)
            for (const auto& e : *table) out.push_back(e->rank());
        return out;
    }

    OnlineFolders folders;
    LogCapture log;
};

TEST_F(GameServiceTest, BoardsRankTheBestPerPlayerByTheirOrderAndFormat) {
    // The fourth argument of entry orders ties: Cid's 2 comes before Bob's 9. The last three
    // entries are skipped for a string value, a missing PlayerID and not being a dictionary.
    Value stars = Value::array({entry("p1", "Ann", 10, 5), entry("p2", "Bob", 30, 9), entry("p1", "Ann", 40, 7),
                                entry("p3", "Cid", 30, 2),
                                // Wrong-typed entries are skipped.
                                Value::dictionary({{"PlayerID", "p4"}, {"Value", "99"}}),
                                Value::dictionary({{"Value", 50}}), Value("junk")});
    // "cup" ranks lower values first and shows hundredths as minutes:seconds.hundredths. For
    // example, 6150 becomes 1:01.50 and 7 becomes 0:00.07.
    Value cup = Value::array({entry("p1", "Ann", 6150), entry("p2", "Bob", 5920), entry("p3", "Cid", 7)});
    writeServiceFile(Value::dictionary({{"stars", stars}, {"cup", cup}}));
    LocalGameService* service = LocalGameService::Instance();

    std::vector<LocalScore> s = service->rankedScores("stars");
    ASSERT_EQ(s.size(), 3u);
    // Ann's best 40 first; Bob and Cid tie at 30, the earlier date first.
    EXPECT_EQ(s[0].name, "Ann");
    EXPECT_EQ(s[1].name, "Cid");
    EXPECT_EQ(s[2].name, "Bob");
    EXPECT_EQ(s[2].rank, 3);
    EXPECT_EQ(s[0].formattedValue, "40");

    std::vector<LocalScore> c = service->rankedScores("cup");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].formattedValue, "0:00.07");
    EXPECT_EQ(c[1].formattedValue, "0:59.20");
    EXPECT_EQ(c[2].formattedValue, "1:01.50");

    // A report keeps only a better value; an unknown board is an error.
    std::vector<std::string> errors;
    auto note = [&](const std::string& e) { errors.push_back(e); };
    // "me" has no "cup" score yet, so 6000 is kept. 6100 is not better, so 6000 stays. The unknown
    // board "nope" answers with a non-empty error.
    service->reportScore("cup", 6000, note);
    service->reportScore("cup", 6100, note);
    service->reportScore("nope", 1, note);
    EXPECT_TRUE(errors.empty());  // answers come a frame later
    nextFrame();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[2], "");
    // At 6000, "me" sits between 5920 and 6150, which makes it the third row.
    auto mine = service->rankedScores("cup");
    EXPECT_EQ(mine[2].playerID, "me");
    EXPECT_EQ(mine[2].value, 6000);
}

TEST_F(GameServiceTest, ADamagedFileIsKeptAsideAndTheServiceStartsEmpty) {
    writeText(folders.documents.file(LocalGameService::kFileName), "<plist><dict><key>Pla");
    LocalGameService* service = LocalGameService::Instance();
    // The truncated XML must be reported once, and the service must still make up a local player.
    EXPECT_EQ(log.count("LocalGameService: cannot read"), 1u);
    EXPECT_FALSE(service->localPlayer().playerID.empty());
    int kept = 0;
    for (const auto& f : std::filesystem::directory_iterator(folders.documents.path()))
        if (f.path().filename().string().rfind("LocalGameService.plist.damaged-", 0) == 0) ++kept;
    EXPECT_EQ(kept, 1);
    // The new file is whole and keeps the same player next time.
    std::string id = service->localPlayer().playerID;
    // The singletons are reset and the paths set again so the next Instance rereads the file from
    // disk. The same player ID shows that the new file was written whole.
    Singletons::resetAll();
    AppPaths::setDocumentsDirectory(folders.documents.path());
    AppPaths::setBundleDirectory(folders.bundle.path());
    EXPECT_EQ(LocalGameService::Instance()->localPlayer().playerID, id);
}

TEST_F(GameServiceTest, SignInComesAFrameLaterAndReportsTheLocalRecordAgain) {
    // A record from an earlier run that the service never heard of.
    writeText(folders.documents.file(GameEngineGameCenter::kAchievementFile),
              PropertyList::toXML(Value::dictionary({{"a1", true}, {"a2", false}})));
    // The gateway starts signed out. While signed out, the a3 unlock and the score are dropped and
    // not recorded locally.
    GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
    EXPECT_FALSE(gc->enabled());
    // Signed out: nothing is recorded or reported, scores are dropped.
    gc->unlockAchievement(std::string("a3"));
    gc->submitScore(5, "stars");
    EXPECT_FALSE(gc->achievementLocallyCompleted("a3"));

    nextFrame();  // sign-in
    EXPECT_TRUE(gc->enabled());
    EXPECT_TRUE(log.contains("GameEngineGameCenter: Authentication changed: player authenticated."));
    // Only a1, true in the record, is reported again. a2, false, and a3, never recorded, stay
    // unknown to the service, and no score reached "stars".
    nextFrame();  // the re-report and the loads
    LocalGameService* service = LocalGameService::Instance();
    ASSERT_TRUE(service->achievement("a1"));
    EXPECT_EQ(service->achievement("a1")->percentComplete, 100.0);
    EXPECT_FALSE(service->achievement("a2"));
    EXPECT_FALSE(service->achievement("a3"));
    EXPECT_TRUE(service->rankedScores("stars").empty());
}

TEST_F(GameServiceTest, UnlockShowsTheBannerOnceAndReportsOnlyBelowAHundred) {
    GameEngineGameCenter* gc = signedIn();
    nextFrame();  // descriptions arrive
    GameEngineNotificationCenter* center = GameEngineNotificationCenter::defaultCenter();
    size_t banners = center->queue().size();

    // The first unlock queues one banner and marks a1 in the local record before the service's
    // answer arrives a frame later.
    gc->unlockAchievement(std::string("a1"));
    EXPECT_EQ(center->queue().size(), banners + 1);
    EXPECT_TRUE(gc->achievementLocallyCompleted("a1"));
    nextFrame();
    EXPECT_EQ(LocalGameService::Instance()->achievement("a1")->percentComplete, 100.0);

    // Again: no banner, no report (the cached object is at 100).
    size_t saves = log.count("cannot save");
    // The unchanged "cannot save" count shows that the repeated unlock logged no failed save.
    gc->unlockAchievement(std::string("a1"));
    EXPECT_EQ(center->queue().size(), banners + 1);
    EXPECT_EQ(log.count("cannot save"), saves);
    gc->unlockAchievement(std::nullopt);  // nothing
}

TEST_F(GameServiceTest, AnUnreadableRecordIsKeptAsideNotOverwrittenByTheNextUnlock) {
    const std::string record = folders.documents.file(GameEngineGameCenter::kAchievementFile);
    writeText(record, "not a property list");
    GameEngineGameCenter* gc = signedIn();
    gc->unlockAchievement(std::string("a2"));
    int kept = 0;
    for (const auto& f : std::filesystem::directory_iterator(folders.documents.path()))
        if (f.path().filename().string().rfind(std::string(GameEngineGameCenter::kAchievementFile) + ".unreadable-", 0) == 0) {
            ++kept;
            std::optional<Bytes> bytes = readFileBytes(f.path().string());
            ASSERT_TRUE(bytes);
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "not a property list");
        }
    EXPECT_EQ(kept, 1);
    std::optional<Value> now = PropertyList::readFile(record);
    ASSERT_TRUE(now);
    EXPECT_TRUE((*now)["a2"].boolValue());
}

// A game center on a platform without the service.
struct NoServiceGameCenter : GameEngineGameCenter {
    // With the API reported unavailable, the gateway takes the path of a platform without the
    // service.
    bool isGameCenterAPIAvailable() const override { return false; }
};

// The result order is title, message, then button titles. This matches the layout of kSignInAlert
// and kNotAvailableAlert.
std::vector<std::string> texts(const AlertView& alert) {
    std::vector<std::string> out{alert.title(), alert.message()};
    out.insert(out.end(), alert.buttonTitles().begin(), alert.buttonTitles().end());
    return out;
}

// Whether the message box cannot come up in this run (no desktop video).
bool headless() {
    // A run counts as headless when SDL video was never started or runs on the offscreen or dummy
    // driver.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy";
}

// Cancel is button 0 in both alerts, and only the sign-in alert has a button 1, "Sign In".
const std::vector<std::string> kSignInAlert{"Game Center Disabled", "Sign in with the Game Center application to enable.",
                                            "Cancel", "Sign In"};
const std::vector<std::string> kNotAvailableAlert{"Game Center not available",
                                                  "Game Center is not available on your device", "Cancel"};

TEST_F(GameServiceTest, TheNotAvailableAlertOffersSignInOnlyToAPlayerNotSignedIn) {
    // The outer Ref keeps the first case's gateway alive while the loop uses the raw pointer that
    // `make` returns.
    Ref<NoServiceGameCenter> noService;
    struct Case {
        const char* what;
        std::function<GameEngineGameCenter*()> make;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"the service is not available", [&] { return (noService = makeRef<NoServiceGameCenter>()).get(); },
         kNotAvailableAlert},
        // The sign-in asked at start-up answers a frame later.
        {"available, player not signed in", [] { return GameEngineGameCenter::Instance(); }, kSignInAlert},
        {"available and signed in", [&] { return signedIn(); }, kNotAvailableAlert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameEngineGameCenter* gc = c.make();
        std::vector<std::vector<std::string>> shown;
        // The presenter answers 0, Cancel, each time. After the alert closes, the gateway must
        // drop its pointer to it.
        AlertView::setPresenter([&](const AlertView& alert) -> std::optional<int> {
            EXPECT_EQ(gc->alert(), &alert);  // kept while it is up
            EXPECT_EQ(alert.cancelButtonIndex(), 0);
            shown.push_back(texts(alert));
            return 0;
        });
        gc->showGameCenterNotAvailable();
        EXPECT_EQ(shown, std::vector<std::vector<std::string>>{c.expected});
        EXPECT_EQ(gc->alert(), nullptr);
    }
}

TEST_F(GameServiceTest, SignInIsAskedAtStartOnlyWhenTheServiceIsAvailable) {
    for (bool available : {false, true}) {
        SCOPED_TRACE(available ? "available" : "not available");
        Singletons::resetAll();
        AppPaths::setDocumentsDirectory(folders.documents.path());
        AppPaths::setBundleDirectory(folders.bundle.path());
        log.clear();
        Ref<GameEngineGameCenter> gc =
            available ? makeRef<GameEngineGameCenter>() : Ref<GameEngineGameCenter>(makeRef<NoServiceGameCenter>());
        gc->init();
        nextFrame();
        nextFrame();
        EXPECT_EQ(gc->enabled(), available);
        EXPECT_EQ(LocalGameService::Instance()->isAuthenticated(), available);
        EXPECT_EQ(log.contains("GameEngineGameCenter: Authentication changed: player authenticated."), available);
    }
}

TEST_F(GameServiceTest, SignInOnTheAlertSignsThePlayerInAndOtherAnswersDoNothing) {
    struct Case {
        const char* what;
        bool service;
        std::optional<int> answer;
        bool signsIn;
    };
    const std::vector<Case> cases = {
        {"\"Sign In\"", true, 1, true},
        {"\"Cancel\"", true, 0, false},
        {"closed without a button", true, -1, false},
        {"button 1 of the alert that has none", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Singletons::resetAll();
        AppPaths::setDocumentsDirectory(folders.documents.path());
        AppPaths::setBundleDirectory(folders.bundle.path());
        // Each case starts on reset singletons. Cases without the service use NoServiceGameCenter,
        // whose alert has only Cancel.
        Ref<GameEngineGameCenter> gc = c.service ? Ref<GameEngineGameCenter>(GameEngineGameCenter::Instance())
                                                 : Ref<GameEngineGameCenter>(makeRef<NoServiceGameCenter>());
        MainThreadQueue::shared().clear();  // the sign-in asked at start-up never answers
        log.clear();
        // The presenter checks which alert came up and returns the case's answer. -1 stands for a
        // box closed without a button.
        AlertView::setPresenter([&](const AlertView& alert) -> std::optional<int> {
            EXPECT_EQ(texts(alert), c.service ? kSignInAlert : kNotAvailableAlert);
            return c.answer;
        });
        // Only answer 1 on the sign-in alert starts a sign-in, and it completes on the next frame.
        // Button 1 on the one-button alert does nothing.
        gc->showGameCenterNotAvailable();
        EXPECT_EQ(gc->alert(), nullptr);
        nextFrame();
        EXPECT_EQ(gc->enabled(), c.signsIn);
        EXPECT_EQ(LocalGameService::Instance()->isAuthenticated(), c.signsIn);
        EXPECT_EQ(log.contains("GameEngineGameCenter: Authentication changed: player authenticated."), c.signsIn);
    }
}

TEST_F(GameServiceTest, AnAlertThatCannotBeShownCountsAsCancelAndIsLogged) {
    struct Case {
        const char* what;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"a presenter that cannot show", true},
        // A replaced presenter does not outlive a reset of the singletons:
        // the message box is back, and it cannot show in a headless run.
        {"the message box in a headless run", false},
    };
    int asked = 0;
    // Returning no answer means the alert could not be shown. The gateway must then log the
    // alert's text and treat it as Cancel.
    auto cannotShow = [&](const AlertView&) -> std::optional<int> {
        ++asked;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked = 0;
        // The presenter is set before the reset to show that the reset replaces it. In the second
        // case `asked` therefore stays 0.
        AlertView::setPresenter(cannotShow);
        Singletons::resetAll();
        AppPaths::setDocumentsDirectory(folders.documents.path());
        AppPaths::setBundleDirectory(folders.bundle.path());
        if (c.replaced)
            AlertView::setPresenter(cannotShow);
        else if (!headless())
            GTEST_SKIP() << "a desktop would show the message box and wait for a person";
        // A skipped case returns from the test before this point, so the default message box is
        // never shown to a person.
        GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
        MainThreadQueue::shared().clear();  // the sign-in asked at start-up never answers
        log.clear();
        gc->showGameCenterNotAvailable();
        EXPECT_EQ(asked, c.replaced ? 1 : 0);
        EXPECT_TRUE(log.contains(
            "GameEngineGameCenter: Game Center Disabled: Sign in with the Game Center application to enable."));
        EXPECT_EQ(gc->alert(), nullptr);  // answered, as "Cancel"
        nextFrame();
        EXPECT_FALSE(gc->enabled());
    }
}

TEST_F(GameServiceTest, AnAlertWhoseGameCenterIsGoneTellsNobody) {
    // The only strong reference is `gc`. The presenter clears it while the alert is up, and the
    // test reaches the gateway through `watch` alone.
    Ref<GameEngineGameCenter> gc = makeRef<GameEngineGameCenter>();
    gc->init();
    MainThreadQueue::shared().clear();  // the sign-in asked at start-up never answers
    WeakRef<GameEngineGameCenter> watch(gc.get());
    AlertView::setPresenter([&](const AlertView&) -> std::optional<int> {
        gc = nullptr;  // gone while the alert is up
        return 1;      // "Sign In"
    });
    watch.get()->showGameCenterNotAvailable();
    // The gateway must be gone after the alert returns "Sign In". The next frame must then show
    // that no sign-in happened on its behalf.
    EXPECT_EQ(watch.get(), nullptr);
    nextFrame();
    EXPECT_FALSE(LocalGameService::Instance()->isAuthenticated());
}

// Players on "stars": rank r has value 1000 - r; the local player "me" is
// rank 50.
Value rankedPlayers(int count = 60) {
    Value list = Value::array();
    // With 60 players, p1 has 999 and "me" at rank 50 has 950. The values fall by one per rank, so
    // the ranks never tie.
    for (int r = 1; r <= count; ++r) {
        std::string id = r == 50 ? "me" : "p" + std::to_string(r);
        list.push(entry(id, r == 50 ? "Me" : "Player " + std::to_string(r), 1000 - r));
    }
    return list;
}

TEST_F(GameServiceTest, WorldRankingTellsTheTargetThePlayersRankOrTheFailure) {
    writeServiceFile(Value::dictionary({{"stars", rankedPlayers()}, {"cup", Value::array({entry("x1", "Xena", 5)})}}));
    struct Target : Object {
        std::vector<std::string>* heard = nullptr;
        void rank(int r) { heard->push_back(std::to_string(r)); }
        void rankOn(int r, const std::string& board) { heard->push_back(std::to_string(r) + " " + board); }
        void failed() { heard->push_back("failed"); }
    };
    std::vector<std::string> heard;
    // Both targets append to the same `heard` list. Dropping `gone` before the frame shows that an
    // answer for a dead target is discarded.
    Ref<Target> target = makeRef<Target>(), gone = makeRef<Target>();
    target->heard = gone->heard = &heard;
    GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
    // A request made while signed out gets no answer, not even after the sign-in and a further
    // frame.
    gc->getWorldRankingForLeaderboard("stars", target.get(), &Target::rank, &Target::failed);  // signed out
    nextFrame();
    ASSERT_TRUE(gc->enabled());
    nextFrame();
    EXPECT_TRUE(heard.empty());

    gc->getWorldRankingForLeaderboard("stars", target.get(), &Target::rank);
    // "cup" holds only x1, so "me" is unranked there and rankOn hears rank 0 with the board name.
    gc->getWorldRankingForLeaderboard("cup", target.get(), &Target::rankOn);  // no score there: rank 0
    gc->getWorldRankingForLeaderboard("nope", target.get(), &Target::rank, &Target::failed);
    gc->getWorldRankingForLeaderboard("nope", target.get(), &Target::rank);  // no failure method
    gc->getWorldRankingForLeaderboard("stars", gone.get(), &Target::rank);
    gone = nullptr;  // a target gone before the answer hears nothing
    nextFrame();
    // Only three answers arrive: the first stars request, cup, and the "nope" request with a
    // failure method. The request without a failure method and the one for the dead target stay
    // silent.
    EXPECT_EQ(heard, (std::vector<std::string>{"50", "0 cup", "failed"}));
}

TEST_F(GameServiceTest, ScoreTableAroundThePlayer) {
    struct Case {
        const char* what;
        int players;
        Value friends;
        int length;
        std::vector<int> expected;
    };
    // p60 and p70 exist only in the cases with 70 players. This is why the friend cases use 70
    // instead of 60.
    const Value four = Value::array({Value("p10"), Value("p45"), Value("p60"), Value("p70")});
    // With friends, rows alternate from the friends list around "me", better and worse, and then
    // fill from the near ranks, better first, without repeating a friend. Lengths 0 and 1 both
    // give only the player's row.
    std::vector<Case> cases = {
        {"no friends: the nearest better ranks of the near list", 60, Value(), 5, {46, 47, 48, 49, 50}},
        {"friends alternate better and worse", 70, four, 5, {10, 45, 50, 60, 70}},
        {"then near rows, better first, friends not taken twice", 70, four, 8, {10, 45, 47, 48, 49, 50, 60, 70}},
        {"length one: the player's row", 60, Value(), 1, {50}},
        {"length zero: the player's row too", 60, Value(), 0, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on reset singletons over a rewritten file, so no loaded table carries
        // over between cases.
        Singletons::resetAll();
        AppPaths::setDocumentsDirectory(folders.documents.path());
        AppPaths::setBundleDirectory(folders.bundle.path());
        writeServiceFile(Value::dictionary({{"stars", rankedPlayers(c.players)}}), c.friends);
        GameEngineGameCenter* gc = signedIn();
        gc->queryScoreTableForLeaderboard("stars");
        // The loads and the name answers take a few frames.
        for (int i = 0; i < 6; ++i) nextFrame();
        EXPECT_EQ(ranks(gc->getScoreTable(c.length)), c.expected);
    }

    // Names are compared exactly; a missing name matches nothing, not even
    // a row still waiting for its own.
    auto named = makeRef<GameEngineGameCenterLeaderboardTableEntry>();
    // The second row never gets a name. It is there to show that a missing name does not match it.
    named->setName(std::string("Ann"));
    const LeaderboardTable rows{named, makeRef<GameEngineGameCenterLeaderboardTableEntry>()};
    // Matching is case-sensitive: "ann" misses "Ann". A missing name or a null table always gives
    // false.
    EXPECT_TRUE(GameEngineGameCenter::arrayHasEntryForPlayer(std::string("Ann"), &rows));
    EXPECT_FALSE(GameEngineGameCenter::arrayHasEntryForPlayer(std::string("ann"), &rows));
    EXPECT_FALSE(GameEngineGameCenter::arrayHasEntryForPlayer(std::nullopt, &rows));
    EXPECT_FALSE(GameEngineGameCenter::arrayHasEntryForPlayer(std::string("Ann"), nullptr));
}

TEST_F(GameServiceTest, AnAnswerOfAnOlderQueryIsDropped) {
    // On "cup", "me" is rank 3 behind two others. Every row of the final table must therefore have
    // rank 1 to 3.
    Value other = Value::array({entry("x1", "Xena", 1), entry("x2", "Xavi", 2), entry("me", "Me", 3)});
    writeServiceFile(Value::dictionary({{"stars", rankedPlayers()}, {"cup", other}}));
    GameEngineGameCenter* gc = signedIn();
    // The "stars" query is replaced before any of its answers arrive. The answers it does get
    // later must not mix into the "cup" table.
    gc->queryScoreTableForLeaderboard("stars");
    // Restarted before the first answers arrive: they belong to "stars".
    gc->queryScoreTableForLeaderboard("cup");
    for (int i = 0; i < 6; ++i) nextFrame();
    auto table = gc->getScoreTable(5);
    ASSERT_TRUE(table);
    EXPECT_EQ(ranks(table), (std::vector<int>{1, 2, 3}));
    for (const auto& e : gc->scoresNearMe()) EXPECT_LE(e->rank(), 3);

    // Signed out: no table, and the query loads nothing.
    gc->setEnabled(false);
    EXPECT_FALSE(gc->getScoreTable(5));
}

TEST_F(GameServiceTest, ASuccessfulReportRestartsTheQuery) {
    writeServiceFile(Value::dictionary({{"stars", rankedPlayers()}}));
    GameEngineGameCenter* gc = signedIn();
    gc->queryScoreTableForLeaderboard("stars");
    for (int i = 0; i < 6; ++i) nextFrame();
    // Before the report, length 3 takes the two better near ranks and the player's own row.
    EXPECT_EQ(ranks(gc->getScoreTable(3)), (std::vector<int>{48, 49, 50}));
    // 2000 beats p1's 999, so "me" becomes rank 1. The successful report marks the query dirty and
    // clears the loaded table until new answers arrive.
    gc->submitScore(2000, "stars");  // now the best
    nextFrame();
    EXPECT_TRUE(gc->queryBecauseOfSubmitDirty());
    EXPECT_TRUE(ranks(gc->getScoreTable(3)).empty());  // restarted, nothing arrived yet
    for (int i = 0; i < 6; ++i) nextFrame();
    EXPECT_EQ(ranks(gc->getScoreTable(3)), (std::vector<int>{1, 2, 3}));
}

}  // namespace
