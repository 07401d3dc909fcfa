// Runs the built program headless against a copy of the bundle with one
// damaged file at a time: it must still run its frames, say in one line which
// file is wrong and how, and lose nothing of the documents folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <map>
#include <random>
#include <sstream>

#include "CCImage.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBundle = fs::path(VM_PROGRAM).parent_path() / "bundle";

std::string readAll(const fs::path& path) {
    std::optional<Bytes> bytes = readFileBytes(path.string());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Every file below the folder, by relative path, with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readAll(e.path());
    return files;
}

// The output lines that contain the text.
size_t linesWith(const std::string& output, const std::string& text) {
    std::istringstream in(output);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

Bytes solidPNG(uint32_t w, uint32_t h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    return *CCImage::imageWithPixels(w, h, std::move(rgba), true)->pngRepresentation();
}

// A sheet of two frames over a 32 x 32 (64 x 64 for -hd) texture; with
// `outside`, the second frame reaches past the texture's right edge.
std::string sheet(int scale, bool outside) {
    auto frame = [&](int x, int w) {
        const std::string r = "{{" + std::to_string(x * scale) + ",0},{" + std::to_string(w * scale) + "," +
                              std::to_string(16 * scale) + "}}";
        return Value::dictionary({{"frame", r},
                                  {"offset", "{0,0}"},
                                  {"rotated", false},
                                  {"sourceSize", "{" + std::to_string(w * scale) + "," + std::to_string(16 * scale) + "}"}});
    };
    return PropertyList::toXML(Value::dictionary(
        {{"frames", Value::dictionary({{"left.png", frame(0, 16)}, {"right.png", frame(16, outside ? 48 : 16)}})},
         {"metadata", Value::dictionary({{"format", 2}, {"textureFileName", "sheet.png"}})}}));
}

struct Case {
    const char* name;
    // Damages the copy of the bundle or the documents folder.
    void (*damage)(const fs::path& bundle, const fs::path& documents);
    // The one line that must name the file and what is wrong (relative to
    // the bundle or documents folder, filled in by the test).
    std::string said;
    bool damagesTheStore;
};

void cutFont(const fs::path& bundle, size_t keep) {
    const std::string font = readAll(bundle / "Arial20-hd.fnt");
    ASSERT_GT(font.size(), keep);
    writeText((bundle / "Arial20-hd.fnt").string(), font.substr(0, keep));
}

TEST(BadInput, DamagedFilesAreNamedAndNothingOfThePlayersIsLost) {
    ASSERT_TRUE(fs::exists(kBundle / "Arial20-hd.fnt")) << kBundle;
    const Case cases[] = {
        {"undamaged", [](const fs::path&, const fs::path&) {}, "", false},
        {"font cut before its page line", [](const fs::path& b, const fs::path&) { cutFont(b, 100); },
         "CCLabelBMFont: font file 'Arial20.fnt' names no page image", false},
        {"font cut in its glyph list",
         [](const fs::path& b, const fs::path&) { cutFont(b, readAll(b / "Arial20-hd.fnt").size() / 2); },
         "CCBMFontConfiguration: 'Arial20.fnt' defines ", false},
        {"PNG with a bad CRC",
         [](const fs::path& b, const fs::path&) {
             std::string png = readAll(b / "cc_fps_images-hd.png");
             ASSERT_GT(png.size(), 33u);
             png[29] = char(png[29] ^ 0x55);  // the header chunk's CRC
             writeText((b / "cc_fps_images-hd.png").string(), png);
         },
         "cannot load image '@BUNDLE@/cc_fps_images-hd.png': PNG: IHDR: CRC error", false},
        {"sprite sheet with a frame outside its texture",
         [](const fs::path& b, const fs::path&) { writeText((b / "sheet-hd.plist").string(), sheet(2, true)); },
         "rect {{32, 0}, {96, 32}} lies outside its texture 'sheet.png' (64 x 64 pixels)", false},
        {"empty particle list",
         [](const fs::path& b, const fs::path&) { writeText((b / "particleSampleEmbedded.plist").string(), ""); },
         "Particles: cannot read '@BUNDLE@/particleSampleEmbedded.plist'", false},
        {"store of random bytes",
         [](const fs::path&, const fs::path& d) {
             std::mt19937 rng(77);
             Bytes junk(4096);
             for (auto& byte : junk) byte = uint8_t(rng());
             junk[0] = 0x8f;  // neither "<?xml" nor "bplist"
             writeBytes((d / "gamedata.plist").string(), junk);
         },
         "GameEngineStorage: cannot read '@DOCUMENTS@/gamedata.plist'", true},
        {"store that is a folder",
         [](const fs::path&, const fs::path& d) {
             fs::create_directories(d / "gamedata.plist");
             writeText((d / "gamedata.plist" / "inside.txt").string(), "keep me");
         },
         "GameEngineStorage: cannot read '@DOCUMENTS@/gamedata.plist'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path bundle = fs::path(dir.path()) / "bundle";
        const fs::path documents = fs::path(dir.path()) / "documents";
        fs::copy(kBundle, bundle, fs::copy_options::recursive);
        // A sheet of our own beside the bundle's files.
        writeBytes((bundle / "sheet.png").string(), solidPNG(32, 32));
        writeBytes((bundle / "sheet-hd.png").string(), solidPNG(64, 64));
        writeText((bundle / "sheet.plist").string(), sheet(1, false));
        writeText((bundle / "sheet-hd.plist").string(), sheet(2, false));
        // The player's files, which must come through untouched.
        fs::create_directories(documents);
        writeText((documents / "Track01.data").string(),
                  PropertyList::toXML(Value::dictionary({{"totalStars", 3}})));
        writeText((documents / "notes.txt").string(), "not ours");
        c.damage(bundle, documents);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::map<std::string, std::string> before = snapshot(documents);

        CommandResult r = runCommand({VM_PROGRAM, "--scene", "bundle", "--frames", "30", "--fixed-step", "--bundle",
                                      bundle.string(), "--documents", documents.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;

        if (c.said.empty()) {
            for (const char* trouble : {"cannot", "outside", "names no page", "it announces", "Error"})
                EXPECT_EQ(linesWith(r.output, trouble), 0u) << trouble << "\n" << r.output;
        } else {
            std::string said = c.said;
            for (auto [mark, path] : {std::pair{"@BUNDLE@", bundle}, std::pair{"@DOCUMENTS@", documents}})
                if (size_t at = said.find(mark); at != std::string::npos) said.replace(at, strlen(mark), path.string());
            EXPECT_EQ(linesWith(r.output, said), 1u) << said << "\n" << r.output;
        }

        // Nothing of the documents folder is lost or changed; a damaged store
        // is kept, whole, under its aside name, and a good one replaces it.
        const std::map<std::string, std::string> after = snapshot(documents);
        for (const auto& [name, content] : before) {
            if (c.damagesTheStore && name.rfind("gamedata.plist", 0) == 0) continue;
            auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name;
            EXPECT_EQ(found->second, content) << name;
        }
        if (c.damagesTheStore) {
            std::vector<std::string> kept;
            for (const auto& e : fs::directory_iterator(documents))
                if (e.path().filename().string().rfind("gamedata.plist.unreadable-", 0) == 0)
                    kept.push_back(e.path().filename().string());
            ASSERT_EQ(kept.size(), 1u);
            for (const auto& [name, content] : before) {
                if (name.rfind("gamedata.plist", 0) != 0) continue;
                const std::string moved = kept[0] + name.substr(std::string("gamedata.plist").size());
                ASSERT_TRUE(after.count(moved)) << moved;
                EXPECT_EQ(after.at(moved), content) << moved;
            }
        }
        std::string error;
        std::optional<Value> store = PropertyList::readFile((documents / "gamedata.plist").string(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->isDictionary());
        for (const auto& e : fs::directory_iterator(documents))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

// A folder that is not a bundle, and a level or a bike the race would not
// find, stop the start with one line that names them, before any window
// opens; nothing is written to the documents folder.
TEST(BadInput, NamesOfNothingAreRefusedAtStart) {
    TempDir dir;
    const fs::path empty = fs::path(dir.path()) / "empty";
    fs::create_directories(empty);
    const fs::path file = fs::path(dir.path()) / "file";
    writeText(file.string(), "not a folder");
    const fs::path documents = fs::path(dir.path()) / "documents";
    auto bundleLine = [](const fs::path& bundle, const char* said) {
        return "velmoratrix: bundle folder \"" + bundle.string() + "\" " + said + "\n";
    };
    const std::string bikes =
        "Dirt Bike, Girls Bike, Experior, The Flash, Old Garry, White Fox, Rally Master, Quad, Skull Rider, "
        "Future Bike, The Tank, Super Bike, Rocket Bike, Kids, Special Bike";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--bundle", (fs::path(dir.path()) / "missing").string()},
         bundleLine(fs::path(dir.path()) / "missing", "does not exist")},
        {{"--bundle", file.string()}, bundleLine(file, "does not exist")},
        {{"--bundle", empty.string()}, bundleLine(empty, "holds no Info.plist")},
        {{"--bundle", kBundle.string(), "--level", "nosuchlevel"},
         "velmoratrix: no track of the table and no level file of the bundle is named \"nosuchlevel\"\n"},
        {{"--bundle", kBundle.string(), "--level", "k01", "--bike", "Nope"},
         "velmoratrix: no bike is named \"Nope\"; the bikes are: " + bikes + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> command{VM_PROGRAM, "--frames", "5", "--fixed-step", "--documents",
                                         documents.string()};
        command.insert(command.end(), c.args.begin(), c.args.end());
        CommandResult r = runCommand(command);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_EQ(r.output, c.said);
        EXPECT_FALSE(fs::exists(documents / "gamedata.plist"));
    }
}

}  // namespace
