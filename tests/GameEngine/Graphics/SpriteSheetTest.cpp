/*
 * Checks sprite sheets built from a PNG and its frame plist, and menu sprites built from a
 * dictionary. The fixture writes a sheet named sheet: a 32 x 16 solid image with frames a and b, a
 * 0 x 0 frame and a 4 x 0 one. A sheet puts its frames in the shared CCSpriteFrameCache, makes
 * sprites in its batch node only from frames on its own texture, and moves that batch node between
 * layers without stopping sprite actions. Frames leave the cache with the last live sheet of their
 * list, and a missing image or list is logged once while the sheet is still made.
 */
#include "GameEngineSprite.h"
#include "GameEngineSpriteSheet.h"
#include "GraphicsTestSupport.h"
#include "CCActionInterval.h"
#include "CCArray.h"
#include "CCLayer.h"
#include "Log.h"

namespace {

class SpriteSheetTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        // empty.png has no size and line.png no height; they differ in containsFrameName below.
        writeSheet("sheet", 32, 16,
                   {{"a.png", 0, 0, 8, 8}, {"b.png", 8, 0, 16, 8}, {"empty.png", 0, 0, 0, 0}, {"line.png", 0, 8, 4, 0}},
                   [](int, int) { return solid(200, 50, 50); });
    }
};

TEST_F(SpriteSheetTest, LoadsFramesAndMakesSpritesInItsBatchNode) {
    Ref<GameEngineSpriteSheet> sheet = GameEngineSpriteSheet::spriteSheetWithFile("sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->spriteFramesFile(), "sheet.plist");
    // Rectangles are the pixel values from the plist.
    EXPECT_EQ(sheet->getRectForFrame("b.png"), CGRectMake(8, 0, 16, 8));
    EXPECT_EQ(sheet->getSizeForFrame("b.png"), CGSizeMake(16, 8));

    // Placed in the batch node with the given position and z.
    Ref<CCSprite> s = sheet->spriteWithFrame("a.png", CGPointMake(5, 6), 3);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->parent(), sheet->spriteBatchNode());
    EXPECT_EQ(s->zOrder(), 3);
    EXPECT_EQ(s->position(), CGPointMake(5, 6));
    // With false the sprite stays out of the batch node.
    Ref<CCSprite> free = sheet->spriteWithFrame("a.png", false);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->parent(), nullptr);

    // Unknown frames: no sprite, zero rectangle, no change, no log line.
    LogCapture log;
    // Unknown names fail quietly: both overloads return null and the capture must stay empty.
    EXPECT_FALSE(sheet->spriteWithFrame("nope.png", CGPointZero));
    EXPECT_FALSE(sheet->spriteWithFrame("nope.png", true));
    EXPECT_EQ(sheet->getRectForFrame("nope.png"), CGRectZero);
    // An unknown name leaves the sprite on a.png's rectangle; a known one switches it.
    sheet->setFrame("nope.png", s);
    EXPECT_EQ(s->textureRect(), CGRectMake(0, 0, 8, 8));
    sheet->setFrame("b.png", s);
    EXPECT_EQ(s->textureRect(), CGRectMake(8, 0, 16, 8));
    EXPECT_TRUE(log.lines().empty());

    struct Case {
        const char* name;
        bool contained;
    };
    // The 0 x 0 frame reads as absent, the 4 x 0 one as present.
    for (const Case& c : {Case{"a.png", true}, Case{"nope.png", false}, Case{"empty.png", false}, Case{"line.png", true}})
        EXPECT_EQ(sheet->containsFrameName(c.name), c.contained) << c.name;
}

TEST_F(SpriteSheetTest, MovingBetweenLayersKeepsZOrderAndNeverCleansUp) {
    Ref<GameEngineSpriteSheet> sheet = GameEngineSpriteSheet::spriteSheetWithFile("sheet");
    Ref<CCLayer> a = CCLayer::node(), b = CCLayer::node();
    sheet->addToLayer(a, 1);
    EXPECT_TRUE(sheet->hasParent());
    // Already on a, so the call keeps z 1; a null layer below leaves it on a.
    sheet->addToLayer(a, 7);  // same layer: z stays
    EXPECT_EQ(sheet->spriteBatchNode()->zOrder(), 1);
    sheet->addToLayer(nullptr, 3);
    EXPECT_EQ(sheet->spriteBatchNode()->parent(), a.get());

    Ref<CCSprite> s = sheet->spriteWithFrame("a.png", CGPointZero);
    // Entering a lets the sprite's action run; leave(a) ends that.
    enter(a);
    s->runAction(CCMoveBy::actionWithDuration(5, CGPointMake(10, 0)));
    // Moving to b re-parents it with the new z and cleans nothing up, so the action survives; so
    // does removeFromParent.
    sheet->addToLayer(b, 3);
    EXPECT_EQ(sheet->spriteBatchNode()->parent(), b.get());
    EXPECT_EQ(sheet->spriteBatchNode()->zOrder(), 3);
    EXPECT_EQ(s->numberOfRunningActions(), 1u);
    sheet->removeFromParent();
    EXPECT_FALSE(sheet->hasParent());
    EXPECT_EQ(s->numberOfRunningActions(), 1u);
    // Stopped by hand, since neither the move nor the removal stopped it.
    s->stopAllActions();
    leave(a);
}

