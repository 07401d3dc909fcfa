// Feeds the bytes as a track's result file ("<level file>.data" in the
// documents folder) and reads it as the track catalogue does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AppPaths.h"
#include "FileIO.h"
#include "Log.h"
#include "TrackRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        setLogSink([](const std::string&) {});
        char dir[] = "/tmp/vmfuzz-results-XXXXXX";
        if (const char* made = mkdtemp(dir)) AppPaths::setDocumentsDirectory(made);
        return true;
    }();
    (void)ready;
    if (!writeFileAtomically(AppPaths::documentPath("k01.data"), data, size)) return 0;
    Ref<TrackRecord> record = makeRef<TrackRecord>("k01");
    record->load();
    return 0;
}
