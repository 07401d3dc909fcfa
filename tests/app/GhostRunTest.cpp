// Ghosts across processes: one ride recorded by the race's recorder and
// saved, played onto a ghost bike in another process tick by tick; a race
// to the summary saves the track's last and best ghost files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileIO.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// One line of a poses file: the tick and 3 x (x, y, rotation, scale x, y).
struct PoseLine {
    int tick = 0;
    std::vector<double> values;
};

std::vector<PoseLine> readPoses(const std::string& path) {
    std::vector<PoseLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        PoseLine line;
        fields >> line.tick;
        double v;
        while (fields >> v) line.values.push_back(v);
        lines.push_back(line);
    }
    return lines;
}

std::string pythonHeaderAndConfiguration(const std::string& file) {
    CommandResult r = runPython(
        "import gzip,struct,plistlib,sys\n"
        "d=gzip.open(sys.argv[1]).read()\n"
        "v,co,L,ro,R=struct.unpack('<5i',d[:20])\n"
        "print(v,co,ro-L,R,len(d)-20-L,plistlib.loads(d[20:20+L]))\n",
        {file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

#ifdef VM_GHOSTRUN
TEST(GhostRun, RecordedRideReplaysInAnotherProcess) {
    TempDir dir;
    writeText(dir.file("keys.txt"), "90 down Up\n");
    CommandResult rec = runCommand({VM_GHOSTRUN, "record", "testBridge", "Dirt Bike", VM_TEST_BUNDLE, dir.path(), "700",
                                    dir.file("keys.txt"), dir.file("recorded.txt")});
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    ASSERT_TRUE(fileExists(dir.file("testBridge_ghost.bin"))) << rec.output;
    const std::vector<PoseLine> recorded = readPoses(dir.file("recorded.txt"));
    ASSERT_GT(recorded.size(), 200u);
    // The tick where the bike's frame is over the middle of the span.
    int shotTick = -1;
    for (const PoseLine& l : recorded)
        if (shotTick < 0 && l.values.size() == 15 && l.values[0] > 820) shotTick = l.tick;
    ASSERT_GT(shotTick, 0) << "the bike reached the span";

    // The second process has a ghost bike play the file (its own bike hidden).
    const std::string shot = dir.file("ghost.png");
    // Run from this test program, the playing process's leak check at exit
    // trips over a stale dynamic-TLS block of the GL driver's threads (the
    // checker's own "Tracer caught signal 11", not a leak), so that one
    // process runs without it; the recording process keeps it.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (savedAsan.empty() ? "" : savedAsan + ":") .append("detect_leaks=0").c_str(), 1);
    CommandResult play = runCommand({VM_GHOSTRUN, "play", "testBridge", "Dirt Bike", VM_TEST_BUNDLE, dir.path(), "700",
                                     dir.file("keys.txt"), dir.file("played.txt"), std::to_string(shotTick), shot});
    if (asan)
        setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(play.exitCode, 0) << play.output;
    const std::vector<PoseLine> played = readPoses(dir.file("played.txt"));
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(played[i].tick, recorded[i].tick);
        ASSERT_EQ(played[i].values.size(), 15u);
        ASSERT_EQ(recorded[i].values.size(), 15u);
        for (size_t v = 0; v < 15; ++v) ASSERT_NEAR(played[i].values[v], recorded[i].values[v], 0.001) << "value " << v;
    }
    EXPECT_TRUE(fileExists(shot));
    if (const char* keep = getenv("VM_KEEP_GHOST_SHOT")) {
        std::optional<Bytes> png = readFileBytes(shot);
        if (png) writeBytes(keep, *png);
    }
}
#endif

TEST(GhostRun, RaceToTheSummarySavesLastAndBestGhosts) {
    TempDir dir;
    writeText(dir.file("script.txt"), "90 key-down Up\n");
    CommandResult r = runCommand({VM_PROGRAM, "--fixed-step", "--seed", "1", "--level", "testBridge", "--bike", "Dirt Bike",
                                  "--input", dir.file("script.txt"), "--frames", "1000", "--bundle", VM_TEST_BUNDLE,
                                  "--documents", dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_NE(r.output.find("race: summary after"), std::string::npos) << r.output;
    // The race neither records nor plays: header and configuration only.
    const std::string expected = "1 20 20 0 0 {'Bike': 'Dirt Bike'}\n";
    for (const char* name : {"testBridge_ghost.bin", "testBridge_best_ghost.bin"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fileExists(dir.file(name))) << r.output;
        EXPECT_EQ(pythonHeaderAndConfiguration(dir.file(name)), expected);
    }
    EXPECT_NE(r.output.find("saving ghost '" + dir.file("testBridge_best_ghost.bin") + "'"), std::string::npos);
}

}  // namespace
