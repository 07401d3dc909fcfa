/*
 * Tests how a bike reacts to contacts. Covered are which physic types it ignores, when a touch on
 * the rider crashes it and which death reason is recorded, and how a goal and a crash rule each
 * other out. Further cases cover how falling out ends a run, which types count as wheel ground
 * contacts, and what a crash does to the rider's bodies and joints. Most cases place a static box
 * from the fixture's staticBox on or around one bike body and tick once or twice so that the
 * contact reaches the bike. Helmet loss, body splitting at low speed, the impact-speed crash
 * limits and dust thrown by an animated character part whose collision delegate is the bike are
 * checked too.
 */
#include <gtest/gtest.h>

#include "BikeTestSupport.h"
#include "DirtParticleManager.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEngineSpriteSheet.h"

using namespace bikefixture;

namespace {
// A box around a bike body (points), so that it touches on the next step.
CGPoint around(GameEnginePhysicObject* po) { return po->getPosition(); }
// A point inside the upper half of the body (points): a small box there
// touches that body alone.
CGPoint onTopOf(GameEnginePhysicObject* po) {
    const CGPoint p = po->getPosition();
    return CGPoint{p.x, p.y + 1};
}
}  // namespace

TEST_F(BikeTest, IgnoredTypesAreExactlyTheBirdTriggerAndZoneTypes) {
    // Sweeps types -5 to 69: only 8, 11 to 14 and 17 to 20 may be ignored.
    for (int type = -5; type < 70; ++type) {
        const bool ignored = type == 8 || (type >= 11 && type <= 14) || (type >= 17 && type <= 20);
        EXPECT_EQ(Bike::isIgnoredPhysicType(type), ignored) << type;
    }
    // 40 = 32 + 8 and 75 = 64 + 11 share low bits with ignored types but are not ignored, so the
    // check compares whole values rather than masking bits.
    EXPECT_FALSE(Bike::isIgnoredPhysicType(32 + 8));
    EXPECT_FALSE(Bike::isIgnoredPhysicType(64 + 11));
    EXPECT_FALSE(Bike::isIgnoredPhysicType(1 << 30));
}

TEST_F(BikeTest, RiderContactsCrashByTheOtherSidesMarks) {
    // crash and deathReason are the expected results for each case: reason 1 with a crash, 0
    // without.
    struct Case {
        const char* what;
        int type;
        float userData2;
        bool deadly;
        bool neverBreak;
        bool crash;
        int deathReason;
    };
    // userData2 of 1.0 lets the rider touch a terrain box unharmed, and the deadly mark crashes
    // the bike even on type 0. neverBreak suppresses every crash, the deadly one included.
    const Case cases[] = {
        {"terrain", 3, 0, false, false, true, 1},
        {"level type 40", 40, 0, false, false, true, 1},
        {"touchable by the rider", 3, 1.0f, false, false, false, 0},
        {"bird", 8, 0, false, false, false, 0},
        {"trigger", 11, 0, false, false, false, 0},
        {"gravity zone", 19, 0, false, false, false, 0},
        {"deadly", 0, 0, true, false, true, 1},
        {"never breaks", 3, 0, false, true, false, 0},
        {"never breaks, deadly", 0, 0, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass restarts the helper and info and asserts an empty world, which holds only
        // because the end of the previous pass released box, bike and ground.
        GameHelper::Instance()->reset();
        GameHelper::Instance()->setBikeInfo(info);
        GameHelper::Instance()->setDeathReason(0);
        info->setNeverBreak(c.neverBreak);
        ASSERT_EQ(world->world()->GetBodyCount(), 0);
        Bike* bike = standingBike();
        ASSERT_TRUE(bike);
        bike->setState(Bike::kStateRiding);
        // The box sits one point above the head's centre, so it touches the head alone.
        Ref<GameEnginePhysicObject> box = staticBox(onTopOf(bike->poHead()), 1, 1, c.type);
        box->setUserData2(c.userData2);
        box->setUserData4(c.deadly);
        // By the second tick the crash must have taken effect, with nothing left pending for the
        // next tick.
        tick();
        tick();
        EXPECT_EQ(bike->isCrashed(), c.crash);
        EXPECT_EQ(GameHelper::Instance()->deathReason(), c.deathReason);
        EXPECT_FALSE(bike->crashNextTick());
        if (c.crash && !c.deadly) {
            EXPECT_TRUE(bike->isHeadCrash());
        }
        box = nullptr;
        bikeRef = nullptr;
        groundRef = nullptr;
    }
}

TEST_F(BikeTest, GoalFirstKeepsTheFinishAndAGoalWhileCrashedCountsNothing) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setState(Bike::kStateRiding);
    // A tall goal box around the frame: one tick records death reason 6 without crashing the bike.
    Ref<GameEnginePhysicObject> goal = staticBox(around(bike->poBikeFrame()), 4, 40, Bike::kTypeGoal, true);
    tick();
    EXPECT_EQ(GameHelper::Instance()->deathReason(), 6);
    EXPECT_FALSE(bike->isCrashed());
    // A later rider contact still crashes, but the finish stays.
    Ref<GameEnginePhysicObject> wall = staticBox(onTopOf(bike->poHead()), 1, 1, 3);
    // The wall then crashes the bike, yet the reason stays 6, so a later crash does not overwrite
    // a finish.
    tick();
    tick();
    EXPECT_TRUE(bike->isCrashed());
    EXPECT_EQ(GameHelper::Instance()->deathReason(), 6);
    goal = nullptr;
    wall = nullptr;

    // Crashed first: the goal sets nothing.
    GameHelper::Instance()->setDeathReason(0);
    // The new goal overlaps the already crashed frame; reason 0 after the tick shows that a
    // crashed bike does not finish.
    Ref<GameEnginePhysicObject> late = staticBox(around(bike->poBikeFrame()), 4, 40, Bike::kTypeGoal, true);
    tick();
    EXPECT_EQ(GameHelper::Instance()->deathReason(), 0);
}

