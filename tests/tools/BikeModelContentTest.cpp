// The thirteen bike models of the bundle: the parts the bike takes over by
// name are there and shaped as it needs them, and each model rides on flat
// ground with its own bike-table engine, brakes and lands on its springs.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "FileIO.h"
#include "GameEngineDataFile.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicWorld.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// The bike-table values a model must be able to carry (first bike using it).
struct ModelCase {
    const char* model;
    // The engine, brake and spring numbers the bike table gives this model; Ride::tick uses the
    // speeds and forces, and the Ride constructor uses springPercent.
    float maxTorque, motorSpeed, reduction, noTorque, startForce, startMax, brakeStrength, springPercent;
    // Whether the model file carries the two rope joints.
    bool ropes;
};

// One row per model; the parameterised tests run once per row and are named after the model.
const ModelCase kModels[] = {
    {"mcDirt", 1350, 110, 50, 80, 4000, 50, 0.5f, 80, false},
    {"mcExperior", 1425, 112.5f, 51.5f, 82.5f, 4500, 50, 0.525f, 80, false},
    {"mcTheFlash", 5000, 108.5f, 45.5f, 75.5f, 6750, 50, 0.515f, 75, false},
    {"mcGarry", 1500, 111, 45.5f, 75.5f, 2750, 50, 0.515f, 90, false},
    {"mcWhiteFox", 1450, 112, 55, 87.5f, 4250, 45, 0.925f, 75, false},
    {"mcRally", 1350, 110, 50, 80, 4300, 50, 0.5f, 80, false},
    {"mcQuad", 1350, 110, 50, 80, 5925, 45, 0.6f, 70, true},
    {"mcSkull", 1350, 110, 50, 80, 5100, 100, 0.675f, 80, false},
    {"mcFuture", 1750, 300, 60, 95, 5000, 55, 0.525f, 67, false},
    {"mcTank", 1350, 105, 50, 77, 1725, 52.5f, 0.515f, 70, false},
    {"mcSuper", 3000, 152.5f, 80, 100, 8900, 75, 0.425f, 70, false},
    {"mcRocket", 1335, 108, 50, 80, 3900, 50, 0.5f, 80, false},
    {"mcKids", 1350, 110, 50, 80, 4100, 50, 0.5f, 72, false},
};

// Rider bodies: the ride counts a crash when any of them touches the floor, and the content test
// requires each to carry an image.
const char* const kRider[] = {"bdTorso", "bdHead", "bdUpperArm", "bdLowerArm", "bdUpperLeg", "bdLowerLeg"};

std::string bundleDir() { return std::string(VM_TEST_BUNDLE) + "/../bundle"; }

// A missing or unreadable file records a failure and returns an empty Value, which the callers'
// later asserts then stop on.
Value loadModel(const std::string& name) {
    std::optional<Bytes> bytes = readFileBytes(bundleDir() + "/" + name + ".model");
    EXPECT_TRUE(bytes) << name;
    if (!bytes) return Value();
    std::optional<Value> root = GameEngineDataFile::unpack(*bytes, DataFileType::Model);
    EXPECT_TRUE(root) << name;
    return root ? *root : Value();
}

// One model on a long flat floor, driven the way the bike drives it.
struct Ride {
    // Gravity is -50 on y; the world and the model are held by Ref for the Ride's whole life.
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
    Ref<GameEnginePhysicModel> model = makeRef<GameEnginePhysicModel>();
    b2Body* ground = nullptr;
    std::set<b2Body*> rider;
    // The bodies and joints are Box2D objects owned by the world. They are looked up by name in
    // the constructor and are usable only while the world lives.
    b2Body *frame = nullptr, *rear = nullptr, *front = nullptr;
    b2WheelJoint *jointRear = nullptr, *jointFront = nullptr;

