/*
 * Checks the byte-level helpers one by one, then the data file format built from them. encrypt
 * XORs bytes with a repeating key, gzip and zlib streams are deflated and inflated under an output
 * limit, Base32 and COBS encode and decode, and a NUL-terminated range is found in a buffer.
 * GameEngineDataFile packs a Value as a plist, gzips it for compressed types and scrambles it with
 * its type's key; read undoes these steps and reports a one-line reason with the path when one
 * fails. Python's gzip and zlib modules cross-check the streams.
 */
#include <gtest/gtest.h>

#include <random>

#include "DataExtension.h"
#include "GameEngineDataFile.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Seeded, so each run gives the same bytes; each byte is 0 with about zeroPercent percent odds and
// otherwise 1 to 255, so the default gives no zeros at all.
Bytes randomBytes(size_t n, uint32_t seed, int zeroPercent = 0) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = (int(rng() % 100) < zeroPercent) ? 0 : uint8_t(1 + rng() % 255);
    return out;
}

// Text that compresses well, as level files do.
Bytes levelLikeText(size_t approxSize) {
    // Appends whole entries, with the class index cycling through 17 values, until the size
    // reaches approxSize, so the result can run past it by up to one entry.
    std::string s;
    for (int i = 0; s.size() < approxSize; ++i)
        s += "<dict><key>Class</key><string>LandscapeNode" + std::to_string(i % 17) + "</string><key>x</key><real>" +
             std::to_string(i * 3) + ".5</real></dict>\n";
    return bytesOf(s);
}

// ---- XOR scrambling

TEST(DataExtension, EncryptRepeatsTheKeyFromItsFirstCharacterAndUndoesItself) {
    // With 13 characters over 20 bytes the key wraps once: bytes 0 to 12 take the whole key and
    // bytes 13 to 19 take its first seven characters again.
    const std::string key = "ABCDEFGHIJKLM";  // 13 characters
    const Bytes zeros(20, 0);
    auto stream = encrypt(zeros, key);
    ASSERT_TRUE(stream);
    // Against zero bytes the output is the key stream itself: 0-12, then 0-6.
    EXPECT_EQ(*stream, bytesOf("ABCDEFGHIJKLMABCDEFG"));

    // Inputs with 20% zeros are used, and XOR with the same key twice restores every byte.
    const Bytes input = randomBytes(1000, 1, 20);
    auto once = encrypt(input, key);
    ASSERT_TRUE(once);
    EXPECT_NE(*once, input);
    EXPECT_EQ(encrypt(*once, key), input);
    // Each call starts at the key's first character again.
    EXPECT_EQ(encrypt(Bytes(input.begin(), input.begin() + 7), key), Bytes(once->begin(), once->begin() + 7));

    // Empty input gives an empty result, not a failure.
    EXPECT_EQ(encrypt(Bytes{}, key), Bytes{});
}

// The key is checked before the data, so even empty data fails, and a key read up to its first NUL
// counts as empty when that NUL comes first.
TEST(DataExtension, EncryptRefusesAnEmptyKey) {
    LogCapture log;
    EXPECT_FALSE(encrypt(bytesOf("data"), ""));
    EXPECT_FALSE(encrypt(bytesOf("data"), std::string_view("\0abc", 4)));  // ends at its first NUL
    EXPECT_FALSE(encrypt(Bytes{}, ""));
    EXPECT_TRUE(log.contains("empty key"));
}

// ---- Inflate and deflate

