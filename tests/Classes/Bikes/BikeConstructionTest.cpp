/*
 * Checks that a bike built from the fixture's model wires up its frame, wheels, head, motor joints
 * and six rider bodies, and that table options for spring stiffness, weight, ropes, leg sensor and
 * rocket change what is built. It also checks that a model missing a part, a missing file or an
 * unreadable file builds nothing and leaves the world empty. Further tests cover reset back to
 * placing and the calls a demo uses to place, launch and drive the bike. Tests come from the
 * BikeTest fixture: makeBike builds from a BikeInfo, standingBike gives a bike already in its
 * Ready state, and tick advances the bike held in bikeRef.
 */
#include <gtest/gtest.h>

#include "BikeTestSupport.h"
#include "Log.h"

using namespace bikefixture;

TEST_F(BikeTest, BuildsFromTheModelWithItsPartsTypesAndRider) {
    Ref<Bike> bike = makeBike(info);
    ASSERT_TRUE(bike);
    // The frame and head accessors must return the same objects that getPhysicObject finds under
    // those model names.
    EXPECT_EQ(bike->poBikeFrame(), bike->getPhysicObject("bodyFrame"));
    EXPECT_EQ(bike->poWheelRear()->physicType(), 1);
    EXPECT_EQ(bike->poWheelFront()->physicType(), 2);
    EXPECT_EQ(bike->poBikeFrame()->physicType(), 5);
    EXPECT_EQ(bike->poHead(), bike->getPhysicObject("bdHead"));
    EXPECT_EQ(bike->wheelRear(), bike->poWheelRear()->body());
    // motorJoint(1) is the rear wheel joint and motorJoint(0) the front one, as the name lookups
    // below confirm.
    ASSERT_NE(bike->motorJoint(1), nullptr);
    EXPECT_EQ(bike->motorJoint(1), bike->getJoint("jtWheelRear"));
    EXPECT_EQ(bike->motorJoint(0), bike->getJoint("jtWheelFront"));

    // bikerBodies must hold the six rider bodies in exactly this order; the crash test in this
    // document reads entries by index.
    const char* rider[] = {"bdTorso", "bdHead", "bdUpperArm", "bdLowerArm", "bdUpperLeg", "bdLowerLeg"};
    ASSERT_EQ(bike->bikerBodies().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        GameEnginePhysicObject* po = bike->bikerBodies()[i];
        EXPECT_EQ(po, bike->getPhysicObject(rider[i])) << rider[i];
        EXPECT_EQ(po->physicType(), 4);
        // Each rider body names the bike as its delegate and asks for the extended collision call,
        // which is how rider contacts reach the bike.
        EXPECT_EQ(po->delegate(), bike.get());
        EXPECT_TRUE(po->callExtendedCollisionSelector());
        for (b2Fixture* f = po->body()->GetFixtureList(); f; f = f->GetNext()) {
            // Every fixture of every rider body carries user data 1000 and restitution 0.5.
            EXPECT_EQ(f->GetUserData().pointer, 1000u);
            EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
        }
    }
    // There are thirteen air infos, more than the six rider bodies; after a crash the contacts
    // test expects ten of them active.
    EXPECT_EQ(bike->componentAirInfos().size(), 13u);
    // Ropes go by default; the lower leg stays solid.
    EXPECT_EQ(bike->getJoint("jtRopeFront"), nullptr);
    EXPECT_EQ(bike->getJoint("jtRopeRear"), nullptr);
    EXPECT_FALSE(bike->getPhysicObject("bdLowerLeg")->hasSensorFixtures());
    // A plain bike's camera floor is 0.15; the rocket test expects 0.25.
    EXPECT_FLOAT_EQ(bike->minimumCameraScale(), 0.15f);
    EXPECT_FLOAT_EQ(bike->demoAccelerationPower(), 0.8f);
}

TEST_F(BikeTest, TableOptionsScaleSpringsAndWeightAndKeepRopesAndSensors) {
    // Unchanged at 100 percent.
    Ref<Bike> plain = makeBike(info);
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->originalSpringFreqRear(), 6);
    EXPECT_FLOAT_EQ(plain->originalSpringDampingRear(), 0.7f);
    EXPECT_FLOAT_EQ(plain->originalSpringFreqFront(), 6);
    const float plainMass = plain->poBikeFrame()->body()->GetMass();
    // Releasing the first bike before building the second leaves only one bike's bodies in the
    // world.
    plain = nullptr;

    // 50 percent stiffness halves both spring values, so 6 Hz becomes 3 and damping 0.7 becomes
    // 0.35; 200 percent weight doubles the frame's mass.
    info->setSpringStiffnessPercent(50);
    info->setWeightPercent(200);
    info->setRemoveWheelRopeJoints(false);
    info->setMakeLowerLegSensor(true);
    Ref<Bike> bike = makeBike(info);
    ASSERT_TRUE(bike);
    EXPECT_FLOAT_EQ(bike->originalSpringFreqRear(), 3);
    EXPECT_FLOAT_EQ(bike->originalSpringDampingRear(), 0.35f);
    EXPECT_FLOAT_EQ(bike->originalSpringFreqFront(), 3);
    EXPECT_FLOAT_EQ(bike->originalSpringDampingFront(), 0.35f);
    // The joints themselves keep the model's spring until the bike flies.
    EXPECT_FLOAT_EQ(bike->getModelJoint("jtWheelRear")->frequencyHz(), 6);
    EXPECT_NEAR(bike->poBikeFrame()->body()->GetMass(), 2 * plainMass, 1e-4);
    EXPECT_NE(bike->getJoint("jtRopeFront"), nullptr);
    EXPECT_NE(bike->getJoint("jtRopeRear"), nullptr);
    GameEnginePhysicObject* leg = bike->getPhysicObject("bdLowerLeg");
    EXPECT_TRUE(leg->hasSensorFixtures());
    EXPECT_TRUE(leg->userData4());
}

