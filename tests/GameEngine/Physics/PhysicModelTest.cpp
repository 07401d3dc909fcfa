/*
 * Checks how GameEnginePhysicModel turns a dictionary of bodies, fixtures and joints into Box2D
 * objects in the PhysicsTest world. The helpers build entries in the model's format: positions as
 * {x, y}, polygon vertices as parallel x and y arrays, and joints naming their bodies by index in
 * the body list. Each test calls setWorld before initWithData. parse builds the Box2D objects,
 * unparse removes them, and releasing the model leaves the world empty. Unusable entries are
 * logged and skipped while the rest is built, and indices into the file keep counting the skipped
 * entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameEnginePhysicModel.h"
#include "Log.h"
#include "PhysicsTestSupport.h"

namespace {

Value point(double x, double y) { return Value::dictionary({{"x", x}, {"y", y}}); }
// Vertices go in as two parallel arrays, x values and y values, not as a list of points.
Value vertices(std::initializer_list<std::pair<double, double>> pts) {
    Value xs = Value::array(), ys = Value::array();
    for (auto [x, y] : pts) {
        xs.push(x);
        ys.push(y);
    }
    return Value::dictionary({{"x", xs}, {"y", ys}});
}
// A square of half-size h (1 by 1 at the default 0.5) with density 1, named as given.
Value boxFixture(const char* name, double h = 0.5) {
    return Value::dictionary(
        {{"name", name},
         {"density", 1},
         {"polygon", Value::dictionary({{"vertices", vertices({{-h, -h}, {h, -h}, {h, h}, {-h, h}})}})}});
}
// Without fixtures, the body gets one box fixture carrying the body's own name. This is why a
// fixture can be bound by a body's name further down.
Value body(const char* name, int type, double x, double y, Value fixtures = Value()) {
    Value b = Value::dictionary({{"name", name}, {"type", type}, {"position", point(x, y)}, {"awake", true}});
    b.set("fixture", fixtures.isNull() ? Value::array({boxFixture(name)}) : fixtures);
    return b;
}
// bodyA and bodyB are indices into the body array; extra adds or overrides keys.
Value joint(const char* name, const char* type, int a, int b, Value::Dictionary extra = {}) {
    Value j = Value::dictionary({{"name", name}, {"type", type}, {"bodyA", a}, {"bodyB", b}});
    for (auto& [k, v] : extra) j.set(k, v);
    return j;
}

// Every joint type between a ground and dynamic parts, as devJoints has it.
Value allJointsModel() {
    // Body 0 is the static ground of type 0, and the rest are type 2, spaced 2 apart. "bodies" is
    // a body whose name is also a member name of the model.
    Value bodies = Value::array({body("ground", 0, 0, 0), body("bdA", 2, 0, 2), body("bdB", 2, 2, 2),
                                 body("bdC", 2, 4, 2), body("bdD", 2, 6, 2), body("bodies", 2, 8, 2)});
    // The gear refers to joints 0 and 1, the revolute and prismatic entries, by their place in
    // this list.
    Value joints = Value::array({
        joint("jtRevolute", "revolute", 0, 1,
              {{"anchorB", point(0, 0)}, {"anchorA", point(0, 2)}, {"enableLimit", true}, {"lowerLimit", -0.5},
               {"upperLimit", 0.5}}),
        joint("jtPrismatic", "prismatic", 0, 2,
              {{"anchorA", point(2, 2)}, {"localAxis1", point(1, 0)}, {"enableLimit", true}, {"upperLimit", 1}}),
        joint("jtDistance", "distance", 1, 2, {{"length", 2}}),
        joint("jtPulley", "pulley", 3, 4,
              {{"groundAnchorA", point(4, 5)}, {"groundAnchorB", point(6, 5)}, {"lengthA", 3}, {"lengthB", 3},
               {"ratio", 1}}),
        joint("jtGear", "gear", 1, 2, {{"joint1", 0}, {"joint2", 1}, {"ratio", 2}}),
        joint("jtWheel", "wheel", 2, 3,
              {{"localAxisA", point(0, 1)}, {"springFrequency", 4}, {"springDampingRatio", 0.7}}),
        joint("jtWeld", "weld", 3, 4, {{"frequency", 5}, {"dampingRatio", 0.5}}),
        joint("jtFriction", "friction", 0, 3, {{"maxForce", 10}, {"maxTorque", 1}}),
        joint("jtRope", "rope", 4, 5, {{"maxLength", 3}}),
    });
    return Value::dictionary({{"body", bodies}, {"joint", joints}});
}

// declarePart binds a name to a member Ref. "ground" is bound as a fixture, matching the box
// fixture that body() names after its body.
class DevJointsModel : public GameEnginePhysicModel {
public:
    DevJointsModel() {
        declarePart("bdA", &bdA);
        declarePart("ground", &fxGround);
        declarePart("jtGear", &jtGear);
        declarePart("jtRope", &jtRope);
    }
    Ref<GameEnginePhysicModelBody> bdA;
    Ref<GameEnginePhysicModelFixture> fxGround;
    Ref<GameEnginePhysicModelJoint> jtGear, jtRope;
};

TEST_F(PhysicsTest, ModelBuildsEveryJointTypeAndBindsDeclaredParts) {
    auto m = makeRef<DevJointsModel>();
    m->setWorld(world);
    LogCapture log;
    ASSERT_TRUE(m->initWithData(allJointsModel()));
    // The front of the log is streamed only when the check fails, so an empty log is never read.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(m->getBodiesCount(), 6);
    ASSERT_EQ(m->joints().size(), 9u);
    EXPECT_EQ(jointCount(), 9);
    // The rope entry is built as a distance joint, so nine entries give distance twice.
    const b2JointType types[] = {e_revoluteJoint, e_prismaticJoint, e_distanceJoint, e_pulleyJoint, e_gearJoint,
                                 e_wheelJoint,    e_weldJoint,      e_frictionJoint, e_distanceJoint};
    for (size_t i = 0; i < 9; ++i) {
        ASSERT_NE(m->joints()[i]->joint(), nullptr) << i;
        EXPECT_EQ(m->joints()[i]->joint()->GetType(), types[i]) << i;
    }
    // Declared parts are bound; a body named like a member of the model is not.
    EXPECT_EQ(m->bdA.get(), m->getModelBody("bdA"));
    ASSERT_TRUE(m->fxGround);
    EXPECT_NE(m->fxGround->fixture(), nullptr);
    EXPECT_EQ(m->jtGear->joint(), m->getJoint("jtGear"));
    EXPECT_EQ(m->getModelBody("bodies")->name(), "bodies");

    // Springs and the rope as Box2D 2.4 has them.
    auto* distance = static_cast<b2DistanceJoint*>(m->getJoint("jtDistance"));
    // With length 2 and no frequency, the distance joint is rigid: minimum and maximum are both 2
    // and stiffness is 0. The rope keeps a maximum of 3 with a minimum at or below b2_linearSlop,
    // so it only limits stretching.
    EXPECT_FLOAT_EQ(distance->GetMinLength(), 2);
    EXPECT_FLOAT_EQ(distance->GetMaxLength(), 2);
    EXPECT_EQ(distance->GetStiffness(), 0);
    auto* rope = static_cast<b2DistanceJoint*>(m->getJoint("jtRope"));
    EXPECT_FLOAT_EQ(rope->GetMaxLength(), 3);
    EXPECT_LE(rope->GetMinLength(), b2_linearSlop);
    EXPECT_EQ(rope->GetStiffness(), 0);
    auto* wheel = static_cast<b2WheelJoint*>(m->getJoint("jtWheel"));
    float k = 0, d = 0;
    // Box2D's b2LinearStiffness turns the entry's 4 Hz and damping ratio 0.7 into the stiffness
    // the wheel joint must hold.
    b2LinearStiffness(k, d, 4, 0.7f, wheel->GetBodyA(), wheel->GetBodyB());
    EXPECT_FLOAT_EQ(wheel->GetStiffness(), k);
    EXPECT_GT(k, 0);
    GameEnginePhysicModelJoint* dj = m->getModelJoint("jtDistance");
    // A frequency makes the joint a spring, with positive stiffness and the minimum lowered to the
    // slop. Setting 0 returns it to a rigid length of 2.
    dj->setFrequencyHz(3);
    EXPECT_GT(distance->GetStiffness(), 0);
    EXPECT_EQ(distance->GetMinLength() <= b2_linearSlop, true);
    dj->setFrequencyHz(0);
    EXPECT_FLOAT_EQ(distance->GetMinLength(), 2);

    // 120 fixed steps must leave every body position finite.
    for (int i = 0; i < 120; ++i) world->tick(GameEnginePhysicWorld::kFixedStep);
    for (const auto& b : m->bodies()) EXPECT_TRUE(std::isfinite(b->body()->GetPosition().y));

    // A body destroyed by name takes its joints along; nothing stale is left.
    m->destroyBody("bdA");
    EXPECT_EQ(m->getJoint("jtRevolute"), nullptr);
    EXPECT_EQ(m->getJoint("jtGear"), nullptr);
    EXPECT_FALSE(m->bdA);
    EXPECT_EQ(m->getJoint("jtDistance"), nullptr);
    EXPECT_NE(m->getJoint("jtWeld"), nullptr);
    // Releasing the last Ref removes all bodies and joints from the world.
    m = nullptr;
    EXPECT_EQ(bodyCount(), 0);
    EXPECT_EQ(jointCount(), 0);
}

TEST_F(PhysicsTest, ModelDefaultsAndEdgeCases) {
    // Two vertices make an edge, not a polygon. Nine exceed Box2D's default limit of eight polygon
    // vertices, so that fixture is left out.
    Value polyEdge = Value::dictionary({{"polygon", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 0}})}})}});
    Value nine = Value::dictionary(
        {{"polygon", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 0}, {2, 0.1}, {3, 0.3}, {4, 0.6}, {4, 2},
                                                                {3, 3}, {1, 3}, {0, 2}})}})}});
    // The chain flags only its next ghost vertex, so the prevVertex given here is not used.
    Value chain = Value::dictionary(
        {{"chain", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 0}, {2, 1}})},
                                      {"hasNextVertex", true},
                                      {"nextVertex", point(3, 4)},
                                      {"prevVertex", point(-9, -9)}})}});
    // Has no name, position or awake flag, so it shows the defaults.
    Value sleepy = Value::dictionary({{"type", 2}, {"fixture", Value::array({boxFixture("s")})}});
    // r enables a limit without bounds, p gives an axis, q gives none, and u has a type the model
    // does not know.
    Value m2 = Value::dictionary(
        {{"body", Value::array({body("a", 2, 0, 0, Value::array({polyEdge, nine, chain})), sleepy})},
         {"joint", Value::array({joint("r", "revolute", 0, 1, {{"enableLimit", true}}),
                                 joint("p", "prismatic", 0, 1, {{"localAxis1", point(1, 0)}}),
                                 joint("q", "prismatic", 0, 1), joint("u", "unknown", 0, 1)})}});
    LogCapture log;
    GameEnginePhysicModel m;
    m.setWorld(world);
    m.retain();  // held by the test
    ASSERT_TRUE(m.initWithData(m2));
    EXPECT_TRUE(log.contains("GameEnginePhysicModelFixture: Creating edge shape instead of polygon with two vertices"));
    EXPECT_TRUE(log.contains("GameEnginePhysicModelFixture: Ignoring polygon fixture with too many vertices"));
    b2Body* a = m.getModelBody("a")->body();
    int edges = 0, chains = 0, polygons = 0;
    for (b2Fixture* f = a->GetFixtureList(); f; f = f->GetNext()) {
        edges += f->GetType() == b2Shape::e_edge;
        polygons += f->GetType() == b2Shape::e_polygon;
        // Without the flag, the previous ghost vertex extends the first segment backwards: 2·(0,
        // 0) − (1, 0) = (−1, 0).
        if (f->GetType() == b2Shape::e_chain) {
            ++chains;
            const auto* c = static_cast<const b2ChainShape*>(f->GetShape());
            EXPECT_EQ(c->m_nextVertex, b2Vec2(3, 4));
            EXPECT_EQ(c->m_prevVertex, b2Vec2(-1, 0));  // carried on, not the unflagged ghost
        }
    }
    EXPECT_EQ(edges, 1);
    EXPECT_EQ(chains, 1);
    // No polygons remain: the two-vertex entry became the edge and the nine-vertex one was
    // dropped.
    EXPECT_EQ(polygons, 0);
    b2Body* s = m.getPhysicObjectAt(1)->body();
    // Without "awake", the body starts asleep, may sleep, and is enabled.
    EXPECT_FALSE(s->IsAwake());
    EXPECT_TRUE(s->IsSleepingAllowed());
    EXPECT_TRUE(s->IsEnabled());
    auto* r = static_cast<b2RevoluteJoint*>(m.getJoint("r"));
    EXPECT_TRUE(r->IsLimitEnabled());
    // An enabled limit with no bounds given has both bounds at 0.
    EXPECT_EQ(r->GetLowerLimit(), 0);
    EXPECT_EQ(r->GetUpperLimit(), 0);
    EXPECT_EQ(static_cast<b2PrismaticJoint*>(m.getJoint("p"))->GetLocalAxisA(), b2Vec2(1, 0));
    // Without localAxis1, the prismatic axis stays (0, 0).
    EXPECT_EQ(static_cast<b2PrismaticJoint*>(m.getJoint("q"))->GetLocalAxisA(), b2Vec2(0, 0));
    ASSERT_NE(m.getModelJoint("u"), nullptr);
    // The unknown joint keeps a model entry that has no Box2D joint.
    EXPECT_EQ(m.getModelJoint("u")->joint(), nullptr);
    // Only indices 0 and 1 name bodies.
    EXPECT_EQ(m.getPhysicObjectAt(-1), nullptr);
    EXPECT_EQ(m.getPhysicObjectAt(2), nullptr);
    // parse on a built model still leaves two bodies, not four. unparse removes them and parse
    // makes them again.
    m.parse();
    EXPECT_EQ(bodyCount(), 2);
    m.unparse();
    EXPECT_EQ(bodyCount(), 0);
    m.parse();
    EXPECT_EQ(bodyCount(), 2);
    m.unparse();
}

// Entries a Box2D assertion would have caught are skipped with a log line;
// the rest of the model is built.
TEST_F(PhysicsTest, ModelSkipsUnusableEntries) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The third vertex (1, 0.2) turns the outline the other way, so the polygon is not convex.
    Value concave = Value::dictionary(
        {{"density", 1}, {"polygon", Value::dictionary({{"vertices", vertices({{0, 0}, {2, 0}, {1, 0.2}, {1, 2}})}})}});
    // Three points on one line, enclosing no area.
    Value degenerate = Value::dictionary(
        {{"density", 1}, {"polygon", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 1}, {2, 2}})}})}});
    Value shortChain =
        Value::dictionary({{"chain", Value::dictionary({{"vertices", vertices({{0, 0}})}})}});
    Value badDensity = boxFixture("bd");
    badDensity.set("density", -2);
    Value nanCircle = Value::dictionary({{"circle", Value::dictionary({{"radius", nan}})}});
    const auto circleOf = [](double radius) {
        return Value::dictionary({{"density", 1}, {"circle", Value::dictionary({{"radius", radius}})}});
    };
    Value nanBody = body("nanBody", 2, nan, 0);
    // isJoint says which list the entry joins; line is a piece of the log text expected for it.
    struct Case {
        const char* what;
        Value entry;
        bool isJoint;
        const char* line;
    } cases[] = {
        {"concave polygon", body("c", 2, 0, 0, Value::array({concave})), false, "not convex"},
        {"degenerate polygon", body("d", 2, 0, 0, Value::array({degenerate})), false, "collinear"},
        {"one-vertex chain", body("e", 2, 0, 0, Value::array({shortChain})), false, "fewer than 2 points"},
        {"negative density", body("f", 2, 0, 0, Value::array({badDensity})), false, "bad density"},
        {"NaN radius", body("g", 2, 0, 0, Value::array({nanCircle})), false, "non-finite"},
        {"radius 0", body("g", 2, 0, 0, Value::array({circleOf(0)})), false, "no radius"},
        {"negative radius", body("g", 2, 0, 0, Value::array({circleOf(-1)})), false, "no radius"},
        {"NaN position", nanBody, false, "Ignoring body 'nanBody' (non-finite value)"},
        {"unknown body type", body("t", 7, 0, 0), false, "Ignoring body 't' of unknown type 7"},
        {"bodyA = bodyB", joint("j", "revolute", 1, 1), true, "Ignoring joint 'j' (bodyA is bodyB)"},
        {"joint on a body that was not built", joint("j", "weld", 0, 4), true, "its body was not built"},
        {"gear indices", joint("j", "gear", 0, 1, {{"joint1", 5}, {"joint2", -1}, {"ratio", 1}}), true,
         "gear joint index out of range"},
        {"gear over a weld", joint("j", "gear", 0, 1, {{"joint1", 0}, {"joint2", 0}, {"ratio", 1}}), true,
         "neither revolute nor prismatic"},
        {"gear over a static body", joint("j", "gear", 0, 1, {{"joint1", 1}, {"joint2", 2}, {"ratio", 1}}), true,
         "second body is not dynamic"},
        {"pulley ratio 0", joint("j", "pulley", 0, 1, {{"lengthA", 1}, {"lengthB", 1}}), true, "pulley ratio 0"},
        {"limits reversed", joint("j", "revolute", 0, 1, {{"lowerLimit", 1}, {"upperLimit", -1}}), true,
         "limits out of order"},
        {"NaN joint value", joint("j", "distance", 0, 1, {{"length", nan}}), true, "non-finite value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // base and other are dynamic and the two anchors static. "unbuilt" has the unknown type 9,
        // so index 4 never becomes a body. A body case is appended as index 5.
        Value bodies = Value::array({body("base", 2, 0, 0), body("other", 2, 3, 0), body("anchor", 0, 6, 0),
                                     body("anchor2", 0, 9, 0), body("unbuilt", 9, 0, 0)});
        // Joint 0 is a weld, and joints 1 and 2 are revolutes that each end on a static anchor;
        // the gear cases point at these. A joint case is appended as index 3. The pulley case
        // gives no ratio, so its ratio is 0.
        Value joints = Value::array({joint("weld", "weld", 0, 1), joint("ra", "revolute", 0, 2),
                                     joint("rb", "revolute", 1, 3)});
        if (c.isJoint) joints.push(c.entry);
        else bodies.push(c.entry);
        LogCapture log;
        auto m = makeRef<GameEnginePhysicModel>();
        m->setWorld(world);
        // A bad entry never stops the build.
        ASSERT_TRUE(m->initWithData(Value::dictionary({{"body", bodies}, {"joint", joints}})));
        EXPECT_TRUE(log.contains(c.line)) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_NE(m->getJoint("weld"), nullptr);
        EXPECT_NE(m->getModelBody("other"), nullptr);
        // Whatever was built reached Box2D in a usable state: every mass is finite and every
        // polygon has at least three vertices.
        for (b2Body* b = world->world()->GetBodyList(); b; b = b->GetNext()) {
            EXPECT_TRUE(std::isfinite(b->GetMass()));
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                if (f->GetType() == b2Shape::e_polygon) {
                    EXPECT_GE(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, 3);
                }
            }
        }
        // One step with the result must run.
        world->tick(GameEnginePhysicWorld::kFixedStep);
    }
}

// A joint whose body index lies outside the file's bodies is left out
// silently; the joints around it are built, and a gear names joints by their
// place in the file, the missing one counted.
TEST_F(PhysicsTest, AJointOnABodyIndexOutsideTheFileIsLeftOutSilently) {
    // -1, 2 (one past the two bodies) and 99 all lie outside the body list.
    for (int index : {-1, 2, 99}) {
        SCOPED_TRACE(index);
        LogCapture log;
        auto m = makeRef<GameEnginePhysicModel>();
        m->setWorld(world);
        ASSERT_TRUE(m->initWithData(Value::dictionary(
            {{"body", Value::array({body("a", 2, 0, 0), body("b", 2, 3, 0)})},
             {"joint", Value::array({joint("before", "revolute", 0, 1), joint("lost", "weld", 0, index),
                                     joint("after", "revolute", 1, 0),
                                     joint("gear", "gear", 0, 1, {{"joint1", 0}, {"joint2", 2}, {"ratio", 1}})})}})));
        // Not even a joint log line is written.
        EXPECT_FALSE(log.contains("GameEnginePhysicModelJoint")) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_EQ(m->getModelJoint("lost"), nullptr);
        EXPECT_EQ(m->joints().size(), 3u);
        EXPECT_NE(m->getJoint("before"), nullptr);
        EXPECT_NE(m->getJoint("after"), nullptr);
        auto* gear = static_cast<b2GearJoint*>(m->getJoint("gear"));
        ASSERT_NE(gear, nullptr);
        // The gear's joint2 is index 2 in file order. "lost" at index 1 still counts, so 2 names
        // "after".
        EXPECT_EQ(gear->GetJoint1(), m->getJoint("before"));
        EXPECT_EQ(gear->GetJoint2(), m->getJoint("after"));
    }
}

// A model's entries are read once; each build makes the same bodies and
// fixtures from them and logs the entries' problems again.
TEST_F(PhysicsTest, ARebuiltModelIsTheSameAndLogsItsProblemsAgain) {
    // The two-vertex polygon with friction 0.4 becomes an edge. The circle sets density,
    // restitution, a group index of -3 and an offset centre.
    Value edge = Value::dictionary(
        {{"name", "fxEdge"}, {"friction", 0.4}, {"polygon", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 0}})}})}});
    Value circle = Value::dictionary({{"name", "fxRound"},
                                      {"density", 2},
                                      {"restitution", 0.3},
                                      {"filter-groupIndex", -3},
                                      {"circle", Value::dictionary({{"radius", 0.5}, {"center", point(0.25, 0)}})}});
    Value chain = Value::dictionary(
        {{"chain", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 1}, {2, 0}})}, {"hasNextVertex", true},
                                      {"nextVertex", point(3, 4)}})}});
    // Nine vertices on one line are too many for a polygon; the entry is kept unnamed with no
    // Box2D fixture.
    Value many = Value::dictionary(
        {{"polygon", Value::dictionary({{"vertices", vertices({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                                               {6, 0}, {7, 0}, {8, 0}})}})}});
    // Index 1 has the unknown type 9 and index 2 is a plain string. So only bdMixed and bdLast
    // become bodies, at file indices 0 and 3.
    Value bodies = Value::array({body("bdMixed", 2, 1, 2, Value::array({boxFixture("fxBox"), edge, circle, chain, many})),
                                 body("bdOdd", 9, 0, 0), Value("not a body"), body("bdLast", 0, 5, 0)});
    Value joints = Value::array({joint("jtWeld", "weld", 0, 3)});
    auto m = makeRef<GameEnginePhysicModel>();
    m->setWorld(world);
    struct Built {
        std::vector<std::string> lines, fixtures;
        std::vector<float> numbers;
    };
    // Each build runs parse under its own LogCapture. For every body it records position, mass,
    // inertia and type. For each fixture it records name, shape type, density, friction,
    // restitution and group index.
    auto build = [&] {
        Built out;
        LogCapture log;
        m->parse();
        out.lines = log.lines();
        for (const auto& b : m->bodies()) {
            const b2Body* body = b->body();
            out.numbers.insert(out.numbers.end(), {body->GetPosition().x, body->GetPosition().y, body->GetMass(),
                                                   body->GetInertia(), float(body->GetType())});
            for (const auto& f : b->fixtures()) {
                const b2Fixture* fx = f->fixture();
                // Shape types print as Box2D's enum values: circle 0, edge 1, polygon 2, chain 3.
                out.fixtures.push_back(f->name() + ":" + (fx ? std::to_string(fx->GetType()) : "none"));
                if (fx)
                    out.numbers.insert(out.numbers.end(), {fx->GetDensity(), fx->GetFriction(), fx->GetRestitution(),
                                                           float(fx->GetFilterData().groupIndex)});
            }
        }
        return out;
    };
    // The build below calls parse itself and captures its log.
    ASSERT_TRUE(m->initWithData(Value::dictionary({{"body", bodies}, {"joint", joints}}), false));
    const Built first = build();
    EXPECT_EQ(m->getBodiesCount(), 2);
    EXPECT_NE(m->getJoint("jtWeld"), nullptr) << "joint indices count the skipped entries";
    // bdLast's default box carries the body name. The chain and the nine-vertex entry have no
    // name.
    EXPECT_EQ(first.fixtures, (std::vector<std::string>{"fxBox:2", "fxEdge:1", "fxRound:0", ":3", ":none", "bdLast:2"}));
    ASSERT_EQ(first.lines.size(), 3u);
    EXPECT_NE(first.lines[2].find("Ignoring body 'bdOdd' of unknown type 9"), std::string::npos);
    const b2ChainShape* made =
        static_cast<const b2ChainShape*>(m->getModelBody("bdMixed")->fixtures()[3]->fixture()->GetShape());
    EXPECT_EQ(made->m_nextVertex, b2Vec2(3, 4));
    // unparse empties the world. The second build must match the first in log lines, fixtures and
    // every number.
    m->unparse();
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
    const Built again = build();
    EXPECT_EQ(again.lines, first.lines);
    EXPECT_EQ(again.fixtures, first.fixtures);
    EXPECT_EQ(again.numbers, first.numbers);
    EXPECT_NE(m->getJoint("jtWeld"), nullptr);
}

}  // namespace
