// The track tools on the default bundle: the standard autopilot finishes
// every track of each pack under its two-star time within a time budget (the
// first and last pack on the other device screens too); the
// unlock walk opens every pack, track and bike from a fresh store with two
// stars a track and names what never opens; the contact sheet draws every
// level and crosses out one it cannot read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"

namespace {

const std::string kBundle = VM_BUNDLE_DIR;

std::vector<std::map<std::string, std::string>> rides(const std::string& output) {
    std::vector<std::map<std::string, std::string>> out;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("track\t", 0) != 0) continue;
        std::map<std::string, std::string> f;
        std::istringstream ls(line);
        std::string field;
        while (std::getline(ls, field, '\t'))
            if (size_t eq = field.find('='); eq != std::string::npos) f[field.substr(0, eq)] = field.substr(eq + 1);
        out.push_back(f);
    }
    return out;
}

// The game's table: each pack's level files, in order.
struct PackRide {
    const char* pack;
    std::vector<std::string> files;
};

const PackRide kPacks[] = {
    {"Beginner", {"k01", "k12", "k33", "k36", "k05", "sno01", "k37", "k04", "k14", "woo02"}},
    {"Average", {"k07", "k03", "k35", "woo04", "sno02", "sno03", "sno04", "oce05", "k15", "r02"}},
    {"Dirt Bike Cup", {"k02", "k20"}},
    {"Experienced", {"woo06", "sno07", "k38", "woo03", "k17", "k08", "des05", "k06", "k09", "k23"}},
    {"Future Bike Cup", {"k16", "oce02"}},
    {"Master", {"k10", "k24", "k19", "des04", "k22", "k11", "k25", "des06", "des01", "oce04"}},
    {"Quad Cup", {"k13", "sno06"}},
    {"Extreme", {"k34", "k21", "oce06", "r03", "woo07", "oce01", "k27", "oce03", "k32", "k28"}},
    {"Rocket Bike Cup", {"k39", "k40"}},
    {"Pro", {"p01", "r05", "k32", "k30", "r04", "p02", "p03", "k31", "p04", "k26"}},
    {"Rampage", {"k29", "ram02", "oceStones01", "ram03", "ram01", "snowTrial01", "woo01", "ram06", "ram05", "snoStones01"}},
};

void PrintTo(const PackRide& p, std::ostream* os) { *os << p.pack; }

