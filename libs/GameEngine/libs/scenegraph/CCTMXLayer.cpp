/*
 * Builds one tile layer of a TMX map as a sprite batch node and keeps its quads in step with the
 * cell data. initWithTilesetInfo takes the layer's gid array and sizes from the parsed info, and
 * setupTiles must follow it: it checks the whole layer, then appends one quad per non-empty cell
 * in row order through a single reused sprite. _atlasIndexArray holds the tile index of each quad
 * in ascending order, so a binary search turns a tile index into its quad index. setTileGID,
 * removeTileAt and removeChild each update the gid array, that index array, the atlas quads and
 * the atlas indexes of child sprites together. After releaseMap both arrays are gone, and every
 * tile call fails its assertions.
 */
#include "CCTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "Support/CCArray.h"
#include "Support/ccCArray.h"

namespace {

// Truncates toward zero and clamps, so no conversion is undefined: NaN and infinities give 0, and
// -2.7 gives -2.
int64_t truncToInt64(double v) {
    if (!std::isfinite(v)) return 0;
    // Doubles at or beyond 2^63 in magnitude do not fit in int64_t, so they are clamped to the
    // limits.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

}  // namespace

Ref<CCTMXLayer> CCTMXLayer::layerWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                                 CCTMXMapInfo* mapInfo) {
    Ref<CCTMXLayer> layer = makeRef<CCTMXLayer>();
    // Null also comes back for a tileset without an image, a hexagonal layer with an offset, or a
    // batch node that cannot be initialised.
    return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo) ? layer : nullptr;
}

CCTMXLayer::CCTMXLayer() = default;

CCTMXLayer::~CCTMXLayer() {
    std::free(_tiles);
    ccCArrayDestroy(_atlasIndexArray);
}

// tilesetInfo may be null for a layer whose gids match no tileset; the batch node then starts
// without a texture.
bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                     CCTMXMapInfo* mapInfo) {
    VM_ASSERT(layerInfo && mapInfo, "Argument must be non-nil");
    Ref<CCTexture2D> texture;
    if (tilesetInfo) {
        if (tilesetInfo->sourceImage().empty()) {
            VMLog("TMX: tileset '%s' has no image", tilesetInfo->name().c_str());
            return false;
        }
        texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->sourceImage());
        if (!texture) {
            VMLog("TMX: cannot load the tileset image %s", tilesetInfo->sourceImage().c_str());
            return false;
        }
    }
    if (mapInfo->orientation() == CCTMXOrientationHex &&
        (layerInfo->offset().x != 0 || layerInfo->offset().y != 0)) {
        VMLog("offset for hexagonal map not implemented yet");
        return false;
    }

    const uint64_t cells = layerInfo->cellCount();
    // Room for 35 % of the cells; the atlas grows from there, up to its limit.
    const uint64_t capacity = std::min<uint64_t>(uint64_t(float(cells) * 0.35f + 1), kCCTextureAtlasMaxQuads);
    if (!CCSpriteBatchNode::initWithTexture(texture, capacity)) return false;

    _layerName = layerInfo->name();
    _layerSize = layerInfo->layerSize();
    // The layer takes the gid array over; the info forgets it so that no
    // second owner can free or read it.
    _tiles = layerInfo->tiles();
    layerInfo->setOwnTiles(false);
    layerInfo->setTiles(nullptr);
    _minGID = layerInfo->minGID();
    _maxGID = layerInfo->maxGID();
    _opacity = layerInfo->opacity();
    _properties = layerInfo->properties();
    _tileset = tilesetInfo;
    _mapTileSize = mapInfo->tileSize();
    _layerOrientation = uint32_t(mapInfo->orientation());

    // Reads _mapTileSize and _layerOrientation, so it has to come after they are set above.
    setPosition(CC_POINT_PIXELS_TO_POINTS(calculateLayerOffset(layerInfo->offset())));
    // No layer holds more quads than its atlas can.
    _atlasIndexArray = ccCArrayAllocate(size_t(std::min<uint64_t>(cells, kCCTextureAtlasMaxQuads)));
    // For example, 20 x 15 tiles of 32 x 32 pixels give 640 x 480 pixels before the conversion to
    // points.
    setContentSize(CC_SIZE_PIXELS_TO_POINTS(
        CGSizeMake(_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height)));
    // These are only defaults; parseInternalProperties in setupTiles may replace them from the
    // layer's properties.
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

