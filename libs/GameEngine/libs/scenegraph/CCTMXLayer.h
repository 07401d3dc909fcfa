#pragma once
// One tile layer of a TMX map: a sprite batch node that draws every tile of
// the layer from one tileset texture in a single batch. Tiles exist only as
// quads of the batch's atlas; tileAt makes a real sprite for a tile on demand.
// Tile coordinates are whole-number points, x from 0 at the left and y from 0
// at the top row; a tile index is x + y x layer width.

#include <cstdint>
#include <string>

#include "CCSpriteBatchNode.h"
#include "CCTMXXMLParser.h"
#include "Value.h"

class CCSprite;
struct ccCArray;

class CCTMXLayer : public CCSpriteBatchNode {
public:
    // Null when the tileset image cannot be loaded (logged).
    static Ref<CCTMXLayer> layerWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                                CCTMXMapInfo* mapInfo);

    CCTMXLayer();
    ~CCTMXLayer() override;

    bool initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    // Places every tile; false (logged) when the layer's data cannot be shown.
    bool setupTiles();
    // Frees the gid and atlas index arrays; the quads keep being drawn.
    void releaseMap();

    // --- tiles ---
    // The tile's sprite, made on first use; null for an empty cell.
    CCSprite* tileAt(const CGPoint& tileCoordinate);
    // The gid without flag bits; flags (optional) receives the flag bits.
    uint32_t tileGIDAt(const CGPoint& tileCoordinate);
    uint32_t tileGIDAt(const CGPoint& tileCoordinate, ccTMXTileFlags* flags);
    void setTileGID(uint32_t gid, const CGPoint& tileCoordinate);
    void setTileGID(uint32_t gid, const CGPoint& tileCoordinate, ccTMXTileFlags flags);
    void removeTileAt(const CGPoint& tileCoordinate);

    // --- placement ---
    // Bottom-left of the tile in points.
    CGPoint positionAt(const CGPoint& tileCoordinate);
    // The same in pixels for one orientation.
    CGPoint positionForOrthoAt(const CGPoint& pos);
    CGPoint positionForIsoAt(const CGPoint& pos);
    CGPoint positionForHexAt(const CGPoint& pos);
    // A layer offset in tiles as pixels.
    CGPoint calculateLayerOffset(const CGPoint& offset);
    int64_t vertexZForPos(const CGPoint& pos);

    const Value* propertyNamed(const std::string& propertyName) const;

    // --- children: tiles only come through setTileGID / tileAt ---
    using CCSpriteBatchNode::addChild;
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    using CCSpriteBatchNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;

    // --- internal steps ---
    CCSprite* reusedTileWithRect(const CGRect& rect);
    void setupTileSprite(CCSprite* sprite, const CGPoint& pos, uint32_t gid);
    CCSprite* insertTileForGID(uint32_t gid, const CGPoint& pos);
    CCSprite* updateTileForGID(uint32_t gid, const CGPoint& pos);
    CCSprite* appendTileForGID(uint32_t gid, const CGPoint& pos);
    uint64_t atlasIndexForExistantZ(uint64_t z);
    uint64_t atlasIndexForNewZ(uint64_t z);
    // Reads "cc_vertexz" and "cc_alpha_func".
    void parseInternalProperties();

    // --- accessors ---
    const CGSize& layerSize() const { return _layerSize; }
    void setLayerSize(const CGSize& size) { _layerSize = size; }
    const std::string& layerName() const { return _layerName; }
    void setLayerName(const std::string& name) { _layerName = name; }
    uint32_t* tiles() const { return _tiles; }
    CCTMXTilesetInfo* tileset() const { return _tileset; }
    void setTileset(CCTMXTilesetInfo* tileset) { _tileset = tileset; }
    uint32_t layerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(uint32_t orientation) { _layerOrientation = orientation; }
    const CGSize& mapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const CGSize& size) { _mapTileSize = size; }
    Value::Dictionary& properties() { return _properties; }
    const Value::Dictionary& properties() const { return _properties; }
    // Tile index per atlas quad, ascending; null after releaseMap.
    const ccCArray* atlasIndexArray() const { return _atlasIndexArray; }
    uint32_t minGID() const { return _minGID; }
    uint32_t maxGID() const { return _maxGID; }
    int64_t vertexZvalue() const { return _vertexZvalue; }
    bool useAutomaticVertexZ() const { return _useAutomaticVertexZ; }
    uint8_t opacity() const { return _opacity; }

private:
    // Index of a valid coordinate; fails the assertions of the tile calls.
    uint64_t checkedTileIndex(const CGPoint& pos, const char* function);
    CGRect rectInPointsForGID(uint32_t gid) const;
    void shiftChildAtlasIndexes(uint64_t from, int64_t delta);

    Ref<CCTMXTilesetInfo> _tileset;
    std::string _layerName;
    CGSize _layerSize;
    CGSize _mapTileSize;
    uint32_t* _tiles = nullptr;
    uint32_t _layerOrientation = 0;
    Value::Dictionary _properties;
    uint8_t _opacity = 255;
    uint32_t _minGID = 0;
    uint32_t _maxGID = 0;
    int64_t _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Ref<CCSprite> _reusedTile;
    ccCArray* _atlasIndexArray = nullptr;
};
