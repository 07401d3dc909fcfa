// The ambient scenery objects in a loaded level: swaying plants, waving
// cloth, animations with pauses, the chamois, sound sources that grow louder
// near the player and the dirt-texture emitters.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Animation.h"
#include "CCTextureAtlas.h"
#include "Chamois.h"
#include "Emitter.h"
#include "GameEngineDevice.h"
#include "Log.h"
#include "PlantMover.h"
#include "LevelObjectsTestSupport.h"
#include "SoundSource.h"
#include "Waving.h"

namespace {

using Keys = Value::Dictionary;

TEST_F(SceneryTest, PlantsSwayFiveDegreesWithAPeriodOfPiSecondsExceptOnSlowDevices) {
    for (const char* device : {"iphone5", "iphone4"}) {
        SCOPED_TRACE(device);
        onDevice(device);
        const bool still = GameEngineDevice::Instance()->devicePerformance() <= 2;
        load({image(node("PlantMover", "a", 100, 100, 16, 16), "plantFern.png"),
              image(node("PlantMover", "b", 140, 100, 16, 16, Keys{{"startOffset", M_PI / 2}}), "plantFern.png")});
        PlantMover* a = find<PlantMover>("a");
        PlantMover* b = find<PlantMover>("b");
        ASSERT_TRUE(a && b);
        frame();
        ASSERT_TRUE(a->sprite() && b->sprite());
        double lo = 1e9, hi = -1e9;
        std::vector<int> peaks;
        float prev = a->sprite()->rotation(), prevDelta = 0;
        for (int i = 1; i <= 480; ++i) {
            frame();
            const float r = a->sprite()->rotation();
            lo = std::min(lo, double(r)), hi = std::max(hi, double(r));
            // A top of the swing: rising before, falling after.
            const float delta = r - prev;
            if (prevDelta > 0 && delta <= 0) peaks.push_back(i);
            prevDelta = delta;
            prev = r;
            if (!still) {
                // Started a quarter period later, the second plant is half a
                // sway apart at the tops of the first: sin(t) vs sin(t + pi).
                const double t = a->liveTime() * 2;
                EXPECT_NEAR(r, std::sin(t) * 5, 1e-3);
                EXPECT_NEAR(b->sprite()->rotation(), std::sin(t + M_PI) * 5, 1e-3);
            }
        }
        if (still) {
            EXPECT_EQ(lo, 0);
            EXPECT_EQ(hi, 0);
            EXPECT_EQ(a->liveTime(), 0);
        } else {
            EXPECT_NEAR(lo, -5, 0.01);
            EXPECT_NEAR(hi, 5, 0.01);
            ASSERT_GE(peaks.size(), 2u);
            EXPECT_NEAR((peaks[1] - peaks[0]) / 60.0, M_PI, 1.5 / 60);
        }
    }
}

TEST_F(SceneryTest, WavingClothReplacesTheImageWithAWaveOfQuarterPeakAndFourFifthsSpeed) {
    LogCapture log;
    load({image(node("Waving", "banner", 200, 100, 32, 16), "bannerCloth.png"),
          image(node("Waving", "thin", 260, 100, 32, 16, Keys{{"cntSegments", int64_t(1)}, {"peak", int64_t(40)},
                                                               {"speed", int64_t(10)}}),
                "bannerCloth.png"),
          image(node("Waving", "wide", 320, 100, 32, 16, Keys{{"cntSegments", int64_t(100)}}), "bannerCloth.png")});
    frame();
    Waving* banner = find<Waving>("banner");
    Waving* thin = find<Waving>("thin");
    ASSERT_TRUE(banner && thin);
    Ref<GameEngineWavingSprite> wave = banner->wavingSprite();
    ASSERT_TRUE(wave);
    ASSERT_TRUE(banner->sprite());
    EXPECT_FALSE(banner->sprite()->visible()) << "the own image is hidden";
    EXPECT_EQ(wave->parent(), layer.get());
    EXPECT_EQ(wave->cntSegments(), 10u);
    EXPECT_EQ(wave->skipSegments(), 4u);
    // Every profile is a retina one: 50 x 0.5; 20 x 0.8.
    EXPECT_FLOAT_EQ(wave->peak(), 25);
    EXPECT_FLOAT_EQ(wave->speed(), 16);
    EXPECT_EQ(wave->position(), banner->position());
    // Under 2 segments is refused by the sprite, which keeps its 10.
    ASSERT_TRUE(thin->wavingSprite());
    EXPECT_EQ(thin->wavingSprite()->cntSegments(), 10u);
    EXPECT_FLOAT_EQ(thin->wavingSprite()->peak(), 20);
    EXPECT_FLOAT_EQ(thin->wavingSprite()->speed(), 8);
    // Any count from 2 is taken as the level gives it.
    Waving* wide = find<Waving>("wide");
    ASSERT_TRUE(wide && wide->wavingSprite());
    EXPECT_EQ(wide->wavingSprite()->cntSegments(), 100u);
    EXPECT_TRUE(log.contains("GameEngineWavingSprite: segment count 1 is under 2, keeping 10")) << joined(log);
    // The wave moves as it is drawn.
    const ccVertex2F before = (wave->updateStrip(), wave->stripVertices()[13]);
    wave->updateStrip();
    EXPECT_NE(wave->stripVertices()[13].y, before.y);
    // Retired, the wave leaves the layer.
    landscape->deactivateNode(banner);
    EXPECT_EQ(banner->wavingSprite(), nullptr);
    EXPECT_EQ(wave->parent(), nullptr);
}

// The character and every part of its active animation are sprites of the
// sheet's batch, the character at z; the number of the character's quads.
size_t expectOnSheet(GameEngineAnimatedCharacter* c, GameEngineSpriteSheet* sheet, int64_t z) {
    CCSpriteBatchNode* batch = sheet->spriteBatchNode();
    EXPECT_EQ(c->spriteSheet(), sheet);
    EXPECT_EQ(c->parent(), batch);
    EXPECT_EQ(c->zOrder(), z);
    EXPECT_EQ(c->batchNode(), batch);
    if (!c->activeAnimation()) {
        ADD_FAILURE() << "no active animation";
        return 0;
    }
    for (const auto& part : c->activeAnimation()->components()) {
        EXPECT_EQ(part->batchNode(), batch) << part->name();
        EXPECT_NE(part->atlasIndex(), kCCSpriteAtlasIndexUnset) << part->name();
    }
    return 1 + c->activeAnimation()->components().size();
}

// Retired, the character and its parts have left the batch.
void expectOffSheet(GameEngineAnimatedCharacter* c) {
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->batchNode(), nullptr);
    for (const auto& part : c->activeAnimation()->components()) EXPECT_EQ(part->batchNode(), nullptr) << part->name();
}