TEST(DataExtension, DeflateThenInflateGivesTheInputBack) {
    // Inputs run from one byte to 3 MiB of zeros. At least 18 bytes is gzip's 10-byte header plus
    // its 8-byte trailer, 0x1F 0x8B is gzip's magic, and 0x78 starts a zlib stream with a 32 KB
    // window.
    const std::vector<Bytes> inputs = {bytesOf("x"), bytesOf("hello, world"), randomBytes(100000, 2, 10),
                                       levelLikeText(1 << 20), Bytes(3 << 20, 0)};
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(input.size());
        auto gz = gzipDeflate(input);
        ASSERT_TRUE(gz);
        ASSERT_GE(gz->size(), 18u);
        EXPECT_EQ((*gz)[0], 0x1F);
        EXPECT_EQ((*gz)[1], 0x8B);
        EXPECT_EQ(gzipInflate(*gz), input);

        auto z = zlibDeflate(input);
        ASSERT_TRUE(z);
        EXPECT_EQ((*z)[0], 0x78);
        EXPECT_EQ(zlibInflate(*z), input);
        // gzipInflate detects the zlib header too; zlibInflate takes zlib only.
        EXPECT_EQ(gzipInflate(*z), input);
        EXPECT_FALSE(zlibInflate(*gz));
    }
    // Empty input gives empty output in both directions rather than a header-only stream.
    for (auto op : {gzipDeflate, zlibDeflate}) EXPECT_EQ(op(Bytes{}), Bytes{});
    EXPECT_EQ(gzipInflate(Bytes{}), Bytes{});
    EXPECT_EQ(zlibInflate(Bytes{}), Bytes{});
}

// Each damaged stream must be refused by both inflaters: cuts inside the header, the body and the
// trailer; one flipped bit in the trailer's CRC-32, which occupies its first four of eight bytes;
// a flipped body byte; random bytes; and plain XML.
TEST(DataExtension, InflateRefusesDamagedStreams) {
    const Bytes input = levelLikeText(50000);
    const Bytes gz = *gzipDeflate(input);
    const Bytes z = *zlibDeflate(input);

    std::vector<std::pair<std::string, Bytes>> bad;
    for (size_t cut : {size_t(1), size_t(5), gz.size() / 2, gz.size() - 4, gz.size() - 1})
        bad.push_back({"gzip cut at " + std::to_string(cut), Bytes(gz.begin(), gz.begin() + std::ptrdiff_t(cut))});
    bad.push_back({"zlib cut", Bytes(z.begin(), z.end() - 1)});
    Bytes crc = gz;
    crc[crc.size() - 6] ^= 0x01;  // the CRC in the trailer
    bad.push_back({"gzip CRC", crc});
    Bytes body = gz;
    body[body.size() / 2] ^= 0xFF;
    bad.push_back({"gzip body", body});
    bad.push_back({"garbage", randomBytes(4000, 3)});
    bad.push_back({"plain text", bytesOf("<?xml version=\"1.0\"?>")});

    for (const auto& [name, data] : bad) {
        EXPECT_FALSE(gzipInflate(data)) << name;
        EXPECT_FALSE(zlibInflate(data)) << name;
    }
}

// A limit equal to the output size is allowed, and one byte less fails both kinds with a logged
// message. The bomb checks that the default kMaxInflatedBytes applies when no limit is passed.
TEST(DataExtension, InflateStopsAtItsOutputLimit) {
    const Bytes input(1000, 'a');
    const Bytes gz = *gzipDeflate(input);
    EXPECT_EQ(gzipInflate(gz, 1000), input);  // exactly at the limit
    LogCapture log;
    EXPECT_FALSE(gzipInflate(gz, 999));
    EXPECT_FALSE(zlibInflate(*zlibDeflate(input), 999));
    EXPECT_TRUE(log.contains("larger than 999 bytes"));

    // The default limit: a compressed file of some 70 KB that would fill 65 MB.
    const Bytes bomb = *gzipDeflate(Bytes(kMaxInflatedBytes + 1, 0));
    ASSERT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(gzipInflate(bomb));
}

