// Reading a level-sized data file (unscramble, inflate, parse) and parsing a
// level-sized XML plist, beside the same work done by python's plistlib.
// Python times its work once, before ours, as the best of 3 timeit rounds;
// ours is measured in 5 repetitions, each over python's figure is one
// measurement of a ratio, and the median of those is held to the limit.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "DataExtension.h"
#include "GameEngineDataFile.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

// A level as the level editor writes it: the level rectangle, the shape file,
// level keys and many node dictionaries with types, classes, keys and points.
Value makeLevel(size_t targetXMLBytes) {
    Value level;
    level.set("levelSize.x", 0.0);
    level.set("levelSize.y", -640.0);
    level.set("levelSize.width", 48000.0);
    level.set("levelSize.height", 2560.0);
    level.set("physicShapeDefitionFile", "/Users/editor/levels/shapes/physicShapes.plist");
    // The level keys are one dictionary inside an array, holding gravity and theme.
    level.set("Keys", Value::array({Value::dictionary({{"gravityY", -9.81}, {"themeName", "desert"}})}));

    // "LandscapeNodeImage" appears twice, so two of every five nodes are images, and node i is a
    // bezier curve when i % 5 is 2.
    static const char* kTypes[] = {"LandscapeNodeImage", "LandscapeNodeObject", "LandscapeNodeBezierCurve",
                                   "LandscapeNodeImage", "LandscapeNodeText"};
    static const char* kClasses[] = {"", "Bird", "", "PhysicDummy", "", "Trigger", "WaterNode", "Goal"};
    Value& nodes = level.mutableDictionary()["nodes"];
    unsigned seed = 12345;
    // A fixed seed and a linear congruential step make every run build the same level, so timings
    // can be compared across runs. The shift drops the low bits, which in this kind of generator
    // repeat with short periods.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    // The whole level is turned to XML after every 50 nodes to check its size, so the result can
    // exceed the target by up to one batch. i keeps counting across batches, so names, types and
    // classes keep cycling.
    for (int i = 0; PropertyList::toXML(level).size() < targetXMLBytes;) {
        for (int batch = 0; batch < 50; ++batch, ++i) {
            const char* type = kTypes[i % 5];
            Value node = Value::dictionary({
                {"Type", type},
                {"className", kClasses[i % 8]},
                {"name", "node" + std::to_string(i)},
                {"position", stringWithFormat("{%u, %u}", next() % 48000, next() % 2000)},
                {"rotation", double(next() % 36000) / 100.0},
                {"zOrder", int(next() % 20) - 10},
                {"enableIPhone3GS", i % 7 != 0},
                {"Keys", Value::dictionary({{"image", "level/objects/rock" + std::to_string(i % 30) + ".png"},
                                            {"scale", 0.5 + double(next() % 100) / 100.0},
                                            {"physicType", int(next() % 30)},
                                            {"manual", false}})},
            });
            if (std::string(type) == "LandscapeNodeBezierCurve") {
                Value points;
                // Each curve carries 24 point dictionaries of four numbers. Halving gives
                // half-unit values, for example x from 0 to 47999.5.
                for (int p = 0; p < 24; ++p)
                    points.push(Value::dictionary({{"x", double(next() % 96000) / 2.0},
                                                   {"y", double(next() % 4000) / 2.0},
                                                   {"cp1x", double(next() % 96000) / 2.0},
                                                   {"cp1y", double(next() % 4000) / 2.0}}));
                node.set("points", points);
            }
            nodes.push(std::move(node));
        }
    }
    return level;
}

// Filled once by main before the benchmarks are registered and only read by them afterwards.
struct Files {
    std::string dir;
    std::string xmlPath;
    std::string levelPath;
    std::string xml;
    Bytes levelBytes;
};

Files& files() {
    // Created on the first call and shared by main and every benchmark.
    static Files f;
    return f;
}

// Runs python3 with the arguments and returns what it printed.
std::string runPython(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe's write end, so whatever python prints
        // reaches the parent.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv{const_cast<char*>("python3")};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        // Reached only when execvp fails. The child then prints nothing, the result is empty, and
        // main reports that the plistlib figures are missing.
        _exit(127);
    }
    // The parent closes its write end, or the read below would never see end of file.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    // Reaps the child. Only the printed text is returned, and the exit status is not looked at.
    waitpid(pid, &status, 0);
    return out;
}

// The same work in python: milliseconds per iteration by name.
const char* kPythonTiming = R"PY(
import gzip, plistlib, sys, timeit
xml_path, level_path, key = sys.argv[1], sys.argv[2], sys.argv[3].encode()
xml = open(xml_path, 'rb').read()

