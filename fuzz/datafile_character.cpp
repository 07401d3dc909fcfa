// The character data-file pipeline: unscramble, inflate, parse.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineDataFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)GameEngineDataFile::unpack(Bytes(data, data + size), DataFileType::Character);
    return 0;
}
