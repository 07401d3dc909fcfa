// What the bike rides on or past draws behind it: a bridge's planks and the
// goal's socket share the default sheet with the bike's images, and made
// after the bike (as the level brings them into view during a race) they
// still draw before every image of the bike, the wheels included, also when
// they come back after a retirement.

#include <algorithm>
#include <limits>

#include "Bike.h"
#include "BikeInfoManager.h"
#include "Bridge.h"
#include "CCArray.h"
#include "Goal.h"
#include "LevelObjectsTestSupport.h"

namespace {

class BikeDrawOrderTest : public ObjectsTest {
protected:
    // Each image's z order is below every bike image's, and after the
    // batch's sort so is its place in the draw order.
    void expectBehind(const std::vector<CCSprite*>& images, const std::vector<CCSprite*>& bikeImages) {
        CCSpriteBatchNode* batch = GameEngineSpriteSheet::defaultSpriteSheet()->spriteBatchNode();
        batch->sortAllChildren();
        int64_t lowestZ = std::numeric_limits<int64_t>::max();
        uint64_t firstDrawn = std::numeric_limits<uint64_t>::max();
        for (CCSprite* s : bikeImages) {
            lowestZ = std::min(lowestZ, s->zOrder());
            firstDrawn = std::min(firstDrawn, s->atlasIndex());
        }
        for (CCSprite* s : images) {
            ASSERT_EQ(s->parent(), batch);
            EXPECT_LT(s->zOrder(), lowestZ);
            EXPECT_LT(s->atlasIndex(), firstDrawn);
        }
    }
};

TEST_F(BikeDrawOrderTest, TheBikeDrawsInFrontOfBridgePlanksAndTheGoalSocket) {
    CCSpriteBatchNode* batch = GameEngineSpriteSheet::defaultSpriteSheet()->spriteBatchNode();
    ASSERT_EQ(batch->children() ? batch->children()->count() : size_t(0), size_t(0));
    // The race's bike first: its images are the sheet's only ones.
    Ref<Bike> bike =
        Bike::bikeWithDefinition(BikeInfoManager::Instance()->getBikeWithName("Dirt Bike"), CGPoint{0, 0}, nullptr);
    ASSERT_TRUE(bike);
    std::vector<CCSprite*> bikeImages;
    for (Object* o : *batch->children()) bikeImages.push_back(static_cast<CCSprite*>(o));
    ASSERT_GE(bikeImages.size(), 3u);
    ASSERT_TRUE(bike->poWheelRear() && bike->poWheelRear()->sprite());
    EXPECT_EQ(bike->poWheelRear()->sprite()->zOrder(), 0) << "the wheels stand at 0";

    Value goalNode = image(node("Goal", "goal", 1600, 300, 8, 60), "flagSocket.png");
    Value bridgeNode = node("Bridge", "span", 1000, 300, 300, 8);
    load({goalNode, bridgeNode});
    Goal* goal = find<Goal>("goal");
    Bridge* bridge = find<Bridge>("span");
    ASSERT_TRUE(goal && bridge);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "re-created" : "created");
        landscape->activateNode(goal);
        landscape->activateNode(bridge);
        std::vector<CCSprite*> images;
        ASSERT_TRUE(goal->spSocket());
        images.push_back(goal->spSocket());
        ASSERT_FALSE(bridge->physicObjects().empty());
        for (const auto& po : bridge->physicObjects()) images.push_back(po->sprite());
        expectBehind(images, bikeImages);
        landscape->deactivateNode(goal);
        landscape->deactivateNode(bridge);
    }
}

}  // namespace