bool CCTMXLayer::setupTiles() {
    CCTexture2D* tex = texture();
    if (_tileset && tex) {
        // Gives the tileset the texture's size in pixels, and turns off smoothing on the texture.
        _tileset->setImageSize(tex->contentSizeInPixels());
        tex->setAliasTexParameters();
    }
    parseInternalProperties();
    if (_useAutomaticVertexZ && _layerOrientation == uint32_t(CCTMXOrientationHex)) {
        VMLog("TMX Hexa zOrder not supported");
        return false;
    }

    // Negative sizes count as 0 columns or rows, so the loops below then do nothing.
    const uint64_t width = _layerSize.width > 0 ? uint64_t(_layerSize.width) : 0;
    const uint64_t height = _layerSize.height > 0 ? uint64_t(_layerSize.height) : 0;
    const uint64_t cells = width * height;
    // A layer with cells but no gid array is refused here, before the loops below read from it.
    if (cells > 0 && !_tiles) {
        VMLog("TMX: layer '%s' has no tile data", _layerName.c_str());
        return false;
    }

    // Check the whole layer before placing anything.
    uint64_t used = 0;
    // The bounds start from the values the info reported and widen with every gid found. Gids here
    // still carry their flag bits.
    uint32_t minGID = _minGID, maxGID = _maxGID;
    for (uint64_t i = 0; i < cells; ++i) {
        const uint32_t gid = _tiles[i];
        if (gid == 0) continue;
        ++used;
        minGID = std::min(minGID, gid);
        maxGID = std::max(maxGID, gid);
    }
    if (used > 0) {
        if (!_tileset) {
            VMLog("TMX: no tileset holds the tiles of layer '%s'", _layerName.c_str());
            return false;
        }
        // A gid below the tileset's first gid would need another tileset, and a layer draws from
        // only one.
        if (maxGID < _tileset->firstGid() || minGID < _tileset->firstGid()) {
            VMLog("TMX: Only 1 tilset per layer is supported");
            return false;
        }
        // Each non-empty cell takes one quad, so more tiles than the atlas can hold cannot all be
        // drawn.
        if (used > kCCTextureAtlasMaxQuads) {
            VMLog("TMX: layer '%s' has %llu tiles, more than the %llu one layer can draw", _layerName.c_str(),
                  static_cast<unsigned long long>(used), static_cast<unsigned long long>(kCCTextureAtlasMaxQuads));
            return false;
        }
    }

    // Row-major order makes the tile indexes strictly rising, which appendTileForGID relies on to
    // keep _atlasIndexArray ascending. In a 3-wide layer, cell (1, 2) has index 1 + 2 x 3 = 7.
    for (uint64_t y = 0; y < height; ++y) {
        for (uint64_t x = 0; x < width; ++x) {
            const uint32_t gid = _tiles[x + y * width];
            if (gid != 0) appendTileForGID(gid, CGPointMake(double(x), double(y)));
        }
    }
    // The widened bounds are stored only once the layer has been accepted.
    _minGID = minGID;
    _maxGID = maxGID;
    return true;
}

void CCTMXLayer::parseInternalProperties() {
    const Value* vertexz = propertyNamed("cc_vertexz");
    if (!vertexz) return;
    // With "automatic", depth comes from each tile's position and an alpha-test shader is used.
    // Any other value is read as one fixed vertex Z for every tile.
    if (vertexz->stringValue() == "automatic") {
        _useAutomaticVertexZ = true;
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        setShaderProgram(program);
        if (program) {
            const Value* alphaFunc = propertyNamed("cc_alpha_func");
            // Without "cc_alpha_func" the threshold is 0.
            const float alphaValue = alphaFunc ? alphaFunc->floatValue() : 0.0f;
            // A uniform is set on the program in use, so the program is bound first.
            program->use();
            program->setUniformLocationWithF1(program->uniformLocationForName(kCCUniformAlphaTestValue), alphaValue);
        }
    } else {
        _vertexZvalue = vertexz->intValue();
    }
}

