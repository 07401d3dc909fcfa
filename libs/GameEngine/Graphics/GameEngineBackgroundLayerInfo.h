#pragma once
// One strip of a layered background: a horizontal band of the sheet's
// texture that scrolls with the camera at its own rate and may drift by
// itself. Sizes are in texture pixels unless said otherwise.

#include <string>

#include "CCTexture2D.h"
#include "Geometry.h"
#include "Ref.h"
#include "ccTypes.h"

class GameEngineSpriteSheet;

// Two floats, as the background's vertex arrays hold positions and texture
// coordinates.
struct GLFloatPoint {
    float x = 0, y = 0;
};

// A rectangle as the background draws it: two triangles, six points, in
// the order top-left, top-right, bottom-left, top-right, bottom-left,
// bottom-right. Positions and texture coordinates share the layout, and the
// background reads a strip's corners back from it.
inline void writeQuadPoints(GLFloatPoint* out, float left, float top, float right, float bottom) {
    out[0] = {left, top};
    out[1] = {right, top};
    out[2] = {left, bottom};
    out[3] = {right, top};
    out[4] = {left, bottom};
    out[5] = {right, bottom};
}

class GameEngineBackgroundLayerInfo : public Object {
public:
    static Ref<GameEngineBackgroundLayerInfo> infoWithName(const std::string& frameName, GameEngineSpriteSheet* sheet,
                                                           int32_t index);
    bool initWithName(const std::string& frameName, GameEngineSpriteSheet* sheet, int32_t index);

    void setScale(float scale);
    // Points in; stored in texture pixels.
    void setCameraScaleFactor(const CGPoint& factor);
    void setOffset(const CGPoint& offset);
    void setPosition(const CGPoint& position) { _position = position; }
    void setPositionShift(const CGPoint& shift) { _positionShift = shift; }
    void setAutoScrollSpeed(const CGPoint& speed) { _autoScrollSpeed = speed; }
    void setAutoScrollOffset(const CGPoint& offset) { _autoScrollOffset = offset; }

    // Advances the drift and writes the strip's six vertices at its start
    // index; the colours are left alone.
    void drawToColorArray(ccColor4B* colors, GLFloatPoint* texCoords, GLFloatPoint* vertices);

    const CGPoint& originInTexturePX() const { return _originInTexturePX; }
    CCTexture2D* texture() const { return _texture; }
    float retinaFactor() const { return _retinaFactor; }
    const CGSize& textureSizePX() const { return _textureSizePX; }
    const CGSize& sizeInSheetPX() const { return _sizeInSheetPX; }
    float spriteWidthPX() const { return _spriteWidthPX; }
    float scale() const { return _scale; }
    const CGPoint& cameraScaleFactor() const { return _cameraScaleFactor; }
    int32_t arrayStartIndex() const { return _arrayStartIndex; }
    const CGSize& textureUnitGL() const { return _textureUnitGL; }
    const CGPoint& position() const { return _position; }
    const CGPoint& positionShift() const { return _positionShift; }
    const CGPoint& offset() const { return _offset; }
    const CGPoint& autoScrollSpeed() const { return _autoScrollSpeed; }
    const CGPoint& autoScrollOffset() const { return _autoScrollOffset; }

private:
    CGPoint _originInTexturePX;
    Ref<CCTexture2D> _texture;
    float _retinaFactor = 1;
    CGSize _textureSizePX;
    CGSize _sizeInSheetPX;
    float _spriteWidthPX = 0;
    float _scale = 1;
    CGPoint _cameraScaleFactor;
    int32_t _arrayStartIndex = 0;
    CGSize _textureUnitGL;
    CGPoint _position;
    CGPoint _positionShift;
    CGPoint _offset;
    CGPoint _autoScrollSpeed;
    CGPoint _autoScrollOffset;
};
