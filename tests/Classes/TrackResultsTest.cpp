/*
 * Tests how per-track race results are kept, saved and read back. Each race goes through setStars,
 * setTime and update on a Track taken from TrackManager, and leaves a "<landscapePath>.data"
 * property list in the fixture's documents folder. The checks compare three things: the in-memory
 * values, the file as read by the game's PropertyList reader or by python's plistlib, and the
 * values read again after restart(). Every test points AppPaths at the same documents folder right
 * after restart(), so the rebuilt managers load the files just written. Further cases cover one
 * level file shared by two entries, damaged or unreadable files, the stars leaderboard and the
 * just-unlocked pack.
 */
#include <filesystem>

#include "Log.h"
#include "RaceDataTestSupport.h"
#include "Singletons.h"

namespace {

namespace fs = std::filesystem;

class TrackResultsTest : public RaceDataTest {
protected:
    // The result file's values as our property-list reader reads them.
    std::string resultFile(const std::string& file) {
        std::optional<Value> d = PropertyList::readFile(docs.file(file + ".data"));
        if (!d) return "unreadable";
        std::string text;
        // The order bestStars, totalStars, bestTime matches every expected string in these tests.
        for (const char* key : {"bestStars", "totalStars", "bestTime"})
            text += (text.empty() ? "" : " ") + std::string((*d)[key].isInteger() ? "int=" : "float=") +
                    (*d)[key].stringValue();
        return text;
    }
    void writeResultFile(const std::string& file, const std::string& body) {
        // Wraps only the dict body, so each case lists just its key/value pairs.
        writeText(docs.file(file + ".data"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>");
    }
    static Track* trackOf(const std::string& pack, size_t n) {
        // Zero-based index within the named pack: 8 is the ninth track. Neither the pack name nor
        // the index is checked here, so both must exist.
        return TrackManager::Instance()->trackPackWithName(pack)->tracks()[n].get();
    }
    // One finished race. setStars and setTime give the race's outcome, and update() merges it into
    // the kept results and writes the file. The cases below use 0 stars with a time of -1 for a
    // crash.
    static void race(Track* track, int32_t stars, float time) {
        track->setStars(stars);
        track->setTime(time);
        track->update();
    }
    // Forgets every object of this process, as a restart of the game does.
    static void restart() { Singletons::resetAll(); }
};

TEST_F(TrackResultsTest, FreshInstallReadsEveryTrackAsNeverRaced) {
    useShippedUnlocks();
    TrackManager* manager = TrackManager::Instance();
    for (const Ref<Track>& track : manager->tracks()) {
        EXPECT_EQ(track->bestStars(), 0);
        EXPECT_EQ(track->totalStars(), 0);
        EXPECT_EQ(track->bestTime(), -1.0f);
    }
    EXPECT_EQ(manager->totalCollectedStars(), 0);
    EXPECT_EQ(manager->cumulativeScore(), 0);
    // With no stars collected, only "Beginner" opens; the other packs all have a shipped
    // condition.
    for (const Ref<TrackPack>& pack : manager->trackPacks())
        EXPECT_EQ(pack->isUnlocked(), pack->name() == "Beginner") << pack->name();
    // Looking at the results of every track creates no file.
    EXPECT_TRUE(fs::is_empty(docs.path())) << "reading writes nothing";

    // The stars leaderboard hears of nothing until a track has a star.
    LogCapture log;
    manager->submitCumulativeScore();
    EXPECT_EQ(log.count("game service: score"), 0u);
    race(trackOf("Beginner", 0), 2, 30.0f);
    race(trackOf("Average", 0), 1, 40.0f);
    manager->submitCumulativeScore();
    // The score is the sum of best stars over tracks: 2 on Beginner 0 plus 1 on Average 0 gives 3.
    EXPECT_EQ(log.count("game service: score 3 for com.vlq.Velmoratrix.uniqueStars"), 1u)
        << testing::PrintToString(log.lines());
}

// One race applied to kept results, and the file it leaves as python's
// plistlib reads it.
TEST_F(TrackResultsTest, ARaceUpdatesTheKeptResultsAndAlwaysWritesTheFile) {
    // Starting kept results (bestStars, totalStars, bestTime), then one race (stars, time).
    struct Case {
        const char* what;
        int32_t bestStars, totalStars;
        float bestTime;
        int32_t stars;
        float time;
        const char* file;  // as plistlib reads it afterwards
    };
    // The merge the cases encode: best stars is the larger value, total adds the race's stars, and
    // best time is the lower finish time, or the first one when it was -1. A crash adds nothing
    // and keeps the time. For example, 3, 7, 38.0 plus a 2-star race at 40.5 gives 3, 9, 38.0.
    const Case cases[] = {
        {"first finish", 0, 0, -1, 2, 41.5f, "int=2 int=2 float=41.5"},
        {"slower with fewer stars", 3, 7, 38.0f, 2, 40.5f, "int=3 int=9 float=38.0"},
        {"faster with more stars", 1, 1, 50.0f, 3, 36.25f, "int=3 int=4 float=36.25"},
        {"a crash", 2, 5, 44.0f, 0, -1, "int=2 int=5 float=44.0"},
        {"a crash before any finish", 0, 0, -1, 0, -1, "int=0 int=0 float=-1.0"},
    };
    // Each case on its own track of "Average", then one look at all files.
    std::vector<std::string> paths;
    std::string expected;
    // Track i of "Average" gives each case its own file, so "Average" needs at least five tracks.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Track* track = trackOf("Average", i);
        track->setBestStars(c.bestStars);
        track->setTotalStars(c.totalStars);
        track->setBestTime(c.bestTime);
        race(track, c.stars, c.time);
        paths.push_back(docs.file(track->landscapePath() + ".data"));
        expected += std::string(c.file) + "\n";
    }
    // A single python run reads all the files. It prints each value's type name and repr, so an
    // integer written as a real, or the reverse, shows up (repr(38.0) is "38.0").
    CommandResult run = runPython(
        "import plistlib,sys\n"
        "for p in sys.argv[1:]:\n"
        "    d=plistlib.load(open(p,'rb'))\n"
        "    print(' '.join(type(d[k]).__name__+'='+repr(d[k]) for k in ('bestStars','totalStars','bestTime')))",
        paths);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, expected);

