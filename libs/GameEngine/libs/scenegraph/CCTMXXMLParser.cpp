/*
 * Reads a TMX tile map from a file or a string with expat and fills CCTMXMapInfo with tilesets,
 * layers, object groups and properties. Expat calls startElement, foundCharacters and endElement
 * through the guarded callbacks. The map record carries the parse state between calls: the element
 * that property tags attach to, the base64 text being collected and the pending firstgid of an
 * external tileset. A tileset element with a source attribute starts a nested parse of that file
 * from inside startElement. fail() makes the whole document refused, and every later callback then
 * does nothing.
 */
#include "CCTMXXMLParser.h"

#include <expat.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "CCTMXObjectGroup.h"
#include "Log.h"
#include "Support/CCFileUtils.h"
#include "Support/ZipUtils.h"
#include "Support/base64.h"

namespace {

// External tileset files may name further files; deeper chains are refused
// so that a file naming itself cannot recurse for ever.
constexpr int kMaxExternalDepth = 4;
// Layers wider or higher than this are refused before any size arithmetic.
constexpr double kMaxLayerSide = double(INT32_MAX);
// Bytes handed to expat per call.
constexpr size_t kParseChunk = size_t(1) << 20;

// Expat passes attributes as a null-terminated array of alternating name and value pointers, so
// the scan steps by two and stops at a null name or a name with no value.
const char* attribute(const char** attributes, const char* name) {
    if (!attributes) return nullptr;
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
        if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
    return nullptr;
}

// An attribute's leading decimal integer; 0 when missing or not numeric.
int64_t intAttribute(const char** attributes, const char* name) {
    const char* value = attribute(attributes, name);
    return value ? leadingInteger(value) : 0;
}

// Clamps a parsed attribute into the unsigned range. For example, -3 becomes 0 and 5000000000
// becomes UINT32_MAX.
uint32_t toUInt32(int64_t v) {
    if (v < 0) return 0;
    if (v > int64_t(UINT32_MAX)) return UINT32_MAX;
    return uint32_t(v);
}

// Truncation toward zero that stays defined for any double.
int64_t truncToInt64(double v) {
    // NaN and infinities map to 0. The two bounds are ±2^63, the first doubles outside int64_t, so
    // the final cast only sees values in range.
    if (!std::isfinite(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

// "maps/level.tmx" gives "maps", "level.tmx" gives "", and "/level.tmx" gives "/".
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Leading slashes of the component are dropped so that exactly one separator joins the two parts.
// Both "maps" + "/a.tsx" and "maps/" + "a.tsx" give "maps/a.tsx".
std::string appendingPathComponent(const std::string& base, const std::string& component) {
    if (base.empty()) return component;
    size_t start = 0;
    while (start < component.size() && component[start] == '/') ++start;
    if (base.back() == '/') return base + component.substr(start);
    return base + "/" + component.substr(start);
}

// --- expat callbacks: nothing may unwind through the C parser ---

template <class F>
void guarded(void* user, F&& body) {
    // Any exception from a handler becomes fail(), which logs it and stops the parser, so expat's
    // C frames never see a C++ unwind.
    auto* info = static_cast<CCTMXMapInfo*>(user);
    try {
        body(info);
    } catch (const std::exception& e) {
        info->fail(stringWithFormat("TMX: %s", e.what()));
    } catch (...) {
        info->fail("TMX: unexpected failure while reading the map");
    }
}

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    guarded(user, [&](CCTMXMapInfo* info) { info->startElement(name, attributes); });
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
    guarded(user, [&](CCTMXMapInfo* info) { info->endElement(name); });
}

void XMLCALL onCharacters(void* user, const XML_Char* text, int length) {
    guarded(user, [&](CCTMXMapInfo* info) { info->foundCharacters(text, length); });
}

// Maps never declare entities; refusing them keeps expansion attacks out.
void XMLCALL onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    guarded(user, [&](CCTMXMapInfo* info) { info->fail("TMX: entity declarations are not accepted"); });
}

}  // namespace

// --- CCTMXLayerInfo ---

CCTMXLayerInfo::CCTMXLayerInfo() = default;

// Only buffers the record owns are freed. With _ownTiles cleared, whoever took the tiles frees
// them.
CCTMXLayerInfo::~CCTMXLayerInfo() {
    if (_ownTiles) std::free(_tiles);
}

void CCTMXLayerInfo::setTiles(uint32_t* tiles) {
    // Re-setting the same pointer must not free it. A different owned buffer is released before it
    // is replaced.
    if (_ownTiles && _tiles != tiles) std::free(_tiles);
    _tiles = tiles;
}

uint64_t CCTMXLayerInfo::cellCount() const {
    // A zero, negative or NaN side fails the test and gives 0 cells.
    if (!(_layerSize.width > 0 && _layerSize.height > 0)) return 0;
    return uint64_t(_layerSize.width) * uint64_t(_layerSize.height);
}

// --- CCTMXTilesetInfo ---

CGRect CCTMXTilesetInfo::rectForGID(uint32_t gid) const {
    // The flip bits are masked off before the gid is made relative to the tileset. Example: image
    // 100 wide, margin 2, spacing 1, tiles 32: perRow = (100-4+1)/33 ≈ 2.94, so 2 tiles per row.
    // Gid 5 with firstGid 1 gives id 4, column 0, row 2, and origin (2, 2+2*33 = 68).
    const uint32_t id = (gid & kCCFlippedMask) - _firstGid;
    const double perRow = (_imageSize.width - 2.0 * _margin + _spacing) / (_tileSize.width + _spacing);
    // Zero, negative or undefined counts (an image narrower than one tile)
    // would divide by zero below.
    uint64_t tilesPerRow = 1;
    if (perRow >= 1) tilesPerRow = perRow > double(UINT32_MAX) ? UINT32_MAX : uint64_t(perRow);
    const uint64_t column = id % tilesPerRow;
    const uint64_t row = id / tilesPerRow;
    CGRect rect;
    rect.size = _tileSize;
    rect.origin.x = double(_margin) + double(column) * (_tileSize.width + _spacing);
    rect.origin.y = double(_margin) + double(row) * (_tileSize.height + _spacing);
    return rect;
}

// --- CCTMXMapInfo: creation ---

Ref<CCTMXMapInfo> CCTMXMapInfo::formatWithTMXFile(const std::string& tmxFile) {
    Ref<CCTMXMapInfo> info = makeRef<CCTMXMapInfo>();
    // Any refusal drops the half-filled record and returns null.
    return info->initWithTMXFile(tmxFile) ? info : nullptr;
}

Ref<CCTMXMapInfo> CCTMXMapInfo::formatWithXML(const std::string& tmxString, const std::string& resourcePath) {
    Ref<CCTMXMapInfo> info = makeRef<CCTMXMapInfo>();
    return info->initWithXML(tmxString, resourcePath) ? info : nullptr;
}

CCTMXMapInfo::CCTMXMapInfo() = default;
CCTMXMapInfo::~CCTMXMapInfo() = default;

bool CCTMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    // A file-based map resolves relative paths against its own directory, so no resource path is
    // stored.
    internalInit(tmxFile, "");
    return parseXMLFile(tmxFile);
}

