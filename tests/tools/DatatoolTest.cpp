/*
 * Runs the datatool program as a child process and checks it against a Python reference built on
 * plistlib, gzip and a repeating-key XOR. Every Python script starts with kPythonValue, so both
 * sides share the same value and the same pack, unpack and xor helpers. Each entry of
 * kDataFileTypes supplies the name, key and compression flag that the scripts read from their
 * arguments. The other tests cover the xml, binary and print commands and the help text, and
 * require every failure to be one line that starts with "datatool: " and comes with a non-zero
 * exit.
 */
#include <gtest/gtest.h>

#include "GameEngineDataKeys.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Taking the arguments by value lets the program path go in front as the first element without
// touching the caller's list.
CommandResult datatool(std::vector<std::string> args) {
    args.insert(args.begin(), VM_DATATOOL);
    return runCommand(args);
}

// A level-like value written by plistlib, with the python value that made it.
const char* kPythonValue = R"PY(
import datetime, gzip, plistlib, sys
value = {
    "Nodes": [{"Class": "GameEngineLandscapeSprite", "Keys": {"x": i * 20, "y": -i, "rot": i * 1.5},
               "Points": ["{0,0}", "{%d,-3}" % i], "Flip": i % 2 == 0} for i in range(40)],
    "Name": "Track \u00e9 1",
    "When": datetime.datetime(2014, 7, 1, 12, 30, 45),
    "Blob": bytes(range(40)),
}

