/*
 * Checks the shipped unlock conditions in two ways. First it reads the conditions property list
 * directly and compares every owner's slots with kShipped. Then walk() plays forward from a fresh
 * store: each round marks the current locks, races open tracks for two stars, optionally raises
 * skill counters, and collects the packs reported as just unlocked. It stops once a round changes
 * nothing, and the tests check the opening order and what stays locked.
 */
#include <filesystem>
#include <map>

#include "RaceDataTestSupport.h"
#include "TestPaths.h"

namespace {

using UnlockContentTest = RaceDataTest;

// The shipped conditions, slot by slot, as "Type value".
const std::map<std::string, std::vector<std::string>> kShipped = {
    {"Average", {"Stars 15"}},
    {"Dirt Bike Cup", {"Stars 30"}},
    {"Experienced", {"Stars 40"}},
    {"Future Bike Cup", {"Bike Future Bike"}},
    {"Master", {"Stars 60"}},
    {"Quad Cup", {"Bike Quad"}},
    {"Extreme", {"Stars 85"}},
    {"Rocket Bike Cup", {"Bike Rocket Bike"}},
    {"Pro", {"Stars 110"}},
    {"Rampage", {"Stars 130"}},
    {"Girls Bike", {"Stars 10"}},
    {"Experior", {"Stars 20", "Wheelie 50"}},
    {"The Flash", {"Stars 45", "Bike Experior"}},
    {"Old Garry", {"Stars 30", "Flip -360"}},
    {"White Fox", {"Stars 55", "Flip 360"}},
    {"Rally Master", {"Stars 70", "Flip -360", "Wheelie 100"}},
    {"Quad", {"Stars 75"}},
    {"Skull Rider", {"Stars 90", "Wheelie 100"}},
    {"Future Bike", {"Stars 50"}},
    {"The Tank", {"Stars 95", "Bike Old Garry"}},
    {"Super Bike", {"Stars 125", "Flip 720"}},
    {"Rocket Bike", {"Stars 100"}},
    {"Kids", {"Stars 150", "Wheelie 200", "Flip -720"}},
};

TEST_F(UnlockContentTest, ShippedConditionsAreReadableAndOnlyOfKindsPlayMeets) {
    useShippedUnlocks();
    std::string error;
    std::optional<Value> file = PropertyList::readFile(shippedUnlocksPath(), &error);
    ASSERT_TRUE(file && file->isDictionary()) << error;
    EXPECT_FALSE(std::filesystem::exists(std::string(VM_CONTENT_DIR) + "/unlockDescription-hd.plist"));

    std::map<std::string, std::vector<std::string>> found;
    for (const auto& [owner, slots] : file->asDictionary()) {
        ASSERT_TRUE(slots.isDictionary()) << owner;
        // Slots are keyed "0", "1" and so on. A gap makes some key below size() miss, and that
        // lookup is not a dictionary.
        for (size_t i = 0; i < slots.size(); ++i) {
            const Value& c = slots[std::to_string(i)];
            ASSERT_TRUE(c.isDictionary()) << owner << " slot " << i << ": slots count from 0 without gaps";
            const std::string type = c["Type"].stringValue();
            // The Type picks the key of its parameter; any type other than Stars, Bike or Flip
            // reads "Distance". For example, {Type Flip, Rotation -360} becomes "Flip -360".
            const char* parameter = type == "Stars"  ? "RequiredStars"
                                    : type == "Bike" ? "Bike"
                                    : type == "Flip" ? "Rotation"
                                                     : "Distance";
            // A condition holds exactly two keys: its Type and that one parameter.
            EXPECT_EQ(c.size(), 2u) << owner << " slot " << i;
            found[owner].push_back(type + " " + c[parameter].stringValue());
        }
    }
    // Map equality also checks slot order and that no owner is missing or extra.
    EXPECT_EQ(found, kShipped);

    // Every pack and bike slot the game looks up reads as a condition with a
    // text: one that cannot be read would count as met.
    for (const Ref<TrackPack>& pack : TrackManager::Instance()->trackPacks()) {
        // The number of shipped slots for this pack, 0 for a name not in kShipped.
        const size_t count = kShipped.count(pack->name()) ? kShipped.at(pack->name()).size() : 0;
        EXPECT_EQ(pack->name() == "Beginner", count == 0);
        for (PackUnlock* unlock : {pack->unlock1(), pack->unlock2()})
            if (unlock && size_t(unlock->index()) < count) {
                EXPECT_TRUE(unlock->getUnlockText(nullptr)) << pack->name() << " " << unlock->index();
            }
    }
    for (const Ref<BikeInfo>& bike : BikeInfoManager::Instance()->bikes()) {
        const size_t count = kShipped.count(bike->name()) ? kShipped.at(bike->name()).size() : 0;
        // "Dirt Bike" and "Special Bike" are the only bikes shipped without conditions.
        EXPECT_EQ(bike->name() == "Dirt Bike" || bike->name() == "Special Bike", count == 0) << bike->name();
        for (const Ref<PackUnlock>* unlock : {&bike->unlock1(), &bike->unlock2(), &bike->unlock3()})
            if (*unlock && size_t((*unlock)->index()) < count) {
                EXPECT_TRUE((*unlock)->getUnlockText(nullptr)) << bike->name() << " " << (*unlock)->index();
            }
    }
}

// Skill spots of the packs: the counters a rider can raise once the pack is open.
const std::map<std::string, std::vector<const char*>> kSkillSpots = {
    {"Average", {"Wheelie50", "FrontFlip360", "BackFlip360"}},
    {"Master", {"Wheelie100"}},
    {"Pro", {"FrontFlip720"}},
    {"Rampage", {"BackFlip720", "Wheelie200"}},
};

// The outcome of one walk: the packs in the order they were reported, and the names still locked
// at the end.
struct WalkResult {
    std::vector<std::string> packsInOrder;  // as they opened
    std::vector<std::string> lockedPacks, lockedBikes;
};

// Plays from a fresh store: two stars on every track of an open pack (cups
// only once their bike is open), and, when asked, the skills of open packs,
// until nothing more opens.
WalkResult walk(bool skills) {
    // A round sets progress only when it raced a track or raised a counter, so the loop ends on
    // the first round that does neither.
    TrackManager* tracks = TrackManager::Instance();
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    WalkResult result;
    for (bool progress = true; progress;) {
        progress = false;
        tracks->markUnlockPacks();
        bikes->markUnlockBikes();
        for (const Ref<TrackPack>& pack : tracks->trackPacks()) {
            if (!pack->isUnlocked()) continue;
            // A pack that names a required bike is skipped until that bike is open. The bike is
            // looked up without a check, so the name must exist.
            if (!pack->requiredBike().empty() && !bikes->getBikeWithName(pack->requiredBike())->isUnlocked())
                continue;
            for (const Ref<Track>& track : pack->tracks()) {
                // Tracks already at two stars are not raced again, which lets progress reach
                // false.
                if (track->bestStars() >= 2) continue;
                track->setStars(2);
                track->setTime(60.0f);
                track->update();
                progress = true;
            }
            if (!skills || !kSkillSpots.count(pack->name())) continue;
            for (const char* counter : kSkillSpots.at(pack->name())) {
                // Each skill counter is raised once, from 0 to 1.
                if (GameEngineStorage::Instance()->getIntValueForKey(counter) > 0) continue;
                GameEngineStorage::Instance()->addToValueForKeyAddInt(counter, 1);
                progress = true;
            }
        }
        // setWasUnlocked(true) makes the next call report a later pack instead of this one, so the
        // loop drains every pack opened since the mark.
        while (TrackPack* opened = tracks->getJustUnlockedPacked()) {
            result.packsInOrder.push_back(opened->name());
            opened->setWasUnlocked(true);
        }
    }
    for (const Ref<TrackPack>& pack : tracks->trackPacks())
        if (!pack->isUnlocked()) result.lockedPacks.push_back(pack->name());
    for (const Ref<BikeInfo>& bike : bikes->bikes())
        if (!bike->isUnlocked()) result.lockedBikes.push_back(bike->name());
    return result;
}

TEST_F(UnlockContentTest, TwoStarsPerTrackAndTheSkillsOpenEveryPackAndBike) {
    useShippedUnlocks();
    const WalkResult result = walk(true);
    EXPECT_EQ(result.lockedPacks, std::vector<std::string>());
    EXPECT_EQ(result.lockedBikes, std::vector<std::string>());
    EXPECT_EQ(result.packsInOrder,
              (std::vector<std::string>{"Average", "Dirt Bike Cup", "Experienced", "Future Bike Cup", "Master",
                                        "Quad Cup", "Extreme", "Rocket Bike Cup", "Pro", "Rampage"}));
    // Every track entry holds two stars, so 156 means 78 entries.
    EXPECT_EQ(TrackManager::Instance()->totalCollectedStars(), 156);
    for (const Ref<Track>& track : TrackManager::Instance()->tracks()) {
        EXPECT_EQ(track->bestStars(), 2) << track->landscapePath();
        EXPECT_TRUE(fileExists(docs.file(track->landscapePath() + ".data"))) << track->landscapePath();
    }
}

TEST_F(UnlockContentTest, WithoutTheSkillsTheStuntBikesStayLocked) {
    useShippedUnlocks();
    const WalkResult result = walk(false);
    EXPECT_EQ(result.lockedPacks, std::vector<std::string>());
    // Without skills, every bike with a Wheelie or Flip condition stays locked. "The Flash" and
    // "The Tank" stay locked too, as they need "Experior" and "Old Garry". All packs still open,
    // because their bikes need stars alone.
    EXPECT_EQ(result.lockedBikes,
              (std::vector<std::string>{"Experior", "The Flash", "Old Garry", "White Fox", "Rally Master",
                                        "Skull Rider", "The Tank", "Super Bike", "Kids"}));
}

}  // namespace
