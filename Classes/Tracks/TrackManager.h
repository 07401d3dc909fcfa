#pragma once
// The track catalogue: eleven packs holding 78 tracks in a fixed order, the
// selected pack and track, one next/previous chain through all tracks, star
// totals, the open state of the packs before a race (to announce packs that
// a race opened) and the kept results of each level file.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Ref.h"
#include "Track.h"
#include "TrackPack.h"
#include "TrackRecord.h"

class TrackManager : public Object {
public:
    static constexpr const char* kCumulativeLeaderboard = "com.vlq.Velmoratrix.uniqueStars";

    // The shared manager; the first call publishes it and then builds the
    // catalogue, whose packs and tracks register through this same call.
    static TrackManager* Instance();

    void initTracks();
    // Chains the track after the last added one and appends it; the first
    // track added becomes the selected track.
    void addTrack(Track* track);
    // Appends the pack; the first pack added becomes the selected pack.
    void addTrackPack(TrackPack* pack);

    // The sum of the best stars of all tracks (a level file in two packs
    // counts once per track).
    int32_t totalCollectedStars() const;
    void setTotalCollectedStars(int32_t v) { _totalCollectedStars = v; }
    void markUnlockPacks();
    // The first pack, in table order, open now and not at the last mark.
    TrackPack* getJustUnlockedPacked() const;
    // Selects the first pack of that name and its first track of that level
    // file; NO (and the selection kept) when there is none.
    bool setCurrentPack(const std::string& packName, const std::string& landscapePath);
    // The score reported to the stars leaderboard: the best stars of every
    // track of every pack; nothing is reported while it is 0.
    int32_t cumulativeScore() const;
    // Reports that score to the stars leaderboard when it is above 0.
    void submitCumulativeScore() const;

    // The kept results of a level file, read from its result file on first
    // use; every track of that file shares them.
    Ref<TrackRecord> recordForLandscapePath(const std::string& landscapePath);

    const std::vector<Ref<Track>>& tracks() const { return _tracks; }
    const std::vector<Ref<TrackPack>>& trackPacks() const { return _trackPacks; }
    Track* selectedTrack() const { return _selectedTrack; }
    void setSelectedTrack(Track* track) { _selectedTrack = track; }
    TrackPack* selectedTrackPack() const { return _selectedTrackPack; }
    void setSelectedTrackPack(TrackPack* pack) { _selectedTrackPack = pack; }
    // Whether a track of the catalogue uses that level file (no manager is
    // made).
    static bool isCatalogueLandscapePath(const std::string& landscapePath);
    // The first pack of that name, or null.
    TrackPack* trackPackWithName(const std::string& name) const;

private:
    std::vector<Ref<Track>> _tracks;
    std::vector<Ref<TrackPack>> _trackPacks;
    Track* _selectedTrack = nullptr;
    TrackPack* _selectedTrackPack = nullptr;
    Track* _lastAddedTrack = nullptr;
    int32_t _totalCollectedStars = 0;  // kept for its setter; the getter sums the tracks
    std::map<std::string, Ref<TrackRecord>> _records;
};
