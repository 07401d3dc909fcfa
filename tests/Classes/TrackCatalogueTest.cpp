/*
 * Checks the track and theme catalogue that TrackManager and ThemeManager build, against a table
 * kept in the test. Each row splits on '|' into pack name, pack theme, required bike ('-' for
 * none) and a comma list of "file themeLetter" entries. The first test walks packs and tracks in
 * step with a running global index. The others check the previous/next chain over all tracks, the
 * four themes' assets, and selecting a pack and level file by name.
 */
#include <map>
#include <set>
#include <sstream>

#include "RaceDataTestSupport.h"
#include "ThemeManager.h"

namespace {

// The catalogue as the content plan lists it: pack, theme, bike, then each
// track's level file and theme (W Wood, D Desert, S Snow, O Ocean).
const char* const kCatalogue[] = {
    "Beginner|Wood|-|k01 W,k12 S,k33 D,k36 W,k05 D,sno01 S,k37 S,k04 O,k14 O,woo02 W",
    "Average|Ocean|-|k07 S,k03 O,k35 S,woo04 W,sno02 S,sno03 D,sno04 S,oce05 O,k15 W,r02 W",
    "Dirt Bike Cup|Wood|Dirt Bike|k02 O,k20 W",
    "Experienced|Desert|-|woo06 W,sno07 S,k38 O,woo03 W,k17 D,k08 S,des05 O,k06 D,k09 S,k23 D",
    "Future Bike Cup|Wood|Future Bike|k16 W,oce02 O",
    "Master|Wood|-|k10 W,k24 S,k19 O,des04 D,k22 D,k11 W,k25 D,des06 S,des01 D,oce04 O",
    "Quad Cup|Wood|Quad|k13 D,sno06 S",
    "Extreme|Wood|-|k34 D,k21 S,oce06 O,r03 W,woo07 W,oce01 O,k27 W,oce03 O,k32 D,k28 S",
    "Rocket Bike Cup|Wood|Rocket Bike|k39 S,k40 O",
    "Pro|Wood|-|p01 S,r05 W,k32 D,k30 O,r04 W,p02 S,p03 D,k31 W,p04 S,k26 O",
    "Rampage|Wood|-|k29 W,ram02 S,oceStones01 O,ram03 D,ram01 W,snowTrial01 S,woo01 W,ram06 D,ram05 O,snoStones01 S",
};

// Uses getline, so "a||b" gives an empty middle part, a trailing separator adds nothing, and empty
// text gives an empty vector.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// at() throws for any letter outside W, D, S and O, and gtest reports the throw as a failure.
std::string themeName(const std::string& letter) {
    static const std::map<std::string, std::string> names = {{"W", "Wood"}, {"D", "Desert"}, {"S", "Snow"},
                                                             {"O", "Ocean"}};
    return names.at(letter);
}

using TrackCatalogueTest = RaceDataTest;

// Seven regular packs of ten tracks plus four cups of two make 78 tracks; k32 appears in both
// Extreme and Pro, which leaves 77 files.
TEST_F(TrackCatalogueTest, ElevenPacksOf78TracksOn77LevelFiles) {
    TrackManager* manager = TrackManager::Instance();
    ASSERT_EQ(manager->trackPacks().size(), std::size(kCatalogue));
    const std::map<std::string, std::string> cupLeaderboards = {{"Dirt Bike Cup", "dirtBikeCup"},
                                                                {"Future Bike Cup", "futureBikeCup"},
                                                                {"Quad Cup", "quadCup"},
                                                                {"Rocket Bike Cup", "rocketCup"}};
    size_t trackIndex = 0;
    std::set<std::string> files;
    for (size_t p = 0; p < std::size(kCatalogue); ++p) {
        const std::vector<std::string> row = split(kCatalogue[p], '|');
        TrackPack* pack = manager->trackPacks()[p].get();
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(pack->name(), row[0]);
        // Pack indexes start at 1 and name the pack's class; for example, the third pack is
        // LrTrackSelect3.
        EXPECT_EQ(pack->index(), int32_t(p + 1));
        EXPECT_EQ(pack->className(), "LrTrackSelect" + std::to_string(p + 1));
        ASSERT_NE(pack->theme(), nullptr);
        EXPECT_EQ(pack->theme()->name(), row[1]);
        const bool cup = row[2] != "-";
        EXPECT_EQ(pack->isLeaderboardPack(), cup);
        EXPECT_EQ(pack->requiredBike(), cup ? row[2] : "");
        // The first pack has no unlocks. Each later pack has two, with indexes 0 and 1, and the
        // first is keyed by the pack's own name.
        EXPECT_EQ(pack->unlock1() != nullptr, p > 0);
        EXPECT_EQ(pack->unlock2() != nullptr, p > 0);
        if (p > 0) {
            EXPECT_EQ(pack->unlock1()->key(), row[0]);
            EXPECT_EQ(pack->unlock1()->index(), 0);
            EXPECT_EQ(pack->unlock2()->index(), 1);
        }

        const std::vector<std::string> tracks = split(row[3], ',');
        ASSERT_EQ(pack->tracks().size(), tracks.size());
        // Three stars per track: a ten-track pack allows 30.
        EXPECT_EQ(pack->possibleStars(), int32_t(3 * tracks.size()));
        for (size_t t = 0; t < tracks.size(); ++t) {
            const std::vector<std::string> fileAndTheme = split(tracks[t], ' ');
            Track* track = pack->tracks()[t].get();
            SCOPED_TRACE(fileAndTheme[0]);
            EXPECT_EQ(track, manager->tracks()[trackIndex].get()) << "the manager lists tracks in table order";
            EXPECT_EQ(track->landscapePath(), fileAndTheme[0]);
            // Names are the two-digit position in the pack: t = 8 gives "09" and t = 9 gives "10".
            EXPECT_EQ(track->name(), (t < 9 ? "0" : "") + std::to_string(t + 1));
            // The global index runs across packs, so Average's first track is 11.
            EXPECT_EQ(track->index(), int32_t(trackIndex + 1));
            EXPECT_EQ(track->indexInTrackPack(), int32_t(t + 1));
            EXPECT_EQ(track->trackPack(), pack);
            ASSERT_NE(track->theme(), nullptr);
            EXPECT_EQ(track->theme()->name(), themeName(fileAndTheme[1]));
            // Cup tracks append their position to the cup's board key, so Quad Cup's second track
            // ends in "quadCup2"; other tracks have an empty ID.
            EXPECT_EQ(track->leaderboardID(),
                      cup ? "com.vlq.Velmoratrix." + cupLeaderboards.at(row[0]) + std::to_string(t + 1) : "");
            // Level data is not loaded while the catalogue is built.
            EXPECT_FALSE(track->data());
            EXPECT_TRUE(track->isAvailable());
            EXPECT_TRUE(track->isUnlocked());
            files.insert(track->landscapePath());
            ++trackIndex;
        }
    }
    EXPECT_EQ(trackIndex, 78u);
    EXPECT_EQ(manager->tracks().size(), 78u);
    EXPECT_EQ(files.size(), 77u) << "\"k32\" is the one level file of two entries";
    EXPECT_EQ(files.count("k18"), 0u);
    EXPECT_EQ(manager->trackPackWithName("Extreme")->tracks()[8]->landscapePath(), "k32");
    EXPECT_EQ(manager->trackPackWithName("Pro")->tracks()[2]->landscapePath(), "k32");
}

TEST_F(TrackCatalogueTest, OneChainThroughAllPacksAndTheFirstTrackSelected) {
    TrackManager* manager = TrackManager::Instance();
    const auto& tracks = manager->tracks();
    EXPECT_EQ(tracks.front()->previousTrack(), nullptr);
    EXPECT_EQ(tracks.back()->nextTrack(), nullptr);
    EXPECT_EQ(tracks.back()->landscapePath(), "snoStones01");
    // The chain runs across pack boundaries, so Average's first track follows Beginner's tenth.
    for (size_t i = 0; i + 1 < tracks.size(); ++i) {
        EXPECT_EQ(tracks[i]->nextTrack(), tracks[i + 1].get());
        EXPECT_EQ(tracks[i + 1]->previousTrack(), tracks[i].get());
    }
    Track* average01 = manager->trackPackWithName("Average")->tracks()[0].get();
    EXPECT_EQ(average01->previousTrack(), manager->trackPackWithName("Beginner")->tracks()[9].get());

    // The default selection is the first pack's first track.
    EXPECT_EQ(manager->selectedTrackPack()->name(), "Beginner");
    EXPECT_EQ(manager->selectedTrack()->landscapePath(), "k01");
}

TEST_F(TrackCatalogueTest, ThemesAreTheFourBuiltInOnesFoundByExactName) {
    struct Row {
        const char* name;
        const char* background;
        const char* preview;
        const char* ambience;
        float volume;
        bool fov;
    };
    const Row rows[] = {
        {"Wood", "backgroundBlue.plist", "menuPackPreviewSmallBlue.png", "ambience_wind.mp3", 0.105f, true},
        {"Desert", "backgroundRed.plist", "menuPackPreviewSmallRed.png", "ambience_woods.mp3", 1.0f, false},
        {"Snow", "backgroundGreen.plist", "menuPackPreviewSmallGreen.png", "ambience_night.mp3", 0.08f, false},
        {"Ocean", "backgroundBlack.plist", "menuPackPreviewSmallYellow.png", "ambience_wind.mp3", 0.075f, false},
    };
    ThemeManager* themes = ThemeManager::Instance();
    ASSERT_EQ(themes->themes().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Theme* theme = themes->themes()[i].get();
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(theme->name(), rows[i].name);
        EXPECT_EQ(theme->backgroundConfiguration(), rows[i].background);
        EXPECT_EQ(theme->smallTrackPreview(), rows[i].preview);
        EXPECT_EQ(theme->bigPackPreviewLocked(), "menuPackPreviewLocked.png");
        EXPECT_EQ(theme->bigPackPreviewUnlocked(), "menuPackPreviewUnlocked.png");
        EXPECT_EQ(theme->ambience(), rows[i].ambience);
        EXPECT_FLOAT_EQ(theme->ambienceVolume(), rows[i].volume);
        EXPECT_EQ(theme->hasFOV(), rows[i].fov);
    }
    // Lookup is by exact, case-sensitive name, and an empty name finds nothing.
    EXPECT_EQ(themes->themeWithName("Snow"), themes->themes()[2].get());
    EXPECT_EQ(themes->themeWithName("snow"), nullptr);
    EXPECT_EQ(themes->themeWithName(""), nullptr);
}

TEST_F(TrackCatalogueTest, SelectingAPackAndTrackByNameForALiveRace) {
    // The shipped unlocks are applied before selecting by name.
    useShippedUnlocks();
    TrackManager* manager = TrackManager::Instance();
    Track* before = manager->selectedTrack();
    struct Case {
        const char* pack;
        const char* file;
        bool found;
    };
    const Case cases[] = {
        {"Pro", "k01", false},       // the file is only in another pack
        {"Nowhere", "k01", false},   // no such pack
        {"pro", "k32", false},       // pack names match exactly
        {"Pro", "k32", true},
    };
    // A failed selection leaves the selected track unchanged; only Pro with k32 (Pro's third
    // track) succeeds, so Pro stays selected.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + "/" + c.file);
        EXPECT_EQ(manager->setCurrentPack(c.pack, c.file), c.found);
        if (!c.found) {
            EXPECT_EQ(manager->selectedTrack(), before);
        }
    }
    EXPECT_EQ(manager->selectedTrackPack()->name(), "Pro");
    EXPECT_EQ(manager->selectedTrack(), manager->trackPackWithName("Pro")->tracks()[2].get());
}

}  // namespace
