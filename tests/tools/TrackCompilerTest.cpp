// The track compiler: what the game reads from its levels (checked from
// python), reproducible output, and bad sources failing at their line.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Passed with --bundle, the cases check frame and font names against it, and fail with "no frame"
// or "no font" when one is missing.
const std::string kBundle = VM_TEST_BUNDLE;

// Writes the source to t.track in dir and compiles it with the "track" command into t.landscape,
// returning the exit code and the output.
CommandResult compile(const TempDir& dir, const std::string& source, bool withBundle = true) {
    writeText(dir.file("t.track"), source);
    std::vector<std::string> argv{VM_LEVELCOMPILER};
    if (withBundle) argv.insert(argv.end(), {"--bundle", kBundle});
    argv.insert(argv.end(), {"track", dir.file("t.landscape"), dir.file("t.track")});
    return runCommand(argv);
}

const char* kGood = R"(level {
    rect 0 0 1000 500
}
terrain ground {
    fill earth.png
    strip 0 grass.png 16 4
    point 0 100 strips 0
    point 500 120 smooth strips 0
    point 1000 100
    point 1000 -100
    point 0 -100
}
image box {
    frame missingImage.png
    position 300.5 150
    size 32 32
    physics
    dynamic
    keys {
        manualCreate yes
        zOrder 4
    }
}
text t {
    font Arial20.fnt
    text "A\nB"
    position 10 20
}
)";

}  // namespace

TEST(TrackCompiler, PythonReadsEveryCompiledLevel) {
    // XOR with the level key, gunzip, plistlib: integer pixels (twice the
    // points), scale and anchor on every image, closed outlines, typed Keys.
    const char* script = R"(
import glob, gzip, plistlib, sys
key = b"Vm7#kQ2!pLx9R"
count = 0
for path in sorted(glob.glob(sys.argv[1] + "/*.landscape")):
    raw = open(path, "rb").read()
    plain = bytes(b ^ key[i % len(key)] for i, b in enumerate(raw))
    root = plistlib.loads(gzip.decompress(plain))
    assert isinstance(root["levelSize.width"], int), path
    for node in root["nodes"]:
        for k, v in node.items():
            if k.startswith(("position.", "size.", "margin.")):
                assert isinstance(v, int), (path, k, v)
        if node["Type"] == "LandscapeNodeImage":
            for k in ("scale.x", "scale.y", "anchorPoint.x", "anchorPoint.y"):
                assert k in node, (path, k)
        if node["Type"] == "LandscapeNodeBezierCurve":
            pts = node["Points"]
            assert all(isinstance(p[k], int) for p in pts for k in p), path
            first, last = pts[0], pts[-1]
            assert (first["mainPoint.x"], first["mainPoint.y"]) == (last["mainPoint.x"], last["mainPoint.y"]), path
            assert node["zOrder"] == -3
        for d in node["Keys"]:
            for k, v in d.items():
                assert isinstance(v, (bool, int, float, str)), (path, k)
    count += 1
print(count)
)";
    CommandResult r = runPython(script, {kBundle});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // One level for every track source of the game and of the tests.
    size_t sources = 0;
    // Counts the .track sources of the game and the tests; the number of levels the script read
    // must be the same.
    for (const std::string& dir : {std::string(VM_CONTENT_DIR) + "/tracks", std::string(VM_TEST_CONTENT) + "/tracks"})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".track") ++sources;
    EXPECT_EQ(r.output, std::to_string(sources) + "\n");

    TempDir dir;
    ASSERT_EQ(compile(dir, kGood).exitCode, 0);
    const char* check = R"(
