/*
 * Turns a 24-bit TGA map into drawable quads. loadTGAfile reads the image, calculateItemsToRender
 * counts the cells whose first byte (red) is non-zero, and the atlas node is created with exactly
 * that many quads. updateAtlasValues then fills quad slots 0..count-1 and records each cell's
 * "x,y" key against its slot. setTile uses that lookup to rewrite one cell's bytes and its quad in
 * place, while tileAt reads the image bytes directly. After releaseMap both the image and the
 * lookup are gone, so setTile, tileAt and updateAtlasValues can no longer be used.
 */
#include "CCTileMapAtlas.h"

#include "Assert.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "Log.h"
#include "Support/CCFileUtils.h"

namespace {

// Pixel bytes of one map cell.
constexpr uint64_t kCellBytes = 3;

}  // namespace

Ref<CCTileMapAtlas> CCTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                             int32_t tileWidth, int32_t tileHeight) {
    Ref<CCTileMapAtlas> atlas = makeRef<CCTileMapAtlas>();
    // On a failed init the new atlas is dropped and null is returned; the cause has already been
    // logged inside initWithTileFile.
    return atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight) ? atlas : nullptr;
}

CCTileMapAtlas::CCTileMapAtlas() = default;

CCTileMapAtlas::~CCTileMapAtlas() { tgaImageFree(_tgaInfo); }

bool CCTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int32_t tileWidth,
                                      int32_t tileHeight) {
    if (!loadTGAfile(mapFile)) return false;
    calculateItemsToRender();
    if (uint64_t(_itemsToRender) > kCCTextureAtlasMaxQuads) {
        VMLog("TileMapAtlasLoadTGA: %s has %d tiles, more than the %llu one atlas can draw", mapFile.c_str(),
              _itemsToRender, static_cast<unsigned long long>(kCCTextureAtlasMaxQuads));
        return false;
    }
    if (tileWidth <= 0 || tileHeight <= 0) {
        VMLog("CCTileMapAtlas: invalid item size %d x %d", tileWidth, tileHeight);
        return false;
    }
    // The node's quad capacity is fixed here to the count of non-empty cells, so later edits can
    // change a quad but never add one.
    if (!CCAtlasNode::initWithTileFile(tile, uint64_t(tileWidth), uint64_t(tileHeight), uint64_t(_itemsToRender)) ||
        !texture()) {
        VMLog("CCTileMapAtlas: cannot load the tile sheet %s", tile.c_str());
        return false;
    }
    // Tile numbers are split by items per row; a sheet narrower than one
    // item has none.
    if (_itemsPerRow == 0) {
        VMLog("CCTileMapAtlas: the tile sheet %s is narrower than one item", tile.c_str());
        return false;
    }
    // The lookup must exist before updateAtlasValues runs, because that method records slot
    // indices only when it is present.
    _posToAtlasIndex = std::make_unique<std::unordered_map<std::string, uint64_t>>();
    _posToAtlasIndex->reserve(size_t(_itemsToRender));
    updateAtlasValues();
    // The size is cells times item size; for example, a 10 x 8 map of 32 x 32 items gives 320 x
    // 256.
    setContentSize(CGSizeMake(double(_tgaInfo->width) * double(_itemWidth),
                              double(_tgaInfo->height) * double(_itemHeight)));
    return true;
}

bool CCTileMapAtlas::loadTGAfile(const std::string& file) {
    VM_ASSERT(!file.empty(), "file must be non-nil");
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    // Frees any image from an earlier load before the pointer is overwritten.
    tgaImageFree(_tgaInfo);
    _tgaInfo = tgaImageLoadFile(path.c_str());
    // Cells are read as three bytes per pixel; other depths would be read wrongly or past the end.
    if (!_tgaInfo || _tgaInfo->status != kTGAStatusOK || _tgaInfo->pixelDepth != 24) {
        VMLog("TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file %s", file.c_str());
        tgaImageFree(_tgaInfo);
        _tgaInfo = nullptr;
        return false;
    }
    return true;
}

void CCTileMapAtlas::calculateItemsToRender() {
    VM_ASSERT(_tgaInfo, "tgaInfo must be non-nil");
    _itemsToRender = 0;
    // The count is taken in 64 bits so width * height cannot overflow int. Only byte 0 of each
    // 3-byte cell decides whether it is empty.
    const uint64_t cells = uint64_t(_tgaInfo->width) * uint64_t(_tgaInfo->height);
    const unsigned char* data = _tgaInfo->imageData;
    for (uint64_t i = 0; i < cells; ++i)
        if (data[i * kCellBytes] != 0) ++_itemsToRender;
}

void CCTileMapAtlas::updateAtlasValues() {
    VM_ASSERT(_tgaInfo, "_tgaInfo must be non-nil");
    uint64_t total = 0;
    // The walk goes over x on the outside and y on the inside, so slots are numbered column by
    // column. It stops once `total` reaches the capacity chosen at init.
    const int width = _tgaInfo->width;
    const int height = _tgaInfo->height;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (total >= uint64_t(_itemsToRender)) return;
            // The cell's byte offset is (x + y * width) * 3; for example, with width 10, cell
            // (2,3) starts at byte 96.
            const unsigned char* cell = _tgaInfo->imageData + (uint64_t(x) + uint64_t(y) * uint64_t(width)) * kCellBytes;
            if (cell[0] == 0) continue;
            updateAtlasValueAt(CGPointMake(x, y), ccColor3B{cell[0], cell[1], cell[2]}, total);
            if (_posToAtlasIndex) (*_posToAtlasIndex)[stringWithFormat("%d,%d", x, y)] = total;
            ++total;
        }
    }
}

