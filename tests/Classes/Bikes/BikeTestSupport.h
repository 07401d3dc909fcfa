/*
 * Builds the data for a test bike and a test world that hosts it. The model is a dictionary of
 * bodies and joints, and joints name their bodies by position in the body list. BikeTest's SetUp
 * points the app's document and bundle directories at fresh temporary folders and resets shared
 * storage and helper state. It then makes a world, writes the model to the bundle as
 * "bikeFixture.model" and makes the matching table entry the race's bike. Tests usually call
 * standingBike to get a settled bike on the ground, then advance time with tick or ticks. TearDown
 * drops the bike and ground before the world that holds their bodies.
 */
#pragma once
// A small bike model of the tests' own (frame, two sprung wheels with motors,
// a six-part rider held by a helper body, optional rope joints), a flat
// static ground in a fresh physics world, and a bike table entry tuned like
// an ordinary dirt bike.

#include <gtest/gtest.h>

#include <string>

#include "AppPaths.h"
#include "Bike.h"
#include "BikeInfo.h"
#include "CCFileUtils.h"
#include "GameEngineDataFile.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameEnginePhysicWorld.h"
#include "TestSupport.h"

namespace bikefixture {

// Positions and anchors all use this {x, y} dictionary form.
inline Value point(double x, double y) { return Value::dictionary({{"x", x}, {"y", y}}); }

// Corners run lower-left, lower-right, upper-right, upper-left, stored as parallel x and y arrays;
// with cx 0 and hx 1 the x list is -1, 1, 1, -1. Every fixture in the model shares group index -2.
inline Value boxFixture(double cx, double cy, double hx, double hy, double density, double friction = 0.6) {
    Value xs = Value::array({cx - hx, cx + hx, cx + hx, cx - hx});
    Value ys = Value::array({cy - hy, cy - hy, cy + hy, cy + hy});
    return Value::dictionary({{"density", density},
                              {"friction", friction},
                              {"filter-groupIndex", -2},
                              {"polygon", Value::dictionary({{"vertices", Value::dictionary({{"x", xs}, {"y", ys}})}})}});
}

// The circle sits on its body's origin, so the body's position is the wheel centre.
inline Value circleFixture(double radius, double density, double friction = 0.9) {
    return Value::dictionary({{"density", density},
                              {"friction", friction},
                              {"filter-groupIndex", -2},
                              {"circle", Value::dictionary({{"center", point(0, 0)}, {"radius", radius}})}});
}

inline Value body(const char* name, double x, double y, Value fixture) {
    return Value::dictionary({{"name", name},
                              {"type", 2},
                              {"position", point(x, y)},
                              {"awake", true},
                              {"fixture", Value::array({fixture})}});
}

// bodyA and bodyB are indexes into the body array, so the body order must match the enum below.
// Keys in extra are set after the base keys and replace any with the same name.
inline Value joint(const char* name, const char* type, int a, int b, Value::Dictionary extra) {
    Value j = Value::dictionary({{"name", name}, {"type", type}, {"bodyA", a}, {"bodyB", b}});
    for (auto& [k, v] : extra) j.set(k, v);
    return j;
}

// Body indexes of the model.
enum { kFrame, kRear, kFront, kTorso, kHead, kUpperArm, kLowerArm, kUpperLeg, kLowerLeg, kHelper };

// Metres, y up; the wheels' lowest points at y = 0.
inline Value bikeModel() {
    // Listed in enum order; moving an entry silently rewires every joint that refers to it by
    // index.
    Value bodies = Value::array({
        body("bodyFrame", 0, 1.2, boxFixture(0, 0, 1.0, 0.3, 8)),
        body("bodyRearWheel", -1.2, 0.6, circleFixture(0.6, 2)),
        body("bodyFrontWheel", 1.2, 0.6, circleFixture(0.6, 2)),
        body("bdTorso", -0.2, 2.3, boxFixture(0, 0, 0.2, 0.45, 2)),
        body("bdHead", -0.15, 3.05, boxFixture(0, 0, 0.22, 0.22, 2)),
        body("bdUpperArm", 0.1, 2.6, boxFixture(0, 0, 0.3, 0.08, 2)),
        body("bdLowerArm", 0.6, 2.6, boxFixture(0, 0, 0.2, 0.07, 2)),
        body("bdUpperLeg", 0.1, 1.75, boxFixture(0, 0, 0.35, 0.12, 2)),
        body("bdLowerLeg", 0.45, 1.35, boxFixture(0, 0, 0.1, 0.4, 2)),
        body("bdHelper", -0.2, 1.75, boxFixture(0, 0, 0.1, 0.1, 1)),
    });
    // anchorA is on the frame, which sits at y 1.2, so (±1.2, -0.6) lands on the wheel centre at y
    // 0.6. The local axis (0, 1) makes the suspension travel vertical in the frame.
    auto wheel = [](const char* name, int b, double x) {
        return joint(name, "wheel", kFrame, b,
                     {{"anchorA", point(x, -0.6)},
                      {"anchorB", point(0, 0)},
                      {"localAxisA", point(0, 1)},
                      {"springFrequency", 6},
                      {"springDampingRatio", 0.7},
                      {"enableMotor", true},
                      {"maxMotorTorque", 0}});
    };
    // enableLimit is false, so the lower and upper limits are stored but not enforced as written.
    auto revolute = [](const char* name, int a, int b, Value anchorA, Value anchorB, double lo, double hi) {
        return joint(name, "revolute", a, b,
                     {{"anchorA", anchorA},
                      {"anchorB", anchorB},
                      {"enableLimit", false},
                      {"lowerLimit", lo},
                      {"upperLimit", hi}});
    };
    auto weld = [](const char* name, int a, int b, Value anchorA, Value anchorB) {
        return joint(name, "weld", a, b, {{"anchorA", anchorA}, {"anchorB", anchorB}});
    };
    // The helper is welded to the frame, the torso and the upper leg, which holds the rider's
    // trunk to the bike. The hand and foot pins tie the arm and leg ends to the frame. Each rope
    // caps the frame-to-wheel-centre distance at 1.6; at rest that distance is sqrt(1.2² + 0.6²) ≈
    // 1.34, so the ropes hang slack.
    Value joints = Value::array({
        wheel("jtWheelRear", kRear, -1.2),
        wheel("jtWheelFront", kFront, 1.2),
        revolute("jtKnee", kUpperLeg, kLowerLeg, point(0.35, 0), point(0, 0.4), -1.0, 1.0),
        revolute("jtShoulder", kTorso, kUpperArm, point(0, 0.3), point(-0.3, 0), -1.0, 1.0),
        revolute("jtElbow", kUpperArm, kLowerArm, point(0.3, 0), point(-0.2, 0), -1.0, 0.5),
        weld("jtHeadWeld", kTorso, kHead, point(0, 0.5), point(-0.05, -0.25)),
        weld("jtHelperFrame", kFrame, kHelper, point(-0.2, 0.55), point(0, 0)),
        weld("jtHelperTorso", kHelper, kTorso, point(0, 0), point(0, -0.55)),
        weld("jtHelperLeg", kHelper, kUpperLeg, point(0, 0), point(-0.3, 0)),
        revolute("jtHand", kFrame, kLowerArm, point(0.8, 1.4), point(0.2, 0), -0.5, 0.5),
        revolute("jtFoot", kFrame, kLowerLeg, point(0.45, -0.25), point(0, -0.4), -0.5, 0.5),
        joint("jtRopeFront", "rope", kFrame, kFront, {{"anchorA", point(0, 0)}, {"anchorB", point(0, 0)}, {"maxLength", 1.6}}),
        joint("jtRopeRear", "rope", kFrame, kRear, {{"anchorA", point(0, 0)}, {"anchorB", point(0, 0)}, {"maxLength", 1.6}}),
    });
    return Value::dictionary({{"body", bodies}, {"joint", joints}});
}

// A model without the named body or joint.
inline Value bikeModelWithout(const std::string& part) {
    // Each list is rebuilt rather than shortened. A matching entry becomes a placeholder named
    // "removed", so every other body keeps its index and the joints still point at the right
    // bodies. Every entry with that name is replaced. A name that matches nothing returns the full
    // model.
    Value model = bikeModel();
    for (const char* key : {"body", "joint"}) {
        Value kept = Value::array();
        const Value& list = model[key];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]["name"].stringValue() != part) kept.push(list[i]);
            else kept.push(Value::dictionary({{"name", "removed"}}));
        model.set(key, kept);
    }
    return model;
}

