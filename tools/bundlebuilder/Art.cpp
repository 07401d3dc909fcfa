// The registered art of the bundle: every sheet and stand-alone image drawn at
// 1x and 2x and written with its frame list.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <set>

#include "Art.h"

// The function-local static is constructed on first call, so registrars in other translation units
// can add to it during static initialisation regardless of their order.
ArtRegistry& ArtRegistry::shared() {
    static ArtRegistry registry;
    return registry;
}

namespace {

constexpr const char* kHDSuffix = "-hd";

struct Scale {
    double factor;
    const char* suffix;
};
// Each pass writes every sheet at one scale: all 1x files first, then all "-hd" files.
constexpr Scale kScales[] = {{1.0, ""}, {2.0, kHDSuffix}};

// "name.png" -> "name-hd.png" (the suffix goes before the extension).
std::string scaledFileName(const std::string& name, const char* suffix) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Writes the texture and its frame list under the same stem, for example outDir/sheet-hd.png and
// outDir/sheet-hd.plist, and records both paths in written.
void writeSheet(const std::string& outDir, const std::string& sheet, const SheetImage& image, const Scale& scale,
                std::vector<std::string>& written) {
    const std::string stem = outDir + "/" + sheet + scale.suffix;
    writeOutput(stem + ".png", encodePixmapPNG(image.pixels));
    // Both lists name the plain texture; the lookup finds the "-hd" one.
    writeOutput(stem + ".plist", frameListXML(image, sheet + ".png"));
    written.push_back(stem + ".png");
    written.push_back(stem + ".plist");
}

}  // namespace

std::vector<std::string> buildArt(const std::string& outDir) {
    const ArtRegistry& registry = ArtRegistry::shared();
    std::vector<std::string> written;

    // Frames gathered per sheet, in registration order.
    std::map<std::string, std::vector<ArtFrame>> sheets;
    // Several frame lists registered for one sheet merge into it in registration order; a sheet
    // name that is not a plain file name fails the build before anything is drawn.
    for (const auto& entry : registry.frameLists()) {
        if (!isPlainFileName(entry.sheet)) throw BuildError("sheet name \"" + entry.sheet + "\" is not a plain name");
        for (ArtFrame& frame : entry.list()) sheets[entry.sheet].push_back(std::move(frame));
    }
    // Sheet names from frame lists are collected first, so a maker sheet fails the build if it
    // reuses one of them or another maker's name.
    std::set<std::string> sheetNames;
    for (const auto& [name, frames] : sheets) sheetNames.insert(name);
    for (const auto& entry : registry.sheetMakers())
        if (!sheetNames.insert(entry.sheet).second)
            throw BuildError("sheet " + entry.sheet + " is made by two modules");

    // Frame names are one namespace across all sheets.
    std::map<std::string, std::string> owner;  // frame name -> sheet
    // Claiming the same frame again for the same sheet is allowed, which is needed because every
    // sheet claims its frames once per scale; only a frame claimed by two different sheets throws.
    auto claim = [&](const std::string& frame, const std::string& sheet) {
        if (!isPlainFileName(frame)) throw BuildError("sheet " + sheet + ": frame name \"" + frame + "\" is not plain");
        auto [it, added] = owner.emplace(frame, sheet);
        if (!added && it->second != sheet)
            throw BuildError("the frame " + frame + " is in two sheets: " + it->second + " and " + sheet);
    };

    for (const Scale& scale : kScales) {
        for (const auto& [sheet, frames] : sheets) {
            std::vector<std::pair<std::string, Pixmap>> drawn;
            std::vector<std::optional<ArtAnchor>> anchors;
            for (const ArtFrame& frame : frames) {
                claim(frame.name, sheet);
                try {
                    // A drawing failure is rethrown with the sheet and frame names in front of the
                    // original message.
                    drawn.emplace_back(frame.name, drawPixmap(frame.width, frame.height, scale.factor, frame.draw));
                } catch (const BuildError& e) {
                    throw BuildError("sheet " + sheet + ", frame " + frame.name + ": " + e.what());
                }
                // anchors stays index-parallel to drawn, one entry per frame, whether or not the
                // frame has an anchor.
                anchors.push_back(frame.anchor);
            }
            // packSheet gets the suffixed name, so its errors tell which scale failed.
            writeSheet(outDir, sheet, packSheet(sheet + scale.suffix, std::move(drawn), anchors), scale, written);
        }
        for (const auto& entry : registry.sheetMakers()) {
            // A maker's frame names are known only after it has drawn, so they are claimed from
            // its output and checked against every other sheet's frames.
            SheetImage image = entry.maker(scale.factor);
            for (const PlacedFrame& frame : image.frames) claim(frame.name, entry.sheet);
            writeSheet(outDir, entry.sheet, image, scale, written);
        }
    }

    std::set<std::string> imageNames;
    // Image file names must be unique across all registered lists; each image is then drawn and
    // written at both scales.
    for (ArtImageList list : registry.imageLists()) {
        for (const ArtImage& image : list()) {
            if (!isPlainFileName(image.fileName))
                throw BuildError("image name \"" + image.fileName + "\" is not a plain file name");
            if (!imageNames.insert(image.fileName).second) throw BuildError("the image " + image.fileName + " is drawn twice");
            for (const Scale& scale : kScales) {
                Pixmap pixels;
                try {
                    pixels = drawPixmap(image.width, image.height, scale.factor, image.draw);
                } catch (const BuildError& e) {
                    throw BuildError("image " + image.fileName + ": " + e.what());
                }
                const std::string path = outDir + "/" + scaledFileName(image.fileName, scale.suffix);
                writeOutput(path, encodePixmapPNG(pixels));
                written.push_back(path);
            }
        }
    }
    // Registered files are written once, not once per scale.
    for (const auto& file : registry.files()) {
        if (!isPlainFileName(file.name)) throw BuildError("file name \"" + file.name + "\" is not plain");
        const std::string path = outDir + "/" + file.name;
        writeOutput(path, file.make());
        written.push_back(path);
    }
    // Text drawn through cairo keeps fonts cached in cairo and fontconfig;
    // let both go, so the builder ends with nothing left allocated.
    cairo_debug_reset_static_data();
    FcFini();
    return written;
}
