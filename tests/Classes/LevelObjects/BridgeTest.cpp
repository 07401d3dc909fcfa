// Bridges and loose planks on a real landscape and physics world: plank
// counts and scale, rotated spans, welds, sagging, rebuilding, a span too
// short for a plank, and the rattle's loudness.
#include <cmath>

#include "Bridge.h"
#include "GameEngineAudioStream.h"
#include "GameEnginePhysicObject.h"
#include "Log.h"
#include "LevelObjectsTestSupport.h"
#include "Woodplank.h"

namespace {

// Each test here builds one node on an ObjectsTest level with gravity on, so bridges hang and sag.
// `bodies` lets a test count a bridge's own bodies as the difference from the world's total.
class BridgeTest : public ObjectsTest {
protected:
    // A loaded bridge; `bodies` counts the world's bodies before its
    // activation.
    Bridge* bridge(double x, double y, double w, double rotation = 0) {
        // Height 8 matches the plank image's height checked below; node() doubles every size into
        // file points.
        Value n = node("Bridge", "span", x, y, w, 8);
        n.set("rotation", Value(rotation));
        load({n});
        Bridge* b = nodeAt<Bridge>(0);
        // The count is taken after loading but before activation, so a bridge of n planks should
        // add n + 2 bodies (the planks and both holders): 10 planks give bodies + 12.
        bodies = world()->world()->GetBodyCount();
        // nodeAt yields nullptr when the node is missing or of another class, so activation is
        // skipped then.
        if (b) landscape->activateNode(b);
        return b;
    }
    int bodies = 0;
    // The default sheet's plank image: its width sets the plank count, so
    // the spans below are whole numbers of planks.
    static double plankWidth() {
        return GameEngineSpriteSheet::defaultSpriteSheet()->getSizeForFrame("bridgePart.png").width;
    }
    // Box2D angles are radians; they are turned into degrees to compare with the file's rotation.
    static double angleOf(GameEnginePhysicObject* o) { return o->body()->GetAngle() * 180.0 / M_PI; }
};

TEST_F(BridgeTest, PlanksFillTheSpanExactly) {
    struct Case {
        float span, plank;
        int n;
        float scale;
    };
    // The plank count is the span over the plank width, rounded to nearest. 100 / 30 = 3.33 gives
    // 3 planks stretched by 100 / 90; 110 / 30 = 3.67 gives 4 squeezed by 110 / 120; 15 / 30 = 0.5
    // rounds up to 1 at scale 0.5, and 14 / 30 gives none. 7695 / 30 = 256.5 rounds to 257. Zero,
    // negative or NaN spans and a zero plank width give 0.
    const Case cases[] = {
        {100, 30, 3, 100.0f / 90}, {110, 30, 4, 110.0f / 120}, {300, 30, 10, 1},   {15, 30, 1, 0.5f},
        {14, 30, 0, 1},            {0, 30, 0, 1},              {-90, 30, 0, 1},    {100, 0, 0, 1},
        {7695, 30, 257, 7695.0f / 7710}, {NAN, 30, 0, 1},
    };
    for (const Case& c : cases) {
        // The outputs start at values no case expects, so a call that leaves them unset fails.
        int n = -1;
        float scale = 0;
        Bridge::plankLayout(c.span, c.plank, n, scale);
        EXPECT_EQ(n, c.n) << c.span << "/" << c.plank;
        // Scale is checked only when planks are built and their count is within
        // Bridge::kMaxPlanks; for the other cases its value is not pinned.
        if (c.n > 0 && c.n <= Bridge::kMaxPlanks) EXPECT_FLOAT_EQ(scale, c.scale) << c.span << "/" << c.plank;
    }
}

TEST_F(BridgeTest, HoldersPlanksAndWeldsOfAStraightAndARotatedSpan) {
    const CGSize part = GameEngineSpriteSheet::defaultSpriteSheet()->getSizeForFrame("bridgePart.png");
    const double pw = part.width;
    ASSERT_GT(pw, 0);
    ASSERT_EQ(part.height, 8);
    // The file's rotation is counter-clockwise: 30 there is -30 clockwise on
    // the node; a file rotation of -30 runs down to the right.
    for (double fileRotation : {0.0, -30.0}) {
        // A span of exactly 10 plank widths gives 10 planks at scale 1, so each sprite's scaleX
        // stays 1.
        Bridge* b = bridge(1000, 300, 10 * pw, fileRotation);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->physicObjects().size(), 10u);
        // 11 welds: 9 between neighbouring planks plus one at each holder.
        ASSERT_EQ(b->joints().size(), 11u);
        EXPECT_EQ(world()->world()->GetBodyCount(), bodies + 12);
        // The holders sit half a span (5 planks) either side of the centre along (cos a, sin a).
        // At -30 degrees sin a = -0.5, so right.y = 300 - 2.5 pw, below left.y = 300 + 2.5 pw.
        const double a = fileRotation * M_PI / 180;
        const CGPoint left = b->poHolderLeft()->getPosition(), right = b->poHolderRight()->getPosition();
        EXPECT_NEAR(left.x, 1000 - 5 * pw * std::cos(a), 1e-3);
        EXPECT_NEAR(left.y, 300 - 5 * pw * std::sin(a), 1e-3);
        EXPECT_NEAR(right.x, 1000 + 5 * pw * std::cos(a), 1e-3);
        EXPECT_NEAR(right.y, 300 + 5 * pw * std::sin(a), 1e-3);
        if (fileRotation < 0) EXPECT_LT(right.y, left.y) << "runs down to the right";
        for (size_t i = 0; i < 10; ++i) {
            GameEnginePhysicObject* p = b->physicObjects()[i].get();
            const CGPoint c = p->getPosition();
            // Plank i's centre lies i + 0.5 plank widths from the left holder along the span:
            // plank 0 at half a plank, plank 9 at 9.5.
            EXPECT_NEAR(c.x, left.x + (pw / 2 + pw * double(i)) * std::cos(a), 1e-3) << i;
            EXPECT_NEAR(c.y, left.y + (pw / 2 + pw * double(i)) * std::sin(a), 1e-3) << i;
            // Each plank's body angle in degrees equals the file's rotation.
            EXPECT_NEAR(angleOf(p), fileRotation, 1e-3) << i;
            EXPECT_EQ(p->physicType(), 27);
            EXPECT_EQ(p->body()->GetType(), b2_dynamicBody);
            EXPECT_FLOAT_EQ(p->body()->GetLinearDamping(), 1);
            EXPECT_FLOAT_EQ(p->body()->GetAngularDamping(), 1);
            const b2Fixture* f = p->body()->GetFixtureList();
            // -7 is the group index loadLevel gives the landscape; in Box2D, fixtures sharing a
            // negative group never collide, so planks and holders pass through each other.
            EXPECT_EQ(f->GetFilterData().groupIndex, -7);
            EXPECT_FLOAT_EQ(f->GetDensity(), 0.15f);
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.8f);
            ASSERT_TRUE(p->sprite());
            EXPECT_FLOAT_EQ(p->sprite()->scaleX(), 1);
        }
        for (GameEnginePhysicObject* h : {b->poHolderLeft(), b->poHolderRight()}) {
            EXPECT_EQ(h->body()->GetType(), b2_staticBody);
            EXPECT_EQ(h->body()->GetFixtureList()->GetFilterData().groupIndex, -7);
        }
        // The first weld holds the left holder and plank 0, the last plank
        // n - 1 and the right holder; all soft, none colliding.
        EXPECT_EQ(b->joints().front()->GetBodyA(), b->poHolderLeft()->body());
        EXPECT_EQ(b->joints().front()->GetBodyB(), b->physicObjects()[0]->body());
        EXPECT_EQ(b->joints().back()->GetBodyB(), b->poHolderRight()->body());
        for (b2Joint* j : b->joints()) {
            EXPECT_EQ(j->GetType(), e_weldJoint);
            EXPECT_FALSE(j->GetCollideConnected());
            EXPECT_GT(static_cast<b2WeldJoint*>(j)->GetStiffness(), 0);
        }
        landscape->deactivateNode(b);
        // The count returns to `bodies` after deactivation: all 12 bodies are destroyed, and the
        // welds with them.
        EXPECT_EQ(world()->world()->GetBodyCount(), bodies) << "bodies and welds go with the removal";
        EXPECT_TRUE(b->physicObjects().empty());
    }
}

