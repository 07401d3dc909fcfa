/*
 * Checks a RubeModel level node whose Vehicle is built from a model file in the shared physics
 * world. SetUp writes three model files into a temporary bundle: a full frame with two tyres, one
 * whose first body is not named bdFrame, and one without the rear joint. Each test loads a
 * one-node level through levelWith and then drives the node through activateNode, tick and
 * deactivateNode. The vehicle is parsed only on activation, and the wheelDamping and motorTorque
 * keys override the model. Suspension travel feeds MetalSoundPlayer's gain, removal waits until
 * the player is far away, and an unusable model leaves no bodies and logs "stays inert" at most
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../GameEngine/Landscape/LandscapeTestSupport.h"
#include "AppPaths.h"
#include "CCFileUtils.h"
#include "GameClasses.h"
#include "GameEngineDevice.h"
#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "MetalSoundPlayer.h"
#include "RubeModel.h"
#include "TestSupport.h"
#include "Vehicle.h"

namespace {

// Vectors in the model format are dictionaries with separate x and y members.
Value point(double x, double y) { return Value::dictionary({{"x", x}, {"y", y}}); }
Value box(double hw, double hh) {
    // The vertices are kept as parallel x and y arrays, counter-clockwise from the bottom left, so
    // box(2, 0.5) is 4 wide and 1 tall.
    Value xs = Value::array({-hw, hw, hw, -hw}), ys = Value::array({-hh, -hh, hh, hh});
    return Value::dictionary({{"density", 1}, {"friction", 0.2},
                              {"polygon", Value::dictionary({{"vertices", Value::dictionary({{"x", xs}, {"y", ys}})}})}});
}
Value circle(double r) {
    return Value::dictionary(
        {{"density", 1}, {"friction", 0.9}, {"circle", Value::dictionary({{"radius", r}, {"center", point(0, 0)}})}});
}
// Each body carries exactly one fixture in its fixture array.
Value body(const char* name, double x, double y, Value fixture) {
    return Value::dictionary({{"name", name}, {"type", 2}, {"position", point(x, y)}, {"awake", true},
                              {"angularDamping", 0.1}, {"fixture", Value::array({fixture})}});
}
// Each joint ties body 0 (the frame) to the body at index tyre. Anchor (x, -1) on the frame, whose
// centre is at y 2, lands on the tyre centre at y 1. The motor starts disabled with torque 20 and
// speed -3, which the tests expect kept unless keys override them.
Value wheel(const char* name, int tyre, double x) {
    return Value::dictionary({{"name", name},
                              {"type", "wheel"},
                              {"bodyA", 0},
                              {"bodyB", tyre},
                              {"anchorA", point(x, -1)},
                              {"anchorB", point(0, 0)},
                              {"localAxisA", point(0, 1)},
                              {"springFrequency", 4},
                              {"springDampingRatio", 0.7},
                              {"enableMotor", false},
                              {"motorSpeed", -3},
                              {"maxMotorTorque", 20}});
}
// A frame and two tyres on wheel joints; the origin under the middle.
Value vehicleModel(bool withFrame = true, bool withRearJoint = true) {
    // With withFrame false the first body is named bdBody, so the model has no body named bdFrame.
    Value bodies = Value::array({body(withFrame ? "bdFrame" : "bdBody", 0, 2, box(2, 0.5)),
                                 body("bdTyreRear", -1.5, 1, circle(0.5)), body("bdTyreFront", 1.5, 1, circle(0.5))});
    // Bodies are indexed 0 frame, 1 rear tyre, 2 front tyre; the front joint always exists.
    Value joints = Value::array({wheel("jtWheelFront", 2, 1.5)});
    if (withRearJoint) joints.push(wheel("jtWheelRear", 1, -1.5));
    return Value::dictionary({{"body", bodies}, {"joint", joints}});
}

class VehicleTest : public LandscapeTest {
protected:
    void SetUp() override {
        // The final 0 keeps any value already set; the null OpenAL Soft driver lets audio run
        // without a device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        LandscapeTest::SetUp();
        AppPaths::setBundleDirectory(bundle.path());
        // Clears cached file lookups so files from an earlier test's temporary bundle are not
        // reused.
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        // Registers the game classes so that className "RubeModel" resolves when the level loads.
        GameRegisterClasses();
        ASSERT_TRUE(GameEngineDataFile::write(bundle.file("vhTest.model"), vehicleModel(), DataFileType::Model));
        ASSERT_TRUE(
            GameEngineDataFile::write(bundle.file("vhNoFrame.model"), vehicleModel(false), DataFileType::Model));
        ASSERT_TRUE(GameEngineDataFile::write(bundle.file("vhOneJoint.model"), vehicleModel(true, false),
                                              DataFileType::Model));
        world = GameEnginePhysicWorld::Instance();
    }

    // A level with one RubeModel at (x, y) file pixels and the given keys.
    Ref<GameEngineLandscape> levelWith(Value::Dictionary keys, int64_t x = 400, int64_t y = 200) {
        Value n = object("truck", x, y, 200, 100);
        n.set("className", "RubeModel");
        n.set("Keys", Value::array({Value(std::move(keys))}));
        return loadLevel(level({n}));
    }
    // Relies on the level holding the RubeModel as its first node; it yields null for any other
    // class.
    RubeModel* rube(GameEngineLandscape* l) { return dynamic_cast<RubeModel*>(l->nodes().at(0).get()); }
    // The body count covers the whole shared world, so the tests compare differences rather than
    // absolute counts.
    int bodies() const { return world->world()->GetBodyCount(); }

    TempDir bundle;
    GameEnginePhysicWorld* world = nullptr;
};

TEST_F(VehicleTest, BuiltOnActivationWithItsKeys) {
    // Resets the counter so that the expected count of 1 comes from this level alone.
    GameHelper::Instance()->setVehicleCount(0);
    Ref<GameEngineLandscape> l = levelWith({{"file", "vhTest"}, {"wheelDamping", 2.5}, {"motorTorque", 500}});
    RubeModel* node = rube(l.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(GameHelper::Instance()->vehicleCount(), 1);
    EXPECT_EQ(node->file(), "vhTest");
    ASSERT_TRUE(node->vehicle());
    EXPECT_FALSE(node->vehicle()->isParsed()) << "built only when the landscape activates it";
    const int before = bodies();

    l->activateNode(node);
    Vehicle* v = node->vehicle();
    ASSERT_TRUE(v->isParsed());
    // Activation adds three bodies: the frame and two tyres.
    EXPECT_EQ(bodies(), before + 3);
    ASSERT_TRUE(v->poFrame());
    EXPECT_EQ(v->poFrame()->physicType(), 28);
    for (b2Fixture* f = v->poFrame()->body()->GetFixtureList(); f; f = f->GetNext())
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.6f);
    // Traced: x 400 file pixels halves to 200, and y 200 halves to 100, plus the frame's model y
    // of 2 scaled by 8.
    EXPECT_NEAR(v->getPosition().x, 200, 1e-3) << "placed at the node (file pixels halved)";
    EXPECT_NEAR(v->getPosition().y, 100 + 2 * 8, 1e-3);
    for (const char* tyre : {"bdTyreFront", "bdTyreRear"})
        EXPECT_FLOAT_EQ(v->getPhysicObject(tyre)->body()->GetAngularDamping(), 2.5f) << tyre;
    for (b2WheelJoint* j : {v->jtFront(), v->jtRear()}) {
        ASSERT_TRUE(j);
        EXPECT_TRUE(j->IsMotorEnabled());
        // A non-zero motorTorque both enables the motor and sets its maximum torque.
        EXPECT_FLOAT_EQ(j->GetMaxMotorTorque(), 500);
        EXPECT_FLOAT_EQ(j->GetMotorSpeed(), -3) << "speeds stay as the model gives them";
    }
}

TEST_F(VehicleTest, ZeroKeysKeepTheModelsValues) {
    Ref<GameEngineLandscape> l = levelWith({{"file", "vhTest"}});
    RubeModel* node = rube(l.get());
    l->activateNode(node);
    Vehicle* v = node->vehicle();
    ASSERT_TRUE(v && v->jtRear());
    for (b2WheelJoint* j : {v->jtFront(), v->jtRear()}) {
        EXPECT_FALSE(j->IsMotorEnabled());
        EXPECT_FLOAT_EQ(j->GetMaxMotorTorque(), 20);
    }
    EXPECT_FLOAT_EQ(v->getPhysicObject("bdTyreRear")->body()->GetAngularDamping(), 0.1f);
}

TEST_F(VehicleTest, SuspensionFeedsTheMetalStressSound) {
    Ref<GameEngineLandscape> l = levelWith({{"file", "vhTest"}});
    RubeModel* node = rube(l.get());
    l->activateNode(node);
    Vehicle* v = node->vehicle();
    ASSERT_TRUE(v->jtRear());
    MetalSoundPlayer* metal = MetalSoundPlayer::Instance();
    struct Case {
        float front, rear;
        bool heard;
        float demand;
    };
    // Each case gives the compression of the front and rear tyres, whether a sound plays and the
    // expected gain. The gain can be 0 while the sound is heard (0.5/0.1). It reaches 1 at 1.5 and
    // stays there for 3.
    const Case cases[] = {
        {0.2f, 0.3f, false, 0},  {0.34f, 0.34f, false, 0}, {0.5f, 0.1f, true, 0},
        {0, 0.925f, true, 0.5f}, {0, 1.5f, true, 1},       {0.1f, 3, true, 1},
    };
    for (const Case& c : cases) {
        // Clears the sound state from the previous case before the tyres move.
        metal->reset();
        metal->gainOccurred(0);
        // Compress each tyre along the joint axis by moving it down.
        b2Body* frame = v->poFrame()->body();
        for (auto [tyre, t, x] : {std::tuple{"bdTyreFront", c.front, 1.5f}, std::tuple{"bdTyreRear", c.rear, -1.5f}}) {
            // The frame's joint anchor in world space; dropping the tyre t below it moves it t
            // along the vertical joint axis, which the next check confirms.
            const b2Vec2 anchor = frame->GetWorldPoint(b2Vec2(x, -1));
            v->getPhysicObject(tyre)->body()->SetTransform(b2Vec2(anchor.x, anchor.y - t), 0);
        }
        ASSERT_NEAR(std::fabs(v->jtRear()->GetJointTranslation()), c.rear, 1e-4);
        metal->tick(1 / 60.0);  // the gain of the earlier case falls to 0
        // Resetting again leaves only the demand made by this tick of the node to observe.
        metal->reset();
        node->tick(1 / 60.0);
        EXPECT_EQ(metal->sound() != nullptr, c.heard) << c.front << "/" << c.rear;
        EXPECT_NEAR(metal->gain(), c.demand, 1e-4f) << c.front << "/" << c.rear;
    }
    metal->reset();
}

TEST_F(VehicleTest, RemovedOnlyFarFromThePlayerAndBuiltAgain) {
    Ref<GameEngineLandscape> l = levelWith({{"file", "vhTest"}});
    RubeModel* node = rube(l.get());
    l->activateNode(node);
    const int built = bodies();
    const CGPoint at = node->vehicle()->getPosition();
    const double width = GameEngineDevice::Instance()->logicalScreenSize().width;
    GameHelper* gh = GameHelper::Instance();
    gh->setPlayerPosition(CGPoint{at.x + 100, at.y});
    // A player 100 points away keeps the vehicle.
    EXPECT_FALSE(node->allowedToRemove());
    gh->setPlayerPosition(CGPoint{at.x - width, at.y});
    EXPECT_FALSE(node->allowedToRemove()) << "exactly one screen width is not beyond it";
    // Removal needs a distance strictly beyond one logical screen width, on either side.
    gh->setPlayerPosition(CGPoint{at.x + width + 1, at.y});
    EXPECT_TRUE(node->allowedToRemove());

    // Deactivation removes the three bodies and drops the parsed state and the frame.
    l->deactivateNode(node);
    EXPECT_EQ(bodies(), built - 3) << "its bodies leave the world";
    EXPECT_FALSE(node->vehicle()->isParsed());
    EXPECT_FALSE(node->vehicle()->poFrame());
    node->tick(1 / 60.0);  // nothing to do while unbuilt

    // Reactivation parses again and restores the same body count.
    l->activateNode(node);
    EXPECT_EQ(bodies(), built);
    EXPECT_NEAR(node->vehicle()->getPosition().x, 200, 1e-3) << "built anew at its stored position";
}

TEST_F(VehicleTest, WithoutAUsableModelTheNodeStaysInert) {
    struct Case {
        const char* file;
        const char* logged;
    };
    // The cases are a missing file, an empty name, a model without bdFrame and a model without the
    // rear joint; each must be logged under the text given.
    for (const Case& c : {Case{"vhMissing", "vhMissing"}, Case{"", "names no model file"},
                          Case{"vhNoFrame", "vhNoFrame"}, Case{"vhOneJoint", "vhOneJoint"}}) {
        LogCapture log;
        Ref<GameEngineLandscape> l = levelWith({{"file", c.file}});
        const int before = bodies();
        RubeModel* node = rube(l.get());
        ASSERT_TRUE(node) << c.file;
        l->activateNode(node);
        // Ticking, deactivating and reactivating an inert node must neither add bodies nor log
        // "stays inert" again.
        node->tick(1 / 60.0);
        l->deactivateNode(node);
        l->activateNode(node);
        EXPECT_EQ(bodies(), before) << c.file << ": nothing stays in the world";
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
        EXPECT_LE(log.count("stays inert"), 1u) << c.file << ": logged once";
    }
}

}  // namespace
