// `--live-race NAME` matchmakes from the main menu; Escape or a tap on the
// waiting message cancels it for good. The input script's "wait" line holds
// the script's clock until a layer shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../GameEngine/Online/OnlineTestSupport.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(LiveRaceCancel, EscapeOrATapOnTheWaitingMessageStopsMatchmaking) {
    // A port of this test program's own, so that suites run at once on one
    // machine do not meet.
    online_test::LanTestPort port{45000};
    struct Case {
        const char* what;
        const char* lines;
    };
    const Case cases[] = {
        {"Escape", "40 key-down Escape\n41 key-up Escape\n"},
        {"tap", "40 touch-begin 100 100\n41 touch-end 100 100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string script = dir.file("script.txt");
        // The script's frames count from the main menu on.
        writeText(script, std::string("1 wait LrMenu\n") + c.lines + "100 dump " + dir.file("menu.txt") + "\n");
        CommandResult r = runCommand({VM_PROGRAM, "--fixed-step", "--live-race", "Solo", "--input", script, "--frames",
                                      "400", "--bundle", VM_TEST_BUNDLE, "--documents", dir.path()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(count(r.output, "live race: matchmaking"), 1u) << r.output;
        EXPECT_EQ(count(r.output, "live race: cancelled"), 1u) << r.output;
        EXPECT_EQ(count(r.output, "LAN: connected"), 0u);
        // The menu is still there and no match started.
        EXPECT_EQ(count(r.output, "ads: location TrackSelect"), 0u);
    }
}

TEST(LiveRaceCancel, AWaitLineNeedsALayerName) {
    TempDir dir;
    const std::string script = dir.file("script.txt");
    writeText(script, "10 wait\n");
    CommandResult r = runCommand({VM_PROGRAM, "--input", script, "--frames", "1", "--bundle", VM_TEST_BUNDLE,
                                  "--documents", dir.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("script.txt:1: expected a layer name after wait"), std::string::npos) << r.output;
}

}  // namespace
