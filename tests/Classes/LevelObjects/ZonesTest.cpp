// The goal and the sensor zones in a real physics world: bodies of the
// bike's physic types (1 rear wheel, 2 front wheel, 4 rider part) and others
// are placed in and out of the zones and the world is stepped, so contacts
// reach the zones as in a race.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstdlib>

#include "AppPaths.h"
#include "BreakStrength.h"
#include "CCGLView.h"
#include "CCImage.h"
#include "CCLayer.h"
#include "CameraFactor.h"
#include "GameEngineAudio.h"
#include "GameEngineLandscapeClasses.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "Goal.h"
#include "GravityChanger.h"
#include "LevelObjectClasses.h"
#include "PhysicDummy.h"
#include "ScreenPosition.h"
#include "TestSupport.h"
#include "../../SoundEngine/SoundTestFiles.h"

namespace {

// Physic types as the file's header names them; kTerrain is a body type that no zone reacts to.
constexpr int kRear = 1, kFront = 2, kTerrain = 3, kRider = 4;

class ZonesTest : public ::testing::Test {
protected:
    // Writes the sounds the zones play and a flag image into a temporary bundle, then opens a GL
    // view that later steps need. It registers the level object classes so that zone() can find
    // factories. Gravity is set to zero so that parts stay where they are placed.
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        AppPaths::setBundleDirectory(bundle.path());
        AppPaths::setDocumentsDirectory(documents.path());
        for (const char* name : {"parachuteOpen.wav", "finished.wav", "applauseGoal.wav", "click.wav"})
            ASSERT_TRUE(writeSine(bundle.file(name), kWav16, 1, 22050, 2205));
        // A plain flag image.
        Ref<CCImage> flag = CCImage::imageWithPixels(16, 8, std::vector<uint8_t>(16 * 8 * 4, 255), true);
        ASSERT_TRUE(flag);
        std::optional<Bytes> png = flag->pngRepresentation();
        ASSERT_TRUE(png);
        writeBytes(bundle.file("goalFlag.png"), *png);
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        // Without a GLES 2.0 context the assertion stops the test here.
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        LevelObjectClasses::registerClasses();
        world()->world()->SetGravity(b2Vec2(0, 0));
    }
    // Drops the zones and bodies the test holds, because the physics world and GameHelper are
    // singletons shared by every test.
    void TearDown() override {
        nodes.clear();
        parts.clear();
    }

    static GameEnginePhysicWorld* world() { return GameEnginePhysicWorld::Instance(); }
    static GameHelper* gh() { return GameHelper::Instance(); }

    // A zone made by its registered class from a level dictionary (file
    // pixels: twice the points) and activated.
    template <class T>
    T* zone(const std::string& className, double x, double y, double w, double h, Value keys = Value::array(),
            double rotation = 0) {
        // Level files store positions and sizes in file pixels, so points are doubled and
        // truncated to integers: 100 becomes 200.
        Value d = Value::dictionary();
        // A Goal is an image node, so it also needs an image and a scale.
        d.set("Type", className == "Goal" ? "LandscapeNodeImage" : "LandscapeNodeObject");
        d.set("className", className);
        d.set("position.x", Value(int64_t(x * 2)));
        d.set("position.y", Value(int64_t(y * 2)));
        d.set("size.x", Value(int64_t(w * 2)));
        d.set("size.y", Value(int64_t(h * 2)));
        d.set("rotation", Value(rotation));
        if (className == "Goal") {
            d.set("image", "goalPole.png");
            d.set("scale.x", 1.0);
            d.set("scale.y", 1.0);
        }
        d.set("Keys", keys);
        // An unknown class records a failure and returns null instead of a node.
        const GameEngineLandscapeClasses::Info* info = GameEngineLandscapeClasses::find(className);
        EXPECT_TRUE(info) << className;
        if (!info) return nullptr;
        Ref<GameEngineLandscapeNode> node = info->factory(d, nullptr);
        EXPECT_TRUE(node) << className;
        if (!node) return nullptr;
        // onCreate builds the zone's body. Keeping the node in nodes keeps it alive until the test
        // clears the list.
        node->onCreate();
        nodes.push_back(node);
        // Yields null if the created node is not a T.
        return dynamic_cast<T*>(node.get());
    }

