// The table's track sources and the levels the default bundle holds: each
// source names its pack, number and theme as the table has them, with its
// idea and a signature feature no other track of its pack shares; the
// bundle holds only table levels, each with one start, one goal, three
// increasing star times, ground under the bike and the theme's ground; the
// levels together place every level-object class the game registers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "AppPaths.h"
#include "GameClasses.h"
#include "GameEngineLandscapeClasses.h"
#include "GameEngineDataFile.h"
#include "TestPaths.h"
#include "Theme.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"
#include "TestSupport.h"

namespace {

// Source and bundle paths come from build-time macros.
const std::string kTracks = std::string(VM_CONTENT_DIR) + "/tracks";
const std::string kBundle = VM_BUNDLE_DIR;

// A missing file gives an empty string, since nothing can be read from the unopened stream.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> trackSources() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(kTracks))
        if (e.path().extension() == ".track") out.push_back(e.path().stem().string());
    // directory_iterator order is unspecified; sorting keeps the order of files, and of failures,
    // the same between runs.
    std::sort(out.begin(), out.end());
    return out;
}

// The ground fill each theme's tracks use.
const std::map<std::string, std::string> kThemeFill{
    {"Wood", "earth.png"}, {"Desert", "canyon.png"}, {"Snow", "snow.png"}, {"Ocean", "shore.png"}};

// The opening lines of a track source:
//   # FILE "TITLE" (PACK NN, theme THEME)
//   # Idea: ...
//   # Signature: ...
struct Header {
    bool ok = false;
    std::string file, title, pack, number, theme, idea, signature;
};
Header parseHeader(const std::string& text) {
    Header h;
    std::istringstream in(text);
    std::string first, idea, signature;
    // Fewer than three lines leaves ok false.
    if (!std::getline(in, first) || !std::getline(in, idea) || !std::getline(in, signature)) return h;
    // Example: # k01 "Hill" (Beginner 01, theme Wood). The file is taken from index 2 up to the
    // space before the first quote, giving k01. The pack and number are split at the last space,
    // so a pack like Dirt Bike Cup stays whole. The theme runs from after ", theme " to the last
    // ')'.
    const size_t q1 = first.find('"'), q2 = first.find('"', q1 + 1), open = first.find(" (", q2);
    const size_t comma = first.find(", theme ", open), close = first.rfind(')');
    if (first.rfind("# ", 0) != 0 || q1 == std::string::npos || q2 == std::string::npos || open == std::string::npos ||
        comma == std::string::npos || close == std::string::npos || close < comma)
        return h;
    h.file = first.substr(2, q1 - 3);
    h.title = first.substr(q1 + 1, q2 - q1 - 1);
    const std::string packAndNumber = first.substr(open + 2, comma - open - 2);
    const size_t space = packAndNumber.rfind(' ');
    if (space == std::string::npos) return h;
    h.pack = packAndNumber.substr(0, space);
    h.number = packAndNumber.substr(space + 1);
    h.theme = first.substr(comma + 8, close - comma - 8);
    if (idea.rfind("# Idea: ", 0) != 0 || signature.rfind("# Signature: ", 0) != 0) return h;
    h.idea = idea.substr(8);
    h.signature = signature.substr(13);
    // ok needs a two-character number and a non-empty idea and signature. Fields parsed before a
    // failed check stay filled, but ok stays false.
    h.ok = h.number.size() == 2 && !h.idea.empty() && !h.signature.empty();
    return h;
}

class TracksContentTest : public ::testing::Test {
protected:
    // Each test points the app's documents at its own temporary directory.
    void SetUp() override { AppPaths::setDocumentsDirectory(docs.path()); }
    // The table entry (first one) of a level file.
    static Track* entry(const std::string& file) {
        for (const Ref<Track>& t : TrackManager::Instance()->tracks())
            if (t->landscapePath() == file) return t.get();
        return nullptr;
    }
    TempDir docs;
};