void CCTMXLayer::releaseMap() {
    std::free(_tiles);
    // Nulling the pointers makes the destructor's std::free do nothing, and makes checkedTileIndex
    // report the release.
    _tiles = nullptr;
    ccCArrayDestroy(_atlasIndexArray);
    _atlasIndexArray = nullptr;
}

const Value* CCTMXLayer::propertyNamed(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    // Points into _properties; null when the name is absent.
    return it == _properties.end() ? nullptr : &it->second;
}

// --- tiles ---

uint64_t CCTMXLayer::checkedTileIndex(const CGPoint& pos, const char* function) {
    // The test is written as a negation so that NaN coordinates fail too. For example, (2.9, 1.5)
    // in a 3 x 2 layer passes and gives index 2 + 1 x 3 = 5.
    if (!(pos.x >= 0 && pos.x < _layerSize.width && pos.y >= 0 && pos.y < _layerSize.height))
        vmAssertionFailed(function, __FILE__, __LINE__, "TMXLayer: invalid position");
    if (!_tiles || !_atlasIndexArray)
        vmAssertionFailed(function, __FILE__, __LINE__, "TMXLayer: the tiles map has been released");
    // Each coordinate is truncated on its own, so a fractional one cannot
    // reach past the last cell.
    return uint64_t(pos.x) + uint64_t(pos.y) * uint64_t(_layerSize.width);
}

CGRect CCTMXLayer::rectInPointsForGID(uint32_t gid) const {
    // Without a tileset every gid maps to an empty rectangle.
    CGRect rect = _tileset ? _tileset->rectForGID(gid) : CGRectZero;
    return CC_RECT_PIXELS_TO_POINTS(rect);
}

CCSprite* CCTMXLayer::tileAt(const CGPoint& pos) {
    const uint64_t z = checkedTileIndex(pos, __func__);
    const uint32_t gid = _tiles[z] & kCCFlippedMask;
    if (gid == 0) return nullptr;
    // Tile sprites are tagged with their tile index, so a second call returns the sprite the first
    // one made.
    if (auto* existing = static_cast<CCSprite*>(getChildByTag(int64_t(z)))) return existing;

    const CGRect rect = rectInPointsForGID(gid);
    Ref<CCSprite> tile = makeRef<CCSprite>();
    tile->initWithTexture(texture(), rect);
    tile->setBatchNode(this);
    tile->setPosition(positionAt(pos));
    tile->setVertexZ(float(vertexZForPos(pos)));
    tile->setAnchorPoint(CGPointZero);
    tile->setOpacity(_opacity);
    // The sprite takes over the quad the tile already has, instead of getting a new one, and is
    // tagged with z so later lookups find it.
    addSpriteWithoutQuad(tile, atlasIndexForExistantZ(z), int64_t(z));
    return tile;
}

uint32_t CCTMXLayer::tileGIDAt(const CGPoint& pos) { return tileGIDAt(pos, nullptr); }

uint32_t CCTMXLayer::tileGIDAt(const CGPoint& pos, ccTMXTileFlags* flags) {
    const uint64_t z = checkedTileIndex(pos, __func__);
    const uint32_t tile = _tiles[z];
    // flags receives only the flag bits, and the return value is the gid without them.
    if (flags) *flags = tile & kCCFlipedAll;
    return tile & kCCFlippedMask;
}

void CCTMXLayer::setTileGID(uint32_t gid, const CGPoint& pos) { setTileGID(gid, pos, 0); }