    // A small dynamic body of a physic type.
    GameEnginePhysicObject* part(int type, const CGPoint& at) {
        auto p = makeRef<GameEnginePhysicObject>();
        EXPECT_TRUE(p->createBoxBody(world(), at, 2, 2, 1, 0.5f, 0, false, false));
        p->setPhysicType(type);
        parts.push_back(p);
        return p.get();
    }

    // Contacts reach the zones only through a world step, so each move is followed by exactly one
    // step.
    static void step() { world()->tick(GameEnginePhysicWorld::kFixedStep); }
    static void moveTo(GameEnginePhysicObject* p, const CGPoint& at) {
        p->setPos(at);
        step();
    }

    // The world rectangle of a polygon fixture's vertices, in points.
    static CGRect extent(const b2Fixture* f) {
        // Assumes the first fixture is a polygon, which is true of every zone box here.
        const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int i = 0; i < poly->m_count; ++i) {
            const b2Vec2 p = f->GetBody()->GetWorldPoint(poly->m_vertices[i]);
            // World units are scaled by 8 to give points, the unit in which the expected boxes are
            // written.
            x0 = std::min(x0, p.x * 8.0), y0 = std::min(y0, p.y * 8.0);
            x1 = std::max(x1, p.x * 8.0), y1 = std::max(y1, p.y * 8.0);
        }
        return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
    }

    // The Keys entry of a level node is an array holding one dictionary.
    static Value keys(Value::Dictionary d) { return Value::array({Value(std::move(d))}); }

    TempDir bundle, documents;
    Ref<CCGLView> view;
    std::vector<Ref<GameEngineLandscapeNode>> nodes;
    std::vector<Ref<GameEnginePhysicObject>> parts;
};

TEST_F(ZonesTest, RiderPartsSetTheRaceValuesOtherBodiesDoNot) {
    struct Case {
        const char* what;
        int type;
        bool crashed;
        std::function<void()> build;
        std::function<void()> check;
    };
    // Each case builds one zone, lets a part of the given type enter it, and checks the GameHelper
    // values the zone sets. Rider parts change them, with a crash altering the result. Every other
    // type leaves the sentinel -1.
    const Case cases[] = {
        {"screen position speed 50", kRider, false,
         [&] { zone<ScreenPosition>("ScreenPosition", 0, 0, 40, 40, keys({{"x", 200.0}})); },
         [] {
             EXPECT_FLOAT_EQ(gh()->screenPosDestinationX(), 200);
             EXPECT_NEAR(gh()->screenPosModifySpeed(), 1.05f, 1e-5f);
         }},
        {"screen position speed 0", kRider, false,
         [&] { zone<ScreenPosition>("ScreenPosition", 0, 0, 40, 40, keys({{"transitionSpeed", int64_t(0)}})); },
         [] {
             // Without an x key the destination is 115, and transitionSpeed 0 gives speed 0.1.
             EXPECT_FLOAT_EQ(gh()->screenPosDestinationX(), 115);
             EXPECT_NEAR(gh()->screenPosModifySpeed(), 0.1f, 1e-6f);
         }},
        {"screen position speed 150 after a crash", kRider, true,
         [&] {
             zone<ScreenPosition>("ScreenPosition", 0, 0, 40, 40,
                                  keys({{"transitionSpeed", int64_t(150)}, {"x", 300.0}}));
         },
         [] {
             // After a crash the x key of 300 is not taken; the destination stays 115, while speed
             // 150 still yields 2.0.
             EXPECT_FLOAT_EQ(gh()->screenPosDestinationX(), 115);
             EXPECT_NEAR(gh()->screenPosModifySpeed(), 2.0f, 1e-6f);
         }},
        {"camera factor default speed", kRider, false,
         [&] { zone<CameraFactor>("CameraFactor", 0, 0, 40, 40, keys({{"scaleFactor", 0.7}})); },
         [] {
             EXPECT_FLOAT_EQ(gh()->cameraOverallScaleDestination(), 0.7f);
             EXPECT_NEAR(gh()->cameraOverallScaleModifySpeed(), 0.0029f, 1e-5f);
         }},
        {"camera factor 1.2 after a crash", kRider, true,
         [&] { zone<CameraFactor>("CameraFactor", 0, 0, 40, 40, keys({{"scaleFactor", 1.2}})); },
         [] { EXPECT_NEAR(gh()->cameraOverallScaleDestination(), 1.04f, 1e-5f); }},
        {"camera factor 1.0 after a crash", kRider, true,
         [&] { zone<CameraFactor>("CameraFactor", 0, 0, 40, 40, keys({{"scaleFactor", 1.0}})); },
         [] { EXPECT_NEAR(gh()->cameraOverallScaleDestination(), 1.0f, 1e-5f); }},
        {"break strength 150", kRider, false,
         [&] { zone<BreakStrength>("BreakStrength", 0, 0, 40, 40, keys({{"percent", 150.0}})); },
         [] { EXPECT_FLOAT_EQ(gh()->breakModifier(), 1.5f); }},
        // Wheels, terrain and bodies without a type leave every zone alone.
        {"screen position and a wheel", kRear, false,
         [&] { zone<ScreenPosition>("ScreenPosition", 0, 0, 40, 40, keys({{"x", 200.0}})); },
         [] { EXPECT_FLOAT_EQ(gh()->screenPosDestinationX(), -1); }},
        {"camera factor and a front wheel", kFront, false,
         [&] { zone<CameraFactor>("CameraFactor", 0, 0, 40, 40, keys({{"scaleFactor", 0.7}})); },
         [] { EXPECT_FLOAT_EQ(gh()->cameraOverallScaleDestination(), -1); }},
        {"break strength and terrain", kTerrain, false,
         [&] { zone<BreakStrength>("BreakStrength", 0, 0, 40, 40, keys({{"percent", 150.0}})); },
         [] { EXPECT_FLOAT_EQ(gh()->breakModifier(), -1); }},
        {"break strength and an untyped body", 0, false,
         [&] { zone<BreakStrength>("BreakStrength", 0, 0, 40, 40, keys({{"percent", 150.0}})); },
         [] { EXPECT_FLOAT_EQ(gh()->breakModifier(), -1); }},
    };
    // Each case resets the three values to -1 so that an untouched value is visible. The part
    // starts at (200, 200), outside the 40 x 40 box centred on the origin. One step settles it
    // there, then moveTo carries it to (5, 5) inside, so the contact begins during a step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gh()->setBikeCrashed(c.crashed);
        gh()->setScreenPosDestinationX(-1);
        gh()->setCameraOverallScaleDestination(-1);
        gh()->setBreakModifier(-1);
        c.build();
        GameEnginePhysicObject* p = part(c.type, {200, 200});
        step();
        moveTo(p, {5, 5});
        c.check();
        // Clearing and then stepping lets the world process the removals before the next case
        // builds its zone.
        nodes.clear();
        parts.clear();
        step();
    }
}

