// The progress timer's vertices for the radial and bar types, what it draws,
// and the actions that run its percentage.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CCActionProgressTimer.h"
#include "CCDirector.h"
#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

struct RGBA {
    uint8_t r, g, b, a;
};
constexpr RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// The sprite is 8 x 8 points, so alpha point a has the vertex 8a and, the
// image being upright, the texture coordinate (a.x, 1 - a.y).
constexpr double kSide = 8;

class ProgressTimerTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // 8 x 8 image in 4 x 4 quadrants: red top-left, green top-right, blue
    // bottom-left, white bottom-right.
    Ref<CCSprite> quadrantSprite() {
        std::vector<uint8_t> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                RGBA c = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
                px.insert(px.end(), {c.r, c.g, c.b, c.a});
            }
        const std::string png = dir.file("quadrants.png");
        EXPECT_TRUE(writeTestPNG(png, 8, 8, PNG_FORMAT_RGBA, px));
        Ref<CCSprite> sprite = CCSprite::spriteWithFile(png);
        if (sprite) sprite->texture()->setAliasTexParameters();
        return sprite;
    }

    Ref<CCProgressTimer> timer(CCProgressTimerType type) {
        Ref<CCSprite> sprite = quadrantSprite();
        Ref<CCProgressTimer> t = CCProgressTimer::progressWithSprite(sprite);
        t->setType(type);
        return t;
    }

    static RGBA pixelAt(int x, int y) {
        RGBA p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
        return p;
    }

    TempDir dir;
};

// Every vertex against its expected alpha point, position and texture
// coordinate alike.
void expectAlphaPoints(const CCProgressTimer* t, const std::vector<CGPoint>& want) {
    ASSERT_EQ(t->vertexDataCount(), int32_t(want.size()));
    ASSERT_NE(t->vertexData(), nullptr);
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        const ccV2F_C4B_T2F& v = t->vertexData()[i];
        EXPECT_NEAR(v.vertices.x, want[i].x * kSide, 1e-4);
        EXPECT_NEAR(v.vertices.y, want[i].y * kSide, 1e-4);
        EXPECT_NEAR(v.texCoords.u, want[i].x, 1e-5);
        EXPECT_NEAR(v.texCoords.v, 1 - want[i].y, 1e-5);
    }
}

void expectPixel(RGBA got, RGBA want, const char* where) {
    EXPECT_TRUE(std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2)
        << where << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " want " << int(want.r)
        << "," << int(want.g) << "," << int(want.b);
}

}  // namespace

TEST_F(ProgressTimerTest, NewTimerHasDefaultsAndNoVerticesUntilThePercentageChanges) {
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeRadial);
    EXPECT_EQ(t->percentage(), 0.f);
    EXPECT_EQ(t->type(), kCCProgressTimerTypeRadial);
    EXPECT_FALSE(t->reverseDirection());
    EXPECT_EQ(t->midpoint(), CGPointMake(0.5, 0.5));
    EXPECT_EQ(t->barChangeRate(), CGPointMake(1, 1));
    EXPECT_EQ(t->anchorPoint(), CGPointMake(0.5, 0.5));
    EXPECT_EQ(t->contentSize(), CGSizeMake(8, 8));
    EXPECT_TRUE(t->shaderProgram());

    // Setting 0 again is no change: still nothing to draw.
    t->setPercentage(0);
    EXPECT_EQ(t->vertexData(), nullptr);
    EXPECT_EQ(t->vertexDataCount(), 0);
    const unsigned before = ccDrawCallCount;
    t->draw();
    EXPECT_EQ(ccDrawCallCount, before);

    // Clamped to 0..100; NaN is no percentage and is ignored.
    const std::pair<float, float> sets[] = {{150, 100}, {-5, 0}, {42.5f, 42.5f}, {NAN, 42.5f}};
    for (auto [set, stored] : sets) {
        t->setPercentage(set);
        EXPECT_EQ(t->percentage(), stored) << "set " << set;
    }

    // The midpoint is clamped into the unit square, the change rate is not.
    t->setMidpoint(CGPointMake(-1, 2));
    EXPECT_EQ(t->midpoint(), CGPointMake(0, 1));
    t->setBarChangeRate(CGPointMake(-1, 3));
    EXPECT_EQ(t->barChangeRate(), CGPointMake(-1, 3));

    // Without a sprite: no size, no vertices, nothing drawn.
    Ref<CCProgressTimer> empty = CCProgressTimer::progressWithSprite(nullptr);
    empty->setPercentage(50);
    EXPECT_EQ(empty->contentSize(), CGSizeZero);
    EXPECT_EQ(empty->vertexData(), nullptr);
    EXPECT_EQ(empty->textureCoordFromAlphaPoint(CGPointMake(1, 1)).u, 0.f);
    EXPECT_EQ(empty->vertexFromAlphaPoint(CGPointMake(1, 1)).x, 0.f);
    empty->draw();
}

