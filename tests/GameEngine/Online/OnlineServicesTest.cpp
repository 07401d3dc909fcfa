// The more-games list, the analytics log, the social page's like and its
// observers, and the inert wrappers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>

#include "GameEngineAnalytics.h"
#include "GameEngineAppConfig.h"
#include "GameEngineFacebook.h"
#include "GameEngineKamcord.h"
#include "GameEngineMoreGamesManager.h"
#include "GameEngineReachabilityManager.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "OnlineTestSupport.h"

using namespace online_test;

namespace {

// Each test gets fresh documents and bundle folders from OnlineFolders and a LogCapture whose
// lines the checks search. SetUp also clears VELMORATRIX_CONFIG_URL, so no value from the
// surrounding environment is in force.
class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("VELMORATRIX_CONFIG_URL"); }
    // Feeds a configuration through the app-config singleton's own parser as property-list bytes.
    // Services that read that singleton, such as the more-games manager, then see it as they would
    // see a parsed file.
    void configure(const Value& config) {
        std::string xml = PropertyList::toXML(config);
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    }
    OnlineFolders folders;
    LogCapture log;
};

// Builds a complete, enabled game entry with a store link ending in "/id77" and an HD image named
// after the ID. Keys in extra overwrite these, so game("Evil", "Evil", {{"imageHD",
// "../gamedata.plist"}}) differs from a plain entry only in that image name.
Value game(const std::string& id, const std::string& header, Value::Dictionary extra = {}) {
    Value e = Value::dictionary({{"ID", id}, {"iTunesPath", "https://apps.example.org/us/app/" + id + "/id77"},
                                 {"header", header}, {"imageHD", id + ".png"}, {"enabled", true}});
    for (auto& [k, v] : extra) e.set(k, v);
    return e;
}

// Returns the app IDs in the manager's own node order, which the checks compare as a whole list.
std::vector<std::string> ids(GameEngineMoreGamesManager* m) {
    std::vector<std::string> out;
    for (const auto& n : m->gameNodes()) out.push_back(n->appID);
    return out;
}

TEST_F(OnlineServicesTest, MoreGamesMergesTheBundleListWithTheConfiguration) {
    // The bundle list is read when the manager is first made. Its third entry has a link but no ID
    // and becomes no node, which leaves X and Y.
    writeText(folders.bundle.file("moreGames.plist"),
              PropertyList::toXML(Value::dictionary(
                  {{"Nodes", Value::array({game("X", "Bundle X", {{"downloadDisabled", false}}), game("Y", "Bundle Y"),
                                           Value::dictionary({{"iTunesPath", "app/noid"}})})}})));
    GameEngineMoreGamesManager* m = GameEngineMoreGamesManager::Instance();
    EXPECT_EQ(ids(m), (std::vector<std::string>{"X", "Y"}));
    // X's bundle entry asks for downloadDisabled false, yet the node holds true.
    EXPECT_TRUE(m->getNodeWithID("X")->downloadDisabled);  // bundle entries never download

    // Besides A, B and an update of X, this configuration holds the two entries that are skipped
    // and three games whose image names get dropped.
    configure(Value::dictionary(
        {{"MoreGames",
          Value::dictionary({{"Nodes",
                              Value::array({game("A", "Config A"), game("B", "Config B"),
                                            game("X", "Config X", {{"trailerPath", "t1"}}),
                                            // This game itself, a missing link: skipped.
                                            game("Self", "Self", {{"iTunesPath", "https://apps.example.org/app/id1483920617"}}),
                                            Value::dictionary({{"ID", "NoLink"}}),
                                            // Unsafe image names: kept without them.
                                            game("Evil", "Evil", {{"imageHD", "../gamedata.plist"}}),
                                            game("Evil2", "Evil2", {{"imageSD", "x.png/../../y.png"}}),
                                            game("Evil3", "Evil3", {{"imageSD", 5}})})}})}}));
    // New games go in front in reverse file order, so A, B, Evil, Evil2, Evil3 give Evil3 … A. X
    // keeps its bundle place and is updated in place. Self and NoLink add nothing, so 5 new plus 2
    // gives 7 nodes.
    EXPECT_EQ(ids(m), (std::vector<std::string>{"Evil3", "Evil2", "Evil", "B", "A", "X", "Y"}));
    // The pointer is kept so later checks can show that a new configuration changes this same node
    // and does not replace it.
    GameEngineMoreGamesNode* x = m->getNodeWithID("X");
    EXPECT_EQ(*x->textHeader, "Config X");
    EXPECT_FALSE(x->downloadDisabled);
    EXPECT_EQ(*x->trailerPath, "t1");
    // "../gamedata.plist" leaves Evil with no HD image. Evil2 loses only its SD name. Evil3's SD
    // image is the number 5, not a string, and is dropped while its header stays.
    EXPECT_FALSE(m->getNodeWithID("Evil")->imageHD);
    EXPECT_FALSE(m->getNodeWithID("Evil2")->imageSD);
    EXPECT_EQ(*m->getNodeWithID("Evil2")->imageHD, "Evil2.png");  // the usable name stays
    EXPECT_FALSE(m->getNodeWithID("Evil3")->imageSD);
    EXPECT_EQ(*m->getNodeWithID("Evil3")->textHeader, "Evil3");
    // One log line for each of the three rejected image names.
    EXPECT_EQ(log.count("GameEngineMoreGames: no preview for"), 3u);

    // A later configuration without a field clears it; nodes stay.
    configure(Value::dictionary(
        {{"MoreGames", Value::dictionary({{"Nodes", Value::array({game("X", "Again")})}})}}));
    // The same node object now lacks a trailer, because the new X entry has none.
    EXPECT_FALSE(x->trailerPath);
    // Games missing from the later list are not removed, so all seven nodes remain.
    EXPECT_EQ(ids(m).size(), 7u);

    // Letters, digits, underscores and hyphens pass when they end in .png, .jpeg or .jpg.
    for (const char* ok : {"a.png", "Game_1-hd.jpeg", "b.jpg"}) EXPECT_TRUE(GameEngineMoreGamesNode::isSafeImageName(ok));
    // Rejected: an empty name, a slash, another ending, a space, a trailing newline, "..png/", and
    // a second ending after ".png".
    for (const char* bad : {"", "a/b.png", "a.gif", "a b.png", "a.png\n", "..png/", "x.png.exe"})
        EXPECT_FALSE(GameEngineMoreGamesNode::isSafeImageName(bad)) << bad;
    // 61 letters plus ".png" make 65 characters. This name fails on length alone, since every one
    // of its characters passes in the shorter names.
    EXPECT_FALSE(GameEngineMoreGamesNode::isSafeImageName(std::string(61, 'a') + ".png"));
}

