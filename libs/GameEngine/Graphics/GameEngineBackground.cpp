#include "GameEngineBackground.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "AppPaths.h"
#include "Assert.h"
#include "CCClippingNode.h"
#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCShaderCache.h"
#include "CCTextureCache.h"
#include "GameEngineDevice.h"
#include "Log.h"
#include "PropertyList.h"
#include "ccGLStateCache.h"

namespace {

bool isPowerOfTwo(uint64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Texel columns per slice of a strip's coverage: narrow enough to follow hill
// silhouettes, wide enough that the parts stay few (about 40 per strip).
constexpr size_t kSliceWidth = 32;
// Rows read above and below each frame: a strip's edge rows sample the row
// beyond them when filtered.
constexpr long kScanMargin = 2;
// Texels a slice's rows and columns are widened by, so that a pixel left out
// samples only transparent texels even with bilinear filtering (which reaches
// one texel) and a little rounding.
constexpr long kSpread = 2;
constexpr size_t kWhole = SIZE_MAX;
// Screen points kept between a part's shortened edge and the edge of the
// opaque rows that cover it, and around its columns: covers the rounding of
// the two mappings and the rasteriser's edge rules with a pixel or more.
constexpr float kCoverMargin = 1.5f;

// "{x, y}": two numbers in braces separated by a comma. Anything else (a
// wrong type, a malformed text) gives the fallback.
CGPoint pointFromValue(const Value* value, CGPoint fallback) {
    if (!value || !value->isString()) return fallback;
    const char* p = value->asString().c_str();
    auto skip = [&p] {
        while (*p == ' ' || *p == '\t') ++p;
    };
    auto expect = [&](char c) {
        skip();
        if (*p != c) return false;
        ++p;
        return true;
    };
    auto number = [&](double* out) {
        skip();
        char* end = nullptr;
        *out = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
        return true;
    };
    double x = 0, y = 0;
    if (!(expect('{') && number(&x) && expect(',') && number(&y) && expect('}'))) return fallback;
    return CGPointMake(x, y);
}

// The covers in the scenes, in the order they were registered.
std::vector<GameEngineBackgroundCover*>& registeredCovers() {
    static std::vector<GameEngineBackgroundCover*> covers;
    return covers;
}

}  // namespace

void GameEngineBackground::addCover(GameEngineBackgroundCover* cover) {
    std::vector<GameEngineBackgroundCover*>& covers = registeredCovers();
    if (cover && std::find(covers.begin(), covers.end(), cover) == covers.end()) covers.push_back(cover);
}

void GameEngineBackground::removeCover(GameEngineBackgroundCover* cover) {
    std::vector<GameEngineBackgroundCover*>& covers = registeredCovers();
    covers.erase(std::remove(covers.begin(), covers.end(), cover), covers.end());
}

bool GameEngineBackground::drawnAfterThis(CCNode* other) {
    // Up to the first node both descend from; every node on the way must be
    // drawn plainly (visible, no grid, no clipping) so that the cover's
    // fragments land where this node's would.
    auto depth = [](CCNode* n) {
        size_t d = 0;
        for (; n; n = n->parent()) ++d;
        return d;
    };
    auto plain = [](CCNode* n) {
        return n->visible() && !(n->grid() && n->grid()->active()) && !dynamic_cast<CCClippingNode*>(n);
    };
    CCNode* a = this;
    CCNode* b = other;
    size_t da = depth(a), db = depth(b);
    CCNode* belowA = nullptr;
    CCNode* belowB = nullptr;
    // Below the common ancestor this node's side must be plain too: a grid
    // over this node alone would move its pixels away from the cover's.
    for (; da > db; --da) {
        if (!plain(a)) return false;
        belowA = a, a = a->parent();
    }
    for (; db > da; --db) {
        if (!plain(b)) return false;
        belowB = b, b = b->parent();
    }
    while (a != b) {
        if (!a || !b || !plain(a) || !plain(b)) return false;
        belowA = a, a = a->parent();
        belowB = b, b = b->parent();
    }
    if (!a || !belowB) return false;  // no common root, or the other is this node's ancestor
    if (!plain(a)) return false;
    // This node is the common ancestor: its children in front are drawn after it.
    if (!belowA) return belowB->zOrder() >= 0;
    // Siblings are drawn in the order of their parent's (sorted) children.
    CCArray* children = a->children();
    if (!children) return false;
    const size_t ia = children->indexOfObject(belowA), ib = children->indexOfObject(belowB);
    return ia != SIZE_MAX && ib != SIZE_MAX && ib > ia;
}

void GameEngineBackground::findActiveCovers() {
    _activeCoverCount = 0;
    const std::vector<GameEngineBackgroundCover*>& covers = registeredCovers();
    if (covers.empty()) return;
    const CGAffineTransform self = nodeToWorldTransform();
    if (self.b != 0 || self.c != 0 || !(self.a > 0) || !(self.d > 0)) return;
    for (GameEngineBackgroundCover* cover : covers) {
        if (_activeCoverCount == kMaxActiveCovers) break;
        CCNode* node = cover->coverNode();
        if (!node || !node->isRunning() || !drawnAfterThis(node)) continue;
        const CGAffineTransform t = node->nodeToWorldTransform();
        if (t.b != 0 || t.c != 0 || !(t.a > 0) || !(t.d > 0)) continue;
        // x here -> world -> the cover's x; the cover's y -> world -> y here.
        ActiveCover& active = _activeCovers[_activeCoverCount++];
        active.cover = cover;
        active.xScale = self.a / t.a;
        active.xOffset = (self.tx - t.tx) / t.a;
        active.yScale = t.d / self.d;
        active.yOffset = (t.ty - self.ty) / self.d;
    }
}

Ref<GameEngineBackground> GameEngineBackground::backgroundFromFile(const std::string& fileName) {
    Ref<GameEngineBackground> b = makeRef<GameEngineBackground>();
    return b->initFromFile(fileName) ? b : nullptr;
}

GameEngineBackground::GameEngineBackground() = default;

GameEngineBackground::~GameEngineBackground() { releaseArt(); }

void GameEngineBackground::releaseArt() {
    _coverage.clear();
    _layers = nullptr;
    _spriteSheet = nullptr;  // its frames leave the cache with the last sheet of the list
    if (_texture) {
        // Held now only by us and the texture cache: the theme's art leaves memory.
        if (_texture->retainCount() == 2) CCTextureCache::sharedTextureCache()->removeTexture(_texture);
        _texture = nullptr;
    }
}

bool GameEngineBackground::initFromFile(const std::string& fileName) {
    if (!CCNode::init()) return false;
    std::optional<Value> root;
    if (!fileName.empty() && fileName.find('/') == std::string::npos) {
        const std::string path = AppPaths::bundlePath(fileName);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) root = PropertyList::readFile(path);
    }
    if (!root || !root->isDictionary()) {
        VMLog("GameEngineBackground: invalid background file %s", fileName.c_str());
        return false;
    }

