/*
 * Checks the TMX tile-map support from parsing through to drawing. Small builders assemble map XML
 * with base64 tile data, optionally gzip or zlib compressed, and feed it to CCTMXMapInfo; the
 * parsed tilesets, layers, object groups and properties are then compared field by field. Layers
 * are also built without a texture to check where cells are placed for each orientation. Full
 * CCTMXTiledMap instances are built from a generated PNG tileset to check atlas quads, tile
 * sprites, flip flags, vertex z and one rendered frame. Failure cases pair each refused document
 * with a substring its log output must contain.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTMXLayer.h"
#include "CCTMXObjectGroup.h"
#include "CCTMXTiledMap.h"
#include "CCTMXXMLParser.h"
#include "CCTextureAtlas.h"
#include "Log.h"
#include "Support/CCArray.h"
#include "Support/ccCArray.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// --- building map documents ---

std::string base64(const std::vector<uint8_t>& bytes) {
    // Standard base64: each group of three bytes is packed big-endian into n and cut into four
    // 6-bit indices, and a short final group is padded with '='. For the two bytes {1, 2}, n is
    // 0x010200, which gives the indices 0, 16 and 8, then '=' for the missing third byte.
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Steps three input bytes at a time; bytes past the end of the vector are treated as zero bits
    // before the padding decision.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        // The third and fourth characters are real only when the second and third input bytes
        // exist; otherwise padding keeps the output length a multiple of four.
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// Each gid becomes four bytes, low byte first, which is the layout the reader turns back into
// 32-bit gids; 0x80000003 becomes 03 00 00 80, so the flag bits end up in the last byte.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& gids) {
    std::vector<uint8_t> out;
    for (uint32_t g : gids) out.insert(out.end(), {uint8_t(g), uint8_t(g >> 8), uint8_t(g >> 16), uint8_t(g >> 24)});
    return out;
}

// Only "gzip" and "zlib" compress, through compressBytes with the gzip flag set or cleared. Any
// other non-empty name leaves the bytes raw but still writes the attribute.
std::string dataElement(const std::vector<uint32_t>& gids, const std::string& compression = "") {
    std::vector<uint8_t> bytes = littleEndian(gids);
    if (compression == "gzip") bytes = compressBytes(bytes, true);
    if (compression == "zlib") bytes = compressBytes(bytes, false);
    std::string attrs = "encoding=\"base64\"";
    if (!compression.empty()) attrs += " compression=\"" + compression + "\"";
    // Line breaks and indentation around the text are part of real files.
    return "<data " + attrs + ">\n   " + base64(bytes) + "\n  </data>";
}

// The extra text is spliced raw into the start tag, so it must begin with a space, as in "
// opacity=\"0.5\"".
std::string layerElement(const std::string& name, int w, int h, const std::vector<uint32_t>& gids,
                         const std::string& extra = "") {
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" +
           extra + ">" + dataElement(gids) + "</layer>";
}

// The map's own width and height in tiles can differ from those of its layers, which several tests
// rely on.
std::string mapDocument(const std::string& orientation, int w, int h, int tw, int th, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" +
           std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\">\n" + body + "\n</map>\n";
}

// Builds square tiles only. The image path is relative and is resolved by the reader against
// whatever base folder the caller passes.
std::string tilesetElement(int firstGid, int tile, const std::string& image = "tiles.png") {
    return "<tileset name=\"ts\" firstgid=\"" + std::to_string(firstGid) + "\" tilewidth=\"" + std::to_string(tile) +
           "\" tileheight=\"" + std::to_string(tile) + "\"><image source=\"" + image + "\"/></tileset>";
}

// --- the reader ---

TEST(TMXMapInfoTest, ReadsMapTilesetsLayersGroupsAndProperties) {
    // The document mixes valid input with oddities the reader must tolerate: a misspelt
    // orientation, an image width that must be ignored, a bare property after a layer's end, and
    // visibility written as 1, 0 and true.
    const std::string xml = R"(<?xml version="1.0"?>
<map version="9.9" orientation="orthogonl" width="10" height="10" tilewidth="16" tileheight="32">
 <properties><property name="music" value="desert.ogg"/></properties>
 <tileset name="ground" firstgid="5" tilewidth="16" tileheight="32" spacing="2" margin="1">
  <image source="img/ground.png" width="999"/>
  <tile id="3"><properties><property name="solid" value="yes"/></properties></tile>
 </tileset>
 <layer name="back" width="2" height="1" opacity="0.5" visible="1" x="3" y="-2">
  <properties><property name="cc_vertexz" value="-5"/></properties>
  <data encoding="base64">BQAAAAYAAIA=</data>
 </layer>
 <property name="dropped" value="after the layer"/>
 <layer name="front" width="1" height="1"><data encoding="base64">AAAAAA==</data></layer>
 <layer name="hidden" width="1" height="1" visible="0"><data encoding="base64">AAAAAA==</data></layer>
 <layer name="shown" width="1" height="1" visible="true"><data encoding="base64">AAAAAA==</data></layer>
 <objectgroup name="things" x="2" y="0">
  <properties><property name="kind" value="spawn"/></properties>
  <object name="start" type="spawn" x="10" y="0" width="20" height="32" rotation="45">
   <properties><property name="team" value="red"/></properties>
  </object>
  <object name="path" x="-7"><polyline points="0,0 5,5"/></object>
  <object name="area" y="64"><polygon points="0,0 1,0 1,1"/></object>
 </objectgroup>
</map>)";
    // "/res" is the base folder placed before relative image sources, as the sourceImage check
    // below shows.
    Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithXML(xml, "/res");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation(), CCTMXOrientationOrtho) << "a misspelt orientation keeps orthogonal";
    EXPECT_EQ(info->mapSize(), CGSizeMake(10, 10));
    EXPECT_EQ(info->tileSize(), CGSizeMake(16, 32));
    ASSERT_EQ(info->properties().size(), 1u);
    EXPECT_EQ(info->properties().at("music").asString(), "desert.ogg");

    ASSERT_EQ(info->tilesets().size(), 1u);
    CCTMXTilesetInfo* ts = info->tilesets()[0];
    EXPECT_EQ(ts->name(), "ground");
    EXPECT_EQ(ts->firstGid(), 5u);
    EXPECT_EQ(ts->spacing(), 2u);
    EXPECT_EQ(ts->margin(), 1u);
    EXPECT_EQ(ts->tileSize(), CGSizeMake(16, 32));
    EXPECT_EQ(ts->sourceImage(), "/res/img/ground.png");
    EXPECT_EQ(ts->imageSize(), CGSizeZero) << "the image size comes from the texture, not the file";
    // Tile properties are keyed by global id: first gid 5 plus tile id 3 gives 8.
    ASSERT_EQ(info->tileProperties().count(8u), 1u) << "tile id 3 of first gid 5";
    EXPECT_EQ(info->tileProperties().at(8u).at("solid").asString(), "yes");

    ASSERT_EQ(info->layers().size(), 4u);
    struct {
        const char* name;
        bool visible;
        uint8_t opacity;
    } layers[] = {{"back", true, 127}, {"front", true, 255}, {"hidden", false, 255}, {"shown", true, 255}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(layers[i].name);
        CCTMXLayerInfo* l = info->layers()[i];
        EXPECT_EQ(l->name(), layers[i].name);
        EXPECT_EQ(l->visible(), layers[i].visible);
        EXPECT_EQ(l->opacity(), layers[i].opacity);
        EXPECT_TRUE(l->ownTiles());
        ASSERT_TRUE(l->tiles()) << "uncompressed base64 keeps the decoded buffer";
    }
    CCTMXLayerInfo* back = info->layers()[0];
    EXPECT_EQ(back->layerSize(), CGSizeMake(2, 1));
    // The offset stays in the info as written in the file, negative y included.
    EXPECT_EQ(back->offset(), CGPointMake(3, -2));
    EXPECT_EQ(back->tiles()[0], 5u);
    EXPECT_EQ(back->tiles()[1], 0x80000006u) << "flag bits are kept in the array";
    EXPECT_EQ(back->properties().size(), 1u) << "a property after the layer's end is dropped";
    EXPECT_EQ(back->properties().at("cc_vertexz").asString(), "-5");
    // These are the starting values of the gid bounds; parsing does not update them.
    EXPECT_EQ(back->minGID(), 100000u);
    EXPECT_EQ(back->maxGID(), 0u);

    ASSERT_EQ(info->objectGroups().size(), 1u);
    CCTMXObjectGroup* group = info->objectGroups()[0];
    EXPECT_EQ(group->groupName(), "things");
    // The group's x of 2 is scaled by the 16-pixel tile width, giving 32.
    EXPECT_EQ(group->positionOffset(), CGPointMake(32, 0));
    ASSERT_TRUE(group->propertyNamed("kind"));
    EXPECT_EQ(group->propertyNamed("kind")->asString(), "spawn");
    EXPECT_FALSE(group->propertyNamed("missing"));
    ASSERT_EQ(group->objects().size(), 3u);

    const Value* start = group->objectNamed("start");
    ASSERT_TRUE(start);
    // Width and height stay strings while x and y become numbers. x is 10 + 32 = 42, and y is
    // flipped to count from the bottom: the map height 10 x 32 = 320, minus y 0, minus the object
    // height 32, gives 288.
    const Value want = Value::dictionary({{"name", "start"},
                                          {"type", "spawn"},
                                          {"width", "20"},
                                          {"height", "32"},
                                          {"x", 42},   // 10 + the group's 2 tiles of 16
                                          {"y", 288},  // 10 x 32 - 0 - 32
                                          {"team", "red"}});
    EXPECT_EQ(*start, want) << start->describe();
    const Value* path = group->objectNamed("path");
    ASSERT_TRUE(path);
    // -7 + 32 = 25. No y key is added because the object gives none.
    EXPECT_EQ((*path)["x"].intValue(), 25);
    EXPECT_FALSE(path->contains("y"));
    EXPECT_EQ((*path)["polylinePoints"].asString(), "0,0 5,5");
    // "area" has no height, so only its y is subtracted: 320 - 64 = 256.
    EXPECT_EQ((*group->objectNamed("area"))["y"].intValue(), 320 - 64);
    EXPECT_EQ((*group->objectNamed("area"))["polygonPoints"].asString(), "0,0 1,0 1,1");
    EXPECT_FALSE(group->objectNamed("nobody"));
}

TEST(TMXMapInfoTest, EveryEncodingGivesTheSameGids) {
    // The top bits hold flip flags. All three encodings must return them untouched alongside plain
    // gids and zeros.
    const std::vector<uint32_t> gids = {1, 0, 2, 0x80000003u, 0x20000001u, 0xE0000002u};
    for (const char* compression : {"", "gzip", "zlib"}) {
        SCOPED_TRACE(compression);
        const std::string xml = mapDocument("orthogonal", 3, 2, 8, 8,
                                            tilesetElement(1, 8) + "<layer name=\"l\" width=\"3\" height=\"2\">" +
                                                dataElement(gids, compression) + "</layer>");
        // An empty base folder is enough here because the tileset image is never loaded by the
        // reader.
        Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithXML(xml, "");
        ASSERT_TRUE(info);
        ASSERT_EQ(info->layers().size(), 1u);
        const uint32_t* tiles = info->layers()[0]->tiles();
        ASSERT_TRUE(tiles);
        // A 3 x 2 layer holds six cells, so exactly six gids are compared.
        EXPECT_EQ(std::vector<uint32_t>(tiles, tiles + 6), gids);
    }
}

TEST(TMXMapInfoTest, ExternalTilesetsAreReadAgainstTheMapsFolder) {
    TempDir dir;
    // Creates the nested folders so the external tileset can sit below the map's own folder.
    ASSERT_EQ(std::system(("mkdir -p " + dir.file("maps/sets")).c_str()), 0);
    writeText(dir.file("maps/sets/ground.tsx"),
              "<?xml version=\"1.0\"?><tileset name=\"ground\" firstgid=\"99\" tilewidth=\"8\" tileheight=\"8\">"
              "<image source=\"ground.png\"/><tile id=\"1\"><properties><property name=\"p\" value=\"v\"/>"
              "</properties></tile></tileset>");
    // Three tileset entries: a reference to an existing file with first gid 17, a reference to a
    // missing file with first gid 40, and an inline tileset with first gid 60.
    writeText(dir.file("maps/level.tmx"),
              mapDocument("isometric", 1, 1, 8, 8,
                          "<tileset firstgid=\"17\" source=\"sets/ground.tsx\"/>"
                          "<tileset firstgid=\"40\" source=\"sets/missing.tsx\"/>" +
                              tilesetElement(60, 8) + layerElement("l", 1, 1, {17})));
    LogCapture log;
    Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(dir.file("maps/level.tmx"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation(), CCTMXOrientationIso);
    ASSERT_EQ(info->tilesets().size(), 2u) << "the missing file adds nothing";
    // The file itself says 99, but the first gid from the map's reference overrides it.
    EXPECT_EQ(info->tilesets()[0]->firstGid(), 17u) << "the reference's first gid wins";
    EXPECT_EQ(info->tilesets()[0]->sourceImage(), dir.file("maps/ground.png")) << "resolved against the map's folder";
    // Tile id 1 inside the external file is offset by the reference's first gid: 17 + 1 = 18.
    EXPECT_EQ(info->tileProperties().at(18u).at("p").asString(), "v");
    EXPECT_EQ(info->tilesets()[1]->firstGid(), 60u) << "a later inline tileset reads its own first gid";
    EXPECT_TRUE(log.contains("TMX: cannot read"));

    // A tileset file that names itself must not recurse for ever.
    writeText(dir.file("maps/loop.tsx"), "<tileset firstgid=\"1\" source=\"loop.tsx\"/>");
    writeText(dir.file("maps/loop.tmx"), mapDocument("orthogonal", 1, 1, 8, 8, "<tileset firstgid=\"1\" source=\"loop.tsx\"/>"));
    // A tileset file that refers to itself must end in a null map and a log, not endless nesting.
    EXPECT_FALSE(CCTMXMapInfo::formatWithTMXFile(dir.file("maps/loop.tmx")));
    EXPECT_TRUE(log.contains("is nested too deeply"));
}

TEST(TMXMapInfoTest, DamagedOrUnsupportedDocumentsAreRefusedWithALog) {
    const std::string ts = tilesetElement(1, 8);
    // Wraps any data element in a w x h layer; the default 2 x 2 needs 16 bytes of gids.
    auto layerWith = [&](const std::string& data, int w = 2, int h = 2) {
        return mapDocument("orthogonal", w, h, 8, 8,
                           ts + "<layer name=\"l\" width=\"" + std::to_string(w) + "\" height=\"" +
                               std::to_string(h) + "\">" + data + "</layer>");
    };
    std::vector<uint8_t> fourGids = littleEndian({1, 2, 3, 4});
    std::vector<uint8_t> gz = compressBytes(fourGids, true);
    // Only the first half of a valid gzip stream, so decompression cannot finish.
    std::vector<uint8_t> truncated(gz.begin(), gz.begin() + long(gz.size() / 2));
    // A valid zlib stream of 12 bytes, fed to a layer that needs 16.
    std::vector<uint8_t> tooShort = compressBytes(littleEndian({1, 2, 3}), false);
    // Each case is a document that must be refused with a null result, plus a substring the
    // captured log must contain.
    struct Case {
        const char* what;
        std::string xml;
        const char* log;
    } cases[] = {
        {"not well-formed", "<map><layer></map>", "Error parsing TMX data: <map><layer></map>."},
        {"empty document", "", "Error parsing TMX data"},
        {"csv", layerWith("<data encoding=\"csv\">1,2,3,4</data>"),
         "TMX tile map: Only base64 and/or gzip/zlib maps are supported"},
        {"plain XML tiles", layerWith("<data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/><tile gid=\"4\"/></data>"),
         "TMX tile map: Only base64 and/or gzip/zlib maps are supported"},
        {"unknown compression", layerWith("<data encoding=\"base64\" compression=\"lzma\">AAAA</data>"),
         "TMX: unsupported compression method"},
        {"truncated gzip", layerWith("<data encoding=\"base64\" compression=\"gzip\">" + base64(truncated) + "</data>"),
         "CCTMXXMLParser: Hint failed!"},
        {"zlib of three gids", layerWith("<data encoding=\"base64\" compression=\"zlib\">" + base64(tooShort) + "</data>"),
         "CCTMXXMLParser: Hint failed!"},
        {"three gids for four cells", layerWith(dataElement({1, 2, 3})),
         "TMX: layer 'l' holds 12 bytes of tile data, 16 expected"},
        {"five gids for four cells", layerWith(dataElement({1, 2, 3, 4, 5})), "holds 20 bytes"},
        {"huge claimed size", layerWith("<data encoding=\"base64\" compression=\"gzip\">" + base64(gz) + "</data>",
                                        100000, 100000),
         "TMX: layer 'l' of 100000 x 100000 tiles is too large"},
        {"negative size", layerWith(dataElement({}), -2, 2), "TMX: layer 'l' has an invalid size -2 x 2"},
        {"data outside a layer", mapDocument("orthogonal", 1, 1, 8, 8, ts + dataElement({1})),
         "TMX: tile data outside a layer"},
        {"entity declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><map>&b;</map>",
         "TMX: entity declarations are not accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(CCTMXMapInfo::formatWithXML(c.xml, ""));
        // On a mismatch, shows the first captured log line to help locate which check fired.
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }

    // Text that does not decode leaves the layer without tiles and the parse goes on.
    Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithXML(layerWith("<data encoding=\"base64\">AAAAB=</data>"), "");
    ASSERT_TRUE(info);
    // Unlike a tiled map, which refuses such a layer (see DamagedMapsGiveNullWithALog), the reader
    // keeps the layer with a null tile array.
    EXPECT_FALSE(info->layers()[0]->tiles());
}

// rectForGID turns a gid into a pixel rectangle inside the tileset image, counting margin and
// spacing.
TEST(TMXMapInfoTest, RectForGIDWithMarginAndSpacing) {
    Ref<CCTMXTilesetInfo> ts = makeRef<CCTMXTilesetInfo>();
    ts->setFirstGid(1);
    ts->setTileSize(CGSizeMake(32, 32));
    ts->setSpacing(2);
    ts->setMargin(1);
    ts->setImageSize(CGSizeMake(256, 256));  // (256 - 2 + 2) / 34 = 7 tiles per row
    // Worked expectations with 7 tiles per row and a 34-pixel step. Gid 7 is index 6, so x = 1 + 6
    // x 34 = 205. Gid 8 wraps to the next row at y = 1 + 34 = 35. Gid 15 is index 14, which is row
    // 2, so y = 69. Flag bits do not change the rectangle.
    struct {
        uint32_t gid;
        double x, y;
    } cases[] = {{1, 1, 1}, {7, 1 + 6 * 34, 1}, {8, 1, 35}, {9, 35, 35}, {9 | kCCFlipedAll, 35, 35},
                 {9 | kCCTMXTileDiagonalFlag, 35, 35}, {15, 1, 69}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gid);
        EXPECT_EQ(ts->rectForGID(c.gid), CGRectMake(c.x, c.y, 32, 32));
    }
    // An image narrower than one tile counts as one tile per row.
    ts->setImageSize(CGSizeMake(10, 256));
    // With one tile per row, gid 3 is index 2 and sits in row 2: y = 1 + 2 x 34 = 69.
    EXPECT_EQ(ts->rectForGID(3), CGRectMake(1, 69, 32, 32));
    ts->setTileSize(CGSizeZero);
    ts->setSpacing(0);
    // With zero tile size and zero spacing every step adds nothing, so any gid lands on the margin
    // at (1, 1).
    EXPECT_EQ(ts->rectForGID(3).origin, CGPointMake(1, 1));
}

// --- layers without a texture: placement and vertex z ---

struct LayerFixture {
    // Holds the map and layer infos that a texture-less CCTMXLayer is built from; make() reuses
    // them, so each case takes a fresh fixture.
    Ref<CCTMXMapInfo> map = makeRef<CCTMXMapInfo>();
    Ref<CCTMXLayerInfo> info = makeRef<CCTMXLayerInfo>();

    Ref<CCTMXLayer> make(int32_t orientation, CGSize size, CGSize tile, CGPoint offset = CGPointZero) {
        map->setOrientation(orientation);
        map->setTileSize(tile);
        info->setLayerSize(size);
        info->setOffset(offset);
        // A zeroed gid array of width x height x 4 bytes: every cell is empty, which is why no
        // tileset is needed.
        info->setTiles(static_cast<uint32_t*>(std::calloc(size_t(size.width * size.height), 4)));
        // The tileset pointer is null, so this path covers placement and sizing only, never
        // texture rectangles.
        return CCTMXLayer::layerWithTilesetInfo(nullptr, info, map);
    }
};

// Layers need the GL context for their shader.
class TMXLayerPlacementTest : public TextureGLTest {};

TEST_F(TMXLayerPlacementTest, PositionsOffsetsAndSizesPerOrientation) {
    // The expected values follow from the tile sizes. For orthogonal maps, y = (8 - 1 - row) x 32.
    // For isometric maps, x = 32 x (w + x - y - 1) and y = 16 x (2h - x - y - 2), so cell (2,1)
    // gives 128 and 48, and offset (1,2) gives (32 x -1, 16 x -3). For hexagonal maps, odd columns
    // move 3/4 of a tile across and half a tile down: (24, 96 - 16).
    struct Case {
        const char* what;
        int32_t orientation;
        CGSize size, tile;
        CGPoint offset, cell, position, layerPosition;
    } cases[] = {
        {"ortho origin", CCTMXOrientationOrtho, {10, 8}, {32, 32}, {0, 0}, {0, 0}, {0, 224}, {0, 0}},
        {"ortho last row", CCTMXOrientationOrtho, {10, 8}, {32, 32}, {2, 1}, {3, 7}, {96, 0}, {64, -32}},
        {"iso origin", CCTMXOrientationIso, {4, 4}, {64, 32}, {0, 0}, {0, 0}, {96, 96}, {0, 0}},
        {"iso (2,1)", CCTMXOrientationIso, {4, 4}, {64, 32}, {1, 2}, {2, 1}, {128, 48}, {-32, -48}},
        {"hex even column", CCTMXOrientationHex, {4, 4}, {32, 32}, {0, 0}, {0, 0}, {0, 96}, {0, 0}},
        {"hex odd column", CCTMXOrientationHex, {4, 4}, {32, 32}, {0, 0}, {1, 0}, {24, 80}, {0, 0}},
        {"unknown orientation", 7, {4, 4}, {32, 32}, {0, 0}, {1, 1}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerFixture f;
        Ref<CCTMXLayer> layer = f.make(c.orientation, c.size, c.tile, c.offset);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->positionAt(c.cell), c.position);
        EXPECT_EQ(layer->position(), c.layerPosition);
        EXPECT_EQ(layer->contentSize(), CGSizeMake(c.size.width * c.tile.width, c.size.height * c.tile.height));
        // After construction the layer owns the gid array, and the info no longer does.
        EXPECT_FALSE(f.info->ownTiles()) << "the layer took the gid array over";
        // No cc_vertexz property was set, so every cell's vertex z is 0.
        EXPECT_EQ(layer->vertexZForPos(c.cell), 0);
    }

    // Points are pixels divided by the content scale factor.
    ccSharedScaleFactor = 2.0f;
    LayerFixture f;
    Ref<CCTMXLayer> layer = f.make(CCTMXOrientationOrtho, {10, 8}, {32, 32}, {1, 0});
    ccSharedScaleFactor = 1.0f;
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->contentSize(), CGSizeMake(160, 128));
    EXPECT_EQ(layer->position(), CGPointMake(16, 0));

    // A hexagonal layer offset is not supported: refused when read from a map,
    // an assertion when asked directly.
    LogCapture log;
    LayerFixture hex;
    // A non-zero offset on a hexagonal layer makes construction fail with a null result and a log
    // line.
    EXPECT_FALSE(hex.make(CCTMXOrientationHex, {2, 2}, {32, 32}, {1, 0}));
    EXPECT_TRUE(log.contains("offset for hexagonal map not implemented yet"));
    Ref<CCTMXLayer> hexLayer = LayerFixture().make(CCTMXOrientationHex, {2, 2}, {32, 32});
    // Calling the offset calculation directly on a hexagonal layer raises an assertion instead of
    // logging.
    EXPECT_THROW(hexLayer->calculateLayerOffset(CGPointMake(0, 1)), AssertionError);
}

// --- maps with textures ---

class TMXMapTest : public TextureGLTest {
protected:
    // The base SetUp creates the GL context and view. The director needs that view before it sets
    // its 2D projection, and every map in these tests loads tiles.png from the temporary folder,
    // so it is written here first.
    void SetUp() override {
        TextureGLTest::SetUp();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
        ASSERT_TRUE(writeTileset(dir.file("tiles.png"), 32));
    }
    void TearDown() override {
        // Some tests change the global scale factor, and it must be back at 1 before the context
        // is torn down.
        ccSharedScaleFactor = 1.0f;
        TextureGLTest::TearDown();
    }

    // Four tiles of tile x tile pixels, two to a row: red, green / blue, white.
    static bool writeTileset(const std::string& path, uint32_t tile) {
        const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        std::vector<uint8_t> px;
        for (uint32_t y = 0; y < 2 * tile; ++y)
            for (uint32_t x = 0; x < 2 * tile; ++x) {
                // The row and column of the 2 x 2 tile grid select the colour: index (y / tile) x
                // 2 + x / tile, so the top-left tile is red and the bottom-right is white.
                const uint8_t* c = colours[(y / tile) * 2 + x / tile];
                px.insert(px.end(), {c[0], c[1], c[2], 255});
            }
        // A square RGBA image of 2 x tile pixels on each side; with 32-pixel tiles it is 64 x 64.
        return writeTestPNG(path, 2 * tile, 2 * tile, PNG_FORMAT_RGBA, px);
    }

    Ref<CCTMXTiledMap> map(const std::string& body, const std::string& orientation = "orthogonal", int w = 4,
                           int h = 2, int tile = 32) {
        // Passing the temporary folder as the base lets tileset image names resolve to files
        // written there.
        return CCTMXTiledMap::tiledMapWithXML(mapDocument(orientation, w, h, tile, tile, body), dir.path());
    }

    // The layer's bookkeeping against its cells: one quad per non-empty cell in
    // ascending tile index, each showing its cell's tile at its cell's place,
    // and every tile sprite at the atlas index of its tag.
    static void expectConsistent(CCTMXLayer* layer) {
        // 64-bit sizes keep w x h and the cell indexes from overflowing on large layers.
        const uint64_t w = uint64_t(layer->layerSize().width), h = uint64_t(layer->layerSize().height);
        std::vector<uint64_t> used;
        for (uint64_t i = 0; i < w * h; ++i)
            if (layer->tiles()[i]) used.push_back(i);
        const ccCArray* index = layer->atlasIndexArray();
        // The atlas index array must list the indexes of the non-empty cells in ascending order,
        // one entry per quad.
        ASSERT_EQ(std::vector<uint64_t>(index->items, index->items + index->count), used);
        ASSERT_EQ(layer->textureAtlas()->totalQuads(), used.size());
        const ccV3F_C4B_T2F_Quad* quads = layer->textureAtlas()->quads();
        CCTexture2D* tex = layer->texture();
        for (size_t q = 0; q < used.size(); ++q) {
            SCOPED_TRACE(q);
            const CGPoint cell = CGPointMake(double(used[q] % w), double(used[q] / w));
            const uint32_t gid = layer->tiles()[used[q]];
            if (gid & kCCFlipedAll) continue;  // flipped quads swap their coordinates
            const CGRect r = layer->tileset()->rectForGID(gid);
            // u comes from the bottom-left corner and v from the top-left corner, both divided by
            // the texture's pixel size. In the 64-wide tileset, gid 2 starts at x 32, so u is 0.5.
            EXPECT_FLOAT_EQ(quads[q].bl.texCoords.u, float(r.origin.x / double(tex->pixelsWide())));
            EXPECT_FLOAT_EQ(quads[q].tl.texCoords.v, float(r.origin.y / double(tex->pixelsHigh())));
            const CGPoint p = layer->positionAt(cell);
            EXPECT_EQ(quads[q].bl.vertices.x, float(p.x));
            EXPECT_EQ(quads[q].bl.vertices.y, float(p.y));
        }
        if (CCArray* children = layer->children())
            for (Object* o : *children) {
                auto* sprite = static_cast<CCSprite*>(o);
                ASSERT_LT(sprite->atlasIndex(), index->count);
                // A tile sprite's tag is its cell index, and its atlas index must point back to
                // that same cell.
                EXPECT_EQ(index->items[sprite->atlasIndex()], uint64_t(sprite->tag()));
            }
    }

    // A fresh temporary folder per test, removed when the fixture is destroyed.
    TempDir dir;
};

// Content size takes the widest layer, "wide" at 6 x 32 = 192, and the map height 2 x 32 = 64.
TEST_F(TMXMapTest, BuildsVisibleLayersWithTagsSizesAndProperties) {
    const std::string body =
        "<properties><property name=\"level\" value=\"3\"/></properties>" + tilesetElement(1, 32) +
        "<tileset name=\"unused\" firstgid=\"50\" tilewidth=\"32\" tileheight=\"32\">"
        "<tile id=\"0\"><properties><property name=\"lava\" value=\"1\"/></properties></tile></tileset>" +
        layerElement("ground", 4, 2, {1, 0, 2, 0, 0, 3, 0, 4}, " opacity=\"0.5\"") +
        layerElement("hidden", 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, " visible=\"0\"") +
        layerElement("empty", 4, 2, {0, 0, 0, 0, 0, 0, 0, 0}) + layerElement("wide", 6, 1, {0, 0, 0, 0, 0, 4}) +
        "<objectgroup name=\"spawns\"><object name=\"p1\" x=\"1\" y=\"2\"/></objectgroup>";
    Ref<CCTMXTiledMap> m = map(body);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mapSize(), CGSizeMake(4, 2));
    EXPECT_EQ(m->tileSize(), CGSizeMake(32, 32));
    EXPECT_EQ(m->mapOrientation(), CCTMXOrientationOrtho);
    EXPECT_EQ(m->contentSize(), CGSizeMake(192, 64));
    // Four layers are declared but the invisible one is skipped, so tags and z orders run 0, 1, 2
    // over the remaining three.
    ASSERT_EQ(m->children()->count(), 3u);
    EXPECT_FALSE(m->layerNamed("hidden")) << "invisible layers are not created";
    // A layer whose gids are all zero matches no tileset, so it gets neither a tileset nor a
    // texture. Quads count only non-empty cells.
    struct {
        const char* name;
        int64_t tag;
        uint64_t quads;
        bool tileset;
    } layers[] = {{"ground", 0, 4, true}, {"empty", 1, 0, false}, {"wide", 2, 1, true}};
    for (const auto& l : layers) {
        SCOPED_TRACE(l.name);
        CCTMXLayer* layer = m->layerNamed(l.name);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->tag(), l.tag);
        EXPECT_EQ(layer->zOrder(), l.tag);
        EXPECT_EQ(layer->textureAtlas()->totalQuads(), l.quads);
        EXPECT_EQ(layer->tileset() != nullptr, l.tileset);
        EXPECT_EQ(layer->texture() != nullptr, l.tileset);
    }
    CCTMXLayer* ground = m->layerNamed("ground");
    // The image size comes from the loaded 64 x 64 texture.
    EXPECT_EQ(ground->tileset()->imageSize(), CGSizeMake(64, 64));
    EXPECT_EQ(ground->tileset()->firstGid(), 1u) << "the unused later tileset is not chosen";
    // 0.5 x 255 truncated, as in the reader test.
    EXPECT_EQ(ground->opacity(), 127);
    // The gid bounds are filled when the layer is built: the ground layer's non-zero gids run from
    // 1 to 4.
    EXPECT_EQ(ground->minGID(), 1u);
    EXPECT_EQ(ground->maxGID(), 4u);
    expectConsistent(ground);

    ASSERT_TRUE(m->propertyNamed("level"));
    EXPECT_EQ(m->propertyNamed("level")->asString(), "3");
    EXPECT_FALSE(m->propertyNamed("nothing"));
    // Gid 50 is tile id 0 of the second tileset, which no layer uses; its properties are still
    // reachable through the map.
    ASSERT_TRUE(m->propertiesForGID(50));
    EXPECT_EQ(m->propertiesForGID(50)->at("lava").asString(), "1");
    EXPECT_FALSE(m->propertiesForGID(1));
    ASSERT_TRUE(m->objectGroupNamed("spawns"));
    EXPECT_TRUE(m->objectGroupNamed("spawns")->objectNamed("p1"));
    EXPECT_FALSE(m->objectGroupNamed("none"));
    // A tile layer accepts only its own tile sprites as children.
    EXPECT_THROW(ground->addChild(CCSprite::node()), AssertionError);
}

TEST_F(TMXMapTest, SettingAndRemovingTilesKeepsTheAtlasInStep) {
    // Row 0: 1 . 2 .   Row 1: . 3 . 4
    Ref<CCTMXTiledMap> m = map(tilesetElement(1, 32) + layerElement("l", 4, 2, {1, 0, 2, 0, 0, 3, 0, 4}));
    ASSERT_TRUE(m);
    CCTMXLayer* layer = m->layerNamed("l");
    expectConsistent(layer);

    // Cell (2,0) has index 2 and is the second non-empty cell, so its sprite has tag 2 and atlas
    // index 1.
    CCSprite* later = layer->tileAt(CGPointMake(2, 0));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->tag(), 2);
    EXPECT_EQ(later->atlasIndex(), 1u);
    EXPECT_EQ(layer->tileAt(CGPointMake(2, 0)), later) << "the sprite is made once";
    EXPECT_FALSE(layer->tileAt(CGPointMake(1, 0)));
    // In a two-row layer, row 0 is the upper row: x = 2 x 32 = 64 and y = (2 - 1 - 0) x 32 = 32.
    EXPECT_EQ(later->position(), CGPointMake(64, 32));

    // Between two tiles: the new quad goes between theirs, the sprite moves up.
    layer->setTileGID(4, CGPointMake(1, 0));
    EXPECT_EQ(later->atlasIndex(), 2u);
    expectConsistent(layer);
    // The later expectConsistent confirms the atlas stays in step after the visit.
    m->visit();  // the sprite rewrites its quad at its new index
    expectConsistent(layer);

    // A new gid in a cell without a sprite rewrites that quad in place.
    layer->setTileGID(2, CGPointMake(1, 1));
    EXPECT_EQ(layer->tileGIDAt(CGPointMake(1, 1)), 2u);
    expectConsistent(layer);

    // No change: the same gid, and gid 0 on an empty cell.
    const uint64_t quads = layer->textureAtlas()->totalQuads();
    layer->setTileGID(1, CGPointMake(0, 0));
    layer->setTileGID(0, CGPointMake(3, 0));
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), quads);

    // Removing without a sprite, then through the sprite's cell, then the sprite itself.
    layer->removeTileAt(CGPointMake(0, 0));
    expectConsistent(layer);
    EXPECT_EQ(later->atlasIndex(), 1u);
    // Setting gid 0 on a cell that has a sprite removes both the quad and the sprite.
    layer->setTileGID(0, CGPointMake(2, 0));
    EXPECT_EQ(layer->tileGIDAt(CGPointMake(2, 0)), 0u);
    EXPECT_EQ(layer->children()->count(), 0u) << "the tile's sprite left the layer";
    expectConsistent(layer);
    CCSprite* last = layer->tileAt(CGPointMake(3, 1));
    ASSERT_TRUE(last);
    // Removing a tile sprite as a child also clears its cell's gid.
    layer->removeChild(last, true);
    EXPECT_EQ(layer->tileGIDAt(CGPointMake(3, 1)), 0u);
    expectConsistent(layer);
    // A sprite that is not one of the layer's children is refused with an assertion.
    EXPECT_THROW(layer->removeChild(CCSprite::node(), true), AssertionError);

    // Misuse.
    struct {
        const char* what;
        std::function<void()> call;
    } bad[] = {
        {"x past the width", [&] { layer->tileGIDAt(CGPointMake(4, 0)); }},
        {"negative y", [&] { layer->setTileGID(1, CGPointMake(0, -1)); }},
        {"y at the height", [&] { layer->tileAt(CGPointMake(0.5, 2)); }},
        {"remove outside", [&] { layer->removeTileAt(CGPointMake(9, 9)); }},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            b.call();
            ADD_FAILURE() << "no assertion";
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.message(), "TMXLayer: invalid position");
        }
    }
    // After the gid array is released, any tile query asserts instead of reading freed memory.
    layer->releaseMap();
    try {
        layer->tileGIDAt(CGPointMake(0, 0));
        ADD_FAILURE() << "no assertion";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.message(), "TMXLayer: the tiles map has been released");
    }
}

// The tileset starts at gid 3 and holds four tiles, so the valid gids are 3 to 6.
TEST_F(TMXMapTest, FlagsFlipAndRotateTileSprites) {
    Ref<CCTMXTiledMap> m =
        map(tilesetElement(3, 32) +
            layerElement("l", 2, 1, {3 | kCCTMXTileDiagonalFlag | kCCTMXTileHorizontalFlag, 4 | kCCTMXTileVerticalFlag}));
    ASSERT_TRUE(m);
    CCTMXLayer* layer = m->layerNamed("l");
    ccTMXTileFlags flags = 0;
    // The flag bits are returned separately, and the gid comes back without them.
    EXPECT_EQ(layer->tileGIDAt(CGPointMake(0, 0), &flags), 3u);
    EXPECT_EQ(flags, kCCTMXTileDiagonalFlag | kCCTMXTileHorizontalFlag);
    // Gid 2 is below the tileset's first gid of 3.
    EXPECT_THROW(layer->setTileGID(2, CGPointMake(0, 0)), AssertionError) << "below the first gid";

    CCSprite* sprite = layer->tileAt(CGPointMake(1, 0));
    ASSERT_TRUE(sprite);
    // Cases that include the diagonal flag turn into a 90 or 270 degree rotation about the tile's
    // centre, with anchor 0.5. Cases without it only flip, and keep the anchor at the corner.
    struct {
        ccTMXTileFlags flags;
        float rotation;
        bool flipX, flipY;
        CGPoint anchor;
    } cases[] = {
        {kCCTMXTileDiagonalFlag | kCCTMXTileHorizontalFlag, 90, false, false, {0.5, 0.5}},
        {kCCTMXTileDiagonalFlag | kCCTMXTileVerticalFlag, 270, false, false, {0.5, 0.5}},
        {kCCFlipedAll, 90, true, false, {0.5, 0.5}},
        {kCCTMXTileDiagonalFlag, 270, true, false, {0.5, 0.5}},
        {kCCTMXTileHorizontalFlag, 0, true, false, {0, 0}},
        {kCCTMXTileVerticalFlag | kCCTMXTileHorizontalFlag, 0, true, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Cell (1,0) already has a sprite, so new flags reshape that sprite rather than only its
        // quad.
        layer->setTileGID(5, CGPointMake(1, 0), c.flags);
        EXPECT_EQ(sprite->rotation(), c.rotation);
        EXPECT_EQ(sprite->flipX(), c.flipX);
        EXPECT_EQ(sprite->flipY(), c.flipY);
        EXPECT_EQ(sprite->anchorPoint(), c.anchor);
        if (c.anchor.x == 0.5) {
            // The centre of cell (1,0) in a one-row layer: 32 + 16 across, 0 + 16 up.
            EXPECT_EQ(sprite->position(), CGPointMake(48, 16));
        }
        ccTMXTileFlags stored = 0;
        EXPECT_EQ(layer->tileGIDAt(CGPointMake(1, 0), &stored), 5u);
        EXPECT_EQ(stored, c.flags);
    }
    // A new gid without flags changes only the rectangle; the shape stays.
    layer->setTileGID(6, CGPointMake(1, 0));
    EXPECT_TRUE(sprite->flipX());
    EXPECT_TRUE(sprite->flipY());
    EXPECT_EQ(sprite->textureRect(), CGRectMake(32, 32, 32, 32));
    // The stored gid now carries no flag bits, even though the sprite keeps its earlier flips.
    EXPECT_EQ(layer->tiles()[1], 6u);
}

TEST_F(TMXMapTest, LayerVertexZProperties) {
    // With "automatic" on an orthogonal map, z = -(height - y): in 10 rows, y 9 gives -1 and y 0
    // gives -10. On an isometric map, z = -(w + h - x - y) = -(4 + 10 - 1 - 2) = -11.
    struct {
        const char* what;
        std::string orientation, value;
        CGPoint cell;
        int64_t z;
    } cases[] = {
        {"automatic bottom row", "orthogonal", "automatic", {0, 9}, -1},
        {"automatic top row", "orthogonal", "automatic", {3, 0}, -10},
        {"automatic iso", "isometric", "automatic", {1, 2}, -11},
        {"fixed", "orthogonal", "-5", {2, 4}, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 40 cells for the 4 x 10 layer; only the first holds a tile, so there is exactly one
        // quad.
        std::vector<uint32_t> gids(40, 0);
        gids[0] = 1;
        const std::string layer = "<layer name=\"l\" width=\"4\" height=\"10\"><properties>"
                                  "<property name=\"cc_vertexz\" value=\"" + c.value + "\"/>"
                                  "<property name=\"cc_alpha_func\" value=\"0.5\"/></properties>" +
                                  dataElement(gids) + "</layer>";
        Ref<CCTMXTiledMap> m = map(tilesetElement(1, 32) + layer, c.orientation, 4, 10);
        ASSERT_TRUE(m);
        CCTMXLayer* l = m->layerNamed("l");
        EXPECT_EQ(l->vertexZForPos(c.cell), c.z);
        // The single quad's z must equal the vertex z computed for its cell (0,0).
        EXPECT_EQ(l->textureAtlas()->quads()[0].bl.vertices.z, float(l->vertexZForPos(CGPointZero)));
        if (c.value == "automatic") {
            // An automatic vertex z goes together with the alpha-test shader, which uses the
            // cc_alpha_func value.
            EXPECT_EQ(l->shaderProgram(),
                      CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
        }
    }
    LogCapture log;
    const std::string hex = "<layer name=\"l\" width=\"1\" height=\"1\"><properties><property name=\"cc_vertexz\" "
                            "value=\"automatic\"/></properties>" + dataElement({1}) + "</layer>";
    // Automatic vertex z on a hexagonal map refuses the whole map.
    EXPECT_FALSE(map(tilesetElement(1, 32) + hex, "hexagonal", 1, 1));
    EXPECT_TRUE(log.contains("TMX Hexa zOrder not supported"));
}

TEST_F(TMXMapTest, DamagedMapsGiveNullWithALog) {
    // A map that loads from the same folder shows that the failures below come from their
    // documents and not from the setup.
    writeText(dir.file("good.tmx"), mapDocument("orthogonal", 1, 1, 32, 32, tilesetElement(1, 32) + layerElement("l", 1, 1, {1})));
    ASSERT_TRUE(CCTMXTiledMap::tiledMapWithTMXFile(dir.file("good.tmx")));
    // An empty file name raises an assertion rather than returning null.
    EXPECT_THROW(CCTMXTiledMap::tiledMapWithTMXFile(""), AssertionError);

    // Every case is built as a 2 x 1 map, so the short-data case needs 8 bytes and holds 4.
    struct Case {
        const char* what;
        std::string body;
        const char* log;
    } cases[] = {
        {"no tileset", layerElement("l", 1, 1, {0}), "TMXTiledMap: Map not found. Please check the filename."},
        {"missing image file", tilesetElement(1, 32, "nothere.png") + layerElement("l", 1, 1, {1}),
         "TMX: cannot load the tileset image"},
        {"tileset without image",
         "<tileset name=\"bare\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"/>" + layerElement("l", 1, 1, {1}),
         "TMX: tileset 'bare' has no image"},
        {"two tilesets in one layer", tilesetElement(1, 32) + tilesetElement(3, 32) + layerElement("l", 2, 1, {1, 3}),
         "TMX: Only 1 tilset per layer is supported"},
        {"gids below every tileset", tilesetElement(5, 32) + layerElement("l", 1, 1, {2}),
         "TMX: no tileset holds the tiles of layer 'l'"},
        {"undecodable data",
         tilesetElement(1, 32) + "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\">AAAAB=</data></layer>",
         "TMX: layer 'l' has no tile data"},
        {"short data", tilesetElement(1, 32) + layerElement("l", 2, 1, {1}), "holds 4 bytes of tile data, 8 expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(map(c.body, "orthogonal", 2, 1));
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines().back());
    }
    LogCapture log;
    // A file that does not exist logs the same "Map not found" message as a map without a tileset.
    EXPECT_FALSE(CCTMXTiledMap::tiledMapWithTMXFile(dir.file("absent.tmx")));
    EXPECT_TRUE(log.contains("TMXTiledMap: Map not found. Please check the filename."));
}

TEST_F(TMXMapTest, SmallOrthogonalMapDraws) {
    // An 8-pixel tileset, 16 x 16 pixels, with the same colour layout as tiles.png.
    ASSERT_TRUE(writeTileset(dir.file("small.png"), 8));
    // Top row: red, green, nothing; bottom row: blue, white, green.
    Ref<CCTMXTiledMap> m = map(tilesetElement(1, 8, "small.png") + layerElement("l", 3, 2, {1, 2, 0, 3, 4, 2}),
                               "orthogonal", 3, 2, 8);
    ASSERT_TRUE(m);
    // Moving the map off the origin checks that the node position carries into the drawn pixels.
    m->setPosition(CGPointMake(4, 4));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned drawsBefore = ccDrawCallCount;
    m->visit();
    // ccDrawCallCount counts draws, so the whole layer must be batched into a single one.
    EXPECT_EQ(ccDrawCallCount, drawsBefore + 1) << "one draw for the whole layer";
    struct {
        int x, y;
        ccColor3B colour;
    } probes[] = {{0, 1, {255, 0, 0}}, {1, 1, {0, 255, 0}}, {2, 1, {0, 0, 0}},
                  {0, 0, {0, 0, 255}}, {1, 0, {255, 255, 255}}, {2, 0, {0, 255, 0}}};
    for (const auto& p : probes) {
        uint8_t px[4] = {};
        // Reads the centre of each cell: the map offset 4, plus cell x 8, plus half a tile. GL
        // rows count upward, so probe row 1 is the map's top row.
        glReadPixels(4 + p.x * 8 + 4, 4 + p.y * 8 + 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // A tolerance of 4 allows for small differences in filtering and blending between GL
        // drivers.
        EXPECT_NEAR(px[0], p.colour.r, 4) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.colour.g, 4) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.colour.b, 4) << p.x << "," << p.y;
    }
}

}  // namespace
