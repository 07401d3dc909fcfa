// The bike throws drive and brake dirt from its rear wheel after each step
// while it rolls on terrain at speed 15 or more; a level vehicle's frame
// carries it like ground but throws nothing.
#include <gtest/gtest.h>

#include "../Bikes/BikeTestSupport.h"
#include "DirtParticleManager.h"

namespace {

class BikeDirtTest : public BikeTest {
protected:
    // Rides until the speed reaches 15 or 5 s pass.
    void rideToSpeed(Bike* bike) {
        bike->setControlState(Bike::kControlAccelerate);
        for (int i = 0; i < 300 && bike->absoluteSpeed() < 20; ++i) tick();
        ASSERT_GE(bike->absoluteSpeed(), 20) << "the bike rides";
        ASSERT_FALSE(bike->isCrashed());
    }
};

TEST_F(BikeDirtTest, DriveAndBrakeDirtOnTerrainOnly) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    DirtParticleManager* dirt = DirtParticleManager::Instance();
    dirt->reset();
    rideToSpeed(bike);
    EXPECT_EQ(bike->lastRearWheelContactPhysicType(), Bike::kTypeTerrain);
    EXPECT_GT(dirt->activeCount(), 0) << "drive dirt";
    EXPECT_EQ(dirt->nextPhysicType(), Bike::kTypeTerrain);
    // Drive dirt follows the camera; brake dirt does not, two per tick.
    bool followsCamera = false;
    for (const auto& p : dirt->particles())
        if (p->isActive()) followsCamera |= p->mixPosWithCam();
    EXPECT_TRUE(followsCamera);
    dirt->reset();
    bike->setControlState(Bike::kControlBrake);
    tick();
    EXPECT_EQ(dirt->activeCount(), 2);
    for (const auto& p : dirt->particles())
        if (p->isActive()) {
            EXPECT_FALSE(p->mixPosWithCam());
            EXPECT_EQ(p->gravity().y, -60);
        }
}

TEST_F(BikeDirtTest, AVehicleFrameThrowsNoDirt) {
    // The whole ground is a vehicle's frame.
    groundRef = GameEnginePhysicObject::objectWithDelegate(nullptr);
    groundRef->createBoxBody(world, CGPoint{0, -8}, 800, 8, 0, 0.9f, 0, true, false);
    groundRef->setPhysicType(28);
    bikeRef = makeBike(info.get());
    ASSERT_TRUE(bikeRef);
    Bike* bike = bikeRef.get();
    bike->setPosition(CGPoint{0, 2});
    bike->reset();
    for (int i = 0; i < 120 && bike->state() != Bike::kStateReady; ++i) tick();
    ASSERT_EQ(bike->state(), Bike::kStateReady);
    DirtParticleManager* dirt = DirtParticleManager::Instance();
    rideToSpeed(bike);
    dirt->reset();
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(bike->lastRearWheelContactPhysicType(), 28) << "the frame counts as ground";
    EXPECT_EQ(dirt->activeCount(), 0);
}

}  // namespace