    _layers = CCArray::array();
    GameEngineDevice* device = GameEngineDevice::Instance();
    const Value* config = device->getDeviceSpecificDictionaryFromDictionary(*root, "DeviceConfigurations");
    if (config && !config->isDictionary()) config = nullptr;

    if (config) {
        if (const Value* sheetName = config->find("spriteSheetName"); sheetName && sheetName->isString() &&
                                                                      !sheetName->asString().empty()) {
            _spriteSheet = GameEngineSpriteSheet::spriteSheetWithFile(sheetName->asString());
            _texture = _spriteSheet ? _spriteSheet->spriteBatchNode()->texture() : nullptr;
            if (!_texture || !isPowerOfTwo(_texture->pixelsWide()) || !isPowerOfTwo(_texture->pixelsHigh())) {
                // Repeat wrapping needs power-of-two sides; without them, no strips.
                VMLog("GameEngineBackground: sprite sheet %s is %lu x %lu pixels, not a power of two on both "
                      "sides; no layers",
                      sheetName->asString().c_str(), _texture ? (unsigned long)_texture->pixelsWide() : 0ul,
                      _texture ? (unsigned long)_texture->pixelsHigh() : 0ul);
            } else {
                ccTexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
                _texture->setTexParameters(&params);
                const Value& layers = (*config)["Layers"];
                if (layers.isArray())
                    for (const Value& entry : layers.asArray()) addLayerFromDict(entry);
            }
        }
    }