    // After the reset, the tracks are rebuilt from the files alone.
    restart();
    AppPaths::setDocumentsDirectory(docs.path());
    std::string reread;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Track* track = trackOf("Average", i);
        // %.1f prints 36.25 as "36.2", so the third line differs from the plistlib line above.
        reread += stringWithFormat("int=%d int=%d float=%.1f\n", track->bestStars(), track->totalStars(),
                                   double(track->bestTime()));
    }
    EXPECT_EQ(reread, "int=2 int=2 float=41.5\nint=3 int=9 float=38.0\nint=3 int=4 float=36.2\n"
                      "int=2 int=5 float=44.0\nint=0 int=0 float=-1.0\n");
}

// "k32" is Extreme 09 and Pro 03. Each entry used to keep its own copy of
// the results and write it over the other's file, losing the best time.
TEST_F(TrackResultsTest, BothEntriesOfOneLevelFileShareOneRecord) {
    Track* extreme = trackOf("Extreme", 8);
    Track* pro = trackOf("Pro", 2);
    // The race is run on the Pro entry but read through the Extreme entry, which shows both see
    // one record.
    race(pro, 3, 50.0f);
    EXPECT_EQ(extreme->bestStars(), 3);
    EXPECT_EQ(extreme->bestTime(), 50.0f);

    // A worse race on the other entry: best stars stay 3, total becomes 3+1=4, and time 50 is
    // kept. Pro sees the same total.
    race(extreme, 1, 60.0f);
    EXPECT_EQ(resultFile("k32"), "int=3 int=4 float=50");
    EXPECT_EQ(pro->totalStars(), 4);

    restart();
    AppPaths::setDocumentsDirectory(docs.path());
    for (Track* t : {trackOf("Extreme", 8), trackOf("Pro", 2)}) {
        EXPECT_EQ(t->bestStars(), 3);
        EXPECT_EQ(t->totalStars(), 4);
        EXPECT_EQ(t->bestTime(), 50.0f);
    }
    // The stars count once per entry, as each entry is a track of its pack.
    EXPECT_EQ(TrackManager::Instance()->totalCollectedStars(), 6);
    EXPECT_EQ(TrackManager::Instance()->trackPackWithName("Extreme")->collectedStars(), 3);
    EXPECT_EQ(TrackManager::Instance()->trackPackWithName("Pro")->collectedStars(), 3);
}

