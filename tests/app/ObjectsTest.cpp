// The birds', water's and bridge's test levels ridden headless with the
// throttle held: screenshots at named frames, and what the frames show read
// from node dumps (each sprite's part of the default sheet names its frame)
// and from the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// The left edge in points (the -hd sheet's pixels halved) of a frame of the
// test bundle's default sheet, read from its description, so the checks
// follow the sheet's packing as art is added; -1 when the frame is missing.
double sheetFrameX(const std::string& frame) {
    std::ifstream in(std::string(VM_TEST_BUNDLE) + "/gameEngineSpriteSheetDefault-hd.plist");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t key = text.find("<key>" + frame + "</key>");
    if (key == std::string::npos) return -1;
    const size_t frameKey = text.find("<key>frame</key>", key);
    const size_t open = frameKey == std::string::npos ? frameKey : text.find("{{", frameKey);
    if (open == std::string::npos) return -1;
    return std::atof(text.c_str() + open + 2) / 2;
}

const double kBird0X = sheetFrameX("bird0.png"), kFeatherX = sheetFrameX("feather.png"),
             kBridgePartX = sheetFrameX("bridgePart.png");
const std::set<double> kFlapX = {sheetFrameX("bird1.png"), sheetFrameX("bird2.png"), sheetFrameX("bird3.png"),
                                 sheetFrameX("bird4.png")};

struct Sprite {
    double x, y;    // centre in level points
    double rectX;   // left edge of the frame in the sheet
    double rectW;
};

struct Dump {
    std::vector<Sprite> sprites;
    bool ok = false;
};

// The sprites of a dump, placed in the level through the race layer's box.
Dump readDump(const std::string& file) {
    Dump d;
    std::ifstream in(file);
    std::string line;
    double lx = 0, ly = 0, scale = 1;
    while (std::getline(in, line)) {
        double x, y, w, h;
        if (line.find("LrGame \"LrGame\"") != std::string::npos &&
            sscanf(line.c_str() + line.find("box="), "box=(%lf, %lf, %lf, %lf)", &x, &y, &w, &h) == 4) {
            lx = x, ly = y, scale = w / 568.0;
            d.ok = true;
            continue;
        }
        const size_t box = line.find("box="), rect = line.find("rect=");
        if (line.find("CCSprite") == std::string::npos || box == std::string::npos || rect == std::string::npos)
            continue;
        double rx, ry, rw, rh;
        if (sscanf(line.c_str() + box, "box=(%lf, %lf, %lf, %lf)", &x, &y, &w, &h) != 4 ||
            sscanf(line.c_str() + rect, "rect=(%lf, %lf, %lf, %lf)", &rx, &ry, &rw, &rh) != 4)
            continue;
        d.sprites.push_back({(x + w / 2 - lx) / scale, (y + h / 2 - ly) / scale, rx, rw});
    }
    return d;
}