    const size_t vertices = 6 * layerCount();
    _colors.assign(vertices, ccColor4B{});
    _spriteCoords.assign(vertices, GLFloatPoint{});
    _textureCoords.assign(vertices, GLFloatPoint{});
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    setPosition(CGPointZero);
    setAnchorPoint(CGPointZero);
    setOpacity(255);
    setScale(1.0f);
    if (const Value* scale = root->find("scale"); scale && scale->isNumber()) setScale(scale->floatValue());
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    if (config) {
        if (const Value* scale = config->find("scale"); scale && scale->isNumber()) {
            setScale(scale->floatValue());
            if (device->isIPad()) setScale(this->scale() * device->backgroundImageScaleFactorY());
        }
        if (const Value* color = config->find("backgroundColor")) readBackgroundColor(*color);
    }
    measureCoverage();
    return true;
}

void GameEngineBackground::measureCoverage() {
    _coverage.clear();
    const size_t count = layerCount();
    if (count == 0 || !_texture) return;
    const size_t tw = size_t(_texture->pixelsWide()), th = size_t(_texture->pixelsHigh());

    // The texture keeps no copy of its texels: read them back once (what is
    // read is what the strips sample, whatever the texture's format). About
    // 4 MB for a 1024 x 1024 sheet.
    std::vector<uint32_t> texels;
    if (!_texture->readTexels(texels)) {
        VMLog("GameEngineBackground: the sheet's texels cannot be read back; strips are drawn whole");
        return;
    }

    // Framebuffer row r is texture row r, the image's r-th row from the top.
    _sliceWidth = std::min(kSliceWidth, tw);
    const size_t slices = tw / _sliceWidth;
    std::vector<uint8_t> used(tw), solid(tw);
    std::vector<long> first(slices), last(slices);
    // Per slice: the run of fully opaque rows going on at the current row,
    // and the longest one so far.
    std::vector<long> runStart(slices), bestStart(slices), bestEnd(slices);
    _coverage.resize(count);
    for (size_t i = 0; i < count; ++i) {
        GameEngineBackgroundLayerInfo* layer = layerAt(i);
        const long frameTop =
            std::lround(double(th) - layer->originInTexturePX().y - layer->sizeInSheetPX().height);
        const long rows = std::lround(layer->sizeInSheetPX().height) + 2 * kScanMargin;
        const long firstRow = frameTop - kScanMargin;
        std::fill(first.begin(), first.end(), rows);
        std::fill(last.begin(), last.end(), -1L);
        std::fill(runStart.begin(), runStart.end(), 0L);
        std::fill(bestStart.begin(), bestStart.end(), 0L);
        std::fill(bestEnd.begin(), bestEnd.end(), 0L);
        for (long r = 0; r <= rows; ++r) {
            // One row past the last closes the runs still open.
            if (r == rows) {
                for (size_t k = 0; k < slices; ++k)
                    if (r - runStart[k] > bestEnd[k] - bestStart[k]) bestStart[k] = runStart[k], bestEnd[k] = r;
                break;
            }
            // Rows wrap as the texture repeats vertically too.
            const long row = ((firstRow + r) % long(th) + long(th)) % long(th);
            const uint32_t* texel = texels.data() + size_t(row) * tw;
            for (size_t c = 0; c < tw; ++c) {
                used[c] = texel[c] != 0;
                solid[c] = (texel[c] >> 24) == 0xFF;  // RGBA bytes: alpha is the high byte
            }
            for (size_t k = 0; k < slices; ++k) {
                const long from = long(k * _sliceWidth) - kSpread, to = long((k + 1) * _sliceWidth) + kSpread;
                bool any = false, all = true;
                for (long c = from; c < to; ++c) {
                    const size_t column = size_t((c + long(tw)) % long(tw));
                    any = any || used[column];
                    all = all && solid[column];
                }
                if (!all) {
                    if (r - runStart[k] > bestEnd[k] - bestStart[k]) bestStart[k] = runStart[k], bestEnd[k] = r;
                    runStart[k] = r + 1;
                }
                if (!any) continue;
                first[k] = std::min(first[k], r);
                last[k] = r;
            }
        }
        LayerCoverage& coverage = _coverage[i];
        coverage.firstRow = float(firstRow);
        coverage.endRow = float(firstRow + rows);
        coverage.slices.assign(slices, SliceRows{});
        coverage.opaque.assign(slices, SliceRows{});
        for (size_t k = 0; k < slices; ++k) {
            // Sampling at row coordinate t reaches the texels from t - 1.5 to
            // t + 0.5: kSpread rows in from each end of the run.
            if (bestEnd[k] - bestStart[k] > 2 * kSpread)
                coverage.opaque[k] =
                    SliceRows{float(firstRow + bestStart[k] + kSpread), float(firstRow + bestEnd[k] - kSpread)};
            if (first[k] > last[k]) continue;
            coverage.slices[k] =
                SliceRows{float(firstRow + first[k] - kSpread), float(firstRow + last[k] + 1 + kSpread)};
        }
    }
    _maps.assign(count, StripMap{});
    _opaqueHeights.assign(count * slices, Heights{});
    reserveTrimmedVertices();
}

