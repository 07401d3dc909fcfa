#pragma once
// Time sources, injectable so that tests control time. `now` is monotonic
// seconds for frame timing and intervals; `unixTime` is wall-clock seconds
// since 1970 for stored timestamps.

#include <functional>

class Clock {
public:
    static double now();
    static double unixTime();

    // Replaces the sources; an empty function restores the system clock.
    static void setSource(std::function<double()> monotonic);
    static void setUnixSource(std::function<double()> wall);

    // A manual clock for tests: both sources read a value that only
    // `advance` changes. `reset` restores the system clocks.
    static void setManual(double monotonicStart = 1000.0, double unixStart = 1.7e9);
    static void advance(double seconds);
    static void reset();
};