TEST_F(BikeTest, FallingOutEndsTheRunEvenForANeverBreakingBike) {
    info->setNeverBreak(true);
    bikeRef = makeBike(info);
    ASSERT_TRUE(bikeRef);
    bikeRef->reset();
    // Placed at y = -60, one tick ends the run with reason 7 and an instant summary, even though
    // neverBreak is set.
    bikeRef->setPosition(CGPoint{0, -60});
    bikeRef->setState(Bike::kStateRiding);
    tick();
    EXPECT_TRUE(bikeRef->isCrashed());
    EXPECT_EQ(GameHelper::Instance()->deathReason(), 7);
    EXPECT_TRUE(GameHelper::Instance()->instantSummary());
}

TEST_F(BikeTest, WheelsCountGroundContactsByType) {
    struct Case {
        int type;
        bool counts;
    };
    // Types marked false must leave the front-wheel flags unset and the last type at 0. The other
    // types are recorded as the last front-wheel type and count as finding the start position.
    for (const Case c : {Case{0, true}, Case{7, true}, Case{8, false}, Case{9, true}, Case{10, false},
                         Case{12, false}, Case{15, true}, Case{16, true}, Case{19, false}, Case{21, true},
                         Case{27, true}, Case{40, true}}) {
        SCOPED_TRACE(c.type);
        bikeRef = makeBike(info);
        ASSERT_TRUE(bikeRef);
        bikeRef->reset();
        // Raised to y = 200, so on the first tick the front wheel touches the test box.
        bikeRef->setPosition(CGPoint{0, 200});
        Ref<GameEnginePhysicObject> box = staticBox(around(bikeRef->poWheelFront()), 2, 2, c.type);
        tick();
        EXPECT_EQ(bikeRef->hadFrontWheelContactOnce(), c.counts);
        EXPECT_EQ(bikeRef->lastFrontWheelContactPhysicType(), c.counts ? c.type : 0);
        EXPECT_EQ(bikeRef->frontWheelFoundStartPosition(), c.counts);
        box = nullptr;
        bikeRef = nullptr;
    }
}