// Reads a file into lines without their newlines; a file that cannot be opened gives an empty
// list.
std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(OnlineServicesTest, AnalyticsWritesEscapedLinesAndRotates) {
    GameEngineAnalytics* a = GameEngineAnalytics::Instance();
    a->logEventAction("Install", "DeterminePurchase", std::string("Paid"));
    // Each text holds a character that would break the line format (a tab, a newline, a backslash
    // and the byte 0x01), followed by the numeric value 42.
    a->logEventAction("Tracks\tX", "line\nbreak", std::string("back\\slash\x01"), 42);
    a->logEvent("Tracks", "Track", "k01");  // the old form: a warning only
    const std::string path = folders.documents.file(GameEngineAnalytics::kLogFile);
    std::vector<std::string> l = lines(path);
    // Only two lines: the deprecated logEvent call wrote nothing to the file.
    ASSERT_EQ(l.size(), 2u);
    // Splits on every tab, so n tabs give n + 1 fields, and a line ending in a tab yields an empty
    // last field.
    auto fields = [](const std::string& line) {
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        return f;
    };
    std::vector<std::string> f0 = fields(l[0]), f1 = fields(l[1]);
    // Fields 0 and 1 are not checked here. Fields 2 to 5 carry the three texts and the value, and
    // the value field stays empty when no value is passed.
    ASSERT_EQ(f0.size(), 6u);
    EXPECT_EQ(f0[2], "Install");
    EXPECT_EQ(f0[4], "Paid");
    EXPECT_EQ(f0[5], "");
    ASSERT_EQ(f1.size(), 6u);
    // Escaping keeps each event on one line with six fields. A tab becomes backslash-t, a newline
    // backslash-n, a backslash is doubled, and 0x01 becomes the four characters "\x01".
    EXPECT_EQ(f1[2], "Tracks\\tX");
    EXPECT_EQ(f1[3], "line\\nbreak");
    EXPECT_EQ(f1[4], "back\\\\slash\\x01");
    EXPECT_EQ(f1[5], "42");
    EXPECT_TRUE(log.contains("GameEngineAnalytics: Warning! Using deprecated logEvent"));
    // The first line must not contain the login name held in USER. Names of two characters or
    // fewer are not checked.
    if (const char* user = std::getenv("USER"); user && std::string(user).size() > 2) {
        EXPECT_EQ(l[0].find(user), std::string::npos);
    }

    // Past 1 MiB the log starts again; the previous one is kept.
    writeText(path, std::string(GameEngineAnalytics::kRotateBytes - 10, 'x'));
    a->logEventAction("Install", "DeterminePurchase");
    EXPECT_EQ(lines(path).size(), 1u);
    struct stat st{};
    ASSERT_EQ(stat((path + ".1").c_str(), &st), 0);
    // The ".1" file holds exactly the bytes written above. So the line that crossed the limit went
    // into the new file, not onto the old one.
    EXPECT_EQ(size_t(st.st_size), GameEngineAnalytics::kRotateBytes - 10);
}

