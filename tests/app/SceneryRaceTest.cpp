// Headless races on the scenery and trigger test levels (`--fixed-step
// --seed 1`, a script holding the keys): screenshots to look at, and the
// state they show read from node dumps (level images, characters and the
// waving sprite, in screen points of the scaled race layer), the sound lists
// and the objects' log lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CCImage.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

struct DumpNode {
    int depth = 0;
    std::string cls;
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
};

// A node dump with the race layer's placement: world = (screen - origin) / scale.
struct Dump {
    std::vector<DumpNode> nodes;
    double originX = 0, originY = 0, scale = 1;
    bool ok = false;

    double worldX(double screenX) const { return (screenX - originX) / scale; }
    double worldY(double screenY) const { return (screenY - originY) / scale; }
    // The level images: sprites of the sheets' batch nodes on the race layer
    // (with the sprites of the bike and its rider, which share the default
    // sheet), or plain sprites on the race layer.
    std::vector<DumpNode> levelImages() const {
        std::vector<DumpNode> out;
        std::string parentAt[8];
        for (const DumpNode& n : nodes) {
            if (n.depth >= 0 && n.depth < 8) parentAt[n.depth] = n.cls;
            const bool onLayer = n.depth == 2 && n.cls == "CCSprite";
            const bool inSheet = n.depth == 3 && n.cls == "CCSprite" && parentAt[2] == "CCSpriteBatchNode" &&
                                 parentAt[1] == "LrGame";
            if (onLayer || inSheet) out.push_back(n);
        }
        return out;
    }
};

Dump readDump(const std::string& path) {
    Dump d;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        DumpNode n;
        size_t i = 0;
        while (i < line.size() && line[i] == ' ') ++i;
        n.depth = int(i / 2);
        const size_t space = line.find(' ', i);
        n.cls = line.substr(i, space - i);
        const size_t box = line.find("box=(");
        if (box == std::string::npos ||
            std::sscanf(line.c_str() + box, "box=(%lf, %lf, %lf, %lf)", &n.x, &n.y, &n.w, &n.h) != 4)
            continue;
        if (n.cls == "LrGame") {
            d.originX = n.x, d.originY = n.y, d.scale = n.w / 568.0;
            d.ok = true;
        }
        d.nodes.push_back(n);
    }
    return d;
}

// The playing sounds of a list: file -> gains (one per source).
std::map<std::string, std::vector<double>> readSounds(const std::string& path) {
    std::map<std::string, std::vector<double>> out;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        char file[256] = {};
        double gain = 0;
        if (std::sscanf(line.c_str(), "%255s gain=%lf", file, &gain) == 2) out[file].push_back(gain);
    }
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

CommandResult ride(const TempDir& dir, const std::string& level, const std::vector<std::string>& script, int frames) {
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    writeText(dir.file("script.txt"), text);
    return runCommand({VM_PROGRAM, "--fixed-step", "--seed", "1", "--level", level, "--bike", "Dirt Bike", "--input",
                       dir.file("script.txt"), "--frames", std::to_string(frames), "--bundle", VM_TEST_BUNDLE,
                       "--documents", dir.path()});
}

std::string at(int frame, const std::string& what, const std::string& file) {
    return std::to_string(frame) + " " + what + " " + file;
}