std::string runLevel(const TempDir& dir, const std::string& level, const std::vector<int>& dumps,
                     const std::vector<int>& shots, int frames) {
    std::string script = "90 key-down Up\n";
    for (int f : dumps) script += std::to_string(f) + " dump " + dir.file("d" + std::to_string(f) + ".txt") + "\n";
    for (int f : shots)
        script += std::to_string(f) + " screenshot " + dir.file(level + std::to_string(f) + ".png") + "\n";
    writeText(dir.file("script.txt"), script);
    CommandResult r = runCommand({VM_PROGRAM, "--fixed-step", "--seed", "1", "--level", level, "--bike", "Dirt Bike",
                                  "--input", dir.file("script.txt"), "--frames", std::to_string(frames), "--bundle",
                                  VM_TEST_BUNDLE, "--documents", dir.path()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (int f : shots) {
        const std::string shot = dir.file(level + std::to_string(f) + ".png");
        EXPECT_TRUE(std::filesystem::exists(shot) && std::filesystem::file_size(shot) > 1000) << shot;
    }
    return r.output;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ObjectsRun, BirdsPerchTakeOffByTheirFacingAndTheLowOneBurstsIntoFeathers) {
    TempDir dir;
    std::vector<int> dumps = {200, 300};
    for (int f = 230; f <= 290; f += 4) dumps.push_back(f);
    for (int f = 370; f <= 430; f += 10) dumps.push_back(f);
    const std::string out = runLevel(dir, "testBirds", dumps, {200, 260, 400}, 440);

    // The flock perched on the ground.
    const Dump perched = readDump(dir.file("d200.txt"));
    ASSERT_TRUE(perched.ok);
    std::vector<double> xs;
    for (const Sprite& s : perched.sprites)
        if (s.rectX == kBird0X && std::fabs(s.y - 106) < 2) xs.push_back(s.x);
    ASSERT_EQ(xs.size(), 3u) << "the flock";
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(xs[i], 600 + 60 * double(i), 2);

    // Taking off: up and to the left, the mirrored bird to the right, with
    // the wings changing frames.
    bool left = false, right = false;
    std::set<double> flaps;
    for (int f = 230; f <= 290; f += 4) {
        for (const Sprite& s : readDump(dir.file("d" + std::to_string(f) + ".txt")).sprites) {
            if (!kFlapX.count(s.rectX)) continue;
            flaps.insert(s.rectX);
            if (s.x < 650 && s.y > 120) left = true;
            if (s.x > 740) right = true;
        }
    }
    EXPECT_TRUE(left) << "a bird flies up and left";
    EXPECT_TRUE(right) << "the mirrored bird flies right";
    EXPECT_GE(flaps.size(), 2u) << "flap frames";

    // The bird that never flies still sits as the bike passes.
    bool sitter = false;
    for (const Sprite& s : readDump(dir.file("d300.txt")).sprites)
        if (s.rectX == kBird0X && std::fabs(s.x - 1000) < 2) sitter = true;
    EXPECT_TRUE(sitter);

    // The low bird at rider height is hit: feathers around it.
    bool feathers = false;
    for (int f = 370; f <= 430; f += 10)
        for (const Sprite& s : readDump(dir.file("d" + std::to_string(f) + ".txt")).sprites)
            if (s.rectX == kFeatherX && s.rectW == 6 && s.x > 1550 && s.x < 1800) feathers = true;
    EXPECT_TRUE(feathers) << out;
}

TEST(ObjectsRun, TheRiderFallsIntoTheWaterAndSplashesOnce) {
    TempDir dir;
    const std::string out = runLevel(dir, "testWater", {}, {200, 260}, 400);
    EXPECT_NE(out.find("race: run ended, death reason 1"), std::string::npos) << out;
    EXPECT_EQ(count(out, "Water pit: the rider splashes in"), 1u) << out;
    EXPECT_EQ(count(out, "Water pond:"), 0u) << "the disabled water ignores the rider";
}

TEST(ObjectsRun, TheBridgeSagsUnderTheBikeWhichCrossesAndKnockedPlanksRattleThenFallSilent) {
    TempDir dir;
    std::vector<int> dumps;
    for (int f = 240; f <= 320; f += 10) dumps.push_back(f);
    const std::string out = runLevel(dir, "testBridge", dumps, {200, 290, 500}, 900);
    EXPECT_NE(out.find("race: run ended, death reason 6"), std::string::npos) << out;

    // Eight planks (the 300-point span over 40-point planks); with the bike
    // on them the middle ones hang 3 points or more below the holders' line
    // (y 100).
    double lowest = 1e9;
    for (int f : dumps) {
        std::vector<Sprite> planks;
        for (const Sprite& s : readDump(dir.file("d" + std::to_string(f) + ".txt")).sprites)
            if (s.rectX == kBridgePartX) planks.push_back(s);
        if (planks.size() != 8) continue;
        std::sort(planks.begin(), planks.end(), [](const Sprite& a, const Sprite& b) { return a.x < b.x; });
        lowest = std::min(lowest, (planks[3].y + planks[4].y) / 2);
    }
    EXPECT_LE(lowest, 97) << "the bridge sags";
    EXPECT_GT(lowest, 0) << "the bridge was seen and holds";

    // A plank the bike knocks rattles loud, then falls silent at rest.
    const size_t loud = out.find("Woodplank plank1: rattle loud");
    ASSERT_NE(loud, std::string::npos) << out;
    EXPECT_NE(out.find("Woodplank plank1: rattle faded", loud), std::string::npos) << out;
    EXPECT_EQ(count(out, "rattle loud"), count(out, "rattle faded")) << out;
}

}  // namespace
