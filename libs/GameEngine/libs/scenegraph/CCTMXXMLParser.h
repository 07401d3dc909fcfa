#pragma once
// Reading TMX tile maps: an XML document with a grid of tiles in layers, the
// tilesets whose images hold the tile pictures, object groups of free-placed
// objects, and name/value properties on the map, layers, groups, objects and
// single tiles. The reader is event-driven (expat) and fills plain records
// that the tiled map node builds its layers from.
//
// A map file is outside input: a damaged document, tile data of the wrong
// size or an unsupported encoding is logged and makes the reader give null;
// nothing is read beyond the data the document holds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"
#include "Value.h"

class CCTMXObjectGroup;

// Flag bits of a tile gid; the low 29 bits are the tile's global number.
enum : uint32_t {
    kCCTMXTileHorizontalFlag = 0x80000000u,
    kCCTMXTileVerticalFlag = 0x40000000u,
    kCCTMXTileDiagonalFlag = 0x20000000u,
    kCCFlipedAll = kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag | kCCTMXTileDiagonalFlag,
    kCCFlippedMask = ~kCCFlipedAll,
};
using ccTMXTileFlags = uint32_t;

// Map orientations.
enum : int32_t {
    CCTMXOrientationOrtho = 0,
    CCTMXOrientationHex = 1,
    CCTMXOrientationIso = 2,
};

// Encoding flags of a layer's data element.
enum : int32_t {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

// What property elements attach to.
enum : int32_t {
    TMXPropertyNone = 0,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

// One tile layer with its decoded gids.
class CCTMXLayerInfo : public Object {
public:
    CCTMXLayerInfo();
    ~CCTMXLayerInfo() override;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // Size in tiles.
    const CGSize& layerSize() const { return _layerSize; }
    void setLayerSize(const CGSize& size) { _layerSize = size; }
    // width x height gids (malloc buffer), top row first, each row left to
    // right; null when the layer has no data.
    uint32_t* tiles() const { return _tiles; }
    // Takes the buffer; an owned earlier one is freed.
    void setTiles(uint32_t* tiles);
    bool visible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }
    uint8_t opacity() const { return _opacity; }
    void setOpacity(uint8_t opacity) { _opacity = opacity; }
    // While set, the record frees the tiles when destroyed.
    bool ownTiles() const { return _ownTiles; }
    void setOwnTiles(bool own) { _ownTiles = own; }
    uint32_t minGID() const { return _minGID; }
    void setMinGID(uint32_t gid) { _minGID = gid; }
    uint32_t maxGID() const { return _maxGID; }
    void setMaxGID(uint32_t gid) { _maxGID = gid; }
    // Name to value string.
    Value::Dictionary& properties() { return _properties; }
    const Value::Dictionary& properties() const { return _properties; }
    // Offset in tiles as read from the file.
    const CGPoint& offset() const { return _offset; }
    void setOffset(const CGPoint& offset) { _offset = offset; }

    // Number of cells (width x height), 0 for a layer of no or negative size.
    uint64_t cellCount() const;

private:
    std::string _name;
    CGSize _layerSize;
    uint32_t* _tiles = nullptr;
    bool _visible = true;
    uint8_t _opacity = 255;
    bool _ownTiles = true;
    uint32_t _minGID = 100000;
    uint32_t _maxGID = 0;
    Value::Dictionary _properties;
    CGPoint _offset;
};

// One tileset: the tile-rectangle arithmetic of its image.
class CCTMXTilesetInfo : public Object {
public:
    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    uint32_t firstGid() const { return _firstGid; }
    void setFirstGid(uint32_t gid) { _firstGid = gid; }
    // One tile of the image, in pixels.
    const CGSize& tileSize() const { return _tileSize; }
    void setTileSize(const CGSize& size) { _tileSize = size; }
    uint32_t spacing() const { return _spacing; }
    void setSpacing(uint32_t spacing) { _spacing = spacing; }
    uint32_t margin() const { return _margin; }
    void setMargin(uint32_t margin) { _margin = margin; }
    const std::string& sourceImage() const { return _sourceImage; }
    void setSourceImage(const std::string& path) { _sourceImage = path; }
    // The image in pixels, set by the layer from the loaded texture.
    const CGSize& imageSize() const { return _imageSize; }
    void setImageSize(const CGSize& size) { _imageSize = size; }

