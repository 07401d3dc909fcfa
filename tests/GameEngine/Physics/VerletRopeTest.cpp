/*
 * Exercises the Verlet rope over a default sprite sheet written before each case, in which the
 * rope frame is 10 points wide and the knot frame 6. The cases build ropes between two ends and
 * check that the frame width sets the segment count and that ticks pin one end and stretch the
 * chain. They also check that moving an end or forcing a reduction removes whole segments, and how
 * fading and sprite swapping behave.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../Graphics/GraphicsTestSupport.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineVerletRope.h"
#include "Log.h"

namespace {

// A default sheet whose "rope.png" is 10 points wide.
class VerletRopeTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        writeSheet(kGameEngineSpriteSheetDefault, 32, 16,
                   {{"rope.png", 0, 0, 10, 4}, {"ropeKnot.png", 12, 0, 6, 6}},
                   [](int, int) { return solid(200, 150, 90); });
    }
};

TEST_F(VerletRopeTest, BuildingLaysPointsOverNinetyPercent) {
    // Even with an empty frame name, the rope is built with 10-point segments.
    auto rope = GameEngineVerletRope::ropeWithPoints(CGPoint{0, 0}, CGPoint{100, 0}, "");
    ASSERT_TRUE(rope);
    // A 100-point span in 10-point segments gives 11 points at multiplier 10, laid over 90% of the
    // span, so the last point starts at x = 90.
    EXPECT_EQ(rope->numPoints(), 11);
    EXPECT_FLOAT_EQ(rope->multiplier(), 10);
    EXPECT_FLOAT_EQ(rope->points().back()->x, 90);
    EXPECT_EQ(rope->getSpriteCount(), 10);
    EXPECT_EQ(rope->sticks().size(), 10u);
    // The first update pins the ends and stretches the chain toward B.
    rope->tick(1.0 / 60);
    EXPECT_GT(rope->points().back()->x, 90);
    EXPECT_NEAR(rope->points().front()->x, 0, 0.1);
}

// A rope shorter than one segment: one point that follows end B, no NaN.
TEST_F(VerletRopeTest, OnePointRopeFollowsItsEnd) {
    // The 5-point span is shorter than one 10-point segment.
    auto rope = GameEngineVerletRope::ropeWithPoints(CGPoint{0, 0}, CGPoint{5, 0}, "rope.png");
    ASSERT_TRUE(rope);
    EXPECT_EQ(rope->numPoints(), 1);
    EXPECT_EQ(rope->multiplier(), 0);
    EXPECT_TRUE(rope->sticks().empty());
    EXPECT_EQ(rope->getSpriteCount(), 0);
    rope->setPointB(CGPoint{3, 4});
    rope->tick(1.0 / 60);
    rope->reset();
    rope->tick(1.0 / 60);
    EXPECT_FLOAT_EQ(rope->points()[0]->x, 3);
    EXPECT_FLOAT_EQ(rope->points()[0]->y, 4);
    // For a one-point rope, the end point reads as zero.
    EXPECT_EQ(rope->getEndPoint(), CGPointZero);
}

TEST_F(VerletRopeTest, ShorteningByWholeSegmentsKeepsOne) {
    auto rope = GameEngineVerletRope::ropeWithPoints(CGPoint{0, 0}, CGPoint{100, 0}, "rope.png");
    ASSERT_TRUE(rope);
    // Ends 25 points closer: two segments go.
    rope->setPointB(CGPoint{75, 0});
    rope->tick(1.0 / 60);
    EXPECT_EQ(rope->numPoints(), 9);
    EXPECT_FLOAT_EQ(rope->ropeLength(), 80);
    EXPECT_EQ(rope->getSpriteCount(), 8);
    // A forced reduction while taut is dropped without effect.
    rope->setPointB(CGPoint{200, 0});
    // With B at 200 the rope is taut, so the forced reduction is cleared without removing a point.
    rope->setForcedLengthReduction(30);
    rope->tick(1.0 / 60);
    EXPECT_EQ(rope->numPoints(), 9);
    EXPECT_EQ(rope->forcedLengthReduction(), 0);
    // A forced reduction longer than the rope leaves one segment.
    rope->setPointB(CGPoint{1, 0});
    // The reduction exceeds the rope's length, so 2 points and 1 sprite remain. Further ticks must
    // keep every point finite.
    rope->setForcedLengthReduction(1000);
    rope->tick(1.0 / 60);
    EXPECT_EQ(rope->numPoints(), 2);
    EXPECT_EQ(rope->getSpriteCount(), 1);
    for (int i = 0; i < 10; ++i) rope->tick(1.0 / 60);
    for (const auto& p : rope->points()) EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
}

TEST_F(VerletRopeTest, FadingAndSprites) {
    auto rope = GameEngineVerletRope::ropeWithPoints(CGPoint{0, 0}, CGPoint{100, 0}, "rope.png");
    ASSERT_TRUE(rope);
    // At 255 per second, half a second brings the opacity to 127.5. Two more half seconds end at
    // 0, not below, and reset restores 255.
    rope->fadeOutWithSpeed(255);
    rope->updateSprites(0.5);
    EXPECT_FLOAT_EQ(rope->opacity(), 127.5f);
    rope->updateSprites(0.5);
    rope->updateSprites(0.5);
    EXPECT_EQ(rope->opacity(), 0);
    rope->reset();
    EXPECT_EQ(rope->opacity(), 255);
    // Index equal to the sprite count is past the end, and an unknown frame also fails. Both
    // return false.
    EXPECT_FALSE(rope->exchangeSpriteAt(rope->getSpriteCount(), "ropeKnot.png"));
    EXPECT_FALSE(rope->exchangeSpriteAt(0, "noSuchFrame.png"));
    CCSprite* before = rope->ropeSprites()[3];
    EXPECT_TRUE(rope->exchangeSpriteAt(3, "ropeKnot.png"));
    EXPECT_NE(rope->ropeSprites()[3].get(), before);
    // The new sprite shows the 6-point knot frame.
    EXPECT_EQ(rope->ropeSprites()[3]->textureRect().size.width, 6);
}

TEST_F(VerletRopeTest, AFrameWithoutWidthMakesNoRope) {
    LogCapture log;
    // A frame missing from the sheet has no width, so no rope is made and one line is logged.
    EXPECT_FALSE(GameEngineVerletRope::ropeWithPoints(CGPoint{0, 0}, CGPoint{100, 0}, "missing.png"));
    EXPECT_TRUE(log.contains("GameEngineVerletRope: Frame 'missing.png' has no width"));
}

}  // namespace
