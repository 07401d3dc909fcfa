// Triggers, hanging objects that drop and crumbling ground in a loaded
// level, with rider parts and bike wheels as small bodies moved by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "AppPaths.h"
#include "CCGLView.h"
#include "Crumble.h"
#include "DynamicEx.h"
#include "Log.h"
#include "LevelObjectsTestSupport.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "Trigger.h"

namespace {

using Keys = Value::Dictionary;

// Fixture for the trigger, drop and crumble tests. It adds boulder nodes with physics turned on
// and reads a DynamicEx body's type and filter group, so a case can tell a hanging object from a
// dropped one.
class TriggersTest : public SceneryTest {
protected:
    // A 16 x 16 DynamicEx image node. emplace leaves a caller's own enablePhysics key in place, so
    // only a missing key is set to true.
    static Value boulder(const std::string& name, double x, double y, Keys keys = {}) {
        keys.emplace("enablePhysics", true);
        return image(node("DynamicEx", name, x, y, 16, 16, std::move(keys)), "stoneBoulder.png");
    }
    // False when there is no physic object or no body, so a bodiless object is neither static nor
    // dynamic here.
    static bool isStatic(DynamicEx* d) {
        return d->physicObject() && d->physicObject()->body() &&
               d->physicObject()->body()->GetType() == b2_staticBody;
    }
    static bool isDynamic(DynamicEx* d) {
        return d->physicObject() && d->physicObject()->body() &&
               d->physicObject()->body()->GetType() == b2_dynamicBody;
    }
    // Reads the group index of the body's first fixture only. It needs a body with a fixture, so
    // it is used only after the object has been activated.
    static int group(DynamicEx* d) {
        return d->physicObject()->body()->GetFixtureList()->GetFilterData().groupIndex;
    }
    // Places the part by hand, then runs a whole frame so that any contact begins or ends within
    // it.
    void moveTo(GameEnginePhysicObject* p, const CGPoint& at) {
        p->setPos(at);
        frame();
    }
};

// A trigger lists only the targets whose names it finds. It fires once per run, when a rider part
// touches it, and a landscape reset arms it again.
TEST_F(TriggersTest, FiresOnceARunAtTheNextTickAndAgainAfterARetry) {
    load({node("Trigger", "trigger", 100, 100, 40, 40,
               Keys{{"trigger0", "rockA"}, {"trigger1", "nobody"}, {"trigger2", "rockB"}, {"sound", "rumble.wav"}}),
          boulder("rockA", 300, 200), boulder("rockB", 340, 200)});
    Trigger* trigger = find<Trigger>("trigger");
    DynamicEx* a = find<DynamicEx>("rockA");
    DynamicEx* b = find<DynamicEx>("rockB");
    ASSERT_TRUE(trigger && a && b);
    // The missing name is passed over.
    EXPECT_EQ(trigger->arrayTriggerObjects(), (std::vector<GameEngineLandscapeNode*>{a, b}));
    // The first frame activates the trigger and builds its sensor, of physic type 11.
    frame();
    ASSERT_TRUE(trigger->physicObject());
    EXPECT_EQ(trigger->physicObject()->physicType(), 11);
    EXPECT_EQ(playing("rumble.wav"), 0);

    GameEnginePhysicObject* wheel = part(1, {600, 300});
    GameEnginePhysicObject* r1 = part(4, {620, 300});
    GameEnginePhysicObject* r2 = part(4, {640, 300});
    // Part type 1 is the wheel. Its contact must leave the trigger untouched.
    moveTo(wheel, {100, 100});
    EXPECT_FALSE(trigger->triggeredInThisRun()) << "a wheel is no rider part";
    // The contact comes in the physics step; the targets hear of it at the
    // next frame's tick.
    r1->setPos({95, 100});
    r2->setPos({105, 100});
    world()->tick(kStep);
    EXPECT_TRUE(trigger->shouldTrigger());
    EXPECT_FALSE(a->triggerNextTick());
    EXPECT_EQ(playing("rumble.wav"), 1) << "the sound plays at the first contact, once";
    // The landscape tick passes the trigger on. Either form is accepted, because the target's
    // countdown may already have started in this same tick.
    landscape->tick(kStep);
    EXPECT_TRUE(trigger->hasTriggered());
    EXPECT_TRUE(a->triggerNextTick() || a->countDownStaticToDynamic());
    EXPECT_TRUE(b->triggerNextTick() || b->countDownStaticToDynamic());
    world()->tick(kStep);
    // Leaving sends the end call; coming back in the same run does nothing.
    moveTo(r1, {620, 300});
    moveTo(r2, {640, 300});
    frame();
    EXPECT_TRUE(trigger->hasEndTriggered());
    frames(10);
    // Ten frames cover the default drop delay of 0.05 s, about 3 frames, for both boulders.
    ASSERT_TRUE(isDynamic(a));
    ASSERT_TRUE(isDynamic(b));
    r1->setPos({100, 100});
    world()->tick(kStep);
    EXPECT_FALSE(trigger->shouldTrigger()) << "once per run";
    EXPECT_EQ(playing("rumble.wav"), 1);
    moveTo(r1, {620, 300});
    // Retired and activated anew it still does not fire, but its sound plays
    // at the first contact of the new activation.
    landscape->deactivateNode(trigger);
    landscape->activateNode(trigger);
    r1->setPos({100, 100});
    world()->tick(kStep);
    EXPECT_FALSE(trigger->shouldTrigger());
    // The fresh activation plays the sound a second time, although it still does not fire.
    EXPECT_EQ(playing("rumble.wav"), 2);
    moveTo(r1, {620, 300});
    frame();

    // A retry: the boulders hang again and the trigger fires once more.
    landscape->reset();
    frame();
    // The reset clears the run flag and hangs the boulder back, static, at its loaded spot (300,
    // 200).
    EXPECT_FALSE(trigger->triggeredInThisRun());
    ASSERT_TRUE(isStatic(a));
    EXPECT_NEAR(a->position().x, 300, 1e-3);
    EXPECT_NEAR(a->position().y, 200, 1e-3);
    moveTo(r1, {100, 100});
    frame();
    EXPECT_TRUE(trigger->hasTriggered());
    frames(5);
    EXPECT_TRUE(isDynamic(a));
}

// Negative sizes mirror the node. A part at (110, 110), off the centre, must still fall inside the
// sensor.
TEST_F(TriggersTest, AMirroredTriggerCoversItsRectangle) {
    load({node("Trigger", "trigger", 100, 100, -40, -40, Keys{{"trigger0", "rock"}}), boulder("rock", 300, 200)});
    frame();
    GameEnginePhysicObject* r = part(4, {600, 300});
    moveTo(r, {110, 110});
    frame();
    EXPECT_TRUE(find<Trigger>("trigger")->hasTriggered());
}

TEST_F(TriggersTest, DropsAfterItsDelayWithForceSpinAndSoundOnce) {
    struct Case {
        const char* what;
        Keys keys;
        int notBefore, by;  // frames after the request
    };
    // At 60 frames a second, 0.05 s is 3 frames, so the window is 2..4. 0.4 s is 24 frames, so
    // 23..25. With no delay it switches at the first tick.
    const Case cases[] = {
        {"default delay 0.05 s", {}, 2, 4},
        {"delay 0.4 s", {{"dynamicToStaticDelay", 0.4}}, 23, 25},
        {"no delay", {{"dynamicToStaticDelay", 0.0}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys keys = c.keys;
        keys.emplace("angularVelocityOnDynamicSwitch", 3.0);
        keys.emplace("forceXOnSwitch", 5000.0);
        keys.emplace("soundOnDynamicSwitch", "rockLoose.wav");
        load({boulder("rock", 300, 200, keys)});
        frame();
        DynamicEx* rock = find<DynamicEx>("rock");
        ASSERT_TRUE(rock && isStatic(rock));
        EXPECT_EQ(rock->physicObject()->sprite(), nullptr) << "a hanging image stays put";
        // Asks for the switch with no source object.
        rock->triggeredBy(nullptr);
        int switchedAt = -1;
        for (int i = 1; i <= 40 && switchedAt < 0; ++i) {
            // Ticks the landscape before the world, as a frame does. The switch is then seen
            // before the physics step applies the force.
            landscape->tick(kStep);
            if (isDynamic(rock)) {
                switchedAt = i;
                // The spin right at the switch; the force moves it in the step.
                EXPECT_FLOAT_EQ(rock->physicObject()->getAngularVelocity(), 3.0f);
                world()->tick(kStep);
                // After one step, forceXOnSwitch of 5000 has pushed the rock to the right.
                EXPECT_GT(rock->physicObject()->getVelocity().x, 0);
            } else {
                world()->tick(kStep);
            }
        }
        EXPECT_GE(switchedAt, c.notBefore);
        EXPECT_LE(switchedAt, c.by);
        EXPECT_TRUE(rock->isTriggered());
        EXPECT_EQ(rock->physicObject()->sprite(), rock->sprite()) << "the body carries the image";
        EXPECT_EQ(playing("rockLoose.wav"), 1);
        // Triggered again, nothing more happens.
        rock->triggeredBy(nullptr);
        frames(5);
        EXPECT_EQ(playing("rockLoose.wav"), 1);
        // Stops every sound so the next case's count of rockLoose.wav starts again from zero.
        SimpleAudioEngine::sharedEngine()->soundEngine()->stopAllSounds();
    }
}

// An object that starts dynamic ignores both triggeredBy and its contact keys. No countdown starts
// and it never counts as triggered.
TEST_F(TriggersTest, AnObjectStartingDynamicIgnoresTriggersAndContacts) {
    load({boulder("rock", 300, 200, Keys{{"isDynamic", true}, {"dynamicOnAnyContact", int64_t(1)}})});
    frame();
    DynamicEx* rock = find<DynamicEx>("rock");
    ASSERT_TRUE(rock && isDynamic(rock));
    rock->triggeredBy(nullptr);
    frames(10);
    EXPECT_FALSE(rock->isTriggered());
    EXPECT_FALSE(rock->countDownStaticToDynamic());
}

TEST_F(TriggersTest, ContactRules) {
    struct Case {
        const char* what;
        Keys keys;
        int partType;
        bool drops;
        int groupAfter;
    };
    // Part types are 2 for the bike, 3 for terrain and 4 for a rider part. Collision type 2 moves
    // the rock into group -2. Type 3 only records the contact.
    const Case cases[] = {
        {"bike contact drops it", {{"dynamicOnBikeContact", int64_t(1)}}, 2, true, 0},
        {"terrain does not", {{"dynamicOnBikeContact", int64_t(1)}}, 3, false, 0},
        {"any contact", {{"dynamicOnAnyContact", int64_t(1)}}, 3, true, 0},
        {"type 2 stops meeting the bike", {{"collisionType", int64_t(2)}}, 4, false, -2},
        {"type 3 only notes it", {{"collisionType", int64_t(3)}}, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load({boulder("rock", 300, 200, c.keys)});
        frame();
        DynamicEx* rock = find<DynamicEx>("rock");
        ASSERT_TRUE(rock);
        GameEnginePhysicObject* p = part(c.partType, {600, 300});
        // 9 points above the centre of the 16-point boulder, at its top edge, so the next step
        // makes a contact.
        p->setPos({300, 209});
        world()->tick(kStep);
        // A type 2 object changes its group at the tick after the contact.
        if (c.groupAfter != 0) {
            // Right after the physics step, the group is still unchanged.
            EXPECT_EQ(group(rock), 0);
        }
        frames(6);
        EXPECT_EQ(isDynamic(rock), c.drops);
        EXPECT_EQ(group(rock), c.groupAfter);
        // hasContactedOnce is expected only in the cases that set a collisionType.
        EXPECT_EQ(rock->hasContactedOnce(), c.keys.count("collisionType") != 0);
        // Empties the fixture's parts before the next case loads its own rock.
        parts.clear();
    }
}

// Activation turns the keys into body marks and filter groups. dieOnContact sets userData4, and
// collision type 4 sets userData2 to 1.
TEST_F(TriggersTest, MarksAndGroupsSetAtActivation) {
    load({boulder("deadly", 100, 200, Keys{{"dieOnContact", int64_t(1)}}),
          boulder("soft", 140, 200, Keys{{"collisionType", int64_t(4)}}),
          boulder("ghost", 180, 200, Keys{{"collisionType", int64_t(1)}}),
          boulder("sinker", 220, 200, Keys{{"collideWithLandscape", int64_t(0)}, {"linearDamping", 2.0}}),
          boulder("loner", 260, 200, Keys{{"collideWithOtherDynamicEx", int64_t(0)}}),
          boulder("odd", 300, 200, Keys{{"fadeOutTime", std::nan("")}, {"forceXOnSwitch", INFINITY}})});
    frame();
    DynamicEx* deadly = find<DynamicEx>("deadly");
    DynamicEx* soft = find<DynamicEx>("soft");
    ASSERT_TRUE(deadly && soft);
    EXPECT_TRUE(deadly->physicObject()->userData4()) << "the bike crashes on touching it";
    EXPECT_EQ(deadly->physicObject()->userData2(), 0);
    EXPECT_EQ(soft->physicObject()->userData2(), 1.0f) << "a rider part may hit it";
    EXPECT_FALSE(soft->physicObject()->userData4());
    EXPECT_EQ(group(find<DynamicEx>("ghost")), -2);
    // Without landscape collision the rock takes the landscape's group, -7, set in load.
    EXPECT_EQ(group(find<DynamicEx>("sinker")), -7);
    EXPECT_FLOAT_EQ(find<DynamicEx>("sinker")->physicObject()->body()->GetLinearDamping(), 2.0f);
    // With no collision against other DynamicEx it gets group -4.
    EXPECT_EQ(group(find<DynamicEx>("loner")), -4);
    EXPECT_GE(deadly->density(), 0.5f);
    // Numbers that are not finite keep the defaults.
    EXPECT_EQ(find<DynamicEx>("odd")->fadeOutTime(), 1.5f);
    EXPECT_EQ(find<DynamicEx>("odd")->forceXOnSwitch(), 0.0f);
}

// After the bike's contact, the rock waits fadeOutDelayAfterBikeContact, then fades over
// fadeOutTime. A time of zero or less ends the body in one tick.
TEST_F(TriggersTest, FadesOutAfterTheBikeContactThenLetsTheBodyGo) {
    struct Case {
        const char* what;
        double fadeOutTime;
        int fadeTicks;  // from the first fading tick to the body's end
    };
    const Case cases[] = {{"half a second", 0.5, 30}, {"no time", 0.0, 1}, {"negative", -2.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load({boulder("rock", 2000, 200,
                      Keys{{"collisionType", int64_t(2)}, {"dynamicOnBikeContact", int64_t(1)},
                           {"fadeOutDelayAfterBikeContact", 1.0}, {"fadeOutTime", c.fadeOutTime}})});
        // Camera and player sit by the rock at x 2000, so it stays active while it fades.
        GameEngineCamera::Instance()->setPosition({1800, 0});
        gh()->setPlayerPosition({2000, 200});
        frame();
        DynamicEx* rock = find<DynamicEx>("rock");
        ASSERT_TRUE(rock && rock->physicObject());
        GameEnginePhysicObject* p = part(1, {1800, 400});
        p->setPos({2000, 209});
        world()->tick(kStep);
        parts.clear();
        int fadeStart = -1, gone = -1;
        float lastOpacity = 255;
        for (int i = 1; i <= 200 && gone < 0; ++i) {
            frame();
            if (rock->isFading() && fadeStart < 0) fadeStart = i;
            if (rock->physicObject() && rock->isFading()) {
                const int o = rock->sprite()->opacity();
                EXPECT_LT(o, lastOpacity);
                // Opacity falls linearly. For 0.5 s it loses 255 / 30 = 8.5 a frame, so it reaches
                // 0 after 30 frames, matching fadeTicks.
                EXPECT_NEAR(o, 255 - 255.0 / c.fadeOutTime / 60 * (i - fadeStart + 1), 1.01);
                lastOpacity = float(o);
            }
            if (!rock->physicObject()) gone = i;
        }
        // The fade begins about one second, the configured delay, after the contact.
        EXPECT_NEAR(fadeStart / 60.0, 1.0, 2.0 / 60);
        EXPECT_EQ(gone - fadeStart + 1, c.fadeTicks);
        ASSERT_TRUE(rock->sprite()) << "the image stays until the node is retired";
        // Gone, it is measured from (0, 0), not from where its body went.
        EXPECT_TRUE(rock->allowedToRemove());
        // From here, the nearby player keeps the rock, whose body is gone, from being removed.
        gh()->setPlayerPosition({300, 600});
        EXPECT_FALSE(rock->allowedToRemove());
        gh()->setPlayerPosition({700, 300});
        EXPECT_TRUE(rock->allowedToRemove());
    }
}

// A crumble falls 0.5 s after its first frame in view, with dirt and one of two gravel sounds.
// After that it re-arms in about one run in ten.
TEST_F(TriggersTest, CrumblesHalfASecondAfterComingIntoViewThenOneRunInTen) {
    load({node("Crumble", "crumble", 200, 100, 20, 20)});
    Crumble* crumble = find<Crumble>("crumble");
    ASSERT_TRUE(crumble);
    EXPECT_FLOAT_EQ(crumble->delay(), 0.5f);
    EXPECT_FALSE(crumble->done());
    int crumbledAt = -1;
    for (int i = 1; i <= 60 && crumbledAt < 0; ++i) {
        frame();
        if (crumble->done()) crumbledAt = i;
    }
    // Frame 1 activates it and counts the first step.
    EXPECT_NEAR(crumbledAt / 60.0, 0.5, 2.5 / 60);
    EXPECT_GT(DirtParticleManager::Instance()->activeCount(), 0);
    // Exactly one of the two gravel sounds plays.
    EXPECT_EQ(playing("gravel1.wav") + playing("gravel2.wav"), 1);
    // After a run that crumbled (or rolled none), one run in ten.
    int runs = 0, crumbles = 0;
    // After each reset, done() still being true means this run did not re-arm it. Only re-armed
    // runs are counted, and each must crumble within 40 frames.
    for (; runs < 1000; ++runs) {
        landscape->reset();
        if (crumble->done()) continue;
        ++crumbles;
        for (int i = 0; i < 40 && !crumble->done(); ++i) frame();
        ASSERT_TRUE(crumble->done());
    }
    // 1000 runs at a chance of 0.1 give about 100 crumbles. The 0.03 margin allows for chance.
    EXPECT_NEAR(double(crumbles) / runs, 0.10, 0.03);
    // A run that never sees it leaves the next run on the full chance.
    load({node("Crumble", "far", 3000, 100, 20, 20)});
    Crumble* far = find<Crumble>("far");
    ASSERT_TRUE(far);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(far->done()) << i;
        frames(2);
        landscape->reset();
    }
}

}  // namespace

namespace {

// The two test levels load, tick and reset even where none of the images,
// sounds, characters or shapes they name can be found (as the level
// loader's fuzz target loads them).
TEST(SceneryLevels, LoadWithoutTheirResources) {
    // Picks the OpenAL Soft null backend, so no audio device is needed. The 0 keeps any value
    // already set.
    setenv("ALSOFT_DRIVERS", "null", 0);
    TempDir empty;
    // Points the bundle at an empty directory, so no image, sound, character or shape file
    // resolves.
    AppPaths::setBundleDirectory(empty.path());
    // A small GL view supplies the context that loading sprites needs. The test stops if none can
    // be made.
    Ref<CCGLView> view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
    ASSERT_TRUE(view) << "no GLES 2.0 context";
    LevelObjectClasses::registerClasses();
    for (const char* name : {"testScenery", "testTriggers"}) {
        SCOPED_TRACE(name);
        // The level files themselves are still read from the test bundle by full path.
        std::optional<Bytes> bytes = readFileBytes(std::string(VM_TEST_BUNDLE) + "/" + name + ".landscape");
        ASSERT_TRUE(bytes);
        Ref<CCLayer> layer = CCLayer::node();
        Ref<GameEngineLandscape> level = GameEngineLandscape::landscape();
        level->setLayer(layer.get());
        // Physic type 3 and group -7, the same settings as the fixture's load.
        level->setPhysicType(3);
        level->setPhysicFilterGroupIndex(-7);
        level->setData(*bytes);
        level->load();
        EXPECT_GT(level->count(), 5);
        // 120 fixed steps, two seconds, each ticking the landscape before the world.
        for (int i = 0; i < 120; ++i) {
            level->tick(GameEnginePhysicWorld::kFixedStep);
            GameEnginePhysicWorld::Instance()->tick(GameEnginePhysicWorld::kFixedStep);
        }
        // A reset followed by one more tick runs the re-armed objects once as well.
        level->reset();
        level->tick(GameEnginePhysicWorld::kFixedStep);
    }
}

}  // namespace
