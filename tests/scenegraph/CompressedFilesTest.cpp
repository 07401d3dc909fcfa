/*
 * Tests the loading and decoding helpers: whole-file loading, zlib and gzip inflation in memory,
 * gzip and CCZ file inflation with their size caps, base64 decoding and the TGA loader. Most
 * fixtures are written by short Python scripts into a temporary directory through
 * runFixtureScript, then read back through the function under test and compared with the raw bytes
 * the same script wrote. The function under test allocates each result with malloc and a Buffer
 * owns it. The failure cases expect the out pointer to be left null, so the Buffer's free then has
 * nothing to release.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCFileUtils.h"
#include "SceneTestSupport.h"
#include "TGAlib.h"
#include "TestSupport.h"
#include "ZipUtils.h"
#include "base64.h"

namespace {

// A malloc buffer that frees itself.
struct Buffer {
    // Filled through &data by the function under test; on failure it stays null, and free(nullptr)
    // does nothing.
    unsigned char* data = nullptr;
    ~Buffer() { std::free(data); }
    // Copies the first n bytes; the caller passes the length the decoding function returned, since
    // the buffer carries no size of its own.
    Bytes bytes(size_t n) const { return Bytes(data, data + n); }
};

// Reads a whole file for comparison. A failed read (a negative length) is reported by the EXPECT
// without stopping the test, and both a failure and an empty file give an empty Bytes.
Bytes loadFile(const std::string& path) {
    Buffer b;
    const int64_t n = ccLoadFileIntoMemory(path.c_str(), &b.data);
    EXPECT_GE(n, 0) << path;
    return n > 0 ? b.bytes(size_t(n)) : Bytes();
}

// Runs the script with the fixture folder as its only argument; a non-zero exit records a fatal
// failure that carries the script's output.
void runFixtureScript(const std::string& script, const std::string& folder) {
    CommandResult r = runPython(script, {folder});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

TEST(LoadFileIntoMemory, LoadsWholeFilesAndFailsOnMissingOnes) {
    TempDir dir;
    writeBytes(dir.file("three"), Bytes{1, 2, 3});
    writeBytes(dir.file("empty"), Bytes{});
    EXPECT_EQ(loadFile(dir.file("three")), (Bytes{1, 2, 3}));

    Buffer b;
    // An empty file succeeds with length 0, which is distinct from the -1 returned on failure.
    EXPECT_EQ(ccLoadFileIntoMemory(dir.file("empty").c_str(), &b.data), 0);
    // A missing file and a directory both fail with -1 and leave the pointer null.
    for (const std::string& bad : {dir.file("missing"), dir.path()}) {
        Buffer none;
        EXPECT_EQ(ccLoadFileIntoMemory(bad.c_str(), &none.data), -1) << bad;
        EXPECT_EQ(none.data, nullptr);
    }
    // A null out pointer is refused by an assertion and not by a return code; assertionMessage
    // captures the assertion's text.
    EXPECT_EQ(assertionMessage([&] { ccLoadFileIntoMemory(dir.file("three").c_str(), nullptr); }),
              "ccLoadFileIntoMemory: invalid 'out' parameter");
}

TEST(InflateMemory, InflatesZlibAndGzipStreamsAndRejectsDamagedOnes) {
    TempDir dir;
    // Seeded random bytes that do not compress, followed by zeros that compress well, 500000 bytes
    // in all; each is written raw and in both stream formats.
    runFixtureScript(R"(
import gzip, random, sys, zlib
d = sys.argv[1]
raw = random.Random(7).randbytes(200000) + bytes(300000)
open(d + '/raw', 'wb').write(raw)
open(d + '/zlib', 'wb').write(zlib.compress(raw))
open(d + '/gzip', 'wb').write(gzip.compress(raw))
)", dir.path());
    const Bytes raw = loadFile(dir.file("raw"));
    ASSERT_EQ(raw.size(), 500000u);

    for (const char* kind : {"zlib", "gzip"}) {
        const Bytes stream = loadFile(dir.file(kind));
        // Start sizes of 0 and 16 make the output buffer grow many times over, and 1 MiB is larger
        // than the result; the 262144 case calls ccInflateMemoryDefault instead of passing a size.
        for (unsigned initial : {0u, 16u, 262144u, 1u << 20}) {
            Buffer out;
            const int n = initial == 262144u
                              ? ccInflateMemoryDefault(stream.data(), int(stream.size()), &out.data)
                              : ccInflateMemoryWithInitialSize(stream.data(), int(stream.size()), &out.data, initial);
            ASSERT_EQ(n, int(raw.size())) << kind << " " << initial;
            EXPECT_TRUE(out.bytes(size_t(n)) == raw) << kind << " " << initial;
        }

        Bytes cut(stream.begin(), stream.end() - 12);  // ends before its end marker
        Bytes corrupt = stream;
        // Flips bits in two adjacent bytes in the middle of the stream, so decoding fails either
        // on the damaged data or on the checksum at the end.
        corrupt[corrupt.size() / 2] ^= 0xFF;
        corrupt[corrupt.size() / 2 + 1] ^= 0x55;
        for (const Bytes* damaged : {&cut, &corrupt}) {
            Buffer out;
            out.data = reinterpret_cast<unsigned char*>(1);  // must be cleared
            EXPECT_EQ(ccInflateMemoryWithInitialSize(damaged->data(), int(damaged->size()), &out.data, 1024), 0)
                << kind;
            EXPECT_EQ(out.data, nullptr);
        }
    }
    Buffer out;
    const unsigned char text[] = "not compressed at all";
    // Plain text has no zlib or gzip header, so the default entry point returns 0 and leaves the
    // pointer null.
    EXPECT_EQ(ccInflateMemoryDefault(text, int(sizeof text), &out.data), 0);
    EXPECT_EQ(out.data, nullptr);
}

// A zlib stream of n zero bytes, deflated piece by piece.
std::vector<unsigned char> zlibOfZeros(size_t n) {
    // Feeds the zeros in pieces of at most 1 MiB, so all n input bytes never have to exist in
    // memory at once.
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> packed, chunk(1 << 16);
    for (size_t left = n;;) {
        // For n = 1 MiB + 1, the first pass takes 1 MiB with Z_NO_FLUSH and leaves 1 byte; the
        // second pass takes that byte with Z_FINISH and ends the stream.
        const size_t piece = std::min(left, zeros.size());
        left -= piece;
        z.next_in = const_cast<unsigned char*>(zeros.data());
        z.avail_in = uInt(piece);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int err = Z_OK;
        // Drains the output 64 KiB at a time; a chunk that comes back completely full may mean
        // deflate has more to give, so the loop repeats until a chunk is left partly empty.
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            err = deflate(&z, flush);
            // Keeps only the bytes deflate wrote: the chunk size minus the space still free.
            packed.insert(packed.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
        // After Z_FINISH the last return must be Z_STREAM_END, which means the stream's trailer
        // was written.
        if (flush == Z_FINISH) {
            EXPECT_EQ(err, Z_STREAM_END);
            break;
        }
    }
    deflateEnd(&z);
    return packed;
}

TEST(InflateMemory, GrowsPastTheFileCapAndStopsAtACallersCap) {
    // Memory inflation goes up to 2^30 bytes; the gzip and CCZ readers' cap
    // does not hold it back.
    const std::vector<unsigned char> big = zlibOfZeros(kCCInflateFileMaxSize + 1);
    Buffer out;
    EXPECT_EQ(ccInflateMemoryDefault(big.data(), int(big.size()), &out.data), int(kCCInflateFileMaxSize + 1));
    EXPECT_NE(out.data, nullptr);

    const std::vector<unsigned char> small = zlibOfZeros((1 << 20) + 1);
    Buffer capped;
    // Starting at 16 bytes with a cap of 1 MiB, the 1 MiB + 1 result does not fit, so the call
    // returns 0 and a null pointer; raising the cap by one byte lets the whole result through.
    EXPECT_EQ(ccInflateMemoryWithLimit(small.data(), int(small.size()), &capped.data, 16, 1 << 20), 0);
    EXPECT_EQ(capped.data, nullptr);
    EXPECT_EQ(ccInflateMemoryWithLimit(small.data(), int(small.size()), &capped.data, 16, (1 << 20) + 1),
              (1 << 20) + 1);
}

TEST(GZipFile, ReadsWholeContentAcrossChunkBoundaries) {
    TempDir dir;
    // Sizes around the first 512 KiB chunk and the doubled one after it.
    runFixtureScript(R"(
import gzip, random, sys
d = sys.argv[1]
rng = random.Random(3)
for n in (0, 1000, 524288, 524289, 1572864, 1572865):
    raw = rng.randbytes(n)
    open('%s/%d.raw' % (d, n), 'wb').write(raw)
    open('%s/%d.gz' % (d, n), 'wb').write(gzip.compress(raw))
full = open(d + '/1572865.gz', 'rb').read()
open(d + '/cut.gz', 'wb').write(full[:len(full) // 2])
)", dir.path());
    // 1572864 is 524288 + 1048576, so that size ends exactly where the doubled second chunk ends,
    // and 1572865 spills one byte past it; 524289 does the same for the first chunk.
    for (int n : {0, 1000, 524288, 524289, 1572864, 1572865}) {
        const std::string base = dir.file(std::to_string(n));
        Buffer out;
        // An empty gzip file inflates to length 0, and 0 is a success here.
        const int length = ccInflateGZipFile((base + ".gz").c_str(), &out.data);
        ASSERT_EQ(length, n);
        EXPECT_TRUE(out.bytes(size_t(n)) == loadFile(base + ".raw")) << n;
    }
    // A truncated stream and a missing file both give -1 with a null pointer, whereas damaged
    // memory streams give 0.
    for (const char* bad : {"cut.gz", "missing.gz"}) {
        Buffer out;
        EXPECT_EQ(ccInflateGZipFile(dir.file(bad).c_str(), &out.data), -1) << bad;
        EXPECT_EQ(out.data, nullptr);
    }
    EXPECT_EQ(assertionMessage([&] { ccInflateGZipFile(dir.file("0.gz").c_str(), nullptr); }),
              "ccInflateGZipFile: invalid 'out' parameter");
}

TEST(GZipFile, RefusesContentBeyondTheCap) {
    TempDir dir;
    // Writes 128 MiB of zeros and then one more byte, so the content is 2^27 + 1 bytes while the
    // file itself stays small; the reader must refuse it with -1.
    runFixtureScript(R"(
import gzip, sys
with gzip.open(sys.argv[1] + '/big.gz', 'wb') as f:
    for _ in range(128):
        f.write(bytes(1 << 20))
    f.write(b'x')
)", dir.path());
    Buffer out;
    EXPECT_EQ(ccInflateGZipFile(dir.file("big.gz").c_str(), &out.data), -1);
    EXPECT_EQ(out.data, nullptr);
}

TEST(CCZFile, AcceptsKnownHeadersAndRejectsTheRest) {
    TempDir dir;
    // Each fixture is a 16-byte big-endian header (a 4-byte signature, a 16-bit type, a 16-bit
    // version, 32 reserved bits and a 32-bit length) followed by a zlib body of 10240 bytes (256
    // values repeated 40 times); each bad file changes one thing. header.ccz is 15 bytes long, one
    // byte short of a full header.
    runFixtureScript(R"(
import struct, sys, zlib, gzip
d = sys.argv[1]
raw = bytes(range(256)) * 40
z = zlib.compress(raw)
def ccz(name, body, sig=b'CCZ!', kind=0, version=2, length=len(raw)):
    open(d + '/' + name, 'wb').write(struct.pack('>4sHHII', sig, kind, version, 0, length) + body)
open(d + '/raw', 'wb').write(raw)
for v in (0, 1, 2, 3):
    ccz('v%d.ccz' % v, z, version=v)
ccz('type1.ccz', z, kind=1)
ccz('signature.ccz', z, sig=b'CCZ?')
ccz('longer.ccz', z, length=len(raw) + 1)
ccz('shorter.ccz', z, length=len(raw) - 1)
ccz('cut.ccz', z[:len(z) // 2])
ccz('gzipbody.ccz', gzip.compress(raw))
ccz('huge.ccz', z, length=0xFFFFFFF0)
open(d + '/header.ccz', 'wb').write(b'CCZ!' + bytes(11))
)", dir.path());
    const Bytes raw = loadFile(dir.file("raw"));
    // Versions 0 to 2 are accepted, while v3.ccz is among the rejected files below.
    for (const char* good : {"v0.ccz", "v1.ccz", "v2.ccz"}) {
        Buffer out;
        const int n = ccInflateCCZFile(dir.file(good).c_str(), &out.data);
        ASSERT_EQ(n, int(raw.size())) << good;
        EXPECT_TRUE(out.bytes(size_t(n)) == raw) << good;
    }
    // "longer": the data stops short of the length the header promises.
    for (const char* bad : {"v3.ccz", "type1.ccz", "signature.ccz", "longer.ccz", "shorter.ccz", "cut.ccz",
                            "gzipbody.ccz", "huge.ccz", "header.ccz", "missing.ccz"}) {
        // shorter claims one byte less than the data holds, huge claims 0xFFFFFFF0 bytes, which is
        // more than a positive int can report, and gzipbody carries a gzip stream where a zlib one
        // belongs.
        Buffer out;
        EXPECT_EQ(ccInflateCCZFile(dir.file(bad).c_str(), &out.data), -1) << bad;
        EXPECT_EQ(out.data, nullptr) << bad;
    }
    EXPECT_EQ(assertionMessage([&] { ccInflateCCZFile(dir.file("v0.ccz").c_str(), nullptr); }),
              "ccInflateCCZFile: invalid 'out' parameter");
}

TEST(Base64, DecodesGroupsPaddingAndSkipsOtherCharacters) {
    // Result 1 marks an incomplete last group: "T===" carries only 6 bits, 2 short of one byte, so
    // nothing comes from it. "TWFuTQ===" succeeds because "TQ==" completes a group before the
    // extra "=", and "TW\r\nF u" decodes to "Man" once the line break and space are skipped.
    const struct {
        const char* text;
        int result;
        std::string bytes;
    } cases[] = {
        {"", 0, ""},
        {"TWFu", 0, "Man"},
        {"TWE=", 0, "Ma"},
        {"TQ==", 0, "M"},
        {"TWFuTQ===", 0, "ManM"},
        {"T===", 1, ""},
        {"TWFuT===", 1, "Man"},
        {"TWF", 0, ""},  // an incomplete last group without "=" is dropped
        {"TW\r\nF u", 0, "Man"},
        {"TWE=TWFu", 0, "Ma"},  // nothing after the first "=" is read
    };
    for (const auto& c : cases) {
        unsigned char out[16] = {};
        unsigned int length = 99;
        // stderr is captured because an incomplete group is reported there; the last check ties
        // that warning to exactly the cases that return 1.
        testing::internal::CaptureStderr();
        const int result = base64Decode(reinterpret_cast<const unsigned char*>(c.text),
                                        unsigned(std::strlen(c.text)), out, &length);
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.bytes) << c.text;
        EXPECT_EQ(warning.find("base64Decode: encoding incomplete: at least 2 bits missing") != std::string::npos,
                  c.result == 1)
            << c.text;
    }
}

TEST(Base64, DecodesToBufferAsPythonEncodes) {
    TempDir dir;
    runFixtureScript(R"(
import base64, random, sys
raw = random.Random(5).randbytes(3001)
open(sys.argv[1] + '/raw', 'wb').write(raw)
open(sys.argv[1] + '/text', 'wb').write(base64.encodebytes(raw))
)", dir.path());
    const Bytes text = loadFile(dir.file("text"));
    Buffer out;
    // Python's encodebytes breaks its output into lines of at most 76 characters, so this also
    // checks that newlines are skipped.
    const int n = ccBase64DecodeToBuffer(text.data(), unsigned(text.size()), &out.data);
    ASSERT_EQ(n, 3001);
    EXPECT_TRUE(out.bytes(3001) == loadFile(dir.file("raw")));

    Buffer failed;
    const unsigned char broken[] = "TWFuT===";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A decoding error gives 0 and a null pointer and is reported on stdout; stderr is captured
    // only to keep base64Decode's own warning out of the log.
    EXPECT_EQ(ccBase64DecodeToBuffer(broken, 8, &failed.data), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Base64Utils: error decoding"), std::string::npos);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed.data, nullptr);

    // An empty result is a success: length 0 in a buffer of its own.
    for (const char* empty : {"", "TWF", "\r\n"}) {
        Buffer none;
        EXPECT_EQ(ccBase64DecodeToBuffer(reinterpret_cast<const unsigned char*>(empty), unsigned(std::strlen(empty)),
                                         &none.data),
                  0)
            << empty;
        // The pointer is non-null even for length 0, unlike the failure above, so a caller can
        // tell an empty result from an error by the pointer.
        EXPECT_NE(none.data, nullptr) << empty;
    }

    // At this length a single-precision size computation comes out one byte
    // short; the buffer must hold every decoded byte.
    const std::string big(22369628, 'A');
    // 22369628 / 4 = 5592407 groups of "AAAA", each giving 3 bytes, so 16777221 bytes; that is
    // above 2^24 = 16777216, past which a float can no longer hold every integer.
    Buffer large;
    EXPECT_EQ(ccBase64DecodeToBuffer(reinterpret_cast<const unsigned char*>(big.data()), unsigned(big.size()),
                                     &large.data),
              16777221);
}

// Writes the TGA fixtures: a few good images and a set of broken ones.
const char* kTgaScript = R"(
import struct, sys
d = sys.argv[1]
def tga(name, kind, w, h, depth, desc, pixels, header_cut=None):
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, kind, 0, 0, 0, 0, 0, w, h, depth, desc)
    data = head + pixels
    if header_cut is not None:
        data = data[:header_cut]
    open(d + '/' + name, 'wb').write(data)
# 2 x 2, 24 bits, bottom row stored first; pixels are B, G, R.
tga('raw24.tga', 2, 2, 2, 24, 0, bytes([1,2,3, 4,5,6, 7,8,9, 10,11,12]))
# 2 x 3, 32 bits, top row stored first (descriptor bit 5).
tga('raw32top.tga', 2, 2, 3, 32, 0x28, bytes(range(24)))
tga('grey.tga', 3, 3, 1, 8, 0, bytes([9, 8, 7]))
# 5 x 1 run-length: a run packet 0x83 of one value, then a raw packet of one.
tga('rle.tga', 10, 5, 1, 24, 0, bytes([0x83, 1, 2, 3, 0x00, 4, 5, 6]))
tga('short_header.tga', 2, 2, 2, 24, 0, b'', header_cut=10)
tga('colormapped.tga', 1, 2, 2, 8, 0, bytes(4))
tga('type9.tga', 9, 2, 2, 8, 0, bytes(4))
tga('depth40.tga', 2, 1, 1, 40, 0, bytes(5))
tga('depth0.tga', 2, 1, 1, 0, 0, b'')
tga('width0.tga', 2, 0, 4, 24, 0, b'')
tga('height0top.tga', 10, 3, 0, 32, 0x20, b'')
tga('negative.tga', 2, 0x8000, 1, 8, 0, bytes(16))
tga('short_raw.tga', 2, 4, 4, 24, 0, bytes(40))
tga('short_rle.tga', 10, 4, 4, 24, 0, bytes([0x83, 1, 2, 3, 0x02, 4, 5, 6]))
# Headers claiming 32767 x 32767 pixels over a few bytes of data.
tga('huge_raw.tga', 2, 32767, 32767, 32, 0, bytes(12))
tga('huge_rle.tga', 10, 32767, 32767, 32, 0, bytes([0xFF, 1, 2, 3, 4]))
)";

TEST(TGA, LoadsTrueColourGreyAndRunLengthImages) {
    // In raw32top the stored last row (bytes 16..23) comes out first, and in each pixel B, G, R
    // becomes R, G, B with alpha kept fourth, e.g. 16,17,18,19 becomes 18,17,16,19. In rle, packet
    // 0x83 is a run of 3 + 1 = 4 pixels of (1, 2, 3), and 0x00 is one raw pixel (4, 5, 6).
    TempDir dir;
    runFixtureScript(kTgaScript, dir.path());
    const struct {
        const char* name;
        int type, depth, width, height;
        Bytes pixels;
    } cases[] = {
        // Channels swapped to R, G, B; a bottom-up file stays as stored.
        {"raw24.tga", 2, 24, 2, 2, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        // A top-down file comes out bottom row first.
        {"raw32top.tga", 2, 32, 2, 3, {18, 17, 16, 19, 22, 21, 20, 23, 10, 9, 8, 11, 14, 13, 12, 15,
                                        2, 1, 0, 3, 6, 5, 4, 7}},
        {"grey.tga", 3, 8, 3, 1, {9, 8, 7}},
        {"rle.tga", 10, 24, 5, 1, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}},
        // An empty image is an image.
        {"width0.tga", 2, 24, 0, 4, {}},
        {"height0top.tga", 10, 32, 3, 0, {}},
    };
    for (const auto& c : cases) {
        sImageTGA* image = tgaImageLoadFile(dir.file(c.name).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->status, kTGAStatusOK) << c.name;
        EXPECT_EQ(image->type, c.type) << c.name;
        EXPECT_EQ(image->pixelDepth, c.depth) << c.name;
        EXPECT_EQ(image->width, c.width) << c.name;
        EXPECT_EQ(image->height, c.height) << c.name;
        EXPECT_EQ(image->flipped, 0) << c.name;
        ASSERT_NE(image->imageData, nullptr) << c.name;
        // Compares only as many bytes as the expected pixels, which for the two empty images is
        // none; even those must have a non-null imageData.
        EXPECT_EQ(Bytes(image->imageData, image->imageData + c.pixels.size()), c.pixels) << c.name;
        tgaImageFree(image);
    }
}

TEST(TGA, ReportsBrokenAndUnsupportedFilesByStatus) {
    TempDir dir;
    runFixtureScript(kTgaScript, dir.path());
    const struct {
        const char* name;
        int status;
    } cases[] = {
        {"missing.tga", kTGAStatusOpenFailed},
        {"short_header.tga", kTGAStatusReadError},
        {"colormapped.tga", kTGAStatusColorMapped},
        {"type9.tga", kTGAStatusUnsupported},
        {"depth40.tga", kTGAStatusUnsupported},
        {"depth0.tga", kTGAStatusUnsupported},
        {"negative.tga", kTGAStatusUnsupported},
        {"short_raw.tga", kTGAStatusReadError},  // pixel data ends early
        {"short_rle.tga", kTGAStatusReadError},
        // Refused before any buffer is made for them.
        {"huge_raw.tga", kTGAStatusReadError},
        {"huge_rle.tga", kTGAStatusReadError},
    };
    // huge_raw and huge_rle claim 32767 x 32767 pixels at 4 bytes each, 4294705156 bytes, over a
    // handful of data bytes. negative.tga has width 0x8000, which is negative when the field is
    // read as a signed 16-bit value.
    for (const auto& c : cases) {
        sImageTGA* image = tgaImageLoadFile(dir.file(c.name).c_str());
        // A failed load still returns an image, which carries the status and must be freed.
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->status, c.status) << c.name;
        tgaImageFree(image);  // whatever the status
    }
    // tgaImageFree must accept null.
    tgaImageFree(nullptr);
}

}  // namespace
