// The motion streak: its point, vertex, colour and texture-coordinate tables
// as the head moves and the points fade, fast and full strip building, reset,
// tinting, and what it draws.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCMotionStreak.h"
#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// Opens the streak's tables to the tests.
class StreakProbe : public CCMotionStreak {
public:
    using CCMotionStreak::_colorPointer;
    using CCMotionStreak::_maxPoints;
    using CCMotionStreak::_minSeg;
    using CCMotionStreak::_nuPoints;
    using CCMotionStreak::_pointState;
    using CCMotionStreak::_pointVertexes;
    using CCMotionStreak::_texCoords;
    using CCMotionStreak::_vertices;

    std::vector<CGPoint> points() const { return {_pointVertexes, _pointVertexes + _nuPoints}; }
    std::vector<float> lives() const { return {_pointState, _pointState + _nuPoints}; }
    // Point i's two colours as {r, g, b, a, r, g, b, a}.
    std::vector<uint8_t> colors(uint64_t i) const { return {_colorPointer + 8 * i, _colorPointer + 8 * i + 8}; }
};

const ccColor3B kOrange{255, 128, 0};

class MotionStreakTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The streaks are scheduled for updates; the scheduler lets go of them at
    // cleanup.
    void TearDown() override {
        for (auto& s : made) s->cleanup();
        made.clear();
        TextureGLTest::TearDown();
    }

    Ref<StreakProbe> streak(float fade, float minSeg, float width, ccColor3B color = kOrange) {
        auto s = makeRef<StreakProbe>();
        EXPECT_TRUE(s->initWithFade(fade, minSeg, width, color, static_cast<CCTexture2D*>(nullptr)));
        made.push_back(s);
        return s;
    }

    // Moves the head to each point in turn, one update of dt per point.
    static void walk(CCMotionStreak* s, const std::vector<CGPoint>& heads, double dt) {
        for (const CGPoint& p : heads) {
            s->setPosition(p);
            s->update(dt);
        }
    }

    std::vector<Ref<CCNode>> made;
    TempDir dir;
};

void expectVertex(const ccVertex2F& v, double x, double y) {
    EXPECT_NEAR(v.x, x, 1e-4);
    EXPECT_NEAR(v.y, y, 1e-4);
}

TEST_F(MotionStreakTest, ConstructionSizesTheTablesAndLeavesTheNodeAtTheOrigin) {
    struct Case {
        float fade, minSeg, width;
        uint64_t capacity;
        float minSegSquared;
    } cases[] = {
        {1.0f, 3, 8, 62, 9},    // 60 points a second plus two
        {0.5f, 0, 8, 32, 0},    //
        {1.0f, -1, 10, 62, 4},  // -1: a fifth of the width
        {0.25f, -2, 10, 17, 4}, // only exactly -1 is special
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << " minSeg " << c.minSeg);
        Ref<StreakProbe> s = streak(c.fade, c.minSeg, c.width);
        EXPECT_EQ(s->_maxPoints, c.capacity);
        EXPECT_FLOAT_EQ(s->_minSeg, c.minSegSquared);
        EXPECT_EQ(s->_nuPoints, 0u);
        EXPECT_TRUE(s->isFastMode());
        EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
        EXPECT_TRUE(s->shaderProgram());
        EXPECT_EQ(s->color(), kOrange);
        EXPECT_TRUE(s->ignoreAnchorPointForPosition());
        EXPECT_EQ(s->anchorPoint().x, 0);
        EXPECT_EQ(s->anchorPoint().y, 0);
    }

    // The head moves; the node does not.
    Ref<StreakProbe> s = streak(1, 0, 4);
    s->setPosition(CGPointMake(30, 40));
    s->update(0.01);
    EXPECT_EQ(s->position().x, 0);
    EXPECT_EQ(s->position().y, 0);
    ASSERT_EQ(s->points().size(), 1u);
    EXPECT_EQ(s->points()[0].x, 30);
    EXPECT_EQ(s->points()[0].y, 40);
}