TEST_F(SceneryTest, AnimationWaitsItsStartDelayPlaysOnceAndRestartsAfterItsLoopDelay) {
    Value n = node("Animation", "mill", 100, 100, 40, 40,
                   Keys{{"animation", "windmill"}, {"startDelay", 2.0}, {"loopDelay", 5.0}});
    // Behind the bike's wheels, which stand at 0 in the same sheet.
    n.set("zOrder", Value(int64_t(-1)));
    load({n});
    Animation* mill = find<Animation>("mill");
    ASSERT_TRUE(mill);
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    const uint64_t quadsIdle = sheet->spriteBatchNode()->textureAtlas()->totalQuads();
    frame();
    GameEngineAnimatedCharacter* c = mill->character();
    ASSERT_TRUE(c && c->activeAnimation());
    // Drawn in the default sheet's one call, at the node's z order.
    const size_t quads = expectOnSheet(c, sheet, -1);
    EXPECT_EQ(sheet->spriteBatchNode()->textureAtlas()->totalQuads(), quadsIdle + quads);
    EXPECT_EQ(c->position(), mill->position());
    // Frame 1 activated it; note the frames at which plays start and end.
    std::vector<int> starts, ends;
    bool was = false;
    for (int i = 2; i <= 60 * 16; ++i) {
        frame();
        if (mill->playing() && !was) starts.push_back(i);
        if (!mill->playing() && was) ends.push_back(i);
        was = mill->playing();
    }
    ASSERT_GE(starts.size(), 3u);
    ASSERT_GE(ends.size(), 2u);
    EXPECT_NEAR((starts[0] - 1) / 60.0, 2.0, 1.5 / 60);
    // One play of the one-second animation on a clock of 16 ms ticks.
    EXPECT_NEAR((ends[0] - starts[0]) / 60.0, 1.0, 3.5 / 60);
    EXPECT_NEAR((starts[1] - ends[0]) / 60.0, 5.0, 1.5 / 60);
    EXPECT_NEAR((starts[2] - ends[1]) / 60.0, 5.0, 1.5 / 60);
    // The plays swapped the parts' quads without leaving any behind.
    EXPECT_EQ(sheet->spriteBatchNode()->textureAtlas()->totalQuads(), quadsIdle + quads);
    // A new activation waits the start delay again.
    landscape->deactivateNode(mill);
    expectOffSheet(c);
    EXPECT_EQ(sheet->spriteBatchNode()->textureAtlas()->totalQuads(), quadsIdle);
    EXPECT_DOUBLE_EQ(mill->timeUntilPlay(), 2.0);
    landscape->activateNode(mill);
    EXPECT_FALSE(mill->playing());
    expectOnSheet(c, sheet, -1);
}