// Rides the pack's tracks with the standard autopilot on the device
// profile: each finishes under its two-star time, within the time budget.
void expectStandardRideUnderTwoStars(const PackRide& p, const std::string& device) {
    std::vector<std::string> expected;
    for (const std::string& f : p.files)
        if (std::filesystem::exists(std::string(VM_CONTENT_DIR) + "/tracks/" + f + ".track")) expected.push_back(f);
    const auto start = std::chrono::steady_clock::now();
    CommandResult r = runCommand({VM_TRACKBOT, "--bundle", kBundle, "--device", device, "--pack", p.pack, "--existing"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const auto rs = rides(r.output);
    std::vector<std::string> ridden;
    for (const auto& f : rs) {
        SCOPED_TRACE(f.at("pack") + " " + f.at("file"));
        ridden.push_back(f.at("file"));
        EXPECT_EQ(f.at("pack"), p.pack);
        EXPECT_EQ(f.at("result"), "finished") << (f.count("problem") ? f.at("problem") : std::string());
        EXPECT_LT(std::stod(f.at("time")), std::stod(f.at("s2")));
        EXPECT_GE(std::stoi(f.at("stars")), 2);
    }
    EXPECT_EQ(ridden, expected) << r.output;
    // Sanitized builds ride several times slower than a plain build, which
    // is held to 6 minutes on two cores for all 78.
    EXPECT_LT(seconds, 60.0 + 60.0 * double(expected.size())) << "riding took " << seconds << " s";
}

class TracksRidePack : public testing::TestWithParam<PackRide> {};

// One pack a test, so the suite spreads the rides over its cores.
TEST_P(TracksRidePack, TheStandardAutopilotFinishesEveryTrackUnderTwoStars) {
    expectStandardRideUnderTwoStars(GetParam(), "iphone5");
}

INSTANTIATE_TEST_SUITE_P(Packs, TracksRidePack, testing::ValuesIn(kPacks), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.pack; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// The first and the last pack also on the other screens: a wider or
// narrower view must not change how a track rides.
struct DeviceRide {
    const char* device;
    PackRide pack;
};

void PrintTo(const DeviceRide& d, std::ostream* os) { *os << d.pack.pack << " on " << d.device; }

class TracksRideDevice : public testing::TestWithParam<DeviceRide> {};

TEST_P(TracksRideDevice, TheStandardAutopilotFinishesEveryTrackUnderTwoStars) {
    expectStandardRideUnderTwoStars(GetParam().pack, GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Devices, TracksRideDevice,
                         testing::Values(DeviceRide{"iphone4", kPacks[0]}, DeviceRide{"ipad", kPacks[0]},
                                         DeviceRide{"iphone4", kPacks[10]}, DeviceRide{"ipad", kPacks[10]}),
                         [](const auto& info) {
                             std::string device = info.param.device;
                             device[0] = char(std::toupper(static_cast<unsigned char>(device[0])));
                             std::string name = std::string(info.param.pack.pack) + "On" + device;
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                                        name.end());
                             return name;
                         });

TEST(TracksRide, AnUnknownPackIsAUsageError) {
    CommandResult r = runCommand({VM_TRACKBOT, "--bundle", kBundle, "--pack", "Nowhere"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("no pack \"Nowhere\" in the table"), std::string::npos) << r.output;
}

TEST(TracksRide, BadTracksCountAsFailedAndTheRestRideOn) {
    TempDir docs;
    CommandResult r = runCommand({VM_TRACKBOT, "--bundle", kBundle, "--documents", docs.path(), "Beginner:k99",
                                  "Beginner:k01"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const auto rs = rides(r.output);
    ASSERT_EQ(rs.size(), 2u) << r.output;
    EXPECT_EQ(rs[0].at("result"), "not-in-table");
    EXPECT_EQ(rs[1].at("result"), "finished") << r.output;
    EXPECT_EQ(runCommand({VM_TRACKBOT, "--mode", "sideways", "k01"}).exitCode, 2);
}

TEST(TracksRide, TheUnlockWalkOpensEverythingWithTwoStarsATrack) {
    CommandResult r = runCommand({VM_UNLOCKWALK, "--bundle", kBundle, "--stars", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("opened 11 of 11 packs, 78 of 78 tracks, 15 of 15 bikes"), std::string::npos) << r.output;
    // Without the stunts the skill bikes stay shut, and are named.
    r = runCommand({VM_UNLOCKWALK, "--bundle", kBundle, "--stars", "2", "--no-stunts"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("the bike \"Kids\" never opens"), std::string::npos) << r.output;
}

TEST(TracksRide, AnUnreachablePackIsNamed) {
    // A bundle whose unlock description asks 999 stars for Rampage.
    TempDir bundle;
    CommandResult edit = runPython(R"(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
for cond in d['Rampage'].values():
    if cond.get('Type', '').lower() == 'stars':
        cond['RequiredStars'] = 999
plistlib.dump(d, open(sys.argv[2], 'wb'))
)", {kBundle + "/unlockDescription.plist", bundle.file("unlockDescription.plist")});
    ASSERT_EQ(edit.exitCode, 0) << edit.output;
    CommandResult r = runCommand({VM_UNLOCKWALK, "--bundle", bundle.path(), "--stars", "3"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("the pack \"Rampage\" never opens: Collect 999 stars"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("opened 10 of 11 packs"), std::string::npos) << r.output;
}

TEST(TracksRide, TheContactSheetDrawsEveryLevelAndCrossesOutBadOnes) {
    TempDir dir;
    // Autopilot times for the captions, as the trackbot prints them; a
    // damaged line among them is passed over.
    writeText(dir.file("rides.txt"),
              "track\tpack=Beginner\tnumber=01\tfile=k01\tmode=standard\tresult=finished\ttime=21.350\n"
              "track\tpack=Beginner\tfile\tmode=fast\ttime=x\n"
              "track\tpack=Beginner\tnumber=02\tfile=k12\tmode=careful\tresult=crashed\ttime=9.5\n");
    CommandResult r =
        runCommand({VM_CONTACTSHEET, "--bundle", kBundle, "--results", dir.file("rides.txt"), dir.file("sheet.png")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    size_t sources = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VM_CONTENT_DIR) + "/tracks"))
        sources += e.path().extension() == ".track";
    // Levels still to come are crossed out; every existing one is drawn, and
    // "k32" twice (Extreme 09 and Pro 03 share it).
    const size_t drawn = sources + (std::filesystem::exists(std::string(VM_CONTENT_DIR) + "/tracks/k32.track") ? 1 : 0);
    EXPECT_NE(r.output.find("contactsheet: " + std::to_string(drawn) + " levels drawn"),
              std::string::npos)
        << r.output;
    CommandResult size = runPython("import struct,sys\nb=open(sys.argv[1],'rb').read(24)\nprint(struct.unpack('>II',b[16:24]))",
                                   {dir.file("sheet.png")});
    EXPECT_EQ(size.exitCode, 0) << size.output;
    // A damaged level is crossed out, and the run says so.
    TempDir bad;
    for (const auto& e : std::filesystem::directory_iterator(kBundle))
        if (e.path().extension() == ".landscape" || e.path().filename() == "unlockDescription.plist")
            std::filesystem::copy_file(e.path(), bad.file(e.path().filename().string()));
    writeText(bad.file("k12.landscape"), "not a level");
    r = runCommand({VM_CONTACTSHEET, "--bundle", bad.path(), dir.file("bad.png")});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(std::to_string(drawn - 1) + " levels drawn"), std::string::npos) << r.output;
}

}  // namespace
