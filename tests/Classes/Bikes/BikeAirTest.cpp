/*
 * Tests how Bike records air time, flips and wheelies, and how it tracks loose rider bodies after
 * a crash. The fixture places a riding bike high above ground and sets wheel contact states by
 * hand instead of leaving them to physics. Results are read from the record counters in
 * GameEngineStorage, and looping tests reset that storage before each case.
 */
#include <gtest/gtest.h>

#include <map>

#include "BikeTestSupport.h"

using namespace bikefixture;

namespace {
// Reads a stored counter, with 0 when the key is absent.
int32_t counter(const char* key) { return GameEngineStorage::Instance()->getIntValueForKey(key, 0); }

// All seven record counters; every check compares the whole set, so a record under the wrong key
// fails as well.
const char* kCounters[] = {"FrontFlip360", "FrontFlip720", "BackFlip360", "BackFlip720",
                           "Wheelie50",    "Wheelie100",   "Wheelie200"};
}  // namespace

class BikeAirTest : public BikeTest {
protected:
    // A riding bike high in the air, its wheel queries answered by hand.
    Bike* flyingBike() {
        // Returns null when makeBike fails, and callers assert on the result. reset() runs before
        // the position and state are set so that it does not undo them.
        bikeRef = makeBike(info);
        if (!bikeRef) return nullptr;
        bikeRef->reset();
        bikeRef->setPosition(CGPoint{0, 4000});
        bikeRef->setState(Bike::kStateRiding);
        return bikeRef;
    }
    void wheels(Bike* bike, bool rearDown, bool frontDown) {
        // In this helper, 1 marks a wheel touching the ground and 2 marks a wheel in the air.
        bike->setWheelStateRear(rearDown ? 1 : 2);
        bike->setWheelStateFront(frontDown ? 1 : 2);
    }
    // Flies for the given time, turning the frame by the given degrees, and lands.
    void jump(Bike* bike, float seconds, float degrees, bool crashBeforeLanding = false) {
        // One tick with both wheels down comes first, so the following tick sees the change from
        // ground to air as a take-off.
        wheels(bike, true, true);
        bike->updateAirTime(1.0 / 60);
        wheels(bike, false, false);
        const float start = bike->poBikeFrame()->getAngleD();
        bike->updateAirTime(1.0 / 60);  // take-off
        // Two seconds give 120 steps, each turning the frame by degrees / 120, so the last step
        // reaches exactly start + degrees.
        const int n = static_cast<int>(seconds * 60);
        for (int i = 1; i <= n; ++i) {
            bike->poBikeFrame()->setRot(start + degrees * i / n);
            bike->updateAirTime(1.0 / 60);
        }
        // The crash flag is set after the flight but before the landing tick that would record the
        // flips.
        if (crashBeforeLanding) bike->setIsCrashed(true);
        wheels(bike, true, true);
        bike->updateAirTime(1.0 / 60);
    }
    std::map<std::string, int32_t> counters() const {
        std::map<std::string, int32_t> m;
        for (const char* k : kCounters) m[k] = counter(k);
        return m;
    }
};