TEST_F(BridgeTest, ItSagsUnderALoadAndHangsStraightWhenRebuilt) {
    Bridge* b = bridge(1000, 300, 10 * plankWidth());
    // The race's solver settings.
    world()->setStepsPerTick(3);
    world()->setVelocityIterations(5);
    world()->setPositionIterations(8);
    ASSERT_EQ(b->physicObjects().size(), 10u);
    auto load = GameEnginePhysicObject::objectWithDelegate(nullptr);
    // The load starts 20 points above the bridge's middle and falls onto it under gravity.
    ASSERT_TRUE(load->createBoxBody(world(), CGPoint{1000, 320}, 10, 10, 5, 0.8f, 0, false, false));
    for (int i = 0; i < 120; ++i) step();
    // Planks 4 and 5 are the two middle planks of 10, so their mean height is the lowest point of
    // the sag.
    const double middle = (b->physicObjects()[4]->getPosition().y + b->physicObjects()[5]->getPosition().y) / 2;
    EXPECT_LT(middle, 300 - 3) << "sags 3 points or more";
    EXPECT_GT(load->getPosition().y, middle) << "and holds the load";
    EXPECT_TRUE(b->hasCollidedWithBike()) << "contacts are recorded";

    load = nullptr;
    // The sprites are kept before removal to show that removal detaches them and the rebuild hands
    // the same ones back.
    std::vector<CCSprite*> images;
    for (const auto& po : b->physicObjects()) images.push_back(po->sprite());
    landscape->deactivateNode(b);
    for (CCSprite* s : images) EXPECT_EQ(s->parent(), nullptr) << "a retired bridge draws nothing";
    landscape->activateNode(b);
    // Before any step the middle plank is back at 300: the rebuild lays the span out straight
    // again rather than keeping the sagged positions.
    EXPECT_NEAR(b->physicObjects()[4]->getPosition().y, 300, 1e-3);
    // The rebuilt planks carry the same images again, drawn where they hang.
    step();
    ASSERT_EQ(b->physicObjects().size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        GameEnginePhysicObject* po = b->physicObjects()[i].get();
        EXPECT_EQ(po->sprite(), images[i]) << i;
        EXPECT_NE(images[i]->parent(), nullptr) << i;
        EXPECT_NEAR(images[i]->position().x, po->getPosition().x, 1e-3) << i;
        EXPECT_NEAR(images[i]->position().y, po->getPosition().y, 1e-3) << i;
    }
}