TEST_F(SceneryTest, ChamoisPlaysOneOfItsTwoLoopsOnItsNodesSheet) {
    // A second sheet over the default sheet's texture, as the race's scenery
    // sheet: the odd chamois stand on it.
    GameEngineSpriteSheet* sheet0 = GameEngineSpriteSheet::defaultSpriteSheet();
    Ref<GameEngineSpriteSheet> sheet1 = GameEngineSpriteSheet::spriteSheetWithTexture(sheet0->spriteBatchNode()->texture());
    sheet1->addToLayer(layer.get(), -5);
    Value::Array nodes;
    for (int i = 0; i < 24; ++i) {
        Value n = image(node("Chamois", "c" + std::to_string(i), 20 + i * 20, 100, 40, 20), "missingImage.png");
        n.set("spriteSheetIndex", Value(int64_t(i % 2)));
        nodes.push_back(n);
    }
    load(nodes, {sheet1});
    frame();
    std::set<std::string> played;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        Chamois* c = find<Chamois>("c" + std::to_string(i));
        ASSERT_TRUE(c && c->character() && c->character()->activeAnimation());
        EXPECT_EQ(c->sprite(), nullptr) << "no image of its own";
        played.insert(c->character()->activeAnimation()->name());
        EXPECT_TRUE(c->character()->loopAnimation());
        expectOnSheet(c->character(), i % 2 ? sheet1.get() : sheet0, Chamois::kCharacterZ);
        EXPECT_NEAR(c->character()->position().x, c->position().x + 4, 1e-4);
        EXPECT_NEAR(c->character()->position().y, c->position().y - 23, 1e-4);
    }
    EXPECT_EQ(played, (std::set<std::string>{"chamois", "chamois1"}));
    // It plays on: two seconds later the clock has looped.
    Chamois* first = find<Chamois>("c1");
    frames(120);
    EXPECT_GE(first->character()->animationFinishCount(), 1);
    // Retired it leaves its sheet whole, and comes back to it.
    const uint64_t quads = sheet1->spriteBatchNode()->textureAtlas()->totalQuads();
    landscape->deactivateNode(first);
    expectOffSheet(first->character());
    EXPECT_EQ(sheet1->spriteBatchNode()->textureAtlas()->totalQuads(),
              quads - 1 - first->character()->activeAnimation()->components().size());
    landscape->activateNode(first);
    expectOnSheet(first->character(), sheet1.get(), Chamois::kCharacterZ);
    EXPECT_EQ(sheet1->spriteBatchNode()->textureAtlas()->totalQuads(), quads);
}