TEST_F(BikeAirTest, FlipsCountOnceTheyPass225DegreesAndOnlyUpToTwo) {
    struct Case {
        float degrees;
        const char* counted;  // null: nothing
    };
    // Positive angles are back flips and negative ones front flips. A flip counts once its turn
    // passes 225 degrees, so 230 counts one, 200 counts none, 590 (360 + 230) counts two and 580
    // (360 + 220) counts one. Three or more flips, as at 1000 or −1100, record nothing.
    const Case cases[] = {
        {230, "BackFlip360"}, {200, nullptr},       {590, "BackFlip720"},  {580, "BackFlip360"},
        {1000, nullptr},      {-230, "FrontFlip360"}, {-600, "FrontFlip720"}, {-1100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        GameEngineStorage::reset();
        Bike* bike = flyingBike();
        ASSERT_TRUE(bike);
        jump(bike, 2, c.degrees);
        for (const auto& [key, value] : counters())
            EXPECT_EQ(value, c.counted && key == c.counted ? 1 : 0) << key;
        EXPECT_EQ(bike->reportedBackwardFlips(), 0);
        EXPECT_EQ(bike->reportedForwardFlips(), 0);
        EXPECT_FLOAT_EQ(bike->airTime(), 0);
        // Air time is zero after landing, and the previous flight lasted the take-off tick plus
        // 120 steps, 121 / 60 ≈ 2.017 s, within 0.05 of 2.
        EXPECT_NEAR(bike->prevAirTime(), 2, 0.05);
    }
}

TEST_F(BikeAirTest, ACrashBeforeLandingOrADemoBikeCountsNoFlip) {
    Bike* bike = flyingBike();
    ASSERT_TRUE(bike);
    jump(bike, 2, 250, true);
    EXPECT_EQ(counter("BackFlip360"), 0);

    bike = flyingBike();
    // The demo bike is made fresh, so the crash flag from the first jump does not carry over.
    bike->setDemoType(1);
    jump(bike, 2, 250);
    EXPECT_EQ(counter("BackFlip360"), 0);
}

TEST_F(BikeAirTest, WheeliesCountByDistanceAndSurviveShortHops) {
    struct Case {
        float meters;
        int w50, w100, w200;
    };
    // Each case's distance is reached in 200 steps at 26 units per metre. The thresholds are 50,
    // 100 and 200 m: 40 m records nothing, 60 m records the 50 m counter, and 240 m records all
    // three.
    for (const Case c : {Case{0.9f, 0, 0, 0}, Case{40, 0, 0, 0}, Case{60, 1, 0, 0}, Case{120, 1, 1, 0},
                         Case{240, 1, 1, 1}}) {
        SCOPED_TRACE(c.meters);
        GameEngineStorage::reset();
        Bike* bike = flyingBike();
        ASSERT_TRUE(bike);
        GameEnginePhysicObject* rear = bike->poWheelRear();
        const CGPoint start = rear->getPos();
        wheels(bike, true, false);
        bike->updateWheelieState();  // starts
        const int steps = 200;
        for (int i = 1; i <= steps; ++i) {
            rear->setPos(CGPoint{start.x + c.meters * 26 * i / steps, start.y});
            // Air time is held at zero so that every step's distance counts toward the wheelie.
            bike->setAirTime(0);
            bike->updateWheelieState();
        }
        EXPECT_TRUE(bike->isDoingWheelie());
        EXPECT_NEAR(bike->wheelieDistance(), c.meters, 0.01);
        // Putting the front wheel down ends the wheelie, clears its distance and stores the
        // counters it reached.
        wheels(bike, true, true);
        bike->updateWheelieState();
        EXPECT_FALSE(bike->isDoingWheelie());
        EXPECT_FLOAT_EQ(bike->wheelieDistance(), 0);
        EXPECT_EQ(counter("Wheelie50"), c.w50);
        EXPECT_EQ(counter("Wheelie100"), c.w100);
        EXPECT_EQ(counter("Wheelie200"), c.w200);
    }

    // A hop of both wheels shorter than 0.3 s keeps the wheelie, but the
    // distance covered from 0.1 s of air on is not counted.
    Bike* bike = flyingBike();
    GameEnginePhysicObject* rear = bike->poWheelRear();
    const CGPoint start = rear->getPos();
    wheels(bike, true, false);
    bike->updateWheelieState();
    wheels(bike, false, false);
    bike->setAirTime(0.05f);
    // At 0.05 s of air, the 26 units moved still count as 1 m. At 0.2 s the next 26 units are not
    // added, and at 0.31 s the hop has lasted too long and the wheelie ends.
    rear->setPos(CGPoint{start.x + 26, start.y});
    bike->updateWheelieState();
    EXPECT_TRUE(bike->isDoingWheelie());
    EXPECT_NEAR(bike->wheelieDistance(), 1, 1e-3);
    bike->setAirTime(0.2f);
    rear->setPos(CGPoint{start.x + 52, start.y});
    bike->updateWheelieState();
    EXPECT_TRUE(bike->isDoingWheelie());
    EXPECT_NEAR(bike->wheelieDistance(), 1, 1e-3);
    bike->setAirTime(0.31f);
    bike->updateWheelieState();
    EXPECT_FALSE(bike->isDoingWheelie());
}

TEST_F(BikeAirTest, DemoBikesKeepNoWheelieRecords) {
    Bike* bike = flyingBike();
    ASSERT_TRUE(bike);
    // With demo type 2, reported wheelie metres and flip counts store no record.
    bike->setDemoType(2);
    bike->performedWheelieMeters(300);
    bike->performedFlipCount(-1);
    for (const auto& [key, value] : counters()) EXPECT_EQ(value, 0) << key;
}

TEST_F(BikeAirTest, AirRecordsFollowLooseRiderBodies) {
    Bike* bike = flyingBike();
    ASSERT_TRUE(bike);
    bike->crash();
    ASSERT_TRUE(bike->isCrashed());
    // After the crash, entry 1 of the air infos is the active head and entry 10 is inactive.
    ComponentAirInfo* head = bike->componentAirInfos()[1];
    ASSERT_TRUE(head->isActive());
    EXPECT_TRUE(head->isHead());
    EXPECT_FALSE(bike->componentAirInfos()[10]->isActive());
    // Thirty ticks of 1/60 s give the 0.5 s of air time checked below, while the world steps the
    // loose bodies so the head gains speed.
    for (int i = 0; i < 30; ++i) {
        bike->tickAirInfos(1.0 / 60);
        world->tick(GameEnginePhysicWorld::kFixedStep);
    }
    EXPECT_NEAR(head->airTime(), 0.5f, 1e-3);
    EXPECT_NEAR(head->airTimeBeforeImpact(), 0.5f, 1e-3);
    // The speed before impact follows the head body's actual speed within 1.5 and exceeds 5 after
    // half a second of falling; the reset below zeroes it along with the time.
    EXPECT_NEAR(head->airSpeedBeforeImpact(), bike->poHead()->getSpeed(), 1.5f);
    EXPECT_GT(head->airSpeedBeforeImpact(), 5);
    head->resetBeforeImpactData();
    EXPECT_FLOAT_EQ(head->airSpeedBeforeImpact(), 0);
    EXPECT_FLOAT_EQ(head->airTimeBeforeImpact(), 0);
    // The crash camera follows the head and zooms by the shortest flight.
    EXPECT_GT(bike->getCameraScale(), 0);
}
