// Bezier terrain: sampling, strips and their tapering runs, mitres, edge
// fixtures, bounds on bad input and the fill's triangles.

#include <cmath>

#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEnginePhysicObject.h"
#include "LandscapeTestSupport.h"

namespace {

Value bezierPoint(int64_t x, int64_t y, bool strip0 = false) {
    Value p = Value::dictionary();
    for (const char* k : {"mainPoint", "controlPoint1", "controlPoint2"}) {
        p.set(std::string(k) + ".x", Value(x));
        p.set(std::string(k) + ".y", Value(y));
    }
    p.set("hasFrame0", Value(int64_t(strip0 ? 1 : 0)));
    return p;
}

Value shapeDict(const Value::Array& points, int64_t segments) {
    Value d = Value::dictionary();
    d.set("Type", "LandscapeNodeBezierCurve");
    d.set("segments", Value(segments));
    d.set("enablePhysics", true);
    d.set("Points", Value(points));
    return d;
}

GameEngineLandscapeShapeBezier* shapeOf(GameEngineLandscape& l, size_t i = 0) {
    return dynamic_cast<GameEngineLandscapeShapeBezier*>(l.nodes().at(i).get());
}

double polygonArea(const std::vector<CGPoint>& v) {
    double a = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
    return std::fabs(a) / 2;
}

}  // namespace

TEST_F(LandscapeTest, SamplingCountsAndExactEnds) {
    Value two = shapeDict({bezierPoint(0, 0), bezierPoint(201, -201)}, 4);
    two.mutableDictionary()["Points"].mutableArray()[1].set("controlPoint1.x", Value(int64_t(0)));
    Value three = shapeDict({bezierPoint(0, 0), bezierPoint(200, 0), bezierPoint(400, 100)}, 4);
    Value none = shapeDict({bezierPoint(0, 0), bezierPoint(200, 0), bezierPoint(400, 100)}, -3);
    auto l = loadLevel(level({two, three, none}));
    ASSERT_EQ(l->nodes().size(), 3u);
    const auto& v = shapeOf(*l, 0)->vertices();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v.back().x, 100);
    EXPECT_EQ(v.back().y, -100);
    // t = 0.5 of the cubic from (0,0) via (0,-100), (100,-100) to (100,-100).
    EXPECT_NEAR(v[2].x, 0 * 0.125 + 0 * 0.375 + 100 * 0.375 + 100 * 0.125, 1e-4);
    EXPECT_EQ(shapeOf(*l, 1)->vertices().size(), 9u);
    // Negative segments: the polygon of the main points.
    EXPECT_EQ(shapeOf(*l, 2)->vertices().size(), 3u);
}

TEST_F(LandscapeTest, EdgesMaterialsAndZeroLengthEdges) {
    Value d = shapeDict({bezierPoint(0, 0), bezierPoint(400, 0), bezierPoint(400, 0), bezierPoint(400, -200)}, 1);
    d.set("friction", Value(0.5));
    d.set("restitution", Value(0.6));
    d.set("fixtureTag", Value(int64_t(42)));
    auto l = loadLevel(level({d}));
    GameEngineLandscapeShapeBezier* s = shapeOf(*l);
    EXPECT_FLOAT_EQ(s->friction(), 0.9f);
    EXPECT_FLOAT_EQ(s->restitution(), 0.25f);
    // Four outline points, one of them repeated: two edges, not three.
    EXPECT_EQ(s->vertexCount(), 4);
    ASSERT_NE(s->physicNode(), nullptr);
    EXPECT_EQ(s->physicNode()->fixtureCount(), 2);
    for (b2Fixture* f : s->physicNode()->fixtures()) {
        EXPECT_EQ(f->GetFilterData().groupIndex, -7);
        EXPECT_EQ(f->GetUserData().pointer, 42u);
        EXPECT_EQ(f->GetShape()->GetType(), b2Shape::e_edge);
    }
    EXPECT_EQ(s->physicObject()->physicType(), 3);
}

