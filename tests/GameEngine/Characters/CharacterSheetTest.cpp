// Characters drawn from a sprite sheet, the sprite mapping, and what a
// character tells of its parts on the screen: positions, hits, colour and
// opacity. "riderWave" of the test bundle is a rider of six parts whose
// images are frames of the default sheet; a plain character loads images of
// the same names and sizes through the texture cache.

#include <gtest/gtest.h>

#include "../../scenegraph/TextureTestSupport.h"
#include "AppPaths.h"
#include "CCGLView.h"
#include "CCLayer.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineCamera.h"
#include "GameEngineSpriteSheet.h"
#include "LooseImages.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

constexpr double kStep = double(1.0f / 60.0f);

void expectNear(const CGPoint& a, const CGPoint& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

class CharacterSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view);
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        sheet = GameEngineSpriteSheet::spriteSheetWithFile(kGameEngineSpriteSheetDefault);
        ASSERT_TRUE(sheet && sheet->containsFrameName("riderHead.png"));
        addLooseImagesLikeFrames(riderImageNames());
        layer = CCLayer::node();
        sheet->addToLayer(layer.get(), 0);
    }

    // A character of the sheet (added to it) or a plain one (added to the
    // layer), at (100, 50) and playing "riderWave".
    Ref<GameEngineAnimatedCharacter> rider(bool onSheet) {
        Ref<GameEngineAnimatedCharacter> c = onSheet ? GameEngineAnimatedCharacter::characterWithSpriteSheet(sheet.get())
                                                     : GameEngineAnimatedCharacter::character();
        if (onSheet)
            sheet->addSprite(c.get(), 5);
        else
            layer->addChild(c.get());
        c->setPosition({100, 50});
        c->playAnimation("riderWave");
        return c;
    }

    static CCSpriteFrame* frame(const char* name) {
        return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    }
    static CCTexture2D* image(const char* name) {
        return CCTextureCache::sharedTextureCache()->textureForKey(name).get();
    }
    // Whether a slot shows the named image: a frame of the sheet on a sheet
    // character, the image of that name on a plain one.
    static bool shows(const GameEngineAnimatedCharacterKeyframe& slot, const char* name, bool onSheet) {
        return onSheet ? slot.frame.get() == frame(name) && slot.texture.get() == frame(name)->texture().get()
                       : !slot.frame && slot.texture.get() == image(name);
    }

    Ref<CCGLView> view;
    Ref<GameEngineSpriteSheet> sheet;
    Ref<CCLayer> layer;
};

}  // namespace

// On a sheet the character and every part are quads of the sheet's one
// batch; changing the animation swaps the parts' quads.
TEST_F(CharacterSheetTest, ASheetCharacterIsPartOfTheSheetsBatch) {
    CCSpriteBatchNode* batch = sheet->spriteBatchNode();
    Ref<GameEngineAnimatedCharacter> c = rider(true);
    ASSERT_TRUE(c && c->activeAnimation());
    EXPECT_EQ(c->spriteSheet(), sheet.get());
    const auto& parts = c->activeAnimation()->components();
    ASSERT_EQ(parts.size(), 6u);
    for (const auto& p : parts) {
        SCOPED_TRACE(p->name());
        EXPECT_EQ(p->batchNode(), batch);
        EXPECT_NE(p->atlasIndex(), kCCSpriteAtlasIndexUnset);
        EXPECT_EQ(p->texture(), batch->texture());
    }
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 1u + parts.size());
    EXPECT_EQ(c->activeAnimation()->findComponentByName("head")->currentFrame(), frame("riderHead.png"));
    c->tick(kStep);

    c->playAnimation("chamois");
    ASSERT_TRUE(c->activeAnimation());
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 1u + c->activeAnimation()->components().size());

    // A plain character draws its parts itself.
    Ref<GameEngineAnimatedCharacter> plain = rider(false);
    EXPECT_EQ(plain->spriteSheet(), nullptr);
    for (const auto& p : plain->activeAnimation()->components()) EXPECT_EQ(p->batchNode(), nullptr);
}