TEST_F(BikeTest, RocketBikeWithoutParticleFilesStillBuildsAndLogsOnce) {
    info->setIsRocket(true);
    // Created before makeBike so that the build's log lines are captured.
    LogCapture log;
    Ref<Bike> bike = makeBike(info);
    ASSERT_TRUE(bike);
    EXPECT_FLOAT_EQ(bike->minimumCameraScale(), 0.25f);
    EXPECT_NEAR(bike->rocketAngleFromBikeR(), 2.9670596f, 1e-6);
    int lines = 0;
    // Missing particle files must be reported on exactly one log line and must not stop the build.
    for (const std::string& line : log.lines()) lines += line.find("particleRocket") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(BikeTest, AModelLackingARequiredPartBuildsNoBikeAndNamesModelAndPart) {
    const char* required[] = {"bodyFrame", "bodyRearWheel", "bodyFrontWheel", "bdTorso",     "bdHead",
                              "bdUpperArm", "bdLowerArm",   "bdUpperLeg",     "bdLowerLeg",  "bdHelper",
                              "jtWheelRear", "jtWheelFront", "jtKnee",        "jtShoulder",  "jtElbow",
                              "jtHeadWeld"};
    for (const char* part : required) {
        SCOPED_TRACE(part);
        // Each pass writes a model lacking one part under the same name and builds a fresh info
        // for it.
        writeModel("broken", bikeModelWithout(part));
        Ref<BikeInfo> broken = dirtBikeInfo("broken");
        LogCapture log;
        EXPECT_FALSE(makeBike(broken));
        bool named = false;
        // Some single log line must quote both the model name and the missing part.
        for (const std::string& line : log.lines())
            named |= line.find("'broken'") != std::string::npos && line.find(std::string("'") + part + "'") != std::string::npos;
        EXPECT_TRUE(named);
        // Nothing of the refused bike stays in the world.
        EXPECT_EQ(world->world()->GetBodyCount(), 0);
        EXPECT_EQ(world->world()->GetJointCount(), 0);
    }
}

TEST_F(BikeTest, AMissingOrDamagedModelFileBuildsNoBike) {
    LogCapture log;
    EXPECT_FALSE(makeBike(dirtBikeInfo("noSuchModel")));
    ASSERT_FALSE(log.lines().empty());
    // The first logged line must already name the model that could not be found.
    EXPECT_NE(log.lines().front().find("noSuchModel"), std::string::npos);

    writeText(bundle.file("garbage.model"), "not a model at all");
    EXPECT_FALSE(makeBike(dirtBikeInfo("garbage")));
    // A model whose body list is empty is refused, just like text that is not a model.
    writeModel("empty", Value::dictionary({{"body", Value::array()}}));
    EXPECT_FALSE(makeBike(dirtBikeInfo("empty")));
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
}

TEST_F(BikeTest, ResetReturnsToPlacingWithNoGroundSeen) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setControlState(Bike::kControlAccelerate);
    ticks(30);
    // Forcing the crash makes the next tick crash the bike; it is switched off again before reset.
    GameHelper::Instance()->setForceBikeCrash(true);
    tick();
    ASSERT_TRUE(bike->isCrashed());
    GameHelper::Instance()->setForceBikeCrash(false);
    bike->reset();
    EXPECT_EQ(bike->state(), Bike::kStatePlacing);
    EXPECT_FALSE(bike->isCrashed());
    EXPECT_FALSE(bike->crashNextTick());
    // Reset must restore these fields to exactly these values rather than keep what the crash
    // left.
    EXPECT_FLOAT_EQ(bike->undergroundAngleD(), -10000);
    EXPECT_FLOAT_EQ(bike->gainAirBeforePause(), -1);
    EXPECT_EQ(bike->reportedBackwardFlips(), 0);
}

TEST_F(BikeTest, DemoCallsPlaceLaunchAndRunTheBike) {
    makeGround();
    Ref<Bike> bike = makeBike(info);
    ASSERT_TRUE(bike);
    bikeRef = bike;
    bike->reset();
    bike->setPosition(CGPoint{0, 40});
    bike->setRotation(10);
    // setRotation takes degrees, as getAngleD reads back 10.
    EXPECT_NEAR(bike->poBikeFrame()->getAngleD(), 10, 1e-3);
    bike->setDemoType(1);
    bike->setDemoAccelerationPower(0.5f);
    bike->setState(Bike::kStateRiding);
    bike->setControlState(Bike::kControlAccelerate);
    bike->applyLinearVelocity(CGPoint{20, 5});
    bike->applyAngularVelocity(1.5f);
    // applyLinearVelocity sets the frame's velocity directly, so getSpeedX reads exactly 20 at
    // once.
    EXPECT_FLOAT_EQ(bike->getSpeedX(), 20);
    EXPECT_FLOAT_EQ(bike->poBikeFrame()->getAngularVelocity(), 1.5f);
    ticks(60);
    EXPECT_FALSE(bike->isCrashed());
    // Sixty ticks of throttle from x = 0 must carry the bike past x = 40 without a crash.
    EXPECT_GT(bike->getPosition().x, 40);
}
