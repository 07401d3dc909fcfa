/*
 * Builds the fixed track catalogue once into a shared manager, then answers questions about it:
 * the selected pack and track, star sums, which pack a race just opened, and each level file's
 * kept results. Instance stores the manager before filling it, because each pack made from the
 * catalogue table registers itself back through Instance. Packs are registered in table order, so
 * a pack's position in the manager matches its "LrTrackSelect<n>" layer number. markUnlockPacks
 * has to run before a race for getJustUnlockedPacked to report afterwards what that race opened.
 */
#include "TrackManager.h"

#include <string>

#include "GameEngineGameCenter.h"
#include "Log.h"
#include "Singletons.h"
#include "ThemeManager.h"

namespace {
// Function-local static, so the slot exists on first use; the reset hook clears it, and the next
// Instance call then builds a fresh catalogue.
Ref<TrackManager>& sharedManager() {
    static Ref<TrackManager> manager;
    return manager;
}

struct TrackRow {
    const char* landscapePath;
    const char* theme;
};

struct PackRow {
    const char* name;
    const char* theme;
    const char* requiredBike;       // nullptr: any bike (not a cup)
    const char* leaderboardPrefix;  // cups: leaderboard id of track n is prefix + n
    std::vector<TrackRow> tracks;
};

// The catalogue in creation order; pack n is listed by "LrTrackSelect<n>".
const std::vector<PackRow>& catalogue() {
    // Built on the first call and shared by initTracks and isCatalogueLandscapePath. A level file
    // may sit in two packs (k32 is in Extreme and Pro); such entries share one record through
    // recordForLandscapePath.
    static const std::vector<PackRow> packs = {
        {"Beginner", "Wood", nullptr, nullptr,
         {{"k01", "Wood"}, {"k12", "Snow"}, {"k33", "Desert"}, {"k36", "Wood"}, {"k05", "Desert"},
          {"sno01", "Snow"}, {"k37", "Snow"}, {"k04", "Ocean"}, {"k14", "Ocean"}, {"woo02", "Wood"}}},
        {"Average", "Ocean", nullptr, nullptr,
         {{"k07", "Snow"}, {"k03", "Ocean"}, {"k35", "Snow"}, {"woo04", "Wood"}, {"sno02", "Snow"},
          {"sno03", "Desert"}, {"sno04", "Snow"}, {"oce05", "Ocean"}, {"k15", "Wood"}, {"r02", "Wood"}}},
        {"Dirt Bike Cup", "Wood", "Dirt Bike", "com.vlq.Velmoratrix.dirtBikeCup", {{"k02", "Ocean"}, {"k20", "Wood"}}},
        {"Experienced", "Desert", nullptr, nullptr,
         {{"woo06", "Wood"}, {"sno07", "Snow"}, {"k38", "Ocean"}, {"woo03", "Wood"}, {"k17", "Desert"},
          {"k08", "Snow"}, {"des05", "Ocean"}, {"k06", "Desert"}, {"k09", "Snow"}, {"k23", "Desert"}}},
        {"Future Bike Cup", "Wood", "Future Bike", "com.vlq.Velmoratrix.futureBikeCup",
         {{"k16", "Wood"}, {"oce02", "Ocean"}}},
        {"Master", "Wood", nullptr, nullptr,
         {{"k10", "Wood"}, {"k24", "Snow"}, {"k19", "Ocean"}, {"des04", "Desert"}, {"k22", "Desert"},
          {"k11", "Wood"}, {"k25", "Desert"}, {"des06", "Snow"}, {"des01", "Desert"}, {"oce04", "Ocean"}}},
        {"Quad Cup", "Wood", "Quad", "com.vlq.Velmoratrix.quadCup", {{"k13", "Desert"}, {"sno06", "Snow"}}},
        {"Extreme", "Wood", nullptr, nullptr,
         {{"k34", "Desert"}, {"k21", "Snow"}, {"oce06", "Ocean"}, {"r03", "Wood"}, {"woo07", "Wood"},
          {"oce01", "Ocean"}, {"k27", "Wood"}, {"oce03", "Ocean"}, {"k32", "Desert"}, {"k28", "Snow"}}},
        {"Rocket Bike Cup", "Wood", "Rocket Bike", "com.vlq.Velmoratrix.rocketCup",
         {{"k39", "Snow"}, {"k40", "Ocean"}}},
        {"Pro", "Wood", nullptr, nullptr,
         {{"p01", "Snow"}, {"r05", "Wood"}, {"k32", "Desert"}, {"k30", "Ocean"}, {"r04", "Wood"},
          {"p02", "Snow"}, {"p03", "Desert"}, {"k31", "Wood"}, {"p04", "Snow"}, {"k26", "Ocean"}}},
        {"Rampage", "Wood", nullptr, nullptr,
         {{"k29", "Wood"}, {"ram02", "Snow"}, {"oceStones01", "Ocean"}, {"ram03", "Desert"}, {"ram01", "Wood"},
          {"snowTrial01", "Snow"}, {"woo01", "Wood"}, {"ram06", "Desert"}, {"ram05", "Ocean"},
          {"snoStones01", "Snow"}}},
    };
    return packs;
}

// "01" .. "10"
std::string trackNumber(size_t n) { return std::string(n < 10 ? "0" : "").append(std::to_string(n)); }
}  // namespace

