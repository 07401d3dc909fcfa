// The local game service across two runs of the program: the first unlocks
// three achievements and submits three scores, the second reports them again
// at sign-in and shows them on the leaderboard screen, which Escape closes.
#include <gtest/gtest.h>

#include "CCImage.h"
#include "FileIO.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

TEST(OnlineGameService, ASecondRunShowsWhatTheFirstSaved) {
    TempDir dir;
    CommandResult first = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "gameservice", "--level",
                                      "record", "--frames", "10", "--fixed-step", "--documents", dir.path()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_NE(first.output.find("gameservice: recorded"), std::string::npos) << first.output;

    // Both files are property lists Python reads; the service then forgets
    // the achievements, which the device's own record brings back.
    const std::string service = dir.file("LocalGameService.plist");
    const std::string record = dir.file("GameCenterAchievements.data");
    CommandResult py = runPython(
        "import plistlib, sys\n"
        "s = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "r = plistlib.load(open(sys.argv[2], 'rb'))\n"
        "assert len([k for k, v in r.items() if v is True]) == 3, r\n"
        "assert len(s['Achievements']) == 3, s\n"
        "assert len(s['Leaderboards']) == 3, s\n"
        "del s['Achievements']\n"
        "plistlib.dump(s, open(sys.argv[1], 'wb'))\n",
        {service, record});
    ASSERT_EQ(py.exitCode, 0) << py.output;

    const std::string shot = dir.file("leaderboard.png");
    writeText(dir.file("input.txt"),
              "12 screenshot " + shot + "\n"
              "12 dump " + dir.file("shown.txt") + "\n"
              "14 key-down Escape\n"
              "15 key-up Escape\n"
              "17 dump " + dir.file("closed.txt") + "\n");
    CommandResult second = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "gameservice", "--level",
                                       "leaderboard", "--frames", "20", "--fixed-step", "--documents", dir.path(),
                                       "--input", dir.file("input.txt")});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    for (const char* a : {"UnlockJump50", "UnlockFront360", "UnlockWheelie50"})
        EXPECT_NE(second.output.find(std::string("reporting 'com.vlq.Velmoratrix.") + a + "' again"), std::string::npos)
            << a;
    std::optional<Value> after = PropertyList::readFile(service);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["Achievements"].size(), 3u);

    // The default board (total stars) with the player's 37 on its marked row.
    const std::string shown = readText(dir.file("shown.txt"));
    EXPECT_NE(shown.find("text=\"Total Stars\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("text=\"#1\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("text=\"37\""), std::string::npos) << shown;
    EXPECT_NE(second.output.find("GameEngineGameCenter: leaderboard screen closed"), std::string::npos);
    EXPECT_EQ(readText(dir.file("closed.txt")).find("text=\"Total Stars\""), std::string::npos);

    Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    auto at = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &image->pixels()[(size_t(y) * image->width() + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Outside the panel: the scene's green, dimmed. Inside: the navy panel.
    auto outside = at(10, 320);
    EXPECT_GT(outside[1], outside[2]);
    auto panel = at(568, 560);
    EXPECT_GT(panel[2], panel[0] + 20) << panel[0] << "," << panel[1] << "," << panel[2];
    // The player's row (the first, under the title) is
    // marked in gold.
    int gold = 0;
    for (uint32_t y = 115; y < 152; ++y)
        for (uint32_t x = 300; x < 800; ++x) {
            auto p = at(x, y);
            gold += p[0] > 80 && p[1] > 60 && p[0] > p[2] + 30;
        }
    EXPECT_GT(gold, 2000);

    // The achievement screen: titles, the three done marks on the first
    // page, and the Right key turning to the second of five pages.
    writeText(dir.file("input2.txt"),
              "12 dump " + dir.file("page1.txt") + "\n"
              "13 key-down Right\n"
              "14 key-up Right\n"
              "16 dump " + dir.file("page2.txt") + "\n");
    CommandResult third = runCommand({VM_PROGRAM, "--bundle", VM_TEST_BUNDLE, "--scene", "gameservice", "--level",
                                      "achievements", "--frames", "18", "--fixed-step", "--documents", dir.path(),
                                      "--input", dir.file("input2.txt")});
    ASSERT_EQ(third.exitCode, 0) << third.output;
    const std::string page1 = readText(dir.file("page1.txt")), page2 = readText(dir.file("page2.txt"));
    EXPECT_NE(page1.find("text=\"1/5\""), std::string::npos) << page1;
    EXPECT_NE(page2.find("text=\"2/5\""), std::string::npos) << page2;
    EXPECT_NE(page1.find("text=\"Front Flip 360\""), std::string::npos) << page1;
    EXPECT_NE(page1.find("You landed a 360 front flip."), std::string::npos) << page1;
}

}  // namespace
