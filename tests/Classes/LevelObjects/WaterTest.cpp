// Water on a real landscape and physics world: the wave step, column counts,
// ripples, the rider's splash once per creation, several surfaces, a
// disabled water, clamped keys and the strip drawn in pixels.
#include <cmath>

#include "GameEnginePhysicObject.h"
#include "Log.h"
#include "LevelObjectsTestSupport.h"
#include "Water.h"
#include "WaterNode.h"

namespace {

class WaterTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        // Every device profile draws at content scale 2.
        ccSharedScaleFactor = 2;
    }
    void TearDown() override {
        parts.clear();
        ccSharedScaleFactor = 1;
        ObjectsTest::TearDown();
    }
    // One water of w x h points centred at (x, y), created.
    Water* water(double x, double y, double w, double h, Value::Dictionary keys = {}) {
        load({node("Water", "pool", x, y, w, h, std::move(keys))});
        Water* wt = nodeAt<Water>(0);
        if (wt) landscape->activateNode(wt);
        return wt;
    }
    // A small dynamic body of a physic type.
    GameEnginePhysicObject* part(int type, const CGPoint& at) {
        auto p = GameEnginePhysicObject::objectWithDelegate(nullptr);
        EXPECT_TRUE(p->createBoxBody(world(), at, 2, 2, 1, 0.5f, 0, false, false));
        p->setPhysicType(type);
        parts.push_back(p);
        return p.get();
    }
    // The columns whose height is not zero.
    static std::vector<std::pair<int, float>> raised(const WaterNode* n) {
        std::vector<std::pair<int, float>> out;
        for (int i = 0; i < n->count(); ++i)
            if (n->heights()[size_t(i)] != 0) out.emplace_back(i, n->heights()[size_t(i)]);
        return out;
    }
    std::vector<Ref<GameEnginePhysicObject>> parts;
};

TEST_F(WaterTest, WaveStepIsAVerletStepThenDampedDiffusion) {
    Ref<WaterNode> n = WaterNode::nodeWithBounds(CGRect{{0, 0}, {30, 10}}, 4, 0.9f, 0.5f);
    ASSERT_TRUE(n);
    n->makeSplashAt(0, 4);  // column 0
    // Verlet: prev = 2 x cur - prev gives (8, 0, 0, 0); diffusion, each
    // column from the old values (the ends use themselves as neighbour):
    // 0.9 x (0.5 x old + 0.5 x mean of the neighbours).
    n->tick(1.0 / 60);
    const float a = 0.9f * (0.5f * 8 + 0.25f * (8 + 0)), b = 0.9f * (0.25f * (8 + 0)), c = 0, d = 0;
    const std::vector<float> expected{a, b, c, d};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(n->heights()[i], expected[i], 1e-5) << i;
    // The next step reads the swapped arrays: previous (4, 0, 0, 0).
    n->tick(1.0 / 60);
    const float p0 = 2 * a - 4, p1 = 2 * b, p2 = 0, p3 = 0;
    EXPECT_NEAR(n->heights()[0], 0.9f * (0.5f * p0 + 0.25f * (p0 + p1)), 1e-5);
    EXPECT_NEAR(n->heights()[1], 0.9f * (0.5f * p1 + 0.25f * (p0 + p2)), 1e-5);
    EXPECT_NEAR(n->heights()[3], 0.9f * (0.5f * p3 + 0.25f * (p2 + p3)), 1e-5);

    // A disabled surface keeps its heights.
    n->setWaterDisabled(true);
    const std::vector<float> held = n->heights();
    n->tick(1.0 / 60);
    EXPECT_EQ(n->heights(), held);
}

TEST_F(WaterTest, ColumnsSpacingAndSplashesAtTheEnds) {
    struct Case {
        double width;
        int density;
        int columns;
        bool logged;
    };
    for (const Case& c : {Case{1300, 100, 100, false}, Case{400, 100, 30, false}, Case{20, 100, 2, true},
                          Case{1300, 0, 2, true}, Case{4000, 100000, 2048, true}}) {
        LogCapture log;
        Water* w = water(2000, 300, c.width, 100, {{"waterDensity", int64_t(c.density)}});
        ASSERT_TRUE(w);
        ASSERT_EQ(w->waterNodes().size(), 1u);
        WaterNode* n = w->waterNodes()[0].get();
        EXPECT_EQ(n->count(), c.columns) << c.width << "/" << c.density;
        EXPECT_EQ(log.contains("Water pool:"), c.logged) << c.width << "/" << c.density;
        EXPECT_NEAR(n->dx(), c.width * 2 / (c.columns - 1), 1e-3);
        landscape->deactivateNode(w);
    }

    Water* w = water(2000, 300, 1300, 100);
    WaterNode* n = w->waterNodes()[0].get();
    EXPECT_EQ(n->parent(), layer.get());
    EXPECT_EQ(n->zOrder(), 2);
    struct Splash {
        float x;
        int column;
    };
    // The spacing includes the content scale, so x from 0 to the width
    // reaches the first half of the columns.
    for (const Splash& s : {Splash{-50, 0}, Splash{10, 0}, Splash{27, 1}, Splash{1300, 49}, Splash{5000, 99},
                            Splash{std::nanf(""), 0}, Splash{-INFINITY, 0}, Splash{INFINITY, 99}}) {
        Ref<WaterNode> fresh = WaterNode::nodeWithBounds(n->bounds(), n->count(), 1, 1);
        fresh->makeSplashAt(s.x, 1);
        const auto r = raised(fresh.get());
        ASSERT_EQ(r.size(), 1u) << s.x;
        EXPECT_EQ(r[0].first, s.column) << s.x;
    }
}