TrackManager* TrackManager::Instance() {
    // The reset hook is registered on the first call only, even when the manager is later reset
    // and rebuilt.
    static bool registered = [] {
        Singletons::registerReset("TrackManager", [] { sharedManager() = nullptr; });
        return true;
    }();
    (void)registered;
    Ref<TrackManager>& manager = sharedManager();
    // The manager is stored before initTracks runs because initTracks creates packs whose
    // initWithName calls Instance again, and that nested call must find this manager rather than
    // build a second one.
    if (!manager) {
        manager = makeRef<TrackManager>();
        manager->initTracks();
    }
    return manager.get();
}

void TrackManager::initTracks() {
    ThemeManager* themes = ThemeManager::Instance();
    // Counts from 1, so the first row becomes LrTrackSelect1, the same as the index it gets at
    // registration.
    int packNumber = 0;
    for (const PackRow& row : catalogue()) {
        ++packNumber;
        Ref<TrackPack> pack = TrackPack::trackPackWithName(row.name, "LrTrackSelect" + std::to_string(packNumber),
                                                           themes->themeWithName(row.theme));
        // The first pack gets no conditions and so is always open; each later pack gets conditions
        // 0 and 1 keyed by its own name.
        if (packNumber > 1) {
            pack->setUnlock1(PackUnlock::unlockWithKey(row.name, 0));
            pack->setUnlock2(PackUnlock::unlockWithKey(row.name, 1));
        }
        // Only cup rows name a bike, and those become leaderboard packs.
        if (row.requiredBike) {
            pack->setIsLeaderboardPack(true);
            pack->setRequiredBike(row.requiredBike);
        }
        for (size_t i = 0; i < row.tracks.size(); ++i) {
            const TrackRow& t = row.tracks[i];
            // Cup tracks get the prefix plus their 1-based position, e.g. the second Dirt Bike Cup
            // track gets com.vlq.Velmoratrix.dirtBikeCup2; other tracks get an empty id.
            const std::string leaderboard =
                row.leaderboardPrefix ? row.leaderboardPrefix + std::to_string(i + 1) : std::string();
            // The track number is the 1-based position padded to two digits, e.g. 1 gives 01 and
            // 10 gives 10.
            Track::trackWithFile(t.landscapePath, trackNumber(i + 1), themes->themeWithName(t.theme), leaderboard,
                                 pack);
        }
    }
}

void TrackManager::addTrack(Track* track) {
    // _lastAddedTrack points into _tracks, so each new track links to the previous one in both
    // directions; the first track has a null previous.
    if (_lastAddedTrack) _lastAddedTrack->setNextTrack(track);
    track->setPreviousTrack(_lastAddedTrack);
    _tracks.push_back(track);
    _lastAddedTrack = track;
    if (!_selectedTrack) _selectedTrack = track;
}

void TrackManager::addTrackPack(TrackPack* pack) {
    _trackPacks.push_back(pack);
    if (!_selectedTrackPack) _selectedTrackPack = pack;
}

int32_t TrackManager::totalCollectedStars() const {
    int32_t sum = 0;
    for (const Ref<Track>& track : _tracks) sum += track->bestStars();
    return sum;
}

void TrackManager::markUnlockPacks() {
    // Takes a snapshot of each pack's open state; call it before a race so getJustUnlockedPacked
    // can compare against it afterwards.
    for (const Ref<TrackPack>& pack : _trackPacks) pack->setWasUnlocked(pack->isUnlocked());
}

TrackPack* TrackManager::getJustUnlockedPacked() const {
    for (const Ref<TrackPack>& pack : _trackPacks)
        if (pack->isUnlocked() && !pack->wasUnlocked()) return pack.get();
    return nullptr;
}

TrackPack* TrackManager::trackPackWithName(const std::string& name) const {
    for (const Ref<TrackPack>& pack : _trackPacks)
        if (pack->name() == name) return pack.get();
    return nullptr;
}

bool TrackManager::setCurrentPack(const std::string& packName, const std::string& landscapePath) {
    TrackPack* pack = trackPackWithName(packName);
    if (!pack) return false;
    for (const Ref<Track>& track : pack->tracks()) {
        if (track->landscapePath() == landscapePath) {
            _selectedTrackPack = pack;
            _selectedTrack = track.get();
            return true;
        }
    }
    return false;
}

int32_t TrackManager::cumulativeScore() const {
    int32_t sum = 0;
    for (const Ref<TrackPack>& pack : _trackPacks)
        for (const Ref<Track>& track : pack->tracks()) sum += track->bestStars();
    return sum;
}

void TrackManager::submitCumulativeScore() const {
    if (const int32_t score = cumulativeScore(); score > 0)
        GameEngineGameCenter::Instance()->submitScore(score, kCumulativeLeaderboard);
}

Ref<TrackRecord> TrackManager::recordForLandscapePath(const std::string& landscapePath) {
    // operator[] inserts an empty Ref for a new path, so the record is created and loaded only on
    // the first request, and every later request for that path returns the same object.
    Ref<TrackRecord>& record = _records[landscapePath];
    if (!record) {
        record = makeRef<TrackRecord>(landscapePath);
        record->load();
    }
    return record;
}

bool TrackManager::isCatalogueLandscapePath(const std::string& landscapePath) {
    for (const PackRow& pack : catalogue())
        for (const TrackRow& row : pack.tracks)
            if (landscapePath == row.landscapePath) return true;
    return false;
}
