#pragma once
// Helpers of the online service tests: a documents folder and a bundle
// folder with small game-service definitions, and a pump that drains the
// main-thread queue until a condition holds.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "AppPaths.h"
#include "PropertyList.h"
#include "TaskQueue.h"
#include "TestSupport.h"
#include "Value.h"

namespace online_test {

// Drains the main-thread queue until the condition holds (false after the
// time limit).
template <class F>
bool pumpUntil(F done, double seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        MainThreadQueue::shared().drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Runs the frames queued so far (answers arrive "a frame later").
inline void nextFrame() { MainThreadQueue::shared().drain(); }

// Achievements "a1".."a4"; boards "stars" (high first, integers, the
// default) and "cup" (low first, hundredths).
inline Value definitions() {
    Value achievements = Value::dictionary();
    for (int i = 1; i <= 4; ++i) {
        std::string id = "a" + std::to_string(i);
        achievements.set(id, Value::dictionary({{"Title", "Title " + id},
                                                {"AchievedDescription", "Done " + id},
                                                {"UnachievedDescription", "Todo " + id},
                                                {"Image", "icon.png"}}));
    }
    return Value::dictionary(
        {{"Achievements", achievements},
         {"Leaderboards",
          Value::dictionary(
              {{"stars", Value::dictionary({{"Title", "Stars"}, {"Order", "HighFirst"}, {"Format", "Integer"}})},
               {"cup", Value::dictionary({{"Title", "Cup"}, {"Order", "LowFirst"}, {"Format", "Hundredths"}})}})},
         {"DefaultLeaderboard", "stars"}});
}

// Points the documents and the bundle at fresh folders, with the
// definitions above in the bundle.
struct OnlineFolders {
    TempDir documents;
    TempDir bundle;
    OnlineFolders() {
        AppPaths::setDocumentsDirectory(documents.path());
        AppPaths::setBundleDirectory(bundle.path());
        writeText(bundle.file("gameServiceDefinitions.plist"), PropertyList::toXML(definitions()));
    }
};

// A board entry of another player, as fixtures add them.
inline Value entry(const std::string& id, const std::string& name, int64_t value, double date = 0) {
    return Value::dictionary(
        {{"PlayerID", id}, {"Name", name}, {"Value", value}, {"Date", Value::Date{date}}});
}

// Points the live race's local-network port at one of this test program
// alone (base plus a share of the process id), so parallel runs do not
// meet, and its broadcasts at the loopback network.
struct LanTestPort {
    explicit LanTestPort(int base) {
        setenv("VELMORATRIX_LAN_PORT", std::to_string(base + (getpid() % 900)).c_str(), 1);
        setenv("VELMORATRIX_LAN_BROADCAST", "127.255.255.255", 1);
    }
    ~LanTestPort() {
        unsetenv("VELMORATRIX_LAN_PORT");
        unsetenv("VELMORATRIX_LAN_BROADCAST");
    }
};

}  // namespace online_test
