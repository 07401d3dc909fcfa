/*
 * Turns one track-piece entry from level source into a chain of cubic segments that starts at (x0,
 * y0), each stored as its end point followed by two handles. The entry's first text names the
 * kind, a table gives how many numbers follow it, and argsUsed reports how many arguments were
 * consumed so the caller can move past them. Bad kinds, counts or values go through e.fail. A
 * bridge also reports its rim span through the optional span pointer.
 */
#include "TrackPieces.h"

#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both handles sit on the segment's own ends, so the cubic draws a straight line.
PiecePoint line(double x0, double y0, double x, double y) { return {x, y, x0, y0, x, y}; }

PiecePoint curve(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    return {x, y, c1x, c1y, c2x, c2y};
}

// Reads argument i and sends zero or negative values to e.fail, naming what in the message.
double positive(const SourceEntry& e, size_t i, const char* what) {
    const double v = e.number(i);
    if (v <= 0) e.fail(std::string("a piece's ") + what + " must be above 0");
    return v;
}

}  // namespace

std::vector<PiecePoint> expandPiece(const SourceEntry& e, double x0, double y0, size_t& argsUsed, PieceSpan* span) {
    if (e.argCount() < 1) e.fail("a piece needs a kind");
    const std::string& kind = e.text(0);
    static const std::map<std::string, size_t> arity{
        {"flat", 1}, {"slope", 2}, {"roller", 2}, {"kicker", 2}, {"step-up", 2},
        {"drop", 2}, {"gap", 2},   {"pool", 2},   {"quarter-pipe", 1}, {"bridge", 2},
    };
    auto it = arity.find(kind);
    if (it == arity.end())
        e.fail("unknown piece \"" + kind + "\" (flat, slope, roller, kicker, step-up, drop, gap, pool, quarter-pipe, bridge)");
    size_t count = it->second;
    // An optional angle after the quarter-pipe's radius.
    const bool angleGiven = kind == "quarter-pipe" && e.argCount() > 2 && e.text(2) != "strips";
    if (angleGiven) ++count;
    // The message quotes the table's count, which leaves out the optional angle.
    if (e.argCount() < 1 + count) e.fail("the piece \"" + kind + "\" needs " + std::to_string(it->second) + " numbers");
    argsUsed = 1 + count;

    std::vector<PiecePoint> out;
    if (kind == "flat") {
        const double L = positive(e, 1, "length");
        out.push_back(line(x0, y0, x0 + L, y0));
    } else if (kind == "slope" || kind == "step-up") {
        const double L = positive(e, 1, "length");
        // A slope's rise may be negative and so run downhill, while a step-up must rise.
        const double H = kind == "slope" ? e.number(2) : positive(e, 2, "height");
        if (H == 0) e.fail("a slope needs a rise");
        // Eased at both ends; a step-up is steeper in its middle.
        const double k = kind == "slope" ? 0.35 : 0.5;
        out.push_back(curve(x0 + L * k, y0, x0 + L * (1 - k), y0 + H, x0 + L, y0 + H));
    } else if (kind == "roller") {
        const double L = positive(e, 1, "length");
        const double H = e.number(2);
        if (H == 0) e.fail("a roller needs a height");
        // Two halves meet at the crest mx, with level tangents at the start, the peak and the end;
        // a negative H makes a dip instead.
        const double mx = x0 + L / 2;
        out.push_back(curve(x0 + L * 0.2, y0, mx - L * 0.2, y0 + H, mx, y0 + H));
        out.push_back(curve(mx + L * 0.2, y0 + H, x0 + L * 0.8, y0, x0 + L, y0));
    } else if (kind == "kicker") {
        const double L = positive(e, 1, "length");
        const double H = positive(e, 2, "height");
        // Concave ramp to the lip; the back face falls at about 60 degrees.
        const double lipX = x0 + L, lipY = y0 + H;
        out.push_back(curve(x0 + L * 0.45, y0, x0 + L * 0.8, y0 + H * 0.45, lipX, lipY));
        // The back face falls H over 0.6 H horizontally, a slope of about 1.67, which is roughly
        // 59 degrees.
        out.push_back(line(lipX, lipY, lipX + H * 0.6, y0));
    } else if (kind == "drop") {
        const double L = positive(e, 1, "length");
        const double H = positive(e, 2, "height");
        if (L < H * 0.5) e.fail("a drop's landing must be at least half its height long");
        // A rounded edge, then a ramp that flattens out at the bottom.
        out.push_back(curve(x0 + L * 0.12, y0, x0 + L * 0.2, y0 - H * 0.25, x0 + L * 0.35, y0 - H * 0.55));
        out.push_back(curve(x0 + L * 0.5, y0 - H * 0.85, x0 + L * 0.75, y0 - H, x0 + L, y0 - H));
    } else if (kind == "gap" || kind == "bridge") {
        const double W = positive(e, 1, "width");
        const double D = positive(e, 2, "depth");
        // Wall width is capped at 15% of the depth and 20% of the width; W 10 and D 4 give a wall
        // of 0.6.
        const double wall = std::min(D * 0.15, W * 0.2);
        out.push_back(line(x0, y0, x0 + wall, y0 - D));
        out.push_back(line(x0 + wall, y0 - D, x0 + W - wall, y0 - D));
        out.push_back(line(x0 + W - wall, y0 - D, x0 + W, y0));
        // The span runs across the gap's rim from edge to edge at height y0.
        if (kind == "bridge" && span) *span = {x0, y0, x0 + W, y0};
    } else if (kind == "pool") {
        const double W = positive(e, 1, "width");
        const double D = positive(e, 2, "depth");
        const double mx = x0 + W / 2;
        out.push_back(curve(x0 + W * 0.05, y0 - D * 0.8, x0 + W * 0.2, y0 - D, mx, y0 - D));
        out.push_back(curve(x0 + W * 0.8, y0 - D, x0 + W * 0.95, y0 - D * 0.8, x0 + W, y0));
    } else if (kind == "quarter-pipe") {
        const double R = positive(e, 1, "radius");
        const double deg = angleGiven ? e.number(2) : 80.0;
        if (deg <= 0 || deg > 90) e.fail("a quarter-pipe turns more than 0 and at most 90 degrees");
        // A circular arc from level ground up to the angle; the handles
        // follow the usual circle approximation for the arc's sweep.
        const double a = deg * kPi / 180.0;
        // The handle length is 4/3·tan(a/4)·R; at 90 degrees tan(π/8) is about 0.414, so k is
        // about 0.552R.
        const double k = 4.0 / 3.0 * std::tan(a / 4.0) * R;
        // The centre lies straight above the start, so the arc begins tangent to level ground.
        const double cx = x0, cy = y0 + R;  // the circle's centre
        const double ex = cx + R * std::sin(a), ey = cy - R * std::cos(a);
        // The first handle lies along the ground, and the second runs back along the arc's tangent
        // (cos a, sin a) at its end.
        out.push_back(curve(x0 + k, y0, ex - k * std::cos(a), ey - k * std::sin(a), ex, ey));
    }
    return out;
}
