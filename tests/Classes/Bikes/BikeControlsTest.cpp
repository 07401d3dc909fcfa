/*
 * Tests how control input drives the bike: the start states and release on the first throttle, and
 * the wheel motor torque, speed and damping chosen for each control state. It also covers leaning
 * by button and by accelerometer tilt, spring softening in long jumps, ground braking, and a full
 * throttle-then-brake ride. Most tests call one update step of the bike directly on a standing
 * bike, after setting the state that step reads. These steps are updateToControls, updateMotion,
 * updateRotation, checkSoftenSprings and checkGroundBreak, so each result can be checked apart
 * from a full tick.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BikeTestSupport.h"
#include "GameEngineAccelerometer.h"

using namespace bikefixture;

namespace {
// motorJoint returns a base joint; the cast reads the wheel motor's settings. Index 1 is the rear
// wheel and 0 the front.
b2WheelJoint* wheelJoint(Bike* bike, int which) { return static_cast<b2WheelJoint*>(bike->motorJoint(which)); }
}  // namespace

TEST_F(BikeTest, StartStatesSettleHoldAndReleaseOnTheFirstThrottle) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    ASSERT_EQ(bike->state(), Bike::kStateReady);
    EXPECT_TRUE(bike->rearWheelFoundStartPosition());
    EXPECT_TRUE(bike->frontWheelFoundStartPosition());
    const CGPoint before = bike->getPosition();
    bike->setControlState(Bike::kControlIdle);
    // Thirty idle ticks must keep the bike in Ready and within half a point of where it stood.
    ticks(30);
    EXPECT_EQ(bike->state(), Bike::kStateReady);
    EXPECT_NEAR(bike->getPosition().x, before.x, 0.5);
    bike->setControlState(Bike::kControlAccelerate);
    tick();
    EXPECT_EQ(bike->state(), Bike::kStateRiding);
    // Once released, the frame's linear damping is 0.
    EXPECT_FLOAT_EQ(bike->poBikeFrame()->body()->GetLinearDamping(), 0);
}

TEST_F(BikeTest, MotorTorquesFollowTheControlState) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setState(Bike::kStateRiding);
    bike->setWheelStateRear(1);
    bike->setWheelStateFront(1);
    bike->setUndergroundAngleD(0);
    struct Case {
        int control;
        float speed;
        int dynamicGround;
        float rearTorque, rearSpeed, frontTorque;
        float rearDamping, frontDamping;  // -1: not checked
    };
    // bs scales the braking rows; the rear motor speed is -110 while accelerating and 0 otherwise.
    const float bs = info->brakeStrength();
    // Columns are control (1 idle, 2 accelerate, 3 brake), absolute speed and whether the rear
    // wheel touches a moving body. Then come the expected rear max torque and motor speed, front
    // max torque and the wheel dampings. Accelerating gives 1350 at rest, 675 at 65 and nothing at
    // 80 and above.
    const Case cases[] = {
        // Full torque from rest, none from speedWithNoTorque on.
        {2, 0, 0, 1350, -110, -1, -1, -1},
        {2, 65, 0, 675, -110, -1, -1, -1},
        {2, 80, 0, 0, -110, -1, -1, -1},
        {2, 120, 0, 0, -110, -1, -1, -1},
        // Idling holds gently.
        {1, 10, 0, 15, 0, 2.5f, -1, -1},
        // Braking on flat static ground at rest: L = 100 x 1 x 3 x brakeStrength.
        {3, 0, 0, 100000, 0, 250, 195 * bs, 30 * bs},
        {3, 20, 0, 50000, 0, 25, -1, -1},
        // On a moving body the motors brake and the wheels are not damped.
        {3, 0, 1, bs * 50000, 0, 500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " speed " << c.speed);
        // Dampings are reset and a control change is faked each pass, with prev unlike the current
        // control, so updateToControls applies each case afresh.
        bike->resetWheelDamping();
        bike->setControlState(c.control);
        bike->setPrevControlState(c.control == 1 ? 2 : 1);
        bike->setChangedControlState(true);
        bike->setAbsoluteSpeed(c.speed);
        bike->setRearWheelContactType(c.dynamicGround);
        bike->updateToControls();
        EXPECT_NEAR(wheelJoint(bike, 1)->GetMaxMotorTorque(), c.rearTorque, 1e-2);
        EXPECT_FLOAT_EQ(wheelJoint(bike, 1)->GetMotorSpeed(), c.rearSpeed);
        EXPECT_TRUE(wheelJoint(bike, 1)->IsMotorEnabled());
        if (c.frontTorque >= 0) {
            EXPECT_NEAR(wheelJoint(bike, 0)->GetMaxMotorTorque(), c.frontTorque, 1e-3);
        }
        if (c.rearDamping >= 0) {
            EXPECT_NEAR(bike->wheelRear()->GetLinearDamping(), c.rearDamping, 1e-3);
        }
        if (c.frontDamping >= 0) {
            EXPECT_NEAR(bike->wheelFront()->GetLinearDamping(), c.frontDamping, 1e-3);
        }
    }
    // The accelerate rows must have set this flag.
    EXPECT_TRUE(bike->hasAcceleratedOnce());
}

TEST_F(BikeTest, LeaningSetsTheFrameRotation) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setState(Bike::kStateRiding);
    bike->setControlState(Bike::kControlIdle);
    bike->poBikeFrame()->setAngularVelocity(3);
    // No lean: the rotation stops, also in the air.
    bike->setWheelStateRear(2);
    bike->setWheelStateFront(2);
    bike->updateMotion();
    bike->updateRotation();
    EXPECT_FLOAT_EQ(bike->poBikeFrame()->getAngularVelocity(), 0);

    bike->setLeanBackDown(true);
    bike->updateRotation();
    // Leaning back while a wheel is in the air (state 2) spins the frame at 2.8875; leaning
    // forward with one wheel still in the air gives -2.8875.
    EXPECT_NEAR(bike->poBikeFrame()->getAngularVelocity(), 2.8875f, 1e-5);
    bike->setLeanBackDown(false);
    bike->setLeanForeDown(true);
    bike->setWheelStateRear(1);  // one wheel down still leans
    bike->updateRotation();
    EXPECT_NEAR(bike->poBikeFrame()->getAngularVelocity(), -2.8875f, 1e-5);
    // Leaning forward with both wheels down leaves the physics alone.
    bike->setWheelStateFront(1);
    bike->poBikeFrame()->setAngularVelocity(0.5f);
    bike->updateRotation();
    EXPECT_FLOAT_EQ(bike->poBikeFrame()->getAngularVelocity(), 0.5f);
}

TEST_F(BikeTest, TiltLeansThroughTheDeadZoneAndTheAgilityClamp) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setState(Bike::kStateRiding);
    bike->setUseAccel(true);
    GameEngineAccelerometer* accel = GameEngineAccelerometer::Instance();
    // Feeds one accelerometer sample with the given y tilt.
    auto tilt = [&](float y) {
        CCAcceleration a;
        a.x = 0;
        a.y = y;
        accel->accelerometer(nullptr, a);
    };
    struct Case {
        float agility, tilt, settled;
    };
    // The settled lean is 0 inside the dead zone, partial in the soft zone and clamped at 0.55
    // times agility, in both directions.
    const Case cases[] = {
        {1, 0.03f, 0},         // inside the dead zone
        {1, 0.06f, 0.04f},     // half way through the soft zone
        {1, 2.0f, 0.55f},      // clamped
        {2, 2.0f, 1.1f},       // more agile, more lean
        {2, -2.0f, -1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "agility " << c.agility << " tilt " << c.tilt);
        info->setAgility(c.agility);
        bike->setAccelY(0);
        tilt(c.tilt);
        ASSERT_FLOAT_EQ(accel->getDataY(), c.tilt);
        // Sixty motion updates let accelY settle before it is read.
        for (int i = 0; i < 60; ++i) bike->updateMotion();
        EXPECT_NEAR(bike->accelY(), c.settled, 1e-4);
        bike->setWheelStateRear(2);
        bike->updateRotation();
        // With a wheel in the air, the frame turns at 7.5 times the settled lean.
        EXPECT_NEAR(bike->poBikeFrame()->getAngularVelocity(), c.settled * 7.5f, 1e-3);
    }
    tilt(0);
}

TEST_F(BikeTest, SpringsSoftenInLongJumpsButNeverBelowZero) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    GameEnginePhysicModelJoint* rear = bike->getModelJoint("jtWheelRear");
    GameEnginePhysicModelJoint* front = bike->getModelJoint("jtWheelFront");
    struct Case {
        float airTime, factor;
    };
    // The expected factor falls from 1 at 0.1 s of air time through 0.75 at 2.05 s and 0.5 at 4 s
    // to 0 at 7.9 s, and stays 0 beyond.
    for (const Case c : {Case{0.1f, 1}, Case{2.05f, 0.75f}, Case{4, 0.5f}, Case{7.9f, 0}, Case{9, 0}, Case{30, 0}}) {
        SCOPED_TRACE(c.airTime);
        // The small extra puts each time just past its listed value, so a boundary case falls on
        // the intended side.
        bike->setAirTime(c.airTime + 1e-4f);
        bike->checkSoftenSprings();
        EXPECT_NEAR(rear->frequencyHz(), 6 * c.factor, 2e-3);
        EXPECT_NEAR(rear->dampingRatio(), 0.7f * c.factor, 2e-3);
        EXPECT_GE(front->frequencyHz(), 0);
        EXPECT_GE(front->dampingRatio(), 0);
    }
    // On landing they recover by 7.5 percent of the model's value per tick.
    bike->setAirTime(0);
    bike->checkSoftenSprings();
    // From 0, each tick after landing adds 7.5 percent of 6 Hz, that is 0.45. Fourteen more ticks
    // would pass 6, yet after twenty it reads exactly 6, so recovery stops at the model's value.
    EXPECT_NEAR(rear->frequencyHz(), 0.45f, 1e-4);
    for (int i = 0; i < 20; ++i) bike->checkSoftenSprings();
    EXPECT_FLOAT_EQ(rear->frequencyHz(), 6);
    EXPECT_FLOAT_EQ(front->dampingRatio(), 0.7f);
}

TEST_F(BikeTest, GroundBrakeSlowsAnIdlingBikeOnlyWithItsMethod) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setState(Bike::kStateRiding);
    bike->setControlState(Bike::kControlIdle);
    bike->setUndergroundAngleD(0);
    bike->setAirTime(0);
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        info->setGroundBrakeMethode(method);
        // Each pass starts again from 40, so a single call is measured: method 0 leaves 40, and
        // methods 1 and 2 scale it by 0.9995 to 39.98.
        bike->poBikeFrame()->setLinearVelocity(CGPoint{40, 0});
        bike->setAbsoluteSpeed(40);
        bike->setPrevAbsoluteSpeed(40);
        bike->checkGroundBreak();
        EXPECT_NEAR(bike->poBikeFrame()->getVelocity().x, method == 0 ? 40 : 40 * 0.9995f, 1e-4);
    }
}

TEST_F(BikeTest, ThrottleRidesAndBrakeStopsOnFlatGround) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setControlState(Bike::kControlAccelerate);
    float top = 0;
    int t = 0;
    // Throttle for at most 300 ticks, stopping once half of speedWithNoTorque is reached.
    for (; t < 300 && top < info->speedWithNoTorque() * 0.5f; ++t) {
        tick();
        top = std::max(top, bike->getSpeed());
    }
    EXPECT_GE(top, info->speedWithNoTorque() * 0.5f) << "after " << t << " ticks";
    EXPECT_FALSE(bike->isCrashed());
    bike->setControlState(Bike::kControlBrake);
    int stop = 0;
    // Braking must bring the speed under 1 within 300 ticks.
    for (; stop < 300 && bike->getSpeed() >= 1; ++stop) tick();
    EXPECT_LT(bike->getSpeed(), 1) << "after " << stop << " ticks";
    EXPECT_FALSE(bike->isCrashed());
    // On flat ground the underground angle reads 0 and the bike counts as driving on the
    // landscape.
    EXPECT_NEAR(bike->undergroundAngleD(), 0, 1e-3);
    EXPECT_TRUE(bike->drivingOnLandscape());
}
