// Compressed sound files (MP3 and whatever else the decoder knows) read as
// 16-bit PCM for OpenAL.

#include <cstdint>

#include "CDAudioFileReaders.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t bytes = 0;
    int format = 0, frequency = 0;
    auto pcm = readAudioFileForOpenAL(fuzz::writeInputFile(data, size, "input.mp3"), bytes, format, frequency);
    if (pcm && bytes > 0) {
        volatile uint8_t last = pcm[bytes - 1];
        (void)last;
    }
    return 0;
}