// The script gets the temp directory as its argument, asserts that Python reads our streams, and
// writes its own at levels 9 and 1; an assert failure gives a non-zero exit code and its output is
// printed. gzipInflate also reads the zlib file.
TEST(DataExtension, StreamsAgreeWithPythonZlibAndGzip) {
    TempDir dir;
    const Bytes input = levelLikeText(200000);
    writeBytes(dir.file("in"), input);
    writeBytes(dir.file("ours.gz"), *gzipDeflate(input));
    writeBytes(dir.file("ours.z"), *zlibDeflate(input));
    auto r = runPython(R"PY(
import gzip, sys, zlib
d = sys.argv[1] + '/'
data = open(d + 'in', 'rb').read()
assert gzip.decompress(open(d + 'ours.gz', 'rb').read()) == data
assert zlib.decompress(open(d + 'ours.z', 'rb').read()) == data
open(d + 'py.gz', 'wb').write(gzip.compress(data, 9))
open(d + 'py.z', 'wb').write(zlib.compress(data, 1))
)PY",
                       {dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(gzipInflate(*readFileBytes(dir.file("py.gz"))), input);
    EXPECT_EQ(gzipInflate(*readFileBytes(dir.file("py.z"))), input);
    EXPECT_EQ(zlibInflate(*readFileBytes(dir.file("py.z"))), input);
}

// ---- Base32

TEST(DataExtension, Base32MatchesTheStandardVectorsBothWays) {
    // Standard Base32 vectors written without the "=" padding, which the decoder refuses.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},           {"f", "MY"},           {"fo", "MZXQ"},         {"foo", "MZXW6"},
        {"foob", "MZXW6YQ"}, {"fooba", "MZXW6YTB"}, {"foobar", "MZXW6YTBOI"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base32String(bytesOf(plain)), encoded);
        EXPECT_EQ(dataWithBase32String(encoded), bytesOf(plain)) << encoded;
    }
    // Lower case reads the same; every length round-trips.
    EXPECT_EQ(dataWithBase32String("mzxw6"), bytesOf("foo"));
    for (size_t n = 0; n <= 21; ++n) {
        const Bytes data = randomBytes(n, uint32_t(n), 30);
        const std::string text = base32String(data);
        // (8n + 4) / 5 rounds 8n/5 bits up to whole characters: 1 byte gives 2 and 5 bytes give 8.
        EXPECT_EQ(text.size(), (8 * n + 4) / 5);
        EXPECT_EQ(dataWithBase32String(text), data) << text;
    }
}

TEST(DataExtension, Base32RejectsMalformedText) {
    // Valid lengths modulo 8 are only 0, 2, 4, 5 and 7, so 1, 3 and 6 are refused. Spare bits must
    // be zero: "f" is 01100110, which fills M (01100) and three bits of the next character,
    // leaving two spare bits; Y (11000) leaves 00, while Z (11001) leaves 01.
    for (std::string_view text : {
             "MZXW6Y",      // length 6: no byte count gives it
             "M",           // length 1
             "MZX",         // length 3
             "MZXW6=",      // fill character
             "MZXW6YQ=",    // fill character at a valid length
             "MZXW1",       // outside the alphabet
             "MZ XW",       // blank
             "MZ",          // last character carries non-zero spare bits
             "MZXW7",       // likewise for three bytes
             "MZX\xC3\xA9", // not ASCII
         })
        EXPECT_FALSE(dataWithBase32String(text)) << text;
}

// ---- COBS