TEST_F(SceneryTest, SoundSourceGainFollowsTheDistanceAndStopsBelowOneTwentieth) {
    load({node("SoundSource", "falls", 200, 100, 20, 20, Keys{{"file", "waterfall.wav"}})});
    SoundSource* falls = find<SoundSource>("falls");
    ASSERT_TRUE(falls && falls->snd());
    const double w = GameEngineDevice::Instance()->logicalScreenSize().width;
    struct Case {
        const char* what;
        double distance;
        float gain;
        bool plays;
    };
    const Case cases[] = {
        {"at the source", 0, 1.0f, true},
        {"half a screen away", w / 2, 0.5f, true},
        {"a quarter screen away", w / 4, 0.75f, true},
        {"a screen away", w, 0.0f, false},
        {"farther", 3 * w, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gh()->setPlayerPosition({200 + c.distance, 100});
        frames(400);
        EXPECT_NEAR(falls->gain(), c.gain, 0.01f);
        EXPECT_EQ(falls->snd()->isPlaying(), c.plays);
        EXPECT_NEAR(falls->snd()->gain(), falls->gain(), 1e-4f);
    }
    // Rising eases by 0.8, falling by 0.95 per tick; under 0.05 it stops.
    gh()->setPlayerPosition({200, 100});
    frame();
    EXPECT_NEAR(falls->gain(), 0.2f, 1e-5f);
    frames(200);
    gh()->setPlayerPosition({200 + w, 100});
    float g = falls->gain();
    for (int i = 0; i < 120; ++i) {
        frame();
        g *= 0.95f;
        ASSERT_NEAR(falls->gain(), g, 1e-4f) << i;
        EXPECT_EQ(falls->snd()->isPlaying(), g >= SoundSource::kAudibleGain) << i;
    }
    // Retirement waits for silence, at half loudness.
    gh()->setPlayerPosition({200, 100});
    frames(200);
    EXPECT_FALSE(falls->allowedToRemove()) << "still loud";
    frames(400);
    EXPECT_NEAR(falls->gain(), 0.5f, 0.01f) << "halved while the landscape would retire it";
    landscape->deactivateNode(falls);
    EXPECT_FALSE(falls->snd()->isPlaying());
}

class EmitterTest : public SceneryTest {
protected:
    Emitter* emitter(Keys keys, double w = 60, double h = 60) {
        keys.emplace("texture1", "txLeaf1.png");
        keys.emplace("texture2", "txLeaf2.png");
        keys.emplace("texture3", "txLeaf3.png");
        load({node("Emitter", "zone", 200, 100, w, h, keys)});
        frame();
        return find<Emitter>("zone");
    }
    void moveTo(GameEnginePhysicObject* p, const CGPoint& at) {
        p->setPos(at);
        frame();
    }
};

TEST_F(EmitterTest, AnAreaHoldsTheLeavesWhileAnyRiderPartIsInside) {
    Emitter* zone = emitter({{"isArea", int64_t(1)}});
    ASSERT_TRUE(zone && zone->physicObject());
    EXPECT_EQ(zone->physicObject()->physicType(), 13);
    GameEnginePhysicObject* a = part(4, {400, 300});
    GameEnginePhysicObject* b = part(4, {420, 300});
    GameEnginePhysicObject* wheel = part(1, {440, 300});
    moveTo(wheel, {200, 100});
    EXPECT_FALSE(gh()->useAlternateParticleTexture()) << "a wheel is no rider part";
    moveTo(a, {195, 100});
    moveTo(b, {205, 100});
    EXPECT_TRUE(gh()->useAlternateParticleTexture());
    EXPECT_EQ(DirtParticleManager::Instance()->alternateTextureNames(),
              (std::vector<std::string>{"txLeaf1.png", "txLeaf2.png", "txLeaf3.png"}));
    EXPECT_EQ(zone->cntContacts(), 2);
    moveTo(a, {400, 300});
    EXPECT_TRUE(gh()->useAlternateParticleTexture()) << "two in, one out";
    moveTo(b, {420, 300});
    EXPECT_FALSE(gh()->useAlternateParticleTexture());
    EXPECT_FALSE(zone->isInvoked());
}

TEST_F(EmitterTest, APlainEmitterStaysOnAfterTheRiderLeft) {
    Emitter* zone = emitter({});
    GameEnginePhysicObject* a = part(4, {400, 300});
    moveTo(a, {200, 100});
    moveTo(a, {400, 300});
    EXPECT_TRUE(gh()->useAlternateParticleTexture());
    EXPECT_TRUE(zone->isInvoked());
}

TEST_F(EmitterTest, ARecreatedAreaStartsWithoutContacts) {
    Emitter* zone = emitter({{"isArea", int64_t(1)}});
    GameEnginePhysicObject* a = part(4, {400, 300});
    moveTo(a, {200, 100});
    ASSERT_EQ(zone->cntContacts(), 1);
    // Retired with the rider inside: its sensor's going ends the contact.
    landscape->deactivateNode(zone);
    EXPECT_EQ(zone->cntContacts(), 0);
    EXPECT_FALSE(gh()->useAlternateParticleTexture());
    EXPECT_FALSE(zone->isInvoked());
    moveTo(a, {400, 300});
    landscape->activateNode(zone);
    EXPECT_EQ(zone->cntContacts(), 0);
    moveTo(a, {200, 100});
    EXPECT_TRUE(gh()->useAlternateParticleTexture());
    moveTo(a, {400, 300});
    EXPECT_FALSE(gh()->useAlternateParticleTexture()) << "a stale count kept the leaves on";
}

TEST_F(EmitterTest, MirroredAndMissingTextures) {
    // A mirrored node (negative size) still covers its rectangle.
    Emitter* zone = emitter({{"isArea", int64_t(1)}}, -60, -60);
    ASSERT_TRUE(zone && zone->physicObject());
    GameEnginePhysicObject* a = part(4, {400, 300});
    moveTo(a, {220, 120});
    EXPECT_TRUE(gh()->useAlternateParticleTexture());
    moveTo(a, {400, 300});

    // A first texture the sheet lacks: no sensor, never on.
    LogCapture log;
    gh()->setUseAlternateParticleTexture(false);
    load({node("Emitter", "bad", 200, 100, 60, 60, Keys{{"texture1", "txNone.png"}})});
    frame();
    Emitter* bad = find<Emitter>("bad");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->validTextures());
    EXPECT_EQ(bad->physicObject(), nullptr);
    EXPECT_TRUE(log.contains("txNone.png")) << joined(log);
    moveTo(a, {200, 100});
    EXPECT_FALSE(gh()->useAlternateParticleTexture());

    // Without a first texture the zone switches the alternate dirt off.
    gh()->setUseAlternateParticleTexture(true);
    load({node("Emitter", "off", 200, 100, 60, 60)});
    frame();
    moveTo(a, {400, 300});
    moveTo(a, {200, 100});
    EXPECT_FALSE(gh()->useAlternateParticleTexture());
}

TEST_F(SceneryTest, MissingFilesMakeInertObjects) {
    LogCapture log;
    load({node("Animation", "none", 100, 100, 40, 40, Keys{{"animation", "noSuchAnimation"}}),
          node("SoundSource", "mute", 150, 100, 20, 20, Keys{{"file", "noSuch.wav"}}),
          node("SoundSource", "empty", 150, 100, 20, 20),
          image(node("PlantMover", "nan", 100, 100, 16, 16, Keys{{"speed", std::nan("")}, {"rotationRange", 1e300}}),
                "plantFern.png")});
    frames(200);
    Animation* none = find<Animation>("none");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->playing());
    EXPECT_TRUE(log.contains("noSuchAnimation")) << joined(log);
    EXPECT_TRUE(log.contains("SoundSource: \"empty\" names no sound file")) << joined(log);
    PlantMover* plant = find<PlantMover>("nan");
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->speed(), 2);
    EXPECT_EQ(plant->rotationRange(), 5);
    EXPECT_TRUE(log.contains("PlantMover: key \"speed\" is not a finite number; the default is kept")) << joined(log);
}

}  // namespace
