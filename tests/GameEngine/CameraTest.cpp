/*
 * Tests GameEngineCamera. The camera keeps an internal position equal to the world position times
 * the zoom, and uses it to convert points between world and screen, to test visibility and to
 * position a layer. Most tests build a local camera. Those that use the shared instance run
 * animated moves through the director's action manager and rely on reset to clear them.
 */
#include <gtest/gtest.h>

#include "AppPaths.h"
#include "Assert.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCLayer.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "TestSupport.h"

namespace {

// The director's action manager runs the camera's animated moves.
CCActionManager* manager() { return CCDirector::sharedDirector()->actionManager(); }

// The tolerance absorbs float rounding in the conversions.
void expectPoint(const CGPoint& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-4);
    EXPECT_NEAR(actual.y, y, 1e-4);
}

class CallCounter : public Object {
public:
    void hit() { ++calls; }
    int calls = 0;
};

TEST(Camera, ResetShowsTheWholeScreenFromTheOrigin) {
    auto* camera = GameEngineCamera::Instance();
    camera->setScale(3);
    camera->setPosition({40, 70});
    camera->setLocked(true);
    // Reset clears position, zoom and lock, even while locked.
    camera->reset();
    CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    EXPECT_EQ(camera->rect(), (CGRect{{0, 0}, screen}));
    EXPECT_FALSE(camera->locked());
    EXPECT_FLOAT_EQ(camera->scale(), 1.0f);
}

TEST(Camera, ZoomKeepsTheInternalOffsetAndMovesTheWorldPosition) {
    GameEngineCamera camera;
    camera.setPosition({100, 50});
    camera.setScale(2);
    // Zoom leaves the internal position alone, so the world position becomes internal divided by
    // zoom: 100/2 = 50 and 50/2 = 25.
    expectPoint(camera.positionIntern(), 100, 50);
    expectPoint(camera.position(), 50, 25);
    // Setting world (10, 20) at zoom 2 stores internal (20, 40); the visible rect starts at the
    // world position and covers the screen divided by the zoom.
    camera.setPosition({10, 20});
    expectPoint(camera.positionIntern(), 20, 40);
    CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    EXPECT_EQ(camera.rect(), (CGRect{{10, 20}, {screen.width / 2, screen.height / 2}}));

    // The lower limit applies to the world position and to the internal one.
    camera.setMinPositionY(30);
    camera.setMinPositionYActive(true);
    camera.setPosition({0, 5});
    expectPoint(camera.position(), 0, 30);
    // The limit compares with whichever coordinate is set, without scaling: internal y 10 becomes
    // 30, and the world y is 30/2 = 15, below the limit.
    camera.setPositionIntern({0, 10});
    expectPoint(camera.positionIntern(), 0, 30);
    expectPoint(camera.position(), 0, 15);
}

TEST(Camera, UnevenAxesMakeTheUniformZoomAnError) {
    GameEngineCamera camera;
    camera.setScaleY(2);
    EXPECT_FLOAT_EQ(camera.scaleX(), 1.0f);
    // The uniform zoom asserts that both axes match and throws when they do not.
    EXPECT_THROW(camera.scale(), AssertionError);
    camera.setScaleX(3);  // sets both axes again
    EXPECT_FLOAT_EQ(camera.scale(), 3.0f);
}

TEST(Camera, ConvertsBetweenWorldAndScreen) {
    GameEngineCamera camera;
    camera.setScale(2);
    camera.setPosition({100, 50});
    // Zoom 2, world position (100, 50): the point (110, 60) is 10 points away on each axis,
    // doubled to screen (20, 20); the unscaled world conversion adds (10, 10) back.
    expectPoint(camera.getScreenPos({110, 60}), 20, 20);
    expectPoint(camera.getWorldPos({10, 10}), 110, 60);
    expectPoint(camera.getWorldPos({20, 20}, true), 110, 60);
    // Unlike the screen conversions, the scaled world conversions divide by
    // the zoom whether or not the flag asks for it.
    expectPoint(camera.getWorldPos({20, 20}, false), 110, 60);
    // Without a flag, getScreenX gives the unscaled offset 110 - 100 = 10; getScreenY(60, true)
    // doubles 60 - 50 to 20, and with false it stays 10.
    EXPECT_FLOAT_EQ(camera.getScreenX(110), 10);
    EXPECT_FLOAT_EQ(camera.getScreenY(60, true), 20);
    EXPECT_FLOAT_EQ(camera.getWorldX(20, true), 110);
    EXPECT_FLOAT_EQ(camera.getWorldX(20, false), 110);
    EXPECT_FLOAT_EQ(camera.getScreenY(60, false), 10);
    EXPECT_FLOAT_EQ(camera.getWorldY(5), 55);

    CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    struct Case {
        CGPoint point;
        float tolerance;
        bool visible;
    };
    // With no tolerance both corners count as visible and one point past an edge does not; with
    // tolerance 10 the left edge moves to 90, so 91 is visible and 89 is not, while the far edge
    // stays where it was.
    const Case cases[] = {
        {{100, 50}, 0, true},
        {{100 + screen.width / 2, 50 + screen.height / 2}, 0, true},
        {{100 + screen.width / 2 + 1, 50}, 0, false},
        {{99, 50}, 0, false},
        // The tolerance grows the screen before the zoom divides it: at zoom 2
        // the rectangle starts 10 points earlier and is 10 points wider.
        {{91, 50}, 10, true},
        {{89, 50}, 10, false},
        {{100 + screen.width / 2, 50 + screen.height / 2}, 10, true},
        {{100 + screen.width / 2 + 1, 50}, 10, false},
    };
    for (const Case& c : cases) {
        // A tolerance of 0 calls the one-argument overload, so its default is exercised.
        bool seen = c.tolerance == 0 ? camera.isVisibleOnScreen(c.point)
                                     : camera.isVisibleOnScreen(c.point, c.tolerance);
        EXPECT_EQ(seen, c.visible) << c.point.x << "," << c.point.y << " t=" << c.tolerance;
    }
}