bool CCTMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    internalInit("", resourcePath);
    return parseXMLString(tmxString);
}

// Clears every record so an init call starts from an empty map. The pending firstgid and the
// failure flag are cleared too, so nothing from an earlier parse carries over.
void CCTMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
    _tilesets.clear();
    _tilesets.reserve(4);
    _layers.clear();
    _layers.reserve(4);
    _objectGroups.clear();
    _objectGroups.reserve(4);
    _properties.clear();
    _tileProperties.clear();
    _currentString.clear();
    _currentString.reserve(1024);
    _filename = tmxFileName;
    _resources = resourcePath;
    _storingCharacters = false;
    _layerAttribs = TMXLayerAttribNone;
    _parentElement = TMXPropertyNone;
    _currentFirstGID = 0;
    _failed = false;
}

// --- CCTMXMapInfo: parsing ---

bool CCTMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename);
    unsigned char* bytes = nullptr;
    const int64_t length = path.empty() ? -1 : ccLoadFileIntoMemory(path.c_str(), &bytes);
    // An unreadable file is only logged. The result reflects earlier refusals, so a nested tileset
    // file that is missing does not stop the outer map.
    if (length < 0) {
        // Nothing is added; the caller tells a map without tilesets.
        VMLog("TMX: cannot read %s", xmlFilename.c_str());
        return !_failed;
    }
    const bool ok = parseXMLData(bytes, size_t(length));
    std::free(bytes);
    return ok;
}