TEST(SceneryRace, TestSceneryMovesItsScenery) {
    TempDir dir;
    std::vector<std::string> script = {
        at(100, "dump", dir.file("d100.txt")),      at(140, "dump", dir.file("d140.txt")),
        at(130, "screenshot", dir.file("s130.png")), at(140, "screenshot", dir.file("s140.png")),
        "200 key-down Up",
    };
    for (int f = 380; f <= 560; f += 20) script.push_back(at(f, "sounds", dir.file("snd" + std::to_string(f) + ".txt")));
    CommandResult r = ride(dir, "testScenery", script, 800);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("race: run ended, death reason 6"), std::string::npos) << r.output;
    const Dump before = readDump(dir.file("d100.txt")), later = readDump(dir.file("d140.txt"));
    ASSERT_TRUE(before.ok && later.ok);

    // The ferns (feet at x 250, 290 and 330, 54 points tall): at frame 140
    // the first and the third lean to opposite sides, half a sway apart,
    // and the middle one, a quarter sway from both, stands upright.
    std::vector<double> lean;
    for (double foot : {250.0, 290.0, 330.0}) {
        for (const DumpNode& n : later.levelImages())
            if (std::fabs(later.worldX(n.cx()) - foot) < 10) lean.push_back(later.worldX(n.cx()) - foot);
    }
    ASSERT_EQ(lean.size(), 3u) << readText(dir.file("d140.txt"));
    EXPECT_LT(lean[0] * lean[2], 0) << "opposite sides";
    EXPECT_GT(std::fabs(lean[0]), 1.5);
    EXPECT_GT(std::fabs(lean[2]), 1.5);
    EXPECT_NEAR(lean[0], -lean[2], 0.5);
    EXPECT_LT(std::fabs(lean[1]), 1.0);

    // The windmill's sails (the child component of the character at x 410)
    // are still before 2 s and turning after; the chamois moves; the banner
    // is a waving sprite. The characters' parts are sprites of a sheet's
    // batch node on the race layer, under their character.
    auto components = [](const Dump& d) {
        std::vector<DumpNode> out;
        std::string parentAt[8];
        for (const DumpNode& n : d.nodes) {
            if (n.depth >= 0 && n.depth < 8) parentAt[n.depth] = n.cls;
            if (n.cls == "GameEngineAnimatedCharacterComponent" && parentAt[1] == "LrGame" &&
                parentAt[2] == "CCSpriteBatchNode" && parentAt[3] == "GameEngineAnimatedCharacter")
                out.push_back(n);
        }
        return out;
    };
    auto sails = [&](const Dump& d) {
        for (const DumpNode& n : components(d))
            if (n.depth == 5 && std::fabs(d.worldX(n.cx()) - 410) < 20) return n;
        return DumpNode{};
    };
    const DumpNode s0 = sails(before), s1 = sails(later);
    ASSERT_GT(s0.w, 0) << readText(dir.file("d100.txt"));
    EXPECT_NEAR(s0.w / before.scale, 64, 0.5) << "not turned yet";
    EXPECT_GT(s1.w / later.scale, 70) << "turned";
    int chamoisMoved = 0;
    for (const DumpNode& a : components(before))
        if (std::fabs(before.worldX(a.cx()) - 194) < 40) {
            bool same = false;
            for (const DumpNode& b : components(later))
                same = same || (std::fabs(a.x - b.x) < 0.05 && std::fabs(a.y - b.y) < 0.05 && std::fabs(a.w - b.w) < 0.05);
            chamoisMoved += same ? 0 : 1;
        }
    EXPECT_GE(chamoisMoved, 1);
    const std::string frame140 = readText(dir.file("d140.txt"));
    EXPECT_NE(frame140.find("GameEngineWavingSprite"), std::string::npos);

    // The banner ripples: its pixels change from frame 130 to 140.
    Ref<CCImage> a = CCImage::imageWithContentsOfFile(dir.file("s130.png"));
    Ref<CCImage> b = CCImage::imageWithContentsOfFile(dir.file("s140.png"));
    ASSERT_TRUE(a && b);
    DumpNode banner;
    for (const DumpNode& n : later.nodes)
        if (n.cls == "GameEngineWavingSprite") banner = n;
    int changed = 0;
    const int pxScale = int(a->width() / 568);
    for (int y = int(banner.y); y < int(banner.y + banner.h); ++y)
        for (int x = int(banner.x); x < int(banner.x + banner.w); ++x) {
            const size_t i = (size_t(a->height() - 1 - y * pxScale) * a->width() + size_t(x * pxScale)) * 4;
            if (i + 2 >= a->pixels().size()) continue;
            changed += std::abs(int(a->pixels()[i]) - int(b->pixels()[i])) > 24 ? 1 : 0;
        }
    EXPECT_GT(changed, 50);

    // The waterfall grows louder as the bike nears, and stops once it is a
    // screen behind.
    std::vector<double> gains;
    for (int f = 380; f <= 560; f += 20) {
        auto sounds = readSounds(dir.file("snd" + std::to_string(f) + ".txt"));
        if (sounds.count("waterfall.wav")) {
            ASSERT_EQ(sounds["waterfall.wav"].size(), 1u);
            gains.push_back(sounds["waterfall.wav"][0]);
        }
    }
    ASSERT_GE(gains.size(), 3u);
    EXPECT_LT(gains[0], gains[1]);
    EXPECT_LT(gains[1], gains[2]);
    EXPECT_GT(*std::max_element(gains.begin(), gains.end()), 0.6);
    EXPECT_EQ(count(r.output, "SoundSource: \"waterfall\" plays"), 1u) << r.output;
    EXPECT_EQ(count(r.output, "SoundSource: \"waterfall\" stops"), 1u) << r.output;

    // Leaves inside the area, back to dirt after it; the switch stays on.
    const size_t on = r.output.find("Emitter: \"leaves\" switches the dirt to txLeaf1.png");
    const size_t off = r.output.find("Emitter: \"leaves\" switches the dirt back");
    const size_t red = r.output.find("Emitter: \"redLeaves\" switches the dirt to txLeaf3.png");
    ASSERT_NE(on, std::string::npos) << r.output;
    EXPECT_LT(on, off);
    EXPECT_LT(off, red);
    EXPECT_EQ(count(r.output, "redLeaves\" switches the dirt back"), 0u);
}

