/*
 * Builds an interpolator from point values and per-segment durations, then walks it forward in
 * time. init checks the inputs and primes the first segment. tick adds the elapsed time and
 * crosses as many segment ends as that time has passed.
 */
#include "GameEngineMathInterpolator.h"

#include "Log.h"

Ref<GameEngineMathInterpolator> GameEngineMathInterpolator::interpolateWithValues(const std::vector<float>& values,
                                                                                  const std::vector<double>& times) {
    auto interpolator = makeRef<GameEngineMathInterpolator>();
    interpolator->init(values, times);
    return interpolator;
}

GameEngineMathInterpolator* GameEngineMathInterpolator::init(const std::vector<float>& values,
                                                             const std::vector<double>& times) {
    _valid = true;
    if (times.size() < 2 || values.size() < 2) {
        VMLog("GameEngineMathInterpolator: unable to interpolate, at least two entries required");
        _valid = false;
    }
    if (times.size() != values.size()) {
        VMLog("GameEngineMathInterpolator: unable to interpolate, same amount of entries required");
        _valid = false;
    }
    if (!times.empty() && times[0] != 0.0) {
        VMLog("GameEngineMathInterpolator: unable to interpolate, first time value must be 0.0");
        _valid = false;
    }
    // On failure the stored points and position stay as they were, and tick answers 0.
    if (!_valid) return this;
    _values = values;
    _times = times;
    _count = static_cast<int>(values.size());
    _index = 0;
    _time = 0;
    _prevValue = values[0];
    _nextValue = values[1];
    _prevTime = 0;
    _nextTime = times[1];
    // Times are durations, so the end of each segment is a running sum kept in _sumTime.
    _sumTime = times[1];
    return this;
}

float GameEngineMathInterpolator::tick(double elapsed) {
    if (!_valid) return 0;
    _time += elapsed;
    // One large step can cross several ends. With values {0, 10, 20} and times {0, 1, 2}, the ends
    // are at 1 and 3, so _time 2.5 lands three quarters through the second segment and gives 17.5.
    while (_time >= _nextTime) {
        ++_index;
        // Reaching the last point ends the walk with the final value.
        if (_index + 1 >= _count) return _values[size_t(_count - 1)];
        _prevTime = _nextTime;
        _prevValue = _nextValue;
        _sumTime += _times[size_t(_index + 1)];
        _nextTime = _sumTime;
        _nextValue = _values[size_t(_index + 1)];
    }
    return float(_prevValue + (_time - _prevTime) * (_nextValue - _prevValue) / (_nextTime - _prevTime));
}
