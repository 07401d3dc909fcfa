/*
 * Resolves two folders lazily and caches them in shared state guarded by one mutex. The documents
 * folder comes from an override, then the environment, then the home folder. The bundle folder
 * comes from an override, then the environment, then the executable's location. The path helpers
 * join a name onto the cached folder. A reset registered with Singletons on first use clears both
 * paths, so the next call resolves them again.
 */
#include "AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

#include "Log.h"
#include "Singletons.h"

namespace {
struct PathState {
    std::string documents;
    std::string bundle;
};
std::mutex& pathMutex() {
    static std::mutex m;
    return m;
}
PathState& state() {
    static PathState s;
    static bool registered = [] {
        Singletons::registerReset("AppPaths", [] {
            std::lock_guard<std::mutex> lock(pathMutex());
            state() = PathState{};
        });
        return true;
    }();
    (void)registered;
    return s;
}
std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set to the empty string counts as unset.
    return v && *v ? std::string(v) : std::string();
}
// For example "/a/" or "/a" with "b" both give "/a/b", and an empty folder gives just "b".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}
}  // namespace

std::string AppPaths::documentsDirectory() {
    std::lock_guard<std::mutex> lock(pathMutex());
    PathState& s = state();
    // An empty cached path is resolved again from the environment, including one set empty through
    // setDocumentsDirectory.
    if (s.documents.empty()) {
        std::string dir = envOr("VELMORATRIX_DOCUMENTS");
        if (dir.empty()) {
            std::string base = envOr("XDG_DATA_HOME");
            if (base.empty()) {
                std::string home = envOr("HOME");
                base = home.empty() ? std::string("/tmp") : home + "/.local/share";
            }
            dir = base + "/velmoratrix";
        }
        s.documents = dir;
    }
    // The folder is created on every call, not only the first. A failure is logged and the path is
    // still returned.
    std::error_code ec;
    std::filesystem::create_directories(s.documents, ec);
    if (ec) VMLog("AppPaths: cannot create documents folder '%s': %s", s.documents.c_str(), ec.message().c_str());
    return s.documents;
}

void AppPaths::setDocumentsDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(pathMutex());
    state().documents = dir;
}

std::string AppPaths::documentPath(const std::string& name) { return joinPath(documentsDirectory(), name); }

std::string AppPaths::bundleDirectory() {
    std::lock_guard<std::mutex> lock(pathMutex());
    PathState& s = state();
    if (s.bundle.empty()) {
        std::string dir = envOr("VELMORATRIX_BUNDLE");
        if (dir.empty()) dir = joinPath(executableDirectory(), "bundle");
        s.bundle = dir;
    }
    return s.bundle;
}

void AppPaths::setBundleDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(pathMutex());
    state().bundle = dir;
}

std::string AppPaths::bundlePath(const std::string& name) { return joinPath(bundleDirectory(), name); }

std::string AppPaths::executableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, the current folder is used instead.
    if (ec) return ".";
    return exe.parent_path().string();
}
