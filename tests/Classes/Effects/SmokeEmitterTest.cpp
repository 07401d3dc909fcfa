/*
 * Checks a pooled smoke emitter through its public calls: how large the pool is per device profile
 * and where its sprite batch node hangs, how emission spawns puffs, the random ranges of a puff's
 * opacity, scale, fade and drift, how tints are spread and clamped, and how an emitter whose image
 * is missing behaves. Each test builds its emitter with make() on the EffectsTest fixture, which
 * supplies the layer, bundle and onDevice used here. Particle sprites join the batch node only
 * while active, so its child count is used as a second view of the active count.
 */
#include <gtest/gtest.h>

#include "CCArray.h"
#include "EffectsTestSupport.h"
#include "GameEngineDevice.h"
#include "Log.h"
#include "SmokeEmitter.h"

namespace {

// children() can be null on a node that never had a child, so that case counts as 0 rather than
// being dereferenced.
size_t childCount(CCNode* node) { return node->children() ? node->children()->count() : 0; }

class SmokeEmitterTest : public EffectsTest {
protected:
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros only work in functions
    // returning void; the caller still gets the reference and asserts on it where needed.
    Ref<SmokeEmitter> make() {
        Ref<SmokeEmitter> e = SmokeEmitter::emitter();
        EXPECT_TRUE(e);
        return e;
    }
};

TEST_F(SmokeEmitterTest, PoolBySizeDetachedAndBlack) {
    struct Case {
        const char* device;
        int size;
    };
    // The pool size follows the device profile: 15 particles on the first profile, 40 on the
    // second.
    for (const Case& c : {Case{"iphone4", 15}, Case{"iphone5", 40}}) {
        onDevice(c.device);
        Ref<SmokeEmitter> e = make();
        ASSERT_EQ(e->particles().size(), size_t(c.size)) << c.device;
        ASSERT_TRUE(e->batchNode());
        EXPECT_EQ(e->batchNode()->spriteBatchNode()->parent(), layer.get()) << "in the fixed particle layer";
        EXPECT_EQ(childCount(e->batchNode()->spriteBatchNode()), 0u) << "sprites join only while active";
        for (const auto& p : e->particles()) {
            EXPECT_FALSE(p->isActive());
            // A channel sum of 0 means all three channels are 0, so every fresh particle starts
            // black.
            EXPECT_EQ(p->color().r + p->color().g + p->color().b, 0);
            EXPECT_EQ(p->startOpacity(), 155.0f);
        }
        EXPECT_FALSE(e->isEmitting());
    }
    // The menu layer wins over the fixed particle layer; freeing the emitter detaches its sheet.
    Ref<CCLayer> menu = CCLayer::node();
    // Once a menu layer is set, a new emitter puts its batch node there and not in the fixture's
    // particle layer.
    GameHelper::Instance()->setMenuLayer(menu.get());
    Ref<SmokeEmitter> e = make();
    CCSpriteBatchNode* batch = e->batchNode()->spriteBatchNode();
    EXPECT_EQ(batch->parent(), menu.get());
    // Dropping the only reference frees the emitter, and the menu layer must then have no children
    // left.
    e = nullptr;
    EXPECT_EQ(childCount(menu.get()), 0u);
}

TEST_F(SmokeEmitterTest, PuffsOnEverySecondTickFadeAndReset) {
    Ref<SmokeEmitter> e = make();
    e->setIsEmitting(true);
    e->setEmitPos({100, 50});
    e->setEmitSpeed({-125, 0});
    std::vector<int> startedOn;
    int active = 0;
    // Eight ticks of 1/60 s; a rise in activeCount marks a tick on which a puff started.
    for (int tick = 1; tick <= 8; ++tick) {
        e->tick(1 / 60.0);
        if (e->activeCount() > active) startedOn.push_back(tick);
        active = e->activeCount();
    }
    // One puff every second tick, the first on tick 2 and not on tick 1.
    EXPECT_EQ(startedOn, (std::vector<int>{2, 4, 6, 8}));
    EXPECT_TRUE(e->hasActiveParticles());
    EXPECT_EQ(childCount(e->batchNode()->spriteBatchNode()), size_t(active));

    // A small puff: opacity 58-69, scale 0.36-1.215, loss 4.5-4.635 per tick, drifting at 95-105 % speed.
    for (int i = 0; i < 60; ++i) {
        SmokeParticle* p = e->getInactiveParticle();
        if (!p) break;
        p->activateAt({100, 50}, false, {-125, 0});
        EXPECT_GE(p->spriteOpacity(), 58.0f);
        EXPECT_LE(p->spriteOpacity(), 69.375f);
        EXPECT_GE(p->sprite()->scale(), 0.36f - 1e-5f);
        EXPECT_LE(p->sprite()->scale(), 1.215f + 1e-5f);
        EXPECT_GE(p->opacityLoss(), 4.5f - 1e-5f);
        EXPECT_LE(p->opacityLoss(), 4.635f + 1e-5f);
        EXPECT_LE(p->speed().x, -118.75 + 1e-3);
        EXPECT_GE(p->speed().x, -131.25 - 1e-3);
        EXPECT_NEAR(p->sprite()->position().x, 100, 2.5);
        EXPECT_EQ(p->sprite()->zOrder(), 1000);
    }

    // Emission off: puffs fade out by themselves within about 15 ticks.
    e->reset();
    // reset deactivates every puff at once and takes their sprites out of the batch node.
    EXPECT_EQ(e->activeCount(), 0) << "reset removes the puffs at once";
    EXPECT_EQ(childCount(e->batchNode()->spriteBatchNode()), 0u);
    e->setIsEmitting(true);
    e->tick(1 / 60.0);
    e->tick(1 / 60.0);
    // After reset the two-tick cadence starts over, so two ticks give exactly one puff.
    ASSERT_EQ(e->activeCount(), 1);
    e->setIsEmitting(false);
    int ticks = 0;
    // The 100-tick cap ends the loop even if a puff never fades. Starting at 58-69.375 and losing
    // 4.5-4.635 per tick, a puff lasts from about 58 / 4.635 ≈ 12.5 to 69.375 / 4.5 ≈ 15.4 ticks.
    while (e->activeCount() > 0 && ticks < 100) {
        e->tick(1 / 60.0);
        ++ticks;
    }
    EXPECT_GE(ticks, 12);
    EXPECT_LE(ticks, 16);
    // hasActiveParticles still reads true on the tick at which activeCount reaches 0; one more
    // tick clears it.
    EXPECT_TRUE(e->hasActiveParticles()) << "the last puff took its tick";
    e->tick(1 / 60.0);
    EXPECT_FALSE(e->hasActiveParticles());
}

// Opacity falls by a fixed amount per tick, whatever the step, while position moves by speed ×
// step: a step of 1/6 s moves the puff ten times farther than 1/60 s but fades it by the same
// amount.
TEST_F(SmokeEmitterTest, FadeDoesNotDependOnTheStep) {
    Ref<SmokeEmitter> e = make();
    SmokeParticle* a = e->particles()[0].get();
    SmokeParticle* b = e->particles()[1].get();
    a->activateAt({0, 0}, false, {100, 0});
    b->activateAt({0, 0}, false, {100, 0});
    // The expected opacity after one tick is taken before ticking, from each particle's own random
    // start and loss.
    const float fa = a->spriteOpacity() - a->opacityLoss(), fb = b->spriteOpacity() - b->opacityLoss();
    const double xa = a->sprite()->position().x, xb = b->sprite()->position().x;
    a->tick(1 / 60.0);
    b->tick(1 / 6.0);
    EXPECT_FLOAT_EQ(a->spriteOpacity(), fa);
    EXPECT_FLOAT_EQ(b->spriteOpacity(), fb);
    EXPECT_NEAR(a->sprite()->position().x - xa, a->speed().x / 60, 1e-4);
    EXPECT_NEAR(b->sprite()->position().x - xb, b->speed().x / 6, 1e-4);
}

TEST_F(SmokeEmitterTest, TintsStayWithinTheChannel) {
    struct Case {
        ccColor3B base, variation;
        int lo[3], hi[3];
    };
    // Each channel lands within base ± variation/2, clamped to 0-255. For example, 167 ± 5 gives
    // 162-172; 250 ± 10 clamps to 240-255 and 5 ± 10 to 0-15; 255 ± 127.5 gives 128-255.
    const Case cases[] = {
        {{167, 79, 232}, {10, 8, 15}, {162, 75, 225}, {172, 83, 239}},
        {{250, 5, 100}, {20, 20, 0}, {240, 0, 100}, {255, 15, 100}},  // clamped, never wrapped
        {{255, 0, 0}, {255, 255, 0}, {128, 0, 0}, {255, 127, 0}},
    };
    Ref<SmokeEmitter> e = make();
    for (const Case& c : cases) {
        // Tints are random, so each case is drawn ten times over the whole pool.
        for (int round = 0; round < 10; ++round) {
            e->setParticleColors(c.base, c.variation);
            for (const auto& p : e->particles()) {
                const int ch[3] = {p->color().r, p->color().g, p->color().b};
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(ch[i], c.lo[i]) << i;
                    EXPECT_LE(ch[i], c.hi[i]) << i;
                }
            }
        }
    }
    // An active puff takes its tint at activation; black again on request.
    SmokeParticle* p = e->particles()[0].get();
    p->activateAt({0, 0}, false, {0, 0});
    // On activation the sprite takes the tint stored on the particle.
    EXPECT_EQ(p->sprite()->color().b, p->color().b);
    // setSmokeBlack sets the stored tint of every particle to black, the active one included.
    e->setSmokeBlack();
    EXPECT_EQ(p->color().r + p->color().g + p->color().b, 0);
    // Blown-up puffs are twice the size.
    e->blowUp();
    SmokeParticle* q = e->particles()[1].get();
    // After blowUp, a particle activated with the flag set scales between 1.6 and 5.4, against
    // 0.36-1.215 for a plain puff.
    q->activateAt({0, 0}, true, {0, 0});
    EXPECT_GE(q->sprite()->scale(), 1.6f - 1e-5f);
    EXPECT_LE(q->sprite()->scale(), 5.4f + 1e-5f);
}

TEST_F(SmokeEmitterTest, WithoutTheImageThereIsNoSmoke) {
    // The image is deleted from the bundle before the emitter is built, so the emitter cannot load
    // it.
    std::remove(bundle.file("particleSmokeExhaust.png").c_str());
    LogCapture log;
    Ref<SmokeEmitter> e = make();
    ASSERT_TRUE(e);
    // The emitter is still made, but with an empty pool, and the missing file is logged on exactly
    // one line.
    EXPECT_TRUE(e->particles().empty());
    EXPECT_EQ(log.count("particleSmokeExhaust.png"), 1u) << "one line";
    // Ticking, tinting and reset on the empty pool all run without ever producing an active
    // particle.
    e->setIsEmitting(true);
    for (int i = 0; i < 4; ++i) e->tick(1 / 60.0);
    e->setParticleColors({1, 2, 3}, {4, 5, 6});
    e->reset();
    EXPECT_FALSE(e->hasActiveParticles());
}

}  // namespace
