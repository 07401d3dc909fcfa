/*
 * Builds the node for a TMX map. The reader turns a file or text into a CCTMXMapInfo, and a map
 * without tilesets is refused. buildWithMapInfo copies the map-level data, then, for each visible
 * layer, picks a tileset, makes a CCTMXLayer and sets up its tiles. Each layer is added as a child
 * whose z and tag are its rank among the visible layers. The content size grows to the largest
 * layer. The name lookups search the children, the object groups and the copied property maps.
 */
#include "CCTMXTiledMap.h"

#include <algorithm>

#include "Assert.h"
#include "CCTMXLayer.h"
#include "CCTMXObjectGroup.h"
#include "Log.h"
#include "Support/CCArray.h"

Ref<CCTMXTiledMap> CCTMXTiledMap::tiledMapWithTMXFile(const std::string& tmxFile) {
    Ref<CCTMXTiledMap> map = makeRef<CCTMXTiledMap>();
    return map->initWithTMXFile(tmxFile) ? map : nullptr;
}

Ref<CCTMXTiledMap> CCTMXTiledMap::tiledMapWithXML(const std::string& tmxString, const std::string& resourcePath) {
    Ref<CCTMXTiledMap> map = makeRef<CCTMXTiledMap>();
    return map->initWithXML(tmxString, resourcePath) ? map : nullptr;
}

bool CCTMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    VM_ASSERT(!tmxFile.empty(), "TMXTiledMap: tmx file should not bi nil");
    if (!CCNode::init()) return false;
    setContentSize(CGSizeZero);
    return initWithMapInfo(CCTMXMapInfo::formatWithTMXFile(tmxFile));
}

bool CCTMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    if (!CCNode::init()) return false;
    setContentSize(CGSizeZero);
    return initWithMapInfo(CCTMXMapInfo::formatWithXML(tmxString, resourcePath));
}

bool CCTMXTiledMap::initWithMapInfo(CCTMXMapInfo* mapInfo) {
    // A null map info means the file or text could not be read.
    if (!mapInfo) return false;  // the reader has logged why
    if (mapInfo->tilesets().empty()) {
        VMLog("TMXTiledMap: Map not found. Please check the filename.");
        return false;
    }
    return buildWithMapInfo(mapInfo);
}

bool CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo* mapInfo) {
    _mapSize = mapInfo->mapSize();
    _tileSize = mapInfo->tileSize();
    _mapOrientation = mapInfo->orientation();
    _objectGroups = mapInfo->objectGroups();
    _properties = mapInfo->properties();
    _tileProperties = mapInfo->tileProperties();

    int64_t idx = 0;
    for (const Ref<CCTMXLayerInfo>& layerInfo : mapInfo->layers()) {
        // Hidden layers get no child and take no rank, so idx counts only the visible layers.
        if (!layerInfo->visible()) continue;
        Ref<CCTMXLayer> child = parseLayer(layerInfo, mapInfo);
        // One refused layer fails the whole map.
        if (!child) return false;
        // CCNode's own addChild: the layer's override refuses every child.
        addChild(child, idx, idx);
        const CGSize childSize = child->contentSize();
        CGSize size = contentSize();
        // The map's size is the largest width and the largest height over the layers, which can
        // come from different layers.
        size.width = std::max(size.width, childSize.width);
        size.height = std::max(size.height, childSize.height);
        setContentSize(size);
        ++idx;
    }
    return true;
}

Ref<CCTMXLayer> CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    Ref<CCTMXLayer> layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    if (!layer) return nullptr;
    // The layer has taken over the gid array and will free it, so the info must not own it too.
    layerInfo->setOwnTiles(false);
    if (!layer->setupTiles()) return nullptr;
    return layer;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    const uint32_t* tiles = layerInfo->tiles();
    if (!tiles) return nullptr;
    const uint64_t cells = layerInfo->cellCount();
    const auto& tilesets = mapInfo->tilesets();
    // Tilesets are tried from last to first, and the first one below some gid in the layer wins.
    // With first gids 1 and 101, a layer of gids 5 and 120 gets the second one, and setupTiles
    // then refuses it because of the gid 5.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        CCTMXTilesetInfo* tileset = *it;
        // Row by row from the top, each left to right: tiles are stored so.
        for (uint64_t i = 0; i < cells; ++i) {
            const uint32_t gid = tiles[i];
            if (gid != 0 && (gid & kCCFlippedMask) >= tileset->firstGid()) return tileset;
        }
    }
    return nullptr;
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& layerName) const {
    if (!_children) return nullptr;
    for (Object* o : *_children) {
        // Children other than layers are skipped, and the first layer with the name wins.
        auto* layer = dynamic_cast<CCTMXLayer*>(o);
        if (layer && layer->layerName() == layerName) return layer;
    }
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& groupName) const {
    for (const Ref<CCTMXObjectGroup>& group : _objectGroups)
        if (group->groupName() == groupName) return group;
    return nullptr;
}

const Value* CCTMXTiledMap::propertyNamed(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? nullptr : &it->second;
}

const Value::Dictionary* CCTMXTiledMap::propertiesForGID(uint32_t gid) const {
    // Points into the map's copy; null when that gid has no properties.
    auto it = _tileProperties.find(gid);
    return it == _tileProperties.end() ? nullptr : &it->second;
}
