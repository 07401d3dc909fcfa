#include "SourceCompilers.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "GameEngineDataFile.h"
#include "PropertyList.h"

namespace {

std::map<std::string, SourceCompiler>& registry() {
    static std::map<std::string, SourceCompiler> compilers;
    return compilers;
}

}  // namespace

void SourceCompilers::add(SourceCompiler compiler) {
    std::string kind = compiler.kind;
    registry()[kind] = std::move(compiler);
}

const SourceCompiler* SourceCompilers::find(const std::string& kind) {
    auto it = registry().find(kind);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<const SourceCompiler*> SourceCompilers::all() {
    std::vector<const SourceCompiler*> out;
    for (const auto& [kind, compiler] : registry()) out.push_back(&compiler);
    return out;
}

Bytes compileSources(const std::string& kind, const std::vector<std::string>& paths) {
    const SourceCompiler* compiler = SourceCompilers::find(kind);
    if (!compiler) throw CompileError("unknown source kind \"" + kind + "\"");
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
    if (!bytes) throw CompileError(paths.front() + ": " + error);
    return *bytes;
}

int64_t pointsToPixels(const SourceEntry& at, double points) {
    const double pixels = std::round(points * 2.0);
    if (!std::isfinite(pixels) || std::fabs(pixels) > 1e9) at.fail("coordinate out of range");
    return int64_t(pixels);
}
