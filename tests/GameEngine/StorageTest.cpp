#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <filesystem>
#include <random>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AppPaths.h"
#include "Clock.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { AppPaths::setDocumentsDirectory(dir.path()); }
    Ref<GameEngineStorage> open(const std::string& name = "gamedata.plist") {
        auto store = makeRef<GameEngineStorage>();
        store->initWithFile(name);
        return store;
    }
    std::vector<std::string> filesStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        return out;
    }
    TempDir dir;
};

TEST_F(StorageTest, FreshInstallReadsMissingResultsAndFirstSaveCreatesTheFile) {
    GameEngineStorage* store = GameEngineStorage::Instance();
    EXPECT_FALSE(store->existed());
    EXPECT_TRUE(store->serializable());
    EXPECT_EQ(store->dataFilePath(), dir.file("gamedata.plist"));
    EXPECT_FALSE(store->getBoolValueForKey("Lean"));
    EXPECT_EQ(store->getIntValueForKey("ghostType"), 0);
    EXPECT_EQ(store->getFloatValueForKey("01_best"), 0.0f);
    EXPECT_EQ(store->getDoubleValueForKey("StatisticsRatingDate"), 0.0);
    EXPECT_FALSE(store->getStringValueForKey("SelectedBike"));
    EXPECT_FALSE(store->getDateValueForKey("AdsDisabledUntil"));
    EXPECT_EQ(store->getDictValueForKey("x"), nullptr);
    EXPECT_FALSE(store->hasKey("Lean"));
    EXPECT_EQ(store->getIntValueForKey("ghostType", 2), 2);
    EXPECT_TRUE(store->getBoolValueForKey("x", true));
    EXPECT_EQ(store->getFloatValueForKey("x", 10000.0f), 10000.0f);
    EXPECT_EQ(*store->getStringValueForKey("SelectedBike", std::string("Dirt Bike")), "Dirt Bike");
    EXPECT_EQ(store->getPreferredOnlineService(), 0);
    EXPECT_TRUE(store->isFullScreen());

    EXPECT_FALSE(fileExists(dir.file("gamedata.plist")));
    store->save();
    EXPECT_TRUE(fileExists(dir.file("gamedata.plist")));
    EXPECT_TRUE(open()->existed());
}

// What each typed read makes of each stored value.
TEST_F(StorageTest, TypedReadsOfStoredValues) {
    struct Case {
        const char* name;
        Value stored;
        bool asBool;
        int32_t asInt;
        float asFloat;
    };
    const Case cases[] = {
        {"zero int", Value(0), false, 0, 0.0f},
        {"int", Value(7), true, 7, 7.0f},
        {"negative int", Value(-3), true, -3, -3.0f},
        {"real truncates toward zero", Value(-2.75), true, -2, -2.75f},
        {"small real", Value(0.25), true, 0, 0.25f},
        {"yes", Value(true), true, 1, 1.0f},
        {"no", Value(false), false, 0, 0.0f},
        {"wide int wraps to 32 bits", Value(int64_t(1) << 32 | 5), true, 5, 4294967301.0f},
        {"string", Value("abc"), false, 0, 0.0f},
        {"dictionary", Value::dictionary({{"a", 1}}), false, 0, 0.0f},
    };
    GameEngineStorage* store = GameEngineStorage::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->preferences().set("k", c.stored);
        EXPECT_TRUE(store->hasKey("k"));
        EXPECT_EQ(store->getBoolValueForKey("k"), c.asBool);
        EXPECT_EQ(store->getBoolValueForKey("k", !c.asBool), c.asBool);
        EXPECT_EQ(store->getIntValueForKey("k"), c.asInt);
        EXPECT_EQ(store->getIntValueForKey("k", 99), c.asInt);  // a stored 0 is not the default
        EXPECT_EQ(store->getFloatValueForKey("k"), c.asFloat);
        EXPECT_EQ(store->getFloatValueForKey("k", 99.0f), c.asFloat);
        EXPECT_EQ(store->getStringValueForKey("k").has_value(), c.stored.isString());
        EXPECT_EQ(store->getDictValueForKey("k") != nullptr, c.stored.isDictionary());
        EXPECT_FALSE(store->getDateValueForKey("k"));
    }
}

