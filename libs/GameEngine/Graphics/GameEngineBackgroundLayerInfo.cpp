/*
 * Sets up one background strip from a sprite-sheet frame and writes its quad each frame. At load,
 * the frame's place and size are turned into texture pixels. On each draw, the camera position,
 * the shift, the drift and the offset give scroll amounts sx and sy in texture pixels. These pick
 * the strip's texel columns and how much of its height shows. initWithName must succeed before
 * drawToColorArray, which reads the texture size, frame size and width set there.
 */
#include "GameEngineBackgroundLayerInfo.h"

#include <algorithm>

#include "CCSpriteBatchNode.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineSpriteSheet.h"

Ref<GameEngineBackgroundLayerInfo> GameEngineBackgroundLayerInfo::infoWithName(const std::string& frameName,
                                                                               GameEngineSpriteSheet* sheet,
                                                                               int32_t index) {
    Ref<GameEngineBackgroundLayerInfo> info = makeRef<GameEngineBackgroundLayerInfo>();
    return info->initWithName(frameName, sheet, index) ? info : nullptr;
}

bool GameEngineBackgroundLayerInfo::initWithName(const std::string& frameName, GameEngineSpriteSheet* sheet,
                                                 int32_t index) {
    if (!sheet || !sheet->spriteBatchNode()) return false;
    GameEngineDevice* device = GameEngineDevice::Instance();
    // Six vertices per layer, so layer index 2 starts at entry 12 of the shared arrays.
    _arrayStartIndex = index * 6;
    _texture = sheet->spriteBatchNode()->texture();
    if (!_texture) return false;
    _retinaFactor = device->isRetinaDevice() || device->isIPad() ? 2.0f : 1.0f;
    _textureSizePX = CGSizeMake(double(_texture->pixelsWide()), double(_texture->pixelsHigh()));
    const CGRect frame = sheet->getRectForFrame(frameName);
    // The frame's rectangle is in points from the texture's top; the origin
    // counts texture pixels from its bottom.
    const double heightInPoints = _texture->contentSize().height;
    // Example: with a texture 512 points high, a frame at y 100 that is 50 high, and factor 2, the
    // origin is 2 * (512 - 150) = 724 pixels from the bottom.
    _originInTexturePX = CGPointMake(0, _retinaFactor * (heightInPoints - (frame.origin.y + frame.size.height)));
    _sizeInSheetPX = CGSizeMake(frame.size.width * _retinaFactor, frame.size.height * _retinaFactor);
    _textureUnitGL = CGSizeMake(1.0 / _textureSizePX.width, 1.0 / _textureSizePX.height);
    _autoScrollSpeed = CGPointZero;
    // Runs last because setScale reads _retinaFactor to fix the strip width.
    setScale(1);
    return true;
}

void GameEngineBackgroundLayerInfo::setScale(float scale) {
    _scale = scale;
    const double width = GameEngineDevice::Instance()->logicalScreenSize().width;
    // Example: a screen 480 points wide with factor 2 gives 960 texture pixels at scale 1 and 480
    // at scale 2.
    _spriteWidthPX = float(width * _retinaFactor / scale);
}

void GameEngineBackgroundLayerInfo::setCameraScaleFactor(const CGPoint& factor) {
    _cameraScaleFactor = CGPointMake(factor.x * _retinaFactor, factor.y * _retinaFactor);
}

void GameEngineBackgroundLayerInfo::setOffset(const CGPoint& offset) {
    // y is negated, so a positive offset lowers sy and shows more of the strip's height.
    _offset = CGPointMake(offset.x * _retinaFactor, -(offset.y * _retinaFactor));
}

void GameEngineBackgroundLayerInfo::drawToColorArray(ccColor4B*, GLFloatPoint* texCoords, GLFloatPoint* vertices) {
    // The drift is added once per call, so its speed is per drawn frame.
    _autoScrollOffset.x += _autoScrollSpeed.x;
    _autoScrollOffset.y += _autoScrollSpeed.y;

    const CGPoint camera = GameEngineCamera::Instance()->position();
    const float sx =
        float((camera.x + _positionShift.x + _autoScrollOffset.x) * _cameraScaleFactor.x + _offset.x);
    const float sy =
        float((camera.y + _positionShift.y + _autoScrollOffset.y) * _cameraScaleFactor.y + _offset.y);

    const float d = GameEngineDevice::Instance()->isRetinaDevice() ? 2.0f : 1.0f;
    // Visible rows are the frame height less the vertical scroll, never below -1. Example: a
    // height of 200 with sy 50 gives 150 pixels, drawn 75 points high when d is 2.
    const float h = std::max(float(_sizeInSheetPX.height) - sy, -1.0f);
    const float w = _spriteWidthPX / d;
    const float x = float(_position.x), y = float(_position.y);
    const float top = y + h / d;

    writeQuadPoints(vertices + _arrayStartIndex, x, top, x + w, y);

    const float tw = float(_textureSizePX.width), th = float(_textureSizePX.height);
    // Texture coordinates are 1 - pixels / size, so a larger sx lowers both u values.
    auto u = [tw](float a) { return 1.0f - a / tw; };
    auto vv = [th](float b) { return 1.0f - b / th; };
    const float left = u(sx), right = u(sx + _spriteWidthPX);
    const float texTop = vv(float(_sizeInSheetPX.height + _originInTexturePX.y));
    // Raising sy raises the bottom texel row by sy, leaving out the strip's lowest sy rows to
    // match h.
    const float texBottom = vv(sy + float(_originInTexturePX.y));
    writeQuadPoints(texCoords + _arrayStartIndex, left, texTop, right, texBottom);
}