void CCTMXLayer::setTileGID(uint32_t gid, const CGPoint& pos, ccTMXTileFlags flags) {
    const uint64_t z = checkedTileIndex(pos, __func__);
    // Only gid 0 or a gid from this layer's tileset may be set.
    VM_ASSERT(gid == 0 || (_tileset && gid >= _tileset->firstGid()), "TMXLayer: invalid gid");

    ccTMXTileFlags currentFlags = 0;
    const uint32_t currentGID = tileGIDAt(pos, &currentFlags);
    // Setting the same gid with the same flags changes nothing.
    if (currentGID == gid && currentFlags == flags) return;

    const uint32_t gidAndFlags = gid | flags;
    // Four cases: gid 0 clears the cell; an empty cell gets a new quad; a cell with a sprite has
    // that sprite reshaped; and any other cell has its quad rewritten in place.
    if (gid == 0) {
        removeTileAt(pos);
    } else if (currentGID == 0) {
        insertTileForGID(gidAndFlags, pos);
    } else if (auto* sprite = static_cast<CCSprite*>(getChildByTag(int64_t(z)))) {
        const CGRect rect = rectInPointsForGID(gid);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags) setupTileSprite(sprite, pos, gidAndFlags);
        _tiles[z] = gidAndFlags;
    } else {
        updateTileForGID(gidAndFlags, pos);
    }
}

void CCTMXLayer::removeTileAt(const CGPoint& pos) {
    const uint64_t z = checkedTileIndex(pos, __func__);
    // Flag bits alone do not make a tile, so such a cell counts as empty.
    if ((_tiles[z] & kCCFlippedMask) == 0) return;

    // The lookup searches _atlasIndexArray, so it must run before the entry is removed below.
    const uint64_t atlasIndex = atlasIndexForExistantZ(z);
    _tiles[z] = 0;
    ccCArrayRemoveAt(_atlasIndexArray, size_t(atlasIndex));

    if (auto* sprite = static_cast<CCSprite*>(getChildByTag(int64_t(z)))) {
        // The batch node drops the quad and renumbers the later sprites.
        CCSpriteBatchNode::removeChild(sprite, true);
    } else {
        // Without a sprite, the quad is dropped here, and every sprite after it moves down one
        // slot.
        _textureAtlas->removeQuadAtIndex(atlasIndex);
        shiftChildAtlasIndexes(atlasIndex, -1);
    }
}

void CCTMXLayer::shiftChildAtlasIndexes(uint64_t from, int64_t delta) {
    if (!_children) return;
    for (Object* o : *_children) {
        auto* child = static_cast<CCSprite*>(o);
        const uint64_t ai = child->atlasIndex();
        // For example, inserting a quad at index 3 turns sprites at 3 and 7 into 4 and 8, while a
        // sprite at 2 stays.
        if (ai >= from) child->setAtlasIndex(uint64_t(int64_t(ai) + delta));
    }
}

// --- children ---

void CCTMXLayer::addChild(CCNode*, int64_t, int64_t) {
    // Tiles reach the layer only as quads or through tileAt, so an added node would have no cell
    // behind it.
    VM_ASSERT(false, "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
}

void CCTMXLayer::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    VM_ASSERT(_children && _children->containsObject(child), "Tile does not belong to TMXLayer");
    auto* sprite = static_cast<CCSprite*>(child);
    const uint64_t atlasIndex = sprite->atlasIndex();
    // Once the map is released only the sprite is removed. Otherwise its quad index gives the tile
    // index, whose cell and index entry are cleared first.
    if (_tiles && _atlasIndexArray && atlasIndex < _atlasIndexArray->count) {
        const uint64_t z = _atlasIndexArray->items[atlasIndex];
        _tiles[z] = 0;
        ccCArrayRemoveAt(_atlasIndexArray, size_t(atlasIndex));
    }
    CCSpriteBatchNode::removeChild(child, cleanup);
}

// --- placing quads ---

