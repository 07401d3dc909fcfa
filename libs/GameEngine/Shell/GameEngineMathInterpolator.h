#pragma once
// Piecewise-linear interpolation over time: values at points, and the time
// each segment takes. `tick` advances and answers the current value.

#include <vector>

#include "Ref.h"

class GameEngineMathInterpolator : public Object {
public:
    // times[i] is the time from point i - 1 to point i; times[0] must be 0.
    static Ref<GameEngineMathInterpolator> interpolateWithValues(const std::vector<float>& values,
                                                                 const std::vector<double>& times);
    GameEngineMathInterpolator* init(const std::vector<float>& values, const std::vector<double>& times);

    // Adds the elapsed seconds and answers the value there; 0 when invalid,
    // the last value once the last segment has ended.
    float tick(double elapsed);
    bool valid() const { return _valid; }

private:
    std::vector<float> _values;
    std::vector<double> _times;
    int _count = 0;
    int _index = 0;
    double _time = 0;
    float _prevValue = 0, _nextValue = 0;
    double _prevTime = 0, _nextTime = 0, _sumTime = 0;
    bool _valid = false;
};