import gzip, plistlib, sys
key = b"Vm7#kQ2!pLx9R"
raw = open(sys.argv[1], "rb").read()
root = plistlib.loads(gzip.decompress(bytes(b ^ key[i % len(key)] for i, b in enumerate(raw))))
ground, box, text = root["nodes"]
p = ground["Points"]
print(p[1]["mainPoint.x"], p[1]["mainPoint.y"], p[-1]["mainPoint.x"], ground["frame0.textureHeight"],
      ground["frame0.offsetUp"], box["position.x"], box["Keys"][0]["manualCreate"], box["Keys"][0]["zOrder"],
      text["text"], root["levelSize.width"])
)";
    r = runPython(check, {dir.file("t.landscape")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Points become pixels at twice their value: 500,120 gives 1000,240, the strip height 16 gives
    // 32, 300.5 gives 601 and a width of 1000 gives 2000. The last point repeats the first at x 0.
    // The text keeps backslash-n as two characters.
    EXPECT_EQ(r.output, "1000 240 0 32 4 601 True 4 A\\nB 2000\n");
}

TEST(TrackCompiler, RebuildsAreByteIdentical) {
    TempDir dir;
    ASSERT_EQ(compile(dir, kGood).exitCode, 0);
    const Bytes first = *readFileBytes(dir.file("t.landscape"));
    ASSERT_EQ(compile(dir, kGood).exitCode, 0);
    EXPECT_EQ(*readFileBytes(dir.file("t.landscape")), first);
    TempDir other;
    ASSERT_EQ(runCommand({VM_LEVELCOMPILER, "--bundle", kBundle, "track", other.file("devLarge.landscape"),
                          std::string(VM_TEST_CONTENT) + "/tracks/devLarge.track"})
                  .exitCode,
              0);
    // Compiling devLarge again must match the copy in the test bundle byte for byte.
    EXPECT_EQ(*readFileBytes(other.file("devLarge.landscape")), *readFileBytes(kBundle + "/devLarge.landscape"));
}

// --each compiles every source on its own into the folder, as single runs
// do, and stops at the first that fails, naming its line.
TEST(TrackCompiler, EachSourceOfABatchCompilesAloneAndTheFirstBadOneStopsIt) {
    TempDir dir, single;
    std::string bad = kGood;
    bad.replace(bad.find("zOrder 4"), 8, "zOrder four");
    writeText(dir.file("a.track"), kGood);
    writeText(dir.file("b.track"), std::string(kGood).replace(std::string(kGood).find("zOrder 4"), 8, "zOrder 5"));
    writeText(dir.file("c.track"), bad);
    writeText(dir.file("d.track"), kGood);
    CommandResult r = runCommand({VM_LEVELCOMPILER, "--bundle", kBundle, "--each", "track", dir.path(), ".landscape",
                                  dir.file("a.track"), dir.file("b.track"), dir.file("c.track"), dir.file("d.track")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("c.track:21: \"four\" is not a whole number"), std::string::npos) << r.output;
    EXPECT_FALSE(fileExists(dir.file("c.landscape")));
    // a and b were already written when c failed, but d must not be built.
    EXPECT_FALSE(fileExists(dir.file("d.landscape"))) << "nothing after the failed source";
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        const std::string source = dir.file(std::string(name) + ".track");
        ASSERT_EQ(runCommand({VM_LEVELCOMPILER, "--bundle", kBundle, "track", single.file("t.landscape"), source}).exitCode, 0);
        // Each batch output must equal a single compile of the same source, so the batch carries
        // nothing from one source to the next.
        EXPECT_EQ(readFileBytes(dir.file(std::string(name) + ".landscape")), readFileBytes(single.file("t.landscape")));
    }
    // a and b must differ, so the equality checks above can't pass just because every output is
    // the same.
    EXPECT_NE(readFileBytes(dir.file("a.landscape")), readFileBytes(dir.file("b.landscape")));
    // Exit code 2 marks a usage error, apart from 1 for a source that fails.
    EXPECT_EQ(runCommand({VM_LEVELCOMPILER, "--each", "track", dir.path(), ".landscape"}).exitCode, 2)
        << "a batch without sources is a usage error";
}

TEST(TrackCompiler, BadSourcesFailAtTheirLine) {
    struct Case {
        std::string from, to, expected;
    };
    const Case cases[] = {
        {"    size 32 32\n", "    size 32 32\n    colour red\n", "t.track:17: unknown key \"colour\""},
        {"image box {\n", "image box {\n    class NoSuchClass\n", "t.track:14: unknown class \"NoSuchClass\""},
        {"        zOrder 4\n", "        zOrder 4\n        layer 3\n", "t.track:22: unknown key \"layer\""},
        {"        zOrder 4\n", "        zOrder four\n", "t.track:21: \"four\" is not a whole number"},
        {"    point 1000 -100\n", "    point 1000 -100\n    point 500 300\n",
         "t.track:12: the outline crosses itself"},
        {"    point 1000 -100\n    point 0 -100\n", "    point 0 -100\n    point 1000 -100\n",
         "the outline crosses itself"},
        {"    point 0 100 strips 0\n    point 500 120 smooth strips 0\n    point 1000 100\n    point 1000 -100\n    point 0 -100\n",
         "    point 0 100\n    point 0 -100\n    point 1000 -100\n    point 1000 100\n",
         "t.track:4: a closed outline must run clockwise"},
        {"missingImage.png", "noSuchFrame.png", "t.track:14: no frame \"noSuchFrame.png\""},
        {"Arial20.fnt", "NoFont.fnt", "t.track:25: no font \"NoFont.fnt\""},
        {"strip 0 grass.png 16 4", "strip 0 grass.png 16 4 extra", "t.track:6: \"strip\" takes 4 values"},
    };
    // Each case replaces the first match of from in kGood with to. The compile must exit 1, report
    // the file and line, and leave no t.landscape.
    for (const Case& c : cases) {
        std::string source = kGood;
        const size_t at = source.find(c.from);
        // Without a match the case would compile kGood unchanged and test nothing.
        ASSERT_NE(at, std::string::npos) << c.from;
        source.replace(at, c.from.size(), c.to);
        TempDir dir;
        CommandResult r = compile(dir, source);
        EXPECT_EQ(r.exitCode, 1) << c.expected;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.expected << "\n" << r.output;
        EXPECT_FALSE(fileExists(dir.file("t.landscape")));
    }
}