TEST_F(LandscapeTest, StripRunsTaperAtBothEnds) {
    const int s = 4;
    Value::Array pts;
    for (int i = 0; i < 8; ++i) pts.push_back(bezierPoint(i * 100, 0, i >= 2 && i <= 4));
    Value d = shapeDict(pts, s);
    d.set("frame0", "grass.png");
    d.set("frame0.textureHeight", Value(int64_t(40)));
    d.set("frame1.textureHeight", Value(int64_t(1)));
    Value two = shapeDict(pts, s);
    {
        auto& arr = two.mutableDictionary()["Points"].mutableArray();
        arr[0].set("hasFrame0", Value(int64_t(1)));
        arr[6].set("hasFrame0", Value(int64_t(1)));
    }
    two.set("frame0.textureHeight", Value(int64_t(40)));
    auto l = loadLevel(level({d, two}));
    GameEngineLandscapeShapeBezier* shape = shapeOf(*l);
    const std::vector<int> control = shape->getFrameControlArrayForFrameIndex(0);
    ASSERT_EQ(control, (std::vector<int>{2 * s, 5 * s}));
    const auto& fr = shape->frame(0);
    // Quads from outline index 2s-1 to 5s+1.
    ASSERT_EQ(fr.vertexCountFrame(), 6 * (3 * s + 2));
    EXPECT_EQ(shape->frame(1).vertexCountFrame(), 0);  // height 1 / 2 = 0: no strip
    const CGPoint pos = shape->position();
    auto at = [&](int i) { return shape->vertices()[size_t(i)]; };
    // First quad: a point at 2s-1, half height (10) at 2s.
    EXPECT_FLOAT_EQ(fr.verticesFrame[0].x, float(at(2 * s - 1).x - pos.x));
    EXPECT_FLOAT_EQ(fr.verticesFrame[1].y, float(at(2 * s - 1).y - pos.y));
    EXPECT_NEAR(fr.verticesFrame[2].y - fr.verticesFrame[4].y, -10, 1e-3);
    // Second quad starts at half height, the third is full (20 high).
    EXPECT_NEAR(fr.verticesFrame[6].y - fr.verticesFrame[7].y, -10, 1e-3);
    EXPECT_NEAR(fr.verticesFrame[12].y - fr.verticesFrame[13].y, -20, 1e-3);
    // Last quad ends in a point at 5s+1.
    const size_t last = fr.verticesFrame.size() - 6;
    EXPECT_FLOAT_EQ(fr.verticesFrame[last + 2].x, float(at(5 * s + 1).x - pos.x));
    EXPECT_FLOAT_EQ(fr.verticesFrame[last + 4].x, fr.verticesFrame[last + 2].x);
    EXPECT_FALSE(fr.verticesFrameHint[0]);
    EXPECT_TRUE(fr.verticesFrameHint[1]);
    // The drawing node holds one handle on strip 0's arrays, none for the
    // others; a handle reads empty once the shape lets the arrays go.
    GameEngineLandscapeShapeNode* node = shape->shapeNode();
    ASSERT_EQ(node->frameNodes(0).size(), 1u);
    EXPECT_TRUE(node->frameNodes(1).empty());
    EXPECT_TRUE(node->frameNodes(2).empty());
    GameEngineLandscapeShapeNodeFrame* handle = node->frameNodes(0)[0].get();
    EXPECT_EQ(handle->vertices(), fr.verticesFrame.data());
    EXPECT_EQ(handle->textureCoordinates(), fr.textureCoordinatesFrame.data());
    EXPECT_EQ(handle->vertexCountFrame(), fr.vertexCountFrame());
    EXPECT_EQ(fr.textureCoordinatesFrame.size(), fr.verticesFrame.size());

    // Separate runs shape the same way: each starts with a collapsed edge.
    const auto& fr2 = shapeOf(*l, 1)->frame(0);
    int starts = 0;
    for (size_t q = 0; q < fr2.verticesFrameHint.size(); ++q) {
        if (fr2.verticesFrameHint[q]) continue;
        ++starts;
        EXPECT_FLOAT_EQ(fr2.verticesFrame[q * 6].x, fr2.verticesFrame[q * 6 + 1].x);
    }
    EXPECT_EQ(starts, 3);

    shape->releaseFrameArrays(0);
    EXPECT_EQ(handle->vertices(), nullptr);
    EXPECT_EQ(handle->textureCoordinates(), nullptr);
    EXPECT_EQ(handle->vertexCountFrame(), 0);
}

