// The level compiler's text format: syntax, typed values and file:line errors.

#include <gtest/gtest.h>

#include "SourceCompilers.h"
#include "SourceReader.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Runs f and returns the message of the CompileError it throws, or "" when it returns normally.
// Any other exception is not caught here and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CompileError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(LevelCompilerSource, ParsesEntriesBlocksQuotesAndComments) {
    const SourceFile f = parseSource("a.track",
                                     "# heading\n"
                                     "size 0 0 100.5 -3   # trailing comment\n"
                                     "node image {\n"
                                     "  text \"Go\\nNow \\\"x\\\"\" 'word\n"
                                     "  inner {\n"
                                     "  }\n"
                                     "}\n");
    ASSERT_EQ(f.root.children.size(), 2u);
    const SourceEntry& size = f.root.children[0];
    EXPECT_EQ(size.key, "size");
    EXPECT_EQ(size.line, 2);
    EXPECT_DOUBLE_EQ(size.number(2), 100.5);
    EXPECT_EQ(size.integer(3), -3);
    const SourceEntry& node = f.root.children[1];
    EXPECT_TRUE(node.hasBlock);
    ASSERT_EQ(node.children.size(), 2u);
    // In quoted text an escaped quote becomes a plain quote, while backslash-n stays as two
    // characters. An unquoted word may begin with an apostrophe and keeps it.
    EXPECT_EQ(node.children[0].text(0), "Go\\nNow \"x\"");  // backslash-n kept as written
    EXPECT_TRUE(node.children[0].args[0].quoted);
    EXPECT_EQ(node.children[0].text(1), "'word");
    EXPECT_TRUE(node.children[1].hasBlock);
    EXPECT_EQ(node.children[1].line, 5);
}

TEST(LevelCompilerSource, SyntaxErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each expected text has the form "file:line: message" and is matched as a prefix, so the
    // error may go on after it.
    const Case cases[] = {
        {"a 1\nb \"open\n", "t.src:2: unterminated quoted text"},
        {"a {\n b 1\n", "t.src:1: block of \"a\" is never closed"},
        {"a 1\n}\n", "t.src:2: \"}\" without an open block"},
        {"a { b\n}\n", "t.src:1: a brace must end the line"},
        {"\"key\" 1\n", "t.src:1: a line starts with a key"},
        {"a x\"y\n", "t.src:1: quote inside a word"},
    };
    for (const Case& c : cases) {
        const std::string message = errorOf([&] { parseSource("t.src", c.text); });
        EXPECT_EQ(message.rfind(c.expected, 0), 0u) << c.text << " -> " << message;
    }
    // Nesting is bounded.
    std::string deep;
    // One hundred unclosed blocks must report the nesting limit.
    for (int i = 0; i < 100; ++i) deep += "a {\n";
    EXPECT_NE(errorOf([&] { parseSource("t.src", deep); }).find("nested too deep"), std::string::npos);
}

TEST(LevelCompilerSource, TypedValuesAndUnknownKeysFailAtTheirLine) {
    const SourceFile f = parseSource("v.src", "n nan 1e999 12x 7 maybe\nblock {\n  known 1\n  unknwon 2\n}\n");
    const SourceEntry& n = f.root.children[0];
    EXPECT_EQ(errorOf([&] { n.number(0); }), "v.src:1: \"nan\" is not a number");
    EXPECT_EQ(errorOf([&] { n.number(1); }), "v.src:1: \"1e999\" is not a number");
    EXPECT_EQ(errorOf([&] { n.integer(2); }), "v.src:1: \"12x\" is not a whole number");
    EXPECT_EQ(errorOf([&] { n.integer(3, 0, 5); }), "v.src:1: \"7\" is outside 0 to 5");
    EXPECT_EQ(errorOf([&] { n.boolean(4); }), "v.src:1: \"maybe\" is not yes or no");
    EXPECT_EQ(errorOf([&] { n.text(9); }), "v.src:1: \"n\" is missing value 10");
    const SourceEntry& block = f.root.children[1];
    ASSERT_NE(block.find("known"), nullptr);
    EXPECT_EQ(errorOf([&] { block.finish(); }), "v.src:4: unknown key \"unknwon\" in \"block\"");
    EXPECT_EQ(errorOf([&] { block.require("missing"); }), "v.src:2: \"block\" needs \"missing\"");
}

// An unknown source kind exits with 1 and writes no output file, and running with no arguments
// exits with 2.
TEST(LevelCompilerSource, ProgramRejectsUnknownKindsAndMissingFiles) {
    TempDir dir;
    CommandResult r = runCommand({VM_LEVELCOMPILER, "nosuchkind", dir.file("out"), dir.file("in")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("unknown source kind"), std::string::npos) << r.output;
    EXPECT_FALSE(fileExists(dir.file("out")));
    r = runCommand({VM_LEVELCOMPILER});
    EXPECT_EQ(r.exitCode, 2);
}