// Records its name in the shared journal each time it is told, then runs onChange. That hook lets
// a test register or unregister observers while a notification is under way.
struct LikeObserver : Object, GameEngineFacebookLikeObserver {
    std::vector<std::string>* journal = nullptr;
    std::string name;
    std::function<void()> onChange;
    void facebookLikeChanged() override {
        journal->push_back(name);
        if (onChange) onChange();
    }
};

TEST_F(OnlineServicesTest, TheLikeIsKeptObserversHearOfItOnReturnAndMayLeaveWhileTold) {
    GameEngineFacebook* fb = GameEngineFacebook::Instance();
    std::vector<std::string> journal;
    // Registers by raw pointer and returns the Ref, so the caller decides whether anything besides
    // the registration keeps the observer.
    auto make = [&](const char* name) {
        Ref<LikeObserver> o = makeRef<LikeObserver>();
        o->journal = &journal;
        o->name = name;
        fb->registerFacebookLikeChangedObserver(o.get());
        return o;
    };
    // The list alone keeps an observer until it unregisters.
    WeakRef<LikeObserver> kept = make("kept").get();
    ASSERT_TRUE(kept.get());

    // With the opener pointing nowhere, no page is opened, yet the like is still recorded.
    setenv("VELMORATRIX_URL_OPENER", "/nonexistent/opener", 1);
    EXPECT_FALSE(fb->hasLiked("Quorvantis"));
    EXPECT_TRUE(fb->initiateLike("Quorvantis"));  // nothing could be opened
    EXPECT_TRUE(fb->hasLiked("Quorvantis"));
    // The like is stored under "Liked" followed by the page name.
    EXPECT_TRUE(GameEngineStorage::Instance()->getBoolValueForKey("LikedQuorvantis"));
    unsetenv("VELMORATRIX_URL_OPENER");
    // Observers hear of it when the game becomes active again, not at the tap.
    EXPECT_TRUE(journal.empty());
    fb->applicationDidBecomeActive();
    EXPECT_EQ(journal, (std::vector<std::string>{"kept"}));
    // Unregistering drops the last strong reference, so the weak reference empties.
    fb->unRegisterFacebookLikeChangedObserver(kept.get());
    EXPECT_FALSE(kept.get());
    journal.clear();

    Ref<LikeObserver> a = make("a"), b = make("b"), c = make("c");
    // a leaves and takes c with it while being told; b registers a newcomer.
    Ref<LikeObserver> late;
    a->onChange = [&] {
        fb->unRegisterFacebookLikeChangedObserver(a.get());
        fb->unRegisterFacebookLikeChangedObserver(c.get());
    };
    b->onChange = [&] {
        if (!late) late = make("late");
    };
    // a is told first and removes itself and c, so c is never reached in this round. late was
    // registered by b during the round and is not told until the next one.
    fb->applicationDidBecomeActive();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    journal.clear();
    b->onChange = nullptr;
    // This round tells b and then late, in registration order; a and c are gone.
    fb->notifyFacebookLikeChangedObservers();
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "late"}));

    // The list can be read, and set anew (a repeat is told once).
    auto targets = [&] {
        std::vector<Object*> t;
        for (const Ref<Object>& o : fb->targetsFacebookLikeChanged()) t.push_back(o.get());
        return t;
    };
    EXPECT_EQ(targets(), (std::vector<Object*>{b.get(), late.get()}));
    // Left in place, a's callback would unregister a and c again during the next round.
    a->onChange = nullptr;
    // The new list replaces b and late. The repeated c keeps its first place, giving c then a.
    fb->setTargetsFacebookLikeChanged({c.get(), a.get(), c.get()});
    EXPECT_EQ(targets(), (std::vector<Object*>{c.get(), a.get()}));
    journal.clear();
    fb->notifyFacebookLikeChangedObservers();
    EXPECT_EQ(journal, (std::vector<std::string>{"c", "a"}));
}