// A bridge's physic objects outlive its removal and serve the next build
// with new bodies; one that someone else still holds keeps no body or image
// and is replaced.
TEST_F(BridgeTest, ARebuildReusesThePhysicObjectsNobodyElseHolds) {
    Bridge* b = bridge(1000, 300, 10 * plankWidth());
    ASSERT_EQ(b->physicObjects().size(), 10u);
    std::vector<GameEnginePhysicObject*> before;
    for (const auto& po : b->physicObjects()) before.push_back(po.get());
    GameEnginePhysicObject* const left = b->poHolderLeft();
    // This extra Ref makes plank 3 shared, so the rebuild must give slot 3 a new object.
    Ref<GameEnginePhysicObject> held = b->physicObjects()[3];
    landscape->deactivateNode(b);
    EXPECT_EQ(world()->world()->GetBodyCount(), bodies);
    EXPECT_FALSE(held->hasBody());
    EXPECT_FALSE(held->sprite());

    landscape->activateNode(b);
    ASSERT_EQ(b->physicObjects().size(), 10u);
    EXPECT_EQ(world()->world()->GetBodyCount(), bodies + 12);
    // The holders are reused too: the same object serves the rebuilt left holder.
    EXPECT_EQ(b->poHolderLeft(), left);
    for (size_t i = 0; i < 10; ++i) {
        GameEnginePhysicObject* po = b->physicObjects()[i].get();
        if (i == 3) EXPECT_NE(po, held.get());
        else EXPECT_EQ(po, before[i]) << i;
        ASSERT_TRUE(po->body()) << i;
        // The body's user data points back at the object that now owns it, so a reused object is
        // tied to its new body.
        EXPECT_EQ(po->body()->GetUserData().pointer, reinterpret_cast<uintptr_t>(po)) << i;
        EXPECT_EQ(po->delegate(), b) << i;
        ASSERT_TRUE(po->sprite()) << i;
        EXPECT_TRUE(po->sprite()->parent()) << i;
    }
    EXPECT_FALSE(held->hasBody()) << "the held object is not given a body";
}