TEST_F(LandscapeTest, MitreNeverExceedsTenTimesTheOffset) {
    const CGPoint p0{0, 0}, p1{100, 0};
    const CGPoint sharp{100 - 100 * std::cos(M_PI / 180), 100 * std::sin(M_PI / 180)};  // a 179 degree turn
    const CGPoint inner = GameEngineLandscapeShapeBezier::mitre(p0, p1, sharp, -20);
    EXPECT_LE(std::hypot(inner.x - p1.x, inner.y - p1.y), 200 + 1e-3);
    const CGPoint straight = GameEngineLandscapeShapeBezier::mitre(p0, p1, {200, 0}, 10);
    EXPECT_NEAR(straight.x, 100, 1e-4);
    EXPECT_NEAR(straight.y, 10, 1e-4);
    const CGPoint same = GameEngineLandscapeShapeBezier::mitre(p0, p1, {200, 0}, 0);
    EXPECT_EQ(same.x, 100);
}

TEST_F(LandscapeTest, ClosedOutlineTrianglesCoverItsArea) {
    // A wavy closed outline, clockwise, ending on its first point.
    Value::Array pts;
    for (int i = 0; i <= 10; ++i) {
        Value p = bezierPoint(i * 200, 400 + int64_t(60 * std::sin(i)));
        p.set("controlPoint1.x", Value(int64_t(i * 200 - 150)));
        p.set("controlPoint1.y", Value(int64_t(460)));
        pts.push_back(p);
    }
    pts.push_back(bezierPoint(2000, -200));
    pts.push_back(bezierPoint(0, -200));
    pts.push_back(bezierPoint(0, 400));
    auto l = loadLevel(level({shapeDict(pts, 8)}));
    GameEngineLandscapeShapeBezier* s = shapeOf(*l);
    const auto& tri = s->shapeNode()->areaTrianglePoints();
    ASSERT_EQ(tri.size() % 3, 0u);
    double sum = 0;
    for (size_t i = 0; i < tri.size(); i += 3)
        sum += std::fabs((tri[i + 1].x - tri[i].x) * (tri[i + 2].y - tri[i].y) -
                         (tri[i + 2].x - tri[i].x) * (tri[i + 1].y - tri[i].y)) /
               2;
    const double area = polygonArea(s->vertices());
    EXPECT_NEAR(sum, area, area * 0.001);
    EXPECT_FALSE(s->isWindingInverted());  // clockwise with y up
}

TEST_F(LandscapeTest, ShapeNodeJoinsTheLayerOnlyWhileActive) {
    Value::Array pts{bezierPoint(0, 0), bezierPoint(200, 0), bezierPoint(200, -200), bezierPoint(0, 0)};
    Value d = shapeDict(pts, 1);
    d.set("zOrder", Value(int64_t(-3)));
    auto l = loadLevel(level({d}));
    GameEngineLandscapeShapeBezier* s = shapeOf(*l);
    EXPECT_EQ(s->shapeNode()->parent(), nullptr);
    l->activateNode(s);
    EXPECT_EQ(s->shapeNode()->parent(), layer.get());
    EXPECT_EQ(s->shapeNode()->zOrder(), 0);
    EXPECT_EQ(l->triangularPoints(), 3);
    l->setVisible(false);
    EXPECT_FALSE(s->shapeNode()->visible());
    l->deactivateNode(s);
    EXPECT_EQ(s->shapeNode()->parent(), nullptr);
    EXPECT_EQ(l->triangularPoints(), 0);
    // The body stays: terrain collides whether active or not.
    EXPECT_TRUE(s->physicObject()->hasBody());
}
