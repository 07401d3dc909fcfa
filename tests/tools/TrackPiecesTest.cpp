// Named terrain pieces and tunnel roofs of track sources: the outline each
// piece adds (checked on the compiled level's points), and bad pieces
// failing at their line.

#include <gtest/gtest.h>

#include <cmath>

#include "GameEngineDataFile.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameClasses.h"
#include "SourceCompilers.h"
#include "TestSupport.h"

namespace {

std::string source(const std::string& terrainBody, const std::string& extra = "") {
    return "level {\n    rect 0 0 4000 800\n}\nterrain ground {\n    point -100 200 strips 0\n    point 0 200 strips 0\n" +
           terrainBody + "    point 3900 -300\n    point -100 -300\n}\n" + extra;
}

// Compiles without a bundle (no frame checks); the level's nodes.
Value compileLevel(const TempDir& dir, const std::string& text) {
    GameRegisterLevelClasses();
    SourceCompilers::context().bundleDir.clear();
    writeText(dir.file("t.track"), text);
    Bytes bytes = compileSources("track", {dir.file("t.track")});
    std::optional<Value> level = GameEngineDataFile::unpack(bytes, DataFileType::Landscape);
    // A failed unpack is recorded here and an empty array is returned. The callers' size
    // assertions then fail instead of indexing a missing level.
    EXPECT_TRUE(level);
    return level ? (*level)["nodes"] : Value::array();
}

// The sampled outline (points) of a terrain node.
std::vector<CGPoint> outline(const Value& node) {
    std::vector<CGPoint> out;
    for (const Value& p : node["Points"].asArray()) {
        // Compiled coordinates are twice the source's (the bridge test expects position.x to be
        // twice the span's centre), so halving puts them back in source points.
        const CGPoint m{p["mainPoint.x"].intValue() / 2.0, p["mainPoint.y"].intValue() / 2.0};
        // The first point only starts the outline; its control points are not read.
        if (out.empty()) {
            out.push_back(m);
            continue;
        }
        const CGPoint c1{p["controlPoint1.x"].intValue() / 2.0, p["controlPoint1.y"].intValue() / 2.0};
        const CGPoint c2{p["controlPoint2.x"].intValue() / 2.0, p["controlPoint2.y"].intValue() / 2.0};
        // Each later point ends a cubic segment that starts at the previous end and uses this
        // point's two control points. The previous end is popped and the segment's 16-step samples
        // are appended in its place.
        const CGPoint start = out.back();
        out.pop_back();
        GameEngineLandscapeShapeBezier::sampleSegment(start, c1, c2, m, 16, out);
    }
    return out;
}

// The highest outline crossing at x.
double surface(const std::vector<CGPoint>& l, double x) {
    // -1e9 stands for "no crossing at x".
    double best = -1e9;
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        const CGPoint a = l[i], b = l[i + 1];
        // Segments that don't span x are skipped, and so are vertical ones, whose slope would
        // divide by zero. Example: from (0, 200) to (400, 300), x = 200 gives 200 + 100 × 200 /
        // 400 = 250, the probe of slope 400 100.
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || a.x == b.x) continue;
        best = std::max(best, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
    return best;
}

// The steepest climb (degrees) of the outline's top between x0 and x1.
double steepest(const std::vector<CGPoint>& l, double x0, double x1) {
    // Starting at 0 means descents never count; only climbs raise the result.
    double worst = 0;
    // Steps of 5 points: a rise of 5 over one step gives atan2(5, 5) = 45 degrees. A step that
    // would pass x1 is not taken.
    for (double x = x0; x + 5 <= x1; x += 5)
        worst = std::max(worst, std::atan2(surface(l, x + 5) - surface(l, x), 5.0) * 180 / M_PI);
    return worst;
}

// Each piece follows the opening points at height 200 and is followed by flat 200, so endX + 100
// lands on that flat. Slope 400 100 climbs from 200 to 300, so its middle is 250. The quarter-pipe
// probe is a circle of radius 100 with its bottom at 200: 200 + 100 − √(100² − 50²) ≈ 213.4 at x
// 50.
TEST(TrackPieces, EachPieceShapesTheGroundItContinues) {
    struct Case {
        const char* piece;
        double endX, endY;        // where the piece leaves the ground
        double probeX, probeY;    // a point of its surface
        // Applies to the probe only; the end height is always held to 0.5.
        double tolerance;
    };
    const Case cases[] = {
        {"flat 300", 300, 200, 150, 200, 0.5},
        {"slope 400 100", 400, 300, 200, 250, 2},
        {"roller 400 50", 400, 200, 200, 250, 1},
        {"roller 400 -50", 400, 200, 200, 150, 1},
        {"kicker 200 40", 224, 200, 200, 240, 1},
        {"step-up 300 90", 300, 290, 150, 245, 2},
        {"drop 400 100", 400, 100, 0, 200, 0.5},
        {"gap 200 80", 200, 200, 100, 120, 0.5},
        {"pool 400 60", 400, 200, 200, 140, 1},
        {"quarter-pipe 100 90", 100, 300, 50, 200 + 100 - std::sqrt(100.0 * 100 - 50 * 50), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        TempDir dir;
        const Value nodes = compileLevel(dir, source(std::string("    piece ") + c.piece + "\n    piece flat 200\n"));
        // One terrain node: pieces add points to the ground rather than new nodes.
        ASSERT_EQ(nodes.asArray().size(), 1u);
        const std::vector<CGPoint> l = outline(nodes.asArray()[0]);
        EXPECT_NEAR(surface(l, c.probeX), c.probeY, c.tolerance);
        // The next piece starts where this one ends, at its height.
        EXPECT_NEAR(surface(l, c.endX + 100), c.endY, 0.5);
        // Pieces keep the strips of the point before them.
        for (const Value& p : nodes.asArray()[0]["Points"].asArray())
            if (p["mainPoint.x"].intValue() > 0 && p["mainPoint.y"].intValue() > 0) {
                // Only points with x > 0 and y > 0 are checked. This leaves out the two opening
                // points at x ≤ 0 and the two closing points at y -300, so what remains are the
                // points the pieces made.
                EXPECT_EQ(p["hasFrame0"].intValue(), 1);
            }
    }
}

TEST(TrackPieces, KickerLipAndQuarterPipeAngles) {
    TempDir dir;
    // A kicker's lip points up at about atan(0.55 H / 0.2 L).
    Value nodes = compileLevel(dir, source("    piece kicker 220 30\n    piece flat 300\n"));
    // For kicker 220 30 the expected lip is atan2(0.55 × 30, 0.2 × 220) = atan2(16.5, 44) ≈ 20.6
    // degrees. It is read as the steepest 5-point climb between x 150 and 220.
    const double lip = steepest(outline(nodes.asArray()[0]), 150, 220);
    EXPECT_NEAR(lip, std::atan2(0.55 * 30, 0.2 * 220) * 180 / M_PI, 3);
    // A quarter-pipe to 60 degrees ends climbing at 60.
    nodes = compileLevel(dir, source("    piece quarter-pipe 200 60\n    piece flat 300\n"));
    // The steepest climb between x 160 and 173 is taken as the quarter-pipe's end angle, within 3
    // degrees of 60.
    const double end = steepest(outline(nodes.asArray()[0]), 160, 173);
    EXPECT_NEAR(end, 60, 3);
}

TEST(TrackPieces, ATunnelRoofFollowsItsGroundAtTheClearance) {
    TempDir dir;
    // flat 400 puts the roller between 400 and 1000, 60 high at its middle 700; the roof covers
    // 300 to 1200.
    const Value nodes = compileLevel(
        dir, source("    piece flat 400\n    piece roller 600 60\n    piece flat 800\n",
                    "tunnel roof {\n    ground ground\n    from 300\n    to 1200\n    clearance 120\n    thickness 50\n}\n"));
    ASSERT_EQ(nodes.asArray().size(), 2u);
    const std::vector<CGPoint> ground = outline(nodes.asArray()[0]);
    const std::vector<CGPoint> roof = outline(nodes.asArray()[1]);
    // The same zOrder bound (-3 or below) the content test asks of every ground node.
    EXPECT_EQ(nodes.asArray()[1]["zOrder"].intValue(), -3);
    // Probes near both ends of the roof and over the roller's top.
    for (double x : {320.0, 700.0, 1180.0}) {
        SCOPED_TRACE(x);
        // The roof's underside (its lowest crossing) and top.
        double low = 1e9;
        for (size_t i = 0; i + 1 < roof.size(); ++i) {
            const CGPoint a = roof[i], b = roof[i + 1];
            if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || a.x == b.x) continue;
            low = std::min(low, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
        }
        // The clearance gets a loose 12 because the roof follows a curving ground; the thickness
        // is held to 1.
        EXPECT_NEAR(low - surface(ground, x), 120, 12);
        EXPECT_NEAR(surface(roof, x) - low, 50, 1);
    }
}

// The lowest outline crossing at x (a deck's underside).
double underside(const std::vector<CGPoint>& l, double x) {
    // Same span rules as surface, keeping the minimum; 1e9 means no crossing.
    double low = 1e9;
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        const CGPoint a = l[i], b = l[i + 1];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x) || a.x == b.x) continue;
        low = std::min(low, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
    return low;
}

TEST(TrackPieces, ABridgePieceDigsAPitAndSpansItLipToLip) {
    TempDir dir;
    const Value nodes =
        compileLevel(dir, source("    piece flat 200\n    piece bridge 110 80\n    piece bridge 300 60\n    piece flat 300\n"));
    // The nodes are the ground, then one Bridge object per bridge piece, in source order.
    ASSERT_EQ(nodes.asArray().size(), 3u);
    const std::vector<CGPoint> ground = outline(nodes.asArray()[0]);
    // flat 200 puts the first span at 200–310 (centre 255) and the second at 310–610 (centre 460).
    // Their pits sit 80 and 60 under the lips' height of 200, at 120 and 140.
    EXPECT_NEAR(surface(ground, 255), 120, 0.5);  // the pit under the first span
    EXPECT_NEAR(surface(ground, 460), 140, 0.5);
    struct Expect {
        const char* name;
        int64_t x, width;
    };
    const Expect expect[] = {{"groundBridge1", 255, 110}, {"groundBridge2", 460, 300}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Value& b = nodes.asArray()[k + 1];
        EXPECT_EQ(b["Type"].asString(), "LandscapeNodeObject");
        EXPECT_EQ(b["className"].asString(), "Bridge");
        EXPECT_EQ(b["Name"].asString(), expect[k].name);
        // Centred on the span at the lips' height, as wide as the span, so
        // its holders sit on the two edges.
        EXPECT_EQ(b["position.x"].intValue(), expect[k].x * 2);
        // 400 is the lips' height 200, doubled.
        EXPECT_EQ(b["position.y"].intValue(), 400);
        EXPECT_EQ(b["size.x"].intValue(), expect[k].width * 2);
        EXPECT_EQ(b["rotation"].doubleValue(), 0.0);
    }
}

TEST(TrackPieces, ABridgeSpansAtLeastTwoPlanks) {
    // 30-point planks: 44 points make one plank and a rest under half a
    // plank; 45 make two.
    for (auto [width, ok] : {std::pair{44, false}, {45, true}, {7680, true}, {7740, false}}) {
        SCOPED_TRACE(width);
        TempDir dir;
        writeText(dir.file("t.track"), "level {\n    rect 0 0 9000 800\n}\nterrain ground {\n    point -100 200\n"
                                       "    point 0 200\n    piece bridge " +
                                           std::to_string(width) + " 60\n    piece flat 100\n    point 8900 -300\n"
                                                                   "    point -100 -300\n}\n");
        GameRegisterLevelClasses();
        SourceCompilers::context().bundleDir.clear();
        try {
            // The bytes aren't unpacked; only whether the compile throws, and at which line,
            // matters.
            compileSources("track", {dir.file("t.track")});
            EXPECT_TRUE(ok);
        } catch (const CompileError& e) {
            EXPECT_FALSE(ok) << e.what();
            EXPECT_NE(std::string(e.what()).find("t.track:7: a bridge spans at"), std::string::npos) << e.what();
        }
    }
}

TEST(TrackPieces, UpperAndLowerLinesRunAlongTheirGroundWithHeadroom) {
    TempDir dir;
    // An upper line over a roller: the deck's top 150 over the ground, its
    // underside 110 over it, tapering to a lip at each end.
    Value nodes = compileLevel(
        dir, source("    piece flat 400\n    piece roller 600 60\n    piece flat 800\n",
                    "line upper {\n    ground ground\n    from 300\n    to 1300\n    above 150\n    thickness 40\n"
                    "    strip 0 grass.png 16 4\n}\n"));
    ASSERT_EQ(nodes.asArray().size(), 2u);
    const std::vector<CGPoint> ground = outline(nodes.asArray()[0]);
    const std::vector<CGPoint> deck = outline(nodes.asArray()[1]);
    for (double x : {400.0, 700.0, 1200.0}) {
        SCOPED_TRACE(x);
        // 12 allows for the roller's curve; the deck's thickness is held to 1.
        EXPECT_NEAR(surface(deck, x) - surface(ground, x), 150, 12);
        EXPECT_NEAR(surface(deck, x) - underside(deck, x), 40, 1);
    }
    // Two points inside each end the deck has tapered to under 5 thick.
    EXPECT_LT(surface(deck, 302) - underside(deck, 302), 5);  // a thin lip
    EXPECT_LT(surface(deck, 1298) - underside(deck, 1298), 5);
    // strip 0 in the line's block marks the deck's first point with hasFrame0.
    EXPECT_EQ(nodes.asArray()[1]["Points"].asArray()[0]["hasFrame0"].intValue(), 1);

    // A level line keeps its start's height over the roller.
    nodes = compileLevel(
        dir, source("    piece flat 400\n    piece roller 600 60\n    piece flat 800\n",
                    "line upper {\n    ground ground\n    from 300\n    to 1300\n    above 170\n    thickness 40\n"
                    "    level\n}\n"));
    ASSERT_EQ(nodes.asArray().size(), 2u);
    const std::vector<CGPoint> flatDeck = outline(nodes.asArray()[1]);
    // 370 is the ground height 200 at the line's start x 300 plus above 170, kept over the whole
    // roller.
    for (double x : {400.0, 700.0, 1200.0}) EXPECT_NEAR(surface(flatDeck, x), 370, 0.5) << x;

    // A lower line under a floating deck (itself a terrain), 100 under its top.
    nodes = compileLevel(
        dir, source("    piece flat 300\n",
                    "terrain deck {\n    point 500 400\n    point 1500 400\n    point 1500 360\n    point 500 360\n}\n"
                    "line lower {\n    ground deck\n    from 600\n    to 1400\n    below 120\n    thickness 30\n}\n"));
    // Three nodes: the ground, the deck terrain and the lower line, in source order.
    ASSERT_EQ(nodes.asArray().size(), 3u);
    const std::vector<CGPoint> lower = outline(nodes.asArray()[2]);
    // The deck's top is at 400 from 500 to 1500. below 120 puts the line's top at 280, and
    // thickness 30 puts its underside at 250.
    EXPECT_NEAR(surface(lower, 1000), 280, 0.5);
    EXPECT_NEAR(underside(lower, 1000), 250, 0.5);
}

TEST(TrackPieces, BadPiecesFailAtTheirLine) {
    struct Case {
        std::string body, extra, message;
    };
    const Case cases[] = {
        {"    piece wiggle 100\n", "", "t.track:7: unknown piece \"wiggle\""},
        {"    piece kicker 100\n", "", "t.track:7: the piece \"kicker\" needs 2 numbers"},
        {"    piece gap -100 50\n", "", "t.track:7: a piece's width must be above 0"},
        {"    piece quarter-pipe 100 120\n", "", "t.track:7: a quarter-pipe turns"},
        {"    piece flat 100 strip 0\n", "", "t.track:7: unknown piece word \"strip\""},
        {"    point 0 200\n", "", "t.track:7: a point repeats the one before it"},
        {"    piece flat 300\n", "tunnel roof {\n    ground nothing\n    from 0\n    to 200\n    clearance 100\n    thickness 40\n}\n",
         "t.track:12: no terrain \"nothing\" before this tunnel"},
        {"    piece flat 300\n", "tunnel roof {\n    ground ground\n    from 0\n    to 9000\n    clearance 100\n    thickness 40\n}\n",
         "t.track:11: the tunnel runs past the end"},
        {"    piece flat 300\n", "line l {\n    ground ground\n    from 0\n    to 200\n    above 90\n    thickness 40\n}\n",
         "t.track:15: an upper line leaves at least 60 points of headroom"},
        {"    piece flat 300\n", "line l {\n    ground ground\n    from 0\n    to 200\n    below 90\n    thickness 40\n}\n",
         "t.track:15: a lower line leaves at least 60 points of headroom"},
        {"    piece flat 300\n",
         "line l {\n    ground ground\n    from 0\n    to 200\n    above 90\n    below 90\n    thickness 40\n}\n",
         "t.track:11: a line is either above or below its ground"},
        {"    piece flat 300\n", "line l {\n    ground nothing\n    from 0\n    to 200\n    above 200\n    thickness 40\n}\n",
         "t.track:12: no terrain \"nothing\" before this line"},
        {"    piece flat 300\n", "line l {\n    ground ground\n    from 0\n    to 9000\n    above 200\n    thickness 40\n}\n",
         "t.track:11: the line runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body + c.extra);
        TempDir dir;
        writeText(dir.file("t.track"), source(c.body, c.extra));
        try {
            compileSources("track", {dir.file("t.track")});
            // Reaching this line means the bad source compiled, which fails the case.
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A piece first in a terrain has nothing to continue.
    TempDir dir;
    // The terrain's first line is a piece, with no point before it to continue.
    writeText(dir.file("t.track"), "level {\n    rect 0 0 100 100\n}\nterrain g {\n    piece flat 100\n    point 0 0\n}\n");
    EXPECT_THROW(compileSources("track", {dir.file("t.track")}), CompileError);
}

}  // namespace
