#pragma once
// The node that shows a TMX map: one CCTMXLayer child per visible layer, with
// the map's object groups and properties at hand.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CCNode.h"
#include "CCTMXXMLParser.h"
#include "Value.h"

class CCTMXLayer;
class CCTMXObjectGroup;

class CCTMXTiledMap : public CCNode {
public:
    // Null when the map cannot be read or shown (logged).
    static Ref<CCTMXTiledMap> tiledMapWithTMXFile(const std::string& tmxFile);
    // Relative paths of the text are resolved against resourcePath.
    static Ref<CCTMXTiledMap> tiledMapWithXML(const std::string& tmxString, const std::string& resourcePath);

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    // Copies the map fields and creates the layers; false when a layer is refused.
    bool buildWithMapInfo(CCTMXMapInfo* mapInfo);
    Ref<CCTMXLayer> parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    CCTMXLayer* layerNamed(const std::string& layerName) const;
    CCTMXObjectGroup* objectGroupNamed(const std::string& groupName) const;
    const Value* propertyNamed(const std::string& propertyName) const;
    const Value::Dictionary* propertiesForGID(uint32_t gid) const;

    const CGSize& mapSize() const { return _mapSize; }
    const CGSize& tileSize() const { return _tileSize; }
    int32_t mapOrientation() const { return _mapOrientation; }
    std::vector<Ref<CCTMXObjectGroup>>& objectGroups() { return _objectGroups; }
    void setObjectGroups(const std::vector<Ref<CCTMXObjectGroup>>& groups) { _objectGroups = groups; }
    Value::Dictionary& properties() { return _properties; }
    void setProperties(const Value::Dictionary& properties) { _properties = properties; }

private:
    bool initWithMapInfo(CCTMXMapInfo* mapInfo);

    CGSize _mapSize;
    CGSize _tileSize;
    int32_t _mapOrientation = CCTMXOrientationOrtho;
    std::vector<Ref<CCTMXObjectGroup>> _objectGroups;
    Value::Dictionary _properties;
    std::map<uint32_t, Value::Dictionary> _tileProperties;
};