    // lift is multiplied by 8 to give the starting height passed to setPosition.
    Ride(Value data, const ModelCase& c, float lift) {
        world->setStepsPerTick(3);
        b2BodyDef def;
        ground = world->world()->CreateBody(&def);
        b2PolygonShape floor;
        // A box with half-width 3000 centred at x 2900 and y -1 puts the floor's top at y 0,
        // spanning x -100 to 5900.
        floor.SetAsBox(3000, 1, b2Vec2(2900, -1), 0);
        b2FixtureDef fd;
        fd.shape = &floor;
        fd.friction = 0.9f;
        ground->CreateFixture(&fd);
        data.erase("image");  // sprites need the GL view; the bodies do not
        model->setWorld(world);
        EXPECT_TRUE(model->initWithData(data));
        model->setPosition(CGPoint{0, lift * 8});
        // Each of these names must exist in the model, because the returned parts are dereferenced
        // at once.
        frame = model->getModelBody("bodyFrame")->body();
        rear = model->getModelBody("bodyRearWheel")->body();
        front = model->getModelBody("bodyFrontWheel")->body();
        for (const char* r : kRider) rider.insert(model->getModelBody(r)->body());
        jointRear = static_cast<b2WheelJoint*>(model->getJoint("jtWheelRear"));
        jointFront = static_cast<b2WheelJoint*>(model->getJoint("jtWheelFront"));
        // The bike scales the springs by its stiffness percent and drops the ropes.
        for (const char* j : {"jtWheelRear", "jtWheelFront"}) {
            GameEnginePhysicModelJoint* mj = model->getModelJoint(j);
            // With springPercent 80, a 4 Hz spring becomes 3.2 Hz and a damping ratio of 0.7
            // becomes 0.56.
            mj->setFrequencyHz(mj->frequencyHz() * c.springPercent * 0.01f);
            mj->setDampingRatio(mj->dampingRatio() * c.springPercent * 0.01f);
        }
        // Both rope joints are destroyed for every model; only rows with ropes set to true contain
        // them.
        model->destroyJoint("jtRopeFront");
        model->destroyJoint("jtRopeRear");
    }
    float speed() const { return frame->GetLinearVelocity().Length(); }
    // A rider part resting on the floor: the run would end in a crash.
    bool riderTouchesGround() const {
        // Walks the ground's contact list; a contact counts only while touching and when its other
        // body is a rider part.
        for (b2ContactEdge* e = ground->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching() && rider.count(e->other)) return true;
        return false;
    }
    // Sets one frame of motor commands from the current frame speed, then advances the world by
    // one fixed step.
    void tick(bool throttle, bool brake, const ModelCase& c) {
        const float v = speed();
        jointRear->EnableMotor(true);
        jointFront->EnableMotor(true);
        if (throttle) {
            float torque = c.maxTorque;
            // Full torque up to reduction, then a linear fade to zero at noTorque. For mcDirt at
            // 65: 1350 * (80 - 65) / (80 - 50) = 675; at 80 and above it is 0.
            if (v > c.reduction) torque = std::max(0.0f, c.maxTorque * (c.noTorque - v) / (c.noTorque - c.reduction));
            jointRear->SetMotorSpeed(-c.motorSpeed);
            jointRear->SetMaxMotorTorque(torque);
            // The front wheel has its motor on but zero torque, so it rolls freely under throttle.
            jointFront->SetMaxMotorTorque(0);
            // The start push fades linearly and stops at startMax. For mcDirt at 25: 4000 * (1 -
            // 25/50) = 2000.
            if (v < c.startMax) frame->ApplyForceToCenter(b2Vec2(c.startForce * (1 - v / c.startMax), 0), true);
        } else if (brake) {
            jointRear->SetMotorSpeed(0);
            // Braking holds both wheels at speed 0. The rear torque limit is brakeStrength * 50000
            // (25000 for mcDirt), and the front limit is fixed at 500.
            jointRear->SetMaxMotorTorque(c.brakeStrength * 50000);
            jointFront->SetMotorSpeed(0);
            jointFront->SetMaxMotorTorque(500);
        } else {
            jointRear->SetMotorSpeed(0);
            // Coasting leaves a small torque of 15 holding the rear wheel at speed 0, which acts
            // as drag.
            jointRear->SetMaxMotorTorque(15);
        }
        frame->SetAngularVelocity(0);  // no lean: the bike holds the frame's rotation
        world->tick(GameEnginePhysicWorld::kFixedStep);
    }
};

class BikeModelContent : public ::testing::TestWithParam<ModelCase> {};

