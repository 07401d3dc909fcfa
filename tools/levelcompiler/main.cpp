// levelcompiler: compiles the text sources of levels, characters, physics
// models and shape definitions (content/) into the game's data files.
//
//   levelcompiler KIND OUT SOURCE...
//   levelcompiler --each KIND OUTDIR EXT SOURCE...
//
// The second form compiles every source on its own, as the first form would,
// into OUTDIR/NAME.EXT: one start-up for a whole folder of tracks.
// Errors name the source file and line and end the run with a non-zero exit;
// the output is written (atomically) only when the whole source compiled.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FileIO.h"
#include "LevelCompilerSetup.h"
#include "SourceCompilers.h"

namespace {

void usage(FILE* to) {
    std::fputs("usage: levelcompiler [--bundle DIR] KIND OUT SOURCE...\n"
               "       levelcompiler [--bundle DIR] --each KIND OUTDIR EXT SOURCE...\n\n"
               "--bundle DIR checks frames, fonts and textures against the bundle in DIR.\n"
               "--each compiles every SOURCE on its own into OUTDIR/NAME.EXT (NAME: the source's name\n"
               "without its extension), stopping at the first that fails.\n\nKINDs:\n", to);
    for (const SourceCompiler* c : SourceCompilers::all())
        std::fprintf(to, "  %-10s %s\n", c->kind.c_str(), c->description.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (args.size() >= 2 && args[0] == "--bundle") {
        SourceCompilers::context().bundleDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const bool each = !args.empty() && args[0] == "--each";
    if (each) args.erase(args.begin());
    if (args.size() < (each ? 4u : 3u)) {
        usage(stderr);
        return 2;
    }
    auto compileInto = [&](const std::vector<std::string>& sources, const std::string& out) {
        const Bytes bytes = compileSources(args[0], sources);
        std::string error;
        if (!writeFileAtomically(out, bytes, &error)) throw CompileError(out + ": " + error);
    };
    try {
        levelCompilerSetup();
        if (!each) {
            compileInto(std::vector<std::string>(args.begin() + 2, args.end()), args[1]);
            return 0;
        }
        for (auto source = args.begin() + 3; source != args.end(); ++source)
            compileInto({*source}, args[1] + "/" + std::filesystem::path(*source).stem().string() + args[2]);
        return 0;
    } catch (const CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "levelcompiler: %s\n", e.what());
        return 1;
    }
}
