#include <gtest/gtest.h>

#include <cmath>

#include "AppPaths.h"
#include "CCFileUtils.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEngineTriangulator.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

Value shapeFile(Value::Array shapes) {
    return Value::dictionary({{"images", Value::array({Value::dictionary({{"image", "a.png"}, {"shapes", shapes}})})}});
}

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
    EXPECT_EQ(GameEnginePhysicShapeDefinition::pointFromString("junk"), CGPointZero);
}

TEST(ShapeDefinition, StoragesAreCachedByFileName) {
    TempDir bundle;
    AppPaths::setBundleDirectory(bundle.path());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    ASSERT_TRUE(PropertyList::writeXMLFile(bundle.file("shapes.plist"),
                                           shapeFile({Value::dictionary({{"type", "circle"}, {"radius", 2}})})));
    auto a = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("shapes.plist");
    std::remove(bundle.file("shapes.plist").c_str());
    auto b = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("shapes.plist");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a->getPhysicShapeDefinitionFor("a.png"), nullptr);
    LogCapture log;
    auto missing = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("missing.plist");
    EXPECT_TRUE(missing->definitions().empty());
    EXPECT_NE(missing.get(), GameEnginePhysicShapeDefinitionStorage::definitionFromFile("missing.plist").get());
    auto escape = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("../shapes.plist");
    EXPECT_TRUE(log.contains("Refusing file name '../shapes.plist'"));
}

double triangleArea(const std::vector<CGPoint>& t) {
    double a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        a += 0.5 * ((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 1].y - t[i].y) * (t[i + 2].x - t[i].x));
    return a;
}

TEST(Triangulator, EarClipping) {
    const Vector2dVector ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto t = GameEngineTriangulator::triangulateToNSArray(ccw);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0], (CGPoint{0, 1}));
    EXPECT_EQ(t[1], (CGPoint{0, 0}));
    EXPECT_EQ(t[2], (CGPoint{1, 0}));
    const Vector2dVector cw{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    auto t2 = GameEngineTriangulator::triangulateToNSArray(cw);
    EXPECT_EQ(t2.size(), 6u);
    EXPECT_NEAR(triangleArea(t2), 1.0, 1e-6);
    EXPECT_TRUE(GameEngineTriangulator::triangulateToNSArray({{0, 0}, {1, 0}}).empty());
    // The closing point levels repeat, and repeated neighbours: same triangles.
    const Vector2dVector closed{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    int count = 0;
    auto t3 = GameEngineTriangulator::triangulateToCGPointArray(closed, &count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(t3, t);

    const CGPoint square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const CGPoint squareCW[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const CGPoint line[] = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_TRUE(GameEngineTriangulator::isWindingInverted(square, 4));
    EXPECT_FALSE(GameEngineTriangulator::isWindingInverted(squareCW, 4));
    EXPECT_TRUE(GameEngineTriangulator::isWindingInverted(line, 3));
    EXPECT_TRUE(GameEngineTriangulator::isWindingInverted(nullptr, 0));
}

// A closed terrain-like outline (hills on top, flat bottom, clockwise, ending
// on its first point): the triangles cover its area within 0.1 %.
TEST(Triangulator, ClosedOutlineIsCoveredWhole) {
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
    double area = 0;
    for (size_t i = 0; i + 1 < outline.size(); ++i)
        area += outline[i].x * outline[i + 1].y - outline[i + 1].x * outline[i].y;
    area = std::fabs(area) * 0.5;
    auto t = GameEngineTriangulator::triangulateToNSArrayWithVertices(outline, CGPoint{2000, 0});
    EXPECT_EQ(t.size() % 3, 0u);
    EXPECT_NEAR(triangleArea(t), area, area * 0.001);
}

}  // namespace
