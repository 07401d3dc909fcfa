// Files that go into the bundle as they are written in the content folder:
// the bundle's information list, the menu description (each must read as
// a dictionary, so a broken source stops the build instead of the game) and
// the shader sources.

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "BundleBuilder.h"
#include "PropertyList.h"

namespace {

// The regular files of a folder with one of the extensions, in name order;
// none when there is no such folder.
std::vector<std::filesystem::path> sortedFilesIn(const std::string& dir, std::initializer_list<const char*> extensions) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        for (const char* extension : extensions)
            if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<std::string> copyPropertyLists(const std::string& contentDir, const std::string& outDir) {
    std::vector<std::string> written;
    for (const char* name : {"Info.plist", "menu.menudata", "gameServiceDefinitions.plist", "moreGames.plist"}) {
        const std::string source = contentDir + "/" + name;
        if (!std::filesystem::exists(source)) continue;
        std::string error;
        std::optional<Bytes> bytes = readFileBytes(source, &error);
        if (!bytes) throw BuildError(source + ": " + error);
        std::optional<Value> root = PropertyList::parse(*bytes, &error);
        if (!root) throw BuildError(source + ": " + error);
        if (!root->isDictionary()) throw BuildError(source + ": the root is not a dictionary");
        const std::string target = outDir + "/" + name;
        writeOutput(target, *bytes);
        written.push_back(target);
    }
    return written;
}

std::vector<std::string> copyMenuDescriptions(const std::string& contentDir, const std::string& outDir) {
    std::vector<std::string> written;
    for (const auto& source : sortedFilesIn(contentDir, {".menudata"})) {
        if (source.filename() == "menu.menudata") continue;
        std::string error;
        std::optional<Bytes> bytes = readFileBytes(source.string(), &error);
        if (!bytes) throw BuildError(source.string() + ": " + error);
        std::optional<Value> root = PropertyList::parse(*bytes, &error);
        if (!root) throw BuildError(source.string() + ": " + error);
        if (!root->isDictionary()) throw BuildError(source.string() + ": the root is not a dictionary");
        const std::string target = outDir + "/" + source.filename().string();
        writeOutput(target, *bytes);
        written.push_back(target);
    }
    return written;
}

std::vector<std::string> copyShaders(const std::string& contentDir, const std::string& outDir) {
    std::vector<std::string> written;
    for (const auto& source : sortedFilesIn(contentDir + "/shaders", {".vsh", ".fsh"})) {
        std::string error;
        std::optional<Bytes> bytes = readFileBytes(source.string(), &error);
        if (!bytes) throw BuildError(source.string() + ": " + error);
        const std::string target = outDir + "/" + source.filename().string();
        writeOutput(target, *bytes);
        written.push_back(target);
    }
    return written;
}