TEST_F(ZonesTest, GravityChangesWithTheFirstRiderPartInAndReturnsWithTheLast) {
    auto* changer = zone<GravityChanger>("GravityChanger", 0, 0, 60, 60,
                                         keys({{"gravity", int64_t(-20)}, {"percent", int64_t(150)}}));
    ASSERT_TRUE(changer);
    gh()->setAdditionalAccelerationFactor(0);
    // -50 differs from the zone's -20, so every change of gravity can be seen.
    world()->world()->SetGravity(b2Vec2(0, -50));
    GameEnginePhysicObject* a = part(kRider, {200, 0});
    GameEnginePhysicObject* b = part(kRider, {-200, 0});
    GameEnginePhysicObject* wheel = part(kRear, {0, 200});
    auto gravity = [] { return world()->world()->GetGravity().y; };
    // The parts hang still; only moves carry them.
    for (auto* p : {a, b, wheel}) p->body()->SetGravityScale(0);

    // A wheel entering first must not trigger the zone.
    moveTo(wheel, {0, 0});
    EXPECT_EQ(gravity(), -50) << "a wheel is no rider part";
    moveTo(a, {5, 0});
    EXPECT_EQ(gravity(), -20);
    EXPECT_FLOAT_EQ(gh()->additionalAccelerationFactor(), 1.5f);
    // Setting -33 shows whether a second rider part re-applies the zone's gravity; it does not.
    world()->world()->SetGravity(b2Vec2(0, -33));
    moveTo(b, {-5, 0});
    EXPECT_EQ(gravity(), -33) << "the second part changes nothing";
    // cntContact counts the rider parts inside the zone.
    EXPECT_EQ(changer->cntContact(), 2);
    moveTo(a, {200, 0});
    EXPECT_EQ(gravity(), -33) << "one part is still inside";
    moveTo(b, {-200, 0});
    // When the last part leaves, gravity returns to -50, the value stored when the first part
    // entered, not the -33 set in between. The acceleration factor becomes 1.0, not the 0 it held
    // before.
    EXPECT_EQ(gravity(), -50);
    EXPECT_FLOAT_EQ(gh()->additionalAccelerationFactor(), 1.0f);
    EXPECT_EQ(changer->cntContact(), 0);

    // Re-entering applies it again.
    moveTo(a, {0, 0});
    EXPECT_EQ(gravity(), -20);
    // onRemove with one part inside drops the count to 0 and destroys the body.
    changer->onRemove();
    EXPECT_EQ(changer->cntContact(), 0);
    EXPECT_FALSE(changer->physicObject());
}