TEST_F(StorageTest, WritesAndCounters) {
    GameEngineStorage* store = GameEngineStorage::Instance();

    EXPECT_FALSE(store->updateValueIfGreaterForKeyIntValue("FrontFlip360", 0));
    EXPECT_FALSE(store->updateValueIfGreaterForKeyIntValue("FrontFlip360", -4));
    EXPECT_FALSE(store->hasKey("FrontFlip360"));
    EXPECT_TRUE(store->updateValueIfGreaterForKeyIntValue("FrontFlip360", 1));
    EXPECT_EQ(store->getIntValueForKey("FrontFlip360"), 1);
    EXPECT_FALSE(store->updateValueIfGreaterForKeyIntValue("FrontFlip360", 1));
    EXPECT_FALSE(store->updateValueIfGreaterForKeyFloatValue("t", 0.0f));
    EXPECT_TRUE(store->updateValueIfGreaterForKeyFloatValue("t", 0.5f));
    EXPECT_EQ(store->getFloatValueForKey("t"), 0.5f);

    EXPECT_EQ(store->addToValueForKeyAddInt("totalStars", 3), 3);
    EXPECT_EQ(store->addToValueForKeyAddInt("totalStars", -1), 2);
    EXPECT_EQ(store->getIntValueForKey("totalStars"), 2);
    store->setValueForKeyIntValue("max", INT_MAX);
    EXPECT_EQ(store->addToValueForKeyAddInt("max", 1), INT_MIN);
    EXPECT_EQ(store->addToValueForKeyAddFloat("f", 0.25f), 0.25f);
    EXPECT_EQ(store->addToValueForKeyAddFloat("f", 0.5f), 0.75f);

    store->setValueForKeyIntValue("Lean", 5);
    EXPECT_TRUE(store->getBoolValueForKey("Lean"));

    store->setValueForKeyStringValue("SelectedBike", std::string("Quad"));
    store->initValueForKeyStringValue("SelectedBike", std::string("Dirt Bike"));
    EXPECT_EQ(*store->getStringValueForKey("SelectedBike"), "Quad");
    store->setValueForKeyStringValue("SelectedBike", std::nullopt);
    EXPECT_FALSE(store->hasKey("SelectedBike"));
    store->initValueForKeyStringValue("SelectedBike", std::nullopt);
    EXPECT_FALSE(store->hasKey("SelectedBike"));
    store->setValueForKeyDateValue("d", Value::Date{5});
    EXPECT_EQ(store->getDateValueForKey("d")->seconds, 5);
    store->setValueForKeyDateValue("d", std::nullopt);
    EXPECT_FALSE(store->hasKey("d"));

    store->initValueForKeyIntValue("ghostType", 2);
    store->initValueForKeyIntValue("ghostType", 1);
    store->initValueForKeyBoolValue("b", false);
    store->initValueForKeyBoolValue("b", true);
    store->initValueForKeyFloatValue("x", 1.5f);
    store->initValueForKeyFloatValue("x", 2.5f);
    EXPECT_EQ(store->getIntValueForKey("ghostType"), 2);
    EXPECT_FALSE(store->getBoolValueForKey("b", true));
    EXPECT_EQ(store->getFloatValueForKey("x"), 1.5f);

    store->setPreferredOnlineService(2);
    store->setFullScreen(false);
    EXPECT_EQ(store->getPreferredOnlineService(), 2);
    EXPECT_TRUE(store->hasKey("optionFullScreen"));
    EXPECT_TRUE(store->isFullScreen());
}

TEST_F(StorageTest, DictionariesReplaceOrMerge) {
    GameEngineStorage* store = GameEngineStorage::Instance();
    Value nested = Value::dictionary({{"n", 1}, {"m", 2}});
    store->setValueForKeyDict("d", Value::dictionary({{"a", 0}, {"b", 2}, {"sub", nested}}), false);
    store->setValueForKeyDict("d", Value::dictionary({{"a", 1}, {"sub", Value::dictionary({{"n", 9}})}}), true);
    EXPECT_EQ(*store->getDictValueForKey("d"),
              Value::dictionary({{"a", 1}, {"b", 2}, {"sub", Value::dictionary({{"n", 9}})}}));
    store->setValueForKeyDict("d", Value::dictionary({{"c", 3}}), false);
    EXPECT_EQ(*store->getDictValueForKey("d"), Value::dictionary({{"c", 3}}));
    store->setValueForKeyDict("d", Value(), false);
    EXPECT_FALSE(store->hasKey("d"));
    store->setValueForKeyDict("e", Value(), true);
    EXPECT_FALSE(store->hasKey("e"));
    store->setValueForKeyDict("e", Value::dictionary({{"x", 1}}), true);
    EXPECT_EQ(*store->getDictValueForKey("e"), Value::dictionary({{"x", 1}}));
}

