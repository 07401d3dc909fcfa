// Bezier terrain: sampling, strips and their tapering runs, mitres, edge
// fixtures, bounds on bad input and the fill's triangles.

#include <algorithm>
#include <cmath>

#include "DataExtension.h"
#include "GameEngineDataKeys.h"
#include "GameEngineLandscapeClasses.h"
#include "GameEngineLandscapeGameObject.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "LandscapeTestSupport.h"
#include "PropertyList.h"

namespace {

Value bezierPoint(int64_t x, int64_t y, bool strip0 = false) {
    Value p = Value::dictionary();
    for (const char* k : {"mainPoint", "controlPoint1", "controlPoint2"}) {
        p.set(std::string(k) + ".x", Value(x));
        p.set(std::string(k) + ".y", Value(y));
    }
    p.set("hasFrame0", Value(int64_t(strip0 ? 1 : 0)));
    // A key the terrain does not read, sorting among those it does.
    p.set("id", Value(int64_t(7)));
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

// A long wavy closed shape with strips on some stretches; shapes 0 and 5
// are the same outline, which the triangulation remembers.
Value wavyShape(int s) {
    Value::Array pts;
    const int64_t x0 = (s == 5 ? 0 : s) * 3000;
    for (int i = 0; i <= 30; ++i) {
        Value p = bezierPoint(x0 + i * 90, 400 + int64_t(80 * std::sin(i * 0.7 + (s == 5 ? 0 : s))), i % 9 > 2);
        p.set("controlPoint1.x", Value(x0 + int64_t(i * 90 - 40)));
        p.set("controlPoint1.y", Value(int64_t(470 + 10 * s)));
        p.set("hasFrame2", Value(int64_t(i > 20 ? 1 : 0)));
        pts.push_back(p);
    }
    pts.push_back(bezierPoint(x0 + 2700, -200));
    pts.push_back(bezierPoint(x0, -200));
    pts.push_back(bezierPoint(x0, 400));
    Value d = shapeDict(pts, 10);
    d.set("frame0.textureHeight", Value(int64_t(40)));
    d.set("frame2.textureHeight", Value(int64_t(24)));
    d.set("frame2.offsetUp", Value(int64_t(6)));
    return d;
}

// The edges of a shape's fixtures, in the order they were made.
std::vector<float> edgesOf(GameEngineLandscapeShapeBezier& shape) {
    std::vector<float> out;
    const b2Body* body = shape.physicObject() ? shape.physicObject()->body() : nullptr;
    for (const b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) {
        const auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
        out.insert(out.begin(), {e->m_vertex1.x, e->m_vertex1.y, e->m_vertex2.x, e->m_vertex2.y});
    }
    return out;
}

// The physic objects of the world's newest bodies, oldest first.
std::vector<uintptr_t> newestBodies(size_t count) {
    std::vector<uintptr_t> out;
    for (b2Body* b = GameEnginePhysicWorld::Instance()->world()->GetBodyList(); b && out.size() < count; b = b->GetNext())
        out.insert(out.begin(), b->GetUserData().pointer);
    return out;
}

size_t bodyCount() { return size_t(GameEnginePhysicWorld::Instance()->world()->GetBodyCount()); }

// A level object that makes its body as soon as it is made, as some of the
// game's do.
class BodyOnInitNode : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> make(const Value& d, GameEngineLandscape* l) {
        auto n = makeRef<BodyOnInitNode>();
        if (!n->initWithDict(d, l)) return {};
        n->body = GameEnginePhysicObject::objectWithDelegate(n.get());
        n->body->createRawBodyInWorld(GameEnginePhysicWorld::Instance(), n->position());
        return n;
    }
    static void registerClass() {
        GameEngineLandscapeClasses::registerNodeClass({"BodyOnInitNode", GameEngineLandscapeClasses::Kind::Object,
                                                       &BodyOnInitNode::make,
                                                       &GameEngineLandscapeGameObject::objectParameters()});
    }
    Ref<GameEnginePhysicObject> body;
};

TEST_F(LandscapeTest, TerrainWorkedOutAheadDuringALoadEqualsTerrainMadeAlone) {
    // Loaded as a level (the shapes made while the file is read, their
    // bodies, strips and fill on other threads), each shape must equal the
    // same dictionary made into a shape on its own.
    Value::Array nodes;
    for (int s = 0; s < 6; ++s) nodes.push_back(wavyShape(s));
    auto l = loadLevel(level(nodes));
    ASSERT_EQ(l->nodes().size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        GameEngineLandscapeShapeBezier* loaded = shapeOf(*l, i);
        Ref<GameEngineLandscapeNode> alone = GameEngineLandscapeShapeBezier::nodeWithDict(l->nodesDict()[i], l.get());
        auto* own = dynamic_cast<GameEngineLandscapeShapeBezier*>(alone.get());
        ASSERT_TRUE(loaded && own);
        ASSERT_GT(loaded->vertices().size(), 300u);
        EXPECT_FALSE(loaded->bodyPending() || loaded->drawingPending());
        EXPECT_EQ(loaded->position().x, own->position().x);
        EXPECT_EQ(loaded->position().y, own->position().y);
        EXPECT_EQ(edgesOf(*loaded), edgesOf(*own));
        EXPECT_EQ(edgesOf(*loaded).size(), 4 * (loaded->vertices().size() - 1));
        EXPECT_EQ(loaded->triangularPointsFrame(), own->triangularPointsFrame());
        const auto sameVertices = [](const std::vector<ccVertex2F>& a, const std::vector<ccVertex2F>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](const ccVertex2F& p, const ccVertex2F& q) { return p.x == q.x && p.y == q.y; });
        };
        const auto sameCoordinates = [](const std::vector<ccTex2F>& a, const std::vector<ccTex2F>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](const ccTex2F& p, const ccTex2F& q) { return p.u == q.u && p.v == q.v; });
        };
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            EXPECT_TRUE(sameVertices(loaded->frame(f).verticesFrame, own->frame(f).verticesFrame));
            EXPECT_TRUE(sameCoordinates(loaded->frame(f).textureCoordinatesFrame, own->frame(f).textureCoordinatesFrame));
            EXPECT_EQ(loaded->frame(f).verticesFrameHint, own->frame(f).verticesFrameHint);
        }
        EXPECT_FALSE(loaded->frame(0).verticesFrame.empty());
        EXPECT_FALSE(loaded->frame(2).verticesFrame.empty());
        EXPECT_TRUE(sameVertices(loaded->shapeNode()->areaTrianglePoints(), own->shapeNode()->areaTrianglePoints()));
        EXPECT_EQ(loaded->shapeNode()->triangularPoints(), own->shapeNode()->triangularPoints());
        EXPECT_GT(loaded->shapeNode()->triangularPoints(), 900);
    }
}

