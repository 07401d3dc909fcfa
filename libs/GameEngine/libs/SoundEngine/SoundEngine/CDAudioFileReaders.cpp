#include "CDAudioFileReaders.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <new>
#include <vector>

namespace {

// Closes the file whenever it was opened.
struct SndFileCloser {
    void operator()(SNDFILE* f) const { if (f) sf_close(f); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

SndFilePtr openSoundFile(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    return SndFilePtr(sf_open(path.c_str(), SFM_READ, &info));
}

// Allocates without throwing, so a huge size in a damaged header reads as a
// failure rather than an exception.
std::unique_ptr<uint8_t[]> allocate(uint64_t bytes) {
    if (bytes > UINT32_MAX) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
}

std::string lowercaseExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::atomic<double> g_mixerOutputRate{0.0};

}  // namespace

std::unique_ptr<uint8_t[]> readWaveFilePcm(const std::string& path, uint32_t& outSize, int& outFormat,
                                           int& outFrequency) {
    SF_INFO info;
    SndFilePtr file = openSoundFile(path, info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) return nullptr;
    // Big-endian sample data is refused, as it would need converting.
    if (sf_command(file.get(), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE) return nullptr;
    int bits;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8: bits = 8; break;
        case SF_FORMAT_PCM_16: bits = 16; break;
        default: return nullptr;  // compressed, float, 24 or 32 bits
    }
    const uint64_t samples = uint64_t(info.frames) * uint64_t(info.channels);
    const uint64_t bytesPerSample = bits / 8;
    std::unique_ptr<uint8_t[]> data = allocate(samples * bytesPerSample);
    if (!data) return nullptr;

    sf_count_t framesRead;
    if (bits == 16) {
        framesRead = sf_readf_short(file.get(), reinterpret_cast<short*>(data.get()), info.frames);
    } else {
        // OpenAL's 8-bit formats are unsigned; the decoder hands out 16-bit
        // values whose high byte is the original sample.
        std::vector<short> wide(samples ? samples : 1);
        framesRead = sf_readf_short(file.get(), wide.data(), info.frames);
        for (uint64_t i = 0; i < uint64_t(std::max<sf_count_t>(framesRead, 0)) * info.channels; ++i)
            data[i] = uint8_t((wide[i] >> 8) + 128);
    }
    if (framesRead < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) return nullptr;

    outSize = uint32_t(uint64_t(framesRead) * info.channels * bytesPerSample);
    if (info.channels > 1)
        outFormat = bits == 16 ? kCDFormatStereo16 : kCDFormatStereo8;
    else
        outFormat = bits == 16 ? kCDFormatMono16 : kCDFormatMono8;
    outFrequency = info.samplerate;
    return data;
}

std::unique_ptr<uint8_t[]> readAudioFilePcm16(const std::string& path, uint32_t& outSize, int& outFormat,
                                              int& outFrequency) {
    SF_INFO info;
    SndFilePtr file = openSoundFile(path, info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) return nullptr;
    const uint64_t frameSize = 2u * uint64_t(info.channels);
    std::unique_ptr<uint8_t[]> data = allocate(uint64_t(info.frames) * frameSize);
    if (!data) return nullptr;
    sf_count_t framesRead = sf_readf_short(file.get(), reinterpret_cast<short*>(data.get()), info.frames);
    if (framesRead < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) return nullptr;

    outSize = uint32_t(uint64_t(framesRead) * frameSize);
    outFormat = info.channels > 1 ? kCDFormatStereo16 : kCDFormatMono16;
    outFrequency = info.samplerate;
    return data;
}

std::unique_ptr<uint8_t[]> readAudioFileForOpenAL(const std::string& path, uint32_t& outSize,
                                                  int& outFormat, int& outFrequency) {
    const std::string ext = lowercaseExtension(path);
    if (ext.empty() || ext == "wav") return readWaveFilePcm(path, outSize, outFormat, outFrequency);
    return readAudioFilePcm16(path, outSize, outFormat, outFrequency);
}

void setOpenALMixerOutputRate(double rate) { g_mixerOutputRate.store(rate); }

double openALMixerOutputRate() { return g_mixerOutputRate.load(); }
