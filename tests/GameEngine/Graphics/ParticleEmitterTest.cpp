/*
 * Exercises the pooled particle emitter and the particle manager on a default sheet holding one
 * white 4 x 4 frame, dot.png. Tests tick emitters in steps of 1/60 s and count active particles to
 * check the tickEmitSkip cadence, clamped start values, delayed per-axis gravity, screen bounds
 * and the vertical wrap. Particle files are plists in the bundle that must pass checks on pool
 * size, image and frame before an emitter is made; the manager drops finished CCParticleSystems
 * from its list and their parents.
 */
#include "CCParticleExamples.h"
#include "GameEngineParticleEmitter.h"
#include "GameEngineParticleManager.h"
#include "GameEngineSpriteSheet.h"
#include "GraphicsTestSupport.h"
#include "Log.h"

namespace {

class ParticleEmitterTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        restartOn("iphone5");
        writeSheet(kGameEngineSpriteSheetDefault, 16, 16, {{"dot.png", 0, 0, 4, 4}},
                   [](int, int) { return solid(255, 255, 255); });
        // Loaded before any emitter asks for dot.png.
        GameEngineSpriteSheet::defaultSpriteSheet();
    }
    Ref<GameEngineParticleEmitter> emitter(int count) {
        Ref<GameEngineParticleEmitter> e =
            GameEngineParticleEmitter::particleEmitterWithMaxParticles(count, "dot.png", CGPointMake(100, 100));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(e);
        return e;
    }
    void writeParticleFile(const std::string& name, Value::Dictionary keys) {
        // Written as NAME.particle; particleEmitterWithFile is given the name without extension.
        writePlist(name + ".particle", Value(std::move(keys)));
    }
};

TEST_F(ParticleEmitterTest, EmitsEveryTickEmitSkipPlusOneTicks) {
    struct Case {
        int skip;
        int ticks;
        int emitted;
    };
    // One emit every tickEmitSkip + 1 ticks: over 6 ticks, skip 1 gives 3 and skip 2 gives 2.
    for (const Case& c : {Case{0, 6, 6}, Case{1, 6, 3}, Case{2, 6, 2}}) {
        Ref<GameEngineParticleEmitter> e = emitter(10);
        e->tickEmitSkip = c.skip;
        e->startEmit();
        for (int i = 0; i < c.ticks; ++i) e->tick(1 / 60.0);
        EXPECT_EQ(e->cntActiveParticles(), c.emitted) << c.skip;
    }
}

TEST_F(ParticleEmitterTest, AFreedParticleIsReusedWhileThePoolHasRoom) {
    Ref<GameEngineParticleEmitter> e = emitter(3);
    // Fill the pool of 3, after which no inactive particle is left.
    for (int i = 0; i < 3; ++i) e->activateParticle();
    EXPECT_EQ(e->cntActiveParticles(), 3);
    EXPECT_FALSE(e->getInactiveParticle());
    // The first particle goes transparent and is retired at the next tick.
    e->particles()[0]->sprite()->setOpacity(0);
    e->tick(1 / 60.0);
    EXPECT_EQ(e->cntActiveParticles(), 2);
    EXPECT_EQ(e->getInactiveParticle(), e->particles()[0].get()) << "first free in pool order";
    e->activateParticle();
    EXPECT_EQ(e->cntActiveParticles(), 3);
    EXPECT_TRUE(e->particles()[0]->isActive());
}

TEST_F(ParticleEmitterTest, StartValuesStayInRange) {
    Ref<GameEngineParticleEmitter> e = emitter(200);
    // The bounds 240 and 15 below are 250 − 10 and 5 + 10, half the variance either side.
    e->color = ccColor3B{250, 5, 128};
    e->colorVar = ccColor3B{20, 20, 0};
    e->opacity = -40;  // below zero: clamped, not wrapped
    e->opacityVar = 10;
    // A variance far above the base could push scale below zero; the check is that it never does.
    e->scale = 0.01f;
    e->scaleVar = 1;
    for (int i = 0; i < 200; ++i) e->activateParticle();
    for (const auto& p : e->particles()) {
        const ccColor3B c = p->sprite()->color();
        EXPECT_GE(c.r, 240);
        EXPECT_LE(c.g, 15);
        EXPECT_EQ(p->sprite()->opacity(), 0);
        EXPECT_GE(p->sprite()->scale(), 0);
    }
    e->tick(1 / 60.0);
    EXPECT_EQ(e->cntActiveParticles(), 0) << "transparent particles retire at once";
}

TEST_F(ParticleEmitterTest, GravityActsPerAxisAfterItsDelay) {
    Ref<GameEngineParticleEmitter> e = emitter(1);
    e->gravity = CGPointMake(10, -10);
    e->activateParticle();
    GameEngineParticle* p = e->particles()[0];
    // Gravity is held back 0 s on x and 2 s on y.
    p->setLifeTimeBeforeGravityEffect(CGPointMake(0, 2));
    // 60 ticks make one second: x speed reaches 10 × 1 while y has not started.
    for (int i = 0; i < 60; ++i) p->tick(1 / 60.0);
    EXPECT_NEAR(p->speed().x, 10, 1e-3);
    EXPECT_EQ(p->speed().y, 0);
    // 61 more ticks pass the 2-second delay by one tick, so y speed turns negative.
    for (int i = 0; i < 61; ++i) p->tick(1 / 60.0);
    EXPECT_LT(p->speed().y, 0);
}