TEST(DataExtension, EncodeCOBSFramesEachRunWithItsCode) {
    const Bytes run254 = randomBytes(254, 4);
    const Bytes run255 = randomBytes(255, 5);
    auto concat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Each run of up to 254 non-zero bytes is preceded by a code of its length plus one, a zero in
    // the input ends a run, and 0x00 ends the frame. So 11 00 22 33 becomes 02 11, 03 22 33, 00. A
    // run of 254 gets code 0xFF with no implied zero, and an empty final run still writes 01; a
    // run of 255 splits into 254 plus a run of one.
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        {{}, {}},
        {{0x41}, {0x02, 0x41, 0x00}},
        {{0x00}, {0x01, 0x01, 0x00}},
        {{0x00, 0x00}, {0x01, 0x01, 0x01, 0x00}},
        {{0x11, 0x00, 0x22, 0x33}, {0x02, 0x11, 0x03, 0x22, 0x33, 0x00}},
        {{0x11, 0x22, 0x00}, {0x03, 0x11, 0x22, 0x01, 0x00}},
        {run254, concat({{0xFF}, run254, {0x01, 0x00}})},
        {run255, concat({{0xFF}, Bytes(run255.begin(), run255.end() - 1), {0x02, run255.back(), 0x00}})},
        {concat({run254, {0x00, 0x41}}), concat({{0xFF}, run254, {0x01, 0x02, 0x41, 0x00}})},
    };
    for (const auto& [input, encoded] : cases) {
        SCOPED_TRACE(input.size());
        EXPECT_EQ(encodeCOBS(input), encoded);
        EXPECT_EQ(decodeCOBS(encoded), input);
    }
}

TEST(DataExtension, DecodeCOBSInvertsEncodeCOBS) {
    for (int zeroPercent : {0, 1, 30, 100}) {
        // Sizes sit at and past the 254-byte run boundary and two of them; at 100% zeros every
        // byte becomes a code of 01.
        for (size_t n : {1u, 2u, 253u, 254u, 255u, 508u, 509u, 3000u}) {
            const Bytes data = randomBytes(n, uint32_t(n + zeroPercent), zeroPercent);
            const Bytes encoded = encodeCOBS(data);
            // The delimiter must be the only zero in an encoded frame.
            EXPECT_EQ(std::count(encoded.begin(), encoded.end(), 0), 1);
            EXPECT_EQ(decodeCOBS(encoded), data) << n << " bytes, " << zeroPercent << "% zeros";
        }
    }
    // Without its delimiter a frame still decodes; after it, nothing is read.
    EXPECT_EQ(decodeCOBS({0x02, 0x41}), (Bytes{0x41}));
    EXPECT_EQ(decodeCOBS({0x02, 0x41, 0x00, 0x05, 0x01}), (Bytes{0x41}));
    EXPECT_EQ(decodeCOBS({0x00}), Bytes{});
}

TEST(DataExtension, DecodeCOBSRefusesRunsPastTheFrame) {
    // Each code asks for more bytes than follow before the frame ends: 05 wants four, FF wants
    // 254, 03 meets the delimiter after one, and 02 has none.
    for (const Bytes& bad : {Bytes{0x05, 0x41, 0x42}, Bytes{0xFF}, Bytes{0x03, 0x41, 0x00, 0x42}, Bytes{0x02}}) {
        EXPECT_FALSE(decodeCOBS(bad)) << bad.size();
    }
    // Random input never reads or writes out of bounds (the sanitizers watch).
    for (uint32_t seed = 0; seed < 200; ++seed) {
        const Bytes noise = randomBytes(1 + seed % 600, seed, int(seed % 10));
        if (auto out = decodeCOBS(noise)) {
            // Decoding only drops codes and the delimiter, so output never grows past its input.
            EXPECT_LE(out->size(), noise.size());
        }
    }
}

// ---- NUL-terminated ranges

TEST(DataExtension, RangeOfNullTerminatedBytes) {
    const Bytes data = {'a', 'b', 0, 'c', 0, 'd'};
    const ByteRange none{};
    // Ranges are a start and a length up to the next NUL; a start on a NUL gives length 0. Start 5
    // has no NUL after it, and 6, 100 and -1 lie outside the data, so each gives an empty range.
    const std::vector<std::pair<int, ByteRange>> cases = {
        {0, {0, 2}}, {1, {1, 1}}, {2, {2, 0}}, {3, {3, 1}}, {5, none}, {6, none}, {100, none}, {-1, none},
    };
    for (const auto& [start, range] : cases) EXPECT_EQ(rangeOfNullTerminatedBytesFrom(data, start), range) << start;
    EXPECT_EQ(rangeOfNullTerminatedBytesFrom(Bytes{}, 0), none);
}