CCSprite* CCTMXLayer::reusedTileWithRect(const CGRect& rect) {
    // One sprite writes every quad that is placed or rewritten, so filling a layer makes no sprite
    // per tile. The returned pointer is changed again by the next call.
    if (!_reusedTile) {
        _reusedTile = makeRef<CCSprite>();
        _reusedTile->initWithTexture(texture(), rect, false);
        _reusedTile->setBatchNode(this);
    } else {
        // Detached while the rectangle changes, so the old slot is not touched.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    return _reusedTile;
}

void CCTMXLayer::setupTileSprite(CCSprite* sprite, const CGPoint& pos, uint32_t gid) {
    sprite->setPosition(positionAt(pos));
    sprite->setVertexZ(float(vertexZForPos(pos)));
    sprite->setAnchorPoint(CGPointZero);
    sprite->setOpacity(_opacity);
    // Flips and rotation are reset first, because the sprite may carry settings from an earlier
    // tile.
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0.0f);

    if (gid & kCCTMXTileDiagonalFlag) {
        // Rotate about the centre: the anchor moves to the middle, and the
        // position with it (width and height swap under the rotation).
        sprite->setAnchorPoint(CGPointMake(0.5, 0.5));
        const CGPoint p = positionAt(pos);
        const CGSize size = sprite->contentSize();
        // For a sprite of 32 x 64 points the centre is p + (32, 16), since width and height swap
        // under the quarter turn.
        sprite->setPosition(CGPointMake(p.x + size.height / 2, p.y + size.width / 2));
        const uint32_t flag = gid & (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag);
        // With the diagonal bit set: horizontal gives 90 degrees, vertical gives 270, both give 90
        // with an x flip, and neither gives 270 with an x flip.
        if (flag == kCCTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flag == kCCTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flag == (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlipX(true);
        }
    } else {
        if (gid & kCCTMXTileHorizontalFlag) sprite->setFlipX(true);
        if (gid & kCCTMXTileVerticalFlag) sprite->setFlipY(true);
    }
}

CCSprite* CCTMXLayer::appendTileForGID(uint32_t gid, const CGPoint& pos) {
    const uint64_t z = uint64_t(pos.x) + uint64_t(pos.y) * uint64_t(_layerSize.width);
    CCSprite* tile = reusedTileWithRect(rectInPointsForGID(gid));
    setupTileSprite(tile, pos, gid);
    // The quad goes at the end, which is right only while z is above every stored index, as in
    // setupTiles' row order. The cell already holds the gid, so it is not written here.
    const uint64_t indexForZ = _atlasIndexArray->count;
    insertQuadFromSprite(tile, indexForZ);
    ccCArrayInsertValueAtIndex(_atlasIndexArray, z, size_t(indexForZ));
    return tile;
}

CCSprite* CCTMXLayer::insertTileForGID(uint32_t gid, const CGPoint& pos) {
    const uint64_t z = uint64_t(pos.x) + uint64_t(pos.y) * uint64_t(_layerSize.width);
    CCSprite* tile = reusedTileWithRect(rectInPointsForGID(gid));
    setupTileSprite(tile, pos, gid);
    // For an index array [2, 5, 9] and z = 7 this is 2, and the quad of tile 9 moves to 3.
    const uint64_t indexForZ = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, indexForZ);
    ccCArrayInsertValueAtIndex(_atlasIndexArray, z, size_t(indexForZ));
    // The tile sprites at and after the new quad moved up by one.
    shiftChildAtlasIndexes(indexForZ, +1);
    _tiles[z] = gid;
    return tile;
}

CCSprite* CCTMXLayer::updateTileForGID(uint32_t gid, const CGPoint& pos) {
    const uint64_t z = uint64_t(pos.x) + uint64_t(pos.y) * uint64_t(_layerSize.width);
    CCSprite* tile = reusedTileWithRect(rectInPointsForGID(gid));
    setupTileSprite(tile, pos, gid);
    // The existing quad is overwritten. The number of quads and the index array stay as they are.
    tile->setAtlasIndex(atlasIndexForExistantZ(z));
    tile->setDirty(true);
    tile->updateTransform();
    _tiles[z] = gid;
    return tile;
}

uint64_t CCTMXLayer::atlasIndexForExistantZ(uint64_t z) {
    VM_ASSERT(_atlasIndexArray, "TMXLayer: the tiles map has been released");
    const CCARRAY_ID* begin = _atlasIndexArray->items;
    const CCARRAY_ID* end = begin + _atlasIndexArray->count;
    // Binary search; this is correct only while the array is ascending. For [2, 5, 9] and z = 5
    // the result is 1.
    const CCARRAY_ID* found = std::lower_bound(begin, end, CCARRAY_ID(z));
    VM_ASSERT(found != end && *found == z, "TMX atlas index not found. Shall not happen");
    return uint64_t(found - begin);
}

