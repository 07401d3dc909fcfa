// bundlebuilder: draws the game's default resource bundle from the sources in
// a content folder. Every output is drawn here (FreeType, cairo); the same
// sources always give the same bytes.
//
// CONTENT/fonts.plist lists
//   "characters"        array of [first, last] code ranges that every font holds
//   "bitmapFonts"       array of {name, family, style, size}: NAME.fnt + NAME.png
//                       and NAME-hd.fnt + NAME-hd.png at twice the pixel size
//   "statisticsDigits"  {name, family, style, size, width, height, cellWidth,
//                       cellHeight, characters}: NAME.png, and NAME-hd.png with
//                       every measure doubled
// CONTENT/particles/*.plist are particle property lists (see Particles.cpp).
// The sprite sheets and images are drawn by the files under art/ (see Art.h).
// CONTENT/unlockDescription.plist holds the unlock conditions (see Unlocks.cpp).
// CONTENT/menu/*.layer compile into menu.menudata (see MenuSources.h).
// CONTENT/shaders/*.vsh and *.fsh are shader sources, copied as they are.
// CONTENT/Info.plist and CONTENT/menu.menudata are copied as they are, and
// the other *.menudata of every --also DIR (sample menus of the tests).
// CONTENT/sounds/*.plist are sound recipes, synthesised into WAV and MP3 files
// (see Sounds.cpp).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Art.h"
#include "BundleBuilder.h"
#include "MenuSources.h"
#include "PropertyList.h"

