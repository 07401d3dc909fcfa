// Damaged and hostile model and shape-definition files: each gives a log line
// and a partial or empty result, and nothing unusable reaches Box2D.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppPaths.h"
#include "CCFileUtils.h"
#include "GameEngineDataFile.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicShapeValidator.h"
#include "Log.h"
#include "PhysicsTestSupport.h"
#include "PropertyList.h"
#include "TestSupport.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Vectors in model files are dictionaries with "x" and "y" keys; this helper builds one.
Value point(double x, double y) { return Value::dictionary({{"x", x}, {"y", y}}); }

// A unit square of density 1: its vertices are given as parallel x and y arrays, (-0.5,-0.5),
// (0.5,-0.5), (0.5,0.5), (-0.5,0.5), in counter-clockwise order.
Value boxBody(const char* name, double x, double y) {
    Value xs = Value::array({-0.5, 0.5, 0.5, -0.5}), ys = Value::array({-0.5, -0.5, 0.5, 0.5});
    Value fixture = Value::dictionary(
        {{"density", 1}, {"polygon", Value::dictionary({{"vertices", Value::dictionary({{"x", xs}, {"y", ys}})}})}});
    return Value::dictionary({{"name", name},
                              {"type", 2},
                              {"awake", true},
                              {"position", point(x, y)},
                              {"fixture", Value::array({fixture})}});
}

// The valid model that each damaged case starts from: bodies 0 (ground), 1 at (0,2) and 2 at
// (2,2). Joints refer to bodies by their index in "body", and the gear refers to joints 0 and 1 by
// their index in "joint", so it couples the revolute and the prismatic joint.
Value goodModel() {
    Value ground = boxBody("ground", 0, 0);
    ground.set("type", 0);
    return Value::dictionary(
        {{"body", Value::array({ground, boxBody("a", 0, 2), boxBody("b", 2, 2)})},
         {"joint", Value::array({Value::dictionary({{"type", "revolute"}, {"name", "r"}, {"bodyA", 0}, {"bodyB", 1}}),
                                 Value::dictionary({{"type", "prismatic"}, {"bodyA", 0}, {"bodyB", 2},
                                                    {"localAxisA", point(1, 0)}}),
                                 Value::dictionary({{"type", "gear"}, {"bodyA", 1}, {"bodyB", 2}, {"joint1", 0},
                                                    {"joint2", 1}, {"ratio", 1}})})}});
}

Bytes packModel(const Value& v) { return *GameEngineDataFile::pack(v, DataFileType::Model); }

// Keeps the first half of the bytes, rounding down: 201 bytes become 100.
Bytes truncated(Bytes b) {
    b.resize(b.size() / 2);
    return b;
}

// Flips one bit in every 97th byte from byte 17 on, choosing bit i % 8: byte 17 gets bit 1 and
// byte 114 gets bit 2.
Bytes bitFlipped(Bytes b) {
    for (size_t i = 17; i < b.size(); i += 97) b[i] ^= uint8_t(1u << (i % 8));
    return b;
}

// Points the bundle directory at a fresh temporary directory, so the name "bad" resolves to the
// file each case writes there.
class PhysicsBadInputTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        AppPaths::setBundleDirectory(bundle.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // Steps the world and checks what Box2D holds.
    void expectSaneWorld() {
        // Five fixed steps come first, so that a non-finite value or a degenerate shape shows up
        // in positions or mass after the solver has run.
        for (int i = 0; i < 5; ++i) world->tick(GameEnginePhysicWorld::kFixedStep);
        for (b2Body* b = world->world()->GetBodyList(); b; b = b->GetNext()) {
            EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y));
            EXPECT_TRUE(std::isfinite(b->GetMass()));
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                // Only polygons are checked: each needs at least 3 vertices and a positive mass at
                // density 1, which means a nonzero area.
                if (f->GetType() != b2Shape::e_polygon) continue;
                const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
                EXPECT_GE(p->m_count, 3);
                b2MassData md;
                p->ComputeMass(&md, 1);
                EXPECT_GT(md.mass, 0);
            }
        }
    }
    TempDir bundle;
};