TEST_F(WaterTest, RipplesStayWithinFivePointsAndComeEveryThreeTenths) {
    Water* w = water(2000, 300, 1300, 100, {{"waterCount", int64_t(2)}});
    ASSERT_EQ(w->waterNodes().size(), 2u);
    WaterNode* a = w->waterNodes()[0].get();
    WaterNode* b = w->waterNodes()[1].get();
    // Without the wave (a disabled surface keeps still) each ripple shows as
    // it is added.
    a->setWaterDisabled(true);
    b->setWaterDisabled(true);
    float low = 0, high = 0;
    int ripples = 0;
    bool differ = false;
    for (int i = 0; i < 600; ++i) {
        const double before = w->nextSplashIn();
        w->tick(1.0 / 60);
        if (w->nextSplashIn() > before) {
            ++ripples;
            EXPECT_NEAR(w->nextSplashIn(), 0.3, 1e-9);
        }
    }
    for (WaterNode* n : {a, b})
        for (float h : n->heights()) low = std::min(low, h), high = std::max(high, h);
    differ = a->heights() != b->heights();
    // At once, then whenever 0.3 s has run below 0: every 19th step of 1/60
    // s, so the ticks 1, 20, ..., 590 of 600.
    EXPECT_EQ(ripples, 32);
    EXPECT_TRUE(differ) << "each surface draws its own ripples";
    EXPECT_GE(low, -5 * 32);
    EXPECT_LT(low, 0);
    EXPECT_GT(high, 0);
    // Each single ripple: -5 to +5 points with the defaults.
    Water* one = water(2000, 300, 1300, 100);
    one->waterNodes()[0]->setWaterDisabled(true);
    for (int i = 0; i < 200; ++i) {
        std::vector<float> before = one->waterNodes()[0]->heights();
        one->tick(0.31);
        const std::vector<float>& after = one->waterNodes()[0]->heights();
        for (size_t k = 0; k < after.size(); ++k) {
            const float added = after[k] - before[k];
            EXPECT_GE(added, -5.0f);
            EXPECT_LT(added, 5.0f);
        }
    }
}

TEST_F(WaterTest, TheRiderSplashesThreeColumnsOncePerCreation) {
    Water* w = water(2000, 300, 1300, 100, {{"waterCount", int64_t(2)}});
    ASSERT_TRUE(w->physicObject());
    EXPECT_EQ(w->physicObject()->physicType(), 6);
    b2Fixture* f = w->physicObject()->body()->GetFixtureList();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->IsSensor());
    EXPECT_EQ(w->physicObject()->body()->GetType(), b2_staticBody);
    for (const auto& n : w->waterNodes()) n->setWaterDisabled(true);

    // A wheel (type 1) touching the water makes no splash.
    part(1, CGPoint{1600, 300});
    for (int i = 0; i < 5; ++i) step();
    EXPECT_FALSE(w->collided());

    int before = mark();
    GameEnginePhysicObject* rider = part(4, CGPoint{1700, 300});
    for (int i = 0; i < 5 && !w->collided(); ++i) step();
    ASSERT_TRUE(w->collided());
    EXPECT_EQ(mark() - before, 2) << "one splash sound";
    // x in the water's frame: 1700 - (2000 - 650) + 30 = 380; dx = 2600 / 99.
    const float x = float(rider->getPosition().x - 1350 + 30);
    const float dx = 2600.0f / 99.0f;
    for (const auto& n : w->waterNodes()) {
        const auto r = raised(n.get());
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].first, int((x - 20) / dx));
        EXPECT_EQ(r[1].first, int(x / dx));
        EXPECT_EQ(r[2].first, int((x + 20) / dx));
        EXPECT_FLOAT_EQ(r[0].second, 3);
        EXPECT_FLOAT_EQ(r[1].second, 10);
        EXPECT_FLOAT_EQ(r[2].second, 3);
    }
    // Leaving and falling in again: nothing.
    rider->setPos(CGPoint{1700, 600});
    for (int i = 0; i < 3; ++i) step();
    before = mark();
    rider->setPos(CGPoint{1700, 300});
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(mark() - before, 1);
    EXPECT_EQ(raised(w->waterNodes()[0].get()).size(), 3u);

    // Re-created, it splashes again, on a flat surface.
    landscape->deactivateNode(w);
    EXPECT_TRUE(w->waterNodes().empty());
    EXPECT_FALSE(w->physicObject());
    parts.clear();
    landscape->activateNode(w);
    for (const auto& n : w->waterNodes()) n->setWaterDisabled(true);
    EXPECT_FALSE(w->collided());
    EXPECT_TRUE(raised(w->waterNodes()[0].get()).empty());
    part(4, CGPoint{1700, 300});
    for (int i = 0; i < 5 && !w->collided(); ++i) step();
    EXPECT_TRUE(w->collided());
    w->collisionWith(nullptr, nullptr);  // a partner already gone
}

