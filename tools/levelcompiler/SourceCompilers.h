#pragma once
// The source kinds the level compiler knows. Each compiler registers itself
// from its own source file:
//
//   static const SourceCompilerRegistrar reg({"track", "one .track file -> .landscape", compileTrack});
//
// A compiler turns its sources into one property list. Data files of a type
// (levels, characters, models) are packed by the data-file pipeline; the
// others are written as XML property lists.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileIO.h"
#include "GameEngineDataKeys.h"
#include "SourceReader.h"
#include "Value.h"

struct CompileOutput {
    Value root;
    // The data-file type to pack as, or nothing for a plain XML plist.
    std::optional<DataFileType> type;
};

struct SourceCompiler {
    std::string kind;         // the word given on the command line
    std::string description;  // one line for the usage text
    std::function<CompileOutput(const std::vector<SourceFile>& sources)> compile;
    // How many sources the kind takes: exactly one, or one or more.
    bool manySources = false;
};

// What every compiler may check against: the bundle being built (frames of
// the default sheet, fonts, textures). Empty: those checks are skipped.
struct CompileContext {
    std::string bundleDir;
};

class SourceCompilers {
public:
    static CompileContext& context();
    static void add(SourceCompiler compiler);
    static const SourceCompiler* find(const std::string& kind);
    static std::vector<const SourceCompiler*> all();
};

struct SourceCompilerRegistrar {
    explicit SourceCompilerRegistrar(SourceCompiler compiler) { SourceCompilers::add(std::move(compiler)); }
};

// Compiles the source files of a kind into the bytes of the output file.
// Errors are CompileErrors naming the file and line.
Bytes compileSources(const std::string& kind, const std::vector<std::string>& paths);

// Level coordinates: sources are in level points, files hold pixels (twice
// the points) as integers. A value that is not a whole number of half points
// is rounded to the nearest pixel.
int64_t pointsToPixels(const SourceEntry& at, double points);

// Bundle checks (nothing without a bundle folder): a frame of the default
// sprite sheet, a bundle file.
void checkFrame(const SourceEntry& at, const std::string& frame);
// The size in points of a frame of the default sprite sheet, or nothing
// without a bundle (or when the sheet lacks the frame).
std::optional<std::pair<double, double>> frameSize(const std::string& frame);
void checkBundleFile(const SourceEntry& at, const std::string& file, const char* what);