TEST_F(StorageTest, SavedFileReadsInPlistlibWithTheRightTypesAndBack) {
    GameEngineStorage* store = GameEngineStorage::Instance();
    store->setValueForKeyBoolValue("Lean", true);
    store->setValueForKeyIntValue("ghostType", -7);
    store->setValueForKeyFloatValue("01_best", 61.5f);
    store->setValueForKeyDoubleValue("StatisticsRatingDate", 1.25e9);
    store->setValueForKeyStringValue("SelectedBike", std::string("Dirt Bike \u00e9"));
    store->setValueForKeyDateValue("AdsDisabledUntil", Value::Date::fromUnix(1404217845.0));
    store->setValueForKeyDict("Sub", Value::dictionary({{"a", 1}}), false);
    store->save();

    CommandResult r = runPython(R"PY(
import datetime, plistlib, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(5)
    f.seek(0)
    d = plistlib.load(f)
assert head == b"<?xml", head
assert d["Lean"] is True
assert type(d["ghostType"]) is int and d["ghostType"] == -7
assert type(d["01_best"]) is float and d["01_best"] == 61.5
assert type(d["StatisticsRatingDate"]) is float and d["StatisticsRatingDate"] == 1.25e9
assert d["SelectedBike"] == "Dirt Bike \u00e9"
assert d["AdsDisabledUntil"] == datetime.datetime(2014, 7, 1, 12, 30, 45), d["AdsDisabledUntil"]
assert d["Sub"] == {"a": 1}
d["totalStars"] = 12
d["LikedQuorvantis"] = False
d["lastSelectedPack"] = "shop"
d["StatisticsDateInstall"] = datetime.datetime(2020, 2, 3, 4, 5, 6)
d["half"] = 0.5
with open(sys.argv[1], "wb") as f:
    plistlib.dump(d, f)
print("ok")
)PY",
                                {dir.file("gamedata.plist")});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Ref<GameEngineStorage> back = open();
    EXPECT_TRUE(back->existed());
    EXPECT_TRUE(back->getBoolValueForKey("Lean"));
    EXPECT_EQ(back->getIntValueForKey("ghostType"), -7);
    EXPECT_EQ(back->getFloatValueForKey("01_best"), 61.5f);
    EXPECT_EQ(back->getDoubleValueForKey("StatisticsRatingDate"), 1.25e9);
    EXPECT_EQ(*back->getStringValueForKey("SelectedBike"), "Dirt Bike \u00e9");
    EXPECT_EQ(back->getDateValueForKey("AdsDisabledUntil")->unixSeconds(), 1404217845.0);
    EXPECT_EQ(back->getIntValueForKey("totalStars"), 12);
    EXPECT_TRUE(back->hasKey("LikedQuorvantis"));
    EXPECT_FALSE(back->getBoolValueForKey("LikedQuorvantis", true));
    EXPECT_EQ(*back->getStringValueForKey("lastSelectedPack"), "shop");
    EXPECT_EQ(back->getDateValueForKey("StatisticsDateInstall")->unixSeconds(), 1580702706.0);
    EXPECT_EQ(back->getFloatValueForKey("half"), 0.5f);
}

TEST_F(StorageTest, InMemoryStoreNeverWritesAndStoresAreSeparateFiles) {
    auto memory = makeRef<GameEngineStorage>();
    memory->initWithDictionary(Value::dictionary({{"a", 1}}));
    EXPECT_FALSE(memory->serializable());
    EXPECT_EQ(memory->getIntValueForKey("a"), 1);
    memory->setValueForKeyIntValue("b", 2);
    memory->save();
    EXPECT_TRUE(fs::is_empty(dir.path()));

    Ref<GameEngineStorage> track = open("Track01.data");
    track->setValueForKeyIntValue("totalStars", 3);
    track->save();
    GameEngineStorage::Instance()->save();
    EXPECT_EQ(open("Track01.data")->getIntValueForKey("totalStars"), 3);
    EXPECT_FALSE(open()->hasKey("totalStars"));
}

TEST_F(StorageTest, ResetDeletesTheFileAndEmptiesTheSharedStore) {
    GameEngineStorage::Instance()->setValueForKeyIntValue("totalStars", 5);
    GameEngineStorage::Instance()->save();
    LogCapture log;
    GameEngineStorage::reset();
    EXPECT_TRUE(log.contains("***** Remove settings..."));
    EXPECT_FALSE(fileExists(dir.file("gamedata.plist")));
    EXPECT_FALSE(GameEngineStorage::Instance()->hasKey("totalStars"));
    EXPECT_FALSE(GameEngineStorage::Instance()->existed());
}