TEST_P(BikeModelContent, HasTheNamedPartsTheBikeTakesOver) {
    const ModelCase& c = GetParam();
    Value data = loadModel(c.model);
    ASSERT_TRUE(data.isDictionary());
    // Joints and images refer to bodies by index, so names are mapped to their index here. With a
    // duplicated name, the last index wins.
    std::map<std::string, int> bodies;
    const Value& bodyList = data["body"];
    for (size_t i = 0; i < bodyList.size(); ++i) {
        const Value& b = bodyList[i];
        bodies[b["name"].stringValue()] = int(i);
        EXPECT_TRUE(b["awake"].boolValue()) << b["name"].stringValue();
        for (const Value& f : b["fixture"].asArray()) {
            // A negative group index keeps fixtures of the same group from colliding, so the bike
            // and rider parts pass through each other.
            EXPECT_EQ(f["filter-groupIndex"].intValue(), -2) << b["name"].stringValue();
            if (f.contains("polygon")) {
                const size_t n = f["polygon"]["vertices"]["x"].size();
                // Polygons need at least 3 vertices; 8 is Box2D's default polygon vertex limit.
                EXPECT_TRUE(n >= 3 && n <= 8) << b["name"].stringValue();
            }
        }
    }
    for (const char* name : {"bodyFrame", "bodyRearWheel", "bodyFrontWheel", "bdTorso", "bdHead", "bdUpperArm",
                             "bdLowerArm", "bdUpperLeg", "bdLowerLeg", "bdHelper"})
        EXPECT_TRUE(bodies.count(name)) << name;
    std::map<std::string, Value> joints;
    for (const Value& j : data["joint"].asArray()) joints[j["name"].stringValue()] = j;
    // Reverse lookup from a joint's body index to a name; an index no body has gives an empty
    // string.
    auto bodyName = [&](const Value& j, const char* key) {
        for (auto& [n, i] : bodies)
            if (i == j[key].intValue()) return n;
        return std::string();
    };
    for (const char* wheel : {"jtWheelRear", "jtWheelFront"}) {
        ASSERT_TRUE(joints.count(wheel)) << wheel;
        const Value& j = joints[wheel];
        EXPECT_EQ(j["type"].stringValue(), "wheel");
        EXPECT_EQ(bodyName(j, "bodyA"), "bodyFrame");
        EXPECT_EQ(bodyName(j, "bodyB"), wheel == std::string("jtWheelRear") ? "bodyRearWheel" : "bodyFrontWheel");
        EXPECT_GT(j["localAxisA"]["y"].doubleValue(), 0.5);  // toward the frame: compression is positive
        EXPECT_GT(j["springFrequency"].doubleValue(), 0);
        EXPECT_TRUE(j["enableMotor"].boolValue());
    }
    for (const char* r : {"jtKnee", "jtShoulder", "jtElbow"}) {
        ASSERT_TRUE(joints.count(r)) << r;
        EXPECT_EQ(joints[r]["type"].stringValue(), "revolute");
    }
    EXPECT_EQ(bodyName(joints["jtShoulder"], "bodyA"), "bdTorso");
    EXPECT_EQ(joints["jtHeadWeld"]["type"].stringValue(), "weld");
    // The rope joints must be both present or both absent, matching the row's ropes flag.
    EXPECT_EQ(joints.count("jtRopeFront") + joints.count("jtRopeRear"), c.ropes ? 2u : 0u);
    // The helper holds torso and upper leg; hands and feet hang on the frame.
    std::set<std::string> helperParts, frameParts;
    // Records every body joined to bdHelper or to bodyFrame, whichever side of the joint it is on.
    for (auto& [n, j] : joints) {
        const std::string a = bodyName(j, "bodyA"), b = bodyName(j, "bodyB");
        if (a == "bdHelper" || b == "bdHelper") helperParts.insert(a == "bdHelper" ? b : a);
        if (a == "bodyFrame" || b == "bodyFrame") frameParts.insert(a == "bodyFrame" ? b : a);
    }
    // The helper must join exactly these three bodies, no more and no fewer.
    EXPECT_EQ(helperParts, (std::set<std::string>{"bodyFrame", "bdTorso", "bdUpperLeg"}));
    EXPECT_TRUE(frameParts.count("bdLowerArm") && frameParts.count("bdLowerLeg"));
    // Every image names its part (crash clones are re-dressed by that name).
    std::set<int> dressed;
    for (const Value& im : data["image"].asArray()) {
        EXPECT_FALSE(im["name"].stringValue().empty());
        // Collects the body indices that carry at least one image.
        dressed.insert(int(im["body"].intValue()));
    }
    // bodies[r] would insert index 0 for an absent name; the name check above has already reported
    // any such body.
    for (const char* r : kRider) EXPECT_TRUE(dressed.count(bodies[r])) << r;
}