TEST_F(ProgressTimerTest, BoundaryCornersRunClockwiseFromTopRightOrCounterClockwiseFromTopLeft) {
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeRadial);
    const CGPoint normal[] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    const CGPoint reverse[] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int8_t i = 0; i < 4; ++i) EXPECT_EQ(t->boundaryTexCoord(i), normal[i]) << int(i);
    t->setReverseDirection(true);
    for (int8_t i = 0; i < 4; ++i) EXPECT_EQ(t->boundaryTexCoord(i), reverse[i]) << int(i);
    for (int8_t i : {int8_t(-1), int8_t(4), int8_t(127)}) EXPECT_EQ(t->boundaryTexCoord(i), CGPointZero) << int(i);
}

TEST_F(ProgressTimerTest, RadialFanRunsFromTwelveOClockThroughThePassedCornersToTheHitPoint) {
    const double tan18 = std::tan(M_PI / 10), tan36 = std::tan(M_PI / 5);
    struct Case {
        float percentage;
        bool reverse;
        std::vector<CGPoint> fan;  // centre, 12 o'clock, corners, hit
    };
    const Case cases[] = {
        {25, false, {{0.5, 0.5}, {0.5, 1}, {1, 1}, {1, 0.5}}},
        {50, false, {{0.5, 0.5}, {0.5, 1}, {1, 1}, {1, 0}, {0.5, 0}}},
        {70, false, {{0.5, 0.5}, {0.5, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0.5 - 0.5 * tan18}}},
        {90, false, {{0.5, 0.5}, {0.5, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5 - 0.5 * tan36, 1}}},
        {100, false, {{0.5, 0.5}, {0.5, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5, 1}}},
        {25, true, {{0.5, 0.5}, {0.5, 1}, {0, 1}, {0, 0.5}}},
        {90, true, {{0.5, 0.5}, {0.5, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0.5 + 0.5 * tan36, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percentage << "% reverse " << c.reverse);
        Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeRadial);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percentage);
        expectAlphaPoints(t, c.fan);
    }

    // Back to 0: a degenerate triangle at 12 o'clock.
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeRadial);
    t->setPercentage(40);
    t->setPercentage(0);
    expectAlphaPoints(t, {{0.5, 0.5}, {0.5, 1}, {0.5, 1}});
}

TEST_F(ProgressTimerTest, RadialVerticesStayWholeAcrossDiscardsAndMidpointMoves) {
    // Between 25 % and 37.5 % the hand crosses the right edge below 3 o'clock.
    auto rightEdgeHit = [](double percentage, double midY) {
        return CGPointMake(1, midY - 0.5 * std::tan(2 * M_PI * percentage / 100 - M_PI / 2));
    };
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeRadial);
    t->setPercentage(30);
    ASSERT_EQ(t->vertexDataCount(), 4);

    // Changing type or direction discards the vertices; nothing is drawn until
    // the percentage changes.
    t->setType(kCCProgressTimerTypeBar);
    t->setType(kCCProgressTimerTypeRadial);
    EXPECT_EQ(t->vertexData(), nullptr);
    t->setReverseDirection(true);
    t->setReverseDirection(false);
    EXPECT_EQ(t->vertexData(), nullptr);
    const unsigned before = ccDrawCallCount;
    t->draw();
    EXPECT_EQ(ccDrawCallCount, before);

    // The same corner count as before the discard: the whole fan is written
    // again, not just the hit point.
    t->setPercentage(31);
    expectAlphaPoints(t, {{0.5, 0.5}, {0.5, 1}, {1, 1}, rightEdgeHit(31, 0.5)});

    // A new midpoint takes effect at the next change even when the corner
    // count stays the same.
    t->setMidpoint(CGPointMake(0.5, 0.25));
    t->setPercentage(32);
    expectAlphaPoints(t, {{0.5, 0.25}, {0.5, 1}, {1, 1}, rightEdgeHit(32, 0.25)});
}

