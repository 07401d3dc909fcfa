#include "CDAudioFileReaders.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <new>
#include <vector>

#include "Log.h"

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

// A header's frame count is only a claim (an MP3's is an estimate, and a
// damaged file can claim billions), so samples are decoded in blocks into a
// buffer that grows with what is really decoded. Past ten minutes of audio at
// the file's rate the file is refused: no sound the engine plays as one buffer
// is that long, and the cap bounds the memory a small file can ask for.
constexpr int64_t kMaxSeconds = 600;
constexpr sf_count_t kBlockFrames = 4096;

// The readers take mono and stereo files only.
constexpr int kMaxChannels = 2;

bool decodeShorts(SNDFILE* file, const SF_INFO& info, const std::string& path, std::vector<short>& out) {
    if (info.channels < 1 || info.channels > kMaxChannels) return false;
    const size_t channels = size_t(info.channels);
    // The buffer's size in bytes must also fit the 32-bit size handed out.
    const int64_t maxFrames =
        std::min<int64_t>(kMaxSeconds * int64_t(info.samplerate), int64_t(UINT32_MAX / (2 * channels)));
    out.clear();
    int64_t frames = 0;
    for (;;) {
        if (frames >= maxFrames) {
            // Anything more to read makes the file too long.
            short probe[kMaxChannels];
            if (sf_readf_short(file, probe, 1) > 0) {
                VMLog("CDAudioFileReaders: %s is longer than %d seconds, not loaded", path.c_str(), int(kMaxSeconds));
                return false;
            }
            break;
        }
        const sf_count_t want = sf_count_t(std::min<int64_t>(kBlockFrames, maxFrames - frames));
        out.resize(size_t(frames + want) * channels);
        const sf_count_t got = sf_readf_short(file, out.data() + size_t(frames) * channels, want);
        if (got < 0) return false;
        frames += got;
        if (got < want) break;
    }
    out.resize(size_t(frames) * channels);
    return sf_error(file) == SF_ERR_NO_ERROR;
}

// Copies bytes into the buffer the readers hand out; never empty, so that a
// silent file still gives a valid pointer.
std::unique_ptr<uint8_t[]> copyBytes(const void* bytes, size_t count) {
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[count ? count : 1]);
    if (data && count) std::copy_n(static_cast<const uint8_t*>(bytes), count, data.get());
    return data;
}

std::string lowercaseExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Whether the file's container keeps its samples as they are. FLAC reports
// its samples as 8, 16 or 24-bit PCM too, but they are compressed, so the
// wave reader refuses it like every other compressed format.
bool storesSamplesUncompressed(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_W64:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_CAF:
        case SF_FORMAT_AU:
        case SF_FORMAT_IRCAM:
        case SF_FORMAT_NIST:
        case SF_FORMAT_VOC:
        case SF_FORMAT_PAF:
        case SF_FORMAT_SVX:
        case SF_FORMAT_SD2:
        case SF_FORMAT_AVR:
        case SF_FORMAT_SDS:
        case SF_FORMAT_MPC2K: return true;
        default: return false;
    }
}

std::atomic<double> g_mixerOutputRate{0.0};

}  // namespace

std::unique_ptr<uint8_t[]> readWaveFilePcm(const std::string& path, uint32_t& outSize, int& outFormat,
                                           int& outFrequency) {
    SF_INFO info;
    SndFilePtr file = openSoundFile(path, info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0 || info.frames < 0) return nullptr;
    // Big-endian sample data is refused, as it would need converting.
    if (sf_command(file.get(), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE) return nullptr;
    if (!storesSamplesUncompressed(info.format)) return nullptr;
    int bits;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8: bits = 8; break;
        case SF_FORMAT_PCM_16: bits = 16; break;
        default: return nullptr;  // compressed, companded, float, 24 or 32 bits
    }
    std::vector<short> samples;
    if (!decodeShorts(file.get(), info, path, samples)) return nullptr;
    std::unique_ptr<uint8_t[]> data;
    if (bits == 16) {
        data = copyBytes(samples.data(), samples.size() * sizeof(short));
    } else {
        // OpenAL's 8-bit formats are unsigned; the decoder hands out 16-bit
        // values whose high byte is the original sample.
        data.reset(new (std::nothrow) uint8_t[samples.empty() ? 1 : samples.size()]);
        if (data)
            for (size_t i = 0; i < samples.size(); ++i) data[i] = uint8_t((samples[i] >> 8) + 128);
    }
    if (!data) return nullptr;

    outSize = uint32_t(samples.size() * (bits / 8));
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
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0 || info.frames < 0) return nullptr;
    std::vector<short> samples;
    if (!decodeShorts(file.get(), info, path, samples)) return nullptr;
    std::unique_ptr<uint8_t[]> data = copyBytes(samples.data(), samples.size() * sizeof(short));
    if (!data) return nullptr;

    outSize = uint32_t(samples.size() * sizeof(short));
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