// ---- Data files

Value levelLikeValue() {
    // Nested arrays and dictionaries holding integers, negatives, booleans, a real and strings, so
    // a round trip exercises each plist type.
    Value nodes;
    for (int i = 0; i < 50; ++i)
        nodes.push(Value::dictionary({{"Class", "GameEngineLandscapeSprite"},
                                      {"Keys", Value::dictionary({{"x", i * 20}, {"y", -i}, {"flip", i % 2 == 0}})},
                                      {"Points", Value::array({"{0,0}", "{12.5,-3}"})}}));
    return Value::dictionary({{"Nodes", nodes}, {"Gravity", -9.81}, {"Name", "Track 1"}});
}

TEST(GameEngineDataFile, PacksAndReadsEveryType) {
    TempDir dir;
    const Value value = levelLikeValue();
    for (const auto& info : kDataFileTypes) {
        SCOPED_TRACE(std::string(info.name));
        auto packed = GameEngineDataFile::pack(value, info.type);
        ASSERT_TRUE(packed);
        // Under the scrambling: gzip for compressed types, the XML itself for models.
        const Bytes plain = *encrypt(*packed, info.key);
        if (info.compressed) {
            EXPECT_EQ(plain[0], 0x1F);
            EXPECT_EQ(plain[1], 0x8B);
        } else {
            EXPECT_EQ(std::string(plain.begin(), plain.begin() + 5), "<?xml");
        }
        const std::string path = dir.file(std::string("file.") + std::string(info.name));
        ASSERT_TRUE(GameEngineDataFile::write(path, value, info.type));
        std::string error;
        auto read = GameEngineDataFile::read(path, info.type, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(*read, value);
    }
}

// unpack also reads a binary plist under the gzip and scrambling layers, not only XML.
TEST(GameEngineDataFile, AcceptsABinaryPlistInside) {
    const auto& info = dataFileTypeInfo(DataFileType::Character);
    auto binary = PropertyList::toBinary(levelLikeValue());
    ASSERT_TRUE(binary);
    const Bytes file = *encrypt(*gzipDeflate(*binary), info.key);
    EXPECT_EQ(GameEngineDataFile::unpack(file, info.type), levelLikeValue());
}

TEST(GameEngineDataFile, ReportsWhyAFileCannotBeRead) {
    TempDir dir;
    const Bytes landscape = *GameEngineDataFile::pack(levelLikeValue(), DataFileType::Landscape);
    const Bytes model = *GameEngineDataFile::pack(levelLikeValue(), DataFileType::Model);
    // Each case must fail at its own stage. A truncated stream, a different type's key and an
    // uncompressed model read as a landscape all fail to inflate, while compressed bytes or noise
    // read as a model fail the model parse.
    const std::vector<std::tuple<std::string, Bytes, DataFileType, std::string>> cases = {
        {"empty", {}, DataFileType::Landscape, "empty file"},
        {"truncated", Bytes(landscape.begin(), landscape.end() - 10), DataFileType::Landscape, "cannot inflate"},
        {"other key", landscape, DataFileType::Character, "cannot inflate"},
        {"not compressed", model, DataFileType::Landscape, "cannot inflate"},
        {"compressed read as model", landscape, DataFileType::Model, "not a valid model file"},
        {"noise", randomBytes(5000, 9), DataFileType::Model, "not a valid model file"},
    };
    for (const auto& [name, bytes, type, reason] : cases) {
        writeBytes(dir.file(name), bytes);
        std::string error;
        EXPECT_FALSE(GameEngineDataFile::read(dir.file(name), type, &error)) << name;
        EXPECT_NE(error.find(reason), std::string::npos) << name << ": " << error;
        // The message names the file and stays on one line.
        EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(GameEngineDataFile::read(dir.file("missing"), DataFileType::Model, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
