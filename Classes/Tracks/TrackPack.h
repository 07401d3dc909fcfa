#pragma once
// One pack of the track catalogue: its tracks in order, the track-selection
// layer that lists them, its theme, its two unlock conditions and, for the
// four cup packs, the bike its races are ridden with.

#include <cstdint>
#include <string>
#include <vector>

#include "PackUnlock.h"
#include "Ref.h"
#include "Theme.h"

class Track;

class TrackPack : public Object {
public:
    // A new pack numbered after the last one and registered with the track
    // manager.
    static Ref<TrackPack> trackPackWithName(const std::string& name, const std::string& className, Theme* theme);
    TrackPack* initWithName(const std::string& name, const std::string& className, Theme* theme);

    // Appends the track; each track adds 3 possible stars.
    void addTrack(Track* track);
    // The sum of the tracks' best stars.
    int32_t collectedStars() const;
    // YES when each present condition is met; a pack without conditions is open.
    bool isUnlocked() const;

    const std::string& name() const { return _name; }
    void setName(const std::string& v) { _name = v; }
    const std::vector<Ref<Track>>& tracks() const { return _tracks; }
    const std::string& className() const { return _className; }
    void setClassName(const std::string& v) { _className = v; }
    const std::string& packDescription() const { return _packDescription; }
    void setPackDescription(const std::string& v) { _packDescription = v; }
    void setCollectedStars(int32_t v) { _collectedStars = v; }
    int32_t possibleStars() const { return _possibleStars; }
    void setPossibleStars(int32_t v) { _possibleStars = v; }
    int32_t requiredStars() const { return _requiredStars; }
    void setRequiredStars(int32_t v) { _requiredStars = v; }
    PackUnlock* unlock1() const { return _unlock1.get(); }
    void setUnlock1(Ref<PackUnlock> u) { _unlock1 = std::move(u); }
    PackUnlock* unlock2() const { return _unlock2.get(); }
    void setUnlock2(Ref<PackUnlock> u) { _unlock2 = std::move(u); }
    Theme* theme() const { return _theme.get(); }
    void setTheme(Theme* theme) { _theme = theme; }
    bool isLeaderboardPack() const { return _isLeaderboardPack; }
    void setIsLeaderboardPack(bool v) { _isLeaderboardPack = v; }
    int32_t index() const { return _index; }
    void setIndex(int32_t v) { _index = v; }
    bool wasUnlocked() const { return _wasUnlocked; }
    void setWasUnlocked(bool v) { _wasUnlocked = v; }
    // Empty for packs ridden with any bike.
    const std::string& requiredBike() const { return _requiredBike; }
    void setRequiredBike(const std::string& v) { _requiredBike = v; }

private:
    std::string _name;
    std::vector<Ref<Track>> _tracks;
    std::string _className;
    std::string _packDescription;
    int32_t _collectedStars = 0;  // kept for its setter; the getter sums the tracks
    int32_t _possibleStars = 0;
    int32_t _requiredStars = 0;
    Ref<PackUnlock> _unlock1;
    Ref<PackUnlock> _unlock2;
    Ref<Theme> _theme;
    bool _isLeaderboardPack = false;
    int32_t _index = 0;
    bool _wasUnlocked = false;
    std::string _requiredBike;
};
