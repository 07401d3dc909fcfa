// The menu road walked in the running game on fresh documents: main menu,
// options, pack selection, the first pack's track selection and the race,
// once by mouse and once by keys only, on every device; each screen is
// dumped and checked (its nodes on screen, no two visible buttons
// overlapping) and screenshots are kept for a look. Also the more-games list
// from a copy of the bundle with a three-entry list, and with the shipped
// empty list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CCImage.h"
#include "FileIO.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

struct Node {
    int depth = 0;
    std::string cls, name, text, texture;
    double x = 0, y = 0, w = 0, h = 0;
    int opacity = 255;
    int pages = -1;  // a strip of pages: how many it holds
};

std::vector<Node> readDump(const std::string& path) {
    std::vector<Node> nodes;
    std::optional<Bytes> bytes = readFileBytes(path);
    if (!bytes) return nodes;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);) {
        Node n;
        size_t i = 0;
        while (i < line.size() && line[i] == ' ') ++i;
        n.depth = int(i / 2);
        size_t space = line.find(' ', i);
        n.cls = line.substr(i, space - i);
        size_t q1 = line.find('"', space), q2 = line.find('"', q1 + 1);
        n.name = line.substr(q1 + 1, q2 - q1 - 1);
        std::sscanf(line.c_str() + line.find("box=(", q2), "box=(%lf, %lf, %lf, %lf)", &n.x, &n.y, &n.w, &n.h);
        if (size_t o = line.find(" opacity="); o != std::string::npos) n.opacity = std::atoi(line.c_str() + o + 9);
        if (size_t o = line.find(" pages="); o != std::string::npos) n.pages = std::atoi(line.c_str() + o + 7);
        if (size_t t = line.find(" text=\""); t != std::string::npos) {
            size_t end = line.find('"', t + 7);
            n.text = line.substr(t + 7, end - t - 7);
        }
        if (size_t t = line.find(" texture="); t != std::string::npos) {
            // The texture name, without the sheet rectangle that follows a frame.
            n.texture = line.substr(t + 9);
            if (size_t r = n.texture.find(" rect="); r != std::string::npos) n.texture.resize(r);
        }
        nodes.push_back(n);
    }
    return nodes;
}

// The nodes directly under the visible layer of that name (its own
// buttons, labels and sprites), or nothing when the layer is not shown.
std::vector<Node> layerNodes(const std::vector<Node>& dump, const std::string& layer, bool* shown = nullptr) {
    std::vector<Node> out;
    if (shown) *shown = false;
    for (size_t i = 0; i < dump.size(); ++i) {
        if (dump[i].name != layer || dump[i].cls.rfind("Lr", 0) != 0) continue;
        if (shown) *shown = true;
        for (size_t j = i + 1; j < dump.size() && dump[j].depth > dump[i].depth; ++j)
            if (dump[j].depth == dump[i].depth + 1) out.push_back(dump[j]);
        break;
    }
    return out;
}