void GameEngineBackground::reserveTrimmedVertices() {
    if (_coverage.empty() || _sliceWidth == 0) return;
    // A strip spanning spriteWidthPX texels crosses at most that many slices
    // plus the two it starts and ends in.
    size_t vertices = 0;
    for (size_t i = 0; i < layerCount(); ++i)
        vertices += 6 * (size_t(std::ceil(layerAt(i)->spriteWidthPX() / float(_sliceWidth))) + 2);
    if (vertices <= _trimmedSpriteCoords.size()) return;
    _trimmedSpriteCoords.assign(vertices, GLFloatPoint{});
    _trimmedTextureCoords.assign(vertices, GLFloatPoint{});
    _trimmedColors.assign(vertices, ccColor4B{});
}

GameEngineBackground::StripMap GameEngineBackground::stripMap(size_t index) const {
    const GLFloatPoint* v = _spriteCoords.data() + 6 * index;
    const GLFloatPoint* t = _textureCoords.data() + 6 * index;
    const float tw = float(_texture->pixelsWide()), th = float(_texture->pixelsHigh());
    StripMap m;
    m.x0 = v[0].x;
    m.x1 = v[1].x;
    m.top = v[0].y;
    m.bottom = v[2].y;
    m.uLeft = t[0].x * tw;
    m.uRight = t[1].x * tw;
    m.tTop = t[0].y * th;
    m.tBottom = t[2].y * th;
    m.valid = m.x1 > m.x0 && m.top > m.bottom && m.uLeft > m.uRight && m.tBottom > m.tTop;
    if (m.valid) {
        m.xPerU = (m.x1 - m.x0) / (m.uLeft - m.uRight);
        m.yPerT = (m.bottom - m.top) / (m.tBottom - m.tTop);
    }
    return m;
}

void GameEngineBackground::measureOpaqueHeights() {
    const size_t slices = _coverage.empty() ? 0 : _coverage[0].opaque.size();
    for (size_t j = 1; j < _maps.size(); ++j) {
        const StripMap& n = _maps[j];
        const std::vector<SliceRows>& opaque = _coverage[j].opaque;
        Heights* heights = _opaqueHeights.data() + j * slices;
        for (size_t k = 0; k < slices; ++k) {
            const float ra = std::max(opaque[k].top, n.tTop), rb = std::min(opaque[k].bottom, n.tBottom);
            heights[k] = n.valid && ra < rb ? Heights{n.top + (rb - n.tTop) * n.yPerT + kCoverMargin,
                                                      n.top + (ra - n.tTop) * n.yPerT - kCoverMargin}
                                            : Heights{INFINITY, -INFINITY};
        }
    }
}

