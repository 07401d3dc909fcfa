// A track's result file ("<level file>.data" in the documents folder): read
// as the track catalogue reads it, updated by a race and read back.

#include <cstdint>
#include <cstdlib>

#include "AppPaths.h"
#include "FuzzSupport.h"
#include "TrackRecord.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    AppPaths::setDocumentsDirectory(fuzz::scratchDirectory());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearScratch();
    fuzz::writeInputFile(data, size, "k01.data");
    Ref<TrackRecord> record = makeRef<TrackRecord>("k01");
    record->load();
    if (record->bestStars() < 0 || record->bestStars() > 3 || record->totalStars() < 0) std::abort();
    record->setTotalStars(record->totalStars() / 2 + 1);
    record->save();

    Ref<TrackRecord> again = makeRef<TrackRecord>("k01");
    again->load();
    if (again->totalStars() != record->totalStars() || again->bestTime() != record->bestTime()) std::abort();
    return 0;
}