TEST_F(BikeTest, AContactWithoutPointsKeepsTheLastWheelPoint) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    const CGPoint last = bike->lastImpactPointRear();
    const CGPoint way = bike->ptWay();
    // The standing bike must already hold a rear-wheel point, or comparing that point after the
    // tick would prove nothing.
    ASSERT_GT(last.x, -900);
    // A sensor the rear wheel passes through: a contact, but no point.
    Ref<GameEnginePhysicObject> zone = staticBox(around(bike->poWheelRear()), 3, 3, 0, true);
    tick();
    EXPECT_EQ(bike->lastRearWheelContactPhysicType(), 0);
    // The sensor contact brings no point, so lastImpactPointRear and ptWay must keep exactly their
    // earlier values.
    EXPECT_DOUBLE_EQ(bike->lastImpactPointRear().x, last.x);
    EXPECT_DOUBLE_EQ(bike->lastImpactPointRear().y, last.y);
    EXPECT_DOUBLE_EQ(bike->ptWay().x, way.x);
    EXPECT_DOUBLE_EQ(bike->ptWay().y, way.y);
}

TEST_F(BikeTest, CrashTurnsTheRiderIntoARagdoll) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    bike->setControlState(Bike::kControlAccelerate);
    ticks(20);
    GameHelper::Instance()->setForceBikeCrash(true);
    tick();
    ASSERT_TRUE(bike->isCrashed());
    EXPECT_TRUE(GameHelper::Instance()->bikeCrashed());
    // The crash grows the rider from six bodies to ten and removes both motor joints. It also
    // disables the helper body and leaves the frame, helper and wheels with no joints.
    EXPECT_EQ(bike->bikerBodies().size(), 10u);
    EXPECT_EQ(bike->motorJoint(0), nullptr);
    EXPECT_EQ(bike->motorJoint(1), nullptr);
    GameEnginePhysicObject* helper = bike->getPhysicObject("bdHelper");
    EXPECT_FALSE(helper->body()->IsEnabled());
    EXPECT_EQ(helper->body()->GetJointList(), nullptr);
    b2Body* frame = bike->poBikeFrame()->body();
    EXPECT_EQ(frame->GetJointList(), nullptr);
    EXPECT_EQ(bike->wheelRear()->GetJointList(), nullptr);
    EXPECT_EQ(bike->wheelFront()->GetJointList(), nullptr);
    for (const Ref<GameEnginePhysicObject>& po : bike->bikerBodies()) {
        EXPECT_EQ(po->physicType(), 4);
        EXPECT_EQ(jointsBetween(po->body(), frame), 0);
        // Every rider fixture, clones included, gets density 0.2 and group index -2; in Box2D
        // fixtures sharing a negative group index never collide with each other.
        for (b2Fixture* f = po->body()->GetFixtureList(); f; f = f->GetNext()) {
            EXPECT_FLOAT_EQ(f->GetDensity(), 0.2f);
            EXPECT_EQ(f->GetFilterData().groupIndex, -2);
        }
    }
    // The rider stays in one piece at low speed: legs and arms hang on the
    // torso, the head on its softened weld.
    b2Body* torso = bike->getPhysicObject("bdTorso")->body();
    EXPECT_EQ(jointsBetween(torso, bike->getPhysicObject("bdUpperLeg")->body()), 1);
    EXPECT_EQ(jointsBetween(torso, bike->bikerBodies()[6]->body()), 1);  // the cloned upper leg
    EXPECT_EQ(jointsBetween(torso, bike->bikerBodies()[2]->body()), 1);  // the shoulder
    EXPECT_EQ(jointsBetween(torso, bike->bikerBodies()[8]->body()), 1);  // the cloned upper arm
    // The head has no joint to the torso when splitHead was chosen, and otherwise a softened weld
    // plus a hinge; the weld's spring is then 3 Hz.
    EXPECT_EQ(jointsBetween(torso, bike->poHead()->body()), bike->splitHead() ? 0 : 2);  // soft weld and hinge
    if (!bike->splitHead()) {
        EXPECT_FLOAT_EQ(bike->getModelJoint("jtHeadWeld")->frequencyHz(), 3);
    }
    int active = 0;
    // Ten of the thirteen air infos are active after the crash; entry 1 is the head's and is also
    // userData3 of rider body 1.
    for (const Ref<ComponentAirInfo>& a : bike->componentAirInfos()) active += a->isActive();
    EXPECT_EQ(active, 10);
    EXPECT_TRUE(bike->componentAirInfos()[1]->isHead());
    EXPECT_EQ(bike->bikerBodies()[1]->userData3(), bike->componentAirInfos()[1].get());

    // Nothing drives or springs the loose wheels any more.
    ticks(120);
    EXPECT_EQ(bike->motorJoint(1), nullptr);
    bike->crash();  // a second crash changes nothing
    EXPECT_EQ(bike->bikerBodies().size(), 10u);
}

