#pragma once
// Turns a sound file into raw PCM samples that OpenAL takes, and keeps the
// mixer output rate that the sound engine asks its device for.

#include <cstdint>
#include <memory>
#include <string>

// OpenAL formats the readers report.
constexpr int kCDFormatMono8 = 0x1100;
constexpr int kCDFormatMono16 = 0x1101;
constexpr int kCDFormatStereo8 = 0x1102;
constexpr int kCDFormatStereo16 = 0x1103;

// Reads a file into PCM: wave files (extension "wav" in any case, or none)
// through readWaveFilePcm, everything else through readAudioFilePcm16.
// Returns null on any failure; the out values are written only on success.
std::unique_ptr<uint8_t[]> readAudioFileForOpenAL(const std::string& path, uint32_t& outSize,
                                                  int& outFormat, int& outFrequency);

// Linear little-endian PCM of 8 or 16 bits and at most 2 channels, as the file
// holds it (8-bit samples as OpenAL wants them, unsigned). Anything else,
// compressed data such as FLAC among it, is refused, not converted.
std::unique_ptr<uint8_t[]> readWaveFilePcm(const std::string& path, uint32_t& outSize, int& outFormat,
                                           int& outFrequency);

// Any format the decoder knows (MP3 among them), converted to signed 16-bit
// PCM at the file's rate with the file's channels (at most 2).
std::unique_ptr<uint8_t[]> readAudioFilePcm16(const std::string& path, uint32_t& outSize, int& outFormat,
                                              int& outFrequency);

// OpenAL Soft has no call that changes a running mixer's rate; the rate is
// kept here and handed to the device as the ALC_FREQUENCY attribute when the
// sound engine creates its context.
void setOpenALMixerOutputRate(double rate);
// The rate last given, or 0 when none was given.
double openALMixerOutputRate();
