// Feeds the bytes as an unlock description (the bundle's file, or the same
// shape in the app configuration) and evaluates every pack's and bike's
// conditions, "Bike" conditions leading through other bikes included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AppPaths.h"
#include "BikeInfoManager.h"
#include "Log.h"
#include "PropertyList.h"
#include "TrackManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        setLogSink([](const std::string&) {});
        char dir[] = "/tmp/vmfuzz-unlocks-XXXXXX";
        if (const char* made = mkdtemp(dir)) AppPaths::setDocumentsDirectory(made);
        AppPaths::setBundleDirectory("/nonexistent");
        return true;
    }();
    (void)ready;
    std::optional<Value> description = PropertyList::parse(data, size);
    if (!description) return 0;
    PackUnlock::setUnlockDescription(std::move(description));
    for (const Ref<TrackPack>& pack : TrackManager::Instance()->trackPacks()) {
        pack->isUnlocked();
        for (PackUnlock* unlock : {pack->unlock1(), pack->unlock2()})
            if (unlock) unlock->getUnlockText(nullptr);
    }
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    bikes->markUnlockBikes();
    bikes->getJustUnlockedBike();
    return 0;
}