TEST_F(LandscapeTest, TheBodiesOfALevelAreMadeInLevelOrder) {
    // Two shapes, an image, a node that makes its body when it is made, two
    // more shapes: the shapes ahead of the image are made while the file is
    // read, the image may be made while their bodies are, and every body
    // still comes in level order.
    BodyOnInitNode::registerClass();
    Value image = Value::dictionary();
    image.set("Type", "LandscapeNodeImage");
    image.set("Name", "rock");
    image.set("image", "Rocks/rock1-hd.png");
    Value maker = object("maker", 500, 900);
    maker.set("className", "BodyOnInitNode");
    const Value::Array nodes = {wavyShape(0), wavyShape(1), image, maker, wavyShape(2), wavyShape(3)};
    auto l = loadLevel(level(nodes));
    ASSERT_EQ(l->nodes().size(), nodes.size());
    EXPECT_EQ(l->nodes()[2]->name(), "rock");
    auto* m = dynamic_cast<BodyOnInitNode*>(l->nodes()[3].get());
    ASSERT_TRUE(m && m->body);
    const auto of = [&](size_t i) { return uintptr_t(shapeOf(*l, i)->physicObject()); };
    EXPECT_EQ(newestBodies(6), (std::vector<uintptr_t>{uintptr_t(l->physicObject()), of(0), of(1),
                                                       uintptr_t(m->body.get()), of(4), of(5)}));
}

TEST_F(LandscapeTest, ALevelTheQuickReaderLeavesToLibplistOrThatCannotBeReadLeavesNoStrayBodies) {
    // A name with a non-ASCII letter after three shapes: the quick reader
    // gives up there, and the shapes made so far go before libplist's
    // reading is made; exactly one body per shape (and the level's) stays.
    Value::Array nodes = {wavyShape(0), wavyShape(1), wavyShape(2), object("Ch\u00e2let", 100, 100)};
    const size_t before = bodyCount();
    auto l = loadLevel(level(nodes));
    ASSERT_EQ(l->nodes().size(), nodes.size());
    EXPECT_EQ(l->nodes()[3]->name(), "Ch\u00e2let");
    EXPECT_EQ(bodyCount(), before + 4);
    const auto of = [&](size_t i) { return uintptr_t(shapeOf(*l, i)->physicObject()); };
    EXPECT_EQ(newestBodies(4), (std::vector<uintptr_t>{uintptr_t(l->physicObject()), of(0), of(1), of(2)}));

    // The same text cut short in the last node: refused as a whole, with
    // its shapes, bodies and level body gone, the landscape as it was.
    const std::string xml = PropertyList::toXML(level(nodes));
    const std::string cut = xml.substr(0, xml.find("Ch\u00e2let"));
    const std::optional<Bytes> packed = gzipDeflate(Bytes(cut.begin(), cut.end()));
    ASSERT_TRUE(packed);
    auto damaged = GameEngineLandscape::landscape();
    configure(*damaged);
    damaged->setData(*encrypt(*packed, dataFileTypeInfo(DataFileType::Landscape).key));
    damaged->load();
    EXPECT_TRUE(damaged->nodes().empty());
    EXPECT_EQ(damaged->physicObject(), nullptr);
    EXPECT_EQ(bodyCount(), before + 4);
}