// A loose helmet flies off in the crash's direction with its own image, and
// the head shows its bare frame from then on.
TEST_F(BikeTest, ALooseHelmetFliesWithItsImageAndBaresTheHead) {
    // These frames name the images that the flying helmet and the bared head switch to; the head
    // first shows a third frame, so the switch can be seen.
    info->setFrameHelmetOnly("dirtA.png");
    info->setFrameHeadOnly("dirtB.png");
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    ASSERT_TRUE(sheet);
    Ref<CCSprite> head = sheet->spriteWithFrame("dirtC.png", bike->poHead()->getPos());
    bike->poHead()->setSprite(head.get());
    auto shapes = makeRef<GameEnginePhysicShapeDefinitionStorage>();
    // The storage gives the helmet image a circle of radius 16, from which createHelmet builds the
    // helmet's body.
    shapes->loadFromValue(Value::dictionary(
        {{"images", Value::array({Value::dictionary(
                        {{"image", "dirtA.png"},
                         {"shapes", Value::array({Value::dictionary({{"type", "circle"}, {"radius", 16}})})}})})}}));
    bike->setPhysicShapeDefintionStorage(shapes.get());
    // A head crash above 275 m/s always loses the helmet.
    bike->setIsHeadCrash(true);
    // 300 lies above the 275 limit named above, so losing the helmet does not depend on chance.
    bike->setPtVelocityOnCrash(CGPoint{300, 0});
    bike->createHelmet();
    GameEnginePhysicObject* helmet = bike->poHelmet();
    ASSERT_TRUE(helmet && helmet->body());
    EXPECT_EQ(helmet->physicType(), 4);
    // The helmet takes over the crash velocity, so its x velocity is exactly 300.
    EXPECT_FLOAT_EQ(helmet->getVelocity().x, 300);
    ASSERT_TRUE(helmet->sprite());
    EXPECT_TRUE(helmet->sprite()->isFrameDisplayed(sheet->getFrame("dirtA.png")));
    EXPECT_TRUE(head->isFrameDisplayed(sheet->getFrame("dirtB.png")));
    // One helmet per crash.
    bike->createHelmet();
    EXPECT_EQ(bike->poHelmet(), helmet);
}

TEST_F(BikeTest, SlowCrashesNeverSplitHipOrFeet) {
    Bike* bike = standingBike();
    ASSERT_TRUE(bike);
    // At speed 40 the split chance must be zero: 300 draws, each after clearing both flags, may
    // never set either flag.
    bike->setAbsoluteSpeed(40);
    for (int i = 0; i < 300; ++i) {
        bike->setSplitHip(false);
        bike->setSplitFeet(false);
        bike->calculateBodySplitChance();
        ASSERT_FALSE(bike->splitHip());
        ASSERT_FALSE(bike->splitFeet());
    }
}

