/*
 * Tests the base particle system and its quad renderer. It covers loading effects from XML and
 * binary property lists with file-based or embedded textures, and rejecting bad files with a log
 * message. It also covers emission timing, particle motion, blend rules, the quad and index
 * buffers, and drawing. sparkDictionary is a complete baseline effect that each test edits. The
 * fixture writes a red 4 × 4 PNG, keeps its bytes for embedding and creates an fx folder.
 * RecordingSystem captures the positions handed to the drawing hook and counts postStep calls, so
 * motion can be checked without rendering. drawAndRead samples one pixel after visiting a node.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "Assert.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCScheduler.h"
#include "CCParticleSystem.h"
#include "CCParticleSystemQuad.h"
#include "CCSpriteFrame.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "FileIO.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// Builds a quad system from an in-memory dictionary without any file. It returns null when
// initialisation fails, so callers can assert on the result.
Ref<CCParticleSystemQuad> quadFromDictionary(const Value& d) {
    Ref<CCParticleSystemQuad> s = makeRef<CCParticleSystemQuad>();
    return s->initWithDictionary(d) ? s : nullptr;
}

// Produces the base64 text that textureImageData expects, used to embed compressed PNG bytes in a
// dictionary.
std::string base64Of(const Bytes& b) { return PropertyList::base64Encode(b.data(), b.size()); }

// A complete gravity-mode effect: still white particles of 16 points that
// live 10 seconds, emitted at 10 per second.
Value sparkDictionary() {
    // The rate is derived from maxParticles over particleLifespan, 100 / 10 = 10 per second. The
    // source position 32, 24 ends up as the node position, with a zero source offset.
    Value d = Value::dictionary({
        {"maxParticles", 100},         {"angle", 90},
        {"angleVariance", 0},          {"duration", -1},
        {"blendFuncSource", 1},        {"blendFuncDestination", 771},
        {"startColorRed", 1},          {"startColorGreen", 1},
        {"startColorBlue", 1},         {"startColorAlpha", 1},
        {"finishColorRed", 1},         {"finishColorGreen", 1},
        {"finishColorBlue", 1},        {"finishColorAlpha", 1},
        {"startParticleSize", 16},     {"finishParticleSize", -1},
        {"sourcePositionx", 32},       {"sourcePositiony", 24},
        {"emitterType", 0},            {"gravityx", 0},
        {"gravityy", 0},               {"speed", 0},
        {"particleLifespan", 10},      {"textureFileName", "spark.png"},
    });
    return d;
}

class ParticleSystemTest : public BundleGLTest {
protected:
    void SetUp() override {
        BundleGLTest::SetUp();
        // A solid, opaque red image, so a sampled pixel with red 255 and green 0 shows that a
        // particle was drawn there.
        ASSERT_TRUE(writeSolidPNG(bundle.file("red.png"), 4, 4, 255, 0, 0, 255));
        // These bytes are kept so tests can compress them and embed them as textureImageData.
        pngBytes = *readFileBytes(bundle.file("red.png"));
        // The fx folder lets tests check that texture names resolve relative to the plist's
        // folder.
        std::filesystem::create_directories(bundle.file("fx"));
    }

    // Scheduled systems and their scheduler hold each other until cleanup.
    void TearDown() override {
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        BundleGLTest::TearDown();
    }

    // Writes the same dictionary as either a binary or an XML property list, so one case table can
    // cover both formats.
    void writePlist(const std::string& name, const Value& dict, bool binary) {
        if (binary)
            writeBytes(bundle.file(name), *PropertyList::toBinary(dict));
        else
            writeText(bundle.file(name), PropertyList::toXML(dict));
    }

    // Clears to black, draws the node and reads one pixel.
    static std::vector<uint8_t> drawAndRead(CCNode* node, int x, int y) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit();
        std::vector<uint8_t> px(4);
        // Reads in window coordinates. Glancing at the sampled pixel shows whether a particle
        // covered that point.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // The raw file bytes of red.png, loaded in SetUp.
    Bytes pngBytes;
};

// A base system whose drawing hook records what it was handed.
class RecordingSystem : public CCParticleSystem {
public:
    // The EXPECT reports a failed init but still returns the object, so the test continues.
    static Ref<RecordingSystem> make(uint64_t n) {
        Ref<RecordingSystem> s = makeRef<RecordingSystem>();
        EXPECT_TRUE(s->initWithTotalParticles(n));
        return s;
    }
    // Only records the position the base update hands over for each particle. The particle pointer
    // is ignored, and no quads are written.
    void updateQuadWithParticle(sCCParticle*, const CGPoint& p) override { positions.push_back(p); }
    // Counts calls so a test can check that postStep runs once per update even while hidden.
    void postStep() override { ++postSteps; }
    // Exposes the protected elapsed time, to show whether the duration clock advanced.
    float elapsed() const { return _elapsed; }
    std::vector<CGPoint> positions;
    int postSteps = 0;
};

TEST_F(ParticleSystemTest, BothFileKindsLoadAsXMLAndBinaryEmitAndRender) {
    // embedded chooses between textureImageData and a file next to the plist. gzipHeader chooses
    // the gzip or the zlib wrapper for compressBytes.
    struct Case {
        const char* name;
        bool embedded, gzipHeader, binary;
    };
    const Case cases[] = {
        {"file texture, XML", false, false, false},
        {"file texture, binary", false, false, true},
        {"embedded gzip, XML", true, true, false},
        {"embedded gzip, binary", true, true, true},
        {"embedded zlib, XML", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the cache and deletes the copied image, so each case loads its texture fresh.
        // This also means the embedded cases cannot fall back to a file.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        std::filesystem::remove(bundle.file("fx/spark.png"));
        Value d = sparkDictionary();
        if (c.embedded)
            d.set("textureImageData", base64Of(compressBytes(pngBytes, c.gzipHeader)));
        else
            std::filesystem::copy_file(bundle.file("red.png"), bundle.file("fx/spark.png"));
        d.set("maxParticles", "100");  // digits in a string read as the number
        writePlist("fx/spark.plist", d, c.binary);

        // The plist lives in fx, and the texture is cached under fx/spark.png, as the next checks
        // expect.
        Ref<CCParticleSystemQuad> system = CCParticleSystemQuad::particleWithFile("fx/spark.plist");
        ASSERT_TRUE(system);
        ASSERT_TRUE(system->texture());
        EXPECT_EQ(system->texture(), CCTextureCache::sharedTextureCache()->textureForKey("fx/spark.png").get());
        EXPECT_EQ(system->totalParticles(), 100u);
        // 100 particles over a 10 s lifespan.
        EXPECT_FLOAT_EQ(system->emissionRate(), 10.f);
        EXPECT_EQ(system->position(), CGPointMake(32, 24));
        EXPECT_EQ(system->sourcePosition(), CGPointZero);

        // At 10 per second, 0.55 s gives 5.5 particles, truncated to 5. With speed 0 they all sit
        // at the emitter.
        system->update(0.55);  // five particles at the emitter
        EXPECT_EQ(system->particleCount(), 5u);
        // A whole system costs one draw call.
        unsigned before = ccDrawCallCount;
        std::vector<uint8_t> centre = drawAndRead(system, 32, 24);
        EXPECT_EQ(ccDrawCallCount, before + 1);
        // Red at the emitter, coming from the 16-point particles drawn over the 4 × 4 red texture.
        EXPECT_EQ(centre[0], 255);
        EXPECT_EQ(centre[1], 0);
        EXPECT_EQ(drawAndRead(system, 2, 2)[0], 0) << "outside the 16-point squares";
    }
}

TEST_F(ParticleSystemTest, TextureNamesFollowThePlistFolderAndTheCacheWinsOverEmbeddedData) {
    std::filesystem::copy_file(bundle.file("red.png"), bundle.file("fx/spark.png"));
    Value d = sparkDictionary();
    // The named image next to the plist loads first, so this invalid embedded data does not stop a
    // from loading.
    d.set("textureImageData", "this is not read");
    writePlist("fx/a.plist", d, false);
    // b names the same image by a path from the bundle root. Both files must end up with one
    // cached texture.
    d.set("textureFileName", "fx/spark.png");
    writePlist("fx/b.plist", d, false);
    Ref<CCParticleSystemQuad> a = CCParticleSystemQuad::particleWithFile("fx/a.plist");
    Ref<CCParticleSystemQuad> b = CCParticleSystemQuad::particleWithFile("fx/b.plist");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->texture(), b->texture());

    // An image embedded by one file is found by name for the next.
    Value e = sparkDictionary();
    e.set("textureFileName", "embedded.png");
    // The first system decodes valid gzip data and caches it under embedded.png.
    e.set("textureImageData", base64Of(compressBytes(pngBytes, true)));
    Ref<CCParticleSystemQuad> first = quadFromDictionary(e);
    // The second system carries data that cannot be decoded. It still loads and shares the texture
    // because the name is already cached.
    e.set("textureImageData", "!!!");
    Ref<CCParticleSystemQuad> second = quadFromDictionary(e);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->texture(), second->texture());
}

TEST_F(ParticleSystemTest, BadFilesAreLoggedAndGiveNoSystem) {
    // 17 << 20 is 17,825,792 zero bytes. This compresses to very little but inflates past the
    // allowed size.
    Bytes huge(size_t(17) << 20, 0);  // inflates beyond any particle image
    const Bytes notAnImage = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        std::function<void(Value&)> change;
        const char* log;
    };
    // Each case edits one key of the baseline and names a fragment that must appear in the log.
    // The texture cases point at a name that does not exist, so the embedded data is actually
    // used.
    const Case cases[] = {
        {"negative budget", [](Value& d) { d.set("maxParticles", -5); }, "maxParticles -5"},
        {"huge budget", [](Value& d) { d.set("maxParticles", 100000); }, "maxParticles 100000"},
        {"emitter type", [](Value& d) { d.set("emitterType", 2); }, "Invalid emitterType in config file"},
        {"no image", [](Value& d) { d.set("textureFileName", "none.png"); }, "Couldn't load texture"},
        {"bad base64",
         [](Value& d) {
             d.set("textureFileName", "none.png");
             d.set("textureImageData", "=");
         },
         "error decoding textureImageData"},
        {"not compressed",
         [&](Value& d) {
             d.set("textureFileName", "none.png");
             d.set("textureImageData", base64Of(notAnImage));
         },
         "error ungzipping textureImageData"},
        {"inflates too far",
         [&](Value& d) {
             d.set("textureFileName", "none.png");
             d.set("textureImageData", base64Of(compressBytes(huge, true)));
         },
         "error ungzipping textureImageData"},
        {"not an image",
         [&](Value& d) {
             d.set("textureFileName", "none.png");
             d.set("textureImageData", base64Of(compressBytes(notAnImage, true)));
         },
         "error loading the texture"},
    };
    // The baseline's spark.png exists at the bundle root, so only the edited key can fail.
    std::filesystem::copy_file(bundle.file("red.png"), bundle.file("spark.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value d = sparkDictionary();
        c.change(d);
        writePlist("bad.plist", d, false);
        LogCapture log;
        Ref<CCParticleSystemQuad> system;
        // Failures surface as a null system plus a log line, never as an exception.
        EXPECT_NO_THROW(system = CCParticleSystemQuad::particleWithFile("bad.plist"));
        EXPECT_FALSE(system);
        EXPECT_TRUE(log.contains(c.log));
    }
    LogCapture log;
    // A missing file logs its own message, distinct from a file that cannot be parsed.
    EXPECT_FALSE(CCParticleSystemQuad::particleWithFile("missing.plist"));
    EXPECT_TRUE(log.contains("Particles: file not found"));
    // A file that is there but reads as no dictionary is named, with the reason.
    for (const char* content : {"", "<?xml version=\"1.0\"?><plist><array/></plist>"}) {
        writeText(bundle.file("unreadable.plist"), content);
        LogCapture unreadable;
        EXPECT_FALSE(CCParticleSystemQuad::particleWithFile("unreadable.plist"));
        // Exactly one message is expected, and it carries the full path. The not-found text must
        // not appear for a file that exists.
        EXPECT_EQ(unreadable.count("Particles: cannot read '" + bundle.file("unreadable.plist") + "'"), 1u);
        EXPECT_FALSE(unreadable.contains("file not found"));
    }
}

TEST_F(ParticleSystemTest, AZeroBudgetGivesASystemThatShowsNothing) {
    std::filesystem::copy_file(bundle.file("red.png"), bundle.file("spark.png"));
    // A zero budget and an absent key give the same empty but valid system, with no budget error
    // logged.
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing key" : "0");
        Value d = sparkDictionary();
        if (missing)
            d.erase("maxParticles");
        else
            d.set("maxParticles", 0);
        writePlist("empty.plist", d, false);
        LogCapture log;
        Ref<CCParticleSystemQuad> system = CCParticleSystemQuad::particleWithFile("empty.plist");
        ASSERT_TRUE(system);
        EXPECT_FALSE(log.contains("maxParticles"));
        EXPECT_EQ(system->totalParticles(), 0u);
        EXPECT_FLOAT_EQ(system->emissionRate(), 0);
        EXPECT_TRUE(system->texture());
        // Three seconds of updates still emit nothing, and nothing is drawn at the emitter.
        for (int i = 0; i < 3; ++i) system->update(1);
        EXPECT_EQ(system->particleCount(), 0u);
        EXPECT_EQ(drawAndRead(system, 32, 24)[0], 0) << "nothing at the emitter";
    }
    // Without a lifespan the rate is 0 / 0; the empty pool still takes nothing.
    Value bare = Value::dictionary({{"maxParticles", 0}, {"textureFileName", "spark.png"}});
    Ref<CCParticleSystemQuad> b = quadFromDictionary(bare);
    ASSERT_TRUE(b);
    b->update(0.5);
    EXPECT_EQ(b->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, ModeKeysAndMissingKeys) {
    std::filesystem::copy_file(bundle.file("red.png"), bundle.file("spark.png"));
    Value radius = sparkDictionary();
    // Emitter type 1 selects radius mode, which reads maxRadius, minRadius and rotatePerSecond.
    radius.set("emitterType", 1);
    radius.set("maxRadius", 40);
    radius.set("minRadius", -1);
    radius.set("rotatePerSecond", 90);
    radius.set("minRadiusVariance", 7);  // never read: radius mode ends with no variance
    Ref<CCParticleSystemQuad> r = quadFromDictionary(radius);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->startRadius(), 40);
    EXPECT_FLOAT_EQ(r->endRadius(), -1);
    EXPECT_FLOAT_EQ(r->endRadiusVar(), 0);
    // Gravity-mode getters assert when called in radius mode.
    EXPECT_THROW(r->speed(), AssertionError);

    // No lifespan: an infinite rate fills the budget at once. No duration:
    // the first update with time stops the system.
    Value bare = Value::dictionary({{"maxParticles", 30}, {"textureFileName", "spark.png"}});
    Ref<CCParticleSystemQuad> b = quadFromDictionary(bare);
    ASSERT_TRUE(b);
    // With no emitter type the system is in gravity mode, so a radius getter asserts.
    EXPECT_THROW(b->startRadius(), AssertionError);
    b->setVisible(false);  // the particles have no life: keep them to count them
    // A zero-time update neither emits nor ends the duration.
    b->update(0);
    EXPECT_TRUE(b->active());
    // Any positive step fills all 30 slots and then stops the system.
    b->update(0.01);
    EXPECT_EQ(b->particleCount(), 30u);
    EXPECT_FALSE(b->active());
}

TEST_F(ParticleSystemTest, EmissionTimingAndParticleLives) {
    // A base system with 10 slots and an emission rate of 0.
    Ref<RecordingSystem> s = RecordingSystem::make(10);
    // Rate 0: nothing is emitted and the duration never runs out.
    s->setDuration(1);
    // With rate 0 the elapsed time stays 0, so even a 1 s duration cannot expire.
    s->update(5);
    EXPECT_EQ(s->particleCount(), 0u);
    EXPECT_TRUE(s->active());
    EXPECT_FLOAT_EQ(s->elapsed(), 0);

    // A particle drawn with no life is removed by the update that made it.
    s->setDuration(kCCParticleDurationInfinity);
    s->setEmissionRate(4);
    // At 4 per second, one second makes 4 particles with life 0. Each is removed in the same
    // update before reaching the hook.
    s->update(1);
    EXPECT_EQ(s->particleCount(), 0u);
    EXPECT_TRUE(s->positions.empty());

    // Invisible: emission goes on until the pool is full; nothing ages or moves
    // and nothing is handed to the hook, but postStep still runs.
    s->setLife(1);
    s->setVisible(false);
    int steps = s->postSteps;
    // At 4 per second, 10 s would make 40 particles, but the pool caps them at 10. Hidden updates
    // skip aging, so timeToLive is still 1.
    s->update(10);
    EXPECT_EQ(s->particleCount(), 10u);
    EXPECT_EQ(s->particles()[0].timeToLive, 1.0);
    EXPECT_TRUE(s->positions.empty());
    EXPECT_EQ(s->postSteps, steps + 1);

    // Stopping lets the particles live on; resetting removes them at the next update.
    s->setVisible(true);
    s->stopSystem();
    // Aging by 0.5 s leaves each particle with 0.5 s to live, so all 10 remain after stopping.
    s->update(0.5);
    EXPECT_EQ(s->particleCount(), 10u);
    s->resetSystem();
    // The rate is set to 0 so the reset system refills nothing. The next update then clears the
    // reset particles.
    s->setEmissionRate(0);
    s->update(0.01);
    EXPECT_EQ(s->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, GravityAndRadiusMotion) {
    Ref<RecordingSystem> g = RecordingSystem::make(1);
    g->setLife(10);
    g->setEmissionRate(2);
    g->setSpeed(10);
    g->setGravity(CGPointMake(0, -10));
    g->setEndSize(kCCParticleStartSizeEqualToEndSize);
    // At rate 2 over 1 s, one particle is born into the single slot. Velocity is updated before
    // position, so y = (0 − 10 × 1) × 1 = −10, while x = 10 × 1 at speed 10 and angle 0.
    g->update(1);  // born and aged in the same step
    ASSERT_EQ(g->positions.size(), 1u);
    EXPECT_NEAR(g->positions[0].x, 10, 1e-4);
    EXPECT_NEAR(g->positions[0].y, -10, 1e-4);
    EXPECT_EQ(g->particles()[0].sizePerSecond, 0);

    Ref<RecordingSystem> r = RecordingSystem::make(1);
    r->setEmitterMode(ParticleModeRadius);
    r->setLife(10);
    r->setEmissionRate(2);
    r->setStartRadius(20);
    r->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    r->setRotatePerSecond(90);
    // The angle grows by 90 degrees over 1 s. The position is the radius times (cos, −sin) of the
    // angle, which gives (0, −20).
    r->update(1);
    ASSERT_EQ(r->positions.size(), 1u);
    EXPECT_NEAR(r->positions[0].x, 0, 1e-3);  // angle 0 + 90 degrees
    EXPECT_NEAR(r->positions[0].y, -20, 1e-3);
}

TEST_F(ParticleSystemTest, FinishedSystemRemovesItselfAfterItsUpdateReturns) {
    Ref<CCNode> parent = CCNode::node();
    WeakRef<RecordingSystem> weak;
    RecordingSystem* raw;
    {
        // Inside this scope the local Ref is dropped on exit, so the parent holds the last
        // reference.
        Ref<RecordingSystem> s = RecordingSystem::make(1);
        s->setLife(0.5);
        s->setEmissionRate(4);
        s->setAutoRemoveOnFinish(true);
        parent->addChild(s);
        weak = s.get();
        raw = s.get();
    }
    // 0.3 s at 4 per second is 1.2, giving one particle in the single slot.
    raw->update(0.3);
    ASSERT_EQ(raw->particleCount(), 1u);
    raw->setEmissionRate(0);
    // With rate 0 and the 0.5 s life passed, the system finishes and removes itself from its
    // parent. The object survives until its own update returns.
    raw->update(1);  // the parent held the last reference
    EXPECT_FALSE(weak.get());
    EXPECT_EQ(parent->children()->count(), 0u);
}

TEST_F(ParticleSystemTest, SettingsAndBlendRules) {
    Ref<RecordingSystem> s = RecordingSystem::make(5);
    const std::pair<const char*, std::function<void()>> misuse[] = {
        {"grow the base system", [&] { s->setTotalParticles(6); }},
        {"radius setting in gravity mode", [&] { s->setEndRadius(1); }},
    };
    // Growing the base system past its built size asserts, and so does setting a radius value in
    // gravity mode.
    for (const auto& [name, call] : misuse) EXPECT_THROW(call(), AssertionError) << name;
    // Shrinking is allowed, and both the public and the internal count follow it.
    s->setTotalParticles(3);
    EXPECT_EQ(s->totalParticles(), 3u);
    EXPECT_EQ(s->_totalParticles(), 3u);

    s->setBlendAdditive(false);
    // With no texture, non-additive blending uses the premultiplied pair.
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    s->setBlendAdditive(true);
    EXPECT_TRUE(s->blendAdditive());

    Ref<CCTexture2D> straight = makeRef<CCTexture2D>();
    const uint8_t px[4] = {255, 255, 255, 255};
    // A texture made from raw pixels has no premultiplied alpha. Setting it switches the blend
    // pair to straight alpha.
    ASSERT_TRUE(straight->initWithData(px, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)));
    s->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    s->setTexture(straight);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    s->setBlendAdditive(false);
    // Turning additive off keeps the straight pair, because the texture is still not
    // premultiplied.
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

// --- quads ---

TEST_F(ParticleSystemTest, QuadBudgetIsCappedAndGrowthKeepsTheTextureRectangle) {
    // Both the constructor and the setter clamp the budget to kCCParticleQuadMaxParticles.
    Ref<CCParticleSystemQuad> big = CCParticleSystemQuad::particleWithTotalParticles(20000);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->totalParticles(), kCCParticleQuadMaxParticles);
    big->setTotalParticles(100000);
    EXPECT_EQ(big->totalParticles(), kCCParticleQuadMaxParticles);

    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("red.png");
    Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(4);
    // The rectangle covers x from 2 to 4 of a 4-wide texture, so u runs from 0.5 to 1.
    s->setTextureWithRect(tex, CGRectMake(2, 0, 2, 4));
    s->setTotalParticles(2);  // keeps the memory
    // Growing from 4 to 50 slots must give the new quads the same texture coordinates as the old
    // ones.
    s->setTotalParticles(50);
    ASSERT_EQ(s->totalParticles(), 50u);
    for (uint64_t i : {0, 3, 4, 49}) {
        const ccV3F_C4B_T2F_Quad& q = s->quads()[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.5f) << i;
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 1.0f) << i;
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f) << i;
    }
    // Each quad has six indices. The sixth refers to the quad's second vertex, so quad 49 ends at
    // vertex 49 × 4 + 1 = 197, which sits at index 299.
    EXPECT_EQ(s->indices()[49 * 6 + 5], 49 * 4 + 1);
}

TEST_F(ParticleSystemTest, DisplayFrameShowsItsRectangle) {
    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("red.png");
    Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(2);
    // The frame covers y from 2 to 4 of 4, so the top of the quad gets v 0.5 and the bottom gets v
    // 1. The full width gives u 1 on the right.
    s->setDisplayFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(0, 2, 4, 2)));
    EXPECT_EQ(s->texture(), tex.get());
    EXPECT_FLOAT_EQ(s->quads()[1].tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(s->quads()[1].bl.texCoords.v, 1.0f);
    EXPECT_FLOAT_EQ(s->quads()[1].tr.texCoords.u, 1.0f);
    Ref<CCSpriteFrame> offset = CCSpriteFrame::frameWithTexture(tex, CGRectMake(0, 0, 2, 2), false,
                                                                CGPointMake(1, 0), CGSizeMake(4, 4));
    // A frame with an offset and an original size larger than its rectangle is refused with an
    // AssertionError.
    EXPECT_THROW(s->setDisplayFrame(offset), AssertionError);
}

TEST_F(ParticleSystemTest, QuadGeometryAndColourBytes) {
    Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(1);
    s->setLife(10);
    s->setEmissionRate(2);
    // A size of 4 puts each corner 2 points from the centre.
    s->setStartSize(4);
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    s->setStartSpin(90);
    s->setEndSpin(90);
    s->setStartColor(ccc4f(1, 0.5f, 0, 1));
    s->setEndColor(ccc4f(1, 0.5f, 0, 1));
    s->update(1);
    const ccV3F_C4B_T2F_Quad& q = s->quads()[0];
    // Turned 90 degrees clockwise: the bottom-left corner is now top-left.
    EXPECT_NEAR(q.bl.vertices.x, -2, 1e-5);
    EXPECT_NEAR(q.bl.vertices.y, 2, 1e-5);
    EXPECT_NEAR(q.tr.vertices.x, 2, 1e-5);
    EXPECT_NEAR(q.tr.vertices.y, -2, 1e-5);
    // Green 0.5 × 255 = 127.5 is truncated to 127.
    EXPECT_EQ(q.tl.colors, ccc4(255, 127, 0, 255));

    // Colours beyond 0..1 wrap in the byte.
    Ref<CCParticleSystemQuad> w = CCParticleSystemQuad::particleWithTotalParticles(1);
    w->setLife(10);
    w->setEmissionRate(2);
    w->setStartColor(ccc4f(0, 0, 0, 1));
    w->setEndColor(ccc4f(1, 1, 1, 1));
    w->update(1);   // born at 0.5 s
    w->update(0.2);
    // Writes particle state directly: red is pushed past 1, and its change per second is zeroed so
    // the next update keeps it at 1.2.
    sCCParticle* p = const_cast<sCCParticle*>(w->particles());
    p->color.r = 1.2f;
    p->colorPerSecond.r = 0;
    w->update(0);
    // 1.2 × 255 gives 306, which wraps to 50 in a byte.
    EXPECT_EQ(w->quads()[0].tl.colors.r, uint8_t(int(1.2f * 255)));
}

TEST_F(ParticleSystemTest, ShownAfterAHiddenUpdateDrawsItsLiveParticles) {
    ASSERT_TRUE(CCTextureCache::sharedTextureCache()->addImage("red.png"));
    Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(5);
    s->setTexture(CCTextureCache::sharedTextureCache()->addImage("red.png"));
    s->setPosition(CGPointMake(32, 24));
    s->setLife(10);
    s->setEmissionRate(10);
    s->setStartSize(16);
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    s->setStartColor(ccc4f(1, 1, 1, 1));
    s->setEndColor(ccc4f(1, 1, 1, 1));
    // 0.25 s at 10 per second is 2.5, so two particles exist before the system is hidden.
    s->update(0.25);
    s->setVisible(false);
    s->update(0.25);
    s->setVisible(true);
    std::vector<uint8_t> px;
    // The hidden update did not refresh the quads. Drawing after being shown again must still work
    // and cover the emitter.
    EXPECT_NO_THROW(px = drawAndRead(s, 32, 24));
    EXPECT_EQ(px[0], 255);

    // An empty system draws zero indices, still one draw call.
    Ref<CCParticleSystemQuad> empty = CCParticleSystemQuad::particleWithTotalParticles(5);
    unsigned before = ccDrawCallCount;
    empty->visit();
    EXPECT_EQ(ccDrawCallCount, before + 1);
    // A draw with zero indices raises no GL error.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleSystemTest, TwoSystemsOfOneTextureCostOneDrawCallEach) {
    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("red.png");
    Ref<CCNode> root = CCNode::node();
    for (double x : {16.0, 48.0}) {
        // Both systems share one texture, yet each is drawn with its own call.
        Ref<CCParticleSystemQuad> s = CCParticleSystemQuad::particleWithTotalParticles(20);
        s->setTexture(tex);
        s->setPosition(CGPointMake(x, 24));
        s->setLife(10);
        s->setEmissionRate(40);
        s->setStartSize(8);
        s->setEndSize(kCCParticleStartSizeEqualToEndSize);
        s->setStartColor(ccc4f(1, 1, 1, 1));
        s->setEndColor(ccc4f(1, 1, 1, 1));
        // 0.5 s at 40 per second fills all 20 slots.
        s->update(0.5);
        root->addChild(s);
    }
    unsigned before = ccDrawCallCount;
    EXPECT_EQ(drawAndRead(root, 16, 24)[0], 255);
    EXPECT_EQ(ccDrawCallCount, before + 2);
    EXPECT_EQ(drawAndRead(root, 48, 24)[0], 255);
}

}  // namespace
