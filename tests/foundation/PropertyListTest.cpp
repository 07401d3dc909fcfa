#include <gtest/gtest.h>

#include <filesystem>

#include "PropertyList.h"
#include "TestSupport.h"

namespace {

// The fixture plistlib writes and checks: every value type, nested.
const char* kPythonFixture = R"PY(
import datetime, plistlib, sys
value = {
    "nested": {"inner": [1, 2, {"deep": "value"}], "empty": {}, "list": []},
    "unicode": "caf\u00e9 \u00fcber \u65e5\u672c \U0001F3CD",
    "escapes": "a < b & c > d",
    "negative": -42,
    "min64": -2**63,
    "max64": 2**63 - 1,
    "big": 2**40 + 7,
    "zero": 0,
    "real": 3.141592653589793,
    "tiny": -1.5e-300,
    "yes": True,
    "no": False,
    "when": datetime.datetime(2014, 7, 1, 12, 30, 45),
    "early": datetime.datetime(1990, 1, 2, 3, 4, 5),
    "blob": bytes(range(256)),
    "emptyblob": b"",
    "emptystring": "",
}
)PY";

Value expectedFixture() {
    Value v;
    v.set("nested", Value::dictionary({{"inner", Value::array({1, 2, Value::dictionary({{"deep", "value"}})})},
                                       {"empty", Value::dictionary()},
                                       {"list", Value::array()}}));
    v.set("unicode", "caf\u00e9 \u00fcber \u65e5\u672c \U0001F3CD");
    v.set("escapes", "a < b & c > d");
    v.set("negative", -42);
    v.set("min64", INT64_MIN);
    v.set("max64", INT64_MAX);
    v.set("big", (int64_t(1) << 40) + 7);
    v.set("zero", 0);
    v.set("real", 3.141592653589793);
    v.set("tiny", -1.5e-300);
    v.set("yes", true);
    v.set("no", false);
    v.set("when", Value::Date::fromUnix(1404217845.0));
    v.set("early", Value::Date::fromUnix(631249445.0));
    Value::Data blob(256);
    for (int i = 0; i < 256; ++i) blob[size_t(i)] = uint8_t(i);
    v.set("blob", blob);
    v.set("emptyblob", Value::Data{});
    v.set("emptystring", "");
    return v;
}

TEST(PropertyList, ReadsWhatPlistlibWritesInBothFormats) {
    TempDir dir;
    for (const char* fmt : {"FMT_XML", "FMT_BINARY"}) {
        std::string path = dir.file(std::string("fixture-") + fmt + ".plist");
        auto r = runPython(std::string(kPythonFixture) +
                               "open(sys.argv[1], 'wb').write(plistlib.dumps(value, fmt=plistlib." + fmt + "))",
                           {path});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string error;
        auto v = PropertyList::readFile(path, &error);
        ASSERT_TRUE(v) << error;
        EXPECT_EQ(*v, expectedFixture()) << fmt << "\n" << v->describe();
    }
}

TEST(PropertyList, XMLWeWriteReadsBackInPlistlibUnchanged) {
    TempDir dir;
    std::string path = dir.file("ours.plist");
    ASSERT_TRUE(PropertyList::writeXMLFile(path, expectedFixture()));
    auto r = runPython(std::string(kPythonFixture) +
                           "got = plistlib.load(open(sys.argv[1], 'rb'))\n"
                           "assert type(got['max64']) is int and type(got['real']) is float\n"
                           "assert type(got['yes']) is bool and type(got['blob']) is bytes\n"
                           "if got != value:\n"
                           "    for k in value:\n"
                           "        if got.get(k) != value[k]: print('differs', k, repr(got.get(k)))\n"
                           "    sys.exit(1)\n",
                       {path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // And it reads back into the same value here.
    auto v = PropertyList::readFile(path);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, expectedFixture());
}

TEST(PropertyList, BinaryWeWriteReadsBackInPlistlib) {
    TempDir dir;
    std::string path = dir.file("ours.bplist");
    auto bin = PropertyList::toBinary(expectedFixture());
    ASSERT_TRUE(bin);
    writeBytes(path, *bin);
    auto r = runPython(std::string(kPythonFixture) +
                           "got = plistlib.load(open(sys.argv[1], 'rb'))\n"
                           "if got != value:\n"
                           "    for k in value:\n"
                           "        if got.get(k) != value[k]: print('differs', k, repr(got.get(k)))\n"
                           "    sys.exit(1)\n",
                       {path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(PropertyList, RejectsWhatIsNotAPlist) {
    const std::vector<std::string> bad = {
        "", "hello world", "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
        std::string("bplist00\x01\x02\x03", 11), "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>",
    };
    for (const auto& text : bad) {
        std::string error;
        auto v = PropertyList::parse(text.data(), text.size(), &error);
        EXPECT_FALSE(v) << "accepted: " << text;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(PropertyList::readFile("/nonexistent/file.plist", &error));
    EXPECT_NE(error.find("/nonexistent/file.plist"), std::string::npos);
}

TEST(PropertyList, RefusesTextWithANulCharacter) {
    // libplist stops the process on a NUL in a dictionary key; such lists are
    // refused, in either format, as a string value with a NUL is.
    TempDir dir;
    const std::string xmlKey("<plist><dict><key>a\0b</key><string>v</string></dict></plist>", 60);
    const std::string xmlString("<plist><string>a\0b</string></plist>", 35);
    for (const auto& text : {xmlKey, xmlString}) {
        std::string error;
        EXPECT_FALSE(PropertyList::parse(text.data(), text.size(), &error));
        EXPECT_EQ(error, "property list text holds a NUL character");
    }
    auto r = runPython("import plistlib, sys\n"
                       "open(sys.argv[1], 'wb').write(plistlib.dumps({'a\\0b': 1}, fmt=plistlib.FMT_BINARY))\n"
                       "open(sys.argv[2], 'wb').write(plistlib.dumps({'k': 'x\\0y'}, fmt=plistlib.FMT_BINARY))\n"
                       "open(sys.argv[3], 'wb').write(plistlib.dumps({'k': 'x\\0\\u00e9'}, fmt=plistlib.FMT_BINARY))\n",
                       {dir.file("key"), dir.file("ascii"), dir.file("utf16")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : {"key", "ascii", "utf16"}) {
        std::string error;
        EXPECT_FALSE(PropertyList::readFile(dir.file(name), &error)) << name;
        EXPECT_NE(error.find("NUL"), std::string::npos) << name << ": " << error;
    }
}

TEST(PropertyList, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    std::string path = dir.file("gamedata.plist");
    ASSERT_TRUE(PropertyList::writeXMLFile(path, Value::dictionary({{"a", 1}})));
    ASSERT_TRUE(PropertyList::writeXMLFile(path, Value::dictionary({{"b", 2}})));
    auto v = PropertyList::readFile(path);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Value::dictionary({{"b", 2}}));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++files; }
    EXPECT_EQ(files, 1u);
    std::string error;
    EXPECT_FALSE(PropertyList::writeXMLFile(dir.file("missing/dir/x.plist"), Value(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