void GameEngineBackground::leaveOutCovered(size_t index, float xa, float xb, float& ta, float& tb) const {
    const StripMap& m = _maps[index];
    // Rows covered on screen from low up to high over all of xa..xb: the
    // part drops them at its bottom or its top (it is not split).
    auto cut = [&](float low, float high) {
        if (!(low < high)) return;
        // The part's own heights; y falls as the row grows.
        const float yTop = ta == m.tTop ? m.top : m.top + (ta - m.tTop) * m.yPerT;
        const float yBottom = tb == m.tBottom ? m.bottom : m.top + (tb - m.tTop) * m.yPerT;
        if (low <= yBottom) {
            // Covered from its bottom up to high: keep whole rows down to
            // the first that reaches below high.
            const float row = std::ceil(m.tTop + (high - m.top) / m.yPerT);
            if (row < tb) tb = std::max(row, ta);
        } else if (high >= yTop) {
            const float row = std::floor(m.tTop + (low - m.top) / m.yPerT);
            if (row > ta) ta = std::min(row, tb);
        }
    };
    const float width = float(_sliceWidth);
    // Later layers hide this one only where they are drawn at full opacity.
    for (size_t j = _opacity == 255 ? index + 1 : _maps.size(); j < _maps.size() && ta < tb; ++j) {
        const StripMap& n = _maps[j];
        // The later strip must span the part's columns to cover any of it.
        if (!n.valid || xa < n.x0 || xb > n.x1) continue;
        const size_t slices = _coverage[j].opaque.size();
        const Heights* heights = _opaqueHeights.data() + j * slices;
        // The later layer's texel columns under the part, with a margin.
        const float uHigh = n.uLeft - (std::max(xa - kCoverMargin, n.x0) - n.x0) / n.xPerU;
        const float uLow = n.uLeft - (std::min(xb + kCoverMargin, n.x1) - n.x0) / n.xPerU;
        const long kFirst = long(std::floor(uLow / width)), kLast = long(std::floor(uHigh / width));
        // Screen heights low..high covered over all those columns.
        float low = -INFINITY, high = INFINITY;
        size_t slice = size_t((kFirst % long(slices) + long(slices)) % long(slices));
        for (long k = kFirst; k <= kLast && low < high; ++k) {
            low = std::max(low, heights[slice].low);
            high = std::min(high, heights[slice].high);
            if (++slice == slices) slice = 0;
        }
        cut(low, high);
    }
    for (size_t c = 0; c < _activeCoverCount && ta < tb; ++c) {
        const ActiveCover& a = _activeCovers[c];
        float low = 0, high = 0;
        const double ca = (double(xa) - kCoverMargin) * a.xScale + a.xOffset;
        const double cb = (double(xb) + kCoverMargin) * a.xScale + a.xOffset;
        if (!a.cover->coveredHeights(float(ca), float(cb), low, high)) continue;
        cut(float(low * a.yScale + a.yOffset + kCoverMargin), float(high * a.yScale + a.yOffset - kCoverMargin));
    }
}

