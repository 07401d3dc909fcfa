/*
 * Keeps a command-line race request in file-local state. requestRace stores the level and bike
 * names. startRequestedRace, given the game scene, selects the track and bike and hides the menu
 * once, clearing the request flag before it does any of that. levelProblem and bikeProblem check
 * names beforehand and return an empty string when a name is acceptable. A test track built for a
 * level outside the table is held in g_testTrack until clear or the next such track replaces it.
 */
#include "GameTestDriver.h"

#include <cstdlib>

#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "GameEngineRandom.h"
#include "GameEngineScene.h"
#include "Log.h"
#include "ThemeManager.h"
#include "TrackManager.h"

namespace GameTestDriver {
namespace {
// These persist across calls: an empty argument to requestRace leaves the earlier name in place.
std::string g_level;
std::string g_bike;
bool g_requested = false;
Ref<Track> g_testTrack;
}  // namespace

// An empty level is no problem, so a run that names only a bike passes.
std::string levelProblem(const std::string& level) {
    // The level file is looked up as the level loader looks it up.
    if (level.empty() || TrackManager::isCatalogueLandscapePath(level) ||
        !CCFileUtils::sharedFileUtils()->pathForResource(level, "landscape", "").empty())
        return {};
    return "no track of the table and no level file of the bundle is named \"" + level + "\"";
}

std::string bikeProblem(const std::string& bike) {
    if (bike.empty() || BikeInfoManager::isTableBikeName(bike)) return {};
    std::string line = "no bike is named \"" + bike + "\"; the bikes are:";
    const char* separator = " ";
    for (const std::string& name : BikeInfoManager::tableBikeNames()) {
        line.append(separator).append(name);
        separator = ", ";
    }
    return line;
}

void requestRace(const std::string& level, const std::string& bike) {
    if (!level.empty()) g_level = level;
    if (!bike.empty()) g_bike = bike;
    // The flag is recomputed from both stored names, so a later call with two empty names keeps an
    // earlier request alive. For example, requestRace("hill", "") followed by requestRace("", "")
    // still leaves it true.
    g_requested = !g_level.empty() || !g_bike.empty();
}

bool raceRequested() { return g_requested; }

void seed(uint32_t value) {
    ::srandom(value);
    ::srand(value);
    GameEngineRandom::Instance()->srand(int32_t(value));
}

Track* selectTrackForLevel(const std::string& level) {
    TrackManager* manager = TrackManager::Instance();
    for (const Ref<Track>& track : manager->tracks()) {
        // Tracks match by exact landscape path. The first match wins, and its pack is selected too
        // when it has one.
        if (track->landscapePath() != level) continue;
        manager->setSelectedTrack(track.get());
        if (track->trackPack()) manager->setSelectedTrackPack(track->trackPack());
        return track.get();
    }
    // g_testTrack holds the reference, so the returned pointer stays valid until clear or the next
    // unmatched level replaces it.
    g_testTrack = makeRef<Track>();
    g_testTrack->setLandscapePath(level);
    g_testTrack->setName(level);
    const auto& themes = ThemeManager::Instance()->themes();
    // With no themes loaded, the test track gets no theme.
    if (!themes.empty()) g_testTrack->setTheme(themes.front().get());
    g_testTrack->load();
    manager->setSelectedTrack(g_testTrack.get());
    return g_testTrack.get();
}

void startRequestedRace(GameEngineScene* scene) {
    if (!g_requested || !scene) return;
    // The flag is cleared first, so a second call, for example when the scene enters again, does
    // nothing.
    g_requested = false;
    if (!g_level.empty()) {
        Track* track = selectTrackForLevel(g_level);
        VMLog("race: track %s (level %s)", track->name().c_str(), track->landscapePath().c_str());
    }
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    if (!g_bike.empty()) {
        // An unknown bike is only logged, and the bike already selected stays.
        if (BikeInfo* bike = bikes->getBikeWithName(g_bike)) {
            bikes->setSelectedBike(bike);
        } else {
            VMLog("race: no bike is named \"%s\"", g_bike.c_str());
        }
    }
    if (BikeInfo* bike = bikes->selectedBike()) VMLog("race: bike %s", bike->name().c_str());
    // Leaves the race layer in front by hiding the menu layer, which is created first if the scene
    // lacks it, and then the scene's menu.
    scene->hideLayerWithNameCreateIfNonExist("LrMenu", false);
    scene->hideMenu();
}

void clear() {
    g_level.clear();
    g_bike.clear();
    g_requested = false;
    g_testTrack = nullptr;
}

}  // namespace GameTestDriver