TEST_F(BikeTest, ImpactSpeedCrashThresholds) {
    struct Case {
        const char* what;
        float prev, now;
        int lastRearType;
        float breakModifier;
        bool crash;
    };
    // A crash happens when the drop from prev to now exceeds 40, or 120 after a rear contact of
    // type 27, times breakModifier. 50 to 11 drops 39 with no crash, while 50 to 9 drops 41 and
    // crashes. 150 to 29 drops 121 and crashes. 50 to 29 drops 21, over 40 x 0.5 = 20, and
    // crashes. 0 to 60 is a rise.
    const Case cases[] = {
        {"below 40", 50, 11, 3, 1, false},
        {"above 40", 50, 9, 3, 1, true},
        {"on a plank 120", 150, 31, 27, 1, false},
        {"on a plank above 120", 150, 29, 27, 1, true},
        {"zone halves it", 50, 29, 3, 0.5f, true},
        {"standing start", 0, 60, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bike* bike = standingBike();
        ASSERT_TRUE(bike);
        GameHelper::Instance()->setBreakModifier(c.breakModifier);
        bike->setPrevAbsoluteSpeed(c.prev);
        bike->setAbsoluteSpeed(c.now);
        bike->setLastRearWheelContactPhysicType(c.lastRearType);
        bike->setAirTime(0);
        bike->checkSpeedCrash();
        EXPECT_EQ(bike->isCrashed(), c.crash);
        // The modifier is restored and both references cleared, so the next standingBike starts in
        // an empty world with normal limits.
        GameHelper::Instance()->setBreakModifier(1);
        bikeRef = nullptr;
        groundRef = nullptr;
    }
}

// A part of an animated character in physics mode whose collision delegate
// is the bike: bumping into something throws dust, unless the bike is a demo
// bike.
TEST_F(BikeTest, AnAnimatedCharacterPartThatHitsTheGroundThrowsDust) {
    // One keyframe of a part with a 16 x 16 physics size, packed as character data below, so that
    // toPhysic gives exactly one physic object.
    Value key = Value::dictionary({{"index", int64_t(0)},
                                   {"relativeImagePath", "parts/dirtA-hd.png"},
                                   {"anchorPoint.x", 4.0},
                                   {"anchorPoint.y", 4.0},
                                   {"scale.x", 1.0},
                                   {"scale.y", 1.0},
                                   {"physicType", int64_t(2)},
                                   {"physicSize.x", 16.0},
                                   {"physicSize.y", 16.0},
                                   {"density", 1.0},
                                   {"friction", 0.5},
                                   {"categoryBits", int64_t(1)},
                                   {"maskBits", int64_t(0xFFFF)}});
    Value file = Value::dictionary(
        {{"AnimationTime", int64_t(1000)},
         {"FrameTime", int64_t(100)},
         {"component", Value::dictionary({{"name", "block"}, {"keyframes", Value::array({key})}})}});
    const Bytes bytes = *GameEngineDataFile::pack(file, DataFileType::Character);
    // The character's parts live in the shared world, so the ground is built there too, with the
    // terrain type the dust must carry.
    GameEnginePhysicWorld* shared = GameEnginePhysicWorld::Instance();
    Ref<GameEnginePhysicObject> ground = GameEnginePhysicObject::objectWithDelegate(nullptr);
    ASSERT_TRUE(ground->createBoxBody(shared, CGPoint{40, 20}, 100, 4, 0, 0.6f, 0, true, false));
    ground->setPhysicType(Bike::kTypeTerrain);
    // Demo type 0 must throw dust on contact; demo type 1 must throw none.
    for (int demoType : {0, 1}) {
        SCOPED_TRACE(demoType);
        Bike* bike = standingBike();
        ASSERT_TRUE(bike);
        bike->setDemoType(demoType);
        // The part's image is a frame of the default sheet: a character of
        // that sheet shows it.
        GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
        Ref<GameEngineAnimatedCharacter> character = GameEngineAnimatedCharacter::characterWithSpriteSheet(sheet);
        character->addAnimation(GameEngineAnimatedCharacterAnimation::animationWithData(bytes, "block", character.get()).get());
        sheet->addSprite(character.get(), 0);
        character->setPosition({40, 40});
        character->playAnimation("block");
        character->toPhysic();
        ASSERT_EQ(character->physicObjects().size(), 1u);
        // Making the bike the root's collision delegate is how the part's contact reaches the
        // bike.
        character->activeAnimation()->root()->setCollisionDelegate(bike);
        character->setLinearVelocity({0, -10});
        DirtParticleManager* dirt = DirtParticleManager::Instance();
        // Cleared each pass, so activeCount sees only this pass's dust.
        dirt->reset();
        GameEnginePhysicObject* part = character->physicObjects()[0].get();
        // Falling at 10 from y = 40, the part gets up to 60 fixed steps of the shared world to
        // reach the ground box at y = 20.
        for (int i = 0; i < 60 && !part->hasContact(false); ++i) shared->tick(GameEnginePhysicWorld::kFixedStep);
        ASSERT_TRUE(part->hasContact(false)) << "the part reached the ground";
        EXPECT_EQ(dirt->activeCount() > 0, demoType == 0);
        if (demoType == 0) {
            EXPECT_EQ(dirt->nextPhysicType(), Bike::kTypeTerrain);
        }
        // The character is reset and removed before the next pass builds a new one.
        character->reset();
        character->removeFromParentAndCleanup(true);
        bikeRef = nullptr;
        groundRef = nullptr;
    }
}