// A damaged file is not replaced silently: the first save keeps it aside.
TEST_F(StorageTest, UnreadableFileIsKeptBesideTheNewOne) {
    Clock::setManual(1000.0, 1780000000.0);  // 2026-05-28 20:26:40 UTC
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"truncated XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>totalStars</key><integer>4"},
        {"array root", PropertyList::toXML(Value::array({1, 2}))},
        {"binary garbage", std::string("bplist00\xff\x01\x02", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& n : filesStartingWith("gamedata")) fs::remove(dir.file(n));
        writeText(dir.file("gamedata.plist"), c.content);
        LogCapture log;
        Ref<GameEngineStorage> store = open();
        EXPECT_FALSE(store->existed());
        EXPECT_EQ(log.count("GameEngineStorage: cannot read"), 1u);
        store->setValueForKeyIntValue("totalStars", 1);
        store->save();
        store->save();  // a second save does not move the good file aside
        EXPECT_EQ(filesStartingWith("gamedata.plist.unreadable-"),
                  std::vector<std::string>{"gamedata.plist.unreadable-20260528-202640"});
        auto kept = readFileBytes(dir.file("gamedata.plist.unreadable-20260528-202640"));
        ASSERT_TRUE(kept);
        EXPECT_EQ(std::string(kept->begin(), kept->end()), c.content);
        EXPECT_EQ(open()->getIntValueForKey("totalStars"), 1);
    }
    // A kept file of the same second is not overwritten.
    writeText(dir.file("gamedata.plist"), "junk");
    open()->save();
    EXPECT_TRUE(fileExists(dir.file("gamedata.plist.unreadable-20260528-202640-2")));
}

TEST_F(StorageTest, FailedWriteIsLoggedAndKeepsValuesInMemory) {
    Ref<GameEngineStorage> store = open();
    store->setValueForKeyIntValue("totalStars", 9);
    // A folder where the file should be: the rename over it fails.
    fs::create_directories(dir.file("gamedata.plist/inside"));
    LogCapture log;
    store->save();
    EXPECT_TRUE(log.contains("GameEngineStorage: cannot save"));
    EXPECT_TRUE(fs::is_directory(dir.file("gamedata.plist/inside")));
    EXPECT_EQ(store->getIntValueForKey("totalStars"), 9);
}

// Only leftovers of our own atomic writes of this store go, nothing else.
TEST_F(StorageTest, OpeningRemovesLeftoversOfUnfinishedSavesOnly) {
    writeText(dir.file("gamedata.plist"), PropertyList::toXML(Value::dictionary({{"totalStars", 4}})));
    const std::vector<std::string> removed = {"gamedata.plist.tmp-Ab3xY9", "gamedata.plist.tmp-000000"};
    const std::vector<std::string> kept = {
        "gamedata.plist.tmp-Ab3xY",    // too short for the pattern
        "gamedata.plist.tmp-Ab3xY90",  // too long
        "gamedata.plist.tmp-Ab3x-9",   // not a letter or digit
        "Track01.data.tmp-Ab3xY9",     // another store's
        "xgamedata.plist.tmp-Ab3xY9",
        "gamedata.plist.unreadable-20260528-202640",
        "sub/gamedata.plist.tmp-Ab3xY9",  // another folder
    };
    fs::create_directories(dir.file("sub"));
    for (const auto& n : removed) writeText(dir.file(n), "<?xml");
    for (const auto& n : kept) writeText(dir.file(n), "keep");
    fs::create_directories(dir.file("gamedata.plist.tmp-Folder"));  // a folder is not ours
    writeText(dir.file("sub/target"), "target");
    fs::create_symlink(dir.file("sub/target"), dir.file("gamedata.plist.tmp-Link12"));

    LogCapture log;
    Ref<GameEngineStorage> store = open();
    EXPECT_TRUE(store->existed());
    EXPECT_EQ(store->getIntValueForKey("totalStars"), 4);
    EXPECT_EQ(log.count("left by an unfinished save"), removed.size());
    for (const auto& n : removed) EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(n)))) << n;
    for (const auto& n : kept) EXPECT_TRUE(fileExists(dir.file(n))) << n;
    EXPECT_TRUE(fs::is_directory(dir.file("gamedata.plist.tmp-Folder")));
    EXPECT_TRUE(fs::is_symlink(dir.file("gamedata.plist.tmp-Link12")));
    EXPECT_TRUE(fileExists(dir.file("sub/target")));
}