TEST_F(ParticleEmitterTest, BoundsFollowTheLogicalScreen) {
    Ref<GameEngineParticleEmitter> e = emitter(2);
    e->speed = CGPointMake(50, 20);
    // Moving right and up, the bounds are the far screen edges plus the offset: 568 + 30 and 320 +
    // 40.
    e->setScreenOffsetForDeactivation(CGPointMake(30, 40));
    EXPECT_EQ(e->deactivationScreenX, 568 + 30);
    EXPECT_EQ(e->deactivationScreenY, 320 + 40);
    e->speed = CGPointMake(-50, -20);
    e->setScreenOffsetForDeactivation(CGPointMake(30, 40));
    // Moving left, the x bound is the offset past the left edge, −30.
    EXPECT_EQ(e->deactivationScreenX, -30);

    // Vertical wrap beyond the screen height by swapScreenSizeY - height.
    e->swapScreenSizeY = 320 + 50;
    e->speed = CGPointZero;
    // Emitted at y 380 with speed 0, so only the wrap moves it: after one tick y reads 380 − 370 =
    // 10.
    e->emitScreenPos = CGPointMake(100, 380);
    // kNoBound takes the x bound out of play.
    e->deactivationScreenX = GameEngineParticleEmitter::kNoBound;
    e->activateParticle();
    e->tick(1 / 60.0);
    EXPECT_NEAR(e->particles()[0]->sprite()->position().y, 380 - 370, 1e-3);
}

TEST_F(ParticleEmitterTest, ParticleFilesAreCheckedBeforeUse) {
    // imagePath art/dot-hd.png is read as the frame dot.png, and color_r 300 is kept in the 8-bit
    // channel as 44, 300 − 256.
    writeParticleFile("good", {{"maxParticles", 16}, {"imagePath", "art/dot-hd.png"}, {"opacity", 200},
                               {"tickEmitSkip", 0}, {"color_r", 300.0}, {"deactivationScreenX", -1000000}});
    writeParticleFile("noopacity", {{"maxParticles", 4}, {"imagePath", "dot.png"}, {"scale", 1.0}});
    // maxParticles must lie between 0 and 4096; 5000 and −1 are refused with the lines below.
    writeParticleFile("huge", {{"maxParticles", 5000}, {"imagePath", "dot.png"}});
    writeParticleFile("negative", {{"maxParticles", -1}, {"imagePath", "dot.png"}});
    writeParticleFile("noimage", {{"maxParticles", 4}});
    writeParticleFile("noframe", {{"maxParticles", 4}, {"imagePath", "gone.png"}});
    // Out-of-range floats and integers still make an emitter that emits and ticks.
    writeParticleFile("wild", {{"maxParticles", 2}, {"imagePath", "dot.png"}, {"speedVar.x", 1e30},
                               {"color_g", -1e300}, {"opacity", 9000000000LL}});
    struct Case {
        const char* file;
        bool made;
        const char* line;
    };
    const Case cases[] = {
        {"good", true, nullptr},
        {"noopacity", true, nullptr},
        {"huge", false, "GameEngineParticleEmitter: maxParticles 5000 in huge is outside 0 to 4096"},
        {"negative", false, "GameEngineParticleEmitter: maxParticles -1 in negative is outside 0 to 4096"},
        {"noimage", false, "GameEngineParticleEmitter: particle file noimage has no imagePath"},
        {"noframe", false, "GameEngineParticle: frame gone.png not found"},
        {"absent", false, "GameEngineParticleEmitter: unable to read particle file absent"},
        {"wild", true, nullptr},
    };
    // Each file gets its own capture so each expected line counts once; a failure prints every
    // captured line.
    for (const Case& c : cases) {
        LogCapture log;
        Ref<GameEngineParticleEmitter> e = GameEngineParticleEmitter::particleEmitterWithFile(c.file, CGPointZero);
        EXPECT_EQ(bool(e), c.made) << c.file;
        if (c.line) EXPECT_EQ(log.count(c.line), 1u) << c.file << testing::PrintToString(log.lines());
        if (!e) continue;
        // Every emitter that was made must also get through four ticks of emitting.
        e->startEmit();
        for (int i = 0; i < 4; ++i) e->tick(1 / 60.0);
    }
    Ref<GameEngineParticleEmitter> good = GameEngineParticleEmitter::particleEmitterWithFile("good", CGPointZero);
    EXPECT_EQ(good->maxParticles(), 16);
    EXPECT_EQ(good->spriteFrameName(), "dot.png");
    EXPECT_EQ(good->color.r, 44);
    EXPECT_EQ(good->scale, 0) << "a missing key reads as 0";
    Ref<GameEngineParticleEmitter> dim = GameEngineParticleEmitter::particleEmitterWithFile("noopacity", CGPointZero);
    dim->tickEmitSkip = 0;
    dim->startEmit();
    dim->tick(1 / 60.0);
    EXPECT_EQ(dim->cntActiveParticles(), 0) << "opacity 0: retired at its first tick";
}

// Both systems live under one parent; done is stopped before being registered.
TEST_F(ParticleEmitterTest, ManagerDropsFinishedEffects) {
    GameEngineParticleManager* manager = GameEngineParticleManager::Instance();
    Ref<CCNode> parent = CCNode::node();
    Ref<CCParticleSystem> running = CCParticleSun::node();
    Ref<CCParticleSystem> done = CCParticleSun::node();
    parent->addChild(running);
    parent->addChild(done);
    done->stopSystem();
    manager->addParticleEffect(running);
    manager->addParticleEffect(done);
    // A tick drops the stopped system from the list and from its parent, keeping the running one.
    manager->tick(0);
    ASSERT_EQ(manager->particleEffects().size(), 1u);
    EXPECT_EQ(done->parent(), nullptr);
    // removeAll empties the list and detaches the running system too.
    manager->removeAll();
    EXPECT_TRUE(manager->particleEffects().empty());
    EXPECT_EQ(running->parent(), nullptr);
}

}  // namespace
