#include "GameEngineBackground.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>

#include "AppPaths.h"
#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTextureCache.h"
#include "GameEngineDevice.h"
#include "Log.h"
#include "PropertyList.h"
#include "ccGLStateCache.h"

namespace {

bool isPowerOfTwo(uint64_t v) { return v > 0 && (v & (v - 1)) == 0; }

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

}  // namespace

Ref<GameEngineBackground> GameEngineBackground::backgroundFromFile(const std::string& fileName) {
    Ref<GameEngineBackground> b = makeRef<GameEngineBackground>();
    return b->initFromFile(fileName) ? b : nullptr;
}

GameEngineBackground::GameEngineBackground() = default;

GameEngineBackground::~GameEngineBackground() { releaseArt(); }

void GameEngineBackground::releaseArt() {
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
                if (layers.isArray()) {
                    size_t used = 0;
                    for (const Value& entry : layers.asArray()) {
                        if (used == kMaxLayers) {
                            VMLog("GameEngineBackground: %s has more than %zu layers, the rest are ignored",
                                  fileName.c_str(), kMaxLayers);
                            break;
                        }
                        ++used;
                        addLayerFromDict(entry);
                    }
                }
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
    return true;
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

    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_PosColorTex);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _spriteCoords.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _textureCoords.data());
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colors.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * count));
    ccDrawCallCount++;
}