// Taken away with rider parts inside, the zone hears their contacts end as
// its body goes and puts the gravity back. A zone freed with the rider
// inside (its level let go) hears nothing: the next run's start resets it.
TEST_F(ZonesTest, AGravityZoneTakenAwayWithTheRiderInsideRestoresTheGravity) {
    auto* changer = zone<GravityChanger>("GravityChanger", 0, 0, 60, 60,
                                         keys({{"gravity", int64_t(-20)}, {"percent", int64_t(150)}}));
    ASSERT_TRUE(changer);
    world()->world()->SetGravity(b2Vec2(0, -50));
    gh()->setAdditionalAccelerationFactor(1);
    GameEnginePhysicObject* a = part(kRider, {5, 0});
    GameEnginePhysicObject* b = part(kRider, {-5, 0});
    for (auto* p : {a, b}) p->body()->SetGravityScale(0);
    auto gravity = [] { return world()->world()->GetGravity().y; };
    step();
    ASSERT_EQ(changer->cntContact(), 2);
    ASSERT_EQ(gravity(), -20);
    // Removing the zone with two parts inside puts back -50 and sets the factor to 1.0 at once,
    // without waiting for a step.
    changer->onRemove();
    EXPECT_EQ(gravity(), -50);
    EXPECT_FLOAT_EQ(gh()->additionalAccelerationFactor(), 1.0f);
    EXPECT_EQ(changer->cntContact(), 0);
    EXPECT_FALSE(changer->physicObject());

    // Back again around the parts, then freed with them inside.
    changer->onCreate();
    step();
    ASSERT_EQ(changer->cntContact(), 2);
    ASSERT_EQ(gravity(), -20);
    nodes.clear();
    EXPECT_EQ(gravity(), -20);
    // Steps once after the zone is freed, then restores the gravity so later tests start from -50.
    step();
    world()->world()->SetGravity(b2Vec2(0, -50));
}

// Without a gravity key, entering and leaving change neither the gravity nor the acceleration
// factor.
TEST_F(ZonesTest, GravityChangerWithoutGravityLeavesItAlone) {
    zone<GravityChanger>("GravityChanger", 0, 0, 60, 60);
    world()->world()->SetGravity(b2Vec2(0, -50));
    gh()->setAdditionalAccelerationFactor(0.25f);
    GameEnginePhysicObject* p = part(kRider, {200, 0});
    p->body()->SetGravityScale(0);
    moveTo(p, {0, 0});
    moveTo(p, {200, 0});
    EXPECT_EQ(world()->world()->GetGravity().y, -50);
    EXPECT_FLOAT_EQ(gh()->additionalAccelerationFactor(), 0.25f);
}