bool CCTMXMapInfo::parseXMLString(const std::string& xmlString) {
    return parseXMLData(reinterpret_cast<const unsigned char*>(xmlString.data()), xmlString.size());
}

bool CCTMXMapInfo::parseXMLData(const unsigned char* data, size_t length) {
    // Once refused, a document is never parsed again through this record.
    if (_failed) return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        fail("TMX: cannot create an XML parser");
        return false;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetEntityDeclHandler(parser, onEntityDeclaration);
    // No external entity handler is installed, so none is ever loaded.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    // Nested parses for external tilesets run inside the outer parse's callbacks. Saving and
    // restoring _parser makes fail() stop the innermost running parser.
    void* outer = _parser;
    _parser = parser;
    XML_Status status = XML_STATUS_OK;
    size_t offset = 0;
    do {
        // The data goes to expat in chunks of at most 1 MiB, so each length fits the int
        // parameter. Empty data still makes one final call of length 0.
        const size_t chunk = std::min(kParseChunk, length - offset);
        const bool last = offset + chunk == length;
        status = XML_Parse(parser, reinterpret_cast<const char*>(data) + offset, int(chunk), last);
        offset += chunk;
    } while (status == XML_STATUS_OK && offset < length);
    _parser = outer;

    // A stop from fail() also returns an error status, but it has already been logged, so only
    // genuine XML errors are reported here.
    if (status != XML_STATUS_OK && !_failed) {
        VMLog("Error parsing TMX data: %.*s.", int(std::min<size_t>(length, INT_MAX)),
              reinterpret_cast<const char*>(data));
        VMLog("TMX: %s at line %lu", XML_ErrorString(XML_GetErrorCode(parser)),
              static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
        _failed = true;
    }
    XML_ParserFree(parser);
    return !_failed;
}

void CCTMXMapInfo::fail(const std::string& message) {
    // Only the first failure is logged. Clearing _storingCharacters stops collecting tile text.
    if (!_failed) VMLog("%s", message.c_str());
    _failed = true;
    _storingCharacters = false;
    if (_parser) XML_StopParser(static_cast<XML_Parser>(_parser), XML_FALSE);
}

std::string CCTMXMapInfo::resolvedPath(const std::string& relative) const {
    // Relative paths are resolved against the map file's directory while one is set. This holds
    // for image paths inside external tileset files too, because the nested parse does not change
    // _filename.
    const std::string base = _filename.empty() ? _resources : directoryOf(_filename);
    return appendingPathComponent(base, relative);
}

void CCTMXMapInfo::startElement(const char* name, const char** attributes) {
    if (_failed) return;
    auto text = [&](const char* key) -> std::string {
        const char* v = attribute(attributes, key);
        return v ? std::string(v) : std::string();
    };
    auto number = [&](const char* key) { return intAttribute(attributes, key); };

    // An unknown orientation keeps the current value. The map's tile size is read here and is
    // needed later by objectgroup and object offsets.
    if (std::strcmp(name, "map") == 0) {
        const char* orientation = attribute(attributes, "orientation");
        if (orientation) {
            if (std::strcmp(orientation, "orthogonal") == 0) _orientation = CCTMXOrientationOrtho;
            else if (std::strcmp(orientation, "isometric") == 0) _orientation = CCTMXOrientationIso;
            else if (std::strcmp(orientation, "hexagonal") == 0) _orientation = CCTMXOrientationHex;
        }
        _mapSize = CGSizeMake(double(number("width")), double(number("height")));
        _tileSize = CGSizeMake(double(number("tilewidth")), double(number("tileheight")));
        _parentElement = TMXPropertyMap;
    } else if (std::strcmp(name, "tileset") == 0) {
        const char* source = attribute(attributes, "source");
        if (source) {
            if (_externalDepth >= kMaxExternalDepth) {
                fail(stringWithFormat("TMX: external tileset %s is nested too deeply", source));
                return;
            }
            // The referencing element's firstgid is stashed so that the tileset element inside the
            // external file picks it up.
            _currentFirstGID = toUInt32(number("firstgid"));
            ++_externalDepth;
            parseXMLFile(resolvedPath(source));
            --_externalDepth;
            // A file that held no tileset leaves nothing pending for the next one.
            _currentFirstGID = 0;
            // The nested parse could only stop its own parser, so a refusal inside it also stops
            // this outer one.
            if (_failed && _parser) XML_StopParser(static_cast<XML_Parser>(_parser), XML_FALSE);
        } else {
            Ref<CCTMXTilesetInfo> tileset = makeRef<CCTMXTilesetInfo>();
            tileset->setName(text("name"));
            // A tileset from an external file takes the pending firstgid. An inline tileset reads
            // its own attribute.
            if (_currentFirstGID != 0) {
                tileset->setFirstGid(_currentFirstGID);
                _currentFirstGID = 0;
            } else {
                tileset->setFirstGid(toUInt32(number("firstgid")));
            }
            tileset->setSpacing(toUInt32(number("spacing")));
            tileset->setMargin(toUInt32(number("margin")));
            tileset->setTileSize(CGSizeMake(double(number("tilewidth")), double(number("tileheight"))));
            _tilesets.push_back(tileset);
        }
    } else if (std::strcmp(name, "tile") == 0) {
        const uint32_t first = _tilesets.empty() ? 0 : _tilesets.back()->firstGid();
        // Tile ids are relative to the most recent tileset. Example: firstgid 33 and id 4 give gid
        // 37. A repeated gid starts again with an empty dictionary.
        _parentGID = first + uint32_t(number("id"));
        Value::Dictionary dict;
        _tileProperties[_parentGID] = dict;
        _parentElement = TMXPropertyTile;
    } else if (std::strcmp(name, "layer") == 0) {
        Ref<CCTMXLayerInfo> layer = makeRef<CCTMXLayerInfo>();
        layer->setName(text("name"));
        const double width = double(number("width"));
        const double height = double(number("height"));
        // The size is checked before any arithmetic. Negative sizes and sides above INT32_MAX
        // refuse the whole map.
        if (width < 0 || height < 0 || width > kMaxLayerSide || height > kMaxLayerSide) {
            fail(stringWithFormat("TMX: layer '%s' has an invalid size %.0f x %.0f", layer->name().c_str(), width,
                                  height));
            return;
        }
        layer->setLayerSize(CGSizeMake(width, height));
        const char* visible = attribute(attributes, "visible");
        // Only the exact text "0" hides a layer.
        layer->setVisible(!(visible && std::strcmp(visible, "0") == 0));
        const char* opacity = attribute(attributes, "opacity");
        if (opacity) {
            const float fraction = float(leadingDouble(opacity));
            // The fraction scales to 0–255 and truncates. For example, "0.5" gives 127. The mask
            // keeps the low 8 bits of larger products.
            layer->setOpacity(uint8_t(uint64_t(truncToInt64(255.0 * double(fraction))) & 0xFF));
        } else {
            layer->setOpacity(255);
        }
        layer->setOffset(CGPointMake(double(number("x")), double(number("y"))));
        _layers.push_back(layer);
        _parentElement = TMXPropertyLayer;
    } else if (std::strcmp(name, "objectgroup") == 0) {
        Ref<CCTMXObjectGroup> group = makeRef<CCTMXObjectGroup>();
        group->setGroupName(text("name"));
        // Group offsets are given in tiles and are stored in pixels using the map's tile size.
        group->setPositionOffset(
            CGPointMake(double(number("x")) * _tileSize.width, double(number("y")) * _tileSize.height));
        _objectGroups.push_back(group);
        _parentElement = TMXPropertyObjectGroup;
    } else if (std::strcmp(name, "image") == 0) {
        // An image outside any tileset is ignored.
        if (!_tilesets.empty()) _tilesets.back()->setSourceImage(resolvedPath(text("source")));
    } else if (std::strcmp(name, "data") == 0) {
        // Every data element starts with fresh flags and an empty text buffer. Encodings other
        // than base64 refuse the map.
        _layerAttribs = TMXLayerAttribNone;
        const char* encoding = attribute(attributes, "encoding");
        const char* compression = attribute(attributes, "compression");
        if (!encoding || std::strcmp(encoding, "base64") != 0) {
            fail("TMX tile map: Only base64 and/or gzip/zlib maps are supported");
            return;
        }
        _layerAttribs |= TMXLayerAttribBase64;
        _storingCharacters = true;
        _currentString.clear();
        if (compression) {
            if (std::strcmp(compression, "gzip") == 0) {
                _layerAttribs |= TMXLayerAttribGzip;
            } else if (std::strcmp(compression, "zlib") == 0) {
                _layerAttribs |= TMXLayerAttribZlib;
            } else {
                fail("TMX: unsupported compression method");
                return;
            }
        }
    } else if (std::strcmp(name, "object") == 0) {
        // The parent is set before the group check, so later property tags still route to objects
        // even when there is no group.
        _parentElement = TMXPropertyObject;
        if (_objectGroups.empty()) return;
        CCTMXObjectGroup* group = _objectGroups.back();
        Value::Dictionary object;
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            if (const char* v = attribute(attributes, key)) object[key] = Value(v);
        }
        const CGPoint offset = group->positionOffset();
        if (attribute(attributes, "x")) {
            object["x"] = Value(truncToInt64(double(number("x")) + offset.x));
        }
        if (attribute(attributes, "y")) {
            // From the file's top-left origin to a bottom-left one.
            const int64_t y1 = truncToInt64(double(number("y")) + offset.y);
            // The y axis is flipped. Example: a map 10 tiles high with 32-pixel tiles is 320
            // pixels; an object at y 64, height 32, gets y = 320 - 64 - 32 = 224.
            const double y = _mapSize.height * _tileSize.height - double(y1) - double(number("height"));
            object["y"] = Value(truncToInt64(y));
        }
        group->objects().push_back(Value(std::move(object)));
    } else if (std::strcmp(name, "property") == 0) {
        const char* key = attribute(attributes, "name");
        if (!key) return;
        Value value(text("value"));
        // Properties attach to the innermost open map, layer, group, object or tile, as set by the
        // last start tag. Values are always stored as strings.
        switch (_parentElement) {
            case TMXPropertyMap: _properties[key] = value; break;
            case TMXPropertyLayer:
                if (!_layers.empty()) _layers.back()->properties()[key] = value;
                break;
            case TMXPropertyObjectGroup:
                if (!_objectGroups.empty()) _objectGroups.back()->properties()[key] = value;
                break;
            case TMXPropertyObject:
                if (!_objectGroups.empty() && !_objectGroups.back()->objects().empty())
                    _objectGroups.back()->objects().back().set(key, value);
                break;
            case TMXPropertyTile: _tileProperties[_parentGID][key] = value; break;
            default: break;
        }
    } else if (std::strcmp(name, "polygon") == 0 || std::strcmp(name, "polyline") == 0) {
        if (_objectGroups.empty() || _objectGroups.back()->objects().empty()) return;
        // Index 4 separates the two names: "polygon" has 'g' there and "polyline" has 'l'.
        const char* key = name[4] == 'g' ? "polygonPoints" : "polylinePoints";
        _objectGroups.back()->objects().back().set(key, Value(text("points")));
    }
}