// Waits up to the given time for the next counter the child reports through
// the pipe; false at the end of the pipe or when nothing comes in time.
bool readReport(int fd, int32_t* value, int timeoutMillis) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMillis) <= 0) return false;
    size_t got = 0;
    while (got < sizeof *value) {
        ssize_t n = read(fd, reinterpret_cast<char*>(value) + got, sizeof *value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// Waits up to the given time for a temporary file of the store to be created
// in the watched folder; true once one is.
bool waitForTemporaryFile(int inotifyFd, int timeoutMillis) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{inotifyFd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return false;
        const ssize_t n = read(inotifyFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name).rfind("gamedata.plist.tmp-", 0) == 0) return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

// A child saves in a loop and reports each finished save through a pipe. The
// parent kills it at a random moment after a report on even rounds, and on odd
// rounds the moment the next save creates its temporary file, so the kills
// land both anywhere in a save and inside its write however the time of a
// save divides between encoding, writing and flushing on this machine. The
// file must always read as the whole of one save, never older than the last
// one reported, and the temporary file a kill leaves behind is gone once the
// store opens again.
TEST_F(StorageTest, KillDuringSaveNeverLeavesAnUnreadableStore) {
    {
        Ref<GameEngineStorage> first = open();
        first->setValueForKeyIntValue("counter", 0);
        first->save();
    }
    constexpr int kReportTimeoutMillis = 60000;  // a generous bound on one save
    std::mt19937 rng(1234);
    int roundsThatLeftATemporaryFile = 0;
    // At least 25 rounds, and more (up to a bound) until a kill has been seen
    // to land inside a write.
    for (int round = 0; round < 25 || (roundsThatLeftATemporaryFile == 0 && round < 200); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // On the rounds that kill at the temporary file's creation both
        // processes share one processor and the saving child runs only when
        // nothing else would, so the waking parent often takes the processor
        // from it before the write can finish, even where writing to this
        // folder takes almost no time. Where it does not, more rounds follow.
        const bool killAtCreation = round % 2 == 1;
        cpu_set_t parentCpus;
        ASSERT_EQ(sched_getaffinity(0, sizeof parentCpus, &parentCpus), 0);
        if (killAtCreation) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        }
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            sched_param idle{};
            if (killAtCreation && sched_setscheduler(0, SCHED_IDLE, &idle) != 0) _exit(1);
            Ref<GameEngineStorage> store = open();
            // Padding makes each save a sizeable write.
            store->setValueForKeyStringValue("padding", std::string(64 * 1024, 'x'));
            for (;;) {
                int32_t counter = store->addToValueForKeyAddInt("counter", 1);
                for (int i = 0; i < 50; ++i) store->setValueForKeyIntValue("v" + std::to_string(i), i);
                store->save();
                if (write(fds[1], &counter, sizeof counter) != sizeof counter) _exit(1);
            }
        }
        close(fds[1]);

        // Two reports time one save; then a few more saves may pass, and the
        // kill lands somewhere within one save's time after a report.
        int32_t reported = 0;
        ASSERT_TRUE(readReport(fds[0], &reported, kReportTimeoutMillis));
        auto previous = std::chrono::steady_clock::now();
        ASSERT_TRUE(readReport(fds[0], &reported, kReportTimeoutMillis));
        auto saveTime = std::chrono::steady_clock::now() - previous;
        const int extraSaves = std::uniform_int_distribution<int>(0, 2)(rng);
        for (int i = 0; i < extraSaves; ++i) ASSERT_TRUE(readReport(fds[0], &reported, kReportTimeoutMillis));
        if (!killAtCreation) {
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(micros, 1))(rng)));
        } else {
            const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
            const bool created = waitForTemporaryFile(watch, kReportTimeoutMillis);
            close(watch);
            ASSERT_TRUE(created);
        }
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(sched_setaffinity(0, sizeof parentCpus, &parentCpus), 0);
        // Every report the child wrote before it died.
        for (int32_t more = 0; readReport(fds[0], &more, 0);) reported = more;
        close(fds[0]);

        if (!filesStartingWith("gamedata.plist.tmp-").empty()) ++roundsThatLeftATemporaryFile;
        Ref<GameEngineStorage> store = open();
        ASSERT_TRUE(store->existed());
        EXPECT_TRUE(filesStartingWith("gamedata.plist.tmp-").empty());
        // The last reported save, or the one after it when the kill came
        // between its rename and its report.
        const int32_t counter = store->getIntValueForKey("counter");
        EXPECT_GE(counter, reported);
        EXPECT_LE(counter, reported + 1);
        EXPECT_EQ(store->getStringValueForKey("padding")->size(), 64u * 1024u);
        EXPECT_EQ(store->getIntValueForKey("v49"), 49);
    }
    // The kills did land inside writes.
    EXPECT_GT(roundsThatLeftATemporaryFile, 0);
}

}  // namespace