namespace {

const char* kUsage =
    "usage: bundlebuilder [--levelcompiler PATH] [--also DIR]... [--no-art] CONTENT_DIR BUNDLE_DIR\n"
    "\n"
    "Draws the bitmap fonts, the statistics digits and the particle images described\n"
    "in CONTENT_DIR and writes them, with the particle lists, into BUNDLE_DIR.\n"
    "Tracks, characters and models (CONTENT_DIR/tracks, /characters, /models, and the same folders of\n"
    "every --also DIR, e.g. the test content) are compiled by the level compiler.\n"
    "--no-art leaves out the sprite sheets and images drawn in code, which do not depend on\n"
    "CONTENT_DIR (for checking the other outputs of a small content folder quickly).\n"
    "\n"
    "usage: bundlebuilder --digits-source CONTENT_DIR OUT.cpp\n"
    "\n"
    "Writes the statistics digit images of CONTENT_DIR/fonts.plist as a C++ source, which the\n"
    "scene graph builds into the program.\n";

constexpr const char* kHDSuffix = "-hd";

int intIn(const Value& entry, const char* key, int low, int high) {
    const Value& v = entry[key];
    if (!v.isNumber() || v.intValue() < low || v.intValue() > high)
        throw BuildError(std::string("\"") + key + "\" must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return int(v.intValue());
}

std::string stringIn(const Value& entry, const char* key) {
    const Value& v = entry[key];
    if (!v.isString() || v.asString().empty()) throw BuildError(std::string("\"") + key + "\" must be a text");
    return v.asString();
}

std::string plainNameIn(const Value& entry, const char* key) {
    std::string name = stringIn(entry, key);
    if (!isPlainFileName(name)) throw BuildError(std::string("\"") + key + "\" must be a plain file name");
    return name;
}

std::vector<uint32_t> characterSet(const Value& ranges) {
    if (!ranges.isArray() || ranges.size() == 0) throw BuildError("\"characters\" must list code ranges");
    std::vector<uint32_t> codes;
    for (const Value& range : ranges.asArray()) {
        const int64_t first = range[0].intValue(), last = range[1].intValue();
        if (!range.isArray() || range.size() != 2 || first < 32 || last > 0xFFFF || first > last)
            throw BuildError("each entry of \"characters\" must be [first, last] within 32 to 65535");
        for (int64_t c = first; c <= last; ++c) codes.push_back(uint32_t(c));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

void buildFonts(FontSource& fonts, const Value& config, const std::string& outDir, std::vector<std::string>& written) {
    const std::vector<uint32_t> characters = characterSet(config["characters"]);
    const Value& list = config["bitmapFonts"];
    if (!list.isArray()) throw BuildError("\"bitmapFonts\" must be an array");
    for (const Value& entry : list.asArray()) {
        BitmapFontRequest request;
        request.name = plainNameIn(entry, "name");
        try {
            request.family = stringIn(entry, "family");
            request.style = stringIn(entry, "style");
            request.pixelSize = intIn(entry, "size", 1, 256);
            for (int scale : {1, 2}) {
                BitmapFontRequest scaled = request;
                if (scale == 2) scaled.name += kHDSuffix;
                scaled.pixelSize *= scale;
                const BitmapFontFiles files = buildBitmapFont(fonts, scaled, characters);
                const std::string base = outDir + "/" + scaled.name;
                writeOutput(base + ".fnt", files.fnt);
                writeOutput(base + ".png", files.png);
                written.push_back(base + ".fnt");
                written.push_back(base + ".png");
            }
        } catch (const BuildError& e) {
            throw BuildError("bitmap font " + request.name + ": " + e.what());
        }
    }
}

// The statistics digit strip at 1x and 2x, as PNG bytes; an empty name when
// the content has none.
struct DigitImages {
    std::string name;
    Bytes standard;
    Bytes hd;
};

DigitImages drawDigits(FontSource& fonts, const Value& entry) {
    DigitImages images;
    if (entry.isNull()) return images;
    try {
        const std::string name = plainNameIn(entry, "name");
        DigitStripRequest request;
        request.family = stringIn(entry, "family");
        request.style = stringIn(entry, "style");
        request.pixelSize = intIn(entry, "size", 1, 256);
        request.width = intIn(entry, "width", 1, 2048);
        request.height = intIn(entry, "height", 1, 2048);
        request.cellWidth = intIn(entry, "cellWidth", 1, 2048);
        request.cellHeight = intIn(entry, "cellHeight", 1, 2048);
        request.characters = stringIn(entry, "characters");
        for (int scale : {1, 2}) {
            DigitStripRequest scaled = request;
            scaled.pixelSize *= scale;
            scaled.width *= scale;
            scaled.height *= scale;
            scaled.cellWidth *= scale;
            scaled.cellHeight *= scale;
            (scale == 2 ? images.hd : images.standard) = encodeWhitePNG(buildDigitStrip(fonts, scaled));
        }
        images.name = name;
    } catch (const BuildError& e) {
        throw BuildError(std::string("statistics digits: ") + e.what());
    }
    return images;
}

void buildDigits(FontSource& fonts, const Value& entry, const std::string& outDir, std::vector<std::string>& written) {
    DigitImages images = drawDigits(fonts, entry);
    if (images.name.empty()) return;
    const std::string base = outDir + "/" + images.name;
    writeOutput(base + ".png", images.standard);
    writeOutput(base + kHDSuffix + ".png", images.hd);
    written.push_back(base + ".png");
    written.push_back(base + kHDSuffix + ".png");
}

// Appends a C++ array definition of the bytes and its length.
void appendArray(std::string& out, const std::string& name, const Bytes& bytes) {
    out += "extern const unsigned char " + name + "_png[];\n";
    out += "const unsigned char " + name + "_png[] = {";
    char hex[16];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
        out += hex;
    }
    out += "\n};\n";
    out += "extern const size_t " + name + "_len;\n";
    out += "const size_t " + name + "_len = " + std::to_string(bytes.size()) + ";\n\n";
}

// Writes the statistics digit images as a C++ source (the arrays
// cc_fps_images_png and cc_fps_images_hd_png with their lengths), so the
// program carries them whatever bundle it runs with. An unchanged source is
// left alone, so what is built from it is not built again.
int writeDigitsSource(const std::string& contentDir, const std::string& outFile) {
    std::string error;
    const std::string fontList = contentDir + "/fonts.plist";
    std::optional<Value> config = PropertyList::readFile(fontList, &error);
    if (!config) throw BuildError(error);
    if (!config->isDictionary()) throw BuildError(fontList + ": the root is not a dictionary");
    DigitImages images;
    {
        FontSource fonts;
        try {
            images = drawDigits(fonts, (*config)["statisticsDigits"]);
        } catch (const BuildError& e) {
            throw BuildError(fontList + ": " + e.what());
        }
    }
    if (images.name.empty()) throw BuildError(fontList + ": no \"statisticsDigits\"");
    std::string out =
        "// Generated by bundlebuilder --digits-source from content/fonts.plist: the\n"
        "// statistics digit images, built into the program. Do not edit.\n\n"
        "#include <cstddef>\n\n";
    appendArray(out, "cc_fps_images", images.standard);
    appendArray(out, "cc_fps_images_hd", images.hd);
    if (std::optional<Bytes> old = readFileBytes(outFile); old && std::string(old->begin(), old->end()) == out)
        return 0;
    writeOutput(outFile, out);
    return 0;
}

// The list of the files of the last run, kept in the bundle folder.
constexpr const char* kManifestName = ".bundlebuilder-files";

// Removes the files that the previous run wrote and this one did not (a font
// or image dropped from the content), then records this run's files. A stale
// particle image could otherwise win over the image now embedded in its list.
void removeLeftovers(const std::string& outDir, const std::vector<std::string>& written) {
    std::set<std::string> current;
    for (const std::string& path : written) current.insert(std::filesystem::path(path).filename().string());
    const std::string manifest = outDir + "/" + kManifestName;
    if (std::optional<Bytes> previous = readFileBytes(manifest)) {
        std::istringstream lines(std::string(previous->begin(), previous->end()));
        std::string name;
        while (std::getline(lines, name)) {
            if (!isPlainFileName(name) || current.count(name)) continue;
            std::error_code ec;
            std::filesystem::remove(outDir + "/" + name, ec);
        }
    }
    std::string text;
    for (const std::string& name : current) text += name + "\n";
    writeOutput(manifest, text);
}

// Set by --levelcompiler, --also and --no-art.
std::string gLevelCompiler;
std::vector<std::string> gExtraContent;
bool gNoArt = false;

int run(const std::string& contentDir, const std::string& outDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDir, ec)) throw BuildError("no content folder " + contentDir);
    std::filesystem::create_directories(outDir, ec);
    if (ec) throw BuildError("cannot create " + outDir + ": " + ec.message());

    std::string error;
    const std::string fontList = contentDir + "/fonts.plist";
    std::optional<Value> config = PropertyList::readFile(fontList, &error);
    if (!config) throw BuildError(error);
    if (!config->isDictionary()) throw BuildError(fontList + ": the root is not a dictionary");

    std::vector<std::string> written;
    {
        FontSource fonts;
        try {
            buildFonts(fonts, *config, outDir, written);
            buildDigits(fonts, (*config)["statisticsDigits"], outDir, written);
        } catch (const BuildError& e) {
            throw BuildError(fontList + ": " + e.what());
        }
    }
    for (std::string& path : buildParticles(contentDir + "/particles", outDir)) written.push_back(std::move(path));
    for (std::string& path : copyPropertyLists(contentDir, outDir)) written.push_back(std::move(path));
    for (std::string& path : copyShaders(contentDir, outDir)) written.push_back(std::move(path));
    if (!gNoArt)
        for (std::string& path : buildArt(outDir)) written.push_back(std::move(path));
    for (std::string& path : buildUnlockDescription(contentDir, outDir)) written.push_back(std::move(path));
    // After the art and fonts: the menu description checks its images and fonts.
    for (std::string& path : buildMenuDescription(contentDir, outDir)) written.push_back(std::move(path));
    for (std::string& path : buildSounds(contentDir + "/sounds", outDir)) written.push_back(std::move(path));
    std::vector<std::string> levelDirs{contentDir};
    levelDirs.insert(levelDirs.end(), gExtraContent.begin(), gExtraContent.end());
    for (const std::string& dir : levelDirs)
        for (std::string& path : buildLevelSources(gLevelCompiler, dir, outDir)) written.push_back(std::move(path));
    for (const std::string& dir : gExtraContent)
        for (std::string& path : copyMenuDescriptions(dir, outDir)) written.push_back(std::move(path));
    removeLeftovers(outDir, written);
    std::printf("bundlebuilder: wrote %zu files to %s\n", written.size(), outDir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (;;) {
        if (args.size() > 2 && (args[0] == "--levelcompiler" || args[0] == "--also")) {
            (args[0] == "--levelcompiler" ? gLevelCompiler : gExtraContent.emplace_back()) = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else if (args.size() > 2 && args[0] == "--no-art") {
            gNoArt = true;
            args.erase(args.begin());
        } else {
            break;
        }
    }
    bool digitsSource = false;
    if (args.size() == 3 && args[0] == "--digits-source") {
        digitsSource = true;
        args.erase(args.begin());
    }
    if (args.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (digitsSource) return writeDigitsSource(args[0], args[1]);
        return run(args[0], args[1]);
    } catch (const BuildError& e) {
        std::fprintf(stderr, "bundlebuilder: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bundlebuilder: %s\n", e.what());
        return 1;
    }
}
