#pragma once
// Runs the game in this process (offscreen window, fixed 1/60 s clock) and
// rides tracks of the table one after the other: selects the track through
// the track manager, leaves menu mode as the track selection does, waits for
// the bike to settle, and holds each tick the keys the pilot chooses, as a
// connected game controller (1 throttle, 2 brake, 11 lean back, 14 lean
// forward). Frames need not be drawn: the race advances the same either way.

#include <string>

#include "Ref.h"
#include "TrackPilot.h"

class GameEngineAppDelegate;

struct TrackBotOptions {
    PilotMode mode = PilotMode::Standard;
    std::string bike = "Dirt Bike";
    bool draw = false;
    double screenshotAt = -1;
    std::string screenshotFile;
};

struct TrackBotResult {
    std::string number, bike;
    // finished, crashed, fell, timeout, unsettled, unloadable, not-in-table,
    // no-bike
    std::string result = "not-in-table";
    std::string problem;
    double time = -1;
    int stars = 0;
    double longestAir = 0;
    double seconds3 = 0, seconds2 = 0, seconds1 = 0;
    int backFlips = 0;
    // Stunt counters of the store this ride raised, comma-separated.
    std::string counters;
    int frames = 0;
};

const char* modeName(PilotMode mode);

class TrackBot {
public:
    explicit TrackBot(TrackBotOptions options);
    ~TrackBot();
    // Starts the game and waits for its game scene; false with a reason.
    bool start(std::string& error);
    // Rides the track (the fast mode: every variant, the best time kept).
    TrackBotResult ride(const std::string& pack, const std::string& file);
    void stop();

private:
    TrackBotResult rideOnce(const std::string& pack, const std::string& file, const PilotTuning& tuning);
    void step();
    void backToMenu();

    TrackBotOptions _options;
    Ref<GameEngineAppDelegate> _app;
    bool _started = false;
};
