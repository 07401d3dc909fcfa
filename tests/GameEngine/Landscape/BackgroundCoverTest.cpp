// The race background leaves out what the terrain's opaque fill drawn after
// it covers: over the compiled test levels "raceFlat" and "devHills" (hills
// and gaps), under the blue background on the game's window, the window must
// come out byte for byte the same with the leaving-out on and off, and the
// background must draw clearly less where the ground is in view. A ground
// whose texture is opaque shows its texels whatever lies beneath; one that
// can be seen through still blends with it.

#include <cstring>

#include "../Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "CCLayer.h"
#include "GameEngineBackground.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeShapeBezier.h"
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

TEST_F(BackgroundCoverTest, AnOpaqueGroundShowsItsTexelsAndASeeThroughOneBlends) {
    load("raceFlat");
    look({-100, 0}, 1);
    std::vector<GameEngineLandscapeShapeNode*> shapes;
    for (const auto& node : landscape->nodes())
        if (auto* bezier = dynamic_cast<GameEngineLandscapeShapeBezier*>(node.get()); bezier && bezier->shapeNode())
            shapes.push_back(bezier->shapeNode());
    ASSERT_FALSE(shapes.empty());
    auto solid = [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        std::vector<uint8_t> texels(8 * 8 * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = r;
            texels[i + 1] = g;
            texels[i + 2] = b;
            texels[i + 3] = a;
        }
        Ref<CCTexture2D> t = makeRef<CCTexture2D>();
        EXPECT_TRUE(t->initWithData(texels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(8, 8)));
        return t;
    };
    std::vector<uint8_t> frame;
    auto draw = [&](bool ground) {
        layer->setVisible(ground);
        render(true, frame);
    };
    // A pixel where the ground lies over the background: the opaque ground
    // shows there, and the background when the ground is hidden.
    Ref<CCTexture2D> opaque = solid(200, 100, 50, 255);
    for (GameEngineLandscapeShapeNode* s : shapes) s->setTexture(opaque.get());
    auto pixelOf = [](const std::vector<uint8_t>& window, int x, int y) {
        const uint8_t* p = &window[(size_t(y) * 1136 + size_t(x)) * 4];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    draw(false);
    const std::vector<uint8_t> groundless = frame;
    draw(true);
    int x = -1, y = -1;
    for (int column = 0; column < 1136 && y < 0; column += 13)
        for (int row = 0; row < 640 && y < 0; ++row)
            if (near(pixelOf(frame, column, row), 200, 100, 50, 0) &&
                !near(pixelOf(groundless, column, row), 51, 102, 153, 3))
                x = column, y = row;
    ASSERT_GE(y, 0) << "no ground over the background";
    auto at = [&](bool ground) {
        draw(ground);
        return pixelOf(frame, x, y);
    };
    for (const bool backgroundBehind : {true, false}) {
        SCOPED_TRACE(backgroundBehind ? "background behind the ground" : "only the clear colour behind");
        bg->setVisible(backgroundBehind);
        const std::array<uint8_t, 4> beneath = at(false);

        for (GameEngineLandscapeShapeNode* s : shapes) s->setTexture(opaque.get());
        EXPECT_TRUE(near(at(true), 200, 100, 50, 0));

        // Straight colour at half alpha, blended by its own alpha.
        Ref<CCTexture2D> seeThrough = solid(200, 100, 50, 128);
        for (GameEngineLandscapeShapeNode* s : shapes) {
            s->setTexture(seeThrough.get());
            ASSERT_EQ(s->blendFunc().src, GLenum(GL_SRC_ALPHA));
        }
        const float a = 128 / 255.f;
        const std::array<uint8_t, 4> mixed = at(true);
        EXPECT_TRUE(near(mixed, int(200 * a + beneath[0] * (1 - a) + 0.5f), int(100 * a + beneath[1] * (1 - a) + 0.5f),
                         int(50 * a + beneath[2] * (1 - a) + 0.5f), 2))
            << int(mixed[0]) << " " << int(mixed[1]) << " " << int(mixed[2]) << " over " << int(beneath[0]) << " "
            << int(beneath[1]) << " " << int(beneath[2]) << " at " << x << ", " << y;
    }
    bg->setVisible(true);
    layer->setVisible(true);
}

}  // namespace
