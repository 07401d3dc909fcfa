// The "sounds" test scene played through OpenAL Soft's wave writer: every
// slot is heard. The writer runs in real time, so this is one test of about
// half a minute.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// As the scene plays them: a sound, then silence until the next slot.
constexpr double kSlotSeconds = 0.5;
constexpr double kSoundSeconds = 0.3;
// How far a sound may sit from its logged start in the recording. The writer
// renders in blocks on its own clock and catches up in bursts when starved,
// so a short click can land a few blocks before the game's clock says; the
// silence between slots keeps these margins clear of the neighbours.
constexpr double kEarly = 0.1, kLate = 0.05;
constexpr int kSlots = 62;

TEST(SoundsScene, EverySlotIsAudibleThroughTheWaveWriter) {
    TempDir dir;
    const std::string wave = dir.file("out.wav");
    writeText(dir.file("alsoft.conf"), "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                       "frequency=44100\nhrtf=false\n[wave]\nfile=" + wave + "\n");
    setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    // Frames at 60 a second: the slots and a second of margin.
    const int frames = int((kSlots * kSlotSeconds + 1.0) * 60);
    auto r = runCommand({VM_PROGRAM, "--scene", "sounds", "--frames", std::to_string(frames), "--documents",
                         dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("SoundsScene: slot 61 unlockBike.wav"), std::string::npos) << r.output;

    SF_INFO info{};
    SNDFILE* f = sf_open(wave.c_str(), SFM_READ, &info);
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    std::vector<float> pcm(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, pcm.data(), info.frames);
    sf_close(f);
    // The mix as one channel.
    std::vector<float> mix(size_t(info.frames));
    for (size_t i = 0; i < mix.size(); ++i)
        for (int c = 0; c < info.channels; ++c) mix[i] += pcm[i * size_t(info.channels) + size_t(c)];
    const auto first = std::find_if(mix.begin(), mix.end(), [](float x) { return std::fabs(x) > 1e-4f; });
    ASSERT_NE(first, mix.end()) << "the writer heard nothing";
    const size_t start = size_t(first - mix.begin());
    const size_t early = size_t(kEarly * info.samplerate);
    const size_t span = size_t((kEarly + kSoundSeconds + kLate) * info.samplerate);
    const size_t window = size_t(0.05 * info.samplerate);
    // Each slot's start as the scene logged it, from the first slot's; a busy
    // machine can start a slot late.
    std::vector<double> offsets;
    for (int s = 0; s < kSlots; ++s) {
        const std::string tag = "SoundsScene: slot " + std::to_string(s) + " ";
        const size_t line = r.output.find(tag);
        ASSERT_NE(line, std::string::npos) << "slot " << s << " was not played";
        const size_t at = r.output.find(" at ", line + tag.size());
        ASSERT_NE(at, std::string::npos) << r.output.substr(line, 80);
        offsets.push_back(std::atof(r.output.c_str() + at + 4));
    }
    ASSERT_GE(mix.size(), start + size_t(offsets.back() * info.samplerate) + span);
    for (int s = 0; s < kSlots; ++s) {
        // The loudest 50 ms of the slot, as RMS in dBFS.
        double best = 0;
        const size_t from = std::max(start + size_t(offsets[size_t(s)] * info.samplerate), start + early) - early;
        for (size_t w = from; w + window <= from + span; w += window / 4) {
            double sum = 0;
            for (size_t i = w; i < w + window; ++i) sum += double(mix[i]) * mix[i];
            best = std::max(best, std::sqrt(sum / double(window)));
        }
        EXPECT_GT(20 * std::log10(std::max(best, 1e-9)), -40.0) << "slot " << s;
    }
}

}  // namespace
