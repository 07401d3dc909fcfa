/*
 * Tests the bundle builder in two ways: by reading the bundle the build already wrote, and by
 * running the builder on small content folders made in temporary directories. readFnt splits
 * bitmap font files into tag and key=value lines. loadFont groups those lines into a Font and
 * checks key order and the declared counts, and the font tests compare the result with the page
 * images decoded by CCImage. Particle lists are checked by a Python script run through runPython,
 * whose exit code carries the verdict. The last tests compare a fresh full run with the built
 * bundle, check which stale files the builder removes, and check how it reports bad content.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "BuiltBundle.h"
#include "CCImage.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs the builder on a small content folder made for the case; the sprite
// sheets and images drawn in code do not depend on it and are left out.
CommandResult bundlebuilder(const std::string& contentDir, const std::string& outDir) {
    // Returns the exit code and the captured output; BadContentFailsWithTheReason also searches
    // that output for the expected error text.
    return runCommand({VM_BUNDLEBUILDER, "--no-art", contentDir, outDir});
}

// One line of a .fnt file: its tag and its key=value pairs in file order.
struct FntLine {
    // Text before the first space, such as char, kerning or common; a line with no space is all
    // tag and has no values.
    std::string tag;
    // A vector rather than a map, so the file's key order survives for the order check in
    // loadFont; a repeated key is kept twice.
    std::vector<std::pair<std::string, std::string>> values;

    // Key names alone, in file order, so loadFont can compare the whole sequence with the expected
    // list in one EXPECT_EQ.
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (const auto& [key, value] : values) k.push_back(key);
        return k;
    }
    // Returns the first value under key, converted with atoi, so a non-numeric value reads as 0; a
    // missing key records a non-fatal failure and returns 0, so the caller goes on checking the
    // rest of the file.
    int number(const std::string& key) const {
        for (const auto& [k, v] : values)
            if (k == key) return std::atoi(v.c_str());
        ADD_FAILURE() << "no key " << key << " in a " << tag << " line";
        return 0;
    }
    // Same lookup as number but returns the raw string; readFnt has already stripped the quotes
    // from a quoted value.
    std::string text(const std::string& key) const {
        for (const auto& [k, v] : values)
            if (k == key) return v;
        ADD_FAILURE() << "no key " << key << " in a " << tag << " line";
        return "";
    }
};

// Splits each non-empty line into a tag and key=value pairs. For page id=0 file="F.png" the tag
// ends at the first space (pos 4), id runs to the next space and gives "0", and file's value
// starts with a quote, so it runs to the closing quote and gives F.png; pos then lands at the
// line's end and the loop stops.
std::vector<FntLine> readFnt(const std::string& path) {
    std::vector<FntLine> lines;
    // An unreadable file records a failure and yields no lines, which then also shows up in
    // loadFont as missing kinds of line and count mismatches.
    auto bytes = readFileBytes(path);
    if (!bytes) {
        ADD_FAILURE() << "cannot read " << path;
        return lines;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty()) continue;
        FntLine line;
        size_t pos = text.find(' ');
        line.tag = text.substr(0, pos);
        // pos is npos either when the line had no space or when the last value ran to the end of
        // the line.
        while (pos != std::string::npos && pos < text.size()) {
            pos = text.find_first_not_of(' ', pos);
            if (pos == std::string::npos) break;
            const size_t eq = text.find('=', pos);
            // A word without '=' ends parsing of the line, and anything after it is dropped.
            if (eq == std::string::npos) break;
            std::string key = text.substr(pos, eq - pos), value;
            if (eq + 1 < text.size() && text[eq + 1] == '"') {
                // With no closing quote, close is npos: substr clamps the value to the rest of the
                // line, and pos becomes npos so the loop stops.
                const size_t close = text.find('"', eq + 2);
                value = text.substr(eq + 2, close - eq - 2);
                pos = close == std::string::npos ? close : close + 1;
            } else {
                const size_t end = text.find(' ', eq + 1);
                // An unquoted value ends at the next space, or at the end of the line when there
                // is none.
                value = text.substr(eq + 1, end == std::string::npos ? end : end - eq - 1);
                pos = end;
            }
            line.values.emplace_back(std::move(key), std::move(value));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Only the last common and page lines are kept; chars is keyed by id, so iteration runs in
// ascending character code.
struct Font {
    FntLine common, page;
    std::map<int, FntLine> chars;
    std::vector<FntLine> kernings;
};

// Reads a font, checking that every line lists its keys in the order in which
// the engine takes the values (by position) and that the counts agree.
Font loadFont(const std::string& path) {
    // Expected keys per tag, in order; its seven tags are also the kinds of line every font must
    // contain, checked through seen after the loop.
    static const std::map<std::string, std::vector<std::string>> kKeys = {
        {"info", {"face", "size", "bold", "italic", "charset", "unicode", "stretchH", "smooth", "aa", "padding",
                  "spacing"}},
        {"common", {"lineHeight", "base", "scaleW", "scaleH", "pages", "packed"}},
        {"page", {"id", "file"}},
        {"chars", {"count"}},
        {"char", {"id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance", "page", "chnl"}},
        {"kernings", {"count"}},
        {"kerning", {"first", "second", "amount"}},
    };
    Font font;
    // Both stay -1 until their count lines are read, so a font lacking them fails the count
    // comparisons below even when it has no char or kerning lines.
    int charsCount = -1, kerningsCount = -1;
    std::set<std::string> seen;
    for (const FntLine& line : readFnt(path)) {
        // Unknown tags are reported and skipped, so they count neither in the key checks nor in
        // seen.
        auto keys = kKeys.find(line.tag);
        if (keys == kKeys.end()) {
            ADD_FAILURE() << path << ": unknown line " << line.tag;
            continue;
        }
        EXPECT_EQ(line.keys(), keys->second) << path << ": " << line.tag;
        seen.insert(line.tag);
        if (line.tag == "common") font.common = line;
        if (line.tag == "page") font.page = line;
        if (line.tag == "chars") charsCount = line.number("count");
        if (line.tag == "kernings") kerningsCount = line.number("count");
        if (line.tag == "char") {
            // emplace fails on a repeated id, which keeps the first line and flags the duplicate.
            EXPECT_TRUE(font.chars.emplace(line.number("id"), line).second) << "duplicate char";
        }
        if (line.tag == "kerning") font.kernings.push_back(line);
    }
    // seen holds only known tags, so equal sizes mean that each of the seven kinds appeared at
    // least once.
    EXPECT_EQ(seen.size(), kKeys.size()) << path << " misses a kind of line";
    EXPECT_EQ(charsCount, int(font.chars.size())) << path;
    EXPECT_EQ(kerningsCount, int(font.kernings.size())) << path;
    return font;
}

// Each name is checked as name.fnt and name-hd.fnt, each with its own .png page.
const std::vector<std::string> kFonts = {"Arial20", "arial10w", "americanPurposeBig", "americanPurposeSmall"};

// Printable ASCII and the Latin-1 letters.
std::vector<int> expectedCharacters() {
    // 95 printable ASCII codes plus 62 codes from 192 to 255, 157 in all.
    std::vector<int> codes;
    for (int c = 32; c <= 126; ++c) codes.push_back(c);
    for (int c = 192; c <= 255; ++c)
        if (c != 215 && c != 247) codes.push_back(c);
    return codes;
}

// out names the bundle the build already wrote, so the fixture's tests read it rather than running
// the builder.
class BundleBuilderTest : public ::testing::Test {
protected:
    BuiltBundle out;
};

TEST_F(BundleBuilderTest, FontsDescribeTheirPagesCompletely) {
    const std::vector<int> characters = expectedCharacters();
    for (const std::string& name : kFonts)
        for (const char* suffix : {"", "-hd"}) {
            const std::string stem = name + suffix;
            // Labels every failure below with the font's stem, since all eight fonts share the
            // same assertions.
            SCOPED_TRACE(stem);
            const Font font = loadFont(out.file(stem + ".fnt"));
            EXPECT_EQ(font.common.number("pages"), 1);
            EXPECT_EQ(font.page.number("id"), 0);
            // A fatal assertion here ends the whole test, not just this font, because ASSERT
            // returns from the test body.
            ASSERT_EQ(font.page.text("file"), stem + ".png");
            EXPECT_GT(font.common.number("lineHeight"), 0);

            Ref<CCImage> page = CCImage::imageWithContentsOfFile(out.file(stem + ".png"));
            ASSERT_TRUE(page);
            const int width = int(page->width()), height = int(page->height());
            EXPECT_EQ(width, font.common.number("scaleW"));
            EXPECT_EQ(height, font.common.number("scaleH"));
            // RGBA, four bytes per pixel in row order; byte i*4+3 is the alpha that is summed as
            // ink below.
            const auto& px = page->pixels();

            for (int code : characters) EXPECT_TRUE(font.chars.count(code)) << "missing char " << code;
            // One entry per page pixel, holding the code of the char whose rectangle covers it or
            // -1; it finds overlaps here and ink outside every glyph afterwards.
            std::vector<int> owner(size_t(width) * size_t(height), -1);
            for (const auto& [code, c] : font.chars) {
                const int x = c.number("x"), y = c.number("y"), w = c.number("width"), h = c.number("height");
                EXPECT_TRUE(x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= width && y + h <= height)
                    << "char " << code << " lies outside its page";
                // The space may have an empty rectangle, so only the other characters must have
                // pixels and a positive advance.
                if (code != ' ') {
                    EXPECT_GT(w * h, 0) << "char " << code << " has no pixels";
                    EXPECT_GT(c.number("xadvance"), 0) << "char " << code;
                }
                // Rectangles that reach past the page were reported above and are skipped, so the
                // indexing below stays inside px and owner.
                if (x < 0 || y < 0 || x + w > width || y + h > height) continue;
                int ink = 0;
                for (int row = y; row < y + h; ++row)
                    for (int col = x; col < x + w; ++col) {
                        // Row-major index: on a 256-wide page, pixel (3,2) is 2*256+3 = 515, and
                        // its alpha sits at byte 515*4+3 = 2063.
                        const size_t i = size_t(row) * size_t(width) + size_t(col);
                        EXPECT_EQ(owner[i], -1) << "chars " << owner[i] << " and " << code << " overlap";
                        owner[i] = code;
                        ink += px[i * 4 + 3];
                    }
                // A zero-sized rectangle has no pixels that could hold ink.
                if (w * h > 0) {
                    EXPECT_GT(ink, 0) << "char " << code << " is blank on the page";
                }
            }
            // White glyphs on a transparent page: nothing outside the glyphs,
            // and every pixel's colour equals its (premultiplied) alpha.
            for (size_t i = 0; i < owner.size(); ++i) {
                const uint8_t* p = &px[i * 4];
                if (owner[i] == -1) {
                    // ASSERT stops at the first stray pixel instead of reporting every pixel of a
                    // bad page.
                    ASSERT_EQ(p[3], 0) << "ink outside every glyph at pixel " << i;
                }
                // Premultiplied white: a pixel with alpha 128 must read 128,128,128,128, and this
                // holds inside the glyphs as well.
                ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "pixel " << i << " is not white";
            }

            // Each font must carry kerning, and every pair must name two chars of this font and
            // have a non-zero amount.
            EXPECT_FALSE(font.kernings.empty());
            for (const FntLine& k : font.kernings) {
                EXPECT_TRUE(font.chars.count(k.number("first")) && font.chars.count(k.number("second")))
                    << "kerning pair " << k.number("first") << "," << k.number("second");
                EXPECT_NE(k.number("amount"), 0);
            }
        }
}

TEST_F(BundleBuilderTest, HighResolutionFontsMeasureTwiceThePlainOnes) {
    // Rounding and hinting at each size may move a measure by a pixel or two.
    constexpr int kTolerance = 2;
    for (const std::string& name : kFonts) {
        SCOPED_TRACE(name);
        const Font sd = loadFont(out.file(name + ".fnt"));
        const Font hd = loadFont(out.file(name + "-hd.fnt"));
        // With the tolerance of 2, a plain lineHeight of 23 allows an -hd lineHeight from 44 to
        // 48.
        EXPECT_NEAR(hd.common.number("lineHeight"), 2 * sd.common.number("lineHeight"), kTolerance);
        EXPECT_NEAR(hd.common.number("base"), 2 * sd.common.number("base"), kTolerance);
        // Equal counts plus the lookup below mean both files hold the same set of codes.
        ASSERT_EQ(hd.chars.size(), sd.chars.size());
        for (const auto& [code, s] : sd.chars) {
            ASSERT_TRUE(hd.chars.count(code));
            const FntLine& h = hd.chars.at(code);
            // Only sizes, offsets and advance are compared; positions on the page are not.
            for (const char* key : {"width", "height", "xoffset", "yoffset", "xadvance"})
                EXPECT_NEAR(h.number(key), 2 * s.number(key), kTolerance) << "char " << code << " " << key;
        }
        // Keyed by pair, so each plain pair finds its -hd counterpart; pairs found only in the -hd
        // font are never checked.
        std::map<std::pair<int, int>, int> hdPairs;
        for (const FntLine& k : hd.kernings) hdPairs[{k.number("first"), k.number("second")}] = k.number("amount");
        for (const FntLine& k : sd.kernings) {
            auto found = hdPairs.find({k.number("first"), k.number("second")});
            // A pair missing from the -hd font counts as 0, so a plain amount of 1 still passes
            // (|0-2| = 2), while -2 fails (|0+4| = 4).
            const int hdAmount = found == hdPairs.end() ? 0 : found->second;
            EXPECT_NEAR(hdAmount, 2 * k.number("amount"), kTolerance)
                << "pair " << k.number("first") << "," << k.number("second");
        }
    }
}

TEST_F(BundleBuilderTest, StatisticsDigitsFillTwelveCellsFromTheLeft) {
    struct Case {
        const char* file;
        uint32_t width, height, cell;
    };
    // Twelve cells of 12 pixels take the first 144 of 256 columns; at -hd, 24-pixel cells take 288
    // of 512.
    for (const Case& c : {Case{"cc_fps_images.png", 256, 32, 12}, Case{"cc_fps_images-hd.png", 512, 64, 24}}) {
        SCOPED_TRACE(c.file);
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(out.file(c.file));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width(), c.width);
        ASSERT_EQ(image->height(), c.height);
        // Alpha summed per column; the cell checks below need only these column totals.
        std::vector<int> inkPerColumn(c.width, 0);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint8_t* p = &image->pixels()[(size_t(y) * c.width + x) * 4];
                // Same premultiplied white rule as the font pages.
                ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "not white at " << x << "," << y;
                inkPerColumn[x] += p[3];
            }
        // ".", "/", "0" to "9": each cell has ink and keeps it off its side
        // columns, so neighbouring cells never bleed into each other.
        for (uint32_t cell = 0; cell < 12; ++cell) {
            int ink = 0;
            // At the plain scale, cell 2 covers columns 24 to 35.
            for (uint32_t x = cell * c.cell; x < (cell + 1) * c.cell; ++x) ink += inkPerColumn[x];
            EXPECT_GT(ink, 0) << "cell " << cell << " is empty";
            // Only the first column of each cell has to be empty.
            EXPECT_EQ(inkPerColumn[cell * c.cell], 0) << "cell " << cell << " touches its left side";
        }
        // Every column right of the last cell must be fully transparent.
        for (uint32_t x = 12 * c.cell; x < c.width; ++x) ASSERT_EQ(inkPerColumn[x], 0) << "ink past the cells";
    }
}

TEST_F(BundleBuilderTest, ParticleListsCarryTheirImages) {
    // Receives embedded.png, the PNG the script extracts from the embedded list, so CCImage can
    // decode it on the C++ side.
    TempDir scratch;
    // The script's asserts carry its verdict: a failed assert or a missing file makes Python exit
    // non-zero with the traceback in the output. Both lists must hold the common keys plus those
    // of their emitterType, and neither may keep builderImage; the embedded image is base64, then
    // gzip.
    auto check = runPython(R"PY(
import base64, gzip, os, plistlib, sys
d, scratch = sys.argv[1], sys.argv[2]
common = ["maxParticles", "angle", "angleVariance", "duration", "blendFuncSource", "blendFuncDestination",
          "startParticleSize", "finishParticleSize", "sourcePositionx", "sourcePositiony", "emitterType",
          "particleLifespan", "particleLifespanVariance", "textureFileName"]
modes = {0: ["gravityx", "gravityy", "speed", "speedVariance", "radialAcceleration", "tangentialAcceleration"],
         1: ["maxRadius", "maxRadiusVariance", "minRadius", "rotatePerSecond", "rotatePerSecondVariance"]}
for color in ["startColor", "startColorVariance", "finishColor", "finishColorVariance"]:
    common += [color + part for part in ["Red", "Green", "Blue", "Alpha"]]
def load(name):
    p = plistlib.load(open(os.path.join(d, name), "rb"))
    missing = [k for k in common + modes[p["emitterType"]] if k not in p]
    assert not missing, (name, missing)
    assert "builderImage" not in p, name
    return p

shipped = load("particleSampleFile.plist")
image = open(os.path.join(d, shipped["textureFileName"]), "rb").read()
assert image[:8] == b"\x89PNG\r\n\x1a\n", "the image beside the list is no PNG"
assert "textureImageData" not in shipped

embedded = load("particleSampleEmbedded.plist")
png = gzip.decompress(base64.b64decode(embedded["textureImageData"]))
assert png[:8] == b"\x89PNG\r\n\x1a\n", "the embedded image is no PNG"
# A file under the texture name would win over the embedded image.
assert not os.path.exists(os.path.join(d, embedded["textureFileName"]))
open(os.path.join(scratch, "embedded.png"), "wb").write(png)
)PY",
                           {out.path(), scratch.path()});
    ASSERT_EQ(check.exitCode, 0) << check.output;
    // particleSampleDot.png is read straight from the bundle; the script only checked that the
    // shipped list's texture file starts with the PNG signature.
    for (const std::string& file : {out.file("particleSampleDot.png"), scratch.file("embedded.png")}) {
        Ref<CCImage> dot = CCImage::imageWithContentsOfFile(file);
        ASSERT_TRUE(dot) << file;
        const uint32_t w = dot->width(), h = dot->height();
        ASSERT_GT(w, 2u);
        // Alpha at (x,y), with rows w pixels wide.
        const auto alphaAt = [&](uint32_t x, uint32_t y) { return dot->pixels()[(size_t(y) * w + x) * 4 + 3]; };
        // A soft dot: solid in the middle, clear in the corners.
        EXPECT_GT(alphaAt(w / 2, h / 2), 200) << file;
        EXPECT_EQ(alphaAt(0, 0), 0) << file;
    }
}

// One full run of the builder over content/ (with the level compiler, as the
// build runs it) must write the files the build wrote, byte for byte. The
// builder's list of its files says which they are: the build's folder may
// also hold files that are not the builder's (a developer's own, or what an
// interrupted run left), which the builder leaves alone.
TEST_F(BundleBuilderTest, ASecondRunWritesTheSameBytes) {
    // A fresh output folder, so everything found in it comes from this run.
    TempDir again;
    CommandResult run =
        runCommand({VM_BUNDLEBUILDER, "--levelcompiler", VM_LEVELCOMPILER, VM_CONTENT_DIR, again.path()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* kManifest = ".bundlebuilder-files";
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(again.path())) written.insert(e.path().filename().string());
    // The manifest holds one file name per line.
    std::optional<Bytes> manifest = readFileBytes(again.file(kManifest));
    ASSERT_TRUE(manifest);
    // The manifest does not name itself, so its own name is added before comparing.
    std::set<std::string> listed{kManifest};
    std::istringstream lines(std::string(manifest->begin(), manifest->end()));
    // A blank line in the manifest would insert an empty name and fail the set comparison.
    for (std::string name; std::getline(lines, name);) listed.insert(name);
    // Equal sets: no written file goes unlisted, and every listed file exists.
    ASSERT_EQ(written, listed) << "a fresh run writes exactly the files it lists";
    // readFileBytes gives an empty optional for a missing file, so a file the build never wrote
    // compares unequal instead of aborting the test.
    for (const std::string& name : listed)
        EXPECT_EQ(readFileBytes(out.file(name)), readFileBytes(again.file(name))) << name;
}

// Small content: one font of two letters, and a particle list.
const std::string kSmallFonts = R"(<plist version="1.0"><dict>
    <key>characters</key><array><array><integer>65</integer><integer>66</integer></array></array>
    <key>bitmapFonts</key><array><dict><key>name</key><string>F</string>
    <key>family</key><string>DejaVu Sans</string><key>style</key><string>Book</string>
    <key>size</key><integer>12</integer></dict></array></dict></plist>)";

// Builds a minimal particle list whose builderImage asks for an 8-pixel image of the given shape;
// with embed false, the first test below expects the image in the bundle under texture.
std::string particleList(const std::string& texture, const std::string& shape, bool embed) {
    return R"(<plist version="1.0"><dict><key>maxParticles</key><integer>5</integer>
        <key>textureFileName</key><string>)" + texture + R"(</string>
        <key>builderImage</key><dict><key>shape</key><string>)" + shape + R"(</string>
        <key>size</key><integer>8</integer><key>embed</key>)" + (embed ? "<true/>" : "<false/>") +
           "</dict></dict></plist>";
}

TEST(BundleBuilder, FilesNoLongerMadeAreRemovedFromTheBundle) {
    TempDir content, out;
    fs::create_directories(content.file("particles"));
    writeText(content.file("fonts.plist"), kSmallFonts);
    writeText(content.file("particles/p.plist"), particleList("dot.png", "softDot", false));
    // First run, with the image as a separate file.
    ASSERT_EQ(bundlebuilder(content.path(), out.path()).exitCode, 0);
    ASSERT_TRUE(fileExists(out.file("dot.png")));
    EXPECT_FALSE(fileExists(out.file("gameEngineSpriteSheetDefault.png"))) << "--no-art draws no sheets";
    // A file the builder did not write, placed in its output folder to check that the rerun keeps
    // it.
    writeText(out.file("mine.txt"), "not the builder's");

    // Now embedded: a dot.png left beside the list would win over the data.
    writeText(content.file("particles/p.plist"), particleList("dot.png", "softDot", true));
    CommandResult run = bundlebuilder(content.path(), out.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The rerun no longer makes dot.png and removes the copy left by the first run.
    EXPECT_FALSE(fileExists(out.file("dot.png")));
    // The list lands at the bundle's top level under its own name, not under particles/.
    EXPECT_TRUE(fileExists(out.file("p.plist")));
    EXPECT_TRUE(fileExists(out.file("F-hd.fnt")));
    EXPECT_TRUE(fileExists(out.file("mine.txt"))) << "only the builder's own files are removed";
}

TEST(BundleBuilder, BadContentFailsWithTheReason) {
    // Replaces the first occurrence only; each case's from-text occurs in kSmallFonts, since find
    // returning npos would make replace throw.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string fonts;     // empty: no fonts.plist
        std::string particle;  // empty: no particle list
        const char* expected;
    };
    // Each case breaks one thing and names the text the builder must print; the last two keep a
    // valid font list, so only the particle list is at fault.
    const std::vector<Case> cases = {
        {"no font list", "", "", "fonts.plist"},
        {"a font that is not installed", replaced(kSmallFonts, "DejaVu Sans", "No Such Family Anywhere"), "",
         "\"No Such Family Anywhere\" Book is not installed"},
        {"a style the family lacks", replaced(kSmallFonts, "Book", "Hairline"), "",
         "\"DejaVu Sans\" Hairline is not installed"},
        {"a font name with a folder", replaced(kSmallFonts, "<string>F</string>", "<string>../F</string>"), "",
         "\"name\" must be a plain file name"},
        {"a size of 0", replaced(kSmallFonts, "<integer>12</integer>", "<integer>0</integer>"), "",
         "\"size\" must be a number from 1 to 256"},
        {"an unknown image shape", kSmallFonts, particleList("dot.png", "star", false), "unknown image shape \"star\""},
        {"a texture name leaving the bundle", kSmallFonts, particleList("../dot.png", "softDot", false),
         "textureFileName must be a plain file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh folders for each case, so no file from an earlier case is seen.
        TempDir content, out;
        if (!c.fonts.empty()) writeText(content.file("fonts.plist"), c.fonts);
        if (!c.particle.empty()) {
            fs::create_directories(content.file("particles"));
            writeText(content.file("particles/p.plist"), c.particle);
        }
        CommandResult run = bundlebuilder(content.path(), out.path());
        // The exit code must be exactly 1, not just non-zero, and the reason must appear somewhere
        // in the captured output.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
}

}  // namespace
