/*
 * Keeps the table of source compilers by kind and drives one compile. compileSources finds the
 * kind, checks how many paths it takes, parses each file and runs the compiler. It then writes
 * either XML or a packed data file. Shared helpers convert level points to integer pixels and
 * check names against the bundle folder held in the shared CompileContext. When bundleDir is
 * empty, those bundle checks return without checking.
 */
#include "SourceCompilers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "GameEngineDataFile.h"
#include "PropertyList.h"

namespace {

// The map is built on first use, so registrars running during static initialisation in other files
// find it constructed whatever the order in which the files initialise.
std::map<std::string, SourceCompiler>& registry() {
    static std::map<std::string, SourceCompiler> compilers;
    return compilers;
}

}  // namespace

CompileContext& SourceCompilers::context() {
    static CompileContext c;
    return c;
}

void SourceCompilers::add(SourceCompiler compiler) {
    // The kind is read into a local before the move, so the map key never comes from a moved-from
    // object. A second compiler of the same kind replaces the first.
    std::string kind = compiler.kind;
    registry()[kind] = std::move(compiler);
}

const SourceCompiler* SourceCompilers::find(const std::string& kind) {
    auto it = registry().find(kind);
    // The returned pointer stays valid because std::map does not move its elements when others are
    // added.
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<const SourceCompiler*> SourceCompilers::all() {
    std::vector<const SourceCompiler*> out;
    // Map order makes the list sorted by kind.
    for (const auto& [kind, compiler] : registry()) out.push_back(&compiler);
    return out;
}

Bytes compileSources(const std::string& kind, const std::vector<std::string>& paths) {
    const SourceCompiler* compiler = SourceCompilers::find(kind);
    if (!compiler) throw CompileError("unknown source kind \"" + kind + "\"");
    // An empty list always fails, and a single-source kind also fails for two or more paths.
    if (paths.empty() || (!compiler->manySources && paths.size() != 1))
        throw CompileError(kind + " takes " + (compiler->manySources ? "one or more sources" : "one source"));
    std::vector<SourceFile> sources;
    for (const std::string& path : paths) sources.push_back(readSource(path));
    CompileOutput output = compiler->compile(sources);
    if (!output.type) {
        const std::string xml = PropertyList::toXML(output.root);
        return Bytes(xml.begin(), xml.end());
    }
    std::string error;
    std::optional<Bytes> bytes = GameEngineDataFile::pack(output.root, *output.type, &error);
    // A packing error is reported against the first path only.
    if (!bytes) throw CompileError(paths.front() + ": " + error);
    return *bytes;
}

int64_t pointsToPixels(const SourceEntry& at, double points) {
    // Rounds half away from zero: 1.25 points gives 2.5, so 3 pixels, and -1.25 gives -3. The 1e9
    // bound keeps the cast to int64_t in range.
    const double pixels = std::round(points * 2.0);
    if (!std::isfinite(pixels) || std::fabs(pixels) > 1e9) at.fail("coordinate out of range");
    return int64_t(pixels);
}

namespace {

// The frames of the bundle's default sheet, read once per bundle folder.
const Value& sheetFrames(const std::string& dir) {
    // Only the most recent folder is cached, so asking for another folder rereads the sheet. A
    // missing sheet leaves frames as an empty Value.
    static std::string loadedFrom;
    static Value frames;
    if (loadedFrom != dir) {
        loadedFrom = dir;
        std::optional<Value> sheet = PropertyList::readFile(dir + "/gameEngineSpriteSheetDefault.plist");
        frames = sheet ? (*sheet)["frames"] : Value();
    }
    return frames;
}

}  // namespace

void checkFrame(const SourceEntry& at, const std::string& frame) {
    const std::string& dir = SourceCompilers::context().bundleDir;
    if (dir.empty()) return;
    if (!sheetFrames(dir).contains(frame)) at.fail("no frame \"" + frame + "\" in the default sprite sheet");
}

std::optional<std::pair<double, double>> frameSize(const std::string& frame) {
    const std::string& dir = SourceCompilers::context().bundleDir;
    if (dir.empty()) return std::nullopt;
    const Value* f = sheetFrames(dir).find(frame);
    if (!f || !f->isDictionary()) return std::nullopt;
    const Value* size = f->find("sourceSize");
    if (!size || !size->isString()) return std::nullopt;
    double w = 0, h = 0;
    // sourceSize text such as "{30,8}" yields (30, 8). Text that does not parse, or a width or
    // height of 0 or less, gives nothing.
    if (std::sscanf(size->asString().c_str(), "{%lf,%lf}", &w, &h) != 2 || w <= 0 || h <= 0) return std::nullopt;
    return std::make_pair(w, h);
}

void checkBundleFile(const SourceEntry& at, const std::string& file, const char* what) {
    const std::string& dir = SourceCompilers::context().bundleDir;
    if (dir.empty()) return;
    // Any slash fails, so only files directly inside the bundle folder pass.
    if (file.find('/') != std::string::npos || !fileExists(dir + "/" + file))
        at.fail(std::string("no ") + what + " \"" + file + "\" in the bundle");
}
