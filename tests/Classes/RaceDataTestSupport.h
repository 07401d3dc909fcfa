#pragma once
// A documents folder and a bundle folder of their own for each test of the
// race data, an unlock description of the test's choosing, and quick ways to
// give the player stars and skills.

#include <gtest/gtest.h>

#include <string>

#include "AppPaths.h"
#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "FileIO.h"
#include "GameEngineStorage.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "TrackManager.h"

class RaceDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setDocumentsDirectory(docs.path());
        AppPaths::setBundleDirectory(bundle.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    // The unlock description the game ships.
    void useShippedUnlocks() {
        std::optional<Bytes> shipped = readFileBytes(shippedUnlocksPath());
        ASSERT_TRUE(shipped) << shippedUnlocksPath();
        writeBytes(bundle.file("unlockDescription.plist"), *shipped);
    }
    static std::string shippedUnlocksPath() { return std::string(VM_CONTENT_DIR) + "/unlockDescription.plist"; }
    void writeUnlocks(const Value& description) {
        writeText(bundle.file("unlockDescription.plist"), PropertyList::toXML(description));
    }

    // Gives the first tracks of the catalogue best stars summing to n.
    static void giveStars(int n) {
        for (const Ref<Track>& track : TrackManager::Instance()->tracks()) {
            const int s = std::min(n, 3);
            track->setBestStars(s);
            n -= s;
        }
    }
    static void setCounter(const std::string& key, int32_t value) {
        GameEngineStorage::Instance()->setValueForKeyIntValue(key, value);
    }

    // A python3 expression's value for the plist file, via plistlib.
    static std::string plistlibRead(const std::string& path, const std::string& expression) {
        CommandResult run = runPython(
            "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(" + expression + ")", {path});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }

    TempDir docs;
    TempDir bundle;
};
