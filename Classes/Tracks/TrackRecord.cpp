/*
 * Reads and writes one level file's results in a key-value store named after that file. load
 * resets to never-raced defaults first, so an absent file or key keeps them. Each rejected key is
 * collected for a single log line.
 */
#include "TrackRecord.h"

#include <cmath>
#include <limits>

#include "GameEngineStorage.h"
#include "Log.h"

TrackRecord::TrackRecord(std::string landscapePath) : _landscapePath(std::move(landscapePath)) {}

void TrackRecord::load() {
    _bestStars = 0;
    _totalStars = 0;
    _bestTime = kNoTime;
    if (_landscapePath.empty()) return;
    Ref<GameEngineStorage> store = makeRef<GameEngineStorage>();
    store->initWithFile(fileName());
    const Value& values = store->preferences();

    std::string unusable;
    auto note = [&unusable](const char* key) { unusable += (unusable.empty() ? "" : ", ") + std::string(key); };
    // Accepts only an integer from 0 to high; e.g. a bestStars of 4 or -1 keeps the default 0 and
    // is noted.
    auto count = [&](const char* key, int64_t high, int32_t& out) {
        const Value* v = values.find(key);
        if (!v) return;
        if (v->isInteger() && v->intValue() >= 0 && v->intValue() <= high)
            out = int32_t(v->intValue());
        else
            note(key);
    };
    count("totalStars", std::numeric_limits<int32_t>::max(), _totalStars);
    count("bestStars", 3, _bestStars);
    if (const Value* v = values.find("bestTime")) {
        const double t = v->doubleValue();
        // Keeps only the exact no-time marker or a finite positive value that fits a float; e.g. 0
        // or -5 is rejected.
        const bool usable = v->isNumber() && (t == double(kNoTime) || (std::isfinite(t) && t > 0 &&
                                                                       t <= std::numeric_limits<float>::max()));
        if (usable)
            _bestTime = float(t);
        else
            note("bestTime");
    }
    if (!unusable.empty())
        VMLog("Track: '%s' holds unusable values (%s); they read as not raced", fileName().c_str(),
              unusable.c_str());
}

void TrackRecord::save() const {
    if (_landscapePath.empty()) return;
    Ref<GameEngineStorage> store = makeRef<GameEngineStorage>();
    store->initWithFile(fileName());
    // All three values are written on each save, so the store then holds the whole record.
    store->setValueForKeyIntValue("bestStars", _bestStars);
    store->setValueForKeyIntValue("totalStars", _totalStars);
    store->setValueForKeyFloatValue("bestTime", _bestTime);
    store->save();
}