TEST(SceneryRace, TestTriggersDropsAndRestoresItsScenery) {
    TempDir dir;
    std::vector<std::string> script = {"60 key-down Up"};
    for (int f = 150; f <= 400; f += 10) script.push_back(at(f, "dump", dir.file("d" + std::to_string(f) + ".txt")));
    for (int f = 220; f <= 320; f += 10) script.push_back(at(f, "sounds", dir.file("s" + std::to_string(f) + ".txt")));
    script.push_back(at(250, "screenshot", dir.file("boulder.png")));
    script.push_back(at(330, "screenshot", dir.file("ledge.png")));
    // A retry from the summary; the second run is looked at as it starts.
    script.push_back("450 key-up Up");
    script.push_back("500 key-down R");  // the summary's Retry (key 3)
    script.push_back("502 key-up R");
    script.push_back("540 key-down Up");
    for (int f = 600; f <= 800; f += 10) script.push_back(at(f, "dump", dir.file("r" + std::to_string(f) + ".txt")));
    CommandResult r = ride(dir, "testTriggers", script, 1000);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // Once per run, two runs.
    EXPECT_EQ(count(r.output, "Trigger: \"trigger\" fires"), 2u) << r.output;
    EXPECT_EQ(count(r.output, "DynamicEx: \"boulder\" drops"), 2u) << r.output;
    EXPECT_EQ(count(r.output, "DynamicEx: \"ledge\" drops"), 2u) << r.output;
    EXPECT_GE(count(r.output, "Crumble: \"crumble\" crumbles"), 1u) << r.output;
    EXPECT_EQ(count(r.output, "race: run ended, death reason 6"), 2u) << r.output;

    // The boulder (about square) hangs at (600, 215) until the trigger, then
    // falls; the ledge (six times as wide as tall) bridges the gap at 92
    // until the bike has crossed, then drops through the terrain.
    // Of the images of that shape, the one nearest the object's x: the bike's
    // wheels, in the same sheet, are about square too.
    auto find = [](const Dump& d, bool wide) {
        const double x = wide ? 1230 : 600;
        DumpNode best;
        for (const DumpNode& n : d.levelImages())
            if ((n.w / n.h > 3) == wide &&
                (best.w == 0 || std::fabs(d.worldX(n.cx()) - x) < std::fabs(d.worldX(best.cx()) - x)))
                best = n;
        return best;
    };
    bool boulderHung = false, boulderFell = false, ledgeHung = false, ledgeFell = false;
    for (int f = 150; f <= 400; f += 10) {
        const Dump d = readDump(dir.file("d" + std::to_string(f) + ".txt"));
        ASSERT_TRUE(d.ok) << f;
        const DumpNode boulder = find(d, false), ledge = find(d, true);
        if (boulder.w > 0) {
            const double y = d.worldY(boulder.y + boulder.h / 2);
            if (std::fabs(y - 215) < 1 && std::fabs(d.worldX(boulder.cx()) - 600) < 1) boulderHung = true;
            if (boulderHung && y < 160) boulderFell = true;
        }
        if (ledge.w > 0) {
            const double y = d.worldY(ledge.y + ledge.h / 2);
            if (std::fabs(y - 92) < 1) ledgeHung = true;
            if (ledgeHung && y < 0) ledgeFell = true;
        }
    }
    EXPECT_TRUE(boulderHung);
    EXPECT_TRUE(boulderFell);
    EXPECT_TRUE(ledgeHung);
    EXPECT_TRUE(ledgeFell) << "through the terrain";

    // The rumble plays once with the trigger, the stone's sound as it drops,
    // and gravel as the ground crumbles.
    std::map<std::string, int> heard;
    for (int f = 220; f <= 320; f += 10)
        for (const auto& [file, gains] : readSounds(dir.file("s" + std::to_string(f) + ".txt"))) {
            heard[file] = std::max(heard[file], int(gains.size()));
        }
    EXPECT_EQ(heard["rumble.wav"], 1);
    EXPECT_EQ(heard["rockLoose.wav"], 1);
    EXPECT_GE(heard["gravel1.wav"] + heard["gravel2.wav"], 1);

    // After the retry both hang in their level places again.
    bool boulderBack = false, ledgeBack = false;
    for (int f = 600; f <= 800; f += 10) {
        const Dump d = readDump(dir.file("r" + std::to_string(f) + ".txt"));
        const DumpNode boulder = find(d, false), ledge = find(d, true);
        if (boulder.w > 0 && std::fabs(d.worldY(boulder.y + boulder.h / 2) - 215) < 1 &&
            std::fabs(d.worldX(boulder.cx()) - 600) < 1)
            boulderBack = true;
        if (ledge.w > 0 && std::fabs(d.worldY(ledge.y + ledge.h / 2) - 92) < 1 &&
            std::fabs(d.worldX(ledge.cx()) - 1230) < 1)
            ledgeBack = true;
    }
    EXPECT_TRUE(boulderBack);
    EXPECT_TRUE(ledgeBack);
}

}  // namespace