size_t GameEngineBackground::writeTrimmedLayer(size_t index, size_t out) {
    const LayerCoverage& coverage = _coverage[index];
    const StripMap& m = _maps[index];
    const GLFloatPoint* t = _textureCoords.data() + 6 * index;
    const float tw = float(_texture->pixelsWide()), th = float(_texture->pixelsHigh());
    const float x0 = m.x0, x1 = m.x1, top = m.top, bottom = m.bottom;
    const float uLeft = m.uLeft, uRight = m.uRight, tTop = m.tTop, tBottom = m.tBottom;
    if (!m.valid) return kWhole;
    // Filtering reaches a row beyond each edge: both must have been scanned.
    if (tTop < coverage.firstRow + 1.5f || tBottom > coverage.endRow - 1.0f) return kWhole;

    const float width = float(_sliceWidth);
    const long slices = long(coverage.slices.size());
    const long kFirst = long(std::floor(uRight / width)), kLast = long(std::ceil(uLeft / width)) - 1;
    if (size_t(kLast - kFirst + 1) * 6 > _trimmedSpriteCoords.size() - out) return kWhole;

    // The whole strip's mapping, evaluated at the parts' corners: each part
    // samples what the strip samples at its pixels.
    const float xPerU = m.xPerU, yPerT = m.yPerT;
    const bool leaveOut =
        _leavesOutCovered && ((_opacity == 255 && index + 1 < _maps.size()) || _activeCoverCount > 0);
    const ccColor4B color = _colors[6 * index];
    GLFloatPoint* pos = _trimmedSpriteCoords.data() + out;
    GLFloatPoint* tex = _trimmedTextureCoords.data() + out;
    ccColor4B* col = _trimmedColors.data() + out;
    size_t written = 0;
    for (long k = kLast; k >= kFirst; --k) {  // left to right on screen
        const SliceRows& rows = coverage.slices[size_t((k % slices + slices) % slices)];
        float ta = std::max(rows.top, tTop), tb = std::min(rows.bottom, tBottom);
        if (!(ta < tb)) continue;
        const float ua = std::min(float(k + 1) * width, uLeft), ub = std::max(float(k) * width, uRight);
        if (!(ub < ua)) continue;
        // The strip's own corners where a part reaches them, so its edges
        // stay where they were.
        const float xa = ua == uLeft ? x0 : x0 + (uLeft - ua) * xPerU;
        const float xb = ub == uRight ? x1 : x0 + (uLeft - ub) * xPerU;
        if (leaveOut) {
            leaveOutCovered(index, xa, xb, ta, tb);
            if (!(ta < tb)) continue;
        }
        const float ya = ta == tTop ? top : top + (ta - tTop) * yPerT;
        const float yb = tb == tBottom ? bottom : top + (tb - tTop) * yPerT;
        const float sa = ua == uLeft ? t[0].x : ua / tw, sb = ub == uRight ? t[1].x : ub / tw;
        const float va = ta == tTop ? t[0].y : ta / th, vb = tb == tBottom ? t[2].y : tb / th;
        writeQuadPoints(pos, xa, ya, xb, yb);
        writeQuadPoints(tex, sa, va, sb, vb);
        for (int j = 0; j < 6; ++j) col[j] = color;
        pos += 6;
        tex += 6;
        col += 6;
        written += 6;
    }
    return written;
}

void GameEngineBackground::readBackgroundColor(const Value& value) {
    if (!value.isString()) return;  // a wrong type counts as absent
    std::vector<std::string> parts;
    std::string part;
    for (char c : value.asString() + ",") {
        if (c == ',') {
            parts.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part += c;
        }
    }
    if (parts.size() != 4) {
        _backgroundColor = ccColor4B{255, 255, 255, 255};
        _backgroundColorDefined = false;
        return;
    }
    uint8_t channel[4];
    for (int i = 0; i < 4; ++i) channel[i] = uint8_t(Value(parts[size_t(i)]).intValue() & 0xFF);
    _backgroundColor = ccColor4B{channel[0], channel[1], channel[2], channel[3]};
    _backgroundColorDefined = true;
}

