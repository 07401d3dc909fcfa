/*
 * Tests the resolution-aware file lookup against a temporary bundle folder that each test fills
 * itself. The fixture points AppPaths at the folder. Through useDevice it selects a device profile
 * and scale, rebuilds the search order, purges cached lookups and sets the suffixes, so every
 * lookup sees only that call's settings. Tests check which variant a name resolves to and its
 * resolution type, suffix stripping, the per-device resolution order, the lookup cache, the
 * filename-lookup plist and lookups that skip resolutions.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "AppPaths.h"
#include "Assert.h"
#include "CCFileUtils.h"
#include "DeviceProfile.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "ccTypes.h"

namespace {

// A bundle folder and a device; the file lookup gets the launch settings
// ("-hd" for the retina phone and both pads, no fallback suffixes).
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setBundleDirectory(bundle.path());
        useDevice("iphone4", 2);
    }
    // The scale factor is process-wide, and resetting it keeps later tests at scale 1.
    void TearDown() override { ccSharedScaleFactor = 1; }

    CCFileUtils* useDevice(const char* profile, float scale) {
        DeviceProfile::setCurrent(profile);
        ccSharedScaleFactor = scale;
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        // The order is rebuilt for the profile and scale just set. Cached answers from the
        // previous device are then purged, since a cached name would otherwise keep its old path.
        fu->buildSearchResolutionsOrder();
        fu->purgeCachedEntries();
        fu->setEnableFallbackSuffixes(false);
        fu->setiPhoneRetinaDisplaySuffix("-hd");
        fu->setiPadSuffix("-hd");
        fu->setiPadRetinaDisplaySuffix("-hd");
        return fu;
    }
    // Creates any subfolders, as for "images/bike-hd.png", and writes the file's own name as its
    // content.
    void add(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(bundle.file(name)).parent_path());
        writeText(bundle.file(name), name);
    }

    TempDir bundle;
};

TEST_F(FileUtilsTest, FindsTheBestVariantForARetinaPhone) {
    for (const char* f : {"bike-hd.png", "bike.png", "wheel.png", "shadow-hdr.png", "shadow-hdr-hd.png",
                          "track-hd.pvr.ccz", "track.pvr.ccz", "images/bike-hd.png", "plain"})
        add(f);
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    struct Case {
        const char* asked;
        const char* found;  // relative to the bundle; "" for none
        int32_t type;
    };
    const Case cases[] = {
        {"bike.png", "bike-hd.png", kCCResolutioniPhoneRetinaDisplay},
        {"wheel.png", "wheel.png", kCCResolutionUnknown},
        {"bike-hd.png", "bike-hd.png", kCCResolutioniPhoneRetinaDisplay},  // already suffixed: as asked
        {"shadow-hdr.png", "shadow-hdr.png", kCCResolutioniPhoneRetinaDisplay},  // holds the suffix text
        {"track.pvr.ccz", "track-hd.pvr.ccz", kCCResolutioniPhoneRetinaDisplay},
        {"images/bike.png", "images/bike-hd.png", kCCResolutioniPhoneRetinaDisplay},
        {"plain", "plain", kCCResolutionUnknown},
        {"missing.png", "", kCCResolutionUnknown},
    };
    for (const Case& c : cases) {
        // Starts at -1 so an untouched type would show. The type is only compared when a file is
        // expected.
        int32_t type = -1;
        const std::string path = fu->fullPathForFilename(c.asked, &type);
        // An empty found string means the lookup must return an empty path.
        EXPECT_EQ(path, *c.found ? bundle.file(c.found) : "") << c.asked;
        if (*c.found) {
            EXPECT_EQ(type, c.type) << c.asked;
        }
    }
    // When nothing is found, fullPathFromRelativePath returns the name unchanged, where
    // fullPathForFilename returns "".
    EXPECT_EQ(fu->fullPathFromRelativePath("missing.png"), "missing.png");
    // No name is a misuse; the lookups that answer "not found" take it quietly.
    for (auto call : {+[](CCFileUtils* u) { u->fullPathFromRelativePath(""); },
                      +[](CCFileUtils* u) { int32_t t; u->fullPathFromRelativePath("", &t); }}) {
        try {
            call(fu);
            // Reached only if the call returned without asserting.
            ADD_FAILURE() << "no assertion";
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.message(), "CCFileUtils: Invalid path");
        }
    }
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    int32_t type = -1;
    // An absolute path to a missing file comes back as given, with type 0.
    EXPECT_EQ(fu->fullPathForFilename("/no/such/dir/a.png", &type), "/no/such/dir/a.png");
    EXPECT_EQ(type, 0);
    // Only bike.png has a "-hd" file beside it.
    EXPECT_TRUE(fu->iPhoneRetinaDisplayFileExistsAtPath("bike.png"));
    EXPECT_FALSE(fu->iPhoneRetinaDisplayFileExistsAtPath("wheel.png"));

    // Directory mode looks in the device folders.
    add("resources-iphonehd/car.png");
    // In directory mode, the resources-iphonehd folder is searched and the match is typed as
    // retina phone.
    fu->setSearchMode(kCCFileUtilsSearchDirectoryMode);
    EXPECT_EQ(fu->fullPathForFilename("car.png", &type), bundle.file("resources-iphonehd/car.png"));
    EXPECT_EQ(type, kCCResolutioniPhoneRetinaDisplay);
}

TEST_F(FileUtilsTest, StripsOnlyADeviceSuffixThatEndsTheBaseName) {
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    const std::pair<const char*, const char*> cases[] = {
        {"images/bike-hd.png", "images/bike.png"},
        {"shadow-hdr.png", "shadow-hdr.png"},
        {"a-hd-hd.png", "a.png"},
        {"map-hd.pvr.ccz", "map.pvr.ccz"},
        {"x-hd.y/readme", "x-hd.y/readme"},
        {"./images//bike-hd.png", "images/bike.png"},
        {"/abs/dir/../bike-hd.png", "/abs/bike.png"},
    };
    // Both trailing suffixes go from "a-hd-hd.png". A suffix inside a folder name, as in "x-hd.y",
    // stays. "./", "//" and ".." are normalised away.
    for (auto [path, stripped] : cases) EXPECT_EQ(fu->standarizePath(path), stripped) << path;
    // removeSuffix returns "" when the name does not end with the suffix. An empty suffix returns
    // the name untouched.
    EXPECT_EQ(fu->removeSuffix("-hd", "shadow-hdr.png"), "") << "a name that does not end with the suffix";
    EXPECT_EQ(fu->removeSuffix("", "a-hd.png"), "a-hd.png");

    // A phone without retina tries no suffix, so nothing is stripped.
    fu = useDevice("iphone4", 1);
    EXPECT_EQ(fu->removeSuffixFromFile("images/bike-hd.png"), "images/bike-hd.png");
}

TEST_F(FileUtilsTest, SearchOrderFollowsTheDevice) {
    struct Case {
        const char* profile;
        float scale;
        bool fallback;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"iphone4", 1, false, {"iphone", "default"}},
        {"iphone4", 2, false, {"iphonehd", "iphone", "default"}},
        {"iphone5", 2, false, {"iphone5hd", "iphonehd", "iphone5", "iphone", "default"}},
        {"ipad", 2, false, {"ipadhd", "ipad", "default"}},
        {"ipad", 2, true, {"ipadhd", "ipad", "iphone5hd", "iphonehd", "default"}},
    };
    for (const Case& c : cases) {
        CCFileUtils* fu = useDevice(c.profile, c.scale);
        fu->setEnableFallbackSuffixes(c.fallback);
        EXPECT_EQ(fu->searchResolutionsOrder(), c.order) << c.profile << " x" << c.scale;
    }
}

TEST_F(FileUtilsTest, CachedAnswersStayUntilPurged) {
    add("bike-hd.png");
    add("bike.png");
    add("bike-x.png");
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    EXPECT_EQ(fu->fullPathForFilename("bike.png"), bundle.file("bike-hd.png"));
    // Changing the suffix alone does not change the answer, because "bike.png" is already cached.
    // Only after the purge is the "-x" file found.
    fu->setiPhoneRetinaDisplaySuffix("-x");
    EXPECT_EQ(fu->fullPathForFilename("bike.png"), bundle.file("bike-hd.png"));
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("bike.png"), bundle.file("bike-x.png"));
    // Misses are not cached.
    EXPECT_EQ(fu->fullPathForFilename("late.png"), "");
    add("late.png");
    EXPECT_EQ(fu->fullPathForFilename("late.png"), bundle.file("late.png"));
}

TEST_F(FileUtilsTest, TheFilenameLookupRedirectsNamesOfVersion1Files) {
    add("b-hd.png");
    add("c.png");
    // Writes a plist with a metadata version and a filenames map from "a.png" to the given name.
    auto lookupFile = [this](const char* name, int version, const char* to) {
        Value v = Value::dictionary({{"metadata", Value::dictionary({{"version", version}})},
                                     {"filenames", Value::dictionary({{"a.png", to}})}});
        ASSERT_TRUE(PropertyList::writeXMLFile(bundle.file(name), v));
    };
    lookupFile("v2.plist", 2, "c.png");
    lookupFile("v1.plist", 1, "b.png");
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    // Neither the missing file nor the version-2 file loads any entries. Only the version-1 file
    // fills the table.
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");
    EXPECT_TRUE(fu->filenameLookup().empty());
    fu->loadFilenameLookupDictionaryFromFile("v1.plist");
    // "a.png" is redirected to "b.png", and the lookup then picks its retina variant "b-hd.png".
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle.file("b-hd.png"));
    std::filesystem::remove(bundle.file("b-hd.png"));
    // The answer is cached under "a.png", so it outlives the file's removal.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle.file("b-hd.png")) << "cached under the name asked";
}

TEST_F(FileUtilsTest, FilesWithoutVariantsComeFromTheBundleOnly) {
    add("shaders/blur.fsh");
    TempDir elsewhere;
    writeText(elsewhere.file("stray.fsh"), "x");
    const auto previous = std::filesystem::current_path();
    // The working directory holds only stray.fsh while the two lookups run. It is restored before
    // any expectation is checked.
    std::filesystem::current_path(elsewhere.path());
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    const std::string stray = fu->fullPathForFilenameIgnoringResolutions("stray.fsh");
    const std::string blur = fu->fullPathForFilenameIgnoringResolutions("shaders/blur.fsh");
    std::filesystem::current_path(previous);
    EXPECT_EQ(stray, "") << "the working directory is not searched";
    EXPECT_EQ(blur, bundle.file("shaders/blur.fsh"));
    // The relative-path form returns the name itself when nothing is found.
    EXPECT_EQ(fu->fullPathFromRelativePathIgnoringResolutions("stray.fsh"), "stray.fsh");
}

}  // namespace