TEST_F(MotionStreakTest, RefusedArgumentsAndOpacity) {
    EXPECT_EQ(assertionMessage([] { CCMotionStreak::streakWithFade(1, 0, 4, kOrange, std::string()); }),
              "Invalid filename");
    for (float fade : {0.0f, -1.0f, NAN}) {
        EXPECT_EQ(assertionMessage([fade] {
                      CCMotionStreak::streakWithFade(fade, 0, 4, kOrange, static_cast<CCTexture2D*>(nullptr));
                  }),
                  "Invalid fade time")
            << fade;
    }
    // A fade needing more points than can be held is a failed make, not a
    // wrapped or huge allocation.
    EXPECT_FALSE(CCMotionStreak::streakWithFade(1e30f, 0, 4, kOrange, static_cast<CCTexture2D*>(nullptr)));

    Ref<StreakProbe> s = streak(1, 0, 4);
    EXPECT_EQ(assertionMessage([&] { s->setOpacity(10); }), "Set opacity no supported");
    EXPECT_EQ(assertionMessage([&] { (void)s->opacity(); }), "Opacity no supported");
}

TEST_F(MotionStreakTest, UnplacedHeadAgesNothingAndDrawsNothing) {
    Ref<StreakProbe> s = streak(1, 0, 4);
    for (int i = 0; i < 5; ++i) s->update(0.1);
    EXPECT_EQ(s->_nuPoints, 0u);
    const unsigned before = ccDrawCallCount;
    s->visit();
    EXPECT_EQ(ccDrawCallCount, before);
}

