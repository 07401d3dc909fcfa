/*
 * Tests tile maps that read a TGA file whose red channel picks an item from a PNG tile sheet.
 * tgaFile builds the TGA bytes, and the fixture writes a 64 x 32 white sheet; load then writes
 * map.tga and builds the atlas with square items. Each cell with a non-zero red value gets one
 * quad, in column order, recorded under an "x,y" key. Tile n maps to column n % 4 and row n / 4 of
 * the sheet. The cases also cover setTile, tileAt, releaseMap and maps that cannot be read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCTextureAtlas.h"
#include "CCTileMapAtlas.h"
#include "Log.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// A map cell at (x, y) and its colour; a red value of zero leaves the cell empty.
struct Cell {
    int x, y;
    ccColor3B colour;
};

// A TGA file of the given type and depth; cells are (x, y) with row 0 at the
// bottom. topDown stores the rows the other way round, as the header says.
Bytes tgaFile(int w, int h, const std::vector<Cell>& cells, bool topDown = false, uint8_t type = 2,
              uint8_t depth = 24) {
    // This is an 18-byte TGA header: the image type is at byte 2, the little-endian width and
    // height at bytes 12 to 15, the depth at byte 16, and the descriptor at byte 17, where 0x20
    // marks top-down rows.
    Bytes out = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                 depth, uint8_t(topDown ? 0x20 : 0)};
    // Gives 3 bytes per pixel for 24-bit, 4 for 32-bit and 1 for 8-bit; unset bytes stay zero.
    const int bytes = depth / 8;
    std::vector<uint8_t> px(size_t(w * h * bytes), 0);
    for (const Cell& c : cells) {
        // With top-down rows and h = 2, map row 0 is stored as row 1.
        const int row = topDown ? h - 1 - c.y : c.y;
        uint8_t* p = &px[size_t((c.x + row * w) * bytes)];
        // Stored blue, green, red.
        p[0] = c.colour.b;
        // With one byte per pixel, only the first stored byte, the blue value, is written.
        if (bytes >= 3) {
            p[1] = c.colour.g;
            p[2] = c.colour.r;
        }
    }
    out.insert(out.end(), px.begin(), px.end());
    return out;
}

class TileMapAtlasTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        // With 16-point items, the 64 x 32 sheet holds four items per row in two rows.
        CCDirector::sharedDirector()->set2DProjection();
        // 64 x 32 pixels: four 16-point items per row, two rows.
        sheet = dir.file("sheet.png");
        ASSERT_TRUE(writeSolidPNG(sheet, 64, 32, 255, 255, 255, 255));
    }

    // Each call overwrites the same map.tga, which the later cases rely on.
    Ref<CCTileMapAtlas> load(const Bytes& tga, int32_t item = 16) {
        writeBytes(dir.file("map.tga"), tga);
        return CCTileMapAtlas::tileMapAtlasWithTileFile(sheet, dir.file("map.tga"), item, item);
    }

    TempDir dir;
    std::string sheet;
};

// The keys run column by column, "0,0", then "1,1", then "2,0". The content size is 3*16 by 2*16.
// An item spans 16/64 = 0.25 in u and 16/32 = 0.5 in v.
TEST_F(TileMapAtlasTest, QuadsFollowTheMapColumnByColumn) {
    // 3 x 2 cells, stored top-down to check that the rows are turned over.
    Ref<CCTileMapAtlas> atlas =
        load(tgaFile(3, 2, {{0, 0, {1, 10, 11}}, {2, 0, {5, 7, 9}}, {1, 1, {2, 0, 0}}}, true));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->itemsToRender(), 3);
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 3u);
    EXPECT_EQ(atlas->contentSize(), CGSizeMake(48, 32));
    const auto& keys = *atlas->posToAtlasIndex();
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.at("0,0"), 0u);
    EXPECT_EQ(keys.at("1,1"), 1u);
    EXPECT_EQ(keys.at("2,0"), 2u);

    struct {
        float x0, y0, left, top;
    } want[] = {
        {0, 0, 0.25f, 0},       // tile 1: second item of the first row
        {16, 16, 0.5f, 0},      // tile 2
        {32, 0, 0.25f, 0.5f},   // tile 5: second item of the second row
    };
    const ccV3F_C4B_T2F_Quad* q = atlas->textureAtlas()->quads();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each quad sits at the cell position times 16 points.
        EXPECT_EQ(q[i].bl.vertices.x, want[i].x0);
        EXPECT_EQ(q[i].bl.vertices.y, want[i].y0);
        EXPECT_EQ(q[i].tr.vertices.x, want[i].x0 + 16);
        EXPECT_EQ(q[i].tr.vertices.y, want[i].y0 + 16);
        EXPECT_EQ(q[i].tl.texCoords.u, want[i].left);
        EXPECT_EQ(q[i].tl.texCoords.v, want[i].top);
        EXPECT_EQ(q[i].br.texCoords.u, want[i].left + 0.25f);
        EXPECT_EQ(q[i].br.texCoords.v, want[i].top + 0.5f);
        EXPECT_EQ(q[i].bl.colors, ccc4(255, 255, 255, 255));
    }
    EXPECT_EQ(atlas->tileAt(CGPointMake(2, 0)), ccc3(5, 7, 9));
    EXPECT_EQ(atlas->tileAt(CGPointMake(1, 0)), ccc3(0, 0, 0));
}

// setTile on a cell that has a quad rewrites only that quad in place: tile 7 moves to u 0.75, v
// 0.5. On an empty cell, setTile leaves the cell empty and adds no quad.
TEST_F(TileMapAtlasTest, SetTileRewritesOnlyANonEmptyCellsQuad) {
    Ref<CCTileMapAtlas> atlas = load(tgaFile(2, 2, {{0, 0, {1, 2, 3}}, {1, 1, {2, 4, 6}}}));
    ASSERT_TRUE(atlas);
    ccV3F_C4B_T2F_Quad* q = atlas->textureAtlas()->quads();
    // A byte copy of quad 0, compared after the change to quad 1.
    const ccV3F_C4B_T2F_Quad first = q[0];

    atlas->setTile(ccc3(7, 8, 9), CGPointMake(1, 1));
    EXPECT_EQ(atlas->tileAt(CGPointMake(1, 1)), ccc3(7, 8, 9));
    EXPECT_EQ(q[1].tl.texCoords.u, 0.75f) << "tile 7: last item of the second row";
    EXPECT_EQ(q[1].tl.texCoords.v, 0.5f);
    EXPECT_EQ(q[1].bl.vertices.x, 16.0f);
    EXPECT_EQ(0, std::memcmp(&q[0], &first, sizeof first)) << "the other quad is untouched";

    atlas->setTile(ccc3(3, 3, 3), CGPointMake(1, 0));
    EXPECT_EQ(atlas->tileAt(CGPointMake(1, 0)), ccc3(0, 0, 0)) << "an empty cell stays empty";
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u);

    struct {
        const char* what;
        std::function<void()> call;
        const char* message;
    } bad[] = {
        {"red 0", [&] { atlas->setTile(ccc3(0, 1, 1), CGPointMake(0, 0)); }, "R component must be non 0"},
        {"x too large", [&] { atlas->setTile(ccc3(1, 1, 1), CGPointMake(2, 0)); }, "Invalid position.x"},
        {"y too large", [&] { atlas->tileAt(CGPointMake(0, 2)); }, "Invalid position.y"},
        {"negative x", [&] { atlas->tileAt(CGPointMake(-1, 0)); }, "Invalid position.x"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // A try block is used so that the exact assertion message can be compared, which
        // EXPECT_THROW cannot do.
        try {
            b.call();
            ADD_FAILURE() << "no assertion";
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.message(), b.message);
        }
    }

    // releaseMap drops the TGA data but keeps the quads, and any later tileAt or setTile then
    // asserts.
    atlas->releaseMap();
    EXPECT_FALSE(atlas->tgaInfo());
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u) << "the quads stay";
    EXPECT_THROW(atlas->tileAt(CGPointMake(0, 0)), AssertionError);
    EXPECT_THROW(atlas->setTile(ccc3(1, 1, 1), CGPointMake(0, 0)), AssertionError);
}

TEST_F(TileMapAtlasTest, UnreadableMapsGiveNullWithALog) {
    Bytes truncated = tgaFile(4, 4, {{0, 0, {1, 0, 0}}});
    truncated.resize(truncated.size() - 5);
    // A type-10 run-length map, 2 x 1 and 24-bit, holding one packet: 0x81 is a run of 0x01 + 1 =
    // 2 pixels, each with blue 0, green 0 and red 3.
    Bytes runLength = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 0x81, 0, 0, 3};
    struct {
        const char* what;
        Bytes file;
        int32_t item;
        const char* log;
    } cases[] = {
        {"truncated pixels", truncated, 16, "TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file"},
        {"32-bit pixels", tgaFile(2, 2, {{0, 0, {1, 0, 0}}}, false, 2, 32), 16,
         "TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file"},
        {"grey pixels", tgaFile(2, 2, {{0, 0, {1, 1, 1}}}, false, 3, 8), 16,
         "TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file"},
        {"colour-mapped", tgaFile(2, 2, {}, false, 1, 8), 16, "TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file"},
        {"items wider than the sheet", tgaFile(1, 1, {{0, 0, {1, 0, 0}}}), 80,
         "CCTileMapAtlas: the tile sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(load(c.file, c.item));
        EXPECT_TRUE(log.contains(c.log));
    }
    // A run-length encoded 24-bit map reads like a plain one.
    Ref<CCTileMapAtlas> rle = load(runLength);
    ASSERT_TRUE(rle);
    EXPECT_EQ(rle->tileAt(CGPointMake(1, 0)), ccc3(3, 0, 0));

    LogCapture log;
    // A missing map file gives null with a log.
    EXPECT_FALSE(CCTileMapAtlas::tileMapAtlasWithTileFile(sheet, dir.file("absent.tga"), 16, 16));
    EXPECT_TRUE(log.contains("TileMapAtlasLoadTGA"));
    // A good map over a tile sheet that does not load.
    EXPECT_FALSE(CCTileMapAtlas::tileMapAtlasWithTileFile(dir.file("absent.png"), dir.file("map.tga"), 16, 16));
    EXPECT_TRUE(log.contains("CCTileMapAtlas: cannot load the tile sheet"));
    // An empty map path asserts instead of returning null.
    EXPECT_THROW(CCTileMapAtlas::tileMapAtlasWithTileFile(sheet, "", 16, 16), AssertionError);
}

}  // namespace
