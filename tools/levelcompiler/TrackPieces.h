#pragma once
// Named terrain pieces of track sources. Inside a terrain block a piece
// continues the outline from the point before it, in level points (y up):
//
//   piece flat LENGTH                  level ground
//   piece slope LENGTH RISE            an eased climb (or fall, RISE < 0)
//   piece roller LENGTH HEIGHT         a round hump (a dip with HEIGHT < 0)
//   piece kicker LENGTH HEIGHT         a ramp curving up to a lip, then a
//                                      steep back face to the old level
//   piece step-up LENGTH HEIGHT        a ramp up onto a higher plateau
//   piece drop LENGTH HEIGHT           an edge, then a landing ramp HEIGHT lower
//   piece gap WIDTH DEPTH              a pit with steep walls to jump over
//   piece bridge WIDTH DEPTH           a pit spanned by a Bridge object from
//                                      lip to lip (its holders on the two
//                                      edges); WIDTH gives the plank count
//   piece pool WIDTH DEPTH             a round-bottomed basin
//   piece quarter-pipe RADIUS [DEG]    a curve up to DEG degrees (default 80)
//
// Each takes trailing `strips I...` like a point; without them the piece
// keeps the strips of the point before it. Lengths and heights must be
// positive (a roller's HEIGHT may be negative).

#include <vector>

#include "SourceReader.h"

struct PiecePoint {
    double x, y;
    double c1x, c1y, c2x, c2y;  // control points of the curve ending here
};

// The span a piece leaves for an object to bridge (the bridge piece's lips).
struct PieceSpan {
    double x0, y0, x1, y1;
};

// The points a piece adds after (x0, y0); fails at the entry on bad input.
// `argsUsed` is set to the count of arguments the piece itself took (the
// rest are the point words, such as strips). A bridge piece sets `span`.
std::vector<PiecePoint> expandPiece(const SourceEntry& entry, double x0, double y0, size_t& argsUsed,
                                    PieceSpan* span = nullptr);
