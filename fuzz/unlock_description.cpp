// Unlock descriptions (the bundle's "unlockDescription.plist", and the same
// shape under the app configuration's "Unlocks"): the bytes become the
// description, then every pack's and bike's conditions are evaluated, "Bike"
// conditions leading through other bikes included.

#include <cstdint>

#include "AppPaths.h"
#include "BikeInfoManager.h"
#include "FuzzSupport.h"
#include "PropertyList.h"
#include "TrackManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    AppPaths::setDocumentsDirectory(fuzz::scratchDirectory());
    AppPaths::setBundleDirectory(fuzz::scratchDirectory());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<Value> description = PropertyList::parse(data, size);
    if (!description) return 0;
    PackUnlock::setUnlockDescription(std::move(description));
    for (const Ref<TrackPack>& pack : TrackManager::Instance()->trackPacks()) {
        (void)pack->isUnlocked();
        for (PackUnlock* unlock : {pack->unlock1(), pack->unlock2()})
            if (unlock) (void)unlock->getUnlockText(nullptr);
    }
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    bikes->markUnlockBikes();
    (void)bikes->getJustUnlockedBike();
    return 0;
}
