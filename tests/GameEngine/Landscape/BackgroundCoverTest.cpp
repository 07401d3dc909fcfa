// The race background leaves out what the terrain's opaque fill drawn after
// it covers: over the compiled test levels "raceFlat" and "devHills" (hills
// and gaps), under the blue background on the game's window, the window must
// come out byte for byte the same with the leaving-out on and off, and the
// background must draw clearly less where the ground is in view.

#include <cstring>

#include "../Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "CCLayer.h"
#include "GameEngineBackground.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeShapeNode.h"
#include "TestPaths.h"

namespace {

size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4) n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

class BackgroundCoverTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        Singletons::resetAll();
        view = nullptr;
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, 1136, 640), kEAGLColorFormatRGBA8);
        ASSERT_TRUE(view);
        restartOn("iphone5");
        ccSharedScaleFactor = 2;
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        root = CCNode::node();
        root->onEnter();  // a running scene: what is added to it enters it
        bg = GameEngineBackground::backgroundFromFile("backgroundBlue.plist");
        ASSERT_TRUE(bg);
        root->addChild(bg, -9);
        layer = CCLayer::node();
        root->addChild(layer, 0);
    }
    void TearDown() override {
        landscape = nullptr;
        root->onExit();
        root = nullptr;
        bg = nullptr;
        layer = nullptr;
        GraphicsGLTest::TearDown();
    }
    void load(const char* level) {
        landscape = GameEngineLandscape::landscape();
        landscape->setLayer(layer.get());
        landscape->setBezierBaseZOrder(3);
        landscape->setPhysicType(3);
        landscape->setFilePath(level);
        landscape->load();
        ASSERT_FALSE(landscape->nodes().empty());
    }
    // The camera at the point; the nodes in view join the layer.
    void look(CGPoint at, float zoom) {
        GameEngineCamera* camera = GameEngineCamera::Instance();
        camera->setScale(zoom);
        camera->setPosition(at);
        camera->applyToLayer(layer.get(), 1);
        landscape->tick(1.0 / 60);
    }
    // The window and the background's drawn area (square points).
    float render(bool leaveOut, std::vector<uint8_t>& out) {
        for (size_t i = 0; i < bg->layerCount(); ++i) bg->layerAt(i)->setAutoScrollOffset(CGPointMake(3, 0));
        bg->setLeavesOutCovered(leaveOut);
        clear(0.2f, 0.4f, 0.6f);
        root->visit();
        out.resize(1136 * 640 * 4);
        glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        float area = 0;
        const GLFloatPoint* v = bg->drawnPositions();
        for (size_t i = 0; i + 6 <= bg->drawnVertexCount(); i += 6)
            area += (v[i + 1].x - v[i].x) * (v[i].y - v[i + 2].y);
        return area;
    }

    Ref<CCNode> root;
    Ref<GameEngineBackground> bg;
    Ref<CCLayer> layer;
    Ref<GameEngineLandscape> landscape;
};

TEST_F(BackgroundCoverTest, GroundFillHidesTheBackgroundWithTheSamePixels) {
    struct Case {
        const char* level;
        CGPoint camera;
        float zoom;
        bool groundInView;  // the background must draw less than 80% then
    };
    const Case cases[] = {
        {"raceFlat", {-100, 0}, 1, true},
        {"raceFlat", {1234.5f, 7.25f}, 1, true},
        {"raceFlat", {2000.3f, 20}, 0.8f, true},
        {"raceFlat", {3000.3f, 40}, 1, true},
        {"raceFlat", {500, 2000}, 1, false},  // far above the ground
        {"devHills", {0, 0}, 1, true},
        {"devHills", {777.7f, 20.5f}, 1, true},
        {"devHills", {1650.25f, 10}, 1.25f, false},  // little ground in view
        {"devHills", {2900, 30}, 0.7f, true},
        {"devHills", {3500, 5}, 1, true},
    };
    std::vector<uint8_t> all, leftOut;
    std::string loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " camera " << c.camera.x << ", " << c.camera.y << " zoom "
                                        << c.zoom);
        if (loaded != c.level) {
            load(c.level);
            loaded = c.level;
        }
        look(c.camera, c.zoom);
        const float whole = render(false, all);
        const float left = render(true, leftOut);
        if (c.groundInView) {
            EXPECT_LT(left, whole * 0.8f) << "the ground hides much of the background";
        } else {
            EXPECT_LE(left, whole);
        }
        EXPECT_EQ(differing(all, leftOut), 0u);
    }

    // Ground that is not drawn, or drawn before the background, hides
    // nothing: the pixels stay the same and the area is what the layers
    // alone leave out.
    look({-100, 0}, 1);
    layer->setVisible(false);
    const float layersOnly = render(true, leftOut);
    render(false, all);
    EXPECT_EQ(differing(all, leftOut), 0u) << "hidden ground";
    layer->setVisible(true);
    root->reorderChild(layer, -10);
    EXPECT_EQ(render(true, leftOut), layersOnly);
    render(false, all);
    EXPECT_EQ(differing(all, leftOut), 0u) << "ground behind the background";
}

}  // namespace
