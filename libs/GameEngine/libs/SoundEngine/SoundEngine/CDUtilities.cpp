/*
 * Turns a relative sound path into one inside the app bundle when that file exists, and otherwise
 * returns the path unchanged.
 */
#include "CDUtilities.h"

#include <filesystem>
#include <system_error>

#include "AppPaths.h"

std::string CDUtilities::fullPathFromRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    size_t slash = path.find_last_of('/');
    std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // A path ending in '/' names no file and comes back as given.
    if (fileName.empty()) return path;
    std::filesystem::path candidate(AppPaths::bundleDirectory());
    if (!directory.empty()) candidate /= directory;
    candidate /= fileName;
    std::error_code ec;
    // For "sfx/hit.wav", the bundle path plus sfx/hit.wav is returned only if it is a regular
    // file; a failing check counts as missing.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    return path;
}