TEST_F(WaterTest, ADisabledWaterIsStillHasNoBodyAndIgnoresTheRider) {
    Water* w = water(2000, 300, 1300, 100, {{"waterDisabled", int64_t(1)}});
    EXPECT_FALSE(w->physicObject());
    ASSERT_EQ(w->waterNodes().size(), 1u);
    EXPECT_TRUE(w->waterNodes()[0]->waterDisabled());
    for (int i = 0; i < 60; ++i) w->tick(1.0 / 60);
    EXPECT_TRUE(raised(w->waterNodes()[0].get()).empty());
    const int bodies = world()->world()->GetBodyCount();
    part(4, CGPoint{2000, 300});
    w->collisionWith(parts.back().get(), nullptr);
    EXPECT_FALSE(w->collided());
    EXPECT_EQ(world()->world()->GetBodyCount(), bodies + 1);
}

TEST_F(WaterTest, KeysAreClampedAndNonFiniteNumbersKeepTheirDefaults) {
    LogCapture log;
    Water* w = water(2000, 300, 1300, 100,
                     {{"colorR", int64_t(300)}, {"colorG", int64_t(-5)}, {"colorB", 1e12}, {"colorA", std::nan("")},
                      {"waterCount", int64_t(20)}, {"waterDamping", INFINITY}});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->color(), (ccColor4B{255, 0, 255, 153}));
    EXPECT_EQ(w->waterCount(), 8);
    EXPECT_EQ(w->waterNodes().size(), 8u);
    EXPECT_FLOAT_EQ(w->waterNodes()[0]->damping(), 0.99f);
    EXPECT_TRUE(log.contains("Water pool: waterCount 20 moved to 8"));
    EXPECT_TRUE(log.contains("Water pool: key colorA is not a finite number"));
    EXPECT_TRUE(log.contains("Water pool: key waterDamping is not a finite number"));

    Water* none = water(2000, 300, 1300, 100, {{"waterCount", int64_t(-3)}});
    EXPECT_EQ(none->waterCount(), 0);
    EXPECT_TRUE(none->waterNodes().empty());
    for (int i = 0; i < 30; ++i) none->tick(1.0 / 60);
}

TEST_F(WaterTest, TheColouredHalfOfTheStripCoversTheBounds) {
    // 32 x 16 points at (8, 8); at content scale 2 the strip runs twice as
    // wide and only its first half is coloured.
    Ref<WaterNode> n = WaterNode::nodeWithBounds(CGRect{{8, 8}, {32, 16}}, 9, 1, 1);
    n->setColor(ccColor4B{0, 0, 255, 255});
    n->tick(1.0 / 60);
    EXPECT_FLOAT_EQ(n->vertices()[16].x, 8 + 64);
    EXPECT_FLOAT_EQ(n->vertices()[1].y, 24);
    EXPECT_EQ(n->colors()[8], (ccColor4F{0, 0, 1, 1}));
    EXPECT_EQ(n->colors()[9], (ccColor4F{0, 0, 0, 0}));
    clear(0, 0, 0);
    n->visit();
    EXPECT_TRUE(near(pixel(12, 12), 0, 0, 255)) << "inside the bounds";
    EXPECT_TRUE(near(pixel(28, 20), 0, 0, 255));
    EXPECT_TRUE(near(pixel(12, 28), 0, 0, 0)) << "above the surface";
    EXPECT_TRUE(near(pixel(56, 12), 0, 0, 0)) << "beyond the bounds: the transparent half";
    EXPECT_TRUE(near(pixel(4, 12), 0, 0, 0)) << "left of the bounds";

    // Translucent default colour, premultiplied.
    n->setColor(ccColor4B{105, 193, 212, 153});
    const float a = 153 / 255.0f;
    EXPECT_NEAR(n->colors()[0].r, 105 / 255.0f * a, 1e-6);
    EXPECT_NEAR(n->colors()[0].a, a, 1e-6);
}

}  // namespace