TEST_F(SpriteSheetTest, FramesLeaveTheCacheWithTheLastSheetOfTheirList) {
    auto* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    Ref<GameEngineSpriteSheet> first = GameEngineSpriteSheet::spriteSheetWithFile("sheet");
    Ref<GameEngineSpriteSheet> second = GameEngineSpriteSheet::spriteSheetWithFile("sheet");
    // Two live sheets now share sheet.plist.
    EXPECT_EQ(GameEngineSpriteSheet::liveSheetsForFramesFile("sheet.plist"), 2);
    first = nullptr;
    // Releasing one keeps the frames while the count is still 1.
    EXPECT_TRUE(cache->spriteFrameByName("a.png")) << "another live sheet still uses the list";
    EXPECT_TRUE(second->spriteWithFrame("a.png", CGPointZero));
    second = nullptr;
    // Releasing the last removes its frames and the count reaches 0.
    EXPECT_FALSE(cache->spriteFrameByName("a.png"));
    EXPECT_EQ(GameEngineSpriteSheet::liveSheetsForFramesFile("sheet.plist"), 0);

    // Loading again after the last one went brings the frames back.
    Ref<GameEngineSpriteSheet> again = GameEngineSpriteSheet::spriteSheetWithFile("sheet");
    EXPECT_TRUE(cache->spriteFrameByName("a.png"));

    // A sheet over a texture has no list and leaves the cache alone.
    Ref<GameEngineSpriteSheet> overTexture = GameEngineSpriteSheet::spriteSheetWithTexture(
        again->spriteBatchNode()->texture());
    ASSERT_TRUE(overTexture);
    EXPECT_EQ(overTexture->spriteFramesFile(), "");
    overTexture = nullptr;
    EXPECT_TRUE(cache->spriteFrameByName("a.png"));
}

// The cache answers for every sheet's frames; a sheet makes sprites only of
// those on its own texture, which its batch node can draw. A sheet over the
// same texture makes them all.
TEST_F(SpriteSheetTest, SpritesOnlyFromFramesOnItsOwnTexture) {
    // c.png lives on other's texture, not on sheet's.
    writeSheet("other", 8, 8, {{"c.png", 0, 0, 8, 8}}, [](int, int) { return solid(1, 2, 3); });
    Ref<GameEngineSpriteSheet> sheet = GameEngineSpriteSheet::spriteSheetWithFile("sheet");
    Ref<GameEngineSpriteSheet> other = GameEngineSpriteSheet::spriteSheetWithFile("other");
    Ref<GameEngineSpriteSheet> sameTexture =
        GameEngineSpriteSheet::spriteSheetWithTexture(sheet->spriteBatchNode()->texture());
    LogCapture log;
    // The cache is shared, so sheet reports c.png even though it cannot make a sprite of it.
    EXPECT_TRUE(sheet->containsFrameName("c.png"));
    EXPECT_FALSE(sheet->spriteWithFrame("c.png", CGPointZero, 2));
    EXPECT_TRUE(log.contains("GameEngineSpriteSheet: frame c.png is not on this sheet's texture"));
    // Nothing was added; children() may be null on an empty batch node, which reads as 0.
    EXPECT_EQ(sheet->spriteBatchNode()->children() ? sheet->spriteBatchNode()->children()->count() : 0u, 0u);
    // A sheet over sheet's texture makes sprites of its frames, negative z included.
    Ref<CCSprite> s = sameTexture->spriteWithFrame("b.png", CGPointZero, -4);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->parent(), sameTexture->spriteBatchNode());
    EXPECT_EQ(s->zOrder(), -4);
}