TEST_F(TracksContentTest, SourcesNameTheirTableEntryThemeIdeaAndSignature) {
    std::map<std::string, std::set<std::string>> signatures;
    std::vector<std::string> files = trackSources();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(TrackManager::isCatalogueLandscapePath(file)) << "not a level of the table";
        const std::string text = readAll(kTracks + "/" + file + ".track");
        const Header h = parseHeader(text);
        ASSERT_TRUE(h.ok) << text.substr(0, 200);
        // m[0] is empty, so m[1] to m[7] follow the header's order: file, title, pack, number,
        // theme, idea, signature.
        const std::string m[] = {"", h.file, h.title, h.pack, h.number, h.theme, h.idea, h.signature};
        EXPECT_EQ(m[1], file);
        bool found = false;
        for (const Ref<TrackPack>& pack : TrackManager::Instance()->trackPacks()) {
            if (pack->name() != m[3]) continue;
            for (const Ref<Track>& t : pack->tracks())
                if (t->name() == m[4]) {
                    found = true;
                    EXPECT_EQ(t->landscapePath(), file) << "the table's " << pack->name() << " " << t->name();
                    ASSERT_TRUE(t->theme());
                    EXPECT_EQ(t->theme()->name(), m[5]) << "the theme the table gives";
                }
        }
        EXPECT_TRUE(found) << "no table entry " << m[3] << " " << m[4];
        // insert returns false on a repeat, so two tracks of one pack sharing a signature fail;
        // each pack keeps its own set.
        EXPECT_TRUE(signatures[m[3]].insert(m[7]).second) << "signature shared in the pack";
        // The ground is drawn in the theme's fill.
        const std::string fill = kThemeFill.at(m[5]);
        EXPECT_NE(text.find("fill " + fill), std::string::npos) << "ground fill " << fill;
    }

    // The README lists every table entry with its idea and signature (later
    // packs "to come").
    const std::string readme = readAll(kTracks + "/README.md");
    int rows = 0;
    for (const Ref<TrackPack>& pack : TrackManager::Instance()->trackPacks())
        for (const Ref<Track>& t : pack->tracks()) {
            ++rows;
            // A row begins with pack, track name and level file between pipes.
            const std::string row = "| " + pack->name() + " | " + t->name() + " | " + t->landscapePath() + " | ";
            const size_t at = readme.find(row);
            ASSERT_NE(at, std::string::npos) << row;
            // If the row is the README's last line and has no newline, find returns npos and
            // substr takes the rest.
            const std::string line = readme.substr(at, readme.find('\n', at) - at);
            const bool built = std::filesystem::exists(kTracks + "/" + t->landscapePath() + ".track");
            // A row says "to come" exactly when its level has no source yet.
            EXPECT_EQ(line.find("to come") == std::string::npos, built) << line;
        }
    EXPECT_EQ(rows, 78);
}

TEST_F(TracksContentTest, TheBundleHoldsTableLevelsThatARaceCanUse) {
    std::set<std::string> inBundle;
    for (const auto& e : std::filesystem::directory_iterator(kBundle))
        if (e.path().extension() == ".landscape") inBundle.insert(e.path().stem().string());
    // Every bundled level must be a table level, even one that has no source.
    for (const std::string& file : inBundle) EXPECT_TRUE(TrackManager::isCatalogueLandscapePath(file)) << file;
    for (const std::string& file : trackSources()) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(inBundle.count(file));
        std::string error;
        std::optional<Value> level = GameEngineDataFile::read(kBundle + "/" + file + ".landscape",
                                                              DataFileType::Landscape, &error);
        ASSERT_TRUE(level) << error;
        int starts = 0, goals = 0;
        double startX = 0, startY = 0;
        std::vector<std::vector<std::pair<double, double>>> grounds;
        for (const Value& node : (*level)["nodes"].asArray()) {
            // The start is found by its Name and the goal by its className.
            if (const Value* name = node.find("Name"); name && name->isString() && name->asString() == "startPos") {
                ++starts;
                startX = node["position.x"].intValue() / 2.0, startY = node["position.y"].intValue() / 2.0;
            }
            if (const Value* c = node.find("className"); c && c->isString() && c->asString() == "Goal") ++goals;
            if (const Value* points = node.find("Points")) {
                // Nodes with Points are ground; each must be at zOrder -3 or below.
                EXPECT_LE(node["zOrder"].intValue(), -3) << "ground above the bike";
                std::vector<std::pair<double, double>> mains;
                for (const Value& p : points->asArray())
                    mains.emplace_back(p["mainPoint.x"].intValue() / 2.0, p["mainPoint.y"].intValue() / 2.0);
                // Two equal main points in a row would make an edge of no length.
                for (size_t i = 1; i < mains.size(); ++i) EXPECT_NE(mains[i], mains[i - 1]) << "edge of no length";
                grounds.push_back(mains);
            }
            // Drawn nodes have a box around what they draw.
            if (const Value* image = node.find("image"); image && !node.find("Points")) {
                EXPECT_GT(node["size.width"].intValue() * node["size.height"].intValue(), 0) << image->asString();
                // The race's sheets: 0 in front of the terrain with the bike
                // (its parts at zOrder 0 and up), 1 behind the terrain. An
                // image of sheet 0 stays behind the bike (a goal draws none).
                const int64_t sheet = node["spriteSheetIndex"].intValue();
                EXPECT_TRUE(sheet == 0 || sheet == 1) << image->asString();
                const Value* c = node.find("className");
                if (sheet == 0 && !(c && c->isString() && c->asString() == "Goal"))
                    EXPECT_LT(node["zOrder"].intValue(), 0) << image->asString() << " over the bike";
            }
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(goals, 1);
        // at(0) throws on an empty Keys array, failing the test.
        const Value& keys = (*level)["Keys"].asArray().at(0);
        const double s3 = keys["seconds3Stars"].doubleValue(), s2 = keys["seconds2Stars"].doubleValue(),
                     s1 = keys["seconds1Stars"].doubleValue();
        EXPECT_GT(s3, 0);
        EXPECT_LT(s3, s2);
        EXPECT_LT(s2, s1);
        // The start stands just above the ground, and the usual ground is
        // high enough for the camera (never below y 0) to frame the bike.
        double groundAtStart = -1e9;
        // Only main points are used, not curves. For each edge whose x-range holds startX, the
        // higher endpoint is taken, and the highest over all grounds counts as the ground at the
        // start.
        for (const auto& g : grounds)
            for (size_t i = 0; i + 1 < g.size(); ++i)
                if (g[i].first <= startX && startX <= g[i + 1].first)
                    groundAtStart = std::max(groundAtStart, std::max(g[i].second, g[i + 1].second));
        EXPECT_GT(startY, groundAtStart);
        EXPECT_LT(startY - groundAtStart, 80);
        EXPECT_GE(groundAtStart, 150);
    }
}

