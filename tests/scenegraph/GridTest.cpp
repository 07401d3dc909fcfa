/*
 * Checks CCGrid3D and CCTiledGrid3D directly: the layout of their vertex, texture-coordinate and
 * index arrays, their size limits, the failures of the base class, the grabber and the accessors,
 * and the projection that comes back when a grid is turned off. Grids built on smallTexture have 6
 * x 4 pixels of content, and texture coordinates divide by the allocated 8. Grids built without a
 * texture take the 64 x 48 window. The drawing tests render into the window and read back pixels
 * to compare a gridded node with the plain one.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include "Assert.h"
#include "CCActionGrid3D.h"
#include "CCDirector.h"
#include "CCGrabber.h"
#include "CCGrid.h"
#include "CCSprite.h"
#include "SceneTestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"
#include "matrix.h"

namespace {

class GridTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
    }
    // The director is shared, and one test sets content scale 2, so both scales go back to 1 here.
    void TearDown() override {
        CCDirector::sharedDirector()->setContentScaleFactor(1);
        ccSharedScaleFactor = 1;
        TextureGLTest::TearDown();
    }
    // An 8 x 8 pixel texture whose picture is the lower 6 x 4 pixels.
    Ref<CCTexture2D> smallTexture() {
        std::vector<uint8_t> px(8 * 8 * 4, 0);
        auto t = makeRef<CCTexture2D>();
        // The content size of 6 x 4 sets the grid steps. The 8 x 8 allocation sets the
        // texture-coordinate divisor.
        EXPECT_TRUE(t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(6, 4)));
        return t;
    }
};

void expectVertex(const ccVertex3F& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(GridTest, Grid3DMeshOfATwoByTwoGrid) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(CGSizeMake(2, 2), smallTexture(), false);
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->active());
    EXPECT_EQ(grid->reuseGrid(), 0);
    // The step is the content size over the grid size: 6 / 2 by 4 / 2.
    EXPECT_EQ(grid->step(), CGPointMake(3, 2));
    // A 2 x 2 mesh has 3 x 3 vertices, and its 4 cells take 6 indices each.
    ASSERT_EQ(grid->vertices().size(), 9u);
    ASSERT_EQ(grid->indices().size(), 24u);

    // Vertex (x, y) is element x * 3 + y at (3x, 2y); texture coordinates are
    // the position over the texture's allocated 8 x 8 pixels.
    for (int x = 0; x <= 2; ++x) {
        for (int y = 0; y <= 2; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            expectVertex(grid->vertex(CGPointMake(x, y)), 3.f * x, 2.f * y, 0);
            expectVertex(grid->vertices()[x * 3 + y], 3.f * x, 2.f * y, 0);
            EXPECT_FLOAT_EQ(grid->texCoordinates()[(x * 3 + y) * 2], 3.f * x / 8);
            EXPECT_FLOAT_EQ(grid->texCoordinates()[(x * 3 + y) * 2 + 1], 2.f * y / 8);
        }
    }
    // Cell (x, y) at 6 * (x + y * 2): a, b, d, b, c, d.
    const std::vector<uint16_t> cell10 = {3, 6, 4, 6, 7, 4};
    // Cell (0, 1) has corners a (0, 1) = 1, b (1, 1) = 4, c (1, 2) = 5 and d (0, 2) = 2.
    const std::vector<uint16_t> cell01 = {1, 4, 2, 4, 5, 2};
    EXPECT_EQ(std::vector<uint16_t>(grid->indices().begin() + 6, grid->indices().begin() + 12), cell10);
    EXPECT_EQ(std::vector<uint16_t>(grid->indices().begin() + 12, grid->indices().begin() + 18), cell01);

    // Flipping measures v from the content's top edge; an unchanged flag does
    // not rebuild (a moved vertex stays moved).
    grid->setVertex(CGPointMake(1, 1), vertex3(9, 9, 9));
    grid->setIsTextureFlipped(false);
    expectVertex(grid->vertex(CGPointMake(1, 1)), 9, 9, 9);
    grid->setIsTextureFlipped(true);
    // A changed flag rebuilds the mesh, so the moved vertex returns to (3, 2, 0).
    expectVertex(grid->vertex(CGPointMake(1, 1)), 3, 2, 0);
    // Vertex 0 is now at the content's top edge, 4 pixels, and the top vertex (2, 2) is at v 0.
    EXPECT_FLOAT_EQ(grid->texCoordinates()[1], 4.f / 8);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[(2 * 3 + 2) * 2 + 1], 0.f);
}

TEST_F(GridTest, TiledGridTilesOfATwoByTwoGrid) {
    Ref<CCTiledGrid3D> grid = CCTiledGrid3D::gridWithSize(CGSizeMake(2, 2), smallTexture(), false);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->vertices().size(), 4u);
    // There are 4 tiles of 4 corners each, with 6 indices per tile.
    ASSERT_EQ(grid->indices().size(), 24u);
    // Tile (1, 0) is element 1 * 2 + 0: corners bl, br, tl, tr.
    const ccQuad3 q = grid->tile(CGPointMake(1, 0));
    expectVertex(q.bl, 3, 0, 0);
    expectVertex(q.br, 6, 0, 0);
    expectVertex(q.tl, 3, 2, 0);
    expectVertex(q.tr, 6, 2, 0);
    expectVertex(grid->vertices()[2].tr, 6, 2, 0);
    // Tile 2 holds 8 floats starting at 2 x 8, in bl, br, tl, tr order.
    const std::vector<float> tex(grid->texCoordinates().begin() + 16, grid->texCoordinates().begin() + 24);
    EXPECT_EQ(tex, (std::vector<float>{3.f / 8, 0, 6.f / 8, 0, 3.f / 8, 2.f / 8, 6.f / 8, 2.f / 8}));
    const std::vector<uint16_t> tile3(grid->indices().begin() + 18, grid->indices().end());
    // Tile 3's corners start at 3 x 4 = 12, drawn as two triangles 0 1 2 and 1 2 3 of that tile.
    EXPECT_EQ(tile3, (std::vector<uint16_t>{12, 13, 14, 13, 14, 15}));
}

TEST_F(GridTest, SizesCountsAndDescription) {
    // The full-window texture: 64 x 48 points at scale 2 is 128 x 96 pixels,
    // allocated as 128 x 128; a 16 x 12 grid then has cells of 4 x 4 points.
    CCDirector::sharedDirector()->setContentScaleFactor(2);
    Ref<CCGrid3D> window = CCGrid3D::gridWithSize(CGSizeMake(16, 12));
    ASSERT_TRUE(window);
    // 128 x 96 pixels are allocated as the next powers of two up, 128 x 128.
    EXPECT_EQ(window->texture()->pixelsWide(), 128u);
    EXPECT_EQ(window->texture()->pixelsHigh(), 128u);
    EXPECT_EQ(window->texture()->contentSizeInPixels(), CGSizeMake(128, 96));
    EXPECT_EQ(window->texture()->pixelFormat(), kCCTexture2DPixelFormat_RGB565) << "the view is RGB565";
    EXPECT_EQ(window->step(), CGPointMake(4, 4));
    EXPECT_NE(window->description().find("CCGrid3D = 0x"), std::string::npos);
    EXPECT_NE(window->description().find("| Dimensions = 16x12>"), std::string::npos);

    Ref<CCGrid3D> mesh = CCGrid3D::gridWithSize(CGSizeMake(15, 10), smallTexture(), false);
    // 16 x 11 vertices, and 150 cells x 6 = 900 indices.
    EXPECT_EQ(mesh->vertices().size(), 176u);
    EXPECT_EQ(mesh->indices().size(), 900u);
    Ref<CCTiledGrid3D> tiles = CCTiledGrid3D::gridWithSize(CGSizeMake(15, 10), smallTexture(), false);
    EXPECT_EQ(tiles->vertices().size(), 150u);
    EXPECT_EQ(tiles->vertices().size() * 4, 600u);
    EXPECT_EQ(tiles->indices().size(), 900u);

    // 16-bit indices bound the meshes.
    EXPECT_NO_THROW(CCGrid3D::gridWithSize(CGSizeMake(255, 255), smallTexture(), false));
    EXPECT_THROW(CCGrid3D::gridWithSize(CGSizeMake(256, 255), smallTexture(), false), AssertionError);
    EXPECT_THROW(CCTiledGrid3D::gridWithSize(CGSizeMake(128, 129), smallTexture(), false), AssertionError);
}

TEST_F(GridTest, FailuresOfTheBaseAndTheAccessors) {
    auto expectNamed = [](const std::function<void()>& f, const char* name, const char* reason) {
        try {
            f();
            ADD_FAILURE() << "no exception";
        } catch (const CCException& e) {
            EXPECT_EQ(e.name(), name);
            EXPECT_EQ(e.reason(), reason);
        }
    };
    auto base = makeRef<CCGridBase>();
    expectNamed([&] { base->blit(); }, "GridBase", "Abstract class needs implementation");
    expectNamed([&] { base->reuse(); }, "GridBase", "Abstract class needs implementation");
    expectNamed([&] { base->calculateVertexPoints(); }, "GridBase", "Abstract class needs implementation");

    // A texture that cannot be a colour target fails the grabber (and leaves
    // the bound framebuffer alone).
    auto grabber = makeRef<CCGrabber>();
    auto empty = makeRef<CCTexture2D>();
    // Different start values show that both reads actually wrote.
    GLint before = 0, after = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    expectNamed([&] { grabber->grab(empty); }, "Frame Grabber", "Could not attach texture to framebuffer");
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(before, after);

    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(CGSizeMake(2, 2), smallTexture(), false);
    // Coordinates must be whole numbers.
    EXPECT_EQ(assertionMessage([&] { grid->vertex(CGPointMake(0.5, 1)); }), "Numbers must be integers");
    // A 2 x 2 mesh has vertex columns 0 to 2 only.
    EXPECT_THROW(grid->setVertex(CGPointMake(3, 0), ccVertex3F{}), AssertionError) << "outside the grid";
    Ref<CCTiledGrid3D> tiled = CCTiledGrid3D::gridWithSize(CGSizeMake(2, 2), smallTexture(), false);
    EXPECT_EQ(assertionMessage([&] { tiled->tile(CGPointMake(1, 0.25)); }), "Numbers must be integers");
    EXPECT_THROW(tiled->tile(CGPointMake(2, 0)), AssertionError) << "tiles stop at W - 1";
}

TEST_F(GridTest, TurningOffRestoresTheDirectorsProjection) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(CGSizeMake(2, 2));
    ASSERT_TRUE(grid);
    grid->setActive(true);
    // The grid's own 2D projection only becomes current while the grid is active.
    grid->set2DProjection();  // the capture's projection: -1 to 1 in depth
    kmMat4 capture;
    kmGLCopyTopOfMode(kmGLModeProjection, &capture);
    grid->setActive(false);
    kmMat4 restored;
    kmGLCopyTopOfMode(kmGLModeProjection, &restored);
    EXPECT_NE(capture.mat[10], restored.mat[10]);
    // An orthographic projection has depth term -2 / (far - near) and x term 2 / width.
    EXPECT_FLOAT_EQ(restored.mat[10], -2.f / 2048) << "the director's 2D projection spans -1024 to 1024";
    EXPECT_FLOAT_EQ(restored.mat[0], 2.f / 64);
}

// Draws the node into the window over black and returns the RGBA pixels.
std::vector<uint8_t> drawn(CCNode* node) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit();
    std::vector<uint8_t> px(64 * 48 * 4);
    glReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool redAt(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(y * 64 + x) * 4];
    // The thresholds allow for small colour changes from drawing.
    return p[0] > 200 && p[1] < 50 && p[2] < 50;
}

TEST_F(GridTest, AnUndeformedGridLooksLikeThePlainNodeAndAFlipMirrorsIt) {
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    auto texture = makeRef<CCTexture2D>();
    ASSERT_TRUE(texture->initWithData(red, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CGSizeMake(2, 2)));
    // A red strip over x 0 to 31, y 0 to 7, inside a node at the origin.
    Ref<CCNode> node = CCNode::node();
    Ref<CCSprite> strip = CCSprite::spriteWithTexture(texture);
    strip->setAnchorPoint(CGPointZero);
    // The 2 x 2 texture scaled by 16 and 4 covers 32 x 8 points.
    strip->setScaleX(16);
    strip->setScaleY(4);
    node->addChild(strip);

    const std::vector<uint8_t> plain = drawn(node);
    ASSERT_TRUE(redAt(plain, 4, 2));
    ASSERT_FALSE(redAt(plain, 40, 2));

    // A window-sized 4 x 3 grid has 16 x 16 point cells. Active and undeformed, it must draw what
    // the node drew.
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(CGSizeMake(4, 3));
    ASSERT_TRUE(grid);
    node->setGrid(grid);
    grid->setActive(true);
    const std::vector<uint8_t> gridded = drawn(node);
    // These points sit on both sides of the strip's right and top edges.
    for (auto [x, y] : {std::pair{4, 2}, {30, 6}, {33, 2}, {4, 9}, {60, 40}})
        EXPECT_EQ(redAt(gridded, x, y), redAt(plain, x, y)) << x << "," << y;

    // Turned over about the vertical axis, the strip shows at the right.
    auto flip = CCFlipX3D::actionWithDuration(1);
    // With no reuse count, the flip replaces the set grid with its own single cell. At t 1 the
    // strip moves to x 32 to 63.
    flip->startWithTarget(node);
    flip->update(1);
    CCGridBase* single = node->grid();
    ASSERT_NE(single, grid.get());
    const std::vector<uint8_t> mirrored = drawn(node);
    EXPECT_TRUE(redAt(mirrored, 60, 2));
    EXPECT_TRUE(redAt(mirrored, 34, 6));
    EXPECT_FALSE(redAt(mirrored, 4, 2));
    EXPECT_FALSE(redAt(mirrored, 60, 12));

    // Turning the flip's grid off makes the node draw directly again.
    single->setActive(false);
    EXPECT_TRUE(redAt(drawn(node), 4, 2)) << "an inactive grid leaves the node drawing normally";
}

}  // namespace
