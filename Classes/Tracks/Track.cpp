/*
 * Creates catalogue entries and applies race results to the shared record of their level file.
 */
#include "Track.h"

#include <cmath>

#include "TrackManager.h"
#include "TrackPack.h"

Ref<Track> Track::trackWithFile(const std::string& landscapePath, const std::string& name, Theme* theme,
                                const std::string& leaderboardID, TrackPack* trackPack) {
    Ref<Track> track = makeRef<Track>();
    track->initWithFile(landscapePath, name, theme, leaderboardID, trackPack);
    return track;
}

Track* Track::initWithFile(const std::string& landscapePath, const std::string& name, Theme* theme,
                           const std::string& leaderboardID, TrackPack* trackPack) {
    TrackManager* manager = TrackManager::Instance();
    _name = name;
    _landscapePath = landscapePath;
    _leaderboardID = leaderboardID;
    _data.reset();
    // Taken before the manager adds this track, so with an empty catalogue the first track gets 1.
    _index = int32_t(manager->tracks().size()) + 1;
    _trackPack = trackPack;
    _theme = theme;
    load();
    manager->addTrack(this);
    if (trackPack) {
        trackPack->addTrack(this);
        // Read after the pack's addTrack, so it is the pack's track count with that call's effect
        // included.
        _indexInTrackPack = int32_t(trackPack->tracks().size());
    }
    return this;
}

void Track::load() {
    // An empty path keeps the default record, and save skips writing for it too.
    if (_landscapePath.empty()) return;
    _record = TrackManager::Instance()->recordForLandscapePath(_landscapePath);
}

void Track::save() {
    if (_landscapePath.empty()) return;
    _record->save();
}

void Track::update() {
    if (_stars > _record->bestStars()) _record->setBestStars(_stars);
    // The sum is formed in unsigned 32 bits, so an overflow wraps instead of being undefined.
    _record->setTotalStars(int32_t(uint32_t(_record->totalStars()) + uint32_t(_stars)));
    // Only a real goal time can become the best time; -1 means no goal.
    const bool goalTime = _time != TrackRecord::kNoTime && std::isfinite(_time) && _time > 0;
    // A best time of kNoTime means none yet, so any goal time replaces it.
    if (goalTime && (_record->bestTime() == TrackRecord::kNoTime || _time < _record->bestTime()))
        _record->setBestTime(_time);
    save();
}
