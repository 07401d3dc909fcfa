// The second half of the game's road, played headless from the command line
// (`--level k01 --fixed-step --seed 1`, fresh documents) with a script of
// keys and one touch: the race's display counts the time, the pause screen
// freezes it, the summary after the goal shows the time and the stars, its
// garage teaser opens the garage, whose tuning card steps a bar and whose
// social card records the like; Back returns to the race. Dumps of the
// visible nodes and screenshots are taken on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CCImage.h"
#include "FileIO.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

std::string readDump(const std::string& path) {
    std::optional<Bytes> bytes = readFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The dump lines that hold the text.
std::vector<std::string> linesWith(const std::string& dump, const std::string& what) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < dump.size()) {
        size_t eol = dump.find('\n', pos);
        if (eol == std::string::npos) eol = dump.size();
        std::string line = dump.substr(pos, eol - pos);
        if (line.find(what) != std::string::npos) lines.push_back(line);
        pos = eol + 1;
    }
    return lines;
}
std::string lineWith(const std::string& dump, const std::string& what) {
    std::vector<std::string> lines = linesWith(dump, what);
    return lines.empty() ? std::string() : lines.front();
}
std::string textOf(const std::string& line) {
    size_t at = line.find("text=\"");
    if (at == std::string::npos) return {};
    at += 6;
    return line.substr(at, line.find('"', at) - at);
}
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};
Box boxOf(const std::string& line) {
    Box b;
    size_t at = line.find("box=(");
    if (at != std::string::npos) sscanf(line.c_str() + at, "box=(%lf, %lf, %lf, %lf)", &b.x, &b.y, &b.w, &b.h);
    return b;
}
std::string plist(const std::string& file, const std::string& expression) {
    CommandResult r = runPython("import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(" + expression + ")",
                                {file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output.substr(0, r.output.find('\n'));
}

struct Rgb {
    int r, g, b;
};
// The pixel at a logical point (2 pixels per point, y up).
Rgb pixelAt(const CCImage& image, double x, double y) {
    const uint32_t px = uint32_t(x * 2), py = uint32_t(image.height() - 1 - uint32_t(y * 2));
    const uint8_t* p = &image.pixels()[(size_t(py) * image.width() + px) * 4];
    return Rgb{p[0], p[1], p[2]};
}

TEST(HudToGarageWalk, RacePauseSummaryGarageAndSocialCard) {
    TempDir dir;
    const std::string recorder = dir.file("record.sh"), urls = dir.file("urls.txt");
    writeText(recorder, "#!/bin/sh\necho \"$1\" >> '" + urls + "'\n");
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    setenv("VELMORATRIX_URL_OPENER", recorder.c_str(), 1);

    auto f = [&](const std::string& name) { return dir.file(name); };
    std::vector<std::string> script{
        "90 key-down Up",  // the run starts and the throttle stays held
        "150 dump " + f("hud1.txt"),
        "210 dump " + f("hud2.txt"),
        "220 screenshot " + f("race.png"),
        "230 key-down Escape", "231 key-up Escape",  // pause (key 9)
        "240 dump " + f("pause1.txt"),
        "360 dump " + f("pause2.txt"),
        "362 key-down Escape", "363 key-up Escape",  // continue (key 9)
        "1700 dump " + f("summary.txt"),
        "1701 screenshot " + f("summary.png"),
        // The garage teaser is the third page: right twice, then A.
        "1710 key-down Right", "1711 key-up Right", "1720 key-down Right", "1721 key-up Right",
        "1740 key-down Return", "1741 key-up Return",
        "1800 dump " + f("garage1.txt"),
    };
    // Fourteen pages on to the special bike's card, A selects it.
    for (int i = 0; i < 14; ++i) {
        const int frame = 1810 + i * 8;
        script.push_back(std::to_string(frame) + " key-down Right");
        script.push_back(std::to_string(frame + 1) + " key-up Right");
    }
    for (const std::string& line : std::vector<std::string>{
             "1960 key-down Return", "1961 key-up Return",
             "2000 dump " + f("garage2.txt"),
             // Right arrow 1 of the card: (97, -4) from the card's centre,
             // which sits 2 points above the screen's (view points, y down).
             "2010 touch-begin 381 162", "2012 touch-end 381 162",
             "2040 dump " + f("garage3.txt"),
             "2041 screenshot " + f("garage.png"),
             "2050 key-down Right", "2051 key-up Right",
             "2070 key-down Return", "2071 key-up Return",  // the social card
             "2100 dump " + f("garage4.txt"),
             "2110 key-down BackSpace", "2111 key-up BackSpace",
             "2180 dump " + f("back.txt"),
         })
        script.push_back(line);
    // The display at the end of the run, every 15 frames up to the summary.
    for (int frame = 1300; frame < 1700; frame += 15)
        script.push_back(std::to_string(frame) + " dump " + f("end" + std::to_string(frame) + ".txt"));
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    writeText(f("input.txt"), text);

    CommandResult r = runCommand({VM_PROGRAM, "--fixed-step", "--seed", "1", "--level", "k01", "--bike", "Dirt Bike",
                                  "--input", f("input.txt"), "--frames", "2200", "--bundle", VM_TEST_BUNDLE,
                                  "--documents", dir.path()});
    unsetenv("VELMORATRIX_URL_OPENER");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // The race: the time grows by 1.00 per 60 frames, the pause mark shows.
    const std::string hud1 = readDump(f("hud1.txt")), hud2 = readDump(f("hud2.txt"));
    const std::string time1 = textOf(lineWith(hud1, "GameEngineScoreLabelBMFont"));
    const std::string time2 = textOf(lineWith(hud2, "GameEngineScoreLabelBMFont"));
    ASSERT_FALSE(time1.empty()) << hud1;
    EXPECT_NEAR(std::stod(time2) - std::stod(time1), 1.00, 0.0101) << time1 << " " << time2;
    EXPECT_NE(lineWith(hud1, "texture=pause.png"), "") << hud1;

    // Paused: the four buttons, and the time stands still.
    const std::string pause1 = readDump(f("pause1.txt")), pause2 = readDump(f("pause2.txt"));
    for (const char* button : {"\"btnPlay\"", "\"btnRestart\"", "\"btnBack\"", "\"btnGarage\""})
        EXPECT_NE(lineWith(pause1, button), "") << button << "\n" << pause1;
    EXPECT_EQ(textOf(lineWith(pause1, "GameEngineScoreLabelBMFont")),
              textOf(lineWith(pause2, "GameEngineScoreLabelBMFont")));

    // The summary: Retry, Next and Back; the run's time; the stars won.
    const std::string summary = readDump(f("summary.txt"));
    for (const char* button : {"\"btnRetry\"", "\"btnNext\"", "\"btnBack\""})
        EXPECT_NE(lineWith(summary, button), "") << button << "\n" << summary;
    EXPECT_EQ(lineWith(summary, "\"btnStage\""), "");
    double runTime = -1;
    if (size_t at = r.output.find("race: run ended, death reason 6, time "); at != std::string::npos)
        sscanf(r.output.c_str() + at, "race: run ended, death reason 6, time %lf", &runTime);
    ASSERT_GT(runTime, 0) << r.output;
    // The time in hundredths, as the display showed it at the goal (the log
    // rounds to four places).
    const std::string shown = textOf(lineWith(summary, "\"lbTimeVal\""));
    ASSERT_FALSE(shown.empty()) << summary;
    EXPECT_NEAR(std::stod(shown), runTime, 0.0101) << summary;
    EXPECT_EQ(shown.find(':'), std::string::npos) << "a short run shows seconds and hundredths";
    // Exactly what the display showed last (it stands still from the goal
    // until the summary).
    std::string lastShown;
    for (int frame = 1300; frame < 1700; frame += 15) {
        const std::string line = lineWith(readDump(f("end" + std::to_string(frame) + ".txt")), "GameEngineScoreLabelBMFont");
        if (!line.empty()) lastShown = textOf(line);
    }
    EXPECT_EQ(shown, lastShown);
    const int bestStars = std::stoi(plist(f("k01.data"), "d['bestStars']"));
    EXPECT_EQ(int(linesWith(summary, "\"spStarOn").size()), bestStars) << summary;
    EXPECT_EQ(plist(f("gamedata.plist"), "d['totalStars']"), std::to_string(bestStars));
    Ref<CCImage> shot = CCImage::imageWithContentsOfFile(f("summary.png"));
    ASSERT_TRUE(shot);
    for (int i = 1; i <= 3; ++i) {
        const std::string slot = lineWith(summary, "\"spStarSlot" + std::to_string(i) + "\"");
        const Box b = boxOf(slot);
        const Rgb p = pixelAt(*shot, b.x + b.w / 2, b.y + b.h / 2);
        if (i <= bestStars)
            EXPECT_TRUE(p.r > 200 && p.g > 150 && p.b < 120) << "a gold star " << i << ": " << p.r << "," << p.g << "," << p.b;
        else
            EXPECT_TRUE(std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 30 && p.r > 80)
                << "a grey star " << i << ": " << p.r << "," << p.g << "," << p.b;
    }

    // The garage from the teaser: a locked card is dimmed.
    const std::string garage1 = readDump(f("garage1.txt"));
    EXPECT_NE(lineWith(garage1, "LrShop"), "") << garage1;
    EXPECT_FALSE(linesWith(garage1, "texture=garageIconLock.png opacity=128").empty() &&
                 linesWith(garage1, "opacity=128 texture=garageIconLock.png").empty())
        << garage1;

    // The special bike selected and stored; right arrow 1 gives two green
    // segments in the first bar (and one in each other bar).
    const std::string garage2 = readDump(f("garage2.txt")), garage3 = readDump(f("garage3.txt"));
    EXPECT_NE(lineWith(garage2, "texture=garageBadgeActive.png"), "") << garage2;
    EXPECT_EQ(linesWith(garage3, "texture=menuBarGreen.png").size(), 4u) << garage3;
    EXPECT_EQ(plist(f("gamedata.plist"), "d['SelectedBike']"), "Special Bike");
    EXPECT_EQ(plist(f("gamedata.plist"), "d['ModifierSpeed']"), "2");

    // The social card: the like is stored and the recorder got the page; the
    // heart waits for the player to come back to the game, and this window
    // never lost its focus.
    EXPECT_EQ(lineWith(readDump(f("garage4.txt")), "texture=garageLikeIcon.png"), "");
    EXPECT_EQ(plist(f("gamedata.plist"), "d['LikedQuorvantis']"), "True");
    EXPECT_EQ(readDump(urls), "https://social.example.org/quorvantis\n");

    // Back from the garage rebuilds the race on the same track.
    const std::string back = readDump(f("back.txt"));
    EXPECT_EQ(lineWith(back, "\"LrShop\""), "") << back;
    EXPECT_NE(lineWith(back, "GameEngineScoreLabelBMFont"), "") << back;
}

}  // namespace