// A bridge left alone swings, settles and goes to sleep within seconds (the
// welds' slow creep no longer keeps it awake); a body landing on it wakes it
// and it sags under that load as before; left alone again it sleeps again.
TEST_F(BridgeTest, ARestingBridgeSleepsAndALandingWakesIt) {
    // 16 planks, so planks 7 and 8 mark the middle.
    Bridge* b = bridge(1000, 300, 16 * plankWidth());
    world()->setStepsPerTick(3);
    world()->setVelocityIterations(5);
    world()->setPositionIterations(8);
    ASSERT_EQ(b->physicObjects().size(), 16u);
    // The bridge's own tick and the physics (the camera is elsewhere).
    auto frame = [b] {
        b->tick(kStep);
        step();
    };
    auto frames = [&frame](int n) {
        for (int i = 0; i < n; ++i) frame();
    };
    auto middle = [b] { return (b->physicObjects()[7]->getPosition().y + b->physicObjects()[8]->getPosition().y) / 2; };
    int n = 0;
    // Runs at most 600 frames, stopping as soon as the bridge sleeps; n keeps how many it took.
    for (; n < 10 * 60 && !b->isAsleep(); ++n) frame();
    ASSERT_TRUE(b->isAsleep()) << "asleep within 10 s";
    EXPECT_GT(n, 60) << "not before it settled";
    const double rest = middle();
    EXPECT_LT(rest, 300) << "it sleeps sagging";
    frames(60);
    EXPECT_TRUE(b->isAsleep());
    // Compared exactly, not within a tolerance: sleeping bodies are not moved by the solver at
    // all.
    EXPECT_EQ(middle(), rest) << "a sleeping bridge stays put";

    auto load = GameEnginePhysicObject::objectWithDelegate(nullptr);
    ASSERT_TRUE(load->createBoxBody(world(), CGPoint{1000, 330}, 10, 10, 5, 0.8f, 0, false, false));
    bool woke = false;
    for (int i = 0; i < 120; ++i) {
        frame();
        // Kept sticky, since the bridge may wake and fall asleep again within the 120 frames.
        woke = woke || !b->isAsleep();
    }
    EXPECT_TRUE(woke) << "the landing wakes it";
    EXPECT_TRUE(b->hasCollidedWithBike());
    EXPECT_LT(middle(), rest - 3) << "and it sags under the load";
    EXPECT_GT(load->getPosition().y, middle()) << "holding it";

    load = nullptr;
    // The bridge gets up to 1200 frames to settle again once the load is released.
    for (n = 0; n < 20 * 60 && !b->isAsleep(); ++n) frame();
    EXPECT_TRUE(b->isAsleep()) << "unloaded, it rests and sleeps again";
}

TEST_F(BridgeTest, ASpanUnderHalfAPlankBuildsNothingAndSaysSoOnce) {
    LogCapture log;
    // Half a plank minus one rounds to 0 planks, as in the 14 / 30 case above, so nothing is built
    // and no holders exist.
    Bridge* b = bridge(1000, 300, plankWidth() / 2 - 1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->physicObjects().empty());
    EXPECT_TRUE(b->joints().empty());
    EXPECT_FALSE(b->poHolderLeft());
    EXPECT_EQ(world()->world()->GetBodyCount(), bodies);
    landscape->deactivateNode(b);
    landscape->activateNode(b);
    // Deactivating and activating again does not repeat the message: it is logged once for this
    // bridge.
    EXPECT_EQ(log.count("Bridge span:"), 1u);
    // A collision report on an empty bridge must return without touching planks it lacks.
    b->collisionWith(nullptr, nullptr);

    // bridge() resets `bodies`, so each check below counts only that bridge's additions.
    Bridge* huge = bridge(5000, 300, 260 * plankWidth());
    EXPECT_TRUE(huge->physicObjects().empty()) << "over 256 planks is refused";
    EXPECT_EQ(world()->world()->GetBodyCount(), bodies);

    Bridge* turned = bridge(3000, 300, 300, std::nan(""));
    EXPECT_TRUE(turned->physicObjects().empty()) << "a rotation that is no number";
    EXPECT_EQ(world()->world()->GetBodyCount(), bodies);
    EXPECT_TRUE(log.contains("Bridge span: no finite position and rotation"));
}