// A straight ribbon along x, 4 points wide, fade 1 s, a quarter second per
// update: every table after each update.
TEST_F(MotionStreakTest, TablesAsPointsAreAddedAndFade) {
    Ref<StreakProbe> s = streak(1, 1, 4);

    walk(s, {CGPointMake(0, 0)}, 0.25);
    ASSERT_EQ(s->_nuPoints, 1u);
    EXPECT_EQ(s->colors(0), (std::vector<uint8_t>{255, 128, 0, 255, 255, 128, 0, 255}));
    EXPECT_EQ(s->_texCoords[0].u, 0);
    EXPECT_EQ(s->_texCoords[1].u, 1);
    EXPECT_EQ(s->_texCoords[1].v, 0);

    // The second point builds both pairs: the left side (+y) second.
    walk(s, {CGPointMake(10, 0)}, 0.25);
    ASSERT_EQ(s->_nuPoints, 2u);
    expectVertex(s->_vertices[0], 0, -2);
    expectVertex(s->_vertices[1], 0, 2);
    expectVertex(s->_vertices[2], 10, -2);
    expectVertex(s->_vertices[3], 10, 2);
    EXPECT_EQ(s->lives(), (std::vector<float>{0.75f, 1.0f}));
    EXPECT_EQ(s->colors(0), (std::vector<uint8_t>{255, 128, 0, 191, 255, 128, 0, 191}));
    EXPECT_EQ(s->colors(1)[3], 255);
    EXPECT_FLOAT_EQ(s->_texCoords[2].v, 0.5f);
    EXPECT_FLOAT_EQ(s->_texCoords[3].u, 1.0f);

    walk(s, {CGPointMake(20, 0), CGPointMake(30, 0)}, 0.25);
    ASSERT_EQ(s->_nuPoints, 4u);
    EXPECT_EQ(s->lives(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(s->colors(0)[3], 63);
    EXPECT_EQ(s->colors(1)[7], 127);
    expectVertex(s->_vertices[6], 30, -2);
    EXPECT_FLOAT_EQ(s->_texCoords[6].v, 0.75f);

    // The oldest dies; the rest move down with their vertices and colours.
    walk(s, {CGPointMake(40, 0)}, 0.25);
    ASSERT_EQ(s->_nuPoints, 4u);
    EXPECT_EQ(s->points()[0].x, 10);
    EXPECT_EQ(s->lives(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    expectVertex(s->_vertices[0], 10, -2);
    expectVertex(s->_vertices[1], 10, 2);
    expectVertex(s->_vertices[6], 40, -2);
    EXPECT_EQ(s->colors(0), (std::vector<uint8_t>{255, 128, 0, 63, 255, 128, 0, 63}));

    // Standing still adds nothing; once the fade time has passed, only the
    // head's fresh point is left and nothing is drawn.
    walk(s, {CGPointMake(40, 0), CGPointMake(40, 0), CGPointMake(40, 0)}, 0.25);
    EXPECT_EQ(s->_nuPoints, 1u);
    walk(s, {CGPointMake(40, 0)}, 0.25);
    ASSERT_EQ(s->_nuPoints, 1u);
    EXPECT_EQ(s->lives()[0], 1.0f);
    const unsigned before = ccDrawCallCount;
    s->visit();
    EXPECT_EQ(ccDrawCallCount, before);
}

TEST_F(MotionStreakTest, AppendRules) {
    struct Case {
        const char* what;
        float fade, minSeg;
        std::vector<CGPoint> heads;
        uint64_t count;
    } cases[] = {
        {"no minimum: one point per frame up to the capacity", 0.5f, 0, std::vector<CGPoint>(40, CGPointMake(5, 5)),
         32},
        {"too near the newest point", 1, 10, {CGPointMake(0, 0), CGPointMake(9.9, 0)}, 1},
        {"exactly the minimum away", 1, 10, {CGPointMake(0, 0), CGPointMake(10, 0)}, 2},
        {"far from the newest, too near the second newest", 1, 10,
         {CGPointMake(0, 0), CGPointMake(20, 0), CGPointMake(8, 0)}, 2},
        {"far from both", 1, 10, {CGPointMake(0, 0), CGPointMake(20, 0), CGPointMake(-20, 0)}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<StreakProbe> s = streak(c.fade, c.minSeg, 4);
        walk(s, c.heads, 0.001);
        EXPECT_EQ(s->_nuPoints, c.count);
    }
}

// A right-angle bend (0,0) -> (10,0) -> (10,10), 4 points wide. Fast mode
// keeps the end-point pair of (10,0); the full rebuild gives it the pair on
// the bend's bisector, untwisted.
TEST_F(MotionStreakTest, FastModeBuildsOnlyTheNewestPair) {
    const std::vector<CGPoint> bend{CGPointMake(0, 0), CGPointMake(10, 0), CGPointMake(10, 10)};
    const double r = std::sqrt(2.0);
    struct Case {
        bool fast;
        CGPoint v2, v3;
    } cases[] = {
        {true, CGPointMake(10, -2), CGPointMake(10, 2)},
        {false, CGPointMake(10 + r, -r), CGPointMake(10 - r, r)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fast ? "fast" : "full");
        Ref<StreakProbe> s = streak(1, 0, 4);
        s->setFastMode(c.fast);
        walk(s, bend, 0.01);
        ASSERT_EQ(s->_nuPoints, 3u);
        expectVertex(s->_vertices[0], 0, -2);
        expectVertex(s->_vertices[1], 0, 2);
        expectVertex(s->_vertices[2], c.v2.x, c.v2.y);
        expectVertex(s->_vertices[3], c.v3.x, c.v3.y);
        expectVertex(s->_vertices[4], 12, 10);
        expectVertex(s->_vertices[5], 8, 10);
    }
}

TEST_F(MotionStreakTest, TintKeepsAlphaAndResetEmptiesAtOnce) {
    Ref<StreakProbe> s = streak(1, 0, 4);
    walk(s, {CGPointMake(0, 0), CGPointMake(10, 0)}, 0.5);
    s->tintWithColor(ccc3(1, 2, 3));
    EXPECT_EQ(s->color(), ccc3(1, 2, 3));
    EXPECT_EQ(s->colors(0), (std::vector<uint8_t>{1, 2, 3, 127, 1, 2, 3, 127}));
    EXPECT_EQ(s->colors(1), (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 3, 255}));

    s->reset();
    EXPECT_EQ(s->_nuPoints, 0u);
    const unsigned before = ccDrawCallCount;
    s->visit();
    EXPECT_EQ(ccDrawCallCount, before);
    walk(s, {CGPointMake(20, 0)}, 0.5);
    ASSERT_EQ(s->_nuPoints, 1u);
    EXPECT_EQ(s->colors(0), (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 3, 255}));
}

// A white texture tinted red: a 10-point-wide ribbon across the view at
// y = 24 in one draw call, nothing above it.
TEST_F(MotionStreakTest, DrawsTheRibbon) {
    const std::string png = dir.file("white.png");
    ASSERT_TRUE(writeSolidPNG(png, 4, 4, 255, 255, 255, 255));
    Ref<CCMotionStreak> s = CCMotionStreak::streakWithFade(1, 0, 10, ccc3(255, 0, 0), png);
    ASSERT_TRUE(s);
    made.push_back(s);
    ASSERT_TRUE(s->texture());
    walk(s, {CGPointMake(4, 24), CGPointMake(60, 24)}, 0.001);

    const unsigned before = ccDrawCallCount;
    s->visit();
    EXPECT_EQ(ccDrawCallCount, before + 1);
    uint8_t inside[4], outside[4];
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(32, 34, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_GE(inside[0], 250);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(outside[0], 0);
}

}  // namespace
