// The node manager over the compiled test level "devHills" (terrain, 60
// images with static and dynamic bodies, a persistent node) under a camera
// panning right 4 points per frame, as in the LandscapeTest scene.

#include <map>

#include "AppPaths.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "LandscapeTestSupport.h"
#include "TestPaths.h"

namespace {

constexpr double kStep = double(1.0f / 60.0f);

class DevHillsTest : public LandscapeTest {
protected:
    void SetUp() override {
        LandscapeTest::SetUp();
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        camera()->setPosition({0, 0});
        hills = GameEngineLandscape::landscape();
        configure(*hills);
        hills->spriteSheets().emplace_back(GameEngineSpriteSheet::defaultSpriteSheet());
        hills->setFilePath("devHills");
        hills->load();
        ASSERT_GT(hills->nodes().size(), 60u);
    }
    void TearDown() override { hills = nullptr; }

    static GameEngineCamera* camera() { return GameEngineCamera::Instance(); }
    void frame() {
        hills->tick(kStep);
        GameEnginePhysicWorld::Instance()->tick(kStep);
    }

    Ref<GameEngineLandscape> hills;
};

}  // namespace

TEST_F(DevHillsTest, PanningActivatesInViewAndRetiresOnTheThirtiethFrameOutside) {
    GameEngineLandscapeNode* keeper = hills->getNodeWithName("keeper");
    ASSERT_TRUE(keeper && keeper->persistant());
    // Per node: the first frame its box met the camera and the last frame
    // before it left (bodies that move are left out of the retirement check).
    std::map<GameEngineLandscapeNode*, int> firstIn, lastIn;
    int checked = 0;
    for (int f = 1; f <= 1100; ++f) {
        camera()->setPosition({camera()->position().x + 4, 0});
        const CGRect view = camera()->rect();
        std::map<GameEngineLandscapeNode*, bool> inView;
        for (const auto& n : hills->nodes()) inView[n.get()] = CGRectIntersectsRect(view, n->virtualBoundingBox());
        frame();
        for (const auto& ref : hills->nodes()) {
            GameEngineLandscapeNode* n = ref.get();
            if (n->persistant()) continue;
            const auto* sprite = dynamic_cast<GameEngineLandscapeSprite*>(n);
            const bool moves = sprite && sprite->isDynamic() && sprite->enablePhysics();
            if (inView[n]) {
                if (!firstIn.count(n)) firstIn[n] = f;
                lastIn[n] = f;
                EXPECT_TRUE(n->active()) << n->name() << " frame " << f;
            } else if (lastIn.count(n) && !moves) {
                // Retired on the 30th frame outside, not before.
                const int outside = f - lastIn[n];
                EXPECT_EQ(n->active(), outside < 30) << n->name() << " frame " << f;
                if (outside == 30) ++checked;
            }
        }
    }
    EXPECT_GT(firstIn.size(), 50u);
    EXPECT_GT(checked, 40);
    EXPECT_TRUE(keeper->active());

    // Reset: only the persistent node stays active; back at the start, the
    // next frame brings back those in view at their level positions.
    hills->reset();
    EXPECT_EQ(hills->activeObjects(), 1);
    EXPECT_TRUE(keeper->active());
    for (const auto& n : hills->nodes()) {
        EXPECT_EQ(n->position().x, n->persistantData().position_.x) << n->name();
        EXPECT_EQ(n->position().y, n->persistantData().position_.y) << n->name();
    }
    camera()->setPosition({0, 0});
    hills->tick(kStep);
    int back = 0;
    for (const auto& n : hills->nodes()) {
        if (!CGRectIntersectsRect(camera()->rect(), n->virtualBoundingBox())) continue;
        EXPECT_TRUE(n->active()) << n->name();
        // An image's body starts at the level position (the node then follows
        // the body's centre of mass).
        auto* s = dynamic_cast<GameEngineLandscapeSprite*>(n.get());
        if (s && s->physicObject() && s->physicObject()->hasBody()) {
            EXPECT_NEAR(s->physicObject()->getPos().x, n->persistantData().position_.x, 1e-3) << n->name();
            EXPECT_NEAR(s->physicObject()->getPos().y, n->persistantData().position_.y, 1e-3) << n->name();
            ++back;
        }
    }
    EXPECT_GE(back, 2);
}

TEST_F(DevHillsTest, AKnockedDynamicImageReturnsHome) {
    frame();
    GameEngineLandscapeSprite* knocked = nullptr;
    for (const auto& n : hills->nodes()) {
        auto* s = dynamic_cast<GameEngineLandscapeSprite*>(n.get());
        if (s && s->active() && s->isDynamic() && s->physicObject() && s->physicObject()->hasBody()) {
            knocked = s;
            break;
        }
    }
    ASSERT_TRUE(knocked) << "a dynamic image in the first view";
    const CGPoint home = knocked->persistantData().position_;
    knocked->physicObject()->setLinearVelocity({15, 20});
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_GT(std::abs(knocked->position().x - home.x), 20) << "the node follows its body";

    // Out of view it retires; back in view it starts again from home.
    camera()->setPosition({6000, 0});
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FALSE(knocked->active());
    EXPECT_FALSE(knocked->physicObject());
    EXPECT_EQ(knocked->position().x, home.x);
    EXPECT_EQ(knocked->position().y, home.y);
    camera()->setPosition({0, 0});
    hills->tick(kStep);
    ASSERT_TRUE(knocked->active());
    ASSERT_TRUE(knocked->physicObject() && knocked->physicObject()->hasBody());
    EXPECT_NEAR(knocked->physicObject()->getPos().x, home.x, 1e-3);
    EXPECT_NEAR(knocked->physicObject()->getPos().y, home.y, 1e-3);
    EXPECT_EQ(knocked->physicObject()->getVelocity().x, 0);
}