void CCTMXMapInfo::endElement(const char* name) {
    if (_failed) return;
    if (std::strcmp(name, "data") == 0) {
        if (_layerAttribs & TMXLayerAttribBase64) endData();
        _currentString.clear();
    } else if (std::strcmp(name, "map") == 0 || std::strcmp(name, "layer") == 0 ||
               std::strcmp(name, "objectgroup") == 0 || std::strcmp(name, "object") == 0) {
        // Only these closing tags reset the property target. A closing tile or tileset tag leaves
        // it as it was.
        _parentElement = TMXPropertyNone;
    }
}

void CCTMXMapInfo::foundCharacters(const char* text, int length) {
    // Expat may split one text node over several calls, so the pieces are appended until the data
    // element closes.
    if (_storingCharacters && !_failed && length > 0) _currentString.append(text, size_t(length));
}

void CCTMXMapInfo::endData() {
    _storingCharacters = false;
    if (_layers.empty()) {
        fail("TMX: tile data outside a layer");
        return;
    }
    CCTMXLayerInfo* layer = _layers.back();
    // The base64 decoder takes an unsigned length, so longer text is refused rather than
    // truncated.
    if (_currentString.size() > UINT_MAX) {
        fail(stringWithFormat("TMX: layer '%s' has too much tile data", layer->name().c_str()));
        return;
    }
    unsigned char* buffer = nullptr;
    int length = ccBase64DecodeToBuffer(reinterpret_cast<const unsigned char*>(_currentString.data()),
                                        unsigned(_currentString.size()), &buffer);
    _currentString.clear();
    if (!buffer) {
        // Undecodable text: the layer keeps no tile array and the map refuses it.
        layer->setTiles(nullptr);
        return;
    }

    // cellCount is below 2^62, so the byte count cannot wrap.
    const uint64_t expected = layer->cellCount() * 4;
    if (expected > kCCInflateFileMaxSize) {
        std::free(buffer);
        fail(stringWithFormat("TMX: layer '%s' of %.0f x %.0f tiles is too large", layer->name().c_str(),
                              layer->layerSize().width, layer->layerSize().height));
        return;
    }
    if (_layerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
        unsigned char* inflated = nullptr;
        // One byte more than the layer needs is enough to tell that the data
        // is too long, so a small stream cannot inflate to gigabytes.
        const int inflatedLength =
            ccInflateMemoryWithLimit(buffer, length, &inflated, unsigned(expected), size_t(expected) + 1);
        std::free(buffer);
        if (uint64_t(std::max(inflatedLength, 0)) != expected) {
            std::free(inflated);
            fail("CCTMXXMLParser: Hint failed!");
            return;
        }
        buffer = inflated;
        length = inflatedLength;
    } else if (uint64_t(std::max(length, 0)) != expected) {
        std::free(buffer);
        fail(stringWithFormat("TMX: layer '%s' holds %d bytes of tile data, %llu expected", layer->name().c_str(),
                              length, static_cast<unsigned long long>(expected)));
        return;
    }

    // Gids are stored little-endian.
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i + 3 < length; i += 4) {
            std::swap(buffer[i], buffer[i + 3]);
            std::swap(buffer[i + 1], buffer[i + 2]);
        }
    }
    // The layer takes over the malloc'd buffer and frees it later, unless ownership is handed on.
    layer->setTiles(reinterpret_cast<uint32_t*>(buffer));
}