    // The tile's rectangle in the image in pixels; flag bits are ignored. An
    // image narrower than one tile counts as one tile per row.
    CGRect rectForGID(uint32_t gid) const;

private:
    std::string _name;
    uint32_t _firstGid = 0;
    CGSize _tileSize;
    uint32_t _spacing = 0;
    uint32_t _margin = 0;
    std::string _sourceImage;
    CGSize _imageSize;
};

// The whole map and the reader's state.
class CCTMXMapInfo : public Object {
public:
    // Null when the document is damaged or unsupported (logged). A file that
    // cannot be read gives an empty record (no tilesets).
    static Ref<CCTMXMapInfo> formatWithTMXFile(const std::string& tmxFile);
    static Ref<CCTMXMapInfo> formatWithXML(const std::string& tmxString, const std::string& resourcePath);

    CCTMXMapInfo();
    ~CCTMXMapInfo() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);

    // Each answers false when the document was refused; a file that cannot
    // be read adds nothing and is not a refusal.
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);
    bool parseXMLData(const unsigned char* data, size_t length);

    // --- records ---
    const std::string& filename() const { return _filename; }
    void setFilename(const std::string& name) { _filename = name; }
    const std::string& resources() const { return _resources; }
    void setResources(const std::string& path) { _resources = path; }
    int32_t orientation() const { return _orientation; }
    void setOrientation(int32_t orientation) { _orientation = orientation; }
    const CGSize& mapSize() const { return _mapSize; }
    void setMapSize(const CGSize& size) { _mapSize = size; }
    const CGSize& tileSize() const { return _tileSize; }
    void setTileSize(const CGSize& size) { _tileSize = size; }
    std::vector<Ref<CCTMXLayerInfo>>& layers() { return _layers; }
    const std::vector<Ref<CCTMXLayerInfo>>& layers() const { return _layers; }
    std::vector<Ref<CCTMXTilesetInfo>>& tilesets() { return _tilesets; }
    const std::vector<Ref<CCTMXTilesetInfo>>& tilesets() const { return _tilesets; }
    std::vector<Ref<CCTMXObjectGroup>>& objectGroups() { return _objectGroups; }
    const std::vector<Ref<CCTMXObjectGroup>>& objectGroups() const { return _objectGroups; }
    Value::Dictionary& properties() { return _properties; }
    const Value::Dictionary& properties() const { return _properties; }
    // Gid to that tile's properties.
    std::map<uint32_t, Value::Dictionary>& tileProperties() { return _tileProperties; }
    const std::map<uint32_t, Value::Dictionary>& tileProperties() const { return _tileProperties; }

    // --- parser state ---
    int32_t layerAttribs() const { return _layerAttribs; }
    int32_t parentElement() const { return _parentElement; }
    uint32_t parentGID() const { return _parentGID; }
    uint32_t currentFirstGID() const { return _currentFirstGID; }

    // Expat callbacks, through the record as user data.
    void startElement(const char* name, const char** attributes);
    void endElement(const char* name);
    void foundCharacters(const char* text, int length);
    // Refuses the document: logs the message and stops the running parse.
    void fail(const std::string& message);

private:
    std::string resolvedPath(const std::string& relative) const;
    void endData();

    std::string _currentString;
    bool _storingCharacters = false;
    int32_t _layerAttribs = TMXLayerAttribNone;
    int32_t _parentElement = TMXPropertyNone;
    uint32_t _parentGID = 0;
    uint32_t _currentFirstGID = 0;
    std::string _filename;
    std::string _resources;
    int32_t _orientation = CCTMXOrientationOrtho;
    CGSize _mapSize;
    CGSize _tileSize;
    std::vector<Ref<CCTMXLayerInfo>> _layers;
    std::vector<Ref<CCTMXTilesetInfo>> _tilesets;
    std::vector<Ref<CCTMXObjectGroup>> _objectGroups;
    Value::Dictionary _properties;
    std::map<uint32_t, Value::Dictionary> _tileProperties;

    void* _parser = nullptr;     // the running expat parser
    int _externalDepth = 0;      // external tileset files being read
    bool _failed = false;        // the document was refused
};
