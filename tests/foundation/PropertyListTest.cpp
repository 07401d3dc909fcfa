/*
 * Tests reading and writing property lists in XML and binary, checking results against Python's
 * plistlib (run through runPython) and against libplist, which parse falls back on. One shared
 * fixture exists twice: as Python source that plistlib serialises, and as expectedFixture built
 * with Value, so each round trip compares the two. Further tests cover refusing malformed or
 * NUL-bearing text, the quick XML reader that parse tries before libplist, streaming one named
 * array element by element, the 32-bit range of binary dates, and replacing a file on write. Each
 * file test works in its own TempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PropertyList.h"
#include "PropertyListReaders.h"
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

// Builds the C++ twin of kPythonFixture: Python ints become integers, floats become reals, bools
// become booleans and bytes become data. The datetimes are given as Unix seconds, and
// bytes(range(256)) becomes a 256-byte blob counting up from zero. A change to either side of the
// fixture has to be made in both.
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
    // Unix seconds for the naive Python datetimes, read as UTC; the ValueTest date cases show this
    // count formats as the same clock time.
    v.set("when", Value::Date::fromUnix(1404217845.0));
    v.set("early", Value::Date::fromUnix(631249445.0));
    Value::Data blob(256);
    for (int i = 0; i < 256; ++i) blob[size_t(i)] = uint8_t(i);
    v.set("blob", blob);
    v.set("emptyblob", Value::Data{});
    v.set("emptystring", "");
    return v;
}

// Python writes the fixture in each format to its own file. readFile is given no format, so it
// must tell XML from binary by the content. A failed parse prints the error string; a mismatch
// prints the format and describe() of what was read.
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

// The reverse direction: our XML read by plistlib. Python treats True == 1, so the type asserts
// catch a kind change that the dict comparison alone would pass. On a mismatch the script prints
// each differing key and exits 1, and that text appears in r.output.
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

// Binary output comes from toBinary, which yields no bytes on failure, and is written out raw;
// plistlib.load detects the format itself.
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
    // Each input must give no value and a non-empty error: empty text, prose, XML cut off inside a
    // dict, a binary header with three junk bytes (the explicit length 11 keeps them), and a plist
    // root that is never closed.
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
    // For a missing file, the error must name the path.
    EXPECT_FALSE(PropertyList::readFile("/nonexistent/file.plist", &error));
    EXPECT_NE(error.find("/nonexistent/file.plist"), std::string::npos);
}

TEST(PropertyList, RefusesTextWithANulCharacter) {
    // libplist stops the process on a NUL in a dictionary key; such lists are
    // refused, in either format, as a string value with a NUL is.
    TempDir dir;
    // The lengths are passed explicitly because building from a bare C string would stop at the
    // embedded NUL; 60 and 35 are the full lengths of these literals.
    const std::string xmlKey("<plist><dict><key>a\0b</key><string>v</string></dict></plist>", 60);
    const std::string xmlString("<plist><string>a\0b</string></plist>", 35);
    for (const auto& text : {xmlKey, xmlString}) {
        std::string error;
        EXPECT_FALSE(PropertyList::parse(text.data(), text.size(), &error));
        // The XML path gives this exact message. The binary checks below only look for NUL in the
        // error.
        EXPECT_EQ(error, "property list text holds a NUL character");
    }
    // plistlib makes three binary cases: a NUL in a key, in an ASCII string, and in a string with
    // a non-ASCII character, which binary plists store as UTF-16, so both string encodings are
    // covered. The doubled backslash puts a real NUL into each Python literal.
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

// The quick reader takes the plain lists our writer makes and gives up on any
// other form; whatever it takes reads as libplist reads it.
TEST(PropertyList, QuickReaderAgreesWithLibplistOrLeavesTheTextToIt) {
    // Every case is framed by this prolog, doctype and root, so only the body differs between
    // cases.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
    struct Case {
        std::string body;
        bool quick;  // whether the quick reader takes it
    };
    // The first group the quick reader must take: whitespace kept inside strings and keys, an
    // empty key, empty containers, negative zero, long negatives, and reals with exponents or more
    // digits than a double holds. The second group it must refuse: entities, non-ASCII bytes, CR,
    // comments, CDATA, the int64 extremes, leading space, zeros or plus, hex, out-of-range or
    // partial reals, data, dates, duplicate keys, open/close forms of true and string, a key
    // without a value, and two roots.
    const std::vector<Case> cases = {
        {"<dict>\n\t<key>b</key>\n\t<integer>-42</integer>\n\t<key>a</key>\n\t<array>\n\t\t<real>0.35</real>\n"
         "\t\t<real>-1.5e-300</real>\n\t\t<real>3.438</real>\n\t\t<real>1E+2</real>\n\t\t<true/>\n\t\t<false/>\n"
         "\t\t<dict/>\n\t\t<array/>\n\t\t<string></string>\n\t</array>\n</dict>",
         true},
        {"<string>  two words\n\tand a tab  </string>", true},
        {"<dict><key> spaced key </key><string>v</string><key></key><integer>0</integer></dict>", true},
        {"<integer>0</integer>", true},
        {"<integer>-0</integer>", true},
        {"<integer>-999999999999999999</integer>", true},
        {"<real>-0</real>", true},
        {"<real>0.1000000000000000055511151231257827</real>", true},
        // Left to libplist, which reads each of them in its own way.
        {"<string>a &lt; b &amp; c</string>", false},
        {"<string>caf\xc3\xa9</string>", false},
        {"<string>line\r\nbreak</string>", false},
        {"<string>x<!-- note -->y</string>", false},
        {"<!-- note --><string>x</string>", false},
        {"<string><![CDATA[<x>]]></string>", false},
        {"<integer>9223372036854775807</integer>", false},
        {"<integer>-9223372036854775808</integer>", false},
        {"<integer> 7</integer>", false},
        {"<integer>055</integer>", false},
        {"<integer>-010</integer>", false},
        {"<integer>+7</integer>", false},
        {"<integer>0x10</integer>", false},
        {"<real>1e999</real>", false},
        {"<real>.5</real>", false},
        {"<real>inf</real>", false},
        {"<data>AAEC</data>", false},
        {"<date>2014-07-01T12:30:45Z</date>", false},
        {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>", false},
        {"<true></true>", false},
        {"<string/>", false},
        {"<dict><key>a</key></dict>", false},
        {"<integer>1</integer><integer>2</integer>", false},
    };
    for (const Case& c : cases) {
        const std::string text = head + c.body + "\n</plist>\n";
        std::string quickError, plainError;
        // Three readers run on the same text: parsePlainXML alone, parse (quick reader, then
        // libplist), and libplist alone. parse must accept exactly what libplist accepts, give the
        // same value and leave the same error text, so a refusal by the quick reader never shows
        // through. Where the quick reader accepts, its value must match libplist's too.
        const std::optional<Value> quick = PropertyList::parsePlainXML(text.data(), text.size());
        const std::optional<Value> viaParse = PropertyList::parse(text.data(), text.size(), &quickError);
        const std::optional<Value> plain = PropertyList::parseWithLibplist(text.data(), text.size(), &plainError);
        EXPECT_EQ(bool(quick), c.quick) << c.body;
        EXPECT_EQ(bool(viaParse), bool(plain)) << c.body;
        if (plain && viaParse) EXPECT_EQ(*viaParse, *plain) << c.body << "\n" << plain->describe();
        if (quick && plain) EXPECT_EQ(*quick, *plain) << c.body;
        EXPECT_EQ(quickError, plainError) << c.body;
    }
    // The document frame: without prolog or doctype, cut short, markup in
    // the declaration, anything after the list, or a doctype declaring its
    // own entities.
    for (const std::string& text :
         {std::string("<plist><integer>1</integer></plist>"), std::string("  <plist version=\"1.0\"><true/></plist>  "),
          head + "<true/></plist><x/>", std::string("<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>a</string></plist>"),
          std::string("<plistx><true/></plistx>"), std::string("<?xml version=\"1.0\" eGG"),
          std::string("<?xml version=\"1.0\"\n"), std::string("<plist"),
          std::string("<?xml version=\"1.0\">\n<plist><true/></plist>\n\"?>\n<plist><false/></plist>")}) {
        // For these frames, parse and libplist only have to agree on acceptance and value: no
        // prolog, surrounding spaces, markup after the root, an internal entity subset, a wrong
        // root name, declarations cut short, and a declaration whose closing ?> comes after a
        // plist.
        const std::optional<Value> viaParse = PropertyList::parse(text.data(), text.size());
        const std::optional<Value> plain = PropertyList::parseWithLibplist(text.data(), text.size());
        EXPECT_EQ(bool(viaParse), bool(plain)) << text;
        if (viaParse && plain) EXPECT_EQ(*viaParse, *plain) << text;
    }
    // A bare root with no prolog still goes through the quick reader.
    EXPECT_TRUE(PropertyList::parsePlainXML("<plist><integer>1</integer></plist>", 35));
    // The length covers the whole text, trailing <x/> included, so markup after the closing root
    // makes the quick reader refuse.
    EXPECT_FALSE(PropertyList::parsePlainXML((head + "<true/></plist><x/>").c_str(), head.size() + 19));
}

// What our writer makes, the quick reader reads back whole and as libplist
// does: every type it writes but data and dates, nested and at the edges.
TEST(PropertyList, QuickReaderReadsWhatWeWrite) {
    // Keeps only what the quick reader takes. Dates, data, strings needing escapes or holding
    // non-ASCII, and the int64 extremes are removed, since the case table shows those are left to
    // libplist.
    Value v = expectedFixture();
    v.erase("when");
    v.erase("early");
    v.erase("blob");
    v.erase("emptyblob");
    v.erase("escapes");
    v.erase("unicode");
    v.erase("min64");
    v.erase("max64");
    // Reals that need many digits, a huge and a tiny magnitude, and zero, so the digits the writer
    // emits must read back to the identical double.
    v.set("reals", Value::array({0.1, 1e300, -2.5e-8, 123456789.125, 1.0 / 3.0, 0.0}));
    Value deep = Value::array({Value(7)});
    // Wraps 100 times; each level is an array of the previous level plus a dictionary keyed k0 to
    // k99. The result nests over a hundred arrays deep.
    for (int i = 0; i < 100; ++i) deep = Value::array({deep, Value::dictionary({{"k" + std::to_string(i), i}})});
    v.set("deep", deep);
    const std::string xml = PropertyList::toXML(v);
    const std::optional<Value> quick = PropertyList::parsePlainXML(xml.data(), xml.size());
    ASSERT_TRUE(quick);
    EXPECT_EQ(*quick, v);
    // On this text the quick reader's result must also equal libplist's.
    EXPECT_EQ(*quick, *PropertyList::parseWithLibplist(xml.data(), xml.size()));
}

// A StreamedArray names an array and gives a sink for each element plus a restart hook. Only the
// top-level array of that name is handed out, and the returned document holds it empty.
TEST(PropertyList, AStreamedArrayIsHandedOutElementByElementByEitherReader) {
    Value root = Value::dictionary();
    root.set("Keys", Value::array({1, 2}));
    root.set("nodes", Value::array({Value::dictionary({{"n", 0}}), Value::dictionary({{"nodes", Value::array({9})}}),
                                    Value::dictionary({{"n", 22}})}));
    root.set("zeta", "after");
    const Value nodes = root["nodes"];
    struct Seen {
        std::vector<Value> elements;
        int restarts = 0;
    };
    const auto read = [](const std::string& text, Seen& seen) {
        // The restart hook clears what was already handed out, because after a restart the
        // elements are handed out again from the first.
        PropertyList::StreamedArray streamed{
            "nodes", [&](Value&& v) { seen.elements.push_back(std::move(v)); },
            [&] {
                ++seen.restarts;
                seen.elements.clear();
            }};
        return PropertyList::parse(text.data(), text.size(), nullptr, streamed);
    };
    // The expected document is the original with the streamed array emptied.
    Value rest = root;
    rest.set("nodes", Value::array());

    // As we write it: the quick reader hands each element out as it reads
    // it; an array of the same name deeper down stays where it is.
    Seen seen;
    const std::string xml = PropertyList::toXML(root);
    std::optional<Value> got = read(xml, seen);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, rest);
    // The elements arrive in order; the second still holds its own nodes array.
    EXPECT_EQ(Value(seen.elements), nodes);
    EXPECT_EQ(seen.restarts, 0);

    // A comment after the second element: the quick reader has handed out
    // two when it gives up, and libplist's reading starts the list over.
    std::string commented = xml;
    const size_t third = commented.find("<integer>22</integer>");
    ASSERT_NE(third, std::string::npos);
    // rfind walks back from the third element's integer to its opening <dict>, so the comment
    // lands between the second and third elements.
    commented.insert(commented.rfind("<dict>", third), "<!-- here -->");
    Seen again;
    got = read(commented, again);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, rest);
    EXPECT_EQ(Value(again.elements), nodes);
    // One restart: the quick reader handed out two elements, then libplist handed out all three
    // again after the clear.
    EXPECT_EQ(again.restarts, 1);

    // Binary: libplist alone, no restart.
    Seen binary;
    const std::optional<Bytes> bytes = PropertyList::toBinary(root);
    ASSERT_TRUE(bytes);
    // Binary text goes straight to libplist, so each element arrives once and there is no restart.
    got = read(std::string(bytes->begin(), bytes->end()), binary);
    ASSERT_TRUE(got);
    EXPECT_EQ(Value(binary.elements), nodes);
    EXPECT_EQ(binary.restarts, 0);

    // Cut short: the quick reader has handed out all three, libplist
    // refuses the text, and the document is refused.
    Seen cut;
    // The text stops before the zeta key, so no closing tags follow. After the restart libplist
    // refuses it and hands out nothing, which leaves the list empty.
    EXPECT_FALSE(read(xml.substr(0, xml.find("<key>zeta")), cut));
    EXPECT_EQ(cut.restarts, 1);
    EXPECT_TRUE(cut.elements.empty());
}

// Values just past the signed 32-bit range on either side are refused in binary but are still
// written and read as XML. The lowest 32-bit value itself is accepted.
TEST(PropertyList, BinaryRefusesDatesBeyondItsRange) {
    // Binary dates hold whole seconds in 32 bits (about 1932 to 2068).
    for (double seconds : {-2147483649.5, 2147483648.0}) {
        Value v = Value::dictionary({{"when", Value(Value::Date{seconds})}});
        EXPECT_FALSE(PropertyList::toBinary(v)) << seconds;
        const std::string xml = PropertyList::toXML(v);
        EXPECT_TRUE(PropertyList::parse(xml.data(), xml.size())) << seconds;
    }
    EXPECT_TRUE(PropertyList::toBinary(Value::array({Value(Value::Date{-2147483648.0})})));
}

// Two writes to the same path must leave the second content and exactly one directory entry, so no
// temporary file is left beside it. A write into a directory that does not exist fails with an
// error.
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
