// Property lists that go into the bundle as they are written in the content
// folder: the bundle's information list and the menu description. Each must
// read as a dictionary, so a broken source stops the build instead of the game.

#include <algorithm>
#include <filesystem>

#include "BundleBuilder.h"
#include "PropertyList.h"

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
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDir, ec)) return written;
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(contentDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".menudata" && entry.path().filename() != "menu.menudata")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const auto& source : sources) {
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
