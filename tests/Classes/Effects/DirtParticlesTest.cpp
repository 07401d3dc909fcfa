/*
 * Tests the dirt particle pool of DirtParticleManager: how big it is on each device, which image
 * each particle takes from the level lists, the ground material or the alternate flag, and what
 * each effect request sets on the particles it takes. The EffectsTest fixture makes fresh
 * singletons for each device, so onDevice must run before dirt() to get the pool of the other
 * size. Requests take free particles in pool order, and a particle can be handed out again once it
 * is deactivated. A request on a full pool drops the particles it cannot place. tick moves,
 * shrinks and retires active particles, and carries camera-following ones along with the camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "DirtParticleManager.h"
#include "EffectsTestSupport.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"

namespace {

// dirt() fetches the singleton on every call because onDevice replaces it. length gives the size
// of a speed vector, so that speed ranges can be checked in any direction.
class DirtParticlesTest : public EffectsTest {
protected:
    DirtParticleManager* dirt() { return DirtParticleManager::Instance(); }
    double length(const CGPoint& p) { return std::hypot(p.x, p.y); }
};

TEST_F(DirtParticlesTest, PoolIsSizedByPerformanceAndMadeHidden) {
    struct Case {
        const char* device;
        int size;
    };
    // iphone4 rates at performance 2 or less and gets 25 particles, while iphone5 rates above that
    // and gets 100. The first assert keeps this table in step with the device's rating.
    for (const Case& c : {Case{"iphone4", 25}, Case{"iphone5", 100}}) {
        onDevice(c.device);
        ASSERT_EQ(GameEngineDevice::Instance()->devicePerformance() <= 2, c.size == 25) << c.device;
        DirtParticleManager* m = dirt();
        ASSERT_EQ(m->particles().size(), size_t(c.size)) << c.device;
        EXPECT_EQ(m->maxCount(), c.size);
        CCSpriteBatchNode* batch = GameEngineSpriteSheet::defaultSpriteSheet()->spriteBatchNode();
        for (size_t k = 0; k < m->particles().size(); ++k) {
            DirtParticle* p = m->particles()[k].get();
            ASSERT_TRUE(p->sprite()) << k;
            EXPECT_FALSE(p->sprite()->visible()) << "an unused particle must not show at the origin, " << k;
            EXPECT_FALSE(p->isActive());
            EXPECT_EQ(p->sprite()->parent(), batch);
            EXPECT_EQ(p->sprite()->zOrder(), DirtParticleManager::kParticleZ);
            // With no level images set, the default names alternate by index: even indices get
            // txSnow1.png and odd ones get txSnow2.png, so index 3 shows txSnow2.png.
            EXPECT_EQ(p->n(), k % 2 ? "txSnow2.png" : "txSnow1.png");
        }
    }
}

TEST_F(DirtParticlesTest, LevelImagesGoRoundThePoolAndParticlesAreReused) {
    DirtParticleManager* m = dirt();
    // Two names are dealt round the pool by index modulo two, in the same pattern as the defaults.
    m->setParticleTextures({"dirtA.png", "dirtB.png"});
    for (size_t k = 0; k < m->particles().size(); ++k)
        EXPECT_EQ(m->particles()[k]->n(), k % 2 ? "dirtB.png" : "dirtA.png") << k;
    // More than three names: the first three count.
    m->setParticleTextures({"dirtA.png", "dirtB.png", "dirtC.png", "altA.png"});
    EXPECT_EQ(m->orginalTextureNames().size(), 3u);
    // With three names, index 3 gives 3 % 3 = 0, so it takes the first name again; altA.png was
    // dropped.
    EXPECT_EQ(m->particles()[3]->n(), "dirtA.png");

    // A retired particle is the first one handed out again.
    m->createCrashEffectAt({100, 100}, 60, 0);
    // A crash at impact 60 takes the first 25 particles of the pool, so index 2 is among them.
    EXPECT_EQ(m->activeCount(), 25);
    // deactivate hides the sprite at once rather than on a later tick.
    m->particles()[2]->deactivate();
    EXPECT_FALSE(m->particles()[2]->sprite()->visible());
    EXPECT_EQ(m->getUnusedParticle(), m->particles()[2].get());
}

// The seven effects: count, gravity, camera flag and the ranges of their
// random values, over many requests.
TEST_F(DirtParticlesTest, TheSevenEffects) {
    // Each row holds inclusive bounds for one request: how many particles it activates, the y
    // gravity (the x gravity must be 0), whether positions follow the camera, the scale and its
    // change, and the size of the speed.
    struct Case {
        const char* name;
        std::function<void(DirtParticleManager*)> request;
        int minCount, maxCount;
        double gravityLo, gravityHi;
        bool followsCamera;
        float scaleLo, scaleHi, scaleModLo, scaleModHi;
        double speedLo, speedHi;
    };
    const CGPoint P{500, 300};
    // The rows show how the arguments choose a case: the accelerating drive particle is about
    // twice the scale of the rolling one and eight times as fast, and a crash at impact 0 takes 15
    // slower particles instead of 25.
    const Case cases[] = {
        {"drive accelerating", [&](DirtParticleManager* m) { m->createDriveParticleAt(P, 0, 100, true, true, true); },
         1, 1, -40, -40, true, 0.9375f, 1.875f, -3.5f, -2.5f, 5 * 8, 15 * 8},
        {"drive rolling", [&](DirtParticleManager* m) { m->createDriveParticleAt(P, 0, 15, true, false, false); }, 1,
         1, -40, -40, true, 0.4625f, 0.9375f, -3.5f, -2.5f, 5, 15},
        {"brake", [&](DirtParticleManager* m) { m->createBrakeParticleAt(P, 0, 100, true, true); }, 2, 2, -60, -60,
         false, 1.31f, 2.62f, -2.9f, -2.2f, 10, 300},
        {"crash slide", [&](DirtParticleManager* m) { m->createCrashSlideEffectAt(P, 85, 0); }, 1, 1, -100, -100,
         false, 0.9f, 1.1f, -0.8f, -0.2f, 170, 425},
        {"crash", [&](DirtParticleManager* m) { m->createCrashEffectAt(P, 60, 0); }, 25, 25, -110, -110, false,
         0.87f, 1.05f, -0.4f, -0.1f, 30, 120},
        {"crash slow", [&](DirtParticleManager* m) { m->createCrashEffectAt(P, 0, 0); }, 15, 15, -110, -110, false,
         0.8f, 0.9f, -0.4f, -0.1f, 17.5, 70},
        {"bump", [&](DirtParticleManager* m) { m->createBumpEffectAt(P, 60, 0, 0); }, 18, 18, -110, -110, false,
         0.54f, 0.77f, -0.4f, -0.1f, 12, 90},
        {"crumble", [&](DirtParticleManager* m) { m->createCrumbleEffectAt(P, 1); }, 5, 10, -133, -50, false, 0.6f,
         1.5f, -0.6f, -0.3f, 10, 25},
    };
    for (const Case& c : cases) {
        // Twenty rounds per row sample the random values. Resetting before each request frees the
        // whole pool, so the row's particles are exactly the first n.
        for (int round = 0; round < 20; ++round) {
            DirtParticleManager* m = dirt();
            m->reset();
            c.request(m);
            const int n = m->activeCount();
            ASSERT_GE(n, c.minCount) << c.name;
            ASSERT_LE(n, c.maxCount) << c.name;
            for (int k = 0; k < n; ++k) {
                DirtParticle* p = m->particles()[size_t(k)].get();
                ASSERT_TRUE(p->isActive()) << c.name << " takes particles in pool order";
                EXPECT_TRUE(p->sprite()->visible());
                EXPECT_EQ(p->gravity().x, 0) << c.name;
                EXPECT_GE(p->gravity().y, c.gravityLo) << c.name;
                EXPECT_LE(p->gravity().y, c.gravityHi) << c.name;
                EXPECT_EQ(p->mixPosWithCam(), c.followsCamera) << c.name;
                // The 1e-4 slack absorbs float rounding at the edges of each range.
                EXPECT_GE(p->scale(), c.scaleLo - 1e-4f) << c.name;
                EXPECT_LE(p->scale(), c.scaleHi + 1e-4f) << c.name;
                EXPECT_GE(p->scaleMod(), c.scaleModLo - 1e-4f) << c.name;
                EXPECT_LE(p->scaleMod(), c.scaleModHi + 1e-4f) << c.name;
                EXPECT_GE(length(p->speed()), c.speedLo - 1e-3) << c.name;
                EXPECT_LE(length(p->speed()), c.speedHi + 1e-3) << c.name;
                EXPECT_EQ(p->opacityMod(), 0) << "dirt never fades";
            }
        }
    }
}

TEST_F(DirtParticlesTest, EffectDirectionsAndThresholds) {
    DirtParticleManager* m = dirt();
    // Crash slides need an impact speed of 2.5.
    m->createCrashSlideEffectAt({0, 0}, 2.4f, 0);
    // An impact of 2.4 is just under the threshold, so no particle is made.
    EXPECT_EQ(m->activeCount(), 0);
    m->createCrashSlideEffectAt({0, 0}, 2.5f, 0);
    EXPECT_EQ(m->activeCount(), 1);

    // Spin makes a particle about three times in four, thrown backwards.
    m->reset();
    // made adds up the particles each call creates rather than the active total. Resetting once
    // more than 90 are active keeps the 100-particle pool from filling up and silently dropping
    // requests.
    int made = 0;
    for (int i = 0; i < 400; ++i) {
        const int before = m->activeCount();
        m->createSpinParticleAt({0, 0}, 0, 50, false);
        made += m->activeCount() - before;
        if (m->activeCount() > 90) m->reset();
    }
    // At three in four, 400 calls should give about 300 particles; the window from 250 to 350
    // leaves room for the randomness.
    EXPECT_GT(made, 250);
    EXPECT_LT(made, 350);

    // A bump carries 1.25 times the player's x speed; the crash throws up.
    m->reset();
    // An x speed of 400 times 1.25 is 500, and the bump's own speed is at most 90, so every
    // particle's x speed must be above 410.
    m->createBumpEffectAt({0, 0}, 60, 0, 400);
    for (int k = 0; k < m->activeCount(); ++k) EXPECT_GT(m->particles()[size_t(k)]->speed().x, 500 - 90);
    m->reset();
    m->createCrashEffectAt({0, 0}, 60, 0);
    // Only the particles the crash activated are checked, since the request fills the pool from
    // index 0.
    for (int k = 0; k < m->activeCount(); ++k) EXPECT_GT(m->particles()[size_t(k)]->speed().y, 0);
}

TEST_F(DirtParticlesTest, AFullPoolSkipsRequestsSilently) {
    // iphone4 gives the pool of 25.
    onDevice("iphone4");
    DirtParticleManager* m = dirt();
    while (m->getUnusedParticle()) m->createCrashEffectAt({0, 0}, 60, 0);
    // The loop repeats crash requests until getUnusedParticle returns null; a single crash at
    // impact 60 already takes all 25 particles.
    ASSERT_EQ(m->activeCount(), 25);
    std::vector<CGPoint> before;
    // The positions are kept so the test can show that a request on a full pool moves no particle.
    for (const auto& p : m->particles()) before.push_back(p->position());
    m->createCrashEffectAt({999, 999}, 60, 0);
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(m->particles()[k]->position().x, before[k].x) << "a full pool changes nothing";
    }
    // One free particle: a brake request (two particles) activates one.
    m->particles()[7]->deactivate();
    m->createBrakeParticleAt({0, 0}, 0, 50, true, true);
    EXPECT_EQ(m->activeCount(), 25);
    // The freed slot 7 is the one reused, so the brake request's second particle is the one
    // dropped.
    EXPECT_TRUE(m->particles()[7]->isActive());
}

TEST_F(DirtParticlesTest, ImageFollowsTheGround) {
    DirtParticleManager* m = dirt();
    GameHelper* gh = GameHelper::Instance();
    m->setParticleTextures({"dirtA.png", "dirtB.png", "dirtC.png"});
    m->setAlternateParticleTextures({"altA.png", "altB.png"});
    const std::set<std::string> level{"dirtA.png", "dirtB.png", "dirtC.png"}, alt{"altA.png", "altB.png"};
    struct Case {
        int type;
        bool alternateFlag;
        std::set<std::string> names;
        bool marked;
    };
    // Types 1001, 1002 and 1003 choose the grey, wood and stone images whatever the flag says. On
    // other types the flag chooses the alternate list. A particle given a material or alternate
    // image is marked.
    const Case cases[] = {
        {1001, false, {"txGrey1.png", "txGrey2.png"}, true},
        {1002, true, {"txWood1.png", "txWood2.png"}, true},
        {1003, false, {"txStone1.png", "txStone2.png"}, true},
        {3, true, alt, true},
        // Back on plain ground with the flag off, a marked particle gets a level image back.
        {3, false, level, false},
        {0, false, level, false},
    };
    // getUnusedParticle sets the image from the type set before it, but does not activate the
    // particle, so particle 0 is returned in every round.
    DirtParticle* p = m->particles()[0].get();
    for (const Case& c : cases) {
        gh->setUseAlternateParticleTexture(c.alternateFlag);
        m->setNextPhysicType(c.type);
        ASSERT_EQ(m->getUnusedParticle(), p);
        EXPECT_TRUE(c.names.count(p->n())) << c.type << " gave " << p->n();
        EXPECT_EQ(p->hasAlternateTexture(), c.marked) << c.type;
        // The recorded name and the sprite's frame must agree, so the frame rect is compared with
        // the sheet's frame for that name.
        EXPECT_EQ(p->sprite()->displayFrame()->rect(),
                  GameEngineSpriteSheet::defaultSpriteSheet()->getFrame(p->n())->rect())
            << "the sprite shows the recorded frame";
    }
    // Both material images are used.
    std::set<std::string> seen;
    m->setNextPhysicType(1002);
    // Fifty draws make it very unlikely that a random choice misses either of the two wood images.
    for (int i = 0; i < 50; ++i) seen.insert(m->getUnusedParticle()->n());
    EXPECT_EQ(seen.size(), 2u);
    // An unknown frame leaves the sprite's image as it was.
    m->setParticleTextures({"noSuchFrame.png"});
    EXPECT_EQ(p->n(), "noSuchFrame.png");
    EXPECT_TRUE(p->sprite()->displayFrame());

    // The alternate list remembers its previous first name.
    m->setAlternateParticleTextures({"dirtC.png"});
    EXPECT_EQ(m->alternateTexture1Prev(), "altA.png");
    // reset forgets the ground type.
    m->reset();
    // reset sets the type back to -1, which none of the type cases above use.
    EXPECT_EQ(m->nextPhysicType(), -1);
}

// The table pins down the mapping. woodBox gives 1002 but myWood gives 0, so where the word sits
// in the name matters. stoneWall gives 1003, while other stone, steel, stair, pipe and tyre names
// give 1001. Unmatched and empty paths give 0.
TEST_F(DirtParticlesTest, MaterialsByImageName) {
    struct Case {
        const char* path;
        int type;
    };
    for (const Case& c : {Case{"stoneGrey01.png", 1001}, Case{"stoneWall.png", 1003}, Case{"woodBox.png", 1002},
                          Case{"steelBeam.png", 1001}, Case{"stairs.png", 1001}, Case{"drainPipe.png", 1001},
                          Case{"tyre.png", 1001}, Case{"pipeBend.png", 1001}, Case{"grass.png", 0},
                          Case{"myWood.png", 0}, Case{"", 0}})
        EXPECT_EQ(DirtParticleManager::materialTypeForImagePath(c.path), c.type) << c.path;
}

TEST_F(DirtParticlesTest, MotionShrinkingAndTheCamera) {
    DirtParticleManager* m = dirt();
    GameEngineCamera* camera = GameEngineCamera::Instance();
    DirtParticle* follows = m->particles()[0].get();
    DirtParticle* stays = m->particles()[1].get();
    // follows gets a scale change of +3 and no speed or gravity. stays gets a speed of (60, 0) and
    // a gravity of (0, -120), and does not follow the camera.
    follows->activateWithWorldPos({100, 100}, {0, 0}, 0, 255, 0, 1, 3, {0, 0}, true);
    stays->activateWithWorldPos({100, 100}, {60, 0}, 0, 255, 0, 1, -0.1f, {0, -120}, false);
    // The sign of the scale change passed in is dropped, so +3 is stored as -3.
    EXPECT_FLOAT_EQ(follows->scaleMod(), -3) << "the scale change is never positive";

    // After reset the first tick ignores the camera's jump.
    m->reset();
    follows->activateWithWorldPos({100, 100}, {0, 0}, 0, 255, 0, 1, 0.1f, {0, 0}, true);
    stays->activateWithWorldPos({100, 100}, {60, 0}, 0, 255, 0, 1, -0.1f, {0, -120}, false);
    camera->setPosition({500, 40});
    m->tick(0.5);
    EXPECT_DOUBLE_EQ(follows->position().x, 100);
    // stays moves 60 * 0.5 = 30 in x. follows stays at 100 because the first tick after reset
    // takes no camera change.
    EXPECT_DOUBLE_EQ(stays->position().x, 130);
    // The move used the speed from before the tick, so y stays at 100, while the speed becomes 0 -
    // 120 * 0.5 = -60.
    EXPECT_DOUBLE_EQ(stays->speed().y, -60) << "gravity after the move";
    // Then it is carried by half the camera's movement.
    camera->setPosition({520, 30});
    m->tick(0.01);
    // The camera moved by (20, -10), and half of that puts follows at (110, 95).
    EXPECT_DOUBLE_EQ(follows->position().x, 110);
    EXPECT_DOUBLE_EQ(follows->position().y, 95);
    // stays ignores the camera: its x is 130 + 60 * 0.01 = 130.6.
    EXPECT_NEAR(stays->position().x, 130.6, 1e-9);
    EXPECT_NEAR(stays->position().y, 100 - 60 * 0.01, 1e-9);

    // Scale 1 at 3 per second: retired on the 20th tick of 1/60 s (0.32 s).
    m->reset();
    follows->activateWithWorldPos({0, 0}, {0, 0}, 0, 255, 0, 1, 3, {0, 0}, true);
    int ticks = 0;
    while (follows->isActive() && ticks < 100) {
        m->tick(1 / 60.0);
        ++ticks;
    }
    // Scale 1 falling by 3 per second needs 20 ticks of 1/60 s in exact arithmetic, so 19 is
    // accepted in case the float sum reaches zero one tick early.
    EXPECT_GE(ticks, 19);
    EXPECT_LE(ticks, 20);
    EXPECT_FALSE(follows->sprite()->visible());

    // deactivateAllParticles also clears the alternate marks.
    stays->setHasAlternateTexture(true);
    m->deactivateAllParticles();
    EXPECT_FALSE(stays->isActive());
    EXPECT_FALSE(stays->hasAlternateTexture());
}

}  // namespace