TEST_F(PhysicsBadInputTest, ModelFiles) {
    Value nanModel = goodModel();
    // Gives body 1 a NaN angle and joint 0 a NaN lower limit; the case then asks for only 2
    // bodies, so the loader may drop the damaged body.
    nanModel.mutableDictionary()["body"].mutableArray()[1].set("angle", kNaN);
    nanModel.mutableDictionary()["joint"].mutableArray()[0].set("lowerLimit", kNaN);
    Value manyPoints = goodModel();
    {
        Value xs = Value::array(), ys = Value::array();
        // x rises by 0.001 per point while y alternates between 0 and 0.5. The same vertices are
        // added to the ground both as a chain and as a polygon; only the polygon must be refused,
        // and all 3 bodies remain.
        for (int i = 0; i < 70000; ++i) {
            xs.push(i * 0.001);
            ys.push((i % 2) * 0.5);
        }
        Value verts = Value::dictionary({{"x", xs}, {"y", ys}});
        Value& fixtures = manyPoints.mutableDictionary()["body"].mutableArray()[0].mutableDictionary()["fixture"];
        fixtures.push(Value::dictionary({{"chain", Value::dictionary({{"vertices", verts}})}}));
        fixtures.push(Value::dictionary({{"polygon", Value::dictionary({{"vertices", verts}})}}));
    }
    Value badIndices = goodModel();
    // Body indices 2147483647 and -1 lie outside the 3 bodies, and gear joint indices 99 and -7
    // lie outside the joint list.
    badIndices.mutableDictionary()["joint"].push(
        Value::dictionary({{"type", "weld"}, {"bodyA", 2147483647}, {"bodyB", -1}}));
    badIndices.mutableDictionary()["joint"].push(
        Value::dictionary({{"type", "gear"}, {"bodyA", 1}, {"bodyB", 2}, {"joint1", 99}, {"joint2", -7}, {"ratio", 1}}));
    // The body list is a string and the joints are not dictionaries; no log line is required, and
    // the case asks for no bodies.
    Value wrongTypes = Value::dictionary({{"body", "bodies"}, {"joint", Value::array({1, "x", Value::array()})}});
    const Bytes good = packModel(goodModel());
    struct Case {
        const char* what;
        Bytes bytes;
        const char* line;  // a line the load must log
        // minBodies is a lower bound after loading; when the load reports failure, the world must
        // hold no bodies at all.
        int minBodies;
    } cases[] = {
        {"good", good, nullptr, 3},
        {"truncated", truncated(good), "Unable to load physic model from 'bad", 0},
        {"bit-flipped", bitFlipped(good), "Unable to load physic model from 'bad", 0},
        {"not a dictionary", packModel(Value::array({1, 2})), "Unable to load physic model from 'bad", 0},
        {"NaN values", packModel(nanModel), "non-finite", 2},
        {"70,000 points", packModel(manyPoints), "Ignoring polygon fixture with too many vertices", 3},
        {"bad indices", packModel(badIndices), "index out of range", 3},
        {"wrong types", packModel(wrongTypes), nullptr, 0},
        {"empty file", Bytes{}, "Unable to load physic model from 'bad", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, and the file cache is purged so that this case's
        // bytes are read rather than the previous ones.
        writeBytes(bundle.file("bad.model"), c.bytes);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        LogCapture log;
        Ref<GameEnginePhysicModel> m = makeRef<GameEnginePhysicModel>();
        m->setWorld(world);
        const bool loaded = m->initFromFile("bad");
        if (c.line) {
            // When the expected line is missing, the last logged line is printed to show what the
            // loader said instead.
            EXPECT_TRUE(log.contains(c.line)) << (log.lines().empty() ? "(no log)" : log.lines().back());
        }
        EXPECT_GE(bodyCount(), c.minBodies);
        if (!loaded) {
            EXPECT_EQ(bodyCount(), 0);
        }
        expectSaneWorld();
        // Releasing the model must take all of its bodies out of the world before the next case.
        m = nullptr;
        EXPECT_EQ(bodyCount(), 0);
    }
}

TEST_F(PhysicsBadInputTest, ShapeDefinitionFiles) {
    // The truncated and bit-flipped cases are derived from this valid definition file.
    const std::optional<Bytes> fixture = readFileBytes(testDataPath("physics/shapeKinds.plist"));
    ASSERT_TRUE(fixture);
    auto plist = [](const Value& v) {
        const std::string xml = PropertyList::toXML(v);
        return Bytes(xml.begin(), xml.end());
    };
    auto image = [](Value shapes) {
        return Value::dictionary({{"images", Value::array({Value::dictionary({{"image", "x.png"}, {"shapes", shapes}})})}});
    };
    // A million points, written straight as XML: over the reader's size cap.
    std::string million = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>images</key><array><dict>"
                          "<key>image</key><string>x.png</string><key>shapes</key><array><dict><key>type</key>"
                          "<string>poly</string><key>points</key><array>";
    // Each entry is 23 characters, so the document runs to about 23 million bytes.
    for (int i = 0; i < 1000000; ++i) million += "<string>{1, 2}</string>";
    million += "</array></dict></array></dict></array></dict></plist>";
    Value manyPoints = Value::array();
    // Ten thousand copies of one point: small enough for the reader, but the polygon is refused
    // and the log names it '' because it has no name.
    for (int i = 0; i < 10000; ++i) manyPoints.push("{1, 2}");
    // Bit-flipped and wrong-typed files require no log line; they only have to leave the world
    // sane.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"good", *fixture, nullptr},
        {"truncated", truncated(*fixture), "Unable to load shape definitions from 'bad.plist'"},
        {"bit-flipped", bitFlipped(*fixture), nullptr},
        {"NaN", plist(image(Value::array({Value::dictionary({{"type", "circle"}, {"radius", kNaN}}),
                                          Value::dictionary({{"type", "poly"},
                                                             {"points", Value::array({"{nan, 0}", "{1, 0}",
                                                                                      "{1, 1e40}"})}})}))),
         "Ignoring invalid"},
        {"a million points", Bytes(million.begin(), million.end()), "Unable to load shape definitions from 'bad.plist'"},
        {"10,000 points", plist(image(Value::array({Value::dictionary({{"type", "poly"}, {"points", manyPoints}})}))),
         "Ignoring polygon '' of 10000 points"},
        {"wrong types", plist(Value::dictionary({{"images", Value::array({"x", 3, Value::dictionary({{"image", 5}})})}})),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(bundle.file("bad.plist"), c.bytes);
        // Both caches are purged; otherwise definitionFromFile could hand back the previous case's
        // definitions.
        GameEnginePhysicShapeDefinitionStorage::purgeCache();
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        LogCapture log;
        auto storage = GameEnginePhysicShapeDefinitionStorage::definitionFromFile("bad.plist");
        std::vector<Ref<GameEnginePhysicObject>> objects;
        for (const auto& [name, def] : storage->definitions()) {
            // Each surviving definition is built twice, at scale (1,1) and at (-2,1); the negative
            // x mirrors the shape and reverses its winding, and creation must still succeed.
            for (const CGPoint& scale : {CGPoint{1, 1}, CGPoint{-2, 1}}) {
                auto o = GameEnginePhysicObject::objectWithDelegate(nullptr);
                EXPECT_TRUE(o->createFromDefintion(storage, name, world, CGPoint{0, 40}, CGPointZero, scale, 1, 0.5f, 0,
                                                   false, false));
                objects.push_back(o);
            }
        }
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << (log.lines().empty() ? "(no log)" : log.lines().back());
        }
        // The created objects stay alive until the next case, so their bodies are still in the
        // world when it is checked.
        expectSaneWorld();
    }
}

// The box check answers as the polygon check does on the box SetAsBox makes,
// on both sides of each limit of its shortcut.
TEST(PhysicsShapeValidator, BoxAnswersAsItsPolygon) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float slop = b2_linearSlop;
    // The sizes straddle b2_linearSlop (exactly at it, one float below it, half and a quarter of
    // it) and the float range: 1e19 * 1e19 = 1e38 still fits, but 1e30 * 1e30 does not. Infinities
    // and NaN are included too.
    const float sizes[] = {1.0f,  0.25f, -3.0f, 0.0f, slop, std::nextafter(slop, 0.0f), slop / 2, slop / 4,
                           1e-4f, 1e18f, 1e19f, 1e30f, -1e30f, inf, -inf, nan};
    // Every ordered pair of sizes is tried, so mixed cases such as one zero and one NaN half size
    // are covered.
    for (float hx : sizes)
        for (float hy : sizes) {
            b2PolygonShape box;
            box.SetAsBox(hx, hy);
            EXPECT_EQ(GameEnginePhysicShapeValidator::checkBox(hx, hy),
                      GameEnginePhysicShapeValidator::checkPolygonShape(box))
                << hx << " x " << hy;
        }
}

}  // namespace