def xor(data, key):
    stream = (key * (len(data) // len(key) + 1))[:len(data)]
    return bytes(a ^ b for a, b in zip(data, stream))

# A data file: the XML plist, gzip-compressed where the type is, then scrambled.
def pack(value, key, compressed):
    data = plistlib.dumps(value)
    if compressed:
        data = gzip.compress(data)
    return xor(data, key)

def unpack(data, key, compressed):
    data = xor(data, key)
    if compressed:
        data = gzip.decompress(data)
    return plistlib.loads(data)
)PY";

// Gives the three leading script arguments in the order the scripts unpack them. The flag is "1"
// or "0" because the scripts test compressed == '1'.
std::vector<std::string> typeArgs(const DataFileTypeInfo& info) {
    return {std::string(info.name), std::string(info.key), info.compressed ? "1" : "0"};
}

// Python packs the value for each type and also writes it as a plain plist, and datatool must
// unpack the packed file to the same value. Parsed values are compared, not bytes, so the two
// writers may lay out their XML differently.
TEST(Datatool, UnpacksWhatPythonPacksForEveryType) {
    TempDir dir;
    for (const auto& info : kDataFileTypes) {
        SCOPED_TRACE(std::string(info.name));
        std::vector<std::string> args = typeArgs(info);
        args.push_back(dir.path());
        // key.encode() turns the key argument into bytes, so xor can combine it with the data byte
        // by byte.
        auto made = runPython(std::string(kPythonValue) +
                                  "name, key, compressed, d = sys.argv[1:]\n"
                                  "open(d + '/py.' + name, 'wb').write(pack(value, key.encode(), compressed == '1'))\n"
                                  "open(d + '/expected.plist', 'wb').write(plistlib.dumps(value))\n",
                              args);
        ASSERT_EQ(made.exitCode, 0) << made.output;

        const std::string out = dir.file(std::string(info.name) + ".plist");
        auto r = datatool({"unpack", std::string(info.name), dir.file("py." + std::string(info.name)), out});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto got = PropertyList::readFile(out);
        auto expected = PropertyList::readFile(dir.file("expected.plist"));
        ASSERT_TRUE(got && expected);
        EXPECT_EQ(*got, *expected);
        // The script builds 40 nodes with range(40), and this count confirms that the compared
        // values carry the whole array.
        EXPECT_EQ((*got)["Nodes"].size(), 40u);
    }
}

// Datatool packs one value from an XML plist and from a binary plist, and Python must unpack each
// result back to that value. The script also undoes the scrambling and compression itself, to
// check that the stored plist is XML in both cases.
TEST(Datatool, PacksWhatPythonUnpacksForEveryTypeFromXMLOrBinary) {
    TempDir dir;
    auto made = runPython(std::string(kPythonValue) +
                              "open(sys.argv[1] + '/in.xml', 'wb').write(plistlib.dumps(value))\n"
                              "open(sys.argv[1] + '/in.bin', 'wb').write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))\n",
                          {dir.path()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    for (const auto& info : kDataFileTypes) {
        for (const char* input : {"in.xml", "in.bin"}) {
            SCOPED_TRACE(std::string(info.name) + " from " + input);
            // The packed file name depends only on the type, so the binary input's run overwrites
            // the XML input's output after it has been checked.
            const std::string packed = dir.file("ours." + std::string(info.name));
            auto r = datatool({"pack", std::string(info.name), dir.file(input), packed});
            ASSERT_EQ(r.exitCode, 0) << r.output;
            std::vector<std::string> args = typeArgs(info);
            args.push_back(packed);
            // A failed assert makes the script exit non-zero, and the EXPECT below reports that
            // together with the script's output.
            auto check = runPython(std::string(kPythonValue) +
                                       "name, key, compressed, path = sys.argv[1:]\n"
                                       "data = open(path, 'rb').read()\n"
                                       "got = unpack(data, key.encode(), compressed == '1')\n"
                                       "assert got == value, got\n"
                                       // The plist inside is XML, whatever the input was.
                                       "inner = xor(data, key.encode())\n"
                                       "inner = gzip.decompress(inner) if compressed == '1' else inner\n"
                                       "assert inner.startswith(b'<?xml'), inner[:20]\n",
                                   args);
            EXPECT_EQ(check.exitCode, 0) << check.output;
        }
    }
}

// Converts XML to binary and back, then runs print and --help. The leading bytes of each written
// file show which format the command produced.
TEST(Datatool, ConvertsAndPrintsPlists) {
    TempDir dir;
    Value value = Value::dictionary({{"Name", "Track"}, {"Nodes", Value::array({1, 2.5, true})}});
    ASSERT_TRUE(PropertyList::writeXMLFile(dir.file("in.plist"), value));

    auto r = datatool({"binary", dir.file("in.plist"), dir.file("b.plist")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto binary = readFileBytes(dir.file("b.plist"));
    ASSERT_TRUE(binary);
    EXPECT_EQ(std::string(binary->begin(), binary->begin() + 8), "bplist00");

    r = datatool({"xml", dir.file("b.plist"), dir.file("x.plist")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto xml = readFileBytes(dir.file("x.plist"));
    ASSERT_TRUE(xml);
    EXPECT_EQ(std::string(xml->begin(), xml->begin() + 5), "<?xml");
    // The XML written from the binary file must parse to the original value, so neither conversion
    // loses anything.
    EXPECT_EQ(PropertyList::readFile(dir.file("x.plist")), value);

    r = datatool({"print", dir.file("b.plist")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // print must write describe() followed by exactly one newline, and adds none when describe()
    // already ends with one.
    EXPECT_EQ(r.output, value.describe() + (value.describe().ends_with('\n') ? "" : "\n"));

    r = datatool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("unpack TYPE IN OUT"), std::string::npos);
}

// Every bad command line or bad input must exit with a code above zero and print exactly one line
// that starts with "datatool: " and contains the expected text.
TEST(Datatool, FailsWithOneClearLineOnBadInput) {
    TempDir dir;
    ASSERT_TRUE(PropertyList::writeXMLFile(dir.file("good.plist"), Value::dictionary({{"a", 1}})));
    ASSERT_EQ(datatool({"pack", "landscape", dir.file("good.plist"), dir.file("good.landscape")}).exitCode, 0);
    auto packed = readFileBytes(dir.file("good.landscape"));
    ASSERT_TRUE(packed);
    // Dropping the last 5 bytes of a valid packed landscape file gives input that the table
    // expects to fail with "cannot inflate".
    writeBytes(dir.file("truncated.landscape"), Bytes(packed->begin(), packed->end() - 5));
    writeBytes(dir.file("empty"), {});
    // The explicit length of 13 keeps the bytes after the embedded zero byte, which the
    // pointer-only constructor would stop at.
    writeText(dir.file("garbage"), std::string("\x1f\x8b\x08\x00garbage\xff\xfe", 13));

    // Each case pairs an argument list with a text that its error line must contain. The cases
    // cover wrong argument counts per command, unknown commands and types, missing, empty, cut and
    // garbage files, a landscape file unpacked as another type, a directory given as input, and an
    // output directory that does not exist.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "missing command"},
        {{"explode"}, "unknown command 'explode'"},
        {{"pack", "level", dir.file("good.plist"), dir.file("o")}, "unknown type 'level'"},
        {{"pack", "landscape", dir.file("good.plist")}, "pack takes TYPE IN OUT"},
        {{"unpack", "model", "a", "b", "c"}, "unpack takes TYPE IN OUT"},
        {{"xml", dir.file("good.plist")}, "xml takes IN OUT"},
        {{"print"}, "print takes IN"},
        {{"unpack", "landscape", dir.file("missing"), dir.file("o")}, "cannot open"},
        {{"unpack", "landscape", dir.file("truncated.landscape"), dir.file("o")}, "cannot inflate"},
        {{"unpack", "character", dir.file("good.landscape"), dir.file("o")}, "cannot inflate"},
        {{"unpack", "model", dir.file("empty"), dir.file("o")}, "empty file"},
        {{"unpack", "model", dir.file("garbage"), dir.file("o")}, "not a valid model file"},
        {{"pack", "model", dir.file("garbage"), dir.file("o")}, "not a property list"},
        {{"pack", "model", dir.file("empty"), dir.file("o")}, "empty property list"},
        {{"binary", dir.file("missing"), dir.file("o")}, "cannot open"},
        {{"print", dir.file("garbage")}, "not a property list"},
        {{"print", dir.path()}, "not a regular file"},
        {{"pack", "model", dir.file("good.plist"), dir.file("no/such/dir/o")}, "cannot create"},
    };
    for (const auto& [args, message] : cases) {
        auto r = datatool(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_GT(r.exitCode, 0) << shown;
        // rfind starting at position 0 can only match at the beginning, so this is a prefix test.
        EXPECT_EQ(r.output.rfind("datatool: ", 0), 0u) << shown << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << shown << r.output;
        // Exactly one newline means one trailing newline and no other, which keeps each error to a
        // single line.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << shown << r.output;
    }
    // No failing case may leave the output file behind, even when its input was read.
    EXPECT_FALSE(fileExists(dir.file("o")));
}

}  // namespace
