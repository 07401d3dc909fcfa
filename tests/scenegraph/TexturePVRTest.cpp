/*
 * Tests CCTexturePVR's parsing of version 2 and 3 PVR files and their upload to GL, using files
 * built byte by byte in temporary folders. pvrV2 and pvrV3 write little-endian headers through
 * put32 and fill level data with a counting byte pattern, so uploaded texels can be checked
 * against their file offsets. The tests cover how many bytes each mipmap level takes, file URLs,
 * premultiplied alpha from flags or the CCTexture2D class setting, damaged and truncated files,
 * PVRTC, gzip and CCZ wrappers, and who deletes the GL texture. Some tests call unpackPVRv2Data or
 * unpackPVRv3Data directly to check parsing apart from GL.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "CCTexture2D.h"
#include "CCTexturePVR.h"
#include "Log.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

using TexturePVRTest = TextureGLTest;

void put32(Bytes& b, size_t at, uint32_t v) {
    // Little-endian: the lowest byte goes to at, the highest to at + 3.
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A version 2 file: header, then dataLength bytes of level data (counting 0, 1, 2...).
Bytes pvrV2(uint32_t code, uint32_t w, uint32_t h, uint32_t dataLength, uint32_t alphaMask = 0xFF) {
    Bytes b(52 + dataLength);
    put32(b, 0, 52);
    // Height is written at offset 4 and width at 8.
    put32(b, 4, h);
    put32(b, 8, w);
    put32(b, 16, code);
    put32(b, 20, dataLength);
    put32(b, 40, alphaMask);
    std::memcpy(&b[44], "PVR!", 4);
    // The uint8_t cast makes the pattern wrap after 255.
    for (uint32_t i = 0; i < dataLength; ++i) b[52 + i] = uint8_t(i);
    return b;
}

// A version 3 file with metadata and level data (counting 0, 1, 2...).
Bytes pvrV3(uint64_t format, uint32_t flags, uint32_t w, uint32_t h, uint32_t levels, uint32_t metadata,
            uint32_t dataLength) {
    // Bytes not written below stay 0xEE, including the metadata, so metadata read as texels would
    // show up against level data that counts from 0.
    Bytes b(52 + metadata + dataLength, 0xEE);
    put32(b, 0, 0x03525650);
    put32(b, 4, flags);
    // The 64-bit format goes in as two 32-bit halves, low half first.
    put32(b, 8, uint32_t(format));
    put32(b, 12, uint32_t(format >> 32));
    put32(b, 16, 0);
    put32(b, 20, 0);
    put32(b, 24, h);
    put32(b, 28, w);
    put32(b, 32, 1);
    put32(b, 36, 1);
    put32(b, 40, 1);
    // Level count at 44 and metadata length at 48, ahead of the metadata bytes.
    put32(b, 44, levels);
    put32(b, 48, metadata);
    for (uint32_t i = 0; i < dataLength; ++i) b[52 + metadata + i] = uint8_t(i);
    return b;
}

// Format values the tests below expect to load as RGBA8888 and A8.
constexpr uint64_t kV3RGBA8888 = 0x0808080861626772ULL;
constexpr uint64_t kV3A8 = 0x0000000800000061ULL;

TEST_F(TexturePVRTest, LoadsEveryLevelOfUncompressedFilesOfBothVersions) {
    TempDir dir;
    // 4 x 4 RGBA: levels of 64, 16 and 16 bytes (a level counts at least 2 x 2 texels).
    writeBytes(dir.file("v2.pvr"), pvrV2(0x12, 4, 4, 96));
    // The same 96-byte chain as the version 2 file, with 12 metadata bytes between header and
    // data.
    writeBytes(dir.file("v3.pvr"), pvrV3(kV3RGBA8888, 0, 4, 4, 3, 12, 96));
    // 8 x 2 at one byte per texel is one level of 16 bytes, expected to report no alpha.
    writeBytes(dir.file("a8.pvr"), pvrV3(kV3A8, 0, 8, 2, 1, 0, 16));
    struct Case {
        const char* file;
        uint64_t levels;
        CCTexture2DPixelFormat format;
        bool alpha;
    };
    const Case cases[] = {
        {"v2.pvr", 3, kCCTexture2DPixelFormat_RGBA8888, true},
        {"v3.pvr", 3, kCCTexture2DPixelFormat_RGBA8888, true},
        {"a8.pvr", 1, kCCTexture2DPixelFormat_A8, false},
    };
    for (const Case& c : cases) {
        Ref<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file(c.file));
        ASSERT_TRUE(pvr) << c.file;
        EXPECT_EQ(pvr->numberOfMipmaps(), c.levels) << c.file;
        EXPECT_EQ(pvr->format(), c.format) << c.file;
        EXPECT_EQ(pvr->hasAlpha(), c.alpha) << c.file;
        // Each loaded file yields a live GL texture name.
        EXPECT_TRUE(glIsTexture(pvr->name())) << c.file;
    }
    // Level 0 comes from the bytes after the header (and the metadata) as stored.
    Ref<CCTexturePVR> v3 = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("v3.pvr"));
    std::vector<uint8_t> texels = readTexels(v3->name(), 4, 4);
    ASSERT_EQ(texels.size(), 64u);
    // A byte of 0xEE here would mean metadata had been read as texels.
    for (size_t i = 0; i < 64; ++i) ASSERT_EQ(texels[i], uint8_t(i)) << i;
}

TEST_F(TexturePVRTest, LevelsDownToOneTexelTakeOnlyTheBytesThatRemain) {
    // Whole chains as tools write them: the last levels are smaller than the
    // 2 x 2 texels a level counts at least, and take what is left.
    TempDir dir;
    const uint32_t kV2I8 = 0x16;
    constexpr uint64_t kV3I8 = 0x000000080000006CULL;
    // 8 x 8 RGBA: 256, 64 and 16 bytes for the 8, 4 and 2 levels, then the 1 x 1 level takes the
    // last 4 bytes rather than the 16 a 2 x 2 minimum would count.
    writeBytes(dir.file("v2-rgba.pvr"), pvrV2(0x12, 8, 8, 256 + 64 + 16 + 4));
    writeBytes(dir.file("v3-rgba.pvr"), pvrV3(kV3RGBA8888, 0, 8, 8, 4, 8, 256 + 64 + 16 + 4));
    // One byte per texel at 4 x 4: 16, then 4 for 2 x 2, then 1 byte left for 1 x 1.
    writeBytes(dir.file("v2-i8.pvr"), pvrV2(kV2I8, 4, 4, 16 + 4 + 1));
    writeBytes(dir.file("v3-i8.pvr"), pvrV3(kV3I8, 0, 4, 4, 3, 0, 16 + 4 + 1));
    const std::pair<const char*, uint64_t> cases[] = {
        {"v2-rgba.pvr", 4}, {"v3-rgba.pvr", 4}, {"v2-i8.pvr", 3}, {"v3-i8.pvr", 3}};
    for (const auto& [file, levels] : cases) {
        LogCapture log;
        Ref<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file(file));
        ASSERT_TRUE(pvr) << file;
        EXPECT_EQ(pvr->numberOfMipmaps(), levels) << file;
        // Short tail levels load with no log line and no GL error.
        EXPECT_TRUE(log.lines().empty()) << file;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << file;
    }
    // A last level shorter than its texels is still refused: GL would read
    // past the file's bytes.
    writeBytes(dir.file("v2-short.pvr"), pvrV2(kV2I8, 4, 4, 16 + 3));
    // After 16 + 4 bytes, no byte is left for the third, 1 x 1 level.
    writeBytes(dir.file("v3-short.pvr"), pvrV3(kV3I8, 0, 4, 4, 3, 0, 16 + 4));
    for (const char* file : {"v2-short.pvr", "v3-short.pvr"}) {
        EXPECT_FALSE(CCTexturePVR::pvrTextureWithContentsOfFile(dir.file(file))) << file;
    }
}

TEST_F(TexturePVRTest, FileURLsLoadTheirDecodedPathAndOtherURLsDoNot) {
    TempDir dir;
    writeBytes(dir.file("a b%.pvr"), pvrV2(0x12, 2, 2, 16));
    // The space and the percent sign of the file name are escaped as %20 and %25.
    const std::string escaped = dir.path() + "/a%20b%25.pvr";
    // Accepted forms: an empty host, localhost in any case, the single-colon form without slashes,
    // and a query and fragment that are dropped.
    for (const std::string& url : {"file://" + escaped, "file://localhost" + escaped, "FILE://LOCALHOST" + escaped,
                                   "file:" + escaped, "file://" + escaped + "?v=2#top"}) {
        EXPECT_TRUE(CCTexturePVR::pvrTextureWithContentsOfURL(url)) << url;
    }
    // Refused: a non-file scheme, a host other than localhost, the bad escape %2x, an escaped NUL,
    // a raw name whose % has no hex digits after it, an empty path and a relative path.
    for (const std::string& url :
         {std::string("http://example.com/a.pvr"), "file://server" + escaped, "file://" + dir.path() + "/a%2xb.pvr",
          "file://" + dir.path() + "/a%00b.pvr", "file://" + dir.path() + "/a b%.pvr", std::string("file://"),
          std::string("relative/a.pvr")}) {
        EXPECT_FALSE(CCTexturePVR::pvrTextureWithContentsOfURL(url)) << url;
    }
}

TEST_F(TexturePVRTest, AFileWithoutLevelDataLoadsWithoutTexture) {
    TempDir dir;
    // A data length of 0 parses, but with no levels no GL texture is made and the name stays 0.
    writeBytes(dir.file("empty.pvr"), pvrV2(0x12, 4, 4, 0));
    Ref<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("empty.pvr"));
    ASSERT_TRUE(pvr);
    EXPECT_EQ(pvr->numberOfMipmaps(), 0u);
    EXPECT_EQ(pvr->name(), 0u);
}

TEST_F(TexturePVRTest, PremultipliedAlphaComesFromVersion3FlagsOrTheClassSetting) {
    TempDir dir;
    writeBytes(dir.file("v2.pvr"), pvrV2(0x12, 2, 2, 16));
    writeBytes(dir.file("v3-premultiplied.pvr"), pvrV3(kV3RGBA8888, 2, 2, 2, 1, 0, 16));
    writeBytes(dir.file("v3-straight.pvr"), pvrV3(kV3RGBA8888, 0, 2, 2, 1, 0, 16));
    struct Case {
        const char* file;
        bool classSetting;
        bool premultiplied;
    };
    // Version 2 follows the class-wide setting; version 3 with flags 2 is premultiplied even with
    // the setting off, and with flags 0 is straight even with it on.
    const Case cases[] = {
        {"v2.pvr", false, false},          {"v2.pvr", true, true},
        {"v3-premultiplied.pvr", false, true}, {"v3-straight.pvr", true, false},
    };
    for (const Case& c : cases) {
        // The setting is class-wide and is set before each texture is made.
        CCTexture2D::PVRImagesHavePremultipliedAlpha(c.classSetting);
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        ASSERT_TRUE(t->initWithPVRFile(dir.file(c.file))) << c.file;
        EXPECT_EQ(t->hasPremultipliedAlpha(), c.premultiplied) << c.file << " class " << c.classSetting;
        EXPECT_EQ(t->pixelsWide(), 2u);
        EXPECT_EQ(t->maxS(), 1.f);
    }
}

TEST_F(TexturePVRTest, DamagedFilesLoadAsNothingWithoutAssertions) {
    TempDir dir;
    Bytes badTag = pvrV2(0x12, 2, 2, 16);
    // Damages the last byte of the tag at offsets 44 to 47.
    badTag[47] = '?';
    Bytes v3BadVersion = pvrV3(kV3RGBA8888, 0, 2, 2, 1, 0, 16);
    // Changes the top byte of the version value at offset 0.
    v3BadVersion[3] = 4;
    struct Case {
        const char* file;
        Bytes bytes;
        const char* logged;  // a line that says why, or nothing
    };
    // Each case fails its own check: under 52 bytes, a wrong tag or version, format codes that are
    // not loaded, a v2 length field of 17 over 16 bytes of data, a 4 x 4 RGBA chain of 70 bytes
    // where 96 are needed, 16 levels, a metadata length reaching past the file, and a 64 x 64 RGBA
    // level needing 16384 bytes with 100 present.
    const Case cases[] = {
        {"short.pvr", Bytes(40, 0), nullptr},
        {"tag.pvr", badTag, nullptr},
        {"version.pvr", v3BadVersion, nullptr},
        {"v2-layout.pvr", pvrV2(0x14, 2, 2, 16), nullptr},
        {"v3-layout.pvr", pvrV3(0x1234, 0, 2, 2, 1, 0, 16), nullptr},
        {"v2-length.pvr", [] { Bytes b = pvrV2(0x12, 2, 2, 16); put32(b, 20, 17); return b; }(), nullptr},
        {"v2-truncated.pvr", pvrV2(0x12, 4, 4, 70), "truncated"},
        {"v3-levels.pvr", pvrV3(kV3RGBA8888, 0, 2, 2, 16, 0, 16 * 16), "Maximum number of mimpaps"},
        {"v3-metadata.pvr", [] { Bytes b = pvrV3(kV3RGBA8888, 0, 2, 2, 1, 0, 16); put32(b, 48, 0xFFFFFFF0); return b; }(),
         "Invalid length"},
        {"v3-truncated.pvr", pvrV3(kV3RGBA8888, 0, 64, 64, 1, 0, 100), "Invalid length"},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file(c.file), c.bytes);
        LogCapture log;
        Ref<CCTexturePVR> pvr;
        // Damaged input returns null rather than raising AssertionError.
        EXPECT_NO_THROW(pvr = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file(c.file))) << c.file;
        EXPECT_FALSE(pvr) << c.file;
        // A null entry skips the log check; otherwise exactly one line must match.
        if (c.logged) {
            EXPECT_EQ(log.count(c.logged), 1u) << c.file;
        }
    }
    EXPECT_FALSE(CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("missing.pvr")));
    // BGRA8888 loads where GL offers it (Mesa names the extension EXT).
    writeBytes(dir.file("v2-bgra.pvr"), pvrV2(0x1A, 2, 2, 16));
    EXPECT_TRUE(CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("v2-bgra.pvr")));
    // Fifteen levels are the most a file may have.
    const Bytes fifteen = pvrV3(kV3A8, 0, 1, 1, 15, 0, 15 * 4);
    // Parsed directly, with no GL upload.
    CCTexturePVR parser;
    EXPECT_TRUE(parser.unpackPVRv3Data(fifteen.data(), fifteen.size()));
    EXPECT_EQ(parser.numberOfMipmaps(), 15u);
}

TEST_F(TexturePVRTest, PVRTCFilesParseButLoadAsNothingOnThisGL) {
    // 256 x 256 PVRTC 4 bpp: 9 levels; 8 x 8 and smaller count as 2 x 2 blocks of 8 bytes.
    uint32_t total = 0;
    // Sizes 256 down to 1 give 9 levels; a side s holds s/4 blocks with a floor of 2, so 256 x 256
    // is 64 x 64 blocks = 32768 bytes, and each of 8, 4, 2 and 1 takes 32 bytes.
    for (uint32_t s = 256; s >= 1; s /= 2) total += std::max(s / 4, 2u) * std::max(s / 4, 2u) * 8;
    Bytes file = pvrV2(0x19, 256, 256, total);
    CCTexturePVR parser;
    ASSERT_TRUE(parser.unpackPVRv2Data(file.data(), file.size()));
    EXPECT_EQ(parser.numberOfMipmaps(), 9u);
    EXPECT_EQ(parser.format(), kCCTexture2DPixelFormat_PVRTC4);

    TempDir dir;
    writeBytes(dir.file("pvrtc.pvr"), file);
    LogCapture log;
    // Loading returns null quietly, with no log line, although the parse above succeeds.
    EXPECT_FALSE(CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("pvrtc.pvr")));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TexturePVRTest, GzipAndCCZFilesLoadAndADamagedCCZDoesNot) {
    TempDir dir;
    const Bytes plain = pvrV2(0x12, 4, 4, 96);
    writeBytes(dir.file("a.pvr"), plain);
    // -k keeps a.pvr and writes a.pvr.gz beside it.
    ASSERT_EQ(runCommand({"gzip", "-k", dir.file("a.pvr")}).exitCode, 0);

    uLongf packedLength = compressBound(plain.size());
    Bytes ccz(16 + packedLength);
    ASSERT_EQ(compress(&ccz[16], &packedLength, plain.data(), plain.size()), Z_OK);
    ccz.resize(16 + packedLength);
    std::memcpy(&ccz[0], "CCZ!", 4);
    const uint32_t n = uint32_t(plain.size());
    const uint8_t length[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    // The 148-byte unpacked length goes big-endian into bytes 12 to 15.
    std::memcpy(&ccz[12], length, 4);
    writeBytes(dir.file("a.pvr.ccz"), ccz);
    // Breaks the second byte of the CCZ! magic.
    ccz[1] = 'X';
    writeBytes(dir.file("bad.pvr.ccz"), ccz);

    for (const char* name : {"a.pvr.gz", "a.pvr.ccz"}) {
        Ref<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file(name));
        ASSERT_TRUE(pvr) << name;
        // Both wrappers give the same three-level chain as the plain file.
        EXPECT_EQ(pvr->numberOfMipmaps(), 3u) << name;
    }
    CCTexturePVR bad;
    EXPECT_FALSE(bad.initWithContentsOfFile(dir.file("bad.pvr.ccz")));
    // A failed init leaves no GL texture behind.
    EXPECT_EQ(bad.name(), 0u);
}

TEST_F(TexturePVRTest, TheGLTextureBelongsToWhoeverRetainsItsName) {
    TempDir dir;
    writeBytes(dir.file("a.pvr"), pvrV2(0x12, 2, 2, 16));
    GLuint kept = 0, owned = 0;
    {
        Ref<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("a.pvr"));
        ASSERT_TRUE(pvr);
        // With the name retained, destroying the loader leaves the GL texture alive.
        pvr->setRetainName(true);
        kept = pvr->name();
    }
    EXPECT_TRUE(glIsTexture(kept)) << "a loader whose name is retained leaves the texture alive";
    {
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        ASSERT_TRUE(t->initWithPVRFile(dir.file("a.pvr")));
        owned = t->name();
        EXPECT_TRUE(glIsTexture(owned));
    }
    EXPECT_FALSE(glIsTexture(owned)) << "the texture deletes the GL name it took";
    // No object owns the retained name, so the test deletes it itself.
    glDeleteTextures(1, &kept);
}

}  // namespace