// A node mirrored in the editor has a negative size; its box still covers
// the node's rectangle, with positive extents, for every zone.
TEST_F(ZonesTest, MirroredNodesMakeWholeBoxes) {
    // Each class is created at (100, 50) with size -40 x -24. The box must span 80 to 120 and 38
    // to 62 whatever the sign of the size. Each class exposes physicObject on its own, so every
    // one is tried in turn.
    for (const char* cls : {"GravityChanger", "PhysicDummy", "ScreenPosition", "CameraFactor", "BreakStrength"}) {
        SCOPED_TRACE(cls);
        zone<GameEngineLandscapeNode>(cls, 100, 50, -40, -24, keys({{"gravity", int64_t(-10)}}));
        GameEngineLandscapeNode* node = nodes.back().get();
        GameEnginePhysicObject* body = nullptr;
        if (auto* n = dynamic_cast<GravityChanger*>(node)) body = n->physicObject();
        if (auto* n = dynamic_cast<PhysicDummy*>(node)) body = n->physicObject();
        if (auto* n = dynamic_cast<ScreenPosition*>(node)) body = n->physicObject();
        if (auto* n = dynamic_cast<CameraFactor*>(node)) body = n->physicObject();
        if (auto* n = dynamic_cast<BreakStrength*>(node)) body = n->physicObject();
        ASSERT_TRUE(body && body->body());
        const b2Fixture* f = body->body()->GetFixtureList();
        ASSERT_TRUE(f) << "the box was refused";
        const CGRect box = extent(f);
        EXPECT_NEAR(box.origin.x, 80, 1e-3);
        EXPECT_NEAR(box.origin.y, 38, 1e-3);
        EXPECT_NEAR(box.size.width, 40, 1e-3);
        EXPECT_NEAR(box.size.height, 24, 1e-3);
        nodes.clear();
    }

    // The mirrored gravity changer works, and a mirrored solid dummy holds a
    // body up.
    world()->world()->SetGravity(b2Vec2(0, -50));
    // A mirrored gravity changer still applies its gravity when a rider part enters.
    zone<GravityChanger>("GravityChanger", 0, 0, -60, -60, keys({{"gravity", int64_t(-5)}}));
    GameEnginePhysicObject* rider = part(kRider, {300, 0});
    rider->body()->SetGravityScale(0);
    moveTo(rider, {0, 0});
    EXPECT_EQ(world()->world()->GetGravity().y, -5);
    nodes.clear();
    parts.clear();
    world()->world()->SetGravity(b2Vec2(0, -50));
    // A solid 200 x 20 box centred on the origin, so its top lies at 10 points. The crate is
    // dropped from 40 under gravity -50.
    zone<PhysicDummy>("PhysicDummy", 0, 0, -200, -20);
    GameEnginePhysicObject* crate = part(0, {0, 40});
    // The zone boxes have restitution 1: the crate bounces on the top at
    // 10 points and never falls through.
    double lowest = 1e9;
    for (int i = 0; i < 120; ++i) {
        step();
        lowest = std::min(lowest, crate->getPosition().y);
    }
    // The crate's lowest centre over 120 steps must stay between 11 and 13 points, above the box
    // top at 10.
    EXPECT_GT(lowest, 11.0);
    EXPECT_LT(lowest, 13.0);
}

TEST_F(ZonesTest, PhysicDummyTypeAndSensor) {
    struct Case {
        Value keys;
        int type;
        bool sensor;
    } cases[] = {
        {Value::array(), 9, false},
        {keys({{"physType", int64_t(0)}}), 9, false},
        {keys({{"physType", int64_t(5)}}), 5, false},
        {keys({{"sensor", int64_t(1)}}), 9, true},
    };
    // In each case the body is static. A physType of 0 or a missing one gives type 9, and 5 is
    // kept. A sensor key of 1 makes the fixture a sensor.
    for (const Case& c : cases) {
        auto* dummy = zone<PhysicDummy>("PhysicDummy", 0, 0, 20, 20, c.keys);
        ASSERT_TRUE(dummy && dummy->physicObject());
        EXPECT_EQ(dummy->physicObject()->physicType(), c.type);
        EXPECT_EQ(dummy->physicObject()->body()->GetFixtureList()->IsSensor(), c.sensor);
        EXPECT_EQ(dummy->physicObject()->body()->GetType(), b2_staticBody);
        // onRemove destroys the body, which is checked before the next case builds another.
        dummy->onRemove();
        EXPECT_FALSE(dummy->physicObject());
    }
}

TEST_F(ZonesTest, GoalIsTouchedOncePerRunByTheBikeOnly) {
    struct Case {
        const char* what;
        int type;
        bool crashed, touchedBefore, touched;
    } cases[] = {
        {"rear wheel", kRear, false, false, true},
        {"front wheel", kFront, false, false, true},
        {"rider part", kRider, false, false, true},
        {"terrain", kTerrain, false, false, false},
        {"untyped body", 0, false, false, false},
        {"rider part after a crash", kRider, true, false, false},
    };
    // The wheels and rider parts touch the goal; terrain, an untyped body and a rider part after a
    // crash do not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gh()->setGoalTouched(c.touchedBefore);
        gh()->setBikeCrashed(c.crashed);
        auto* goal = zone<Goal>("Goal", 0, 0, 10, 10);
        ASSERT_TRUE(goal);
        GameEnginePhysicObject* p = part(c.type, {100, 0});
        step();
        // (2, 20) lies inside the upright pole box, which the rotated case below shows to be 8
        // points across and 60 long around the node position.
        moveTo(p, {2, 20});
        EXPECT_EQ(gh()->goalTouched(), c.touched);
        // Time since the touch grows only after a touch; otherwise it stays 0.
        goal->tick(0.5);
        EXPECT_FLOAT_EQ(goal->timeSincePlayerTouch(), c.touched ? 0.5f : 0.0f);
        nodes.clear();
        parts.clear();
        step();
    }
}

