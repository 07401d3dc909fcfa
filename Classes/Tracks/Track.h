#pragma once
// One entry of the track catalogue: a level file in a pack, its neighbours in
// the one chain of all tracks, its theme, the result of the last race and the
// kept results (best stars, total stars, best time) of its level file.

#include <cstdint>
#include <optional>
#include <string>

#include "FileIO.h"
#include "Ref.h"
#include "Theme.h"
#include "TrackRecord.h"

class TrackPack;

class Track : public Object {
public:
    // A new track, its results read, registered with the track manager and
    // then with the pack. An empty leaderboard id stands for none.
    static Ref<Track> trackWithFile(const std::string& landscapePath, const std::string& name, Theme* theme,
                                    const std::string& leaderboardID, TrackPack* trackPack);
    Track* initWithFile(const std::string& landscapePath, const std::string& name, Theme* theme,
                        const std::string& leaderboardID, TrackPack* trackPack);

    // Takes the kept results of the level file (shared with every entry of
    // the same file), read from its result file once per process.
    void load();
    // Writes the level file's result file.
    void save();
    // Applies the last race (`stars`, `time`) to the kept results and saves
    // them: best stars rise, the stars add up, a faster goal time becomes
    // the best time. A time of -1 (no goal) keeps the best time.
    void update();

    bool isUnlocked() const { return true; }
    bool isAvailable() const { return !_landscapePath.empty(); }

    const std::string& landscapePath() const { return _landscapePath; }
    void setLandscapePath(const std::string& v) { _landscapePath = v; }
    const std::string& name() const { return _name; }
    void setName(const std::string& v) { _name = v; }
    Track* previousTrack() const { return _previousTrack; }
    void setPreviousTrack(Track* t) { _previousTrack = t; }
    Track* nextTrack() const { return _nextTrack; }
    void setNextTrack(Track* t) { _nextTrack = t; }
    const std::string& leaderboardID() const { return _leaderboardID; }
    void setLeaderboardID(const std::string& v) { _leaderboardID = v; }
    // An in-memory level archive handed to the level loader instead of the
    // file; the catalogue leaves it empty.
    const std::optional<Bytes>& data() const { return _data; }
    void setData(std::optional<Bytes> data) { _data = std::move(data); }
    bool isNew() const { return _isNew; }
    void setIsNew(bool v) { _isNew = v; }
    bool alwaysUnlocked() const { return _alwaysUnlocked; }
    void setAlwaysUnlocked(bool v) { _alwaysUnlocked = v; }
    int32_t index() const { return _index; }
    void setIndex(int32_t v) { _index = v; }
    int32_t indexInTrackPack() const { return _indexInTrackPack; }
    void setIndexInTrackPack(int32_t v) { _indexInTrackPack = v; }
    int32_t stars() const { return _stars; }
    void setStars(int32_t v) { _stars = v; }
    float time() const { return _time; }
    void setTime(float v) { _time = v; }
    TrackPack* trackPack() const { return _trackPack; }
    void setTrackPack(TrackPack* p) { _trackPack = p; }
    Theme* theme() const { return _theme.get(); }
    void setTheme(Theme* theme) { _theme = theme; }

    // The kept results, shared by the entries of one level file.
    int32_t bestStars() const { return _record->bestStars(); }
    void setBestStars(int32_t v) { _record->setBestStars(v); }
    int32_t totalStars() const { return _record->totalStars(); }
    void setTotalStars(int32_t v) { _record->setTotalStars(v); }
    float bestTime() const { return _record->bestTime(); }
    void setBestTime(float v) { _record->setBestTime(v); }
    TrackRecord* record() const { return _record.get(); }

private:
    std::string _landscapePath;
    std::string _name;
    Track* _previousTrack = nullptr;
    Track* _nextTrack = nullptr;
    std::string _leaderboardID;
    std::optional<Bytes> _data;
    bool _isNew = false;
    bool _alwaysUnlocked = false;
    int32_t _index = 0;
    int32_t _indexInTrackPack = 0;
    int32_t _stars = 0;
    float _time = TrackRecord::kNoTime;
    TrackPack* _trackPack = nullptr;
    Ref<Theme> _theme;
    Ref<TrackRecord> _record = makeRef<TrackRecord>("");
};