TEST_F(ProgressTimerTest, BarBoxGrowsFromTheMidpointAtItsChangeRateInsideTheSprite) {
    struct Case {
        float percentage;
        CGPoint midpoint, rate;
        bool reverse;
        std::vector<CGPoint> strip;
    };
    const Case cases[] = {
        // From the left edge to the right, full height.
        {30, {0, 0.5}, {1, 0}, false, {{0, 1}, {0, 0}, {0.3, 1}, {0.3, 0}}},
        // From the top edge down: the box is shifted back inside.
        {40, {0.5, 1}, {0, 1}, false, {{0, 1}, {0, 0.6}, {1, 1}, {1, 0.6}}},
        // From the centre on both axes.
        {50, {0.5, 0.5}, {1, 1}, false, {{0.25, 0.75}, {0.25, 0.25}, {0.75, 0.75}, {0.75, 0.25}}},
        {100, {0.5, 0.5}, {1, 1}, false, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
        // Reverse: the parts left and right of the box.
        {50, {0.5, 0.5}, {1, 0}, true,
         {{0, 1}, {0, 0}, {0.25, 1}, {0.25, 0}, {0.75, 1}, {0.75, 0}, {1, 1}, {1, 0}}},
        // Reverse with the width fixed at full: both strips have no width.
        {50, {0.5, 0.5}, {0, 1}, true, {{0, 1}, {0, 0}, {0, 0.75}, {0, 0.25}, {1, 0.75}, {1, 0.25}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percentage << "% midpoint (" << c.midpoint.x << "," << c.midpoint.y
                                        << ") rate (" << c.rate.x << "," << c.rate.y << ") reverse " << c.reverse);
        Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeBar);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percentage);
        expectAlphaPoints(t, c.strip);
    }
}

TEST_F(ProgressTimerTest, VerticesTakeTheSpritesColourAndRotatedRectanglesSwapTextureAxes) {
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeBar);
    t->setPercentage(60);
    t->setColor(ccc3(200, 100, 50));
    t->setOpacity(128);
    EXPECT_EQ(t->color(), ccc3(200, 100, 50));
    EXPECT_EQ(t->opacity(), 128);
    EXPECT_EQ(t->sprite()->color(), ccc3(200, 100, 50));
    EXPECT_EQ(t->sprite()->opacity(), 128);
    const ccColor4B want = t->sprite()->quad().tl.colors;
    EXPECT_EQ(want.a, 128);
    for (int32_t i = 0; i < t->vertexDataCount(); ++i) EXPECT_EQ(t->vertexData()[i].colors, want) << i;

    // A rectangle rotated in its sheet: the alpha point's x runs along the
    // texture's v, its y along u; positions are not swapped.
    Ref<CCSprite> rotated = makeRef<CCSprite>();
    ASSERT_TRUE(rotated->initWithTexture(t->sprite()->texture(), CGRectMake(0, 0, 4, 8), true));
    ASSERT_TRUE(rotated->textureRectRotated());
    t->setSprite(rotated);
    EXPECT_EQ(t->vertexData(), nullptr);
    EXPECT_EQ(t->contentSize(), rotated->contentSize());
    const ccV3F_C4B_T2F_Quad q = rotated->quad();
    const ccTex2F alongX = t->textureCoordFromAlphaPoint(CGPointMake(1, 0));
    EXPECT_FLOAT_EQ(alongX.u, q.bl.texCoords.u);
    EXPECT_FLOAT_EQ(alongX.v, q.tr.texCoords.v);
    const ccVertex2F corner = t->vertexFromAlphaPoint(CGPointMake(1, 0));
    EXPECT_FLOAT_EQ(corner.x, q.tr.vertices.x);
    EXPECT_FLOAT_EQ(corner.y, q.bl.vertices.y);
}

TEST_F(ProgressTimerTest, DrawsOnlyTheRevealedPartOfTheSprite) {
    // At scale 4 about (32, 24) the sprite covers (16, 8) to (48, 40); the
    // probes sit in the middle of each quadrant.
    struct Probe {
        int x, y;
        const char* where;
    };
    const Probe tl{24, 32, "top left"}, tr{40, 32, "top right"}, bl{24, 16, "bottom left"},
        br{40, 16, "bottom right"};
    struct Case {
        CCProgressTimerType type;
        bool reverse;
        CGPoint rate;
        float percentage;
        unsigned draws;
        RGBA topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        // Clockwise from 12 o'clock: a quarter is the top-right quadrant.
        {kCCProgressTimerTypeRadial, false, {1, 1}, 25, 1, kBlack, kGreen, kBlack, kBlack},
        {kCCProgressTimerTypeRadial, false, {1, 1}, 75, 1, kBlack, kGreen, kBlue, kWhite},
        {kCCProgressTimerTypeRadial, true, {1, 1}, 25, 1, kRed, kBlack, kBlack, kBlack},
        // A bar from the centre hides nothing of the probes at 100 %, and a
        // reverse bar of full height and half width hides the middle.
        {kCCProgressTimerTypeBar, false, {1, 1}, 100, 1, kRed, kGreen, kBlue, kWhite},
        {kCCProgressTimerTypeBar, true, {1, 0}, 75, 2, kBlack, kBlack, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " reverse " << c.reverse << " " << c.percentage
                                        << "%");
        Ref<CCProgressTimer> t = timer(c.type);
        t->setReverseDirection(c.reverse);
        t->setBarChangeRate(c.rate);
        t->setPercentage(c.percentage);
        t->setPosition(CGPointMake(32, 24));
        t->setScale(4);
        glClear(GL_COLOR_BUFFER_BIT);
        const unsigned before = ccDrawCallCount;
        t->visit();
        EXPECT_EQ(ccDrawCallCount, before + c.draws);
        expectPixel(pixelAt(tl.x, tl.y), c.topLeft, tl.where);
        expectPixel(pixelAt(tr.x, tr.y), c.topRight, tr.where);
        expectPixel(pixelAt(bl.x, bl.y), c.bottomLeft, bl.where);
        expectPixel(pixelAt(br.x, br.y), c.bottomRight, br.where);
    }

    // The reverse bar shows what lies outside its box: the outer eighth on
    // each side at 75 %.
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeBar);
    t->setReverseDirection(true);
    t->setBarChangeRate(CGPointMake(1, 0));
    t->setPercentage(75);
    t->setPosition(CGPointMake(32, 24));
    t->setScale(4);
    glClear(GL_COLOR_BUFFER_BIT);
    t->visit();
    expectPixel(pixelAt(17, 32), kRed, "left edge, top");
    expectPixel(pixelAt(17, 16), kBlue, "left edge, bottom");
    expectPixel(pixelAt(46, 32), kGreen, "right edge, top");
    expectPixel(pixelAt(22, 32), kBlack, "inside the box");
}