TEST_F(OnlineServicesTest, InertWrappersStayOffAndReachabilityAnswers) {
    GameEngineKamcord* k = GameEngineKamcord::Instance();
    // Asking for it to be enabled leaves it disabled, and recording refuses to start.
    k->setIsEnabled(true);
    EXPECT_FALSE(k->isEnabled());
    EXPECT_FALSE(k->startRecording());
    k->appConfigurationChanged();
    EXPECT_TRUE(log.contains("GameEngineKamcord: Disabled for this device"));
    GameEngineReachabilityManager* r = GameEngineReachabilityManager::Instance();
    // The manager's answer matches a direct internet reading, and the matching state is logged.
    EXPECT_EQ(r->isInternetReachable(), Reachability::readInternet());
    EXPECT_TRUE(log.contains(r->isInternetReachable() ? "GameEngineReachabilityManager: internet: reachable"
                                                      : "GameEngineReachabilityManager: internet: not reachable"));
}

// Observers hear a started monitor only when its reading changes, from a
// copy of the list: one that leaves during the reports is not told again,
// one that comes in during them waits for the next change.
TEST_F(OnlineServicesTest, ReachabilityReportsChangesOnlyToTheObserversOfTheMoment) {
    // The host name "" stands for the internet monitor. The reader looks each monitor's host up
    // here, and operator[] answers false for any other name.
    std::map<std::string, bool> up = {{"", true}, {"10.1.2.3", false}};
    // Readings now come only from this map, so changing its entries is what the monitors see as a
    // change.
    Reachability::setReader([&](const Reachability& m) { return up[m.hostName()]; });
    GameEngineReachabilityManager* manager = GameEngineReachabilityManager::Instance();
    EXPECT_TRUE(manager->isInternetReachable());
    // The host monitor reads its state when added (false here) and logs it.
    Ref<Reachability> host = manager->addHostObserver("10.1.2.3");
    EXPECT_FALSE(host->online());
    EXPECT_TRUE(log.contains("GameEngineReachabilityManager: host '10.1.2.3': not reachable"));

    struct Journal : Reachability::Observer {
        std::vector<std::string>* out;
        std::string name;
        std::function<void()> then;
        void reachabilityChanged(Reachability* m) override {
            out->push_back(name + ":" + (m->hostName().empty() ? "internet" : m->hostName()));
            if (then) then();
        }
    };
    std::vector<std::string> heard;
    Journal a, b, late;
    a.out = b.out = late.out = &heard;
    a.name = "a", b.name = "b", late.name = "late";
    // During each of a's reports, b is removed and late is added.
    a.then = [&] {
        Reachability::removeObserver(&b);
        Reachability::addObserver(&late);
    };
    Reachability::addObserver(&a);
    Reachability::addObserver(&b);

    Reachability::checkForChanges();  // nothing changed
    EXPECT_TRUE(heard.empty());
    up[""] = false;
    up["10.1.2.3"] = true;
    Reachability::checkForChanges();
    // Both changes reach only a: b, removed during a's first report, is not told of the second
    // either, and late, added then, waits. a's callback ran twice, so late was added twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:internet", "a:10.1.2.3"}));
    EXPECT_FALSE(manager->isInternetReachable());
    EXPECT_TRUE(host->online());

    heard.clear();
    a.then = nullptr;
    host->stopNotifier();  // a stopped monitor is not reported
    up["10.1.2.3"] = false;
    up[""] = true;
    Reachability::checkForChanges();
    // The stopped host monitor's change from true to false goes unreported. late, added twice,
    // hears the internet change once.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:internet", "late:internet"}));
    EXPECT_TRUE(manager->isInternetReachable());
    // a and late are locals of this test, so they are taken off the shared observer list before
    // they go out of scope.
    Reachability::removeObserver(&a);
    Reachability::removeObserver(&late);
}

TEST(ReachabilityTest, HostsByNumberFollowTheRoutesAndLocalhostIsAlwaysThere) {
    EXPECT_TRUE(Reachability::readHost("localhost"));
    EXPECT_TRUE(Reachability::readHost("127.0.0.1"));
    EXPECT_FALSE(Reachability::readHost(""));
    EXPECT_EQ(Reachability::readHost("example.org"), Reachability::readInternet());
}

}  // namespace
