/*
 * Tests an atlas text label that maps each character to a tile of a generated image, and the atlas
 * node beneath it. The fixture writes a 32 x 16 PNG of eight coloured 8 x 8 tiles in SetUp, and
 * each test builds labels from that PNG. The tests check tile texture coordinates and quad
 * positions, when quads are rewritten and how atlas capacity changes, colour under premultiplied
 * alpha, pixels read back after drawing, property-list maps under a scale factor, and nodes whose
 * image does not load.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCAtlasNode.h"
#include "CCDirector.h"
#include "CCLabelAtlas.h"
#include "CCTextureAtlas.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// The eight tiles of the test map, 8 x 8 pixels each, four to a row.
const ccColor3B kTiles[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                             {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {128, 128, 128}};

// Builds RGBA pixels row by row from the top. Tile index is (y / 8) * 4 + x / 8, so pixel (20, 10)
// lies in row 1, column 2, which is tile 6, white.
std::vector<uint8_t> mapPixels() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const ccColor3B& c = kTiles[(y / 8) * 4 + x / 8];
            px.insert(px.end(), {c.r, c.g, c.b, 255});
        }
    return px;
}

class LabelAtlasTest : public TextureGLTest {
protected:
    // The director needs the view and a 2D projection before any label is drawn or read back with
    // glReadPixels.
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        map = dir.file("map.png");
        ASSERT_TRUE(writeTestPNG(map, 32, 16, PNG_FORMAT_RGBA, mapPixels()));
    }
    void TearDown() override {
        // Restored here because a failed ASSERT in a test that raises the scale factor returns
        // before that test resets it.
        ccSharedScaleFactor = 1.0f;
        TextureGLTest::TearDown();
    }

    // Tiles are 8 x 8 and the first tile is character start, so by default '0' is tile 0 and '7'
    // is tile 7.
    Ref<CCLabelAtlas> label(const std::string& text, uint64_t start = '0') {
        return CCLabelAtlas::labelWithString(text, map, 8, 8, start);
    }

    TempDir dir;
    std::string map;
};

TEST_F(LabelAtlasTest, CharactersPickTilesFromTheStartCharacter) {
    // With the full stop as first tile, "0.5" uses tiles 2, 0 and 7.
    Ref<CCLabelAtlas> l = label("0.5", '.');
    ASSERT_TRUE(l);
    EXPECT_EQ(l->itemsPerRow(), 4u);
    EXPECT_EQ(l->itemsPerColumn(), 2u);
    // Each tile covers 8 / 32 = 0.25 of the width and 8 / 16 = 0.5 of the height in texture space.
    // For example, tile 2 sits at column 2 of row 0, so its texture origin is (0.5, 0). Tile 7
    // sits at column 3 of row 1, so its origin is (0.75, 0.5). Quad i spans x from 8i to 8(i + 1).
    const ccV3F_C4B_T2F_Quad* q = l->textureAtlas()->quads();
    struct {
        float left, top;
    } want[] = {{0.5f, 0}, {0, 0}, {0.75f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q[i].tl.texCoords.u, want[i].left);
        EXPECT_EQ(q[i].tl.texCoords.v, want[i].top);
        EXPECT_EQ(q[i].br.texCoords.u, want[i].left + 0.25f);
        EXPECT_EQ(q[i].br.texCoords.v, want[i].top + 0.5f);
        EXPECT_EQ(q[i].bl.vertices.x, 8.0f * i);
        EXPECT_EQ(q[i].tr.vertices.x, 8.0f * (i + 1));
        EXPECT_EQ(q[i].tr.vertices.y, 8.0f);
    }
    EXPECT_EQ(l->contentSize().width, 24);
    EXPECT_EQ(l->contentSize().height, 8);
}

TEST_F(LabelAtlasTest, OnlyAChangedTextRewritesTheQuadsAndTheAtlasOnlyGrows) {
    Ref<CCLabelAtlas> l = label("01");
    ASSERT_TRUE(l);
    // The colour reaches the quads only when they are written.
    l->setColor(ccc3(255, 0, 0));
    l->setString(std::string("01"));
    EXPECT_EQ(l->textureAtlas()->quads()[0].tl.colors, ccc4(255, 255, 255, 255)) << "an equal text rewrote the quads";
    // A different text rewrites the quads, which then pick up the red set earlier.
    l->setString("10");
    EXPECT_EQ(l->textureAtlas()->quads()[0].tl.colors, ccc4(255, 0, 0, 255));

    struct Step {
        const char* text;
        uint64_t capacity, quads;
    } steps[] = {{"01234", 5, 5}, {"1", 5, 1}, {"", 5, 0}, {"012345", 6, 6}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        l->setString(s.text);
        EXPECT_EQ(l->textureAtlas()->capacity(), s.capacity);
        EXPECT_EQ(l->quadsToDraw(), s.quads);
        EXPECT_EQ(l->contentSize().width, 8.0 * s.quads);
        EXPECT_EQ(l->string(), s.text);
    }
}

TEST_F(LabelAtlasTest, ColourFollowsThePremultipliedAlphaOfTheTexture) {
    Ref<CCLabelAtlas> l = label("0");
    // The PNG loads premultiplied, so blending uses GL_ONE. With opacity modifying RGB, opacity
    // 128 scales the displayed colour to 128 while color() stays white. Turning that off brings
    // the displayed colour back to white.
    ASSERT_TRUE(l->texture()->hasPremultipliedAlpha());
    EXPECT_EQ(l->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    l->setOpacity(128);
    EXPECT_EQ(l->displayedColor(), ccc3(128, 128, 128));
    EXPECT_EQ(l->color(), ccWHITE);
    l->setOpacityModifyRGB(false);
    EXPECT_EQ(l->color(), ccWHITE);
    EXPECT_EQ(l->displayedColor(), ccWHITE);

    // A texture built from raw data is not premultiplied. It gets standard source-alpha blending,
    // and opacity leaves the colour untouched.
    const uint8_t texel[4] = {255, 255, 255, 255};
    Ref<CCTexture2D> plain = makeRef<CCTexture2D>();
    ASSERT_TRUE(plain->initWithData(texel, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1)));
    ASSERT_FALSE(plain->hasPremultipliedAlpha());
    Ref<CCLabelAtlas> p = makeRef<CCLabelAtlas>();
    ASSERT_TRUE(p->initWithString("0", plain.get(), 1, 1, '0'));
    EXPECT_EQ(p->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    p->setOpacity(128);
    p->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(p->color(), ccc3(10, 20, 30));
    EXPECT_EQ(p->displayedColor(), ccc3(10, 20, 30));
}

TEST_F(LabelAtlasTest, TextDrawsItsTilesAndLeavesUnknownCharactersEmpty) {
    // "9" and the space are outside the eight tiles.
    Ref<CCLabelAtlas> l = label("07 9 3");
    ASSERT_TRUE(l);
    // Nearest filtering makes a cell's centre sample exactly its tile colour.
    l->texture()->setAliasTexParameters();
    Ref<CCNode> root = CCNode::node();
    root->addChild(l);
    l->setPosition(CGPointMake(2, 4));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // All characters of the label go out in a single draw call.
    unsigned drawsBefore = ccDrawCallCount;
    root->visit();
    EXPECT_EQ(ccDrawCallCount, drawsBefore + 1);

    // '9' is 57 - 48 = 9, past the eight tiles, and the space comes before '0', so both cells stay
    // black. '3' picks tile 3, yellow.
    const ccColor3B want[6] = {kTiles[0], kTiles[7], ccBLACK, ccBLACK, ccBLACK, kTiles[3]};
    for (int i = 0; i < 6; ++i) {
        uint8_t p[4] = {};
        // Samples the centre of cell i: the label position (2, 4) plus 8i across and half a tile
        // in both directions.
        glReadPixels(2 + 8 * i + 4, 4 + 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        // The view may store fewer bits per channel.
        EXPECT_NEAR(p[0], want[i].r, 4) << "cell " << i;
        EXPECT_NEAR(p[1], want[i].g, 4) << "cell " << i;
        EXPECT_NEAR(p[2], want[i].b, 4) << "cell " << i;
    }

    // The displayed colour tints the whole label through the shader.
    l->setColor(ccc3(0, 255, 0));
    glClear(GL_COLOR_BUFFER_BIT);
    root->visit();
    uint8_t p[4] = {};
    // Cell 0 is red, (255, 0, 0), and a green tint zeroes its red channel. Cell 5 is yellow, (255,
    // 255, 0), and under green only its green channel remains.
    glReadPixels(2 + 4, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(ccc3(p[0], p[1], p[2]), ccBLACK) << "red tile times green";
    glReadPixels(2 + 8 * 5 + 4, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(ccc3(p[0], p[1], p[2]), ccc3(0, 255, 0)) << "yellow tile times green";
}

TEST_F(LabelAtlasTest, CharacterMapPropertyList) {
    // Writes a version-tagged map naming the PNG relatively, with 24 x 16 pixel items starting at
    // character 48, '0'.
    auto writeMap = [&](const std::string& name, int64_t version) {
        Value dict = Value::dictionary({{"version", Value(version)},
                                        {"textureFilename", Value("map.png")},
                                        {"itemWidth", Value(24)},
                                        {"itemHeight", Value(16)},
                                        {"firstChar", Value(48)}});
        EXPECT_TRUE(PropertyList::writeXMLFile(dir.file(name), dict));
        return dir.file(name);
    };

    // Tile sizes are pixels: at 2 pixels per point, 24 x 16 are 12 x 8 points.
    ccSharedScaleFactor = 2.0f;
    // "12" is two items of 12 points each, so the width is 24.
    Ref<CCLabelAtlas> l = CCLabelAtlas::labelWithString("12", writeMap("map.plist", 1));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->itemWidth(), 12u);
    EXPECT_EQ(l->itemHeight(), 8u);
    EXPECT_EQ(l->mapStartChar(), 48u);
    EXPECT_EQ(l->contentSize().width, 24);
    ccSharedScaleFactor = 1.0f;

    LogCapture log;
    // Version 2 is refused and logged. A file that is no property list and a file that does not
    // exist also give no label.
    EXPECT_FALSE(CCLabelAtlas::labelWithString("1", writeMap("v2.plist", 2)));
    EXPECT_TRUE(log.contains("Unsupported version. Upgrade scenegraph version"));
    writeText(dir.file("junk.plist"), "not a property list");
    EXPECT_FALSE(CCLabelAtlas::labelWithString("1", dir.file("junk.plist")));
    EXPECT_FALSE(CCLabelAtlas::labelWithString("1", dir.file("missing.plist")));
    // A map without its image name, named as bundle files are (no folder).
    EXPECT_TRUE(PropertyList::writeXMLFile(dir.file("noimage.plist"), Value::dictionary({{"version", Value(1)}})));
    // The bare name resolves only through the bundle directory. The cache purge keeps earlier
    // lookups from hiding the new directory.
    AppPaths::setBundleDirectory(dir.path());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    EXPECT_FALSE(CCLabelAtlas::labelWithString("1", "noimage.plist"));
    EXPECT_TRUE(log.contains("noimage.plist: no textureFilename"));
    // The rejected maps above are expected to leave four log lines with this prefix in all.
    EXPECT_EQ(log.count("scenegraph: CCLabelAtlas:"), 4u);
}

// An atlas label or atlas node whose image does not load is a node that
// draws nothing, whatever its text.
TEST_F(LabelAtlasTest, AMissingImageGivesANodeThatDrawsNothing) {
    LogCapture log;
    // A label still comes back without its image, with a null texture and no tiles per row.
    // Content size still follows the text: 4 characters × 8 = 32 by 8.
    Ref<CCLabelAtlas> l = CCLabelAtlas::labelWithString("0123", dir.file("missing.png"), 8, 8, '0');
    ASSERT_TRUE(l);
    EXPECT_TRUE(log.contains("cannot load character map image"));
    EXPECT_EQ(l->texture(), nullptr);
    EXPECT_EQ(l->itemsPerRow(), 0u);
    EXPECT_EQ(l->contentSize(), CGSizeMake(32, 8));
    // Setting text on the imageless label must still work. The visit below must make no draw call
    // and raise no GL error.
    l->setString("76543210");
    Ref<CCAtlasNode> node = CCAtlasNode::atlasWithTileFile(dir.file("missing.png"), 8, 8, 4);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->texture(), nullptr);

    Ref<CCNode> root = CCNode::node();
    root->addChild(l);
    root->addChild(node);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned drawsBefore = ccDrawCallCount;
    root->visit();
    EXPECT_EQ(ccDrawCallCount, drawsBefore);
    uint8_t p[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(ccc3(p[0], p[1], p[2]), ccBLACK);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LabelAtlasTest, AtlasNodeIsAbstract) {
    // A bare init asserts. A tile-file node can be built with 4 items, but it has no layout of its
    // own, so updateAtlasValues throws.
    EXPECT_THROW(makeRef<CCAtlasNode>()->init(), AssertionError);
    Ref<CCAtlasNode> node = CCAtlasNode::atlasWithTileFile(map, 8, 8, 4);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->quadsToDraw(), 4u);
    EXPECT_THROW(node->updateAtlasValues(), std::logic_error);
}

}  // namespace
