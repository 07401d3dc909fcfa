#pragma once
// The autopilot's decisions: from the bike's frame (position, angle, spin,
// speed), its wheel contacts, its air time and the static ground around it
// (found by casting rays into the physics world), the keys to hold this tick.
//
// On the ground it keeps the frame along the slope and holds the throttle;
// in the air it predicts the landing point from the flight path and turns
// the bike toward the slope it will meet there. The careful mode caps its
// speed and brakes before crests; the stunt mode rides wheelies on flat
// ground and turns back flips on long jumps.

#include <box2d/box2d.h>

#include <cstdint>
#include <utility>
#include <vector>

class Bike;
class Landscape;

enum class PilotMode { Standard, Fast, Careful, Stunt };

// The tunable numbers of a ride; the fast mode tries several.
struct PilotTuning {
    double leanDeadband = 0.1;     // rad of angle error in the air before a lean key
    double groundTolerance = 0.25; // rad off the slope on the ground before a lean key
    double landingNoseUp = 0.08;   // rad above the landing slope to aim at
    double throttleOffPitch = 0.75;// rad nose-up on the ground that cuts the throttle
    double speedCap = 0;           // m/s, 0 for none
    bool brakeBeforeCrests = false;
    bool stunts = false;
};

struct PilotKeys {
    bool throttle = false, brake = false, leanBack = false, leanFore = false;
};

class TrackPilot {
public:
    TrackPilot(PilotMode mode, PilotTuning tuning) : _mode(mode), _tuning(tuning) {}
    static PilotTuning tuningFor(PilotMode mode, int variant);
    static int variantCount(PilotMode mode);

    PilotKeys decide(Bike* bike, b2World* world, double step);

    // Flips the bike turned in the air so far (whole turns, back positive).
    int backFlips() const { return _backFlips; }

    // Stretches of the track (x from, x to, in metres) where a stunt ride
    // turns its flips forward; elsewhere it turns them backward.
    void addFrontFlipSpot(double fromX, double toX) { _frontSpots.push_back({fromX, toX}); }

    // A bridge's span (its holders, x and y in metres, left to right).
    void addBridge(double x0, double y0, double x1, double y1) {
        _bridges.push_back({b2Vec2(float(x0), float(y0)), b2Vec2(float(x1), float(y1))});
    }

    // Reads what the pilot marks from a built level: the front-flip spots
    // and the bridges' spans. Every ride (the tool's and the benchmark's)
    // calls it before the first decision.
    void learnLevel(const Landscape& level);

private:
    double landingTarget(b2World* world, bool lands, double x, double y) const;
    // Whether the next bridge (ending ahead of x, starting within 60 m)
    // runs downhill.
    bool downhillBridgeAhead(double x) const;

    PilotMode _mode;
    PilotTuning _tuning;
    double _airTurn = 0;      // angle turned since leaving the ground
    double _lastAngle = 0;
    bool _wasInAir = false;
    bool _flipPlanned = false;
    bool _wheeling = false;
    int _backFlips = 0;
    bool _flipDone = false;   // this flight's flip is turned
    int _flipTurns = 1;       // whole turns planned for this flight
    double _flipSign = 1;     // 1 back, -1 front
    std::vector<std::pair<double, double>> _frontSpots;
    std::vector<std::pair<b2Vec2, b2Vec2>> _bridges;
};
