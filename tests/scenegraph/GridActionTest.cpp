/*
 * Checks the grid effect actions against a 64 x 48 point window. Starting an effect installs a
 * grid on the node, and each update(t) moves that grid's vertices or tiles. The tests read those
 * positions back through the fixture's helpers and compare them with values worked out by hand. A
 * reuse-grid action marks the current grid so the next effect starts from its deformed mesh
 * instead of a new one, and the tests show the order of starts that this needs. Several tests also
 * seed the C library generator and count its draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "ActionTestSupport.h"
#include "CCActionGrid.h"
#include "CCActionGrid3D.h"
#include "CCActionPageTurn3D.h"
#include "CCActionTiledGrid.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "TextureTestSupport.h"

namespace {

// Grid actions need a GL context for their grids; the window is 64 x 48
// points, so a grid of W x H cells has steps of 64 / W by 48 / H points.
class GridActionTest : public TextureGLTest {
protected:
    // The director must have the test view and its 2D projection before any window-sized grid is
    // built, since the grid steps come from that window; each test then gets a new node with no
    // grid.
    void SetUp() override {
        TextureGLTest::SetUp();
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        node = CCNode::node();
    }
    // Each of these two returns null when the node has no grid or has a grid of the other kind, so
    // the tests use them to check which kind an action installed.
    CCGrid3D* grid3D() { return dynamic_cast<CCGrid3D*>(node->grid()); }
    CCTiledGrid3D* tiled() { return dynamic_cast<CCTiledGrid3D*>(node->grid()); }
    // Arguments are a grid column i and row j, not points; a W x H mesh has vertices for i from 0
    // to W and j from 0 to H.
    ccVertex3F vertexAt(int i, int j) { return grid3D()->vertex(CGPointMake(i, j)); }
    ccQuad3 tileAt(int i, int j) { return tiled()->tile(CGPointMake(i, j)); }
    // A tile counts as off only when all twelve coordinates of its four corners are zero. They are
    // read as one run of floats starting at the bottom-left x.
    bool isOff(int i, int j) {
        const ccQuad3 q = tileAt(i, j);
        const float* f = &q.bl.x;
        for (int k = 0; k < 12; ++k)
            if (f[k] != 0) return false;
        return true;
    }
    Ref<CCNode> node;
};

// The call passes only if f throws a CCException whose name and reason both match. Returning
// normally records a failure.
void expectNamed(const std::function<void()>& f, const char* name, const char* reason) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const CCException& e) {
        EXPECT_EQ(e.name(), name);
        EXPECT_EQ(e.reason(), reason);
    }
}

// Compares exactly, for vertices that should be left untouched rather than recomputed.
bool sameVertex(const ccVertex3F& a, const ccVertex3F& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// --- starting, reusing and stopping grids --------------------------------------------

TEST_F(GridActionTest, StartInstallsAFreshGridUnlessReuseIsAllowed) {
    // One wave of amplitude 10 on a 4 x 4 grid. Starting it installs an active 3D grid, and the
    // step at t 0.125 lifts the inner vertex (2, 2) off z 0.
    auto waves = CCWaves3D::actionWithDuration(1, CGSizeMake(4, 4), 1, 10);
    waves->startWithTarget(node);
    CCGridBase* first = node->grid();
    ASSERT_TRUE(grid3D());
    EXPECT_TRUE(first->active());
    waves->update(0.125);
    const ccVertex3F moved = vertexAt(2, 2);
    EXPECT_NE(moved.z, 0);

    // Without a reuse-grid the next action starts from a flat mesh on a new grid.
    Ref<CCGridBase> keep = first;
    // keep holds the first grid so it can still be queried after the next start replaces it.
    auto shaky = CCShaky3D::actionWithDuration(1, CGSizeMake(4, 4), 1, false);
    shaky->startWithTarget(node);
    EXPECT_NE(node->grid(), first);
    EXPECT_FALSE(first->active()) << "the replaced grid is turned off";
    // The new grid's original mesh is flat, so the earlier deformation is gone.
    EXPECT_EQ(grid3D()->originalVertex(CGPointMake(2, 2)).z, 0);

    // With one reuse the next action continues from the deformed mesh.
    waves->startWithTarget(node);
    // The waves are restarted on a new grid and stepped to the same time, so vertex (2, 2) again
    // has moved.z before the grid is marked.
    waves->update(0.125);
    // A reuse count of 1 is stored on the node's active grid.
    CCReuseGrid::actionWithTimes(1)->startWithTarget(node);
    EXPECT_EQ(node->grid()->reuseGrid(), 1);
    CCGridBase* reused = node->grid();
    // The next start takes the marked grid instead of building one, and it uses up the count.
    shaky->startWithTarget(node);
    EXPECT_EQ(node->grid(), reused);
    EXPECT_EQ(reused->reuseGrid(), 0);
    // The reused grid's deformed vertices become the originals of the next effect.
    EXPECT_FLOAT_EQ(grid3D()->originalVertex(CGPointMake(2, 2)).z, moved.z);

    // Reuse needs an active grid of the same size and kind.
    struct Case {
        const char* name;
        Ref<CCGridAction> next;
    };
    // Each entry differs from the marked 4 x 4 3D grid in one way, either the grid kind or the row
    // count.
    const Case cases[] = {
        {"tiled after 3D", CCTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 4))},
        {"other size", CCWaves3D::actionWithDuration(1, CGSizeMake(4, 3), 1, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setGrid(nullptr);  // a failed reuse leaves the count standing
        // A new 4 x 4 3D grid is installed and marked before each mismatching start.
        waves->startWithTarget(node);
        CCReuseGrid::actionWithTimes(1)->startWithTarget(node);
        expectNamed([&] { c.next->startWithTarget(node); }, "GridBase", "Cannot reuse grid");
    }
    node->setGrid(nullptr);
    // A marked tiled grid also refuses a 3D effect.
    CCTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 4))->startWithTarget(node);
    CCReuseGrid::actionWithTimes(1)->startWithTarget(node);
    expectNamed([&] { waves->startWithTarget(node); }, "GridBase", "Cannot reuse grid");

    // The tiled grid's count is still 1 after the failed reuse. Clearing the grid keeps that check
    // from throwing first, so the error seen comes from the base action.
    node->setGrid(nullptr);
    expectNamed([&] { CCGridAction::actionWithDuration(1, CGSizeMake(2, 2))->startWithTarget(node); }, "GridBase",
                "Abstract class needs implementation");
}

TEST_F(GridActionTest, StopGridAndReuseGridOnlyTouchAnActiveGrid) {
    // No grid: nothing happens.
    EXPECT_NO_THROW(CCStopGrid::action()->startWithTarget(node));
    EXPECT_NO_THROW(CCReuseGrid::actionWithTimes(2)->startWithTarget(node));
    EXPECT_EQ(node->grid(), nullptr);

    CCWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5)->startWithTarget(node);
    CCGridBase* grid = node->grid();
    CCStopGrid::action()->startWithTarget(node);
    EXPECT_FALSE(grid->active());
    EXPECT_EQ(node->grid(), grid) << "the grid stays attached";
    // The stopped grid is inactive, so the count stays 0 and the next effect would not take this
    // grid.
    CCReuseGrid::actionWithTimes(2)->startWithTarget(node);
    EXPECT_EQ(grid->reuseGrid(), 0) << "an inactive grid is not marked for reuse";
}

TEST_F(GridActionTest, ReverseRunsFromOneToZeroOnAFreshGrid) {
    // Reversing keeps the duration of 2, and the reversed action builds a new grid when it starts.
    auto flip = CCFlipX3D::actionWithDuration(2);
    Ref<CCActionInterval> back = ccReverseInterval(flip);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->duration(), 2);
    back->startWithTarget(node);
    ASSERT_TRUE(grid3D());
    back->update(0);  // the flip at time 1: the edges have swapped
    // FlipX3D's single cell has corners at x 0 and 64. At the end of the flip they have swapped.
    // The near-zero corner is checked with a tolerance because a computed value near 0 has no
    // relative precision to match.
    EXPECT_FLOAT_EQ(vertexAt(0, 0).x, 64);
    EXPECT_NEAR(vertexAt(1, 0).x, 0, 1e-4);
    back->update(1);
    EXPECT_FLOAT_EQ(vertexAt(0, 0).x, 0);
    EXPECT_FLOAT_EQ(vertexAt(1, 0).x, 64);
}

// --- amplitude -----------------------------------------------------------------------

TEST_F(GridActionTest, AmplitudeWrappersDriveTheEffectsRate) {
    struct Case {
        const char* name;
        std::function<Ref<CCAmplitudeWrapper>(CCActionInterval*)> wrap;
        std::vector<float> rates;  // at t = 0, 0.25, 0.5, 0.75, 1
    };
    // With rate 1 the three wrappers give these rates. Accel-deccel rises from 0 to 1 at the
    // middle and falls back to 0. Accel rises as t. Deccel falls as 1 - t.
    const Case cases[] = {
        {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::actionWithAction(a, 1); },
         {0, 0.5f, 1, 0.5f, 0}},
        {"accel", [](CCActionInterval* a) { return Ref<CCAmplitudeWrapper>(CCAccelAmplitude::actionWithAction(a, 1)); },
         {0, 0.25f, 0.5f, 0.75f, 1}},
        {"deccel", [](CCActionInterval* a) { return Ref<CCAmplitudeWrapper>(CCDeccelAmplitude::actionWithAction(a, 1)); },
         {1, 0.75f, 0.5f, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A ripple centred in the window, with radius 100, one wave and amplitude 10, as the
        // wrapped effect.
        auto ripple = CCRipple3D::actionWithDuration(1, CGSizeMake(2, 2), CGPointMake(32, 24), 100, 1, 10);
        Ref<CCAmplitudeWrapper> wrapper = c.wrap(ripple);
        // Before any start, a wrapper reports rate 1.
        EXPECT_FLOAT_EQ(wrapper->rate(), 1);
        wrapper->startWithTarget(node);
        EXPECT_TRUE(grid3D()) << "the wrapped effect starts on the same target";
        for (int k = 0; k <= 4; ++k) {
            // Each wrapper step stores a rate on the wrapped effect, which is read back through
            // amplitudeRate.
            wrapper->update(k * 0.25);
            EXPECT_FLOAT_EQ(ripple->amplitudeRate(), c.rates[k]) << "t = " << k * 0.25;
        }
        // A copy of the effect starts with rate 1 again.
        EXPECT_FLOAT_EQ(ccCopyAction(ripple.get())->amplitudeRate(), 1);
    }

    // The rate is an exponent.
    auto waves = CCWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 10);
    auto accel = CCAccelAmplitude::actionWithAction(waves, 1);
    accel->setRate(2);
    accel->startWithTarget(node);
    // With rate 2 at t 0.5, the rate is 0.5 squared, 0.25.
    accel->update(0.5);
    EXPECT_FLOAT_EQ(waves->amplitudeRate(), 0.25f);
    // The accel wrapper is not derived from the accel-deccel one, so a cast between them yields
    // null.
    EXPECT_FALSE(dynamic_cast<CCAccelDeccelAmplitude*>(accel.get())) << "no wrapper is a kind of another";

    // Effects without an amplitude fail on the first update; reading through
    // the hook always fails.
    auto lens = CCLens3D::actionWithDuration(1, CGSizeMake(2, 2), CGPointMake(1, 1), 10);
    // Lens3D has no amplitude. Wrapping and starting it succeed, and only the first step throws.
    auto wrapped = CCAccelAmplitude::actionWithAction(lens, 1);
    wrapped->startWithTarget(node);
    expectNamed([&] { wrapped->update(0.5); }, "IntervalAction (Amplitude)", "Abstract class needs implementation");
    expectNamed([&] { CCActionIntervalAmplitude::getAmplitudeRate(waves); }, "IntervalAction (Amplitude)",
                "Abstract class needs implementation");
}

// --- 3D effects ----------------------------------------------------------------------

TEST_F(GridActionTest, WavesRippleAndLiquidAtGivenTimes) {
    // Waves3D with 2 waves at t = 0.25: phase pi. A 64 x 48 window on a 4 x 4
    // grid has vertices at (16i, 12j).
    auto waves3D = CCWaves3D::actionWithDuration(1, CGSizeMake(4, 4), 2, 10);
    waves3D->startWithTarget(node);
    // Two waves at t 0.25 give phase 2 pi x 2 x 0.25 = pi.
    waves3D->update(0.25);
    EXPECT_NEAR(vertexAt(0, 0).z, 0, 1e-5);
    // Vertex (2, 2) sits at (32, 24), so (32 + 24) x 0.01 = 0.56 is added to the phase before the
    // sine is scaled by 10.
    EXPECT_NEAR(vertexAt(2, 2).z, std::sin(float(M_PI) + 0.56f) * 10, 1e-4);

    // Ripple: vertices at distance radius or more keep z.
    auto ripple = CCRipple3D::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(0, 0), 20, 1, 10);
    ripple->startWithTarget(node);
    // One wave at t 0.125 gives phase 2 pi x 0.125 = pi / 4.
    ripple->update(0.125);
    const float r = 20 - 12;  // vertex (0, 1) at distance 12
    // r is the radius minus the distance, here 8. The sine of the phase plus r x 0.1 is scaled by
    // the amplitude and by (r / 20) squared.
    EXPECT_NEAR(vertexAt(0, 1).z, std::sin(float(M_PI / 4 + r * 0.1f)) * 10 * (r / 20) * (r / 20), 1e-4);
    // At the centre r is the whole radius, so the scale factor (20 / 20) squared is 1.
    EXPECT_NEAR(vertexAt(0, 0).z, std::sin(float(M_PI / 4 + 20 * 0.1f)) * 10, 1e-4);
    EXPECT_EQ(vertexAt(2, 0).z, 0) << "distance 32";
    // Vertex (1, 1) is at (16, 12), and sqrt(16^2 + 12^2) = 20.
    EXPECT_EQ(vertexAt(1, 1).z, 0) << "distance exactly 20";

    // Liquid moves only the nine inner vertices of a 4 x 4 grid.
    auto liquid = CCLiquid::actionWithDuration(1, CGSizeMake(4, 4), 1, 5);
    liquid->startWithTarget(node);
    liquid->update(0.2);
    int moved = 0;
    // Each of the 25 vertices of a 4 x 4 mesh is compared with its original; only the 3 x 3 inner
    // ones may differ.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            if (!sameVertex(vertexAt(i, j), grid3D()->originalVertex(CGPointMake(i, j)))) {
                ++moved;
                EXPECT_TRUE(i > 0 && i < 4 && j > 0 && j < 4) << i << "," << j;
            }
    EXPECT_EQ(moved, 9);

    // Waves with both flags: the y change uses the x already moved.
    auto planar = CCWaves::actionWithDuration(1, CGSizeMake(4, 4), 1, 8, true, true);
    planar->startWithTarget(node);
    planar->update(0.1);
    // One wave at t 0.1 gives phase 0.2 pi. Vertex (1, 1) starts at (16, 12) with amplitude 8.
    const double phase = 0.1 * M_PI * 2;
    // The new x comes from the original y of 12.
    const float x = 16 + std::sin(float(phase + 12 * .01f)) * 8;
    const ccVertex3F v = vertexAt(1, 1);
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, 12 + std::sin(float(phase + x * .01f)) * 8);
}

TEST_F(GridActionTest, LensDeformsOncePerCentre) {
    auto lens = CCLens3D::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(32, 24), 20);
    // A new lens has lens effect 0.7.
    EXPECT_FLOAT_EQ(lens->lensEffect(), 0.7f);
    lens->startWithTarget(node);
    // The lens deforms on its first step even at t 0.
    lens->update(0);
    EXPECT_EQ(vertexAt(2, 2).z, 0) << "the vertex at the centre";
    EXPECT_EQ(vertexAt(0, 0).z, 0) << "outside the radius";
    // Vertex (2, 1) is 12 from the centre: p = 8 / 20.
    const float expected = 20 * std::pow(0.4f, 0.7f) * 0.7f;
    EXPECT_NEAR(vertexAt(2, 1).z, expected, 1e-4);
    EXPECT_EQ(vertexAt(1, 1).z, 0) << "distance exactly 20";

    lens->setLensEffect(1);
    // Changing the lens effect alone does not reshape the mesh.
    lens->update(0.5);
    EXPECT_NEAR(vertexAt(2, 1).z, expected, 1e-4) << "no new pass for a new lens effect";
    lens->setPosition(CGPointMake(32, 24));
    lens->update(0.5);
    EXPECT_NEAR(vertexAt(2, 1).z, expected, 1e-4) << "nor for the same centre";
    // A new centre at (32, 12) triggers a new pass that uses lens effect 1.
    lens->setPosition(CGPointMake(32, 12));
    lens->update(0.5);
    EXPECT_EQ(vertexAt(2, 1).z, 0) << "now at the centre";
    // Vertex (2, 2) is now 12 from the centre, so p = 0.4 and z = 20 x 0.4^1 x 1 = 8.
    EXPECT_NEAR(vertexAt(2, 2).z, 20 * 0.4f * 1, 1e-4);
}

TEST_F(GridActionTest, ShakyTwirlAndFlips) {
    // Shaky3D with range 3: whole numbers from -3 to 2 per coordinate.
    auto shaky = CCShaky3D::actionWithDuration(1, CGSizeMake(4, 4), 3, true);
    shaky->startWithTarget(node);
    // Over 20 random steps of 25 vertices and 3 coordinates each, every offset is collected so the
    // full range can be checked.
    std::set<int> seen;
    for (int step = 0; step < 20; ++step) {
        shaky->update(0.5);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const ccVertex3F v = vertexAt(i, j), o = grid3D()->originalVertex(CGPointMake(i, j));
                for (float d : {v.x - o.x, v.y - o.y, v.z - o.z}) {
                    // Each offset is a whole number of points.
                    EXPECT_EQ(d, std::floor(d));
                    seen.insert(int(d));
                }
            }
    }
    EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2}));
    auto still = CCShaky3D::actionWithDuration(1, CGSizeMake(2, 2), 0, true);
    still->startWithTarget(node);
    still->update(0.5);
    EXPECT_TRUE(sameVertex(vertexAt(1, 1), grid3D()->originalVertex(CGPointMake(1, 1)))) << "range 0";

    // Twirl at t = 0.25 with one twirl: angle = -0.1 x A x the cell distance.
    auto twirl = CCTwirl::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(32, 24), 1, 2);
    twirl->startWithTarget(node);
    twirl->update(0.25);
    // Vertex (1, 1) is one cell from the middle along both axes, so its cell distance is sqrt(2).
    // The cosine term at t 0.25 is cos(pi) = -1, which makes the angle -0.1 x 2 x sqrt(2).
    const float a = std::sqrt(2.f) * std::cos(float(M_PI / 2 + M_PI / 2)) * 0.1f * 2;
    EXPECT_NEAR(a, -0.1f * 2 * std::sqrt(2.f), 1e-6);
    const ccVertex3F v = vertexAt(1, 1);  // (16, 12), one cell diagonal from the middle
    // The vertex's offset (-16, -12) from the centre (32, 24) is turned through the angle a.
    EXPECT_NEAR(v.x, 32 + std::sin(a) * (12 - 24) + std::cos(a) * (16 - 32), 1e-4);
    EXPECT_NEAR(v.y, 24 + std::cos(a) * (12 - 24) - std::sin(a) * (16 - 32), 1e-4);
    EXPECT_TRUE(sameVertex(vertexAt(2, 2), vertex3(32, 24, 0))) << "the middle stays";

    // Flips: unchanged at t = 0, edges swapped at t = 1.
    struct Case {
        const char* name;
        Ref<CCFlipX3D> flip;
        bool alongX;
    };
    const Case cases[] = {{"x", CCFlipX3D::actionWithDuration(1), true},
                          {"y", CCFlipY3D::actionWithDuration(1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each flip gets a single cell whose corners start at the window's corners (0, 0) and (64,
        // 48).
        c.flip->startWithTarget(node);
        c.flip->update(0);
        for (int i = 0; i <= 1; ++i)
            for (int j = 0; j <= 1; ++j)
                EXPECT_TRUE(sameVertex(vertexAt(i, j), vertex3(64.f * i, 48.f * j, 0)));
        c.flip->update(1);
        // The X flip swaps the corners' x values, and the Y flip swaps their y values.
        if (c.alongX) {
            EXPECT_FLOAT_EQ(vertexAt(0, 1).x, 64);
            EXPECT_NEAR(vertexAt(1, 1).x, 0, 1e-4);
        } else {
            EXPECT_FLOAT_EQ(vertexAt(1, 0).y, 48);
            EXPECT_NEAR(vertexAt(1, 1).y, 0, 1e-4);
        }
        // A copy keeps the concrete class, so a copied Y flip stays a Y flip.
        EXPECT_EQ(ccCopyAction(c.flip.get())->className(), c.flip->className());
    }
    // Any grid size other than 1 x 1 is rejected when the flip is set up.
    expectNamed([] { makeRef<CCFlipX3D>()->initWithSize(CGSizeMake(2, 1), 1); }, "FlipX3D",
                "Grid size must be (1,1)");
}

TEST_F(GridActionTest, PageTurnLiesFlatAtTheStartAndStaysFiniteAtTheEnd) {
    auto turn = CCPageTurn3D::actionWithDuration(1, CGSizeMake(4, 4));
    turn->startWithTarget(node);
    // At t 0, every vertex keeps its grid position of 16 x i by 12 x j, and all of them are lifted
    // to z 0.5.
    turn->update(0);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const ccVertex3F v = vertexAt(i, j);
            EXPECT_NEAR(v.x, 16 * i, 1e-3);
            EXPECT_NEAR(v.y, 12 * j, 1e-3);
            EXPECT_FLOAT_EQ(v.z, 0.5f);
        }
    turn->update(0.5);
    EXPECT_LT(vertexAt(4, 4).x, 64) << "the far corner curls in";
    // At the end of the turn every coordinate is checked for NaN or infinity.
    turn->update(1);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const ccVertex3F v = vertexAt(i, j);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i << "," << j;
        }
}

// --- tiled effects -------------------------------------------------------------------

TEST_F(GridActionTest, ShuffleTilesIsASeededPermutation) {
    auto shuffle = CCShuffleTiles::actionWithDuration(1, CGSizeMake(2, 2), 7);
    shuffle->startWithTarget(node);
    // The order is a permutation of the four tile indices.
    const std::vector<uint64_t> order = shuffle->tilesOrder();
    EXPECT_EQ(std::set<uint64_t>(order.begin(), order.end()), (std::set<uint64_t>{0, 1, 2, 3}));
    // afterSeed is the first draw after the shuffle. A copy carries seed 7, reseeds and makes the
    // same draws, so the next draw repeats afterSeed.
    const int afterSeed = std::rand();
    ccCopyAction(shuffle.get())->startWithTarget(node);
    EXPECT_EQ(std::rand(), afterSeed) << "the same seed gives the same draws";

    // Restarting with the same seed rebuilds the same order.
    shuffle->startWithTarget(node);
    EXPECT_EQ(shuffle->tilesOrder(), order);
    // Halfway, every tile is half-way to the cell k = order[i * 2 + j]; the
    // cells are 32 x 24 points.
    shuffle->update(0.5);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Order entry i x 2 + j names the target cell: column k / 2, row k % 2.
            const uint64_t k = order[i * 2 + j];
            const ccQuad3 q = tileAt(i, j);
            // Halfway, the offset is half the cell distance, truncated to an int. For example, i 0
            // with k 3 targets column 1, giving bl.x = 0 + int(1 x 0.5 x 32) = 16.
            EXPECT_FLOAT_EQ(q.bl.x, 32 * i + int((double(k / 2) - i) * 0.5 * 32)) << i << "," << j;
            EXPECT_FLOAT_EQ(q.tr.y, 24 * (j + 1) + int((double(k % 2) - j) * 0.5 * 24)) << i << "," << j;
        }
    shuffle->update(1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const uint64_t k = order[i * 2 + j];
            EXPECT_FLOAT_EQ(tileAt(i, j).bl.x, 32.f * (k / 2));
            EXPECT_FLOAT_EQ(tileAt(i, j).bl.y, 24.f * (k % 2));
        }

    // Seed 0xFFFFFFFF leaves the generator where it is.
    std::srand(99);
    for (int k = 0; k < 4; ++k) std::rand();
    // expected is the fifth draw after seeding 99.
    const int expected = std::rand();
    std::srand(99);
    CCShuffleTiles::actionWithDuration(1, CGSizeMake(2, 2), 0xFFFFFFFF)->startWithTarget(node);
    EXPECT_EQ(std::rand(), expected) << "four draws for four tiles, no reseed";
}

TEST_F(GridActionTest, TurnOffTilesSwitchesAShareOfTheTiles) {
    auto turnOff = CCTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 4));
    turnOff->startWithTarget(node);
    const std::vector<uint64_t> order = turnOff->tilesOrder();
    // The count of tiles off is t x 16 on a 4 x 4 grid: 0, 8 and 16.
    for (auto [t, off] : {std::pair{0.0, 0}, {0.5, 8}, {1.0, 16}}) {
        turnOff->update(t);
        int count = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) count += isOff(i, j);
        EXPECT_EQ(count, off) << "t = " << t;
    }
    // The first tiles of the order go first; the plain constructor's seed is
    // 0, so every start gives the same order.
    turnOff->update(0.125);
    EXPECT_TRUE(isOff(int(order[0] / 4), int(order[0] % 4)));
    EXPECT_TRUE(isOff(int(order[1] / 4), int(order[1] % 4)));
    EXPECT_FALSE(isOff(int(order[2] / 4), int(order[2] % 4)));
    // The generator is scrambled first to show that the start reseeds instead of carrying on from
    // it.
    std::srand(12345);
    CCTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 4))->startWithTarget(node);
    auto again = CCTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 4), 0);
    again->startWithTarget(node);
    EXPECT_EQ(again->tilesOrder(), order);
}

TEST_F(GridActionTest, FadeOutTilesSweepTheGrid) {
    // TR on 10 x 10: all on at t = 0; (0, 0) off for t > 0; (9, 9) shrunk at t = 1.
    auto tr = CCFadeOutTRTiles::actionWithDuration(1, CGSizeMake(10, 10));
    tr->startWithTarget(node);
    tr->update(0);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) EXPECT_FALSE(isOff(i, j));
    // Tile (0, 0), the farthest from the top right, is the first to switch off.
    tr->update(0.01);
    EXPECT_TRUE(isOff(0, 0));
    tr->update(1);
    // For the far tile (9, 9) at t 1, the shrink share is 1 - (18/20)^6. A 10 x 10 grid has cells
    // of 6.4 x 4.8 points, so each edge moves in by half a cell times that share.
    const float s = 1 - std::pow(18.f / 20, 6.f);
    const ccQuad3 q = tileAt(9, 9), o = tiled()->originalTile(CGPointMake(9, 9));
    EXPECT_NEAR(q.bl.x, o.bl.x + 6.4f / 2 * s, 1e-4);
    EXPECT_NEAR(q.tr.y, o.tr.y - 4.8f / 2 * s, 1e-4);

    // BL: (0, 0) never changes; at t = 1 every other tile is off.
    auto bl = CCFadeOutBLTiles::actionWithDuration(1, CGSizeMake(4, 4));
    bl->startWithTarget(node);
    // Tile (0, 0) keeps its original corners at every time.
    for (double t : {0.3, 0.7, 1.0}) {
        bl->update(t);
        const ccQuad3 whole = tileAt(0, 0), flat = tiled()->originalTile(CGPointMake(0, 0));
        EXPECT_TRUE(sameVertex(whole.bl, flat.bl) && sameVertex(whole.tr, flat.tr));
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i + j > 0) {
                EXPECT_TRUE(isOff(i, j)) << i << "," << j;
            }

    // Up turns the whole bottom row off at any t > 0 and shrinks only heights;
    // Down never touches the bottom row.
    auto up = CCFadeOutUpTiles::actionWithDuration(1, CGSizeMake(4, 4));
    up->startWithTarget(node);
    // At t 0.4 the bottom row is already off, while row 2 still has its original corners.
    up->update(0.4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(isOff(i, 0));
    const ccQuad3 shrunk = tileAt(1, 2), flat = tiled()->originalTile(CGPointMake(1, 2));
    EXPECT_TRUE(sameVertex(shrunk.bl, flat.bl));
    up->update(0.6);  // n = 2.4: row 2 is at (2 / 2.4)^6
    const ccQuad3 half = tileAt(1, 2);
    // Cells are 12 points high, so the bottom and top edges each move in by 6 x su, while x stays
    // the same.
    const float su = 1 - std::pow(2 / 2.4f, 6.f);
    EXPECT_NEAR(half.bl.y, flat.bl.y + 6 * su, 1e-4);
    EXPECT_NEAR(half.tl.y, flat.tl.y - 6 * su, 1e-4);
    EXPECT_EQ(half.bl.x, flat.bl.x);

    auto down = CCFadeOutDownTiles::actionWithDuration(1, CGSizeMake(4, 4));
    down->startWithTarget(node);
    for (double t : {0.5, 1.0}) {
        // Down keeps the bottom row on even at t 1, while the top row is off by then.
        down->update(t);
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(isOff(i, 0));
    }
    EXPECT_TRUE(isOff(0, 3));
}

TEST_F(GridActionTest, ShakeShatterWaveJumpAndSplit) {
    // Shaky tiles with range 4: whole numbers from -4 to 3, corners apart.
    auto shaky = CCShakyTiles3D::actionWithDuration(1, CGSizeMake(3, 3), 4, false);
    shaky->startWithTarget(node);
    std::set<int> seen;
    for (int step = 0; step < 20; ++step) {
        shaky->update(0.5);
        const ccQuad3 q = tileAt(1, 1), o = tiled()->originalTile(CGPointMake(1, 1));
        // The four sampled corner coordinates are drawn on their own, so together they cover the
        // range -4 to 3.
        for (float d : {q.bl.x - o.bl.x, q.br.y - o.br.y, q.tl.x - o.tl.x, q.tr.y - o.tr.y}) seen.insert(int(d));
        EXPECT_EQ(q.bl.z, 0) << "no depth without shakeZ";
    }
    EXPECT_EQ(seen, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3}));

    // Shattered: only the first step moves the tiles; a copy shatters again.
    auto shatter = CCShatteredTiles3D::actionWithDuration(1, CGSizeMake(3, 3), 5, true);
    shatter->startWithTarget(node);
    // The shatter moves the tiles on its first step, and later steps at t 0.5 and 1 leave them
    // where they are.
    shatter->update(0.1);
    const std::vector<ccQuad3> first = tiled()->vertices();
    shatter->update(0.5);
    shatter->update(1);
    for (size_t k = 0; k < first.size(); ++k) EXPECT_TRUE(sameVertex(first[k].tr, tiled()->vertices()[k].tr));
    auto copy = ccCopyAction(shatter.get());
    // The copy starts fresh, so its first step shatters the tiles again.
    copy->startWithTarget(node);
    copy->update(0.1);
    bool changed = false;
    for (size_t k = 0; k < tiled()->vertices().size(); ++k)
        changed |= !sameVertex(tiled()->vertices()[k].bl, tiled()->originalVertices()[k].bl);
    EXPECT_TRUE(changed);

    // Waves tiles: one z per tile from its bottom-left corner.
    auto waves = CCWavesTiles3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 4);
    waves->startWithTarget(node);
    waves->update(0.1);
    const ccQuad3 w = tileAt(1, 1);  // bottom-left at (32, 24)
    // Tile (1, 1) has its bottom-left corner at (32, 24), so 0.56 is added to the phase 0.2 pi.
    // All four corners take that single z.
    const float z = std::sin(float(0.1 * M_PI * 2 + 56 * .01f)) * 4;
    for (float c : {w.bl.z, w.br.z, w.tl.z, w.tr.z}) EXPECT_FLOAT_EQ(c, z);

    // Jump tiles: neighbours in opposite phase.
    auto jump = CCJumpTiles3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 4);
    jump->startWithTarget(node);
    jump->update(0.125);
    // One jump at t 0.125 gives phase pi / 4. A tile whose column plus row is odd adds pi, so tile
    // (1, 1) matches tile (0, 0).
    EXPECT_FLOAT_EQ(tileAt(0, 0).tr.z, std::sin(float(M_PI * 0.25)) * 4);
    EXPECT_FLOAT_EQ(tileAt(1, 0).tr.z, std::sin(float(M_PI * 1.25)) * 4);
    EXPECT_FLOAT_EQ(tileAt(1, 1).bl.z, tileAt(0, 0).bl.z);

    // Split rows and columns leave by the window's pixel size at t = 1.
    auto rows = CCSplitRows::actionWithDuration(1, 3);
    rows->startWithTarget(node);
    EXPECT_EQ(tiled()->gridSize(), CGSizeMake(1, 3));
    rows->update(1);
    EXPECT_FLOAT_EQ(tileAt(0, 0).bl.x, -64);
    EXPECT_FLOAT_EQ(tileAt(0, 1).tr.x, 64 + 64);
    EXPECT_FLOAT_EQ(tileAt(0, 2).br.x, 64 - 64);
    // Two split columns make a 2 x 1 grid. At t 0.5, column 0 has moved down 24 points and column
    // 1 up 24, half of 48.
    auto cols = CCSplitCols::actionWithDuration(1, 2);
    cols->startWithTarget(node);
    EXPECT_EQ(tiled()->gridSize(), CGSizeMake(2, 1));
    cols->update(0.5);
    EXPECT_FLOAT_EQ(tileAt(0, 0).tl.y, 48 - 24);
    EXPECT_FLOAT_EQ(tileAt(1, 0).bl.y, 24);
}

TEST_F(GridActionTest, AGridWithoutColumnsOrRowsRunsQuietly) {
    // Effects over a grid of 0 columns or 0 rows start, step and draw with
    // nothing to move: turning off no tiles does nothing.
    struct Case {
        const char* what;
        std::function<Ref<CCActionInterval>()> make;
        // A 3D mesh of W x H has (W + 1) x (H + 1) vertices, so 0 x 3 gives 4 and 0 x 0 gives 1. A
        // tiled grid counts W x H tiles, which here is 0.
        size_t vertices;  // of the installed grid: vertices, or tiles
    };
    const std::vector<Case> cases = {
        {"turn-off tiles 0 x 4", [] { return CCTurnOffTiles::actionWithDuration(1, CGSizeMake(0, 4)); }, 0},
        {"turn-off tiles 4 x 0", [] { return CCTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 0), 7); }, 0},
        {"shuffle tiles 0 x 0", [] { return CCShuffleTiles::actionWithDuration(1, CGSizeMake(0, 0), 3); }, 0},
        {"fade-out tiles 0 x 3", [] { return CCFadeOutTRTiles::actionWithDuration(1, CGSizeMake(0, 3)); }, 0},
        {"split rows 0", [] { return CCSplitRows::actionWithDuration(1, 0); }, 0},
        {"split columns 0", [] { return CCSplitCols::actionWithDuration(1, 0); }, 0},
        {"waves 0 x 3", [] { return CCWaves3D::actionWithDuration(1, CGSizeMake(0, 3), 1, 5); }, 4},
        {"liquid 3 x 0", [] { return CCLiquid::actionWithDuration(1, CGSizeMake(3, 0), 1, 5); }, 4},
        {"twirl 0 x 0", [] { return CCTwirl::actionWithDuration(1, CGSizeMake(0, 0), CGPointMake(8, 8), 1, 5); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new node so that no earlier grid is replaced or reused.
        node = CCNode::node();
        Ref<CCActionInterval> action = c.make();
        ASSERT_NO_THROW(action->startWithTarget(node));
        ASSERT_TRUE(node->grid());
        EXPECT_TRUE(node->grid()->active());
        const size_t count = tiled() ? tiled()->vertices().size() : grid3D()->vertices().size();
        EXPECT_EQ(count, c.vertices);
        for (double t : {0.0, 0.5, 1.0}) EXPECT_NO_THROW(action->update(t));
        EXPECT_NO_THROW(node->visit());
        // Drawing an empty grid must leave no GL error behind.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
