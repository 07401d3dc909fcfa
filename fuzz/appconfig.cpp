// The remote configuration: a downloaded body read as the configuration and
// its download settings.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineAppConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto config = makeRef<GameEngineAppConfig>();
    GameEngineAppConfig::Download download;
    download.isFinished = true;
    download.responseData.assign(data, data + size);
    config->downloadFinished(download);
    (void)config->minimumSecondsBetweenDownloads();
    (void)config->downloadRetryCount();
    return 0;
}
