/*
 * Checks that each built-in particle preset comes up with its documented settings, and then checks
 * edge cases of blending, budgets and lifetimes. presets() builds a static table of Preset rows
 * once. Each row pairs a factory from maker<T>() with the values the first test compares, getter
 * by getter, after it builds the system. The tests write a fire.png into the fixture's bundle, and
 * the presets pick that image up as their texture. TearDown unschedules everything before the base
 * teardown, because scheduled systems and the scheduler keep each other alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCParticleExamples.h"
#include "CCScheduler.h"
#include "CCTextureCache.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

class ParticlePresetsTest : public BundleGLTest {
protected:
    void SetUp() override {
        BundleGLTest::SetUp();
    }

    // Scheduled systems and their scheduler hold each other until cleanup.
    void TearDown() override {
        // This runs before the base TearDown, so the systems scheduled during a test are released
        // before the fixture's own cleanup.
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        BundleGLTest::TearDown();
    }

};

// One expected preset configuration. The fields follow the order of the getters checked in the
// first test, and a duration of -1 is what the endless presets report.
struct Preset {
    const char* name;
    std::function<Ref<CCParticleSystemQuad>()> make;
    uint64_t particles;
    float duration;
    CGPoint gravity;
    float speed, speedVar, radial, radialVar, tangential, tangentialVar, angle, angleVar;
    CGPoint position, posVar;  // for a 64 x 48 window
    float life, lifeVar, startSize, startSizeVar, emissionRate;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// Wraps T::node() in a Ref of the quad base class, so that rows of different preset types fit in
// one vector. Nothing is built until the lambda is called, so each preset sees the texture the
// test has already cached.
template <class T>
std::function<Ref<CCParticleSystemQuad>()> maker() {
    return [] { return Ref<CCParticleSystemQuad>(T::node()); };
}

// These are shared colour values for the table. kHalf has an alpha of 0, unlike the grey start
// colours of Fireworks and Flower.
const ccColor4F kNone{0, 0, 0, 0};
const ccColor4F kBlack{0, 0, 0, 1};
const ccColor4F kHalf{0.5f, 0.5f, 0.5f, 0};

const std::vector<Preset>& presets() {
    // Built on the first call and then reused. Most rates are the budget divided by the life, for
    // example Fireworks 1500 / 3.5 ≈ 428.6 per second and Galaxy 200 / 4 = 50. Explosion's 7000 is
    // its 700 over its 0.1 s duration. Snow and Rain use rates that are not derived this way.
    static const std::vector<Preset> table = {
        {"Fireworks", maker<CCParticleFireworks>(), 1500, -1, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, {32, 24},
         {0, 0}, 3.5f, 1, 8, 2, 1500 / 3.5f, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f},
         {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, false},
        {"Fire", maker<CCParticleFire>(), 250, -1, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, {32, 60}, {40, 20}, 3, 0.25f,
         54, 10, 250 / 3.f, {0.76f, 0.25f, 0.12f, 1}, kNone, kBlack, kNone, true},
        {"Sun", maker<CCParticleSun>(), 350, -1, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, {32, 24}, {0, 0}, 1, 0.5f, 30,
         10, 350, {0.76f, 0.25f, 0.12f, 1}, kNone, kBlack, kNone, true},
        {"Galaxy", maker<CCParticleGalaxy>(), 200, -1, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, {32, 24}, {0, 0}, 4,
         1, 37, 10, 50, {0.12f, 0.25f, 0.76f, 1}, kNone, kBlack, kNone, true},
        {"Flower", maker<CCParticleFlower>(), 250, -1, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, {32, 24}, {0, 0}, 4, 1,
         30, 10, 62.5f, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, kBlack, kNone, true},
        {"Meteor", maker<CCParticleMeteor>(), 150, -1, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, {32, 24}, {0, 0}, 2, 1,
         60, 10, 75, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kBlack, kNone, true},
        {"Spiral", maker<CCParticleSpiral>(), 500, -1, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, {32, 24}, {0, 0}, 12, 0,
         20, 0, 500 / 12.f, {0.5f, 0.5f, 0.5f, 1}, kHalf, {0.5f, 0.5f, 0.5f, 1}, kHalf, false},
        {"Explosion", maker<CCParticleExplosion>(), 700, 0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, {32, 24}, {0, 0},
         5, 2, 15, 10, 7000, {0.7f, 0.1f, 0.2f, 1}, kHalf, kHalf, kHalf, false},
        {"Smoke", maker<CCParticleSmoke>(), 200, -1, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, {32, 0}, {20, 0}, 4, 1, 60, 10,
         50, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kBlack, kNone, false},
        {"Snow", maker<CCParticleSnow>(), 700, -1, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, {32, 58}, {32, 0}, 45, 15, 10,
         5, 10, {1, 1, 1, 1}, kNone, {1, 1, 1, 0}, kNone, false},
        {"Rain", maker<CCParticleRain>(), 1000, -1, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, {32, 48}, {32, 0}, 4.5f, 0,
         4, 2, 20, {0.7f, 0.8f, 1, 1}, kNone, {0.7f, 0.8f, 1, 0.5f}, kNone, false},
    };
    return table;
}

// Compares each channel with float tolerance and tags the failure with the channel's role, so a
// mismatch names the colour that differs.
void expectColor(const ccColor4F& actual, const ccColor4F& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

TEST_F(ParticlePresetsTest, EveryPresetLoadsItsSettingsAndEmitsAtItsRate) {
    // An image with an alpha channel: premultiplied.
    ASSERT_TRUE(writeSolidPNG(bundle.file("fire.png"), 8, 8, 255, 128, 0, 200));
    // Goes through the shared cache, so the test can expect each preset to hold this exact texture
    // pointer.
    Ref<CCTexture2D> fire = CCTextureCache::sharedTextureCache()->addImage("fire.png");
    ASSERT_TRUE(fire && fire->hasPremultipliedAlpha());

    for (const Preset& p : presets()) {
        SCOPED_TRACE(p.name);
        // The system is built only now, after fire.png is cached, so the preset finds that
        // texture.
        Ref<CCParticleSystemQuad> s = p.make();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->totalParticles(), p.particles);
        EXPECT_FLOAT_EQ(s->duration(), p.duration);
        EXPECT_EQ(s->emitterMode(), ParticleModeGravity);
        EXPECT_EQ(s->gravity(), p.gravity);
        EXPECT_FLOAT_EQ(s->speed(), p.speed);
        EXPECT_FLOAT_EQ(s->speedVar(), p.speedVar);
        EXPECT_FLOAT_EQ(s->radialAccel(), p.radial);
        EXPECT_FLOAT_EQ(s->radialAccelVar(), p.radialVar);
        EXPECT_FLOAT_EQ(s->tangentialAccel(), p.tangential);
        EXPECT_FLOAT_EQ(s->tangentialAccelVar(), p.tangentialVar);
        EXPECT_FLOAT_EQ(s->angle(), p.angle);
        EXPECT_FLOAT_EQ(s->angleVar(), p.angleVar);
        EXPECT_EQ(s->position(), p.position);
        EXPECT_EQ(s->posVar(), p.posVar);
        // The preset's location is carried by the node position, not by the source offset.
        EXPECT_EQ(s->sourcePosition(), CGPointZero);
        EXPECT_FLOAT_EQ(s->life(), p.life);
        EXPECT_FLOAT_EQ(s->lifeVar(), p.lifeVar);
        EXPECT_FLOAT_EQ(s->startSize(), p.startSize);
        EXPECT_FLOAT_EQ(s->startSizeVar(), p.startSizeVar);
        EXPECT_FLOAT_EQ(s->endSize(), kCCParticleStartSizeEqualToEndSize);
        EXPECT_FLOAT_EQ(s->endSizeVar(), 0);
        EXPECT_FLOAT_EQ(s->startSpin(), 0);
        EXPECT_FLOAT_EQ(s->endSpinVar(), 0);
        EXPECT_FLOAT_EQ(s->emissionRate(), p.emissionRate);
        expectColor(s->startColor(), p.startColor, "startColor");
        expectColor(s->startColorVar(), p.startColorVar, "startColorVar");
        expectColor(s->endColor(), p.endColor, "endColor");
        expectColor(s->endColorVar(), p.endColorVar, "endColorVar");
        EXPECT_EQ(s->texture(), fire.get());
        EXPECT_EQ(s->blendAdditive(), p.additive);
        // For additive presets the blend pair is not compared. Only the non-additive pair with
        // premultiplied alpha is fixed.
        if (!p.additive) {
            EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
        }
        // The sun turns additive before its texture, whose blend rules then
        // leave the colours unpremultiplied.
        EXPECT_EQ(s->doesOpacityModifyRGB(), std::string(p.name) != "Sun");

        // One 0.1 s step. The expected count is the rate times 0.1, capped at the budget.
        // Fireworks gives 428.6 × 0.1 ≈ 42.9, and Explosion gives 7000 × 0.1 = 700, which equals
        // its cap. A tolerance of 1 absorbs the fractional particle left over.
        s->update(0.1);
        const double expected = std::min<double>(double(p.particles), p.emissionRate * 0.1);
        EXPECT_NEAR(double(s->particleCount()), expected, 1.0);
    }
}

TEST_F(ParticlePresetsTest, CountBlendAndLifetimeEdges) {
    // No image: the presets still build, with the pair for no texture.
    Ref<CCParticleFireworks> bare = CCParticleFireworks::node();
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->texture(), nullptr);
    // With no texture, the premultiplied pair is the default.
    EXPECT_EQ(bare->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    // An image without alpha: straight alpha, no premultiplied colours.
    std::vector<uint8_t> rgb(8 * 8 * 3, 180);
    // Overwrites fire.png with a three-channel image, so later presets load a texture without
    // premultiplied alpha.
    ASSERT_TRUE(writeTestPNG(bundle.file("fire.png"), 8, 8, PNG_FORMAT_RGB, rgb));
    Ref<CCParticleSmoke> smoke = CCParticleSmoke::node();
    EXPECT_EQ(smoke->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_FALSE(smoke->doesOpacityModifyRGB());

    // The rate follows the count given.
    Ref<CCParticleFire> fire = CCParticleFire::particleWithTotalParticles(90);
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->totalParticles(), 90u);
    // Fire lives 3 s, so a budget of 90 gives 90 / 3 = 30 per second.
    EXPECT_FLOAT_EQ(fire->emissionRate(), 30);

    // The explosion spends its budget in its tenth of a second, then shows
    // its particles for at most seven seconds.
    Ref<CCParticleExplosion> boom = CCParticleExplosion::node();
    // Three steps of 0.05 s pass the 0.1 s duration. At 7000 per second the 700 budget is spent,
    // and then emission stops.
    for (int i = 0; i < 3; ++i) boom->update(0.05);
    EXPECT_FALSE(boom->active());
    EXPECT_NEAR(double(boom->particleCount()), 700, 1);
    // At about 3.05 s, particles with a life of 5 ± 2 seconds (3 to 7) can still be alive. After
    // another 4 s, 7.05 s has passed and none remain.
    boom->update(2.9);
    EXPECT_GT(boom->particleCount(), 0u);
    boom->update(4.0);
    EXPECT_EQ(boom->particleCount(), 0u);

    // Snow and rain start along the whole width and fall.
    for (Ref<CCParticleSystemQuad> s :
         {Ref<CCParticleSystemQuad>(CCParticleSnow::node()), Ref<CCParticleSystemQuad>(CCParticleRain::node())}) {
        s->update(0.25);
        ASSERT_GT(s->particleCount(), 0u);
        // The pool is read directly through particles(), up to particleCount().
        for (uint64_t i = 0; i < s->particleCount(); ++i) {
            const sCCParticle& p = s->particles()[i];
            // Positions are checked against the emitter variance, not the window. Here x stays
            // within the 32-point half width plus a margin of 5. Particles start at y 0 relative
            // to the emitter, so y must be below zero after falling for 0.25 s.
            EXPECT_LE(std::abs(p.position.x), 32 + 5) << i;
            EXPECT_LT(p.position.y, 0) << i;
            // An angle of -90 in gravity mode gives a downward initial velocity.
            EXPECT_LT(p.mode.A.velocity.y, 0) << i;
        }
    }
}

}  // namespace
