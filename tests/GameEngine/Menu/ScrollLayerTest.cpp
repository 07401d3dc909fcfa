// The paged scroll layer: taps, drags with the rubber band, springing back,
// coasting flicks, settling, page lists and the indicator dots.
#include <gtest/gtest.h>

#include <cmath>

#include "Assert.h"
#include "CCLayer.h"
#include "GameEngineScrollLayer.h"
#include "ccGLStateCache.h"
#include "MenuTestSupport.h"

namespace {

// One frame in seconds. Every tick in these tests advances the scroll layer by this much.
constexpr double kFrame = 1.0 / 60;

class ScrollLayerTest : public MenuGLTest {
protected:
    // Pages on the 480-point phone, 480 apart.
    Ref<GameEngineScrollLayer> makeScroll(int pages) {
        std::vector<Ref<CCNode>> list;
        // Each page is an empty layer. The layer lays them out 480 apart.
        for (int i = 0; i < pages; ++i) list.push_back(Ref<CCNode>(CCLayer::node().get()));
        Ref<GameEngineScrollLayer> s = GameEngineScrollLayer::nodeWithLayers(list, 0);
        // One tick is needed before itemWidth() is used, since the layer measures the width from
        // the first two pages on a tick.
        s->tick(kFrame);  // measures the item width from the first two pages
        return s;
    }
    // Touch events at times in seconds.
    void down(GameEngineScrollLayer* s, double x, double t) {
        // Each event is stamped with its time first, because speeds and the selection hold-off are
        // worked out from these stamps.
        s->setEventTimeStamp(t);
        s->ccDown(CGPointMake(x, 160));
    }
    void move(GameEngineScrollLayer* s, double x, double t) {
        s->setEventTimeStamp(t);
        s->ccMove(CGPointMake(x, 160));
    }
    void up(GameEngineScrollLayer* s, double x, double t) {
        s->setEventTimeStamp(t);
        s->ccUp(CGPointMake(x, 160));
    }
    // Ticks until the row is at rest (or the bound), checking each frame.
    template <class Check>
    int runUntilRest(GameEngineScrollLayer* s, Check check, int bound = 2000) {
        int frames = 0;
        // The row counts as at rest only when it is idle and no coasting flick is left. The bound
        // stops a row that never settles.
        while (frames < bound && (s->state() != GameEngineScrollLayer::kIdle || s->allowAutoMove())) {
            s->tick(kFrame);
            check(s);
            ++frames;
        }
        return frames;
    }
    static double x(GameEngineScrollLayer* s) { return s->position().x; }
};

TEST_F(ScrollLayerTest, ATapLeavesTheRowAndSelectsOncePerHoldOff) {
    Ref<GameEngineScrollLayer> s = makeScroll(3);
    EXPECT_EQ(s->itemWidth(), 475);
    down(s, 240, 1.0);
    EXPECT_FALSE(s->canSelect()) << "not while the finger is down";
    move(s, 243, 1.05);
    // The finger ends 1 point from where it went down, and no step exceeded 3 points.
    move(s, 241, 1.1);  // 5 points in all
    for (int i = 0; i < 10; ++i) s->tick(kFrame);
    EXPECT_EQ(x(s), 0) << "moves of 5 points or less do not shift the row";
    up(s, 241, 1.2);
    s->tick(kFrame);
    EXPECT_EQ(x(s), 0);
    EXPECT_EQ(s->state(), GameEngineScrollLayer::kIdle);
    EXPECT_TRUE(s->canSelect());
    // canSelect() answers true only once and then holds off for 0.15 s.
    EXPECT_FALSE(s->canSelect()) << "the next selection waits 0.15 s";
    // 8 frames are about 0.133 s, still inside the hold-off. Adding 2 more frames gives about
    // 0.167 s, beyond it.
    for (int i = 0; i < 8; ++i) s->tick(kFrame);
    EXPECT_FALSE(s->canSelect());
    s->tick(2 * kFrame);
    EXPECT_TRUE(s->canSelect());

    // A drag of 15 points or more is no tap.
    down(s, 240, 2.0);
    // Moving 15 points makes this a drag, so the release yields no selection.
    move(s, 255, 2.5);
    up(s, 255, 3.0);
    EXPECT_FALSE(s->canSelect());
}

TEST_F(ScrollLayerTest, ABandBeyondTheEndsThatSpringsBackExactly) {
    Ref<GameEngineScrollLayer> s = makeScroll(3);
    // Dragging right from page 0 pulls the row beyond the first page; the
    // destination moves less and less and stops one item width out.
    down(s, 100, 0);
    double t = 0, last = 0;
    for (int i = 1; i <= 40; ++i) {
        // Each step moves the finger 30 points, 1200 in all, but the destination may never pass
        // one item width.
        move(s, 100 + 30 * i, t += 0.1);
        s->tick(kFrame);
        EXPECT_LE(s->ptDestination().x, s->itemWidth() + 1e-9);
        EXPECT_GE(s->ptDestination().x, last);
        last = s->ptDestination().x;
    }
    EXPECT_GT(x(s), 0);
    const double out = s->ptDestination().x;
    move(s, 100 + 30 * 39, t += 0.1);  // back to the left
    EXPECT_LT(s->ptDestination().x, out) << "follows the finger again as it moves back";

    up(s, 100 + 30 * 39, t += 0.1);
    // A row released beyond the first page returns at 500 points per second. A positive speed
    // moves x down toward 0.
    EXPECT_EQ(s->state(), GameEngineScrollLayer::kReturning);
    EXPECT_EQ(s->moveSpeed(), 500);
    double before = x(s);
    s->tick(kFrame);
    // The first returning frame moves it 500/60, about 8.33 points, and then the speed grows to
    // 550.
    EXPECT_NEAR(before - x(s), 500 * kFrame, 1e-6);
    EXPECT_NEAR(s->moveSpeed(), 550, 1e-3) << "10 % faster every frame";
    runUntilRest(s.get(), [](GameEngineScrollLayer*) {});
    EXPECT_EQ(x(s), 0) << "stops exactly on page 0";
    EXPECT_EQ(s->currentScreen(), 0);

    // Beyond the last page it comes back to the last page.
    s->selectPage(2);
    down(s, 300, 10);
    for (int i = 1; i <= 5; ++i) {
        move(s, 300 - 20 * i, 10 + 0.2 * i);
        s->tick(kFrame);
    }
    up(s, 200, 12);
    // A negative speed moves x up, back toward -960.
    EXPECT_EQ(s->moveSpeed(), -500);
    runUntilRest(s.get(), [](GameEngineScrollLayer*) {});
    EXPECT_EQ(x(s), -960);
}

TEST_F(ScrollLayerTest, AFlickCoastsOverPagesAndStopsExactlyOnOne) {
    Ref<GameEngineScrollLayer> s = makeScroll(10);
    down(s, 400, 0);
    // The finger moves 60 points every 1/60 s, 3600 points per second to the left, which makes
    // this a flick.
    move(s, 340, 1.0 / 60);
    move(s, 280, 2.0 / 60);
    up(s, 280, 3.0 / 60);
    ASSERT_TRUE(s->allowAutoMove()) << "a flick";
    EXPECT_GT(s->moveSpeed(), 0);
    float previous = s->moveSpeed();
    int passed = 0;
    runUntilRest(s.get(), [&](GameEngineScrollLayer* l) {
        // Speed is only checked while coasting. Frames in which the row returns or settles are
        // skipped.
        if (!l->allowAutoMove() || l->state() != GameEngineScrollLayer::kIdle) return;
        EXPECT_GE(std::fabs(l->moveSpeed()), 1700) << "never slower than 1700 points per second";
        // A frame that passes a new page may change the speed; any other frame may only keep it or
        // lower it.
        if (l->itemsPassed() > passed) {
            passed = l->itemsPassed();
        } else {
            EXPECT_LE(l->moveSpeed(), previous) << "slows down";
        }
        previous = l->moveSpeed();
    });
    EXPECT_GE(passed, 1);
    const double page = -x(s) / 480;
    // The rest position must be a whole multiple of 480, not just near one.
    EXPECT_EQ(page, std::floor(page)) << "at rest exactly on a page";
    EXPECT_GE(page, 2);
    EXPECT_EQ(s->currentScreen(), int(page));
}

TEST_F(ScrollLayerTest, ASlowReleaseSettlesOnTheNearerPage) {
    Ref<GameEngineScrollLayer> s = makeScroll(3);
    struct Case {
        double from;
        double to;
        float speed;
    };
    // From -100 page 0 is nearer, so the row moves up at -500. From -300 and -700 page 1 at -480
    // is nearer. At exactly -240 the row goes on to page 1.
    const Case cases[] = {{-100, 0, -500}, {-300, -480, 500}, {-700, -480, -500}, {-240, -480, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        s->setPosition(CGPointMake(c.from, 0));
        down(s, 240, 0);
        up(s, 240, 1);
        EXPECT_EQ(s->state(), GameEngineScrollLayer::kSettling);
        EXPECT_EQ(s->moveSpeed(), c.speed);
        runUntilRest(s.get(), [](GameEngineScrollLayer*) {});
        EXPECT_EQ(x(s), c.to);
    }
    // On a page, nothing moves.
    down(s, 240, 2);
    up(s, 240, 3);
    EXPECT_EQ(s->state(), GameEngineScrollLayer::kIdle);

    // A single page: both neighbours are that page, every release rests.
    Ref<GameEngineScrollLayer> one = makeScroll(1);
    // With one page, left and right neighbours are both page 0, so a release has nowhere to
    // settle.
    EXPECT_EQ(one->getNextPageLeft(), 0);
    EXPECT_EQ(one->getNextPageRight(), 0);
    down(one, 240, 0);
    up(one, 240, 1);
    EXPECT_EQ(one->state(), GameEngineScrollLayer::kIdle);
}

TEST_F(ScrollLayerTest, PagesPositionsAndNumbers) {
    Ref<GameEngineScrollLayer> s = makeScroll(3);
    struct Case {
        double x;
        int page;
    };
    // Halfway points belong to the lower page: -240 is page 0 and -241 is page 1. Positions beyond
    // either end clamp to the first or last page.
    for (const Case& c : {Case{0, 0}, Case{-240, 0}, Case{-241, 1}, Case{-720, 1}, Case{-721, 2}, Case{-5000, 2},
                          Case{300, 0}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(s->pageNumberForPosition(CGPointMake(c.x, 0)), c.page);
    }

    // A new page at the index of an existing one shifts the others right.
    CCNode* second = s->pages()[1].get();
    Ref<CCNode> inserted(CCLayer::node().get());
    // Inserting at index 1 moves the old page 1 to index 2 and to x 960.
    s->addPage(inserted, 1);
    ASSERT_EQ(s->totalScreens(), 4);
    EXPECT_EQ(s->pages()[1].get(), inserted.get());
    EXPECT_EQ(inserted->position().x, 480);
    EXPECT_EQ(second->position().x, 960);
    EXPECT_EQ(inserted->parent(), s.get());
    s->addPage(inserted, 0);
    EXPECT_EQ(s->totalScreens(), 4) << "a page already present is not added again";

    s->moveToPage(3);
    EXPECT_EQ(s->currentScreen(), 3);
    s->tick(kFrame);
    EXPECT_EQ(s->currentScreen(), 0) << "until the next frame";
    s->selectPage(2);
    EXPECT_EQ(x(s), -960);
    // 9 is past the last page, so the row stays on page 2.
    s->selectPage(9);
    EXPECT_EQ(s->currentScreen(), 2) << "invalid indices are ignored";

    // Removing pages 3 and 1 leaves two pages. The current page 2 no longer exists and becomes 1.
    s->removePageWithNumber(3);
    s->removePage(inserted);
    EXPECT_EQ(s->totalScreens(), 2);
    EXPECT_EQ(inserted->parent(), nullptr);
    EXPECT_EQ(s->currentScreen(), 1);
    s->removeAllPages();
    EXPECT_EQ(s->totalScreens(), 0);

    // Building a layer with no pages throws.
    EXPECT_THROW(GameEngineScrollLayer::nodeWithLayers({}, 0), AssertionError);
}

TEST_F(ScrollLayerTest, VisibilityScaleAndIndicatorDots) {
    Ref<GameEngineScrollLayer> s = makeScroll(3);
    s->updateVisability();
    EXPECT_TRUE(s->pages()[0]->visible());
    EXPECT_FALSE(s->pages()[1]->visible());
    // Half a page to the left puts pages 0 and 1 on screen, and page 2 stays hidden.
    s->setPosition(CGPointMake(-240, 0));
    s->updateVisability();
    EXPECT_TRUE(s->pages()[0]->visible());
    EXPECT_TRUE(s->pages()[1]->visible());
    EXPECT_FALSE(s->pages()[2]->visible());
    // The page nearest the centre is drawn over its neighbours.
    EXPECT_EQ(s->pages()[0]->zOrder(), 1);
    EXPECT_EQ(s->pages()[1]->zOrder(), 0);
    s->setPosition(CGPointMake(-241, 0));
    s->updateVisability();
    EXPECT_EQ(s->pages()[0]->zOrder(), 0);
    EXPECT_EQ(s->pages()[1]->zOrder(), 1);
    s->setPosition(CGPointMake(-240, 0));

    s->setScaleMinValue(0.5f);
    s->setPosition(CGPointZero);
    s->updateVisability();
    EXPECT_EQ(s->pages()[0]->scale(), 1);
    // Page 1 is a whole page away from the centre, so it gets the minimum scale of 0.5.
    EXPECT_EQ(s->pages()[1]->scale(), 0.5f) << "beyond the largest distance";
    s->setPosition(CGPointMake(-150, 0));
    s->updateVisability();
    // At 150 points off centre page 0 is scaled halfway between 1 and the minimum.
    EXPECT_FLOAT_EQ(s->pages()[0]->scale(), 0.75f);

    // Dots in the 64 x 48 window: grey, the current one white.
    s->setPosition(CGPointZero);
    s->setScaleMinValue(1);
    // The dots are centred at (32, 24), 16 apart, at x 16, 32 and 48. Page 0 is current, so its
    // dot at 16 is white.
    s->setShowPagesIndicator(true);
    s->setPagesIndicatorPosition(CGPointMake(32, 24));
    clear();
    s->visit();
    EXPECT_TRUE(near(pixel(16, 24), 255, 255, 255));
    EXPECT_TRUE(near(pixel(32, 24), 150, 150, 150));
    EXPECT_TRUE(near(pixel(48, 24), 150, 150, 150));
    EXPECT_TRUE(near(pixel(24, 24), 0, 0, 0)) << "dots are 6 points wide";

    // Additive blending left on by the last page drawn does not lighten them.
    clear(0.4f, 0.4f, 0.4f);
    ccGLBlendFuncCached(GL_SRC_ALPHA, GL_ONE);
    s->visit();
    EXPECT_TRUE(near(pixel(32, 24), 150, 150, 150));
}

}  // namespace