// The game's level-object classes are those it registers beside the
// engine's own landscape node classes; together the default levels place
// each of them at least once.
TEST_F(TracksContentTest, TheLevelsPlaceEveryLevelObjectClass) {
    // Registers the game's classes so names() lists them beside the engine's own.
    GameRegisterLevelClasses();
    std::set<std::string> classes;
    for (const std::string& name : GameEngineLandscapeClasses::names())
        if (name.rfind("GameEngineLandscape", 0) != 0) classes.insert(name);
    EXPECT_EQ(classes.size(), 20u);

    std::map<std::string, int> levelsUsing;
    int levels = 0;
    for (const auto& e : std::filesystem::directory_iterator(kBundle)) {
        if (e.path().extension() != ".landscape") continue;
        std::string error;
        std::optional<Value> level = GameEngineDataFile::read(e.path().string(), DataFileType::Landscape, &error);
        ASSERT_TRUE(level) << e.path() << ": " << error;
        ++levels;
        // A set per level, so a class counts once per level however many nodes place it.
        std::set<std::string> here;
        for (const Value& node : (*level)["nodes"].asArray())
            if (const Value* c = node.find("className"); c && c->isString()) {
                // Every className, game or engine, must resolve to a registered class.
                EXPECT_TRUE(GameEngineLandscapeClasses::find(c->asString()))
                    << e.path().stem() << ": no class \"" << c->asString() << "\"";
                if (classes.count(c->asString())) here.insert(c->asString());
            }
        for (const std::string& c : here) ++levelsUsing[c];
    }
    std::set<std::string> missing;
    std::string counts;
    for (const std::string& c : classes) {
        if (!levelsUsing.count(c)) missing.insert(c);
        else counts += " " + c + "=" + std::to_string(levelsUsing[c]);
    }
    // The summary is printed for information; only the list of unplaced classes fails the test.
    std::cout << "level-object classes in use: " << levelsUsing.size() << " of " << classes.size() << " in " << levels
              << " levels;" << counts << "\n";
    std::string unused;
    for (const std::string& c : missing) unused += " " + c;
    EXPECT_TRUE(unused.empty()) << "no default level places" << unused;
}

TEST_F(TracksContentTest, LevelsUnpackWithDatatoolAndReadInPython) {
    TempDir dir;
    std::vector<std::string> args;
    for (const std::string& file : trackSources()) {
        const std::string out = dir.file(file + ".plist");
        // Each bundled level is unpacked by datatool to a plist that Python's plistlib can load.
        CommandResult r = runCommand({VM_DATATOOL, "unpack", "landscape", kBundle + "/" + file + ".landscape", out});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        args.push_back(out);
    }
    // The script prints "bad" for each failing file and a final count, exiting 0 either way, so
    // the exact output is compared below.
    CommandResult r = runPython(R"(
import plistlib, sys
for path in sys.argv[1:]:
    d = plistlib.load(open(path, 'rb'))
    starts = [n for n in d['nodes'] if n.get('Name') == 'startPos']
    goals = [n for n in d['nodes'] if n.get('className') == 'Goal']
    k = d['Keys'][0]
    times = [k['seconds3Stars'], k['seconds2Stars'], k['seconds1Stars']]
    if len(starts) != 1 or len(goals) != 1 or not (0 < times[0] < times[1] < times[2]):
        print('bad', path, len(starts), len(goals), times)
print('checked', len(sys.argv) - 1)
)", args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "checked " + std::to_string(args.size()) + "\n");
}

}  // namespace
