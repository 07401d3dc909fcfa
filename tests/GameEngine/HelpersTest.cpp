/*
 * Exercises the engine's singleton helpers, one group per test, by comparing their answers with
 * literal tables. The groups are linear mappings, clamping, random ranges and geometry in the math
 * helper, the seeded generator, the value interpolator, GL point geometry, time and font-string
 * formatting, the watch when switched off, and the node-tree dump. Some tests install global hooks
 * first: the touch converter, the text measurer and a manual clock. The text measurer set in one
 * test stays installed, so the font test clears it before measuring with a real font.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "CCFont.h"
#include "CCLayer.h"
#include "CCNode.h"
#include "Clock.h"
#include "GameEngineDebug.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineMath.h"
#include "GameEngineMathInterpolator.h"
#include "GameEngineMisc.h"
#include "GameEngineRandom.h"
#include "GameEngineWatch.h"
#include "Log.h"

namespace {

TEST(Math, LinearMappings) {
    GameEngineMath* m = GameEngineMath::Instance();
    struct Case {
        const char* name;
        float v, s0, s1, o0, o1;
        float plain, clamped, inverted, invertedClamped;
    };
    // The inverted forms are given the output range high to low (o1, o0), so
    // they map s0 to o1 and s1 to o0.
    const Case cases[] = {
        {"inside", 5, 0, 10, 0, 100, 50, 50, 50, 50},
        {"above", 15, 0, 10, 0, 100, 150, 100, -50, 0},
        {"below", -5, 0, 10, 0, 100, -50, 0, 150, 100},
        {"reversed source", 15, 10, 0, 0, 100, -50, 0, 150, 100},
        {"falling output", 2.5f, 0, 10, 1, 0, 0.75f, 0.75f, 0.25f, 0.25f},
        {"empty source range", 3, 2, 2, 7, 9, 7, 7, 9, 9},
    };
    // With v = 15 over 0 to 10 and output 0 to 100, the plain form extrapolates to 150 and the
    // clamped form stops at 100. The inverted form gives -50 and its clamped form gives 0. A
    // zero-width source range answers 7, the start of the output range, or 9 for the inverted
    // forms.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(m->scaleValueWithSource(c.v, c.s0, c.s1, c.o0, c.o1), c.plain);
        EXPECT_FLOAT_EQ(m->scaleValueWithSourceClamped(c.v, c.s0, c.s1, c.o0, c.o1), c.clamped);
        EXPECT_FLOAT_EQ(m->scaleValueInvertedWithSource(c.v, c.s0, c.s1, c.o1, c.o0), c.inverted);
        EXPECT_FLOAT_EQ(m->scaleValueInvertedWithSourceClamped(c.v, c.s0, c.s1, c.o1, c.o0), c.invertedClamped);
    }
    EXPECT_EQ(m->clamp(5, 0, 10), 5);
    EXPECT_EQ(m->clamp(-1, 0, 10), 0);
    EXPECT_EQ(m->clamp(11, 0, 10), 10);
    // The result matches raising 5 to the lower bound 10 and then cutting it at the upper bound 0.
    EXPECT_EQ(m->clamp(5, 10, 0), 0);  // bounds are not swapped
    EXPECT_EQ(m->getMaxFloatFromA(1, 7, -3), 7);
}

TEST(Math, RandomRanges) {
    GameEngineMath* m = GameEngineMath::Instance();
    // An empty range answers the first argument without drawing.
    srandom(42);
    // Reseeding and reading random() again after the two calls proves that neither empty range,
    // nor the reversed range (7, 3), took a value.
    long first = random();
    srandom(42);
    EXPECT_EQ(m->getRandomFrom(5, 5), 5);
    EXPECT_EQ(m->getRandomFrom(7, 3), 7);
    EXPECT_EQ(random(), first);

    bool seen[3] = {false, false, false};
    bool negative = false, positive = false;
    // Two thousand rounds make it all but certain that 0, 1 and 2 each appear. The full int range
    // has 2^32 values, more than an int holds, so the bound checks here cover that overflow case.
    for (int i = 0; i < 2000; ++i) {
        int r = m->getRandomFrom(0, 2);
        ASSERT_TRUE(r >= 0 && r <= 2);
        seen[r] = true;
        // The widest ranges stay inside their bounds and reach both halves.
        int wide = m->getRandomFrom(INT_MIN, INT_MAX);
        negative |= wide < 0;
        positive |= wide > 0;
        int upper = m->getRandomFrom(INT_MAX - 1, INT_MAX);
        ASSERT_TRUE(upper == INT_MAX - 1 || upper == INT_MAX);
        int lower = m->getRandomFrom(-5, INT_MAX);
        ASSERT_GE(lower, -5);
        EXPECT_FALSE(m->getRandomBoolWithChance(0));
        EXPECT_TRUE(m->getRandomBoolWithChance(100));
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_TRUE(negative && positive);
}

TEST(Math, RectangleCircleAndSegmentTests) {
    GameEngineMath* m = GameEngineMath::Instance();
    // The rectangle spans x 10 to 30 and y 10 to 20, and both edges count as inside.
    const CGRect r = CGRectMake(10, 10, 20, 10);
    EXPECT_TRUE(m->rectContainsPoint(r, {10, 10}));
    EXPECT_TRUE(m->rectContainsPoint(r, {30, 20}));
    EXPECT_FALSE(m->rectContainsPoint(r, {30.0001, 20}));
    // The answer is 0 inside, 1 within the tolerance band, and 2 beyond it. (7, 15) is 3 left of
    // the edge, so a tolerance of 5 answers 1 and a tolerance of 2 answers 2. A point 2 above with
    // vertical tolerance 2 still answers 1.
    EXPECT_EQ(m->rectContainsPointToleranceHorizontal(r, {20, 15}, 5, 0), 0);
    EXPECT_EQ(m->rectContainsPointToleranceHorizontal(r, {7, 15}, 5, 0), 1);
    EXPECT_EQ(m->rectContainsPointToleranceHorizontal(r, {7, 15}, 2, 0), 2);
    EXPECT_EQ(m->rectContainsPointToleranceHorizontal(r, {20, 22}, 0, 2), 1);

    EXPECT_TRUE(m->rectIntersectsRect(r, CGRectMake(30, 20, 5, 5)));  // touching corner
    EXPECT_TRUE(m->rectIntersectsRect(r, CGRectMake(0, 0, 100, 100)));
    EXPECT_FALSE(m->rectIntersectsRect(r, CGRectMake(31, 10, 5, 5)));
    EXPECT_FALSE(m->rectIntersectsRect(r, CGRectMake(10, 0, 5, 9)));

    // The point lies exactly 5 from the centre. Radius 5 holds it, and radius 4 holds it only once
    // the tolerance reaches the missing 1.
    EXPECT_TRUE(m->circleAtContainsPoint({0, 0}, 5, {3, 4}, 0));
    EXPECT_FALSE(m->circleAtContainsPoint({0, 0}, 4, {3, 4}, 0.5f));
    EXPECT_TRUE(m->circleAtContainsPoint({0, 0}, 4, {3, 4}, 1));
    // A circle at y 25 with radius 5 just touches the top edge y 20, and one at y 26 misses by 1.
    // (33, 24) is exactly 5 from the corner (30, 20), while (34, 24) is about 5.66 away.
    EXPECT_TRUE(m->circleAtIntersectsRect({20, 25}, 5, r));   // above the middle
    EXPECT_FALSE(m->circleAtIntersectsRect({20, 26}, 5, r));
    EXPECT_TRUE(m->circleAtIntersectsRect({33, 24}, 5, r));   // near a corner, 3-4-5
    EXPECT_FALSE(m->circleAtIntersectsRect({34, 24}, 5, r));

    // The sign gives the turn direction of the three points: 1 for a left turn with y up, -1 for a
    // right turn, 0 when they are collinear.
    EXPECT_EQ(m->check_tri_clock_dir({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(m->check_tri_clock_dir({0, 0}, {1, 0}, {0, -1}), -1);
    EXPECT_EQ(m->check_tri_clock_dir({0, 0}, {1, 0}, {2, 0}), 0);
    EXPECT_TRUE(m->lineIntersects({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(m->lineIntersects({0, 0}, {1, 1}, {3, 0}, {2, 1}));
    EXPECT_EQ(m->findLineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}), (CGPoint{1, 1}));
    // CGPointZero is the no-intersection answer, whether the lines are parallel, the segment has
    // no length, or the lines cross outside both segments, as at (5, 5) here.
    EXPECT_EQ(m->findLineIntersection({0, 0}, {2, 0}, {0, 1}, {2, 1}), CGPointZero);    // parallel
    EXPECT_EQ(m->findLineIntersection({0, 0}, {1, 1}, {10, 0}, {8, 2}), CGPointZero);   // lines meet beyond
    EXPECT_EQ(m->findLineIntersection({1, 1}, {1, 1}, {0, 2}, {2, 0}), CGPointZero);    // empty segment
}

TEST(Math, Angles) {
    GameEngineMath* m = GameEngineMath::Instance();
    // One 360 is added or taken away to bring the angle toward the range -180 to 180. 600
    // therefore becomes 240, not -120, and 180 itself is kept.
    EXPECT_EQ(m->normalizeAngleToNodeFormat(-190), 170);
    EXPECT_EQ(m->normalizeAngleToNodeFormat(190), -170);
    EXPECT_EQ(m->normalizeAngleToNodeFormat(600), 240);  // once only
    EXPECT_EQ(m->normalizeAngleToNodeFormat(180), 180);
    EXPECT_EQ(m->getDifferenceBetweenAngleA(10, 30), 20);
    // The difference goes across the wrap, so 170 and -170 are 20 apart.
    EXPECT_EQ(m->getDifferenceBetweenAngleA(170, -170), 20);
    EXPECT_EQ(m->getDifferenceBetweenAngleA(-10, 20), 30);
    EXPECT_FLOAT_EQ(m->getAngleDifferenceBetweenLineWithLine1Point1({0, 0}, {1, 0}, {0, 0}, {0, 1}), 90);
    // Both cases fit 30 minus 10 times the factor, with no factor acting like 1.
    EXPECT_EQ(m->getReboundAngleFromUndergroundAngle(30, 10), 20);
    EXPECT_EQ(m->getReboundAngleFromUndergroundAngle(30, 10, 0.5f), 25);
}

TEST(Random, SeededSequence) {
    GameEngineRandom* r = GameEngineRandom::Instance();
    // The generator's outputs are pinned for seeds 0 and 1.
    r->srand(0);
    EXPECT_EQ(r->rand(), 38);
    EXPECT_EQ(r->holdrand(), 2531011);
    r->srand(1);
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724})
        EXPECT_EQ(r->rand(), expected);
    EXPECT_EQ(r->count(), 0);

    // An empty range still advances the state.
    r->srand(1);
    // The empty range still uses up 41, the first value after seed 1, so the next call sees 18467
    // and returns 10 + 9 = 19. The full and nearly full ranges add the raw value to their low end.
    EXPECT_EQ(r->randFrom(5, 5), 5);
    EXPECT_EQ(r->randFrom(10, 20), 10 + 18467 % 11);
    EXPECT_EQ(r->randFrom(INT_MIN, INT_MAX), INT_MIN + 6334);
    EXPECT_EQ(r->randFrom(-3, INT_MAX), -3 + 26500);
}

TEST(Interpolator, WalksTheSegments) {
    // Each time is the length of the step from the previous value. 0 to 10 takes 1 and 10 to 20
    // takes 2, so a total of 2 gives 15. Anything past the end stays at 20.
    auto i = GameEngineMathInterpolator::interpolateWithValues({0, 10, 20, 20}, {0, 1, 2, 0});
    ASSERT_TRUE(i->valid());
    EXPECT_FLOAT_EQ(i->tick(0.5), 5);
    EXPECT_FLOAT_EQ(i->tick(0.5), 10);
    EXPECT_FLOAT_EQ(i->tick(1.0), 15);
    EXPECT_FLOAT_EQ(i->tick(5.0), 20);
    EXPECT_FLOAT_EQ(i->tick(1.0), 20);

    struct Case {
        std::vector<float> values;
        std::vector<double> times;
        const char* message;
    };
    const Case bad[] = {
        {{1}, {0}, "at least two entries required"},
        {{1, 2, 3}, {0, 1}, "same amount of entries required"},
        {{1, 2}, {0.5, 1}, "first time value must be 0.0"},
    };
    // Each bad input logs its reason and gives an interpolator whose tick always answers 0.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        auto invalid = GameEngineMathInterpolator::interpolateWithValues(c.values, c.times);
        EXPECT_FALSE(invalid->valid());
        EXPECT_TRUE(log.contains(std::string("GameEngineMathInterpolator: unable to interpolate, ") + c.message));
        EXPECT_EQ(invalid->tick(1), 0);
    }
}

TEST(GL, PointGeometry) {
    GameEngineGL* gl = GameEngineGL::Instance();
    EXPECT_EQ(gl->drawRatio(), 8);
    EXPECT_EQ(gl->scaleFactor(), 1);
    EXPECT_FLOAT_EQ(gl->getAngleFrom({1, 1}, {1, 3}), 90);
    // The angle from (1, 1) up to (1, 3) is 90, yet moving by 90 lowers y. The two helpers measure
    // angles in opposite directions.
    CGPoint moved = gl->movePoint({0, 0}, 10, 90);  // clockwise
    EXPECT_NEAR(moved.x, 0, 1e-9);
    EXPECT_NEAR(moved.y, -10, 1e-9);
    // The offset (3, 4) has length 5, so it becomes (0.6, 0.8), and an offset of zero length gives
    // the zero point.
    EXPECT_EQ(gl->getNormalizedVectorFrom({1, 1}, {4, 5}), (CGPoint{0.6, 0.8}));
    EXPECT_EQ(gl->getNormalizedVectorFrom({1, 1}, {1, 1}), CGPointZero);
    // The converter flips y within a height of 320, so (10, 20) maps to (10, 300). An empty touch
    // set gives the zero point.
    GameEngineDevice::setTouchConverter([](CGPoint p) { return CGPoint{p.x, 320 - p.y}; });
    auto touch = makeRef<CCTouch>(1, CGPoint{10, 20});
    EXPECT_EQ(gl->getGLPointFromTouch(touch), (CGPoint{10, 300}));
    EXPECT_EQ(gl->getGLPointFromTouches(CCTouchSet{touch.get()}), (CGPoint{10, 300}));
    EXPECT_EQ(gl->getGLPointFromTouches(CCTouchSet{}), CGPointZero);
    EXPECT_TRUE(gl->isPointZero({0, 0}));
    EXPECT_FALSE(gl->isPointZero({0, 1}));

    const CGRect r = CGRectMake(0, 0, 10, 10);
    // The distance is measured to the nearest edge, or to the nearest corner diagonally, as in the
    // 3-4-5 case. A point on the edge or inside answers -1.
    EXPECT_EQ(gl->getDistanceFromPoint({5, 13}, r), 3);
    EXPECT_EQ(gl->getDistanceFromPoint({-2, 5}, r), 2);
    EXPECT_EQ(gl->getDistanceFromPoint({13, 14}, r), 5);  // nearest corner
    EXPECT_EQ(gl->getDistanceFromPoint({5, 10}, r), -1);
    EXPECT_EQ(gl->getDistanceFromPoint({5, 5}, r), -1);

    LogCapture log;
    gl->glDrawBorderFrom({0, 0}, {1, 1}, ccColor4B{}, 1);
    // One border call logs the not-implemented message four times.
    EXPECT_EQ(log.count("ENGINEPORT: UNIMPLEMTEND"), 4u);
}

TEST(Misc, TimeStrings) {
    GameEngineMisc* m = GameEngineMisc::Instance();
    struct Case {
        float seconds;
        const char* clock;  // convertFloatToTimeString
        const char* fixed;  // convertTimeToFixedTimeString
        const char* shortText;
    };
    // The clock form leaves out minutes below 60 and the fixed form always shows two-digit
    // minutes. The short form pads single-digit minutes with a space, as in " 1:01.50".
    const Case cases[] = {
        {0.0f, "0.00", "00:00.00", "0.00"},
        {2.25f, "2.25", "00:02.25", "2.25"},
        {5.25f, "5.25", "00:05.25", "5.25"},
        {12.5f, "12.50", "00:12.50", "12.50"},
        {59.75f, "59.75", "00:59.75", "59.75"},
        {61.5f, "1:01.50", "01:01.50", " 1:01.50"},
        {65.25f, "1:05.25", "01:05.25", " 1:05.25"},
        {125.75f, "2:05.75", "02:05.75", " 2:05.75"},
        {605.5f, "10:05.50", "10:05.50", "10:05.50"},
        {671.0f, "11:11.00", "11:11.00", "11:11.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(m->convertFloatToTimeString(c.seconds), c.clock);
        EXPECT_EQ(m->convertTimeToFixedTimeString(c.seconds), c.fixed);
        EXPECT_EQ(m->convertTimeToFixedTimeStringShort(c.seconds), c.shortText);
    }
    EXPECT_EQ(m->convertSecondsToFixedTimeString(65), "01:05.00");
    // Huge values do not overflow.
    EXPECT_FALSE(m->convertTimeToFixedTimeString(1e30f).empty());
}

TEST(Misc, BitmapFontStringsAndShortNames) {
    GameEngineMisc* m = GameEngineMisc::Instance();
    // One- and two-byte UTF-8 characters are kept. Three- and four-byte characters and the stray
    // byte each become one underscore. The result is capped at 254 bytes, counted after
    // replacement.
    EXPECT_EQ(m->makeValidBMFontString("Caf\u00e9 \u07ff"), "Caf\u00e9 \u07ff");
    EXPECT_EQ(m->makeValidBMFontString("a\u0800\u65e5b\U0001F3CD"), "a__b__");
    EXPECT_EQ(m->makeValidBMFontString(std::string("x\xff", 2)), "x_");
    EXPECT_EQ(m->makeValidBMFontString(std::string(254, 'a')), std::string(254, 'a'));
    EXPECT_EQ(m->makeValidBMFontString(std::string(300, 'a')), std::string(254, 'a'));
    EXPECT_EQ(m->makeValidBMFontString(std::string(253, 'a') + "\U0001F3CD"), std::string(253, 'a') + "_");

    // Ten points per character.
    GameEngineMisc::setTextMeasurer(
        [](const std::string& text, const std::string&, int) { return float(text.size()) * 10; });
    EXPECT_FALSE(m->getShortPlayerName(std::nullopt, "f", 12, 100, false));
    // A seven-character name comes back whole even at width 10. At width 80, "Alexander" is cut to
    // its first seven characters with no dots. The long name keeps "Christopher " plus dots,
    // exactly 150 wide.
    EXPECT_EQ(*m->getShortPlayerName(std::string("Bob1234"), "f", 12, 10, false), "Bob1234");
    EXPECT_EQ(*m->getShortPlayerName(std::string("Alexander"), "f", 12, 90, false), "Alexander");
    std::string shortened = *m->getShortPlayerName(std::string("Christopher Robinson"), "f", 12, 150, false);
    EXPECT_EQ(shortened, "Christopher ...");
    EXPECT_LE(shortened.size() * 10, 150u);
    EXPECT_EQ(*m->getShortPlayerName(std::string("Alexander"), "f", 12, 80, false), "Alexand");
    // With the last argument true, each three-byte character comes back as an underscore.
    EXPECT_EQ(*m->getShortPlayerName(std::string("\u65e5\u65e5\u65e5"), "f", 12, 100, true), "___");
}

TEST(Misc, ShortPlayerNameMeasuresWithTheNamedFont) {
    GameEngineMisc* m = GameEngineMisc::Instance();
    // With no measurer installed, the named font does the measuring.
    GameEngineMisc::setTextMeasurer(nullptr);
    Ref<CCFont> font = CCFont::fontWithName("Marker Felt", 15);
    ASSERT_TRUE(font);
    auto width = [&](const std::string& text) {
        return font->sizeWithString(text, CGSizeZero, kCCLineBreakModeClip).width;
    };
    // The result is the longest start of the name that fits, with the dots,
    // as the font measures it.
    const std::string name = "eeeeeeeeeeeeeeeeeeeeeeee";
    const std::string shortened = *m->getShortPlayerName(name, "Marker Felt", 15, 100, true);
    ASSERT_GT(shortened.size(), 3u);
    ASSERT_EQ(shortened.substr(shortened.size() - 3), "...");
    const std::string kept = shortened.substr(0, shortened.size() - 3);
    ASSERT_GE(kept.size(), 8u);
    EXPECT_LE(width(kept), 100 - width("..."));
    EXPECT_GT(width(kept + "e"), 100 - width("..."));
    // A name that fits in the font stays whole.
    ASSERT_LE(width("iiiiiiiiii"), 100);
    EXPECT_EQ(*m->getShortPlayerName(std::string("iiiiiiiiii"), "Marker Felt", 15, 100, true), "iiiiiiiiii");
}

TEST(Misc, ReminderDate) {
    // The clock is fixed so that the current time is known.
    Clock::setManual(1000.0, 1780000000.0);
    Value::Date d = GameEngineMisc::Instance()->getDateForDaysAtHourAndMinute(2, 18, 30);
    std::time_t now = 1780000000, when = std::time_t(d.unixSeconds());
    std::tm a{}, b{};
    // The reminder should fall two local days ahead, at 18:30:00.
    now += 2 * 86400;
    localtime_r(&now, &a);
    localtime_r(&when, &b);
    EXPECT_EQ(b.tm_year, a.tm_year);
    EXPECT_EQ(b.tm_yday, a.tm_yday);
    EXPECT_EQ(b.tm_hour, 18);
    EXPECT_EQ(b.tm_min, 30);
    EXPECT_EQ(b.tm_sec, 0);
}

TEST(Watch, SwitchedOffDoesNothing) {
    GameEngineWatch* w = GameEngineWatch::Instance();
    // The watch is off by default, so adding properties and receiving requests change nothing.
    // Only the update time is stored.
    EXPECT_FALSE(w->enabled());
    auto target = makeRef<GameEngineMisc>();
    w->addProperty("speed", target, "PropertyFloat");
    w->setUpdateTime(0.5f);
    w->updateProperties();
    w->bonjourRecv(Value::dictionary({{"Type", "RequestProperties"}}));
    EXPECT_EQ(w->propertyCount(), 0u);
    EXPECT_EQ(w->updateTime(), 0.5f);
    EXPECT_EQ(w->bonjour(), nullptr);
}

TEST(Helpers, DumpNodesIndentsEachLevelByThree) {
    auto root = CCNode::node();
    auto child = makeRef<CCLayer>();
    auto grandchild = CCNode::node();
    root->addChild(child);
    child->addChild(grandchild);
    LogCapture log;
    // Each node prints one line: the starting indent plus three spaces per level, then the low 32
    // bits of its address as eight hex digits, then its class name.
    GameEngineDebug::dumpNodes(root, 2);
    auto line = [](int indent, CCNode* n) {
        char address[16];
        snprintf(address, sizeof address, "%08X", unsigned(uintptr_t(n) & 0xFFFFFFFFu));
        return std::string(size_t(indent), ' ') + address + " " + n->className();
    };
    const std::vector<std::string> expected{line(2, root), line(5, child), line(8, grandchild)};
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    // The line only has to contain the expected text, so a prefix added by the logger is allowed.
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
}

}  // namespace