TEST_F(BridgeTest, RattleGainFollowsTurnRateAndDistance) {
    struct Case {
        float spin, distance, gain;
    };
    // At full distance gain, spin magnitudes of 1 or more give 0.5, a spin of -1 counts like +1,
    // and spins near 0 are silent. Within 100 points the gain is full; just past 100 it halves and
    // then falls linearly to 0 at 450, e.g. 0.25 * (450 - 100.5) / 350 = 0.24964 and 0.25 * 175 /
    // 350 = 0.125.
    const Case cases[] = {
        {0, 50, 0},     {0.01f, 50, 0},        {-1, 50, 0.5f},  {5, 50, 0.5f},  {0.505f, 50, 0.3375f},
        {1, 100, 0.5f}, {1, 100.5f, 0.24964f}, {1, 275, 0.125f}, {1, 450, 0},   {1, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Woodplank::targetGain(c.spin, c.distance), c.gain, 1e-4) << c.spin << " at " << c.distance;
}

TEST_F(BridgeTest, ASpinningPlankRattlesNearThePlayerAndIsKeptUntilItFades) {
    Value n = node("Woodplank", "loose", 1000, 300, 64, 10);
    n.set("image", "plank.png");
    n.set("enablePhysics", true);
    n.set("isDynamic", true);
    load({n}, "levelShapes.plist");
    Woodplank* p = nodeAt<Woodplank>(0);
    ASSERT_TRUE(p);
    // Without gravity the plank stays at (1000, 300), so the player offsets below are exact
    // distances.
    world()->world()->SetGravity(b2Vec2(0, 0));
    landscape->activateNode(p);
    ASSERT_TRUE(p->physicObject() && p->physicObject()->body());
    EXPECT_FLOAT_EQ(p->physicObject()->body()->GetAngularDamping(), 2);
    ASSERT_TRUE(p->audio());
    EXPECT_TRUE(p->audio()->looping());

    struct Case {
        float distance, gain;
    };
    for (const Case& c : {Case{0, 0.5f}, Case{275, 0.125f}}) {
        gh()->setPlayerPosition(CGPoint{1000 + c.distance, 300});
        // The gain moves toward its target over ticks rather than jumping, so 90 ticks let it
        // arrive; a spin of 3 is past full loudness.
        for (int i = 0; i < 90; ++i) {
            p->physicObject()->setAngularVelocity(3);
            p->tick(1.0 / 60);
        }
        EXPECT_NEAR(p->audioGain(), c.gain, 1e-3) << c.distance;
        EXPECT_NEAR(p->audio()->gain(), p->audioGain(), 1e-6);
    }
    gh()->setPlayerPosition(CGPoint{1000, 300});
    for (int i = 0; i < 60; ++i) p->tick(1.0 / 60);
    // p->tick never steps the world, so the plank keeps the spin set last and is not yet
    // removable.
    EXPECT_FALSE(p->allowedToRemove()) << "still spinning";
    p->physicObject()->setAngularVelocity(0);
    for (int i = 0; i < 3; ++i) p->tick(1.0 / 60);
    // Three ticks after the spin stops, the gain is still above 0.1, not yet down from 0.5: the
    // fade takes several ticks.
    const float fading = p->audioGain();
    EXPECT_GT(fading, 0.1f);
    EXPECT_FALSE(p->allowedToRemove()) << "a loud plank is kept";
    for (int i = 0; i < 60; ++i) p->tick(1.0 / 60);
    // Compared exactly: the fade stops at 0 rather than approaching it.
    EXPECT_EQ(p->audioGain(), 0.0f) << "silent at rest: the fade ends at 0";
    EXPECT_EQ(p->audio()->gain(), 0.0f);
    EXPECT_TRUE(p->allowedToRemove());
    landscape->deactivateNode(p);
    // Deactivating the plank stops its looping sound.
    EXPECT_FALSE(p->audio()->isPlaying());
}

}  // namespace
