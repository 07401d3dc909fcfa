// Runs the level compiler over a content folder's text sources:
// tracks/*.track -> NAME.landscape, characters/*.anim -> NAME.character and
// models/*.mdl -> NAME.model; shapes/*.shapes -> levelShapes.plist.
// The compiler is a program of its own (it links the engine and the game to
// check class names and keys); it is started without a shell and its errors
// (file:line) pass through. Without --levelcompiler the one built beside the
// bundle builder is used.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "BundleBuilder.h"

extern char** environ;

namespace {

// Runs the compiler and waits; `what` names its sources in the error.
void runCompiler(const std::vector<std::string>& argv, const std::string& what) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        throw BuildError("cannot start " + argv[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw BuildError("lost " + argv[0]);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw BuildError("the level compiler failed on " + what);
}

std::vector<std::filesystem::path> sourcesIn(const std::string& dir, const std::string& extension) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The level compiler built beside this program (build*/tools/levelcompiler),
// or "" when there is none.
std::string compilerBesideUs() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const std::filesystem::path candidate = self.parent_path().parent_path() / "levelcompiler" / "levelcompiler";
    return std::filesystem::is_regular_file(candidate, ec) ? candidate.string() : "";
}

}  // namespace

std::vector<std::string> buildLevelSources(const std::string& givenCompiler, const std::string& contentDir,
                                           const std::string& outDir) {
    std::vector<std::string> written;
    const std::string compiler = givenCompiler.empty() ? compilerBesideUs() : givenCompiler;
    struct Kind {
        const char* folder;
        const char* extension;
        const char* kind;
        const char* output;
    };
    // The shape definitions of the level images, all sources into one file,
    // before the tracks that name it.
    const std::vector<std::filesystem::path> shapeSources = sourcesIn(contentDir + "/shapes", ".shapes");
    if (!shapeSources.empty()) {
        if (compiler.empty()) throw BuildError(shapeSources.front().string() + " needs the level compiler (--levelcompiler PATH)");
        const std::string out = outDir + "/levelShapes.plist";
        std::vector<std::string> argv{compiler, "--bundle", outDir, "shapes", out};
        for (const auto& source : shapeSources) argv.push_back(source.string());
        runCompiler(argv, argv.back());
        written.push_back(out);
    }
    // Characters and models first: tracks may name them. Each kind's sources
    // go to one run of the compiler, which compiles them one by one.
    for (const Kind& k : {Kind{"characters", ".anim", "character", ".character"},
                          Kind{"models", ".mdl", "model", ".model"}, Kind{"tracks", ".track", "track", ".landscape"}}) {
        const std::vector<std::filesystem::path> sources = sourcesIn(contentDir + "/" + k.folder, k.extension);
        if (sources.empty()) continue;
        if (compiler.empty())
            throw BuildError(sources.front().string() + " needs the level compiler (--levelcompiler PATH)");
        std::vector<std::string> argv{compiler, "--bundle", outDir, "--each", k.kind, outDir, k.output};
        for (const auto& source : sources) {
            argv.push_back(source.string());
            written.push_back(outDir + "/" + source.stem().string() + k.output);
        }
        runCompiler(argv, contentDir + "/" + k.folder);
    }
    return written;
}