TEST_F(TrackResultsTest, DamagedResultFilesReadAsDefaultsWithOneLogLine) {
    struct Case {
        const char* what;
        std::string body;
        int32_t bestStars, totalStars;
        float bestTime;
        const char* logged;  // the keys named, or nullptr for no line
    };
    // Each key is judged on its own; a bad key falls back to its default (0 stars, time -1) while
    // good keys keep their values. Stars must be integers within the accepted range (4 and -1 are
    // rejected), and the total must fit 32 bits. The time must be a positive number that fits a
    // float, and a whole number is accepted. One log line names every bad key: "negative stars"
    // names both.
    const Case cases[] = {
        {"all good", "<key>bestStars</key><integer>2</integer><key>totalStars</key><integer>9</integer>"
                     "<key>bestTime</key><real>38.5</real>", 2, 9, 38.5f, nullptr},
        {"a whole-second time", "<key>bestTime</key><integer>40</integer>", 0, 0, 40.0f, nullptr},
        {"stars as text", "<key>bestStars</key><string>3</string><key>totalStars</key><integer>4</integer>", 0, 4,
         -1, "(bestStars)"},
        {"four stars", "<key>bestStars</key><integer>4</integer><key>bestTime</key><real>30</real>", 0, 0, 30,
         "(bestStars)"},
        {"negative stars", "<key>bestStars</key><integer>-1</integer><key>totalStars</key><integer>-5</integer>", 0,
         0, -1, "(totalStars, bestStars)"},
        {"stars as a real", "<key>totalStars</key><real>2.5</real>", 0, 0, -1, "(totalStars)"},
        {"a time of 0", "<key>bestTime</key><real>0</real>", 0, 0, -1, "(bestTime)"},
        {"a negative time", "<key>bestStars</key><integer>1</integer><key>bestTime</key><real>-5</real>", 1, 0, -1,
         "(bestTime)"},
        {"a time as text", "<key>bestTime</key><string>fast</string>", 0, 0, -1, "(bestTime)"},
        {"a time beyond a float", "<key>bestTime</key><real>1e300</real>", 0, 0, -1, "(bestTime)"},
        {"a total beyond 32 bits", "<key>totalStars</key><integer>4294967296</integer>", 0, 0, -1,
         "(totalStars)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset makes the track load again. The file is written before the track is looked up,
        // so that load sees it.
        restart();
        AppPaths::setDocumentsDirectory(docs.path());
        writeResultFile("k07", c.body);
        LogCapture log;
        Track* track = trackOf("Average", 0);
        EXPECT_EQ(track->bestStars(), c.bestStars);
        EXPECT_EQ(track->totalStars(), c.totalStars);
        EXPECT_EQ(track->bestTime(), c.bestTime);
        // "k07" is the file of Average track 0. A damaged file gives exactly one line naming it,
        // and a good file gives none.
        EXPECT_EQ(log.count("k07.data"), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.lines().front();
        }
    }
}

// The unreadable file reads as never raced. The next save writes a fresh file and keeps the old
// bytes under "k01.data.unreadable-" plus a suffix.
TEST_F(TrackResultsTest, AnUnreadableResultFileIsKeptAsideAtTheNextSave) {
    writeText(docs.file("k01.data"), "not a property list");
    Track* track = trackOf("Beginner", 0);
    EXPECT_EQ(track->bestStars(), 0);
    EXPECT_EQ(track->totalStars(), 0);
    EXPECT_EQ(track->bestTime(), -1.0f);
    race(track, 1, 55.0f);
    EXPECT_EQ(resultFile("k01"), "int=1 int=1 float=55");
    size_t kept = 0;
    for (const auto& e : fs::directory_iterator(docs.path())) {
        const std::string name = e.path().filename().string();
        // rfind from position 0 is a prefix test, so any suffix after the dash matches.
        if (name.rfind("k01.data.unreadable-", 0) == 0) {
            ++kept;
            std::optional<Bytes> bytes = readFileBytes(e.path().string());
            ASSERT_TRUE(bytes);
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "not a property list");
        }
    }
    // Exactly one copy is kept aside.
    EXPECT_EQ(kept, 1u);
}

TEST_F(TrackResultsTest, JustUnlockedPackIsTheFirstThatOpenedSinceTheMark) {
    useShippedUnlocks();
    TrackManager* manager = TrackManager::Instance();
    // The mark records what is open now, so nothing counts as just unlocked yet.
    manager->markUnlockPacks();
    EXPECT_EQ(manager->getJustUnlockedPacked(), nullptr);

    // 30 stars open "Average" (15) and "Dirt Bike Cup" (30) at once.
    giveStars(30);
    EXPECT_EQ(manager->getJustUnlockedPacked(), manager->trackPackWithName("Average"));
    // The same pack keeps coming back on repeated calls; only a new mark clears it.
    EXPECT_EQ(manager->getJustUnlockedPacked(), manager->trackPackWithName("Average")) << "until the next mark";
    manager->markUnlockPacks();
    EXPECT_EQ(manager->getJustUnlockedPacked(), nullptr);
}

}  // namespace