// The mapping shows other images (with their own anchor); an empty name is
// ignored at load and, on re-mapping, leaves the slot without an image. A
// part of a sheet shows no frame of another texture, and a plain character
// never looks in the frame cache: a name that is only a frame there gives it
// no image. Nothing throws.
TEST_F(CharacterSheetTest, MappingShowsOtherImagesAndEmptyOrForeignNamesShowNothing) {
    TempDir dir;
    ASSERT_TRUE(writeSolidPNG(dir.file("foreign.png"), 8, 8, 10, 20, 30, 255));
    Ref<CCTexture2D> foreign = CCTextureCache::sharedTextureCache()->addImage(dir.file("foreign.png"));
    ASSERT_TRUE(foreign);
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::frameWithTexture(foreign.get(), CGRect{{0, 0}, {8, 8}}).get(), "foreignFrame.png");
    for (bool onSheet : {false, true}) {
        SCOPED_TRACE(onSheet ? "sheet" : "plain");
        Ref<GameEngineAnimatedCharacter> c = onSheet
                                                 ? GameEngineAnimatedCharacter::characterWithSpriteSheet(sheet.get())
                                                 : GameEngineAnimatedCharacter::character();
        c->applySpriteMapping_("riderHead.png", Value::dictionary({{"Sprite", ""}}));
        c->playAnimation("riderWave");
        ASSERT_TRUE(c->activeAnimation());
        GameEngineAnimatedCharacterComponent* head = c->activeAnimation()->findComponentByName("head");
        GameEngineAnimatedCharacterComponent* torso = c->activeAnimation()->findComponentByName("torso");
        EXPECT_TRUE(shows(head->keyframe(0), "riderHead.png", onSheet)) << "an empty name is ignored at load";

        EXPECT_NO_THROW(c->applySpriteMappingByDict(Value::dictionary(
            {{"riderTorso.png", Value::dictionary({{"Sprite", "riderHead.png"}, {"AnchorPoint", "{18, 4}"}})},
             {"riderLowerArm.png", Value::dictionary({{"Sprite", "foreignFrame.png"}})}})));
        EXPECT_EQ(head->keyframe(0).frame.get(), nullptr) << "the empty name now counts";
        EXPECT_EQ(head->keyframe(0).texture.get(), nullptr);
        EXPECT_TRUE(shows(torso->keyframe(0), "riderHead.png", onSheet));
        EXPECT_EQ(torso->keyframe(0).anchorPoint, (CGPoint{9, 2}));
        if (onSheet) {
            EXPECT_EQ(torso->currentFrame(), frame("riderHead.png"));
        } else {
            EXPECT_EQ(torso->texture(), image("riderHead.png"));
        }
        const auto& arm = c->activeAnimation()->findComponentByName("lowerArm")->keyframe(0);
        EXPECT_EQ(arm.frame.get(), nullptr);
        EXPECT_EQ(arm.texture.get(), nullptr);
        EXPECT_NO_THROW(for (int i = 0; i < 30; ++i) c->tick(kStep));

        c->clearSpriteMapping();
        EXPECT_TRUE(shows(head->keyframe(0), "riderHead.png", onSheet));
        EXPECT_EQ(torso->keyframe(0).anchorPoint, torso->keyframe(0).defaultAnchorPoint);
    }
}

// Positions of parts on the screen and in the level, and hits of screen
// rectangles: the torso's anchor sits 40 points above the character.
TEST_F(CharacterSheetTest, PartPositionsAndScreenHits) {
    for (bool onSheet : {false, true}) {
        SCOPED_TRACE(onSheet ? "sheet" : "plain");
        Ref<GameEngineAnimatedCharacter> c = rider(onSheet);
        expectNear(c->getComponentScreenPosition("torso"), {100, 90});
        expectNear(c->activeAnimation()->getScreenPositionOfComponentWithName("torso"), {100, 90});
        EXPECT_EQ(c->getComponentScreenPosition("tail"), (CGPoint{0, 0}));
        GameEngineCamera::Instance()->setPosition({30, 5});
        expectNear(c->getComponentWorldPosition("torso"), {130, 95});
        GameEngineCamera::Instance()->setPosition({0, 0});
        struct Case {
            CGRect rect;
            bool hits;
        };
        for (const Case& k : {Case{{{98, 88}, {4, 4}}, true}, Case{{{0, 0}, {20, 20}}, false},
                              Case{{{300, 70}, {10, 10}}, false}, Case{{{60, 40}, {80, 80}}, true}})
            EXPECT_EQ(c->hitsScreenRect(k.rect), k.hits) << k.rect.origin.x << "," << k.rect.origin.y;
        c->removeFromParentAndCleanup(true);
    }
    EXPECT_FALSE(GameEngineAnimatedCharacter::character()->hitsScreenRect({{0, 0}, {1000, 1000}}));
}

// Opacity goes to every part and leaves the character's own; colour goes
// to the character and, after the switch, to the physics sprites.
TEST_F(CharacterSheetTest, OpacityReachesThePartsAndColourThePhysicsSprites) {
    Ref<GameEngineAnimatedCharacter> idle = GameEngineAnimatedCharacter::character();
    idle->setColorR(1, 2, 3);
    EXPECT_EQ(idle->color(), ccWHITE) << "no active animation";

    Ref<GameEngineAnimatedCharacter> c = rider(false);
    c->setOpacity(100);
    EXPECT_EQ(c->opacity(), 255);
    for (const auto& p : c->activeAnimation()->components()) EXPECT_EQ(p->opacity(), 100) << p->name();
    c->toSprites();
    c->setColorR(256 + 10, 20, -256 + 30);
    EXPECT_EQ(c->color(), (ccColor3B{10, 20, 30}));
    for (const auto& p : c->activeAnimation()->components()) {
        ASSERT_TRUE(p->sprite()) << p->name();
        EXPECT_EQ(p->sprite()->color(), (ccColor3B{10, 20, 30})) << p->name();
    }
    c->reset();
}
