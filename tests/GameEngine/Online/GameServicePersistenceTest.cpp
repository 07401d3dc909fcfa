// The game service's files survive the program being killed at any moment
// of a save loop, and a second run finds what the first one saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "GameEngineGameCenter.h"
#include "LocalGameService.h"
#include "Log.h"
#include "OnlineTestSupport.h"
#include "Singletons.h"

using namespace online_test;

namespace {

// The child's loop: each step raises an achievement on the service and
// adds a key to the local record, saves both, and only then reports the
// step on the pipe.
[[noreturn]] void saveLoop(int run, int out) {
    LocalGameService* service = LocalGameService::Instance();
    GameEngineStorage record;
    record.initWithFile(GameEngineGameCenter::kAchievementFile);
    for (int step = 1; step < 100000; ++step) {
        std::string id = "a" + std::to_string(1 + step % 4);
        double percent = std::min(100.0, double(run) * 0.5 + step * 0.01);
        service->reportAchievement(id, percent, nullptr);
        std::string key = "r" + std::to_string(run) + "_" + std::to_string(step);
        record.setValueForKeyBoolValue(key, true);
        record.save();
        std::string line = id + " " + std::to_string(percent) + " " + key + "\n";
        if (write(out, line.data(), line.size()) != ssize_t(line.size())) _exit(1);
    }
    _exit(0);
}

TEST(GameServicePersistence, KillingTheProgramMidSaveNeverLosesASavedAchievement) {
    OnlineFolders folders;
    std::mt19937 random(20261213);
    std::map<std::string, double> savedPercent;
    std::vector<std::string> savedKeys;
    const int runs = 200;
    for (int run = 1; run <= runs; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Singletons::resetAll();
            AppPaths::setDocumentsDirectory(folders.documents.path());
            AppPaths::setBundleDirectory(folders.bundle.path());
            saveLoop(run, fds[1]);
        }
        close(fds[1]);
        // Wait for the first save, then kill at a random moment after it.
        std::string received;
        char c;
        while (received.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1) received += c;
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) received.append(buf, size_t(n));
        close(fds[0]);

        std::istringstream lines(received);
        std::string id, key;
        double percent;
        while (lines >> id >> percent >> key) {
            savedPercent[id] = std::max(savedPercent[id], percent);
            savedKeys.push_back(key);
        }
        // Both files read, and hold everything reported as saved.
        std::optional<Value> service = PropertyList::readFile(folders.documents.file(LocalGameService::kFileName));
        ASSERT_TRUE(service && service->isDictionary()) << "run " << run;
        for (const auto& [aid, p] : savedPercent)
            ASSERT_GE((*service)["Achievements"][aid]["Percent"].doubleValue(), p - 1e-9) << "run " << run << " " << aid;
        std::optional<Value> record = PropertyList::readFile(folders.documents.file(GameEngineGameCenter::kAchievementFile));
        ASSERT_TRUE(record && record->isDictionary()) << "run " << run;
        for (const std::string& k : savedKeys) ASSERT_TRUE((*record)[k].boolValue()) << "run " << run << " " << k;
        // A leftover of an unfinished save is cleaned up by the next run.
    }
    EXPECT_GE(savedKeys.size(), size_t(runs));

    // Python's plistlib reads both files.
    CommandResult r = runPython(
        "import plistlib, sys\n"
        "for p in sys.argv[1:]:\n"
        "    with open(p, 'rb') as f: d = plistlib.load(f)\n"
        "    assert isinstance(d, dict), p\n"
        "print('ok')\n",
        {folders.documents.file(LocalGameService::kFileName), folders.documents.file(GameEngineGameCenter::kAchievementFile)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(GameServicePersistence, ASecondRunShowsTheScoresAndReportsTheAchievementsAgain) {
    OnlineFolders folders;
    const char* achievements[] = {"a1", "a2", "a3"};
    {
        GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
        nextFrame();
        ASSERT_TRUE(gc->enabled());
        for (const char* a : achievements) gc->unlockAchievement(std::string(a));
        gc->submitScore(42, "stars");
        gc->submitScore(6150, "cup");
        gc->submitScore(7, "stars");  // not better: the 42 stays
        nextFrame();
    }
    Singletons::resetAll();
    AppPaths::setDocumentsDirectory(folders.documents.path());
    AppPaths::setBundleDirectory(folders.bundle.path());
    // The service forgets what it holds; the local record brings it back.
    std::optional<Value> file = PropertyList::readFile(folders.documents.file(LocalGameService::kFileName));
    ASSERT_TRUE(file);
    file->erase("Achievements");
    writeText(folders.documents.file(LocalGameService::kFileName), PropertyList::toXML(*file));

    LogCapture log;
    GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
    nextFrame();
    nextFrame();
    for (const char* a : achievements) {
        EXPECT_TRUE(log.contains(std::string("GameEngineGameCenter: reporting '") + a + "' again")) << a;
        EXPECT_EQ(LocalGameService::Instance()->achievement(a)->percentComplete, 100.0) << a;
    }
    std::vector<LocalScore> stars = LocalGameService::Instance()->rankedScores("stars");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0].value, 42);
    EXPECT_EQ(LocalGameService::Instance()->rankedScores("cup")[0].formattedValue, "1:01.50");
    (void)gc;
}

}  // namespace
