// Level images come from their node's sprite sheet: each joins the sheet's
// batch at the node's zOrder (so it draws in the sheet's one draw call,
// ordered among the sheet's other sprites) and leaves it on removal.

#include "../Graphics/GraphicsTestSupport.h"
#include "CCArray.h"
#include "CCLayer.h"
#include "CCTextureAtlas.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

namespace {

class LandscapeSpriteTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        // Red rock, blue stand-in for missing frames, green "bike part".
        writeSheet("levelSheet", 24, 8,
                   {{"rock.png", 0, 0, 8, 8}, {"missingImage.png", 8, 0, 8, 8}, {"bike.png", 16, 0, 8, 8}},
                   [](int x, int) { return x < 8 ? solid(255, 0, 0) : x < 16 ? solid(0, 0, 255) : solid(0, 255, 0); });
        writeSheet("otherSheet", 8, 8, {{"foreign.png", 0, 0, 8, 8}}, [](int, int) { return solid(9, 9, 9); });
        front = GameEngineSpriteSheet::spriteSheetWithFile("levelSheet");
        other = GameEngineSpriteSheet::spriteSheetWithFile("otherSheet");
        back = GameEngineSpriteSheet::spriteSheetWithTexture(front->spriteBatchNode()->texture());
        layer = CCLayer::node();
        back->addToLayer(layer, -5);
        front->addToLayer(layer, 1);
        landscape = GameEngineLandscape::landscape();
        landscape->setLayer(layer.get());
        landscape->spriteSheets().push_back(front);
        landscape->spriteSheets().push_back(back);
    }
    void TearDown() override {
        landscape = nullptr;
        front = back = other = nullptr;
        layer = nullptr;
        GraphicsGLTest::TearDown();
    }

    Ref<GameEngineLandscapeSprite> image(const std::string& path, int64_t z, int64_t sheet, int64_t x = 40) {
        Value d = Value::dictionary({{"Type", "LandscapeNodeImage"},
                                     {"image", path},
                                     {"zOrder", z},
                                     {"spriteSheetIndex", sheet},
                                     {"position.x", x},
                                     {"position.y", int64_t(40)},
                                     {"scale.x", 2.0},
                                     {"scale.y", 2.0},
                                     {"opacity", int64_t(255)}});
        Ref<GameEngineLandscapeNode> n = GameEngineLandscapeSprite::nodeWithDict(d, landscape.get());
        return Ref<GameEngineLandscapeSprite>(dynamic_cast<GameEngineLandscapeSprite*>(n.get()));
    }

    Ref<GameEngineSpriteSheet> front, back, other;
    Ref<CCLayer> layer;
    Ref<GameEngineLandscape> landscape;
};

TEST_F(LandscapeSpriteTest, ImagesJoinTheirSheetAtTheirZOrderAndLeaveItOnRemoval) {
    struct Case {
        const char* image;
        int64_t z, sheet;
        const char* frame;  // the frame the sprite shows
    };
    const Case cases[] = {
        {"Rocks/rock-hd.png", -4, 1, "rock.png"},
        {"rock.png", 2, 0, "rock.png"},
        {"nothere.png", -1, 0, "missingImage.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        GameEngineSpriteSheet* sheet = c.sheet == 0 ? front.get() : back.get();
        const uint64_t quadsBefore = sheet->spriteBatchNode()->textureAtlas()->totalQuads();
        Ref<GameEngineLandscapeSprite> node = image(c.image, c.z, c.sheet);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->spriteSheet(), sheet);
        LogCapture log;
        node->onCreate();
        CCSprite* sprite = node->sprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->parent(), sheet->spriteBatchNode());
        EXPECT_EQ(sprite->batchNode(), sheet->spriteBatchNode());
        EXPECT_EQ(sprite->zOrder(), c.z);
        EXPECT_EQ(sprite->position(), CGPointMake(20, 20));
        EXPECT_EQ(sprite->textureRect(), sheet->getRectForFrame(c.frame));
        EXPECT_EQ(sheet->spriteBatchNode()->textureAtlas()->totalQuads(), quadsBefore + 1);
        EXPECT_EQ(log.contains(std::string("GameEngineLandscapeSprite: Sprite '") + c.image + "' not found"),
                  std::string(c.frame) == "missingImage.png");
        Ref<CCSprite> keep(sprite);
        node->onRemove();
        EXPECT_EQ(node->sprite(), nullptr);
        EXPECT_EQ(keep->parent(), nullptr);
        EXPECT_EQ(sheet->spriteBatchNode()->textureAtlas()->totalQuads(), quadsBefore);
    }
    EXPECT_EQ(layer->children()->count(), 2u);  // only the two batch nodes

    // A subclass may take the image out itself before the base's removal.
    Ref<GameEngineLandscapeSprite> node = image("rock.png", 0, 0);
    node->onCreate();
    ASSERT_TRUE(node->sprite());
    node->sprite()->removeFromParentAndCleanup(false);
    EXPECT_NO_THROW(node->onRemove());
    EXPECT_EQ(node->sprite(), nullptr);
}

TEST_F(LandscapeSpriteTest, AFrameOnAnotherTextureMakesNoImageAndNoFault) {
    LogCapture log;
    Ref<GameEngineLandscapeSprite> node = image("foreign.png", 0, 0);
    EXPECT_NO_THROW(node->onCreate());
    EXPECT_EQ(node->sprite(), nullptr);
    EXPECT_EQ(front->spriteBatchNode()->children() ? front->spriteBatchNode()->children()->count() : 0u, 0u);
    EXPECT_TRUE(log.contains("GameEngineSpriteSheet: frame foreign.png is not on this sheet's texture"));
    node->onRemove();
}

// An image at zOrder 1 in the front sheet draws under the sheet's sprites
// of higher z (the bike's parts), and an image of the back sheet draws
// under everything the layer draws after that sheet.
TEST_F(LandscapeSpriteTest, ImagesDrawInTheirSheetsOrder) {
    Ref<CCSprite> bike = front->spriteWithFrame("bike.png", CGPointMake(20, 20), 3);
    bike->setScale(2);
    Ref<GameEngineLandscapeSprite> over = image("rock.png", 1, 0);
    Ref<GameEngineLandscapeSprite> behind = image("rock.png", 5, 1, 80);
    Ref<CCSprite> between = CCSprite::spriteWithSpriteFrameName("missingImage.png");
    between->setPosition(CGPointMake(40, 20));
    between->setScale(2);
    layer->addChild(between, 0);
    over->onCreate();
    behind->onCreate();
    clear();
    layer->visit();
    EXPECT_TRUE(near(pixel(20, 20), 0, 255, 0));  // the bike over the zOrder-1 image
    EXPECT_TRUE(near(pixel(40, 20), 0, 0, 255));  // the layer's node over the back sheet's image
    EXPECT_TRUE(near(pixel(52, 30), 255, 0, 0));  // the back image beyond it
    EXPECT_TRUE(near(pixel(30, 30), 255, 0, 0));  // the zOrder-1 image beyond the bike
    over->onRemove();
    behind->onRemove();
}

}  // namespace