uint64_t CCTMXLayer::atlasIndexForNewZ(uint64_t z) {
    VM_ASSERT(_atlasIndexArray, "TMXLayer: the tiles map has been released");
    const CCARRAY_ID* begin = _atlasIndexArray->items;
    const CCARRAY_ID* end = begin + _atlasIndexArray->count;
    return uint64_t(std::upper_bound(begin, end, CCARRAY_ID(z)) - begin);
}

// --- placement ---

CGPoint CCTMXLayer::positionAt(const CGPoint& pos) {
    CGPoint ret = CGPointZero;
    switch (_layerOrientation) {
        // An unknown orientation places every tile at the origin.
        case CCTMXOrientationOrtho: ret = positionForOrthoAt(pos); break;
        case CCTMXOrientationIso: ret = positionForIsoAt(pos); break;
        case CCTMXOrientationHex: ret = positionForHexAt(pos); break;
        default: break;
    }
    return CC_POINT_PIXELS_TO_POINTS(ret);
}

CGPoint CCTMXLayer::positionForOrthoAt(const CGPoint& pos) {
    // Rows count from the top while y grows upward, so with 10 rows of 32 pixels, (3, 0) lands at
    // (96, 288).
    return CGPointMake(pos.x * _mapTileSize.width, (_layerSize.height - pos.y - 1) * _mapTileSize.height);
}

CGPoint CCTMXLayer::positionForIsoAt(const CGPoint& pos) {
    // For 64 x 32 tiles in a 10 x 10 layer, (0, 0) gives (288, 288) and (9, 9) gives (288, 0).
    return CGPointMake(_mapTileSize.width / 2 * (_layerSize.width + pos.x - pos.y - 1),
                       _mapTileSize.height / 2 * ((_layerSize.height * 2 - pos.x - pos.y) - 2));
}

CGPoint CCTMXLayer::positionForHexAt(const CGPoint& pos) {
    // Odd columns sit half a tile lower. With 64 x 64 tiles and 10 rows, (1, 0) gives (48, 544).
    // Truncating first makes % work on a whole number, and -1 also counts as odd.
    const double diffY = (truncToInt64(pos.x) % 2 != 0) ? -_mapTileSize.height / 2 : 0.0;
    return CGPointMake(pos.x * _mapTileSize.width * 3 / 4,
                       (_layerSize.height - pos.y - 1) * _mapTileSize.height + diffY);
}

CGPoint CCTMXLayer::calculateLayerOffset(const CGPoint& offset) {
    switch (_layerOrientation) {
        case CCTMXOrientationOrtho:
            // y is negated, so a positive y offset moves the layer down.
            return CGPointMake(offset.x * _mapTileSize.width, -offset.y * _mapTileSize.height);
        case CCTMXOrientationIso:
            // For 64 x 32 tiles, an offset of (1, 0) gives (32, -16).
            return CGPointMake(_mapTileSize.width / 2 * (offset.x - offset.y),
                               _mapTileSize.height / 2 * (-offset.x - offset.y));
        case CCTMXOrientationHex:
            VM_ASSERT(offset.x == 0 && offset.y == 0, "offset for hexagonal map not implemented yet");
            return CGPointZero;
        default: return CGPointZero;
    }
}

int64_t CCTMXLayer::vertexZForPos(const CGPoint& pos) {
    if (!_useAutomaticVertexZ) return _vertexZvalue;
    switch (_layerOrientation) {
        case CCTMXOrientationIso: {
            const int64_t maxVal = truncToInt64(_layerSize.width + _layerSize.height);
            // Tiles nearer the bottom get a depth closer to 0: in a 10 x 10 layer, (0, 0) gives
            // -20 and (9, 9) gives -2.
            return -(maxVal - truncToInt64(pos.x + pos.y));
        }
        // Row 0 gets -height and the last row gets -1.
        case CCTMXOrientationOrtho: return -truncToInt64(_layerSize.height - pos.y);
        case CCTMXOrientationHex: VM_ASSERT(false, "TMX Hexa zOrder not supported"); return 0;
        default: VM_ASSERT(false, "TMX invalid value"); return 0;
    }
}
