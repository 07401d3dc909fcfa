/*
 * Tests the shape-definition loader and the ear-clipping triangulator. Shape files are built in
 * memory as a dictionary of images, each with a list of shapes. They are read back to check that
 * coordinates are halved, that bad entries are skipped with a log line and that storages are
 * cached by file name. The triangulator is compared with a point-at-a-time reference clipper on
 * generated outlines, both plainly and under a repeat scope that reuses kept results. Small
 * squares, a closed terrain outline's area, the vertex-list forms and texture coordinates are
 * checked after that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AppPaths.h"
#include "CCFileUtils.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEngineTriangulator.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "../../scenegraph/TextureTestSupport.h"

namespace {

// Wraps the given shapes as those of the single image "a.png".
Value shapeFile(Value::Array shapes) {
    return Value::dictionary({{"images", Value::array({Value::dictionary({{"image", "a.png"}, {"shapes", shapes}})})}});
}

// Worked halving: radius 40 gives 20, position.x 100 gives 50, size 8 by 4 gives 4 by 2, p2.x 10
// gives a line length of 5, and point {4,6} gives {2,3}. Rotation 45.9 reads back as 45, without
// halving. The line's fixtureTag of 9 reads back as 0.
TEST(ShapeDefinition, ReadsAndHalvesEveryKind) {
    LogCapture log;
    GameEnginePhysicShapeDefinitionStorage storage;
    storage.loadFromValue(shapeFile({
        Value::dictionary({{"name", "c"}, {"type", "circle"}, {"radius", 40}, {"position.x", 100}, {"fixtureTag", 2}}),
        Value::dictionary({{"name", "r"}, {"type", "rect"}, {"rotation", 45.9}, {"size.x", 8}, {"size.y", 4}}),
        Value::dictionary({{"name", "l"}, {"type", "line"}, {"fixtureTag", 9}, {"p2.x", 10}}),
        Value::dictionary({{"name", "p"}, {"type", "poly"}, {"points", Value::array({"{0, 0}", "{4,0}", "{4, 6}"})}}),
        Value::dictionary({{"name", "nine"}, {"type", "poly"},
                           {"points", Value::array({"{0,0}", "{1,0}", "{2,0}", "{3,0}", "{4,0}", "{5,1}", "{4,2}",
                                                    "{2,2}", "{0,2}"})}}),
        Value::dictionary({{"name", "two"}, {"type", "poly"}, {"points", Value::array({"{0,0}", "{1,0}"})}}),
        Value::dictionary({{"name", "odd"}, {"type", "blob"}, {"radius", 4}}),
    }));
    GameEnginePhysicShapeDefinition* def = storage.getPhysicShapeDefinitionFor("a.png");
    ASSERT_NE(def, nullptr);
    // Of the seven entries, only c, r, l and p are kept; nine, two and odd are skipped.
    ASSERT_EQ(def->shapes().size(), 4u);
    auto* c = def->getShapeWithName("c");
    EXPECT_EQ(c->type(), GameEnginePhysicShapeDefinitionShape::kCircle);
    EXPECT_FLOAT_EQ(c->radius(), 20);
    EXPECT_EQ(c->position(), (CGPoint{50, 0}));
    EXPECT_EQ(c->fixtureTag(), 2);
    EXPECT_EQ(def->getShapeWithName("r")->rotation(), 45);
    EXPECT_EQ(def->getShapeWithName("r")->size(), (CGPoint{4, 2}));
    EXPECT_EQ(def->getShapeWithName("l")->fixtureTag(), 0);
    EXPECT_FLOAT_EQ(def->getShapeWithName("l")->length(), 5);
    auto* p = def->getShapeWithName("p");
    ASSERT_EQ(p->pointCount(), 3);
    EXPECT_EQ(p->points()[2], (CGPoint{2, 3}));
    // Unusable polygons and unknown kinds are skipped, each with a line.
    EXPECT_TRUE(log.contains("Ignoring polygon 'nine' of 9 points in 'a.png'"));
    EXPECT_TRUE(log.contains("Ignoring polygon 'two' of 2 points in 'a.png'"));
    EXPECT_TRUE(log.contains("Ignoring shape 'odd' of unknown type 'blob' in 'a.png'"));
    // A string that does not parse as a point gives the zero point.
    EXPECT_EQ(GameEnginePhysicShapeDefinition::pointFromString("junk"), CGPointZero);
}

TEST(ShapeDefinition, StoragesAreCachedByFileName) {
    TempDir bundle;
    AppPaths::setBundleDirectory(bundle.path());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    ASSERT_TRUE(PropertyList::writeXMLFile(bundle.file("shapes.plist"),
                                           shapeFile({Value::dictionary({{"type", "circle"}, {"radius", 2}})})));
    auto a = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("shapes.plist");
    // The file is deleted before the second lookup. Getting the same object back shows that the
    // cache answered without reading the file.
    std::remove(bundle.file("shapes.plist").c_str());
    auto b = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("shapes.plist");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a->getPhysicShapeDefinitionFor("a.png"), nullptr);
    LogCapture log;
    // A missing file gives an empty storage that is not cached: each lookup returns a new object.
    auto missing = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("missing.plist");
    EXPECT_TRUE(missing->definitions().empty());
    EXPECT_NE(missing.get(), GameEnginePhysicShapeDefinitionStorage::definitionFromFile("missing.plist").get());
    // A name that climbs out of the bundle directory is refused with a log line.
    auto escape = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("../shapes.plist");
    EXPECT_TRUE(log.contains("Refusing file name '../shapes.plist'"));
}

// Sums the signed areas of consecutive point triples; counterclockwise triangles count positive.
// Points beyond the last whole triple are ignored.
double triangleArea(const std::vector<CGPoint>& t) {
    double a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        a += 0.5 * ((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 1].y - t[i].y) * (t[i + 2].x - t[i].x));
    return a;
}

// The plain ear clipper, a point at a time: the triangulator must cut the
// same ears in the same order, on terrain-like outlines of a thousand points
// (runs of collinear points, repeats, spikes) and on random stars.
std::vector<CGPoint> referenceEars(const Vector2dVector& in) {
    // Drops consecutive repeats, then any trailing points equal to the first, so a closed outline
    // becomes open.
    Vector2dVector c;
    for (const Vector2d& p : in)
        if (c.empty() || !(c.back() == p)) c.push_back(p);
    while (c.size() > 1 && c.back() == c.front()) c.pop_back();
    std::vector<CGPoint> out;
    const int n = int(c.size());
    if (n < 3) return out;
    std::vector<int> V(size_t(n), 0);
    // V lists vertex indices forward when the triangulator's area is positive and reversed
    // otherwise. Each ear test then sees one turning direction.
    for (int v = 0; v < n; ++v) V[size_t(v)] = GameEngineTriangulator::area(c) > 0 ? v : n - 1 - v;
    auto inside = [](const Vector2d& a, const Vector2d& b, const Vector2d& k, const Vector2d& p) {
        return (k.x - b.x) * (p.y - b.y) - (k.y - b.y) * (p.x - b.x) >= 0.0f &&
               (a.x - k.x) * (p.y - k.y) - (a.y - k.y) * (p.x - k.x) >= 0.0f &&
               (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0.0f;
    };
    // The budget allows 2 * nv tries without finding an ear. When it runs out, the ears cut so far
    // are returned, which is how bad outlines stop part way.
    int nv = n, count = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (0 >= (count--)) return out;
        // u wraps to 0 once v has run past the last remaining vertex; v and w follow it around the
        // ring.
        const int u = nv <= v ? 0 : v;
        v = u + 1 < nv ? u + 1 : 0;
        const int w = v + 1 < nv ? v + 1 : 0;
        const Vector2d &A = c[size_t(V[size_t(u)])], &B = c[size_t(V[size_t(v)])], &C = c[size_t(V[size_t(w)])];
        // The corner must turn by a cross product of at least 1e-10, so collinear and reflex
        // corners are never cut.
        bool ear = ((B.x - A.x) * (C.y - A.y)) - ((B.y - A.y) * (C.x - A.x)) >= 1e-10f;
        // Every other remaining vertex is tested, and inside uses >= 0, so a point lying on an
        // edge also blocks the ear.
        for (int p = 0; ear && p < nv; ++p)
            if (p != u && p != v && p != w && inside(A, B, C, c[size_t(V[size_t(p)])])) ear = false;
        if (!ear) continue;
        out.insert(out.end(), {CGPoint{A.x, A.y}, CGPoint{B.x, B.y}, CGPoint{C.x, C.y}});
        // The middle vertex is removed and the budget is reset for the smaller ring.
        V.erase(V.begin() + v);
        --nv;
        count = 2 * nv;
    }
    return out;
}

TEST(Triangulator, CutsTheSameEarsAsThePlainClipper) {
    // A fixed-seed linear congruential generator makes the outlines the same on every run. Its low
    // 8 bits are dropped before the modulo.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(range));
    };
    std::vector<Vector2dVector> outlines;
    for (int k = 0; k < 6; ++k) {
        // A ground line over a box bottom, as the terrain's fill outline.
        Vector2dVector g;
        float x = -300;
        for (int i = 0; i < 1000; ++i) {
            x += float(1 + next(40));
            const int kind = next(10);
            // Kinds 0 to 2 give a flat run at y = 200, and kind 3 repeats the previous height for
            // collinear runs. The others draw a random height, sometimes with a half.
            const float y = kind < 3 ? 200.0f : kind < 4 && !g.empty() ? g.back().y : float(100 + next(300)) + 0.5f * float(next(2));
            g.push_back({x, y});
            if (kind == 9) g.push_back({x, y});  // a repeat
        }
        // Two corners at y = -300 close the ground line over a box bottom.
        g.push_back({x, -300});
        g.push_back({-300, -300});
        // Every other outline is reversed, so both windings are tested.
        if (k % 2) std::reverse(g.begin(), g.end());
        outlines.push_back(g);
    }
    for (int k = 0; k < 40; ++k) {
        Vector2dVector star;
        // Stars have 3 to 202 points at integer-rounded radii from 10 to 109.
        const int n = 3 + next(200);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, r = 10 + next(100);
            star.push_back({float(std::round(r * std::cos(a))), float(std::round(r * std::sin(a)))});
        }
        outlines.push_back(star);
    }
    // Sampled curves as the terrain samples them (single-precision weights):
    // straight slopes whose samples stray from their line by rounding alone,
    // gentle and sharp bends, cliffs, over a box bottom. Their nearly
    // collinear corners are where a shortcut over the far points would go
    // wrong first.
    for (int k = 0; k < 12; ++k) {
        Vector2dVector g;
        float x = float(-2000 + next(4000)), y = float(next(800));
        g.push_back({x, y});
        // Each curve piece is sampled with 4 to 31 segments.
        const int segments = 4 + next(28);
        for (int piece = 0; piece < 25 + next(40); ++piece) {
            const float nx = x + float(50 + next(1500)), ny = float(next(900)) + 0.5f * float(next(2));
            const int shape = next(4);
            // 0: a straight slope; 1: a gentle bend; 2: a sharp bend; 3: a cliff.
            const float x3 = shape == 3 ? x + 0.5f : nx, y3 = ny;
            // For a straight slope, the control points sit at the thirds of the chord. Its samples
            // then leave the line only through float rounding of the weights.
            const float x1 = shape == 0 ? x + (x3 - x) / 3 : x + float(next(400)), y1 = shape == 0 ? y + (y3 - y) / 3 : shape == 2 ? float(next(1500)) : y;
            const float x2 = shape == 0 ? x + 2 * (x3 - x) / 3 : x3 - float(next(400)), y2 = shape == 0 ? y + 2 * (y3 - y) / 3 : y3;
            float t = 0;
            for (int i = 1; i <= segments; ++i) {
                t = t + 1.0f / float(segments);
                const float u = 1.0f - t;
                // The Bernstein weights are computed in float as the terrain does. The weighted
                // sums are then taken in double and rounded back to float.
                const float w0 = powf(u, 3.0f), w1 = 3.0f * t * u * u, w2 = 3.0f * t * t * u, w3 = t * t * t;
                // The last sample takes the exact end point, so consecutive pieces join without a
                // gap.
                if (i == segments) g.push_back({x3, y3});
                else g.push_back({float(x * double(w0) + x1 * double(w1) + x2 * double(w2) + x3 * double(w3)),
                                  float(y * double(w0) + y1 * double(w1) + y2 * double(w2) + y3 * double(w3))});
            }
            x = x3;
            y = y3;
        }
        g.push_back({x, -1000});
        g.push_back({g.front().x, -1000});
        if (k % 3 == 1) std::reverse(g.begin(), g.end());
        // Repeats the first point to close the outline.
        if (k % 3 == 2) g.push_back(g.front());  // closed by repeating the first point, as levels do
        outlines.push_back(g);
    }
    // Bad outlines spend the ear budget and stop part way: a figure of
    // eight, a line of points (no corner turns at all), a long zigzag.
    Vector2dVector eight, line, zigzag;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * M_PI * i / 200;
        // The figure of eight crosses itself at the origin.
        eight.push_back({float(std::round(300 * std::sin(a))), float(std::round(150 * std::sin(2 * a)))});
        line.push_back({float(i * 3), float(i * 2)});
        zigzag.push_back({float(i * 10), float(i % 2 ? 40 : 0)});
    }
    zigzag.push_back({1990, 20});
    outlines.insert(outlines.end(), {eight, line, zigzag});
    // The whole output is compared, including the partial ears of bad outlines. The index is
    // streamed into the message to identify a failing outline.
    for (size_t k = 0; k < outlines.size(); ++k)
        EXPECT_EQ(GameEngineTriangulator::triangulateToNSArray(outlines[k]), referenceEars(outlines[k])) << k;
    // Within a level's load, outlines seen before give back their kept ears:
    // still each outline's own, when outlines of the same length differ in
    // one point's last bit and when the same outline comes again.
    const GameEngineTriangulator::RepeatScope repeats;
    // Differs from outline 0 only in one middle y, moved by one unit in the last place. A kept
    // result keyed too loosely would return outline 0's ears for it.
    Vector2dVector nudged = outlines[0];
    nudged[nudged.size() / 2].y = std::nextafter(nudged[nudged.size() / 2].y, 1e9f);
    outlines.push_back(nudged);
    // The second round sees every outline again while the scope still holds its kept ears.
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < outlines.size(); ++k)
            EXPECT_EQ(GameEngineTriangulator::triangulateToNSArray(outlines[k]), referenceEars(outlines[k]))
                << round << " " << k;
}

TEST(Triangulator, EarClipping) {
    const Vector2dVector ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto t = GameEngineTriangulator::triangulateToNSArray(ccw);
    ASSERT_EQ(t.size(), 6u);
    // This follows the reference's first try with V in input order: v starts at index 3, so u = 3,
    // v = 0 and w = 1 give (0,1), (0,0), (1,0). Their cross product is 1, and the fourth point
    // lies outside.
    EXPECT_EQ(t[0], (CGPoint{0, 1}));
    EXPECT_EQ(t[1], (CGPoint{0, 0}));
    EXPECT_EQ(t[2], (CGPoint{1, 0}));
    const Vector2dVector cw{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    auto t2 = GameEngineTriangulator::triangulateToNSArray(cw);
    EXPECT_EQ(t2.size(), 6u);
    EXPECT_NEAR(triangleArea(t2), 1.0, 1e-6);
    // Two points make no polygon and give no triangles.
    EXPECT_TRUE(GameEngineTriangulator::triangulateToNSArray({{0, 0}, {1, 0}}).empty());
    // The closing point levels repeat, and repeated neighbours: same triangles.
    const Vector2dVector closed{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    int count = 0;
    // The duplicated {1,0} and the closing {0,0} are dropped, so the output equals the open
    // square's.
    auto t3 = GameEngineTriangulator::triangulateToCGPointArray(closed, &count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(t3, t);

    const CGPoint square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const CGPoint squareCW[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const CGPoint line[] = {{0, 0}, {1, 1}, {2, 2}};
    // The counterclockwise square counts as inverted and the clockwise one does not. A zero-area
    // line and null input with no points also count as inverted.
    EXPECT_TRUE(GameEngineTriangulator::isWindingInverted(square, 4));
    EXPECT_FALSE(GameEngineTriangulator::isWindingInverted(squareCW, 4));
    EXPECT_TRUE(GameEngineTriangulator::isWindingInverted(line, 3));
    EXPECT_TRUE(GameEngineTriangulator::isWindingInverted(nullptr, 0));
}

// A closed terrain-like outline (hills on top, flat bottom, clockwise, ending
// on its first point): the triangles cover its area within 0.1 %.
TEST(Triangulator, ClosedOutlineIsCoveredWhole) {
    // The second reverse yields (4000,0), (0,0), then the hills from x = 0 to 4000, then the first
    // point again. This runs clockwise.
    std::vector<CGPoint> outline;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        const double x = i * 10.0;
        outline.push_back(CGPoint{x, 300 + 80 * std::sin(x / 97.0) + 25 * std::sin(x / 23.0)});
    }
    std::reverse(outline.begin(), outline.end());
    outline.push_back(CGPoint{0, 0});
    outline.push_back(CGPoint{n * 10.0, 0});
    std::reverse(outline.begin(), outline.end());
    outline.push_back(outline.front());
    // Shoelace sum over each edge of the closed list.
    double area = 0;
    for (size_t i = 0; i + 1 < outline.size(); ++i)
        area += outline[i].x * outline[i + 1].y - outline[i + 1].x * outline[i].y;
    area = std::fabs(area) * 0.5;
    // The vertices are taken relative to (2000, 0). Translation leaves the area unchanged, so the
    // shoelace area still applies.
    auto t = GameEngineTriangulator::triangulateToNSArrayWithVertices(outline, CGPoint{2000, 0});
    EXPECT_EQ(t.size() % 3, 0u);
    EXPECT_NEAR(triangleArea(t), area, area * 0.001);
}

// The list forms: triangles of vertices taken relative to an origin into one
// list with its count, a plain copy, and texture coordinates that repeat once
// per texture width in pixels.
using TriangulatorGLTest = TextureGLTest;
TEST_F(TriangulatorGLTest, ListFormsAndTextureCoordinates) {
    const std::vector<CGPoint> square{{10, 20}, {11, 20}, {11, 21}, {10, 21}};
    int count = -1;
    auto t = GameEngineTriangulator::triangulateToCGPointWithVertices(square, CGPoint{10, 20}, &count);
    EXPECT_EQ(count, 6);
    // Taken relative to (10, 20), the square becomes the unit square, so its triangles match the
    // plain form's.
    EXPECT_EQ(t, GameEngineTriangulator::triangulateToNSArray({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Two points give an empty list and set the count to 0.
    EXPECT_EQ(GameEngineTriangulator::triangulateToCGPointWithVertices({{0, 0}, {1, 1}}, CGPoint{}, &count).size(), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GameEngineTriangulator::arrayToGLPoints(square), square);

    auto texture = makeRef<CCTexture2D>();
    // An opaque white 64 by 16 RGBA texture.
    const std::vector<uint8_t> texels(64 * 16 * 4, 255);
    ASSERT_TRUE(texture->initWithData(texels.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 16, CGSize{64, 16}));
    const CGPoint points[] = {{32, 8}, {-128, 64}};
    auto uv = GameEngineTriangulator::computeTextureCoordinatesWithCGPoint(points, 2, texture.get());
    ASSERT_EQ(uv.size(), 2u);
    // 32 / 64 = 0.5 and 8 / 64 = 0.125: the height of 16 plays no part.
    EXPECT_EQ(uv[0], (CGPoint{0.5, 0.125}));  // the width serves for both coordinates
    // -128 / 64 = -2 and 64 / 64 = 1: coordinates beyond 0 to 1 repeat the texture.
    EXPECT_EQ(uv[1], (CGPoint{-2, 1}));
    // A null texture or null points give an empty list.
    EXPECT_TRUE(GameEngineTriangulator::computeTextureCoordinatesWithCGPoint(points, 2, nullptr).empty());
    EXPECT_TRUE(GameEngineTriangulator::computeTextureCoordinatesWithCGPoint(nullptr, 2, texture.get()).empty());
}

}  // namespace