TEST_F(ZonesTest, GoalBoxFlagAndApplause) {
    gh()->setGoalTouched(false);
    gh()->setBikeCrashed(false);
    // The current time of 12.5 is below the three-star time of 20 when the applause plays.
    gh()->setTime3Stars(20);
    gh()->setTime2Stars(30);
    gh()->setCurrentTime(12.5);
    auto layer = CCLayer::node();
    // The waving flag is added to this layer, which is checked below.
    gh()->setGameLayer(layer.get());
    // Rotation 90 counter-clockwise in the file: the pole lies along -x.
    auto* goal = zone<Goal>("Goal", 100, 100, 10, 10, Value::array(), 90);
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->path().empty()) << "no image of its own";
    EXPECT_FALSE(goal->sprite());
    ASSERT_TRUE(goal->physicObject());
    EXPECT_EQ(goal->physicObject()->physicType(), 10);
    const b2Fixture* f = goal->physicObject()->body()->GetFixtureList();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->IsSensor());
    const CGRect box = extent(f);
    // Turned by 90, the pole's box is 60 along x and 8 tall; its x origin is 70, which is 100 -
    // 30.
    EXPECT_NEAR(box.size.width, 60, 1e-3);
    EXPECT_NEAR(box.size.height, 8, 1e-3);
    EXPECT_NEAR(box.origin.x, 70, 1e-3);
    // The foot of the pole is 30 points "down" the turned pole.
    EXPECT_NEAR(goal->positionIntern().x, 130, 1e-4);
    EXPECT_NEAR(goal->positionIntern().y, 100, 1e-4);

    ASSERT_TRUE(goal->wavingSprite());
    EXPECT_EQ(goal->wavingSprite()->parent(), layer.get());
    // A file rotation of 90 counter-clockwise becomes a sprite rotation of -90.
    EXPECT_FLOAT_EQ(goal->wavingSprite()->rotation(), -90);

    GameEnginePhysicObject* wheel = part(kFront, {100, 300});
    step();
    // (80, 100) lies within the box, which runs from 70 to 130 in x.
    moveTo(wheel, {80, 100});
    ASSERT_TRUE(gh()->goalTouched());
    // The effect after the applause takes the next source of the ring.
    const int id = GameEngineAudio::Instance()->playEffectPitch("click.wav", 1.0f);
    // This assumes the sources are handed out in sequence, so the applause holds the id just
    // before the click's.
    const ALuint applause = ALuint(id) - 1;
    ALfloat pitch = 0, gain = 0;
    alGetSourcef(applause, AL_PITCH, &pitch);
    alGetSourcef(applause, AL_GAIN, &gain);
    EXPECT_NEAR(pitch, 1.15f, 1e-5f);
    EXPECT_NEAR(gain, 0.8f, 1e-5f);

    // The flag swings and settles back to the pole's rotation.
    goal->tick(0.25);
    // At t = 0.25 the expected angle is sin(1.0) x 45 / 1.0625 - 90, about 35.64 - 90 = -54.36
    // degrees.
    EXPECT_NEAR(goal->wavingSprite()->rotation(), std::sin(1.0) * 45 / (0.0625 + 1) - 90, 1e-3);
    // After 600 more ticks, which is 10 s, the swing has died down to within half a degree of the
    // pole's -90.
    for (int i = 0; i < 600; ++i) goal->tick(1.0 / 60);
    EXPECT_NEAR(goal->wavingSprite()->rotation(), -90, 0.5);

    // onRemove detaches the flag from the layer and drops the socket and the body.
    goal->onRemove();
    EXPECT_FALSE(goal->wavingSprite()->parent());
    EXPECT_FALSE(goal->spSocket());
    EXPECT_FALSE(goal->physicObject());
}

}  // namespace