void CCTileMapAtlas::updateAtlasValueAt(const CGPoint& pos, const ccColor3B& value, uint64_t index) {
    // Guards against division by zero, although init already rejects an _itemsPerRow of 0.
    const uint64_t perRow = _itemsPerRow ? _itemsPerRow : 1;
    // The tile number is split into a column and a row of the sheet. For example, with 8 items per
    // row, tile 11 gives column 3, row 1.
    const uint64_t column = value.r % perRow;
    const uint64_t row = value.r / perRow;

    const float scale = ccSharedScaleFactor;
    const float itemWidthInPixels = float(_itemWidth) * scale;
    const float itemHeightInPixels = float(_itemHeight) * scale;
    CCTexture2D* tex = _textureAtlas->texture();
    // Without a texture the size falls back to 1, so the divisions below stay finite.
    const float textureWide = tex ? float(tex->pixelsWide()) : 1.0f;
    const float textureHigh = tex ? float(tex->pixelsHigh()) : 1.0f;

    // Texture coordinates are item pixels divided by texture pixels. With 32-pixel items at scale
    // 1 on a 256-wide sheet, column 3 spans 0.375 to 0.5.
    const float left = float(column) * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = float(row) * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;

    // Vertices are in points: the cell position times the item size, with y0 as the quad's bottom
    // edge.
    const int x0 = int(_itemWidth * uint64_t(int(pos.x)));
    const int y0 = int(_itemHeight * uint64_t(int(pos.y)));
    const float w = float(_itemWidth);
    const float h = float(_itemHeight);

    ccV3F_C4B_T2F_Quad quad{};
    quad.tl.texCoords = ccTex2F{left, top};
    quad.bl.texCoords = ccTex2F{left, bottom};
    quad.tr.texCoords = ccTex2F{right, top};
    quad.br.texCoords = ccTex2F{right, bottom};
    quad.bl.vertices = ccVertex3F{float(x0), float(y0), 0};
    quad.br.vertices = ccVertex3F{float(x0) + w, float(y0), 0};
    quad.tl.vertices = ccVertex3F{float(x0), float(y0) + h, 0};
    quad.tr.vertices = ccVertex3F{float(x0) + w, float(y0) + h, 0};
    // All four corners take the node's displayed colour and opacity.
    const ccColor4B color{_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    _textureAtlas->updateQuad(&quad, index);
}

void CCTileMapAtlas::setTile(const ccColor3B& tile, const CGPoint& position) {
    VM_ASSERT(_tgaInfo, "_tgaInfo must not be nil");
    VM_ASSERT(_posToAtlasIndex, "_posToAtlasIndex must not be nil");
    VM_ASSERT(position.x >= 0 && position.x < _tgaInfo->width, "Invalid position.x");
    VM_ASSERT(position.y >= 0 && position.y < _tgaInfo->height, "Invalid position.y");
    VM_ASSERT(tile.r != 0, "R component must be non 0");

    // The position is truncated to a whole cell.
    const long x = long(position.x);
    const long y = long(position.y);
    unsigned char* cell = _tgaInfo->imageData + (uint64_t(x) + uint64_t(y) * uint64_t(_tgaInfo->width)) * kCellBytes;
    // An empty cell has no slot in the lookup, and the capacity is fixed, so it cannot gain a
    // quad.
    if (cell[0] == 0) return;  // an empty cell has no quad
    cell[0] = tile.r;
    cell[1] = tile.g;
    cell[2] = tile.b;
    auto it = _posToAtlasIndex->find(stringWithFormat("%ld,%ld", x, y));
    VM_ASSERT(it != _posToAtlasIndex->end(), "CCTileMapAtlas: no quad for cell %ld,%ld", x, y);
    updateAtlasValueAt(position, tile, it->second);
}

ccColor3B CCTileMapAtlas::tileAt(const CGPoint& position) const {
    VM_ASSERT(_tgaInfo, "_tgaInfo must not be nil");
    VM_ASSERT(position.x >= 0 && position.x < _tgaInfo->width, "Invalid position.x");
    VM_ASSERT(position.y >= 0 && position.y < _tgaInfo->height, "Invalid position.y");
    // Uses the same row-major, 3-byte layout as updateAtlasValues.
    const uint64_t index = uint64_t(position.x) + uint64_t(position.y) * uint64_t(_tgaInfo->width);
    const unsigned char* cell = _tgaInfo->imageData + index * kCellBytes;
    return ccColor3B{cell[0], cell[1], cell[2]};
}

void CCTileMapAtlas::releaseMap() {
    // The quads already in the atlas are left untouched.
    tgaImageFree(_tgaInfo);
    _tgaInfo = nullptr;
    _posToAtlasIndex.reset();
}