TEST(Camera, AppliesToALayerUnlessLocked) {
    struct Case {
        bool locked;
        CGPoint layerPosition;
        float layerScale;
    };
    // Unlocked, the layer moves to minus the internal position (30, 20) times 2 and takes the
    // camera's zoom in place of its own 0.5; locked, the layer keeps its own values.
    const Case cases[] = {{false, {-60, -40}, 2}, {true, {5, 6}, 0.5f}};
    for (const Case& c : cases) {
        GameEngineCamera camera;
        camera.setScale(2);
        camera.setPosition({30, 20});
        camera.setLocked(c.locked);
        auto layer = CCLayer::node();
        layer->setPosition({5, 6});
        layer->setScale(0.5f);
        camera.applyToLayer(layer.get(), 4);
        expectPoint(layer->position(), c.layerPosition.x, c.layerPosition.y);
        EXPECT_FLOAT_EQ(layer->scale(), c.layerScale);
    }
}

TEST(Camera, MovesAreIgnoredWhileLockedButSettersStillWork) {
    GameEngineCamera camera;
    camera.setLocked(true);
    // While locked, every move call is ignored and the position stays at the origin.
    camera.moveBy({5, 5});
    camera.moveXBy(1);
    camera.moveYBy(1);
    camera.moveXTo(9);
    camera.moveYTo(9);
    camera.moveTo(CGPoint{7, 7});
    expectPoint(camera.position(), 0, 0);
    camera.setPosition({3, 4});
    camera.setScale(2);
    expectPoint(camera.positionIntern(), 3, 4);
    EXPECT_FLOAT_EQ(camera.scale(), 2);

    camera.setLocked(false);
    camera.setScale(1);
    // From (3, 4): moveBy gives (4, 5), moveXTo gives (10, 5) and moveYBy gives (10, 7).
    camera.moveBy({1, 1});
    camera.moveXTo(10);
    camera.moveYBy(2);
    expectPoint(camera.position(), 10, 7);
}

TEST(Camera, InertiaWeighsTheTarget) {
    GameEngineCamera camera;
    // Values outside 0 to 1 are clamped: 1.5 reads back as 1, and later -1 reads back as 0.
    camera.setInertia(1.5f);
    EXPECT_FLOAT_EQ(camera.inertiaX(), 1.0f);
    camera.moveTo(CGPoint{40, 80});
    expectPoint(camera.position(), 40, 80);

    camera.setInertia(-1);
    EXPECT_FLOAT_EQ(camera.inertiaY(), 0.0f);
    camera.moveTo(CGPoint{0, 0});
    expectPoint(camera.position(), 0, 0);

    // From (0, 0) toward (100, 100), x moves a quarter of the distance and y half of it, giving
    // (25, 50).
    camera.setInertiaX(0.25f, 0.5f);
    camera.moveTo(CGPoint{100, 100});
    expectPoint(camera.position(), 25, 50);
}

TEST(Camera, AnimatedMoveReachesPositionAndZoomTogetherThenCallsBack) {
    auto* camera = GameEngineCamera::Instance();
    camera->setPosition({10, 10});
    auto counter = makeRef<CallCounter>();
    // World (50, 30) at zoom 2 is internal (100, 60); the frames below show a 0.5 s delay followed
    // by a 1 s move.
    camera->moveTo({50, 30}, 2, 1.0, 0.5, counter.get(), callfunc_selector(CallCounter::hit));

    // The move starts from the internal position of the call, even when the
    // camera is moved during the delay.
    camera->setPosition({500, 500});
    manager()->update(0);    // first frame: the delay starts
    manager()->update(0.5);  // the delay ends
    manager()->update(0.5);  // half way
    // Halfway, the internal position is midway between (10, 10) and (100, 60), and the zoom is
    // midway between 1 and 2.
    expectPoint(camera->positionIntern(), 10 + (100 - 10) * 0.5, 10 + (60 - 10) * 0.5);
    EXPECT_NEAR(camera->scale(), 1.5, 1e-4);
    EXPECT_EQ(counter->calls, 0);
    manager()->update(0.5);
    expectPoint(camera->positionIntern(), 100, 60);
    expectPoint(camera->position(), 50, 30);
    EXPECT_FLOAT_EQ(camera->scale(), 2);
    // The callback runs on the frame after the move ends, then no action is left.
    manager()->update(0.1);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(camera), 0u);
}

TEST(Camera, ResetStopsRunningMoves) {
    auto* camera = GameEngineCamera::Instance();
    camera->moveTo({50, 30}, 1.0);
    // An animated move runs two actions on the camera.
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(camera), 2u);
    camera->reset();
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(camera), 0u);
    // With the actions gone, later frames leave the reset position at the origin.
    manager()->update(0);
    manager()->update(1);
    expectPoint(camera->position(), 0, 0);
}

}  // namespace
