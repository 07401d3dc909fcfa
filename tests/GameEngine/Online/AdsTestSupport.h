#pragma once
// Helpers of the ad tests: fresh documents on a chosen device, a manual
// clock, an application version, and configurations given as dictionaries.

#include <gtest/gtest.h>

#include <string>

#include "Clock.h"
#include "DeviceProfile.h"
#include "GameEngineAppConfig.h"
#include "GameEngineStatistics.h"
#include "OnlineTestSupport.h"
#include "PropertyList.h"
#include "Singletons.h"

namespace ads_test {

// Fresh services on the named device over fresh documents.
struct AdsWorld {
    online_test::OnlineFolders folders;

    explicit AdsWorld(const std::string& device = "iphone5", const std::string& version = "1.0") {
        start(device, version);
    }
    ~AdsWorld() {
        GameEngineStatistics::setCurrentVersion(std::nullopt);
        Clock::reset();
    }
    void start(const std::string& device, const std::string& version = "1.0") {
        Singletons::resetAll();
        unsetenv("VELMORATRIX_CONFIG_URL");
        EXPECT_TRUE(DeviceProfile::setCurrent(device));
        AppPaths::setDocumentsDirectory(folders.documents.path());
        AppPaths::setBundleDirectory(folders.bundle.path());
        Clock::setManual(1000, 1.7e9);
        GameEngineStatistics::setCurrentVersion(version);
    }
};

// Publishes the configuration as if it had been downloaded.
inline void configure(const Value& config) {
    std::string xml = PropertyList::toXML(config);
    GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
}

}  // namespace ads_test
