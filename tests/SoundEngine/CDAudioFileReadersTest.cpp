/*
 * Tests the routine that reads an audio file into a byte block for OpenAL, and the lookup of a
 * relative path in the bundle folder. Each test writes sound files with writeSine, or raw text and
 * bytes, into a temporary directory. It reads them back through readFile and checks the byte
 * count, format constant and sample rate. Names ending in .wav in any case, and names with no
 * extension, take a reader that accepts only linear PCM. Names such as .snd, .mp3 or .flac are
 * converted to 16-bit. Every refused file must give null and leave the out values as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "AppPaths.h"
#include "CDAudioFileReaders.h"
#include "CDUtilities.h"
#include "Log.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"

namespace {

// The out fields start at sentinel values that no successful read produces, so a test can see
// whether a failed read wrote to them.
struct ReadResult {
    bool ok = false;
    uint32_t size = 12345;
    int format = -7;
    int frequency = -9;
    std::vector<uint8_t> bytes;
};

ReadResult readFile(const std::string& path) {
    ReadResult r;
    // The reader fills size, format and frequency through the references and returns an owning
    // pointer; a null pointer marks failure.
    auto data = readAudioFileForOpenAL(path, r.size, r.format, r.frequency);
    r.ok = data != nullptr;
    // Bytes are copied only on success, because only then does size count the bytes behind the
    // pointer.
    if (r.ok) r.bytes.assign(data.get(), data.get() + r.size);
    return r;
}

}  // namespace

TEST(CDAudioFileReaders, WaveFilesBecomePcmWithTheirRateAndChannels) {
    TempDir dir;
    struct Case {
        const char* name;
        int format, channels, rate, frames;
        int alFormat;
        // The expected size is frames × channels × bytes per sample, e.g. stereo 16-bit is 1000 ×
        // 2 × 2 = 4000. "stereo8.WAV" shows the extension match ignores case, and "noextension" is
        // read as wave.
        uint32_t size;
    } cases[] = {
        {"mono16.wav", kWav16, 1, 22050, 1000, kCDFormatMono16, 2000},
        {"stereo16.wav", kWav16, 2, 44100, 1000, kCDFormatStereo16, 4000},
        {"mono8.wav", kWav8, 1, 11025, 500, kCDFormatMono8, 500},
        {"stereo8.WAV", kWav8, 2, 8000, 500, kCDFormatStereo8, 1000},
        {"noextension", kWav16, 1, 16000, 100, kCDFormatMono16, 200},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure inside the loop with the case's file name.
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeSine(dir.file(c.name), c.format, c.channels, c.rate, c.frames));
        ReadResult r = readFile(dir.file(c.name));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.format, c.alFormat);
        EXPECT_EQ(r.frequency, c.rate);
    }
    // The samples are the file's: frame 5 of the 16-bit sine, and the 8-bit
    // data is unsigned around 128.
    ReadResult mono16 = readFile(dir.file("mono16.wav"));
    int16_t s5;
    // Byte offset 10 is frame 5 of mono 16-bit data (5 frames × 2 bytes). memcpy avoids an
    // unaligned int16_t read from the byte vector.
    std::memcpy(&s5, &mono16.bytes[10], 2);
    // The expected value is a 440 Hz sine of amplitude 12000 at 22050 Hz; the tolerance of 2
    // absorbs rounding to integers.
    EXPECT_NEAR(s5, 12000 * std::sin(2 * M_PI * 440.0 * 5 / 22050), 2);
    ReadResult mono8 = readFile(dir.file("mono8.wav"));
    // Frame 0 of a sine is zero, which unsigned 8-bit data stores as 128. Frame 3 is on the rising
    // slope, so it lies above 128.
    EXPECT_EQ(mono8.bytes[0], 128);
    EXPECT_GT(mono8.bytes[3], 128);
}

TEST(CDAudioFileReaders, ExtensionChoosesTheReader) {
    TempDir dir;
    // 24-bit data is refused by the wave reader but converted by the other.
    const int wav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    // The three 24-bit files differ only in name: ".WAV" and no extension go to the PCM-only
    // reader, while ".snd" goes to the converting one.
    ASSERT_TRUE(writeSine(dir.file("deep.WAV"), wav24, 1, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("deep"), wav24, 1, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("deep.snd"), wav24, 2, 22050, 100));
    EXPECT_FALSE(readFile(dir.file("deep.WAV")).ok);
    EXPECT_FALSE(readFile(dir.file("deep")).ok);
    ReadResult converted = readFile(dir.file("deep.snd"));
    ASSERT_TRUE(converted.ok);
    EXPECT_EQ(converted.format, kCDFormatStereo16);
    // 100 frames × 2 channels × 2 bytes = 400, because the 24-bit samples come back as 16-bit.
    EXPECT_EQ(converted.size, 400u);
    EXPECT_EQ(converted.frequency, 22050);
}

TEST(CDAudioFileReaders, Mp3DecodesTo16BitAtTheFileRate) {
    TempDir dir;
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string path = dir.file(channels == 1 ? "flap.mp3" : "flap2.MP3");
        // The test is skipped rather than failed when the linked libsndfile has no MP3 encoder.
        if (!writeSine(path, mp3, channels, 22050, 22050)) GTEST_SKIP() << "this libsndfile cannot write MP3";
        ReadResult r = readFile(path);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.format, channels == 1 ? kCDFormatMono16 : kCDFormatStereo16);
        EXPECT_EQ(r.frequency, 22050);
        EXPECT_GT(r.size, 0u);
        // The exact decoded length is not pinned, only that it holds whole 16-bit frames of 2 ×
        // channels bytes.
        EXPECT_EQ(r.size % (2u * channels), 0u);
    }
}

TEST(CDAudioFileReaders, UnreadableFilesGiveNullAndLeaveTheOutValues) {
    TempDir dir;
    writeText(dir.file("empty.wav"), "");
    writeText(dir.file("garbage.wav"), "this is not a sound file at all, just text.");
    writeText(dir.file("garbage.mp3"), "neither is this");
    // Float samples, IMA ADPCM, big-endian 16-bit and three channels are each expected to be
    // refused.
    ASSERT_TRUE(writeSine(dir.file("float.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("adpcm.wav"), SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 22050, 1000));
    ASSERT_TRUE(writeSine(dir.file("bigendian.wav"), kWav16 | SF_ENDIAN_BIG, 1, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("three.wav"), kWav16, 3, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("three.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3, 22050, 100));
    // Compressed data behind a wave name, or no extension, is not linear PCM.
    ASSERT_TRUE(writeSine(dir.file("flac.wav"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("flac8.WAV"), SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 2, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 100));
    ASSERT_TRUE(writeSine(dir.file("ulaw.wav"), SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, 100));
    const bool vorbis = writeSine(dir.file("vorbis.wav"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 1000);
    // A header that promises far more data than the file holds.
    ASSERT_TRUE(writeSine(dir.file("whole.wav"), kWav16, 1, 22050, 1000));
    // value() throws if the file cannot be read back, which fails the test.
    Bytes whole = readFileBytes(dir.file("whole.wav")).value();
    // Keeping only the first 30 bytes leaves the sizes written in the header with nothing behind
    // them.
    writeBytes(dir.file("truncated.wav"), Bytes(whole.begin(), whole.begin() + 30));

    for (const char* name : {"missing.wav", "missing.mp3", "empty.wav", "garbage.wav", "garbage.mp3", "float.wav",
                             "adpcm.wav", "bigendian.wav", "three.wav", "three.flac", "truncated.wav", "flac.wav",
                             "flac8.WAV", "flac", "ulaw.wav", "vorbis.wav"}) {
        SCOPED_TRACE(name);
        // The vorbis case is checked only when this libsndfile could write it.
        if (!vorbis && std::string(name) == "vorbis.wav") continue;
        ReadResult r = readFile(dir.file(name));
        EXPECT_FALSE(r.ok);
        // All three out values must still hold the sentinels set in ReadResult.
        EXPECT_EQ(r.size, 12345u);
        EXPECT_EQ(r.format, -7);
        EXPECT_EQ(r.frequency, -9);
    }
}

// Samples are decoded as they come, whatever length a header claims, and a
// file past ten minutes at its own rate is refused with one line. At 100 Hz
// ten minutes are 60000 frames, so the limit is cheap to reach.
TEST(CDAudioFileReaders, FilesLongerThanTenMinutesAreRefused) {
    TempDir dir;
    struct Case {
        const char* name;
        int format;
        int frames;
        bool loads;
    };
    for (const Case& c : {Case{"limit.wav", kWav16, 60000, true}, Case{"over.wav", kWav16, 60001, false},
                          Case{"over8.wav", kWav8, 60001, false}, Case{"limit.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                                       60000, true},
                          Case{"over.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 60001, false}}) {
        SCOPED_TRACE(c.name);
        // These are mono files at 100 Hz, so 60000 frames is exactly the limit and 60001 is one
        // frame over.
        ASSERT_TRUE(writeSine(dir.file(c.name), c.format, 1, 100, c.frames));
        // LogCapture collects log lines for its scope, so each file's refusal message is counted
        // on its own.
        LogCapture log;
        ReadResult r = readFile(dir.file(c.name));
        EXPECT_EQ(r.ok, c.loads);
        if (c.loads) {
            // 60000 frames × 2 bytes = 120000 for both the wave and the FLAC case, since FLAC
            // decodes to 16-bit.
            EXPECT_EQ(r.size, 60000u * 2u);
        } else {
            EXPECT_EQ(r.size, 12345u);
            EXPECT_EQ(log.count("is longer than 600 seconds, not loaded"), 1u);
        }
    }
}

TEST(CDUtilities, FullPathLooksInTheBundleFolder) {
    TempDir bundle;
    std::filesystem::create_directories(bundle.file("sounds"));
    writeText(bundle.file("sounds/click.wav"), "x");
    writeText(bundle.file("top.wav"), "x");
    // The bundle directory is process-wide state read by fullPathFromRelativePath.
    AppPaths::setBundleDirectory(bundle.path());

    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("sounds/click.wav"), bundle.file("sounds/click.wav"));
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("top.wav"), bundle.file("top.wav"));
    // An empty string, an absolute path, a missing file, a file that exists only in a subfolder,
    // and a directory all come back unchanged.
    for (const char* unchanged : {"", "/abs/click.wav", "sounds/none.wav", "click.wav", "sounds"}) {
        SCOPED_TRACE(unchanged);
        EXPECT_EQ(CDUtilities::fullPathFromRelativePath(unchanged), unchanged);
    }
}
