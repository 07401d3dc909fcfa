// Birds on a real landscape and physics world: flocks, take-off, the sensor
// line, shredding into feathers and the race-wide sound timers.
#include <set>

#include "Bird.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineSpriteSheet.h"
#include "Feather.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "Landscape.h"
#include "LrGame.h"
#include "Log.h"
#include "LevelObjectsTestSupport.h"

namespace {

// Loads birds into the fixture's landscape and physics world and moves the shared camera; each
// call to birds() replaces the previous level.
class BirdTest : public ObjectsTest {
protected:
    // Birds at the given points, loaded as one level (flocks assigned).
    GameEngineLandscape* birds(const std::vector<CGPoint>& at, Value::Dictionary keys = {}) {
        // Every bird is a 16 × 12 node at its point with the default sheet's bird image, and any
        // extra keys are added to each node.
        Value::Array nodes;
        for (size_t i = 0; i < at.size(); ++i) {
            Value n = node("Bird", "bird" + std::to_string(i), at[i].x, at[i].y, 16, 12, keys);
            n.set("image", "gameEngineSpriteSheetDefault/bird0.png");
            nodes.push_back(n);
        }
        return load(std::move(nodes));
    }
    Bird* bird(size_t i) { return nodeAt<Bird>(i); }
    // Puts the camera so that the point shows at the screen x.
    static void showAtScreenX(const CGPoint& p, double screenX) {
        // Offsetting the camera by screenX puts the point at that screen x; y is offset by a fixed
        // 100.
        GameEngineCamera::Instance()->setPosition(CGPoint{p.x - screenX, p.y - 100});
    }
};

TEST_F(BirdTest, FlocksJoinTheFirstEarlierBirdWithinSeventyNinePoints) {
    struct Case {
        const char* what;
        std::vector<double> xs;  // in node order
        std::vector<int> flock;  // the flock of each bird, as an index of the first bird of that flock
    };
    // The distance is cut to a whole number before it is compared with 79, and a bird joins the
    // first earlier bird in range. In {0, 80, 40}, bird 1 is 80 from bird 0 and starts a flock of
    // its own, even though bird 2 lies within 40 of both.
    const Case cases[] = {
        {"79.9 points truncate to 79", {0, 79.9}, {0, 0}},
        {"80 points apart", {0, 80}, {0, 1}},
        {"a chain links birds 140 points apart", {0, 70, 140}, {0, 0, 0}},
        {"the chain counts in node order only", {0, 80, 40}, {0, 1, 0}},
        {"a new flock after a gap", {0, 60, 300, 350}, {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<CGPoint> at;
        // Loaded 400 apart so no flocks link at load; the birds are then moved to the case's x
        // values.
        for (size_t i = 0; i < c.xs.size(); ++i) at.push_back(CGPoint{1000 + 400 * double(i), 300});
        GameEngineLandscape* l = birds(at);
        // Positions between whole pixels are set on the nodes before the
        // flocks are drawn again.
        for (size_t i = 0; i < c.xs.size(); ++i) {
            bird(i)->setPosition(CGPoint{1000 + c.xs[i], 300});
            // A flockId of -1 makes onLandscapeReady assign a flock again.
            bird(i)->setFlockId(-1);
        }
        // The flock counter goes up once per new flock: {0, 60, 300, 350} makes two flocks, so the
        // counter rises by 2.
        const int counter = Bird::flockCounter();
        for (const auto& n : l->nodes()) n->onLandscapeReady();
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(bird(i)->flockId(), bird(size_t(c.flock[i]))->flockId()) << c.what << ", bird " << i;
        std::set<int> flocks;
        for (int f : c.flock) flocks.insert(f);
        EXPECT_EQ(Bird::flockCounter(), counter + int(flocks.size())) << c.what;
    }
}

TEST_F(BirdTest, ScaredFlockFliesAwayByItsFacingAndPerchesAgainOnlyAfterAReset) {
    struct Case {
        double scaleX;
        bool right;
    };
    // Which way a scared bird flies follows its x scale: 1 goes left, while -1, 0.5 and 2 all go
    // right.
    for (const Case& c : {Case{1, false}, Case{-1, true}, Case{0.5, true}, Case{2, true}}) {
        birds({{1000, 300}, {1060, 300}});
        Bird* b = bird(0);
        b->setScale(CGPoint{c.scaleX, 1});
        b->markPersistantData();
        showAtScreenX(b->position(), 400);
        landscape->activateNode(b);
        landscape->activateNode(bird(1));
        ASSERT_EQ(b->state(), Bird::kStatePerched);
        ASSERT_TRUE(b->willFly());
        EXPECT_EQ(b->velocity().x > 0, c.right) << c.scaleX;
        EXPECT_GE(std::fabs(b->velocity().x), 2.0 - 1e-6);
        EXPECT_LE(std::fabs(b->velocity().x), 5.0 + 1e-6);
        EXPECT_GE(b->velocity().y, 2.0 - 1e-6);
        EXPECT_LE(b->velocity().y, 5.0 + 1e-6);
        // The scare square is 180 wide and centred on the bird: origin 1000 - 90 = 910.
        EXPECT_EQ(b->scareRect().size.width, 180);
        EXPECT_EQ(b->scareRect().origin.x, 1000 - 90);

        // A flap timer below 0 lets this scare play a flap, and the player at x 920 stands inside
        // 910-1090.
        gh()->setNextFlapSoundTime(-1);
        gh()->setPlayerPosition(CGPoint{1000 - 80, 300});
        const int before = mark();
        b->tick(1.0 / 60);
        EXPECT_EQ(mark() - before, 2) << "one flap";
        // Playing the flap sets the timer to 1.0, so a flap cannot be heard again right away.
        EXPECT_FLOAT_EQ(gh()->nextFlapSoundTime(), 1.0f);
        EXPECT_EQ(b->state(), Bird::kStateFlying);
        EXPECT_FALSE(b->allowCreate());
        EXPECT_TRUE(bird(1)->flockScared()) << "the flock is marked";
        EXPECT_EQ(bird(1)->state(), Bird::kStatePerched) << "but each bird waits for its own square";
        const CGPoint start = b->worldPos();
        for (int i = 0; i < 6; ++i) b->tick(1.0 / 60);
        // Velocity is applied per tick, not per second: six ticks move x by 6 × velocity.x.
        EXPECT_NEAR(b->worldPos().x - start.x, 6 * b->velocity().x, 1e-6);
        EXPECT_GT(b->worldPos().y, start.y);
        EXPECT_EQ(b->frameIndex(), 3) << "a new frame every third tick";

        // Re-created in the same race: still gone; after the reset's
        // allowCreate it perches again.
        landscape->deactivateNode(b);
        landscape->activateNode(b);
        ASSERT_TRUE(b->sprite());
        EXPECT_FALSE(b->sprite()->visible());
        landscape->deactivateNode(b);
        // With allowCreate set again, activation puts it back on its perch at x 1000 and shows it.
        b->setAllowCreate(true);
        landscape->activateNode(b);
        EXPECT_EQ(b->state(), Bird::kStatePerched);
        EXPECT_TRUE(b->sprite()->visible());
        EXPECT_EQ(b->worldPos().x, 1000);
    }
}

TEST_F(BirdTest, ASensorOnlyLeftOfScreenXTwoEightyAndOnlyForALiveBird) {
    // A flyChance of 0 gives a bird that never flies. It never reacts to the player, makes no
    // sensor, and ignores collisions.
    birds({{1000, 300}, {2000, 300}}, {{"flyChance", int64_t(0)}});
    Bird* sitter = bird(0);
    gh()->setPlayerPosition(CGPoint{1000, 300});  // inside the scare square
    showAtScreenX(sitter->position(), 100);
    landscape->activateNode(sitter);
    EXPECT_FALSE(sitter->willFly());
    for (int i = 0; i < 10; ++i) sitter->tick(1.0 / 60);
    EXPECT_EQ(sitter->state(), Bird::kStatePerched) << "a bird that never flies never reacts";
    EXPECT_FALSE(sitter->physicObject());
    sitter->collisionWith(nullptr, nullptr);
    EXPECT_FALSE(sitter->isShred());

    birds({{1000, 300}});
    Bird* b = bird(0);
    gh()->setPlayerPosition(CGPoint{0, 0});
    // A sensor is made only once the bird is left of screen x 280: at 281 there is none, at 279
    // there is one.
    showAtScreenX(b->position(), 281);
    landscape->activateNode(b);
    b->tick(1.0 / 60);
    EXPECT_FALSE(b->physicObject()) << "right of 280";
    showAtScreenX(b->position(), 279);
    b->tick(1.0 / 60);
    ASSERT_TRUE(b->physicObject());
    // The sensor is a static body of physic type 8 with a sensor fixture.
    EXPECT_EQ(b->physicObject()->physicType(), 8);
    b2Body* body = b->physicObject()->body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_TRUE(body->GetFixtureList()->IsSensor());
}

TEST_F(BirdTest, AnythingTouchingTheSensorShredsTheBirdIntoFourToEightFeathers) {
    std::set<int> counts;
    // Forty runs, so that both ends of the random 4-8 feather count turn up.
    for (int run = 0; run < 40; ++run) {
        birds({{1000, 300}});
        Bird* b = bird(0);
        showAtScreenX(b->position(), 100);
        landscape->activateNode(b);
        b->tick(1.0 / 60);
        ASSERT_TRUE(b->physicObject());
        // A falling box (of no bike type) through the sensor.
        auto box = GameEnginePhysicObject::objectWithDelegate(nullptr);
        // A 2 × 2 dynamic box just above the bird falls into the sensor; up to 30 steps are
        // allowed for it to reach it.
        ASSERT_TRUE(box->createBoxBody(world(), CGPoint{1000, 310}, 2, 2, 1, 0, 0, false, false));
        for (int i = 0; i < 30 && !b->isShred(); ++i) step();
        ASSERT_TRUE(b->isShred());
        EXPECT_EQ(b->state(), Bird::kStateShredded);
        int active = 0;
        bool prefix = true;
        for (const Ref<Feather>& f : b->feathers()) {
            // Active feathers must form a prefix of the list: each active feather's index must
            // equal the number of active ones before it.
            if (f->isActive() && active++ != int(&f - &b->feathers()[0])) prefix = false;
        }
        EXPECT_TRUE(prefix) << "the first feathers of the list fly";
        EXPECT_GE(active, 4);
        EXPECT_LE(active, 8);
        counts.insert(active);
        b->tick(1.0 / 60);
        // The sensor body is removed on the tick after the shred, not during the contact.
        EXPECT_FALSE(b->physicObject()) << "the body goes in the next tick";
        EXPECT_FALSE(b->sprite()->visible());
    }
    EXPECT_TRUE(counts.count(4) && counts.count(8)) << "both ends are drawn";
}

TEST_F(BirdTest, FeathersFallNoFasterThanOneSeventyFivePerTickAndSlowSideways) {
    birds({{1000, 300}});
    Bird* b = bird(0);
    landscape->activateNode(b);
    b->shred();
    Feather* f = b->feathers()[0].get();
    ASSERT_TRUE(f->isActive());
    EXPECT_EQ(f->sprite()->parent(), GameEngineSpriteSheet::defaultSpriteSheet()->spriteBatchNode());
    // The sideways speed is drawn with magnitude 0.5-3.5.
    const double vx = f->velocity().x;
    EXPECT_GE(std::fabs(vx), 0.5 - 1e-9);
    EXPECT_LE(std::fabs(vx), 3.5 + 1e-9);
    // After 200 ticks the fall speed sits between -1.81 and -1.75, and vx has been multiplied by
    // 0.999 on every tick: 0.999^200 ≈ 0.819.
    for (int i = 0; i < 200; ++i) f->tick(1.0 / 60);
    EXPECT_GT(f->velocity().y, -1.81);
    EXPECT_LE(f->velocity().y, -1.75);
    EXPECT_NEAR(f->velocity().x, vx * std::pow(0.999, 200), 1e-9);
    // Activating a feather that is already active does nothing, so it is not moved back to the
    // origin.
    f->activateWithWorldPos(CGPoint{0, 0});
    EXPECT_NE(f->getWorldPos().x, 0) << "an active feather is not launched again";
    // Deactivating the bird deactivates its feathers and takes their sprites off the batch node.
    landscape->deactivateNode(b);
    EXPECT_FALSE(f->isActive());
    EXPECT_FALSE(f->sprite()->parent());
}

TEST_F(BirdTest, OneShredSoundPerTenthOfASecondAndACrowOnlyWhenAllowed) {
    birds({{1000, 300}, {1300, 300}, {1600, 300}});
    for (size_t i = 0; i < 3; ++i) landscape->activateNode(bird(i));
    int before = mark();
    // The first shred plays a sound and sets the shared timer to 0.1 s; a second shred while the
    // timer runs is silent.
    bird(0)->shred();
    bird(1)->shred();
    EXPECT_EQ(mark() - before, 2) << "the second bird within 0.1 s is silent";
    EXPECT_FLOAT_EQ(gh()->shredSoundTime(), 0.1f);
    // Shredding a bird that is already shredded leaves it in the shredded state.
    bird(0)->shred();
    EXPECT_EQ(bird(0)->state(), Bird::kStateShredded);
    // A timer of 0 stands for 0.1 s having passed, so the next shred sounds again.
    gh()->setShredSoundTime(0);  // 0.1 s later
    before = mark();
    bird(2)->shred();
    EXPECT_EQ(mark() - before, 2);

    // With the crow timer run out, about 15 of 100 shreddings crow.
    int crows = 0;
    // With the crow delay below 0, a shred that crows resets the delay to 3-15. The 3-35 bounds on
    // 100 tries leave room for chance around the expected 15.
    for (int i = 0; i < 100; ++i) {
        birds({{1000, 300}});
        landscape->activateNode(bird(0));
        gh()->setShredSoundTime(1);
        gh()->setTimeBeforeAllowCrowSound(-1);
        bird(0)->shred();
        if (gh()->timeBeforeAllowCrowSound() >= 3) {
            ++crows;
            EXPECT_LE(gh()->timeBeforeAllowCrowSound(), 15);
        }
    }
    EXPECT_GT(crows, 3);
    EXPECT_LT(crows, 35);
}

TEST_F(BirdTest, RemovalWaitsUntilTheBirdOrItsFeathersLeaveTheScreen) {
    birds({{1000, 300}, {1200, 300}});
    Bird* flyer = bird(0);
    Bird* shredded = bird(1);
    showAtScreenX(flyer->position(), 200);
    landscape->activateNode(flyer);
    landscape->activateNode(shredded);
    gh()->setPlayerPosition(flyer->position());
    flyer->tick(1.0 / 60);
    ASSERT_TRUE(flyer->isScared());
    EXPECT_FALSE(flyer->allowedToRemove());
    // Up to 400 ticks for the scared bird to fly off screen.
    for (int i = 0; i < 400 && !flyer->allowedToRemove(); ++i) flyer->tick(1.0 / 60);
    EXPECT_TRUE(flyer->allowedToRemove());
    const CGPoint gone = GameEngineCamera::Instance()->getScreenPos(flyer->sprite()->position());
    // Off screen means past these margins: x below -20 or above 500, y above 340 or below -20.
    EXPECT_TRUE(gone.x < -20 || gone.x > 500 || gone.y > 340 || gone.y < -20);

    shredded->shred();
    EXPECT_FALSE(shredded->allowedToRemove());
    // Up to 600 ticks for all the feathers to fall off screen.
    for (int i = 0; i < 600 && !shredded->allowedToRemove(); ++i) shredded->tick(1.0 / 60);
    EXPECT_TRUE(shredded->allowedToRemove()) << "every feather has fallen off the screen";

    landscape->deactivateNode(shredded);
    // Deactivation puts the bird back at its perch x of 1200 and removes its body.
    EXPECT_EQ(shredded->position().x, 1200) << "back on its perch";
    EXPECT_FALSE(shredded->physicObject());
}

TEST_F(BirdTest, MissingFramesLeaveAStillBirdAndNoCrash) {
    // Purging the frame cache before loading leaves the bird's frames missing.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    LogCapture log;
    birds({{1000, 300}});
    Bird* b = bird(0);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->hasFrames());
    // Two log lines: one for the bird's frame and one for its feathers'.
    EXPECT_EQ(log.count("Bird bird0: sprite frame"), 2u) << "one line for the bird, one for its feathers";
    gh()->setPlayerPosition(CGPoint{1000, 300});
    showAtScreenX(b->position(), 100);
    landscape->activateNode(b);
    for (int i = 0; i < 5; ++i) b->tick(1.0 / 60);
    // Without frames, a collision does not shred the bird and no sensor is made.
    b->collisionWith(nullptr, nullptr);
    EXPECT_FALSE(b->isShred());
    EXPECT_FALSE(b->physicObject());
    landscape->deactivateNode(b);
}

TEST_F(BirdTest, APersistentBirdTakesItsFlockAtLoadAndANonFiniteKeyKeepsItsDefault) {
    Value a = node("Bird", "early", 1000, 300, 16, 12);
    a.set("image", "bird0.png");
    // A NaN scareDistance is logged, and the default of 180 is kept.
    Value b = node("Bird", "persistent", 1040, 300, 16, 12, {{"scareDistance", std::nan("")}});
    b.set("image", "bird0.png");
    // A persistent bird is active right after load and already has a flock then.
    b.set("persistant", true);
    LogCapture log;
    load({a, b});
    Bird* p = bird(1);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->active());
    EXPECT_NE(p->flockId(), -1);
    EXPECT_EQ(p->scareDistance(), 180);
    EXPECT_TRUE(log.contains("Bird persistent: key scareDistance is not a finite number"));
    EXPECT_EQ(p->state(), Bird::kStatePerched);
}

TEST_F(BirdTest, TheRaceResetLetsEveryScaredBirdPerchAgain) {
    // This level is built from packed data with a level size, rather than through the fixture's
    // load helper, so the game layer can be given the landscape.
    Value root = Value::dictionary();
    root.set("levelSize.width", Value(int64_t(8000)));
    root.set("levelSize.height", Value(int64_t(2000)));
    Value::Array nodes;
    for (int i = 0; i < 2; ++i) {
        Value n = node("Bird", "bird" + std::to_string(i), 1000 + 300 * i, 300, 16, 12);
        n.set("image", "bird0.png");
        nodes.push_back(n);
    }
    root.set("nodes", Value(std::move(nodes)));
    Ref<Landscape> level = Landscape::landscape();
    level->setLayer(layer.get());
    level->spriteSheets().emplace_back(GameEngineSpriteSheet::defaultSpriteSheet());
    // The dictionary is packed as landscape data, then set on the level and loaded.
    std::optional<Bytes> bytes = GameEngineDataFile::pack(root, DataFileType::Landscape);
    ASSERT_TRUE(bytes);
    level->setData(*bytes);
    level->load();
    std::vector<Bird*> list;
    for (const auto& n : level->nodes()) list.push_back(dynamic_cast<Bird*>(n.get()));
    ASSERT_EQ(list.size(), 2u);
    for (Bird* b : list) {
        ASSERT_TRUE(b);
        level->activateNode(b);
        // The player on the bird scares it, and that clears allowCreate.
        gh()->setPlayerPosition(b->position());
        b->tick(1.0 / 60);
        EXPECT_FALSE(b->allowCreate());
    }
    auto game = makeRef<LrGame>();
    game->setLandscape(level.get());
    // allowBirdsToPerch sets allowCreate on every bird of the game's landscape.
    game->allowBirdsToPerch();
    for (Bird* b : list) EXPECT_TRUE(b->allowCreate());
    level->reset();
}

}  // namespace
