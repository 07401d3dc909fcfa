/*
 * Runs the bundle builder as a command on a throwaway content directory that holds a small fonts
 * description and a given unlockDescription.plist, and checks how the builder treats unlock
 * conditions. Small string helpers assemble the plist XML: description wraps entries in the root
 * dict, entry numbers an owner's conditions, and stars and bike make condition bodies. The first
 * test checks that a valid description reaches the bundle with the same parsed content and gets no
 * "-hd" copy. The second walks a table of faulty descriptions, each of which must end with exit
 * code 1 and an error that names the file and carries the expected message.
 */
#include <gtest/gtest.h>

#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Content with the least the builder needs beside the unlock description.
const std::string kFonts = R"(<plist version="1.0"><dict>
    <key>characters</key><array><array><integer>65</integer><integer>65</integer></array></array>
    <key>bitmapFonts</key><array/></dict></plist>)";

// Wraps already-built entries in the plist root dict; entries are plain concatenated key/dict
// pairs.
std::string description(const std::string& entries) {
    return "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}
// Condition keys are the condition's index as text, so entry("Quad", {stars(5), stars(6)}) gives
// slots "0" and "1"; a gap in the slots therefore has to be written by hand, as one failure case
// does.
std::string entry(const std::string& owner, const std::vector<std::string>& conditions) {
    std::string text = "<key>" + owner + "</key><dict>";
    for (size_t i = 0; i < conditions.size(); ++i)
        text += "<key>" + std::to_string(i) + "</key><dict>" + conditions[i] + "</dict>";
    return text + "</dict>";
}
// stars(15) yields a Stars condition whose RequiredStars is the integer 15.
std::string stars(int n) {
    return "<key>Type</key><string>Stars</string><key>RequiredStars</key><integer>" + std::to_string(n) +
           "</integer>";
}
std::string bike(const std::string& name) {
    return "<key>Type</key><string>Bike</string><key>Bike</key><string>" + name + "</string>";
}

// The content directory lives only for this call, while the caller owns out so the written bundle
// can be read after the command returns.
CommandResult build(const std::string& unlocks, TempDir& out) {
    TempDir content;
    writeText(content.file("fonts.plist"), kFonts);
    writeText(content.file("unlockDescription.plist"), unlocks);
    return runCommand({VM_BUNDLEBUILDER, "--no-art", content.path(), out.path()});
}

// The written file and the source are compared as parsed values rather than bytes, so layout and
// whitespace in the output do not matter.
TEST(UnlockDescriptionBuild, CheckedConditionsGoIntoTheBundleAsTheyAre) {
    TempDir out;
    const std::string source = description(
        entry("Average", {stars(15)}) + entry("Experior", {stars(20), bike("Girls Bike")}) +
        entry("Kids", {stars(150), "<key>Type</key><string>Wheelie</string><key>Distance</key><integer>200</integer>",
                       "<key>Type</key><string>Flip</string><key>Rotation</key><integer>-720</integer>"}));
    CommandResult run = build(source, out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::optional<Value> written = PropertyList::readFile(out.file("unlockDescription.plist"));
    std::optional<Value> expected = PropertyList::parse(source.data(), source.size());
    ASSERT_TRUE(written && expected);
    EXPECT_EQ(*written, *expected);
    // The unlock description is written once, with no "-hd" variant beside it.
    EXPECT_FALSE(fileExists(out.file("unlockDescription-hd.plist")));
}

TEST(UnlockDescriptionBuild, ConditionsPlayCannotMeetFailTheBuild) {
    struct Case {
        const char* what;
        std::string entries;
        const char* expected;
    };
    // Each case breaks one rule: a condition type that play cannot meet, a rotation outside the
    // allowed set, a value of the wrong type, zero stars, a key foreign to the type, slot 1 with
    // no slot 0, four slots, a cycle of bike conditions, and a bike that requires itself.
    const Case cases[] = {
        {"a video condition", entry("Quad", {"<key>Type</key><string>WatchVideos</string><key>Count</key><integer>3</integer>"}),
         "\"Quad\" condition 0: type \"WatchVideos\" cannot be met in play"},
        {"a flip of 540", entry("Quad", {"<key>Type</key><string>Flip</string><key>Rotation</key><integer>540</integer>"}),
         "\"Rotation\" must be one of -720, -360, 360, 720"},
        {"a wheelie as text", entry("Quad", {"<key>Type</key><string>Wheelie</string><key>Distance</key><string>50</string>"}),
         "\"Distance\" must be an integer"},
        {"no stars", entry("Quad", {stars(0)}), "\"RequiredStars\" must be a positive 32-bit number"},
        {"a stray key", entry("Quad", {stars(5) + "<key>Bike</key><string>Kids</string>"}),
         "\"Bike\" does not belong to a Stars condition"},
        {"a gap in the slots", "<key>Quad</key><dict><key>1</key><dict>" + stars(5) + "</dict></dict>",
         "\"Quad\" conditions must be numbered"},
        {"four slots", entry("Quad", {stars(1), stars(2), stars(3), stars(4)}), "\"Quad\" has more than three"},
        {"a circle", entry("Experior", {bike("The Flash")}) + entry("The Flash", {stars(3), bike("Old Garry")}) +
                         entry("Old Garry", {bike("Experior")}),
         "lead in a circle: Experior -> The Flash -> Old Garry -> Experior"},
        {"a bike needing itself", entry("Kids", {bike("Kids")}), "lead in a circle: Kids -> Kids"},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case's description, since all cases share the
        // same assertions.
        SCOPED_TRACE(c.what);
        // A fresh output directory per case keeps one case's files from affecting the next.
        TempDir out;
        CommandResult run = build(description(c.entries), out);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        // The error must be prefixed with the file name, besides carrying the case's own message.
        EXPECT_NE(run.output.find("unlockDescription.plist: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
}

}  // namespace
