#pragma once
// The kept results of one level file: best stars, the sum of all stars won
// and the best goal time, in the result file "<level file>.data" in the
// documents folder. Every track entry that rides the same level file shares
// one record, so racing it under either entry updates both and no entry
// writes stale values over the other's.

#include <cstdint>
#include <string>

#include "Ref.h"

class TrackRecord : public Object {
public:
    static constexpr float kNoTime = -1.0f;

    // A record of that level file, read from its result file. An empty
    // name gives a record that is kept in memory only.
    explicit TrackRecord(std::string landscapePath);

    // Reads the result file. A missing or unreadable file reads as never
    // raced; values of a wrong type or out of range take their defaults,
    // with one log line naming the file.
    void load();
    // Writes the result file; a failed write leaves the values in memory.
    void save() const;

    const std::string& landscapePath() const { return _landscapePath; }
    std::string fileName() const { return _landscapePath + ".data"; }

    int32_t bestStars() const { return _bestStars; }
    void setBestStars(int32_t v) { _bestStars = v; }
    int32_t totalStars() const { return _totalStars; }
    void setTotalStars(int32_t v) { _totalStars = v; }
    float bestTime() const { return _bestTime; }
    void setBestTime(float v) { _bestTime = v; }

private:
    std::string _landscapePath;
    int32_t _bestStars = 0;
    int32_t _totalStars = 0;
    float _bestTime = kNoTime;
};