void GameEngineBackground::addLayerFromDict(const Value& dict) {
    const Value* frame = dict.find("FrameName");
    if (!frame || !frame->isString() || !_spriteSheet->containsFrameName(frame->asString())) return;
    Ref<GameEngineBackgroundLayerInfo> layer =
        GameEngineBackgroundLayerInfo::infoWithName(frame->asString(), _spriteSheet, int32_t(layerCount()));
    if (!layer) return;
    GameEngineDevice* device = GameEngineDevice::Instance();
    CGPoint position = pointFromValue(dict.find("Position"), CGPointZero);
    if (!device->isRetinaDevice() && !device->isIPad()) position = CGPointMake(position.x / 2, position.y / 2);
    layer->setPosition(position);
    layer->setCameraScaleFactor(pointFromValue(dict.find("cameraScaleFactor"), CGPointMake(0.2, 0.2)));
    if (dict.contains("offset")) layer->setOffset(pointFromValue(dict.find("offset"), CGPointZero));
    if (dict.contains("autoScrollSpeed")) layer->setAutoScrollSpeed(pointFromValue(dict.find("autoScrollSpeed"), CGPointZero));
    _layers->addObject(layer);
}

size_t GameEngineBackground::layerCount() const { return _layers ? _layers->count() : 0; }

GameEngineBackgroundLayerInfo* GameEngineBackground::layerAt(size_t index) const {
    return index < layerCount() ? static_cast<GameEngineBackgroundLayerInfo*>(_layers->objectAtIndex(index)) : nullptr;
}

void GameEngineBackground::setOpacity(uint8_t opacity) {
    _opacity = opacity;
    for (ccColor4B& c : _colors) c = ccColor4B{opacity, opacity, opacity, opacity};
}

void GameEngineBackground::setScale(float scale) {
    CCNode::setScale(scale);
    for (size_t i = 0; i < layerCount(); ++i) layerAt(i)->setScale(scale);
    reserveTrimmedVertices();
}

void GameEngineBackground::setPositionShift(const CGPoint& shift) {
    _positionShift = shift;
    for (size_t i = 0; i < layerCount(); ++i) layerAt(i)->setPositionShift(shift);
}

void GameEngineBackground::setCameraScaleFactor(const CGPoint& factor, size_t layerIndex) {
    if (GameEngineBackgroundLayerInfo* layer = layerAt(layerIndex)) layer->setCameraScaleFactor(factor);
}

void GameEngineBackground::setParent(CCNode* parent) {
    CCNode::setParent(parent);
    const ccColor4B clear = parent && _backgroundColorDefined ? _backgroundColor : ccColor4B{0, 0, 0, 0};
    GameEngineDevice::Instance()->setBackgroundColor(clear);
}

void GameEngineBackground::draw() {
    const size_t count = layerCount();
    if (count == 0 || !_texture) return;
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    ccGLBindTextureUnit0(_texture->name());

    for (size_t i = 0; i < count; ++i)
        layerAt(i)->drawToColorArray(_colors.data(), _textureCoords.data(), _spriteCoords.data());

    const GLFloatPoint* positions = _spriteCoords.data();
    const GLFloatPoint* texCoords = _textureCoords.data();
    const ccColor4B* colors = _colors.data();
    size_t vertices = 6 * count;
    if (_trimsEmptyParts && !_coverage.empty()) {
        for (size_t i = 0; i < count; ++i) _maps[i] = stripMap(i);
        _activeCoverCount = 0;
        if (_leavesOutCovered) {
            if (_opacity == 255) measureOpaqueHeights();
            findActiveCovers();
        }
        size_t out = 0;
        bool fits = true;
        for (size_t i = 0; i < count && fits; ++i) {
            const size_t written = writeTrimmedLayer(i, out);
            if (written != kWhole) {
                out += written;
            } else if ((fits = _trimmedSpriteCoords.size() - out >= 6)) {
                std::copy_n(_spriteCoords.data() + 6 * i, 6, _trimmedSpriteCoords.data() + out);
                std::copy_n(_textureCoords.data() + 6 * i, 6, _trimmedTextureCoords.data() + out);
                std::copy_n(_colors.data() + 6 * i, 6, _trimmedColors.data() + out);
                out += 6;
            }
        }
        if (fits) {
            positions = _trimmedSpriteCoords.data();
            texCoords = _trimmedTextureCoords.data();
            colors = _trimmedColors.data();
            vertices = out;
        }
    }
    _drawnVertexCount = vertices;
    _drawnPositions = positions;

    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices));
    ccDrawCallCount++;
}