TEST_P(BikeModelContent, RidesBrakesAndLandsOnItsSprings) {
    const ModelCase& c = GetParam();
    Ride ride(loadModel(c.model), c, 0.5f);
    ASSERT_TRUE(ride.frame && ride.jointRear && ride.jointFront);
    // Settles on its springs.
    for (int i = 0; i < 120; ++i) ride.tick(false, false, c);
    // The sag is the rear wheel joint's translation, which is positive when compressed. It must
    // lie between 0.05 and 0.6, and the bike must be nearly at rest.
    const float sag = ride.jointRear->GetJointTranslation();
    EXPECT_GT(sag, 0.05f);
    EXPECT_LT(sag, 0.6f);
    EXPECT_LT(ride.speed(), 0.5f);
    // Throttle: half the speed where the torque ends, within 5 s, upright.
    int ticks = 0;
    bool crashed = false;
    // The target is half of noTorque (40 for mcDirt), reached within at most 300 throttle ticks.
    while (ride.speed() < c.noTorque * 0.5f && ticks < 300) {
        ride.tick(true, false, c);
        // crashed stays true once set, so a touch at any tick fails the run even if the rider gets
        // up again.
        crashed = crashed || ride.riderTouchesGround();
        ++ticks;
    }
    EXPECT_LT(ticks, 300) << "speed " << ride.speed();
    EXPECT_FALSE(crashed);
    // The frame angle is in radians; 0.5 is roughly 29 degrees either way.
    EXPECT_LT(std::fabs(ride.frame->GetAngle()), 0.5f);
    // Brake to below 1 m/s within 5 s.
    ticks = 0;
    // The brake phase starts from the speed reached under throttle and keeps the earlier crash
    // flag.
    while (ride.speed() > 1 && ticks < 300) {
        ride.tick(false, true, c);
        crashed = crashed || ride.riderTouchesGround();
        ++ticks;
    }
    EXPECT_LT(ticks, 300) << "speed " << ride.speed();
    EXPECT_FALSE(crashed);

    // A hard landing from 6 m compresses a spring past 0.8 m, and the bike stands.
    Ride drop(loadModel(c.model), c, 6.0f);
    float most = 0;
    for (int i = 0; i < 180; ++i) {
        drop.tick(false, false, c);
        // Keeps the deepest compression either wheel reaches during the 180 ticks.
        most = std::max({most, drop.jointRear->GetJointTranslation(), drop.jointFront->GetJointTranslation()});
    }
    EXPECT_GT(most, 0.8f);
    EXPECT_FALSE(drop.riderTouchesGround());
    EXPECT_LT(std::fabs(drop.frame->GetAngle()), 0.3f);
}

// The test levels' driverless truck: the parts a level vehicle takes over, in
// the default collision group (bikes and ground hit it), resting on its
// springs below the 0.35 m where its metal stress starts to sound.
TEST(LevelVehicleModel, TruckRestsOnItsSpringsAndCollidesWithBikes) {
    // The truck is read from VM_TEST_BUNDLE itself, not from the sibling bundle folder.
    std::optional<Bytes> bytes = readFileBytes(std::string(VM_TEST_BUNDLE) + "/vhTruck.model");
    ASSERT_TRUE(bytes);
    std::optional<Value> data = GameEngineDataFile::unpack(*bytes, DataFileType::Model);
    ASSERT_TRUE(data);
    for (const Value& b : (*data)["body"].asArray())
        for (const Value& f : b["fixture"].asArray()) EXPECT_EQ(f["filter-groupIndex"].intValue(), 0);
    data->erase("image");
    auto world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
    world->setStepsPerTick(3);
    b2BodyDef def;
    b2Body* ground = world->world()->CreateBody(&def);
    b2PolygonShape floor;
    floor.SetAsBox(100, 1, b2Vec2(0, -1), 0);
    // This form takes the shape and density 0; the ground body is static by default.
    ground->CreateFixture(&floor, 0);
    auto model = makeRef<GameEnginePhysicModel>();
    model->setWorld(world);
    ASSERT_TRUE(model->initWithData(*data));
    for (const char* body : {"bdFrame", "bdTyreFront", "bdTyreRear"}) EXPECT_TRUE(model->getModelBody(body)) << body;
    // 180 fixed steps with no control input let the truck settle before the springs are read.
    for (int i = 0; i < 180; ++i) world->tick(GameEnginePhysicWorld::kFixedStep);
    for (const char* joint : {"jtWheelFront", "jtWheelRear"}) {
        b2Joint* j = model->getJoint(joint);
        ASSERT_TRUE(j && j->GetType() == e_wheelJoint) << joint;
        // Compression must stay between 0.02 and 0.35 on each wheel.
        const float t = static_cast<b2WheelJoint*>(j)->GetJointTranslation();
        EXPECT_GT(t, 0.02f) << joint;
        EXPECT_LT(t, 0.35f) << joint;
    }
}

// Each instance is named after its model, for example AllModels/BikeModelContent.X/mcDirt.
INSTANTIATE_TEST_SUITE_P(AllModels, BikeModelContent, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