// A sheet whose image does not load still reads its frame list: the frames
// answer for their names and sizes, and sprites made from them show
// nothing. Each missing file is logged once.
TEST_F(SpriteSheetTest, MissingTextureStillReadsTheFrameListAndEachMissingFileIsLogged) {
    // orphan has a list but no image, nolist an image whose plist is deleted, absent neither.
    writeFrameList("orphan", {{"orphan.png", 0, 0, 4, 4}});  // list without its texture
    writeSheet("nolist", 8, 8, {}, [](int, int) { return solid(1, 2, 3); });
    std::filesystem::remove(bundle.file("nolist.plist"));
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool frames;
    };
    const Case cases[] = {
        {"orphan", {"GameEngineSpriteSheet: unable to load texture orphan.png"}, true},
        {"nolist", {"GameEngineSpriteSheet: unable to read frame list nolist.plist"}, false},
        {"absent",
         {"GameEngineSpriteSheet: unable to load texture absent.png",
          "GameEngineSpriteSheet: unable to read frame list absent.plist"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Ref<GameEngineSpriteSheet> sheet = GameEngineSpriteSheet::spriteSheetWithFile(c.name);
        ASSERT_TRUE(sheet);
        for (const std::string& line : c.lines) EXPECT_EQ(log.count(line), 1u) << line;
        // Only the expected lines are logged, each once: two for absent, one otherwise.
        EXPECT_EQ(log.lines().size(), c.lines.size());
        EXPECT_EQ(sheet->containsFrameName("orphan.png"), c.frames);
        if (c.frames) {
            EXPECT_EQ(sheet->getRectForFrame("orphan.png"), CGRectMake(0, 0, 4, 4));
            Ref<CCSprite> sprite = sheet->spriteWithFrame("orphan.png", CGPointMake(3, 4), 1);
            ASSERT_TRUE(sprite) << "the frame makes a sprite, without an image";
            EXPECT_EQ(sprite->parent(), sheet->spriteBatchNode());
            // The sprite has no texture, or one with GL name 0.
            EXPECT_FALSE(sprite->texture() && sprite->texture()->name() != 0);
        }
        // Drawing the sheet is harmless.
        Ref<CCNode> parent = CCNode::node();
        sheet->addToLayer(parent, 0);
        parent->visit();
    }
    // The orphan list's frames left with its sheet.
    EXPECT_FALSE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("orphan.png"));
}

TEST_F(SpriteSheetTest, TheDefaultSheetIsOneSharedObject) {
    writeSheet(kGameEngineSpriteSheetDefault, 16, 16, {{"bird0.png", 0, 0, 8, 8}}, [](int, int) { return solid(9, 9, 9); });
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    ASSERT_TRUE(sheet);
    // Repeat calls return the same object.
    EXPECT_EQ(sheet, GameEngineSpriteSheet::defaultSpriteSheet());
    EXPECT_TRUE(sheet->containsFrameName("bird0.png"));
}

// Menu sprite nodes, per device: image and position keys, opacity, scale.
TEST_F(SpriteSheetTest, MenuSpriteReadsTheKeysOfItsDevice) {
    writeSolidPNG(bundle.file("phone.png"), 4, 4, 255, 0, 0, 255);
    writeSolidPNG(bundle.file("phone5.png"), 6, 4, 255, 0, 0, 255);
    writeSolidPNG(bundle.file("pad.png"), 8, 4, 255, 0, 0, 255);
    // imageIPhone names art/phone-hd.png yet the 4-wide phone.png is shown, and opacity 0x1C8
    // (456) reads back as 0xC8 (200), 456 − 256.
    const Value full = Value::dictionary({{"imageIPhone", "art/phone-hd.png"},
                                          {"imageIPhone5", "phone5.png"},
                                          {"imageIPad", "pad.png"},
                                          {"positionIPhone.x", 1},
                                          {"positionIPhone.y", 2},
                                          {"positionIPhone5.x", 3},
                                          {"positionIPhone5.y", 4},
                                          {"positionIPad.x", 5},
                                          {"positionIPad.y", 6},
                                          {"zOrder", 4},
                                          {"opacity", 0x1C8},
                                          {"rotation", 30},
                                          {"scale", 2.5}});
    // Only the iPhone image key and an x for the iPhone position.
    const Value phoneOnly = Value::dictionary({{"imageIPhone", "phone.png"}, {"positionIPhone.x", 9}});
    struct Case {
        const char* device;
        Value dict;
        double width;
        CGPoint position;
        int opacity;
        float scale;
    };
    const Case cases[] = {
        {"iphone4", full, 4, {1, 2}, 0xC8, 2.5f},
        {"iphone5", full, 6, {3, 4}, 0xC8, 2.5f},
        {"ipad", full, 8, {5, 6}, 0xC8, 2.5f},
        // Image falls back to the plain key; the position does not.
        {"iphone5", phoneOnly, 4, {0, 0}, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // Each case resets the singletons on its own device profile.
        restartOn(c.device);
        LogCapture log;
        Ref<CCLayer> layer = CCLayer::node();
        Ref<GameEngineSprite> s = GameEngineSprite::spriteFromDict(c.dict, layer);
        ASSERT_TRUE(s) << c.device << " " << testing::PrintToString(log.lines());
        EXPECT_EQ(s->parent(), layer.get());
        EXPECT_EQ(s->contentSize().width, c.width) << c.device;
        EXPECT_EQ(s->position(), c.position) << c.device;
        EXPECT_EQ(s->initialPosition(), c.position);
        EXPECT_EQ(s->opacity(), c.opacity);
        EXPECT_EQ(s->scale(), c.scale);
        EXPECT_EQ(s->initialScale(), c.scale);
        // Sprites made from a dictionary start hidden.
        EXPECT_FALSE(s->visible());
    }
    // No image key, or an image file that is absent, gives no sprite.
    EXPECT_FALSE(GameEngineSprite::spriteFromDict(Value::dictionary({{"zOrder", 1}}), nullptr));
    EXPECT_FALSE(GameEngineSprite::spriteFromDict(Value::dictionary({{"imageIPhone", "missing.png"}}), nullptr));
}

}  // namespace