// --- progress actions ----------------------------------------------------------------

TEST_F(ProgressTimerTest, ProgressActionsSetThePercentagePerFraction) {
    struct Case {
        const char* name;
        std::function<Ref<CCActionInterval>()> make;
        float startAt;
        std::vector<std::pair<double, float>> fractions;  // t -> percentage
    };
    const Case cases[] = {
        {"to 50 from 80 runs down", [] { return Ref<CCActionInterval>(CCProgressTo::actionWithDuration(2, 50)); }, 80,
         {{0, 80}, {0.5, 65}, {1, 50}}},
        {"to 100 from 100 runs again from 0",
         [] { return Ref<CCActionInterval>(CCProgressTo::actionWithDuration(2, 100)); }, 100,
         {{0, 0}, {0.25, 25}, {1, 100}}},
        {"from-to ignores the present percentage",
         [] { return Ref<CCActionInterval>(CCProgressFromTo::actionWithDuration(1, 10, 30)); }, 70,
         {{0, 10}, {0.5, 20}, {1, 30}}},
        {"from-to outside 0..100 is clamped by the timer",
         [] { return Ref<CCActionInterval>(CCProgressFromTo::actionWithDuration(1, -20, 120)); }, 50,
         {{0, 0}, {0.5, 50}, {0.9, 100}}},
        {"reverse of from-to",
         [] { return ccReverseInterval(CCProgressFromTo::actionWithDuration(1, 10, 30).get()); }, 0,
         {{0, 30}, {1, 10}}},
        {"copy of to", [] { return ccCopyAction<CCActionInterval>(CCProgressTo::actionWithDuration(1, 40).get()); },
         20, {{0.5, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeBar);
        t->setPercentage(c.startAt);
        Ref<CCActionInterval> action = c.make();
        action->startWithTarget(t);
        for (auto [fraction, want] : c.fractions) {
            action->update(fraction);
            EXPECT_FLOAT_EQ(t->percentage(), want) << "t " << fraction;
        }
    }

    // Stepped in time: the first step applies 0, the end is exact.
    Ref<CCProgressTimer> t = timer(kCCProgressTimerTypeRadial);
    Ref<CCProgressTo> to = CCProgressTo::actionWithDuration(0.5, 33.3f);
    to->startWithTarget(t);
    to->step(0.2);
    EXPECT_EQ(t->percentage(), 0.f);
    EXPECT_EQ(t->vertexData(), nullptr);
    to->step(0.25);
    EXPECT_FLOAT_EQ(t->percentage(), 33.3f * 0.5f);
    to->step(0.25);
    EXPECT_EQ(t->percentage(), 33.3f);
    EXPECT_TRUE(to->isDone());
    EXPECT_EQ(t->vertexDataCount(), 4);
}

TEST_F(ProgressTimerTest, ProgressActionsRefuseOtherTargetsAndProgressToHasNoReverse) {
    Ref<CCNode> node = CCNode::node();
    EXPECT_EQ(assertionMessage([&] { CCProgressTo::actionWithDuration(1, 50)->startWithTarget(node); }),
              "CCProgressTo: target must be a progress timer");
    EXPECT_EQ(assertionMessage([&] { CCProgressFromTo::actionWithDuration(1, 0, 50)->startWithTarget(node); }),
              "CCProgressFromTo: target must be a progress timer");
    EXPECT_EQ(assertionMessage([&] { CCProgressTo::actionWithDuration(1, 50)->reverse(); }),
              "CCIntervalAction: reverse not implemented.");
}