// The handling of the game's dirt bike.
inline Ref<BikeInfo> dirtBikeInfo(const std::string& model) {
    // model must name a .model file already written to the bundle, as SetUp does with
    // "bikeFixture" before calling this.
    Ref<BikeInfo> info = makeRef<BikeInfo>();
    info->setName("Test Bike");
    info->setModel(model);
    info->setMaxTorque(1350);
    info->setMotorSpeed(110);
    info->setSpeedToStartTorqueReduction(50);
    info->setSpeedWithNoTorque(80);
    info->setMaxOverallSpeed(100);
    info->setUphillPowerPercent(175);
    info->setAdditionalStartForce(4000);
    info->setAdditionalStartForceMaxSpeed(50);
    info->setAgility(1);
    info->setBrakeStrength(0.5f);
    info->setWheelFriction(0.7f);
    info->setGroundBrakeMethode(2);
    info->setGroundBrakeFactor(0.99225f);
    info->setGroundBrakeFactorDownhill(0.99355f);
    return info;
}

}  // namespace bikefixture

// Gives each test its own file directories, a fresh world and the fixture bike as the race's bike.
class BikeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Per-test temporary folders keep files from one test out of the next. The cache purge
        // drops file lookups that still point into an earlier test's folders.
        AppPaths::setDocumentsDirectory(docs.path());
        AppPaths::setBundleDirectory(bundle.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        GameEngineStorage::reset();
        GameHelper::Instance()->reset();
        GameHelper::Instance()->setDeathReason(0);
        // Gravity pulls down at 50. Each tick runs three sub-steps with 5 velocity and 8 position
        // iterations.
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        world->setStepsPerTick(3);
        world->setVelocityIterations(5);
        world->setPositionIterations(8);
        // The model file has to exist before any bike loads it by name.
        writeModel("bikeFixture", bikefixture::bikeModel());
        info = bikefixture::dirtBikeInfo("bikeFixture");
        // The race's bike is the bike under test.
        GameHelper::Instance()->setBikeInfo(info);
    }
    void TearDown() override {
        // Bike and ground hold bodies in the world, so they are released first and the world last.
        bikeRef = nullptr;
        groundRef = nullptr;
        world = nullptr;
        GameHelper::Instance()->reset();
    }

    void writeModel(const std::string& name, const Value& model) {
        // A failed write ends only this helper, not the calling test body. The purge makes a model
        // rewritten under the same name read afresh.
        ASSERT_TRUE(GameEngineDataFile::write(bundle.file(name + ".model"), model, DataFileType::Model));
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    // A bike in the test world, or null.
    Ref<Bike> makeBike(BikeInfo* definition) {
        Ref<Bike> b = makeRef<Bike>();
        // The world is set before init because initWithDefinition takes no world argument.
        b->setWorld(world);
        if (!b->initWithDefinition(definition, CGPointZero, nullptr)) return nullptr;
        return b;
    }

    // The bike standing on the ground (points: ground top at y 0), placed
    // and ready to ride.
    Bike* standingBike(BikeInfo* definition = nullptr) {
        // Each call makes a new ground and replaces groundRef.
        makeGround();
        bikeRef = makeBike(definition ? definition : info.get());
        if (!bikeRef) return nullptr;
        bikeRef->setPosition(CGPoint{0, 2});
        bikeRef->reset();
        // The loop stops after 120 ticks even if the bike never reaches kStateReady and returns
        // the bike anyway, so callers that need it ready check state themselves.
        for (int i = 0; i < 120 && bikeRef->state() != Bike::kStateReady; ++i) tick();
        return bikeRef;
    }

    // A static ground 200 m wide whose top is at y 0 points, terrain.
    GameEnginePhysicObject* makeGround() {
        groundRef = GameEnginePhysicObject::objectWithDelegate(nullptr);
        // A centre at y -8 with half height 8 puts the top at y 0. Density 0, friction 0.9 and the
        // static flag make it immovable terrain.
        groundRef->createBoxBody(world, CGPoint{0, -8}, 800, 8, 0, 0.9f, 0, true, false);
        groundRef->setPhysicType(Bike::kTypeTerrain);
        return groundRef;
    }

    // A static box (points, half sizes) of the given physic type.
    Ref<GameEnginePhysicObject> staticBox(const CGPoint& at, float hw, float hh, int type, bool sensor = false) {
        Ref<GameEnginePhysicObject> o = GameEnginePhysicObject::objectWithDelegate(nullptr);
        // Same as the ground but with friction 0.6; sensor passes straight through to
        // createBoxBody.
        o->createBoxBody(world, at, hw, hh, 0, 0.6f, 0, true, sensor);
        o->setPhysicType(type);
        return o;
    }

    // One race frame: the bike's tick, the world's step, the bike's post tick.
    void tick() {
        // The bike acts on its controls before the step, and postTick runs after it, so postTick
        // sees that step's contacts and motion. Without a bike only the world steps.
        if (bikeRef) bikeRef->tick(GameEnginePhysicWorld::kFixedStep);
        world->tick(GameEnginePhysicWorld::kFixedStep);
        if (bikeRef) bikeRef->postTick(GameEnginePhysicWorld::kFixedStep);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }

    int jointsBetween(b2Body* a, b2Body* b) const {
        int n = 0;
        // A joint is counted whichever of the two bodies it lists as A or B.
        for (b2Joint* j = world->world()->GetJointList(); j; j = j->GetNext())
            if ((j->GetBodyA() == a && j->GetBodyB() == b) || (j->GetBodyA() == b && j->GetBodyB() == a)) ++n;
        return n;
    }

    TempDir docs;
    TempDir bundle;
    Ref<GameEnginePhysicWorld> world;
    Ref<BikeInfo> info;
    Ref<Bike> bikeRef;
    Ref<GameEnginePhysicObject> groundRef;
};