const Node* find(const std::vector<Node>& nodes, const std::string& name) {
    for (const Node& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

// The pages of the layer's strip, or -1 without one.
int stripPages(const std::vector<Node>& nodes) {
    for (const Node& n : nodes)
        if (n.cls == "GameEngineScrollLayer") return n.pages;
    return -1;
}

struct Device {
    const char* name;
    double w, h;
    double viewScale;  // script points per logical point (the iPad's window is 1024 x 768)
};

// Every node of the layer lies on the screen, and no two of its buttons
// overlap.
void expectTidy(const std::vector<Node>& nodes, const Device& d, const std::string& where) {
    const double slack = 1.0;
    std::vector<const Node*> buttons;
    for (const Node& n : nodes) {
        if (n.cls.find("Sprite") == std::string::npos && n.cls.find("Label") == std::string::npos &&
            n.cls.find("Button") == std::string::npos)
            continue;
        if (n.opacity == 0 || n.w <= 0 || n.h <= 0) continue;
        EXPECT_TRUE(n.x >= -slack && n.y >= -slack && n.x + n.w <= d.w + slack && n.y + n.h <= d.h + slack)
            << where << " on " << d.name << ": " << n.name << " (" << n.x << ", " << n.y << ", " << n.w << ", " << n.h
            << ") leaves the screen";
        if (n.cls.find("Button") != std::string::npos) buttons.push_back(&n);
    }
    for (size_t a = 0; a < buttons.size(); ++a)
        for (size_t b = a + 1; b < buttons.size(); ++b) {
            const Node &p = *buttons[a], &q = *buttons[b];
            const bool overlap = p.x < q.x + q.w - slack && q.x < p.x + p.w - slack && p.y < q.y + q.h - slack &&
                                 q.y < p.y + p.h - slack;
            EXPECT_FALSE(overlap) << where << " on " << d.name << ": " << p.name << " overlaps " << q.name;
        }
}

// Frames of the walk (60 per second): the menu is up and settled at kMenu.
constexpr int kMenu = 150;
// The keys-only road's summary shows by this frame.
constexpr int kSummary = 2300;

struct Walk {
    std::string output;
    int exitCode = 0;
};

Walk runWalk(const TempDir& dir, const Device& d, const std::vector<std::string>& script, int frames,
             const std::string& bundle = VM_TEST_BUNDLE) {
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    writeText(dir.file("script.txt"), text);
    CommandResult r = runCommand({VM_PROGRAM, "--device", d.name, "--fixed-step", "--seed", "1", "--bundle", bundle,
                                  "--documents", dir.file("docs"), "--input", dir.file("script.txt"), "--frames",
                                  std::to_string(frames)});
    return Walk{r.output, r.exitCode};
}

std::string at(int frame, const std::string& what) { return std::to_string(frame) + " " + what; }

// Keeps the walk's screenshots for a look, in menu-walk/<device>/ below the
// test's working folder.
void keepShots(const TempDir& dir, const std::string& device, const std::vector<std::string>& shots) {
    std::error_code ec;
    const std::string folder = "menu-walk/" + device;
    std::filesystem::create_directories(folder, ec);
    for (const std::string& shot : shots)
        std::filesystem::copy_file(dir.file(shot), folder + "/" + shot, std::filesystem::copy_options::overwrite_existing,
                                   ec);
}

// Dumps of the main menu while it is up, every 30 frames until kMenu + 150.
constexpr int kMenuBikeDumps = 6;
std::vector<std::string> menuBikeDumps(const TempDir& dir) {
    std::vector<std::string> lines;
    for (int i = 0; i < kMenuBikeDumps; ++i)
        lines.push_back(at(kMenu + 30 * i, "dump " + dir.file("menuBike" + std::to_string(i) + ".txt")));
    return lines;
}

// A tap at a logical point (y up), as the script's view points (y down).
std::vector<std::string> tap(int frame, const Device& d, double x, double y) {
    const std::string p = std::to_string(x * d.viewScale) + " " + std::to_string((d.h - y) * d.viewScale);
    return {at(frame, "touch-begin " + p), at(frame + 2, "touch-end " + p)};
}
std::vector<std::string> key(int frame, const std::string& name) {
    return {at(frame, "key-down " + name), at(frame + 2, "key-up " + name)};
}

std::string plistValue(const std::string& file, const std::string& expression) {
    CommandResult r = runPython("import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(" + expression + ")",
                                {file});
    return r.output.substr(0, r.output.find('\n'));
}

const Device kDevices[] = {{"iphone4", 480, 320, 1}, {"iphone5", 568, 320, 1}, {"ipad", 512, 384, 2}};

// Checks the dumps of one walk; byKeys tells which road was taken.
void checkWalk(const TempDir& dir, const Device& d, const Walk& walk, const char* road) {
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    const std::string where = std::string(road) + " " + d.name;
    bool shown = false;
    // Main menu: logo, four buttons, a demo bike riding.
    std::vector<Node> menu = layerNodes(readDump(dir.file("menu.txt")), "LrMenu", &shown);
    ASSERT_TRUE(shown) << where << walk.output;
    for (const char* name : {"spLogo", "btnPlay", "btnOptions", "btnMultiplayer", "btnMoreGames"})
        EXPECT_TRUE(find(menu, name)) << where << ": " << name;
    EXPECT_FALSE(find(menu, "btnGhost")) << where;
    expectTidy(menu, d, where + " menu");
    // The demo bikes come and go at random times: one rides on screen in at
    // least one of the dumps taken while the menu is up.
    bool bikeOnScreen = false;
    for (int i = 0; i < kMenuBikeDumps; ++i)
        for (const Node& n : readDump(dir.file("menuBike" + std::to_string(i) + ".txt")))
            if (n.depth >= 3 && n.texture.find("gameEngineSpriteSheetDefault") != std::string::npos && n.x > 0 &&
                n.x < d.w && n.y > 0 && n.y < d.h)
                bikeOnScreen = true;
    EXPECT_TRUE(bikeOnScreen) << where << ": no demo bike on screen";

    // Options: the ghost image swapped, "ghostType" stored.
    std::vector<Node> options = layerNodes(readDump(dir.file("options.txt")), "LrMenu");
    for (const char* name : {"btnBack", "btnGhost", "btnMusic", "btnSound", "btnControl"})
        EXPECT_TRUE(find(options, name)) << where << ": " << name;
    EXPECT_FALSE(find(options, "btnPlay")) << where;
    expectTidy(options, d, where + " options");
    std::vector<Node> ghost = layerNodes(readDump(dir.file("ghost.txt")), "LrMenu");
    const Node *before = find(options, "btnGhost"), *after = find(ghost, "btnGhost");
    ASSERT_TRUE(before && after) << where;
    EXPECT_NE(before->texture, after->texture) << where;
    EXPECT_NE(after->texture.find("menuButtonGhost"), std::string::npos) << where;

    // Pack selection: "Select Stage", the first pack's "Beginner" "0/30",
    // the second locked.
    std::vector<Node> packDump = readDump(dir.file("packs.txt"));
    std::vector<Node> packs = layerNodes(packDump, "LrPackSelect", &shown);
    ASSERT_TRUE(shown) << where;
    const Node* title = find(packs, "lbTitle");
    ASSERT_TRUE(title) << where;
    EXPECT_EQ(title->text, "Select Stage");
    // Eleven packs, the garage teaser and the like tile.
    EXPECT_EQ(stripPages(packs), 13) << where;
    expectTidy(packs, d, where + " packs");
    bool beginner = false, count = false, lockedSecond = false;
    for (size_t i = 0; i < packDump.size(); ++i) {
        if (packDump[i].name == "LrPackSelectNode") {
            std::vector<Node> tile;
            for (size_t j = i + 1; j < packDump.size() && packDump[j].depth > packDump[i].depth; ++j)
                tile.push_back(packDump[j]);
            const Node* header = find(tile, "lbHeader");
            if (header && header->text == "Beginner") {
                beginner = true;
                const Node* stars = find(tile, "lbStarText");
                count = stars && stars->text == "0/30";
            }
            // The second pack (the centred page is drawn last, so found by name).
            if (header && header->text == "Average")
                lockedSecond = find(tile, "spLocked") != nullptr && find(tile, "lbUnlock1") != nullptr;
        }
    }
    EXPECT_TRUE(beginner && count) << where;
    EXPECT_TRUE(lockedSecond) << where << ": the second pack shows its lock and condition";

    // The first pack's track selection: grey stars.
    std::vector<Node> trackDump = readDump(dir.file("tracks.txt"));
    std::vector<Node> tracks = layerNodes(trackDump, "LrTrackSelect", &shown);
    ASSERT_TRUE(shown) << where;
    // LrTrackSelect1: the first pack's ten tracks and the garage page.
    bool first = false;
    for (const Node& n : trackDump) first = first || (n.name == "LrTrackSelect" && n.cls == "LrTrackSelectNumbered<1>");
    EXPECT_TRUE(first) << where;
    EXPECT_EQ(stripPages(tracks), 11) << where;
    expectTidy(tracks, d, where + " tracks");
    int grey = 0, won = 0;
    for (const Node& n : trackDump) {
        grey += n.texture == "menuLevelSelectStarGray.png" ? 1 : 0;
        won += n.texture == "menuStageStar01.png" ? 1 : 0;
    }
    EXPECT_GE(grey, 3) << where;
    EXPECT_EQ(won, 0) << where;

    // The race started on the first track.
    EXPECT_NE(walk.output.find("race: state 0"), std::string::npos) << where << walk.output;
    std::vector<Node> raceDump = readDump(dir.file("race.txt"));
    bool menuLeft = false;
    layerNodes(raceDump, "LrTrackSelect", &menuLeft);
    EXPECT_FALSE(menuLeft) << where;
    // The level hint rests clear of the control tutorial and of the HUD's
    // pause image and time.
    std::vector<Node> hint = layerNodes(raceDump, "LrLevelHint", &shown);
    ASSERT_TRUE(shown) << where;
    expectTidy(hint, d, where + " level hint");
    std::vector<Node> around = layerNodes(raceDump, "LrStats");
    size_t tutorial = 0;
    for (const Node& n : raceDump)
        if (n.depth == 1 && n.texture.rfind("tutorial", 0) == 0) {
            around.push_back(n);
            ++tutorial;
        }
    EXPECT_EQ(tutorial, 3u) << where << ": the tilt tutorial shows";
    for (const Node& h : hint)
        for (const Node& o : around) {
            const bool overlap = h.x < o.x + o.w - 1 && o.x < h.x + h.w - 1 && h.y < o.y + o.h - 1 && o.y < h.y + h.h - 1;
            EXPECT_FALSE(overlap) << where << ": the level hint's " << h.name << " overlaps " << o.cls << " " << o.texture;
        }
    // The stored ghost type is the one whose image the button shows.
    const std::string stored = plistValue(dir.file("docs/gamedata.plist"), "d.get('ghostType')");
    const char* images[] = {"menuButtonGhostOff.png", "menuButtonGhostLast.png", "menuButtonGhostBest.png"};
    ASSERT_TRUE(stored == "0" || stored == "1" || stored == "2") << where << ": " << stored;
    EXPECT_EQ(after->texture, images[std::stoi(stored)]) << where;
}

TEST(MenuWalk, ByMouseOnEveryDevice) {
    for (const Device& d : kDevices) {
        TempDir dir;
        const double cx = d.w / 2;
        std::vector<std::string> s;
        auto add = [&](std::vector<std::string> lines) { s.insert(s.end(), lines.begin(), lines.end()); };
        add({at(kMenu, "dump " + dir.file("menu.txt")), at(kMenu, "screenshot " + dir.file("menu.png"))});
        add(menuBikeDumps(dir));
        add(tap(kMenu + 160, d, cx - 60, 40));  // Options
        add({at(kMenu + 200, "dump " + dir.file("options.txt")), at(kMenu + 200, "screenshot " + dir.file("options.png"))});
        add(tap(kMenu + 210, d, cx - 111, 48));  // Ghost
        add({at(kMenu + 230, "dump " + dir.file("ghost.txt"))});
        add(tap(kMenu + 240, d, 36, 44));  // Back
        add(tap(kMenu + 280, d, cx - 180, 40));  // Play
        add({at(kMenu + 350, "dump " + dir.file("packs.txt")), at(kMenu + 350, "screenshot " + dir.file("packs.png"))});
        add(tap(kMenu + 360, d, cx, d.h / 2 + 22));  // the first pack's tile
        add({at(kMenu + 440, "dump " + dir.file("tracks.txt")), at(kMenu + 440, "screenshot " + dir.file("tracks.png"))});
        add(tap(kMenu + 450, d, cx, d.h / 2 + 12));  // the first track's tile
        add({at(kMenu + 560, "dump " + dir.file("race.txt")), at(kMenu + 560, "screenshot " + dir.file("race.png"))});
        Walk walk = runWalk(dir, d, s, kMenu + 565);
        checkWalk(dir, d, walk, "mouse");
        keepShots(dir, d.name, {"menu.png", "options.png", "packs.png", "tracks.png", "race.png"});
        if (std::string(d.name) == "iphone5") {
            std::error_code ec;
            std::filesystem::create_directories("menu-walk", ec);
            for (const char* shot : {"menu.png", "options.png", "packs.png", "tracks.png", "race.png"})
                std::filesystem::copy_file(dir.file(shot), std::string("menu-walk/") + shot,
                                           std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
}

TEST(MenuWalk, ByKeysOnly) {
    for (const Device& d : kDevices) {
        TempDir dir;
        std::vector<std::string> s;
        auto add = [&](std::vector<std::string> lines) { s.insert(s.end(), lines.begin(), lines.end()); };
        add({at(kMenu, "dump " + dir.file("menu.txt"))});
        add(menuBikeDumps(dir));
        add(key(kMenu + 160, "G"));  // Options (4)
        add({at(kMenu + 200, "dump " + dir.file("options.txt"))});
        add(key(kMenu + 210, "Return"));  // Ghost (1)
        add({at(kMenu + 230, "dump " + dir.file("ghost.txt"))});
        add(key(kMenu + 240, "Backspace"));  // Back (2)
        add(key(kMenu + 280, "Return"));  // Play (1)
        add({at(kMenu + 350, "dump " + dir.file("packs.txt"))});
        add(key(kMenu + 360, "Return"));  // the centred pack
        add({at(kMenu + 440, "dump " + dir.file("tracks.txt"))});
        add(key(kMenu + 450, "Return"));  // the centred track
        add({at(kMenu + 560, "dump " + dir.file("race.txt"))});
        Walk walk = runWalk(dir, d, s, kMenu + 565);
        checkWalk(dir, d, walk, "keys");
    }
}

// The page or card of that name nearest the screen's centre (the one
// shown in a paged strip): its own nodes, or nothing.
std::vector<Node> shownPage(const std::vector<Node>& dump, const std::string& name, const Device& d) {
    size_t best = dump.size();
    double bestDistance = 1e9;
    for (size_t i = 0; i < dump.size(); ++i) {
        if (dump[i].name != name || dump[i].cls.rfind("Lr", 0) != 0) continue;
        const double distance = std::abs(dump[i].x + dump[i].w / 2 - d.w / 2);
        if (distance < bestDistance) bestDistance = distance, best = i;
    }
    std::vector<Node> out;
    for (size_t j = best + 1; j < dump.size() && dump[j].depth > dump[best].depth; ++j)
        if (dump[j].depth == dump[best].depth + 1) out.push_back(dump[j]);
    return out;
}

// The nodes under every visible node of that name whose child of the
// other name has that text (a tile or card found by its caption).
std::vector<Node> tileWith(const std::vector<Node>& dump, const std::string& tile, const std::string& child,
                           const std::string& text) {
    for (size_t i = 0; i < dump.size(); ++i) {
        if (dump[i].name != tile) continue;
        std::vector<Node> nodes;
        for (size_t j = i + 1; j < dump.size() && dump[j].depth > dump[i].depth; ++j) nodes.push_back(dump[j]);
        if (const Node* n = find(nodes, child); n && n->text == text) return nodes;
    }
    return {};
}

// Documents in which a pack (Dirt Bike Cup, 30 stars) and a bike (Old
// Garry, 30 stars and a back flip, which is made) lack one star each: three
// stars on nine Beginner tracks and two on the first Average track, the
// first track (k01) not yet raced. Written with plistlib.
void writeOneStarShortDocuments(const std::string& docs) {
    std::filesystem::create_directories(docs);
    CommandResult r = runPython(
        "import plistlib,sys,os\n"
        "d=sys.argv[1]\n"
        "plistlib.dump({'BackFlip360': 1}, open(os.path.join(d,'gamedata.plist'),'wb'))\n"
        "stars={'k12':3,'k33':3,'k36':3,'k05':3,'sno01':3,'k37':3,'k04':3,'k14':3,'woo02':3,'k07':2}\n"
        "for name,n in stars.items():\n"
        "    plistlib.dump({'bestStars': n, 'totalStars': n, 'bestTime': 40.0}, open(os.path.join(d,name+'.data'),'wb'))\n",
        {docs});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The road to the race and back by keys only, from documents one star
// short of a pack and a bike: packs (the pack locked, "1 left") → garage
// (the bike locked, "1 left") → back → the first pack → its first track →
// race → pause → continue → the goal → the summary, opened on the new
// pack, every page in turn → the new bike's page → the garage at the bike,
// now unlocked → back into the race → pause → Tracks → packs (the pack
// unlocked) → main menu. Every screen on the way is checked on screen and
// for overlapping buttons; the summary's time is the display's last.
void roadByKeys(const Device& d) {
    TempDir dir;
    writeOneStarShortDocuments(dir.file("docs"));
    std::vector<std::string> s;
    auto add = [&](std::vector<std::string> lines) { s.insert(s.end(), lines.begin(), lines.end()); };
    std::vector<std::string> shots;
    auto dumpAt = [&](int frame, const std::string& name) {
        add({at(frame, "dump " + dir.file(name + ".txt"))});
        if (name.rfind("hud", 0) != 0) {
            add({at(frame, "screenshot " + dir.file("road-" + name + ".png"))});
            shots.push_back("road-" + name + ".png");
        }
    };
    auto right = [&](int frame) { add(key(frame, "Right")); };
    add(key(kMenu, "Return"));  // Play (1)
    right(kMenu + 60);
    right(kMenu + 80);  // the third pack: Dirt Bike Cup
    dumpAt(kMenu + 130, "packs");
    add(key(kMenu + 140, "Left"));
    add(key(kMenu + 160, "Left"));
    add(key(kMenu + 190, "G"));  // Garage (4)
    for (int i = 0; i < 4; ++i) right(kMenu + 260 + 20 * i);  // the fifth card: Old Garry
    dumpAt(kMenu + 360, "garage0");
    add(key(kMenu + 370, "Backspace"));  // back to the packs (2)
    add(key(kMenu + 440, "Return"));     // Beginner
    add(key(kMenu + 520, "Return"));     // its first track
    const int race = kMenu + 640;
    add({at(race, "key-down Up")});  // the run starts, the throttle stays held
    add(key(race + 60, "Escape"));   // pause (9)
    dumpAt(race + 90, "pause");
    add(key(race + 100, "Escape"));  // continue (9)
    for (int f = race + 120; f < kSummary; f += 15) dumpAt(f, "hud" + std::to_string(f));
    const int S = kSummary;
    add({at(S, "key-up Up")});
    dumpAt(S + 240, "summary0");
    for (int page = 1; page < 6; ++page) {
        right(S + 190 + 60 * page);
        dumpAt(S + 240 + 60 * page, "summary" + std::to_string(page));
    }
    for (int i = 0; i < 4; ++i) add(key(S + 600 + 20 * i, "Left"));  // back to the new bike's page
    add(key(S + 700, "Return"));  // its garage
    dumpAt(S + 780, "garage1");
    add(key(S + 790, "Backspace"));  // back into the race
    add(key(S + 900, "Escape"));     // pause
    add(key(S + 930, "Backspace"));  // Tracks (2)
    dumpAt(S + 1000, "tracks");
    add(key(S + 1010, "Backspace"));
    dumpAt(S + 1080, "packs2");
    add(key(S + 1090, "Backspace"));
    dumpAt(S + 1160, "menu");
    Walk walk = runWalk(dir, d, s, S + 1165);
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    keepShots(dir, d.name, shots);
    const std::string where = std::string("keys ") + d.name;
    auto dump = [&](const std::string& name) { return readDump(dir.file(name + ".txt")); };

    // Before the run: the pack and the bike locked, one star short.
    std::vector<Node> packs = dump("packs");
    expectTidy(layerNodes(packs, "LrPackSelect"), d, where + " packs");
    std::vector<Node> cup = tileWith(packs, "LrPackSelectNode", "lbHeader", "Dirt Bike Cup");
    ASSERT_FALSE(cup.empty()) << where << walk.output;
    EXPECT_TRUE(find(cup, "spLocked")) << where;
    ASSERT_TRUE(find(cup, "lbUnlock1")) << where;
    EXPECT_EQ(find(cup, "lbUnlock1")->text, "Collect 30 stars, 1 left") << where;
    std::vector<Node> garage = dump("garage0");
    expectTidy(layerNodes(garage, "LrShop"), d, where + " garage");
    expectTidy(shownPage(garage, "LrShopNode", d), d, where + " garage card");
    std::vector<Node> garry = shownPage(garage, "LrShopNode", d);
    ASSERT_TRUE(find(garry, "lbBikeName")) << where;
    EXPECT_EQ(find(garry, "lbBikeName")->text, "Old Garry") << where;
    EXPECT_TRUE(find(garry, "spLocked")) << where;
    ASSERT_TRUE(find(garry, "lbUnlock1")) << where;
    EXPECT_EQ(find(garry, "lbUnlock1")->text, "Collect 30 stars, 1 left") << where;

    // The pause screen.
    bool shown = false;
    std::vector<Node> pause = layerNodes(dump("pause"), "LrPause", &shown);
    ASSERT_TRUE(shown) << where << walk.output;
    for (const char* name : {"btnPlay", "btnRestart", "btnBack", "btnGarage"}) EXPECT_TRUE(find(pause, name)) << name;
    expectTidy(pause, d, where + " pause");

    // The summary opens on the new pack; every page lies on the screen.
    const char* pages[] = {"LrSummaryNewPack", "LrSummaryNewBike", "LrSummaryTime",
                           "LrSummaryLeaderboard", "LrSummaryGarage", "LrSummaryMoreGames"};
    std::string summaryTime;
    for (int page = 0; page < 6; ++page) {
        std::vector<Node> summary = dump("summary" + std::to_string(page));
        std::vector<Node> frame = layerNodes(summary, "LrSummary", &shown);
        ASSERT_TRUE(shown) << where << " summary page " << page << walk.output;
        for (const char* name : {"btnRetry", "btnNext", "btnBack"}) EXPECT_TRUE(find(frame, name)) << where << name;
        expectTidy(frame, d, where + " summary");
        std::vector<Node> nodes = shownPage(summary, pages[page], d);
        EXPECT_FALSE(nodes.empty()) << where << ": page " << page << " is not " << pages[page];
        expectTidy(nodes, d, where + " " + pages[page]);
        if (page == 0) {
            const Node* name = find(nodes, "lbTrackName");
            ASSERT_TRUE(name) << where;
            EXPECT_EQ(name->text, "Dirt Bike Cup") << where;
        }
        if (page == 2 && find(nodes, "lbTimeVal")) summaryTime = find(nodes, "lbTimeVal")->text;
    }
    // The display's time as it showed last (it stands still from the goal
    // until the summary) is the summary's time.
    std::string hudTime;
    for (int f = race + 120; f < kSummary; f += 15)
        for (const Node& n : layerNodes(dump("hud" + std::to_string(f)), "LrStats"))
            if (n.cls == "GameEngineScoreLabelBMFont") hudTime = n.text;
    ASSERT_FALSE(hudTime.empty()) << where;
    EXPECT_EQ(summaryTime, hudTime) << where;

    // The garage at the new bike: unlocked now.
    garage = dump("garage1");
    garry = shownPage(garage, "LrShopNode", d);
    ASSERT_TRUE(find(garry, "lbBikeName")) << where << walk.output;
    EXPECT_EQ(find(garry, "lbBikeName")->text, "Old Garry") << where;
    EXPECT_FALSE(find(garry, "spLocked")) << where;
    EXPECT_TRUE(find(garry, "btnSelect")) << where;
    expectTidy(layerNodes(garage, "LrShop"), d, where + " garage after");
    expectTidy(garry, d, where + " garage card after");

    // Back: the race, its pause, the pack's tracks, the packs (the cup
    // unlocked), the main menu.
    layerNodes(dump("tracks"), "LrTrackSelect", &shown);
    EXPECT_TRUE(shown) << where;
    packs = dump("packs2");
    layerNodes(packs, "LrPackSelect", &shown);
    EXPECT_TRUE(shown) << where;
    cup = tileWith(packs, "LrPackSelectNode", "lbHeader", "Dirt Bike Cup");
    if (!cup.empty()) {
        EXPECT_FALSE(find(cup, "spLocked")) << where;
    }
    layerNodes(dump("menu"), "LrMenu", &shown);
    EXPECT_TRUE(shown) << where << walk.output;
    EXPECT_EQ(plistValue(dir.file("docs/gamedata.plist"), "d.get('totalStars', 0) > 0"), "True") << where;
}

TEST(MenuWalk, RoadByKeysThroughPauseSummaryAndGarageOnIphone4) { roadByKeys(kDevices[0]); }
TEST(MenuWalk, RoadByKeysThroughPauseSummaryAndGarageOnIphone5) { roadByKeys(kDevices[1]); }
TEST(MenuWalk, RoadByKeysThroughPauseSummaryAndGarageOnIpad) { roadByKeys(kDevices[2]); }

// After a run of the first track (k01, the first track of the first pack;
// the summary shows by frame 1700 as in the race-to-garage walk): the
// summary's record label, then Back to the pack's track selection, whose
// tile shows the best stars, then its Garage and the garage's Back, which
// return to the same track selection. By keys.
TEST(MenuWalk, SummaryBackShowsTheBestStarsAndTheGarageReturnsToTheTracks) {
    const Device& d = kDevices[1];
    TempDir dir;
    std::vector<std::string> s{"90 key-down Up"};
    auto add = [&](std::vector<std::string> lines) { s.insert(s.end(), lines.begin(), lines.end()); };
    auto shot = [&](int frame, const std::string& name) {
        add({at(frame, "dump " + dir.file(name + ".txt")), at(frame, "screenshot " + dir.file(name + ".png"))});
    };
    shot(1700, "after-summary");
    add(key(1710, "BackSpace"));  // Back (2)
    shot(1800, "after-tracks");
    add(key(1810, "G"));  // Garage (4)
    shot(1890, "after-garage");
    add(key(1900, "BackSpace"));  // Back (2)
    shot(1980, "after-back");
    std::string text;
    for (const std::string& line : s) text += line + "\n";
    writeText(dir.file("script.txt"), text);
    CommandResult r = runCommand({VM_PROGRAM, "--device", d.name, "--fixed-step", "--seed", "1", "--level", "k01",
                                  "--bike", "Dirt Bike", "--bundle", VM_TEST_BUNDLE, "--documents", dir.file("docs"),
                                  "--input", dir.file("script.txt"), "--frames", "1985"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    keepShots(dir, d.name, {"after-summary.png", "after-tracks.png", "after-garage.png", "after-back.png"});
    auto dump = [&](const std::string& name) { return readDump(dir.file(name + ".txt")); };

    // The first run of a track is a record.
    bool shown = false;
    layerNodes(dump("after-summary"), "LrSummary", &shown);
    ASSERT_TRUE(shown) << r.output;
    EXPECT_TRUE(find(shownPage(dump("after-summary"), "LrSummaryTime", d), "lbRecord"));

    const int best = std::stoi(plistValue(dir.file("docs/k01.data"), "d['bestStars']"));
    std::vector<Node> tracks = dump("after-tracks");
    layerNodes(tracks, "LrTrackSelect", &shown);
    ASSERT_TRUE(shown) << r.output;
    std::vector<Node> tile = tileWith(tracks, "LrTrackSelectNode", "lblTrackName", "01");
    ASSERT_FALSE(tile.empty());
    int won = 0, grey = 0;
    for (const Node& n : tile) {
        won += n.texture == "menuStageStar01.png" ? 1 : 0;
        grey += n.texture == "menuLevelSelectStarGray.png" ? 1 : 0;
    }
    EXPECT_EQ(won, best);
    EXPECT_EQ(won + grey, 3);

    layerNodes(dump("after-garage"), "LrShop", &shown);
    EXPECT_TRUE(shown) << r.output;
    std::vector<Node> back = dump("after-back");
    layerNodes(back, "LrTrackSelect", &shown);
    EXPECT_TRUE(shown) << r.output;
    layerNodes(back, "LrShop", &shown);
    EXPECT_FALSE(shown);
}

// A copy of the test bundle (links to its files) with the fixture's
// three-entry list and its previews.
std::string bundleWithFixtureList(const TempDir& dir) {
    namespace fs = std::filesystem;
    const std::string bundle = dir.file("bundle");
    fs::create_directories(bundle);
    for (const auto& entry : fs::directory_iterator(VM_TEST_BUNDLE)) {
        if (entry.path().filename() == "moreGames.plist") continue;
        fs::create_symlink(entry.path(), bundle + "/" + entry.path().filename().string());
    }
    // The fixture list beside this test: tests/content/moreGames3.plist.
    fs::copy_file(fs::path(VM_TESTS_DIR) / "content" / "moreGames3.plist", bundle + "/moreGames.plist");
    const char* art[] = {"menuPackPreviewSmallRed-hd.png", "menuPackPreviewSmallGreen-hd.png",
                         "menuPackPreviewSmallBlue-hd.png"};
    for (int i = 0; i < 3; ++i)
        fs::copy_file(std::string(VM_TEST_BUNDLE) + "/" + art[i],
                      bundle + "/moreGamesPreview" + std::to_string(i + 1) + ".png");
    return bundle;
}

TEST(MenuWalk, MoreGamesListsTheBundlesEntries) {
    const Device d = kDevices[1];
    struct Case {
        bool fixture;
        int rows;
    };
    for (Case c : {Case{true, 3}, Case{false, 0}}) {
        TempDir dir;
        const std::string bundle = c.fixture ? bundleWithFixtureList(dir) : std::string(VM_TEST_BUNDLE);
        const std::string recorder = dir.file("opened.txt");
        writeText(dir.file("recorder.sh"), "#!/bin/sh\necho \"$1\" >> " + recorder + "\n");
        std::filesystem::permissions(dir.file("recorder.sh"), std::filesystem::perms::owner_all);
        std::vector<std::string> s;
        auto add = [&](std::vector<std::string> lines) { s.insert(s.end(), lines.begin(), lines.end()); };
        add(key(kMenu, "R"));  // More games (3)
        add({at(kMenu + 60, "dump " + dir.file("more.txt")), at(kMenu + 60, "screenshot " + dir.file("more.png"))});
        // The first row's trailer button, 44 points below its middle at x 390.
        if (c.fixture) add(tap(kMenu + 70, d, 390, d.h - 90 - 44));
        add(tap(kMenu + 100, d, d.w - 20, 20));  // bottom right: back
        add({at(kMenu + 140, "dump " + dir.file("back.txt"))});
        std::string text;
        for (const std::string& line : s) text += line + "\n";
        writeText(dir.file("script.txt"), text);
        CommandResult r = runCommand({"env", "VELMORATRIX_URL_OPENER=" + dir.file("recorder.sh"), VM_PROGRAM, "--device",
                                      d.name, "--fixed-step", "--seed", "1", "--bundle", bundle, "--documents",
                                      dir.file("docs"), "--input", dir.file("script.txt"), "--frames",
                                      std::to_string(kMenu + 145)});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        if (c.fixture) keepShots(dir, d.name, {"more.png"});
        std::vector<Node> dump = readDump(dir.file("more.txt"));
        bool shown = false;
        layerNodes(dump, "LrMoreGames", &shown);
        ASSERT_TRUE(shown) << r.output;
        int buy = 0, trailers = 0, previews = 0;
        for (const Node& n : dump) {
            buy += n.texture == "buttonBuy.png" ? 1 : 0;
            trailers += n.texture == "watchTrailer.png" ? 1 : 0;
            previews += n.texture.rfind("moreGamesPreview", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(buy, c.rows);
        EXPECT_EQ(previews, c.rows);
        // Only the first entry's trailer id is usable.
        EXPECT_EQ(trailers, c.fixture ? 1 : 0);
        bool back = false;
        layerNodes(readDump(dir.file("back.txt")), "LrMenu", &back);
        EXPECT_TRUE(back) << r.output;
        if (c.fixture) {
            std::optional<Bytes> opened;
            for (int i = 0; i < 100 && !(opened = readFileBytes(recorder)); ++i) usleep(50000);
            ASSERT_TRUE(opened) << "the trailer's address never reached the opener\n" << r.output;
            EXPECT_NE(std::string(opened->begin(), opened->end()).find("trailerOne_1?autoplay=1"), std::string::npos);
        }
    }
}

}  // namespace