def unscramble(data):
    # Whole-buffer XOR through big integers: the fastest plain-python form.
    stream = (key * (len(data) // len(key) + 1))[:len(data)]
    return (int.from_bytes(data, 'little') ^ int.from_bytes(stream, 'little')).to_bytes(len(data), 'little')

def read_level():
    return plistlib.loads(gzip.decompress(unscramble(open(level_path, 'rb').read())))

def unscramble_inflate():
    return gzip.decompress(unscramble(open(level_path, 'rb').read()))

def parse_xml():
    return plistlib.loads(xml)

for name, fn in (('ReadLevelDataFile', read_level), ('UnscrambleAndInflate', unscramble_inflate),
                 ('ParseXMLPlist', parse_xml)):
    timer = timeit.Timer(fn)
    number, _ = timer.autorange()
    best = min(timer.repeat(repeat=3, number=number)) / number
    print(name, best * 1000.0)
)PY";

// Python's milliseconds per iteration, keyed by benchmark name without the "BM_" prefix.
std::map<std::string, double>& pythonMs() {
    static std::map<std::string, double> m;
    return m;
}

void setPythonCounter(benchmark::State& state, const std::string& name) {
    auto it = pythonMs().find(name);
    // The plistlib_ms counter is added only when python reported a figure for this name.
    if (it != pythonMs().end()) state.counters["plistlib_ms"] = it->second;
}

void BM_ReadLevelDataFile(benchmark::State& state) {
    for (auto _ : state) {
        auto level = GameEngineDataFile::read(files().levelPath, DataFileType::Landscape);
        // A failed read marks the benchmark as failed rather than timing a failure.
        if (!level) state.SkipWithError("level did not read");
        benchmark::DoNotOptimize(level);
    }
    // All three benchmarks count the XML size as bytes processed, so their throughputs are
    // comparable even though this one reads the smaller packed file.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().xml.size()));
    setPythonCounter(state, "ReadLevelDataFile");
}

void BM_UnscrambleAndInflate(benchmark::State& state) {
    const auto& key = dataFileTypeInfo(DataFileType::Landscape).key;
    for (auto _ : state) {
        // The file is read from disk in every iteration, as the python version does, so disk
        // reading counts in both timings.
        auto bytes = readFileBytes(files().levelPath);
        auto plain = gzipInflate(*encrypt(*bytes, key));
        if (!plain) state.SkipWithError("level did not inflate");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().xml.size()));
    setPythonCounter(state, "UnscrambleAndInflate");
}

void BM_ParseXMLPlist(benchmark::State& state) {
    for (auto _ : state) {
        auto value = PropertyList::parse(files().xml.data(), files().xml.size());
        if (!value) state.SkipWithError("plist did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().xml.size()));
    setPythonCounter(state, "ParseXMLPlist");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Files& f = files();
    // mkdtemp replaces the XXXXXX in place, which is why the writable string buffer is passed.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-datafile-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    f.dir = tmpl;
    f.xmlPath = f.dir + "/level.plist";
    f.levelPath = f.dir + "/level.landscape";
    // The target is 1 << 20, that is 1048576 bytes of XML.
    const Value level = makeLevel(size_t(1) << 20);
    f.xml = PropertyList::toXML(level);
    f.levelBytes = *GameEngineDataFile::pack(level, DataFileType::Landscape);
    writeFileAtomically(f.xmlPath, f.xml);
    writeFileAtomically(f.levelPath, f.levelBytes);
    std::printf("level: %zu nodes, XML plist %zu bytes, data file %zu bytes\n", level["nodes"].size(), f.xml.size(),
                f.levelBytes.size());

    const std::string key(dataFileTypeInfo(DataFileType::Landscape).key);
    // The key goes to python as a command-line argument, and the script turns it into bytes with
    // encode().
    const std::string python = runPython({"-c", kPythonTiming, f.xmlPath, f.levelPath, key});
    size_t start = 0;
    while (start < python.size()) {
        size_t end = python.find('\n', start);
        if (end == std::string::npos) end = python.size();
        const std::string line = python.substr(start, end - start);
        const size_t space = line.find(' ');
        // Each output line is "Name milliseconds", so "ParseXMLPlist 12.5" sets
        // pythonMs()["ParseXMLPlist"] to 12.5. Lines without a space are skipped.
        if (space != std::string::npos) pythonMs()[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
        start = end + 1;
    }
    if (pythonMs().empty()) std::printf("python3 timing did not run; plistlib figures are missing\n");

    benchmark::RegisterBenchmark("BM_ReadLevelDataFile", BM_ReadLevelDataFile)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_UnscrambleAndInflate", BM_UnscrambleAndInflate)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    // Each of the five repetitions later gives one ratio to python's figure.
    benchmark::RegisterBenchmark("BM_ParseXMLPlist", BM_ParseXMLPlist)->Unit(benchmark::kMillisecond)->Repetitions(5);

    // Python's figures were taken before this call, so python and these benchmarks never run at
    // the same time.
    const bench::Results results = bench::runCollecting();
    for (const auto& [name, python] : pythonMs()) {
        // When the median is NaN, that name is left out of the table.
        const double ours = bench::median(results.realMs("BM_" + name));
        if (std::isnan(ours)) continue;
        // python / ours is the speed-up: 20 ms against 4 ms prints 5.0x.
        std::printf("%-22s ours %8.3f ms (median)   plistlib %8.3f ms   %.1fx faster\n", name.c_str(), ours, python,
                    python / ours);
    }
    // Ours should be several times faster than python's plistlib at reading:
    // each of our repetitions over python's figure.
    const auto overPython = [&](const std::string& name) {
        std::vector<double> ratios;
        auto python = pythonMs().find(name);
        // A name python did not report gives an empty list of ratios.
        if (python == pythonMs().end()) return ratios;
        // One ratio per repetition. For example, 4 ms over python's 20 ms gives 0.2.
        for (double ours : results.realMs("BM_" + name)) ratios.push_back(ours / python->second);
        return ratios;
    };
    // 0.5 is the bound for the median ratio, which means ours taking half of python's time.
    bench::limit("level data file read / plistlib's", overPython("ReadLevelDataFile"), 0.5);
    bench::limit("XML plist parse / plistlib's", overPython("ParseXMLPlist"), 0.5);
    // The temporary folder and both generated files are removed before returning.
    std::filesystem::remove_all(f.dir);
    return 0;
}
