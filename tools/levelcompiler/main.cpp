// levelcompiler: compiles the text sources of levels, characters, physics
// models and shape definitions (content/) into the game's data files.
//
//   levelcompiler KIND OUT SOURCE...
//
// Errors name the source file and line and end the run with a non-zero exit;
// the output is written (atomically) only when the whole source compiled.

#include <cstdio>
#include <string>
#include <vector>

#include "FileIO.h"
#include "LevelCompilerSetup.h"
#include "SourceCompilers.h"

namespace {

void usage(FILE* to) {
    std::fputs("usage: levelcompiler KIND OUT SOURCE...\n\nKINDs:\n", to);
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
    if (args.size() < 3) {
        usage(stderr);
        return 2;
    }
    try {
        levelCompilerSetup();
        const std::vector<std::string> sources(args.begin() + 2, args.end());
        const Bytes bytes = compileSources(args[0], sources);
        std::string error;
        if (!writeFileAtomically(args[1], bytes, &error)) throw CompileError(args[1] + ": " + error);
        return 0;
    } catch (const CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "levelcompiler: %s\n", e.what());
        return 1;
    }
}
