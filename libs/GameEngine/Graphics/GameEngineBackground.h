#pragma once
// The scenery behind the race: horizontal strips of one sprite sheet, each
// scrolling with the camera at its own rate and optionally drifting, all
// drawn in one call. The node stays at the scene's origin; the strips scroll
// through their texture coordinates. While it is in a scene, its colour is
// the GL clear colour.

#include <string>
#include <vector>

#include "CCArray.h"
#include "CCNode.h"
#include "GameEngineBackgroundLayerInfo.h"
#include "GameEngineSpriteSheet.h"
#include "Value.h"

class GameEngineBackground : public CCNode {
public:
    // Layers beyond this many are ignored (with a log line).
    static constexpr size_t kMaxLayers = 64;

    // Null (with the log line "GameEngineBackground: invalid background file
    // NAME") when the file is missing or not a property list.
    static Ref<GameEngineBackground> backgroundFromFile(const std::string& fileName);

    GameEngineBackground();
    ~GameEngineBackground() override;
    bool initFromFile(const std::string& fileName);

    void setOpacity(uint8_t opacity);
    uint8_t opacity() const { return _opacity; }
    void setScale(float scale) override;
    void setPositionShift(const CGPoint& shift);
    const CGPoint& positionShift() const { return _positionShift; }
    void setCameraScaleFactor(const CGPoint& factor, size_t layerIndex);
    void setParent(CCNode* parent) override;
    void draw() override;

    GameEngineSpriteSheet* spriteSheet() const { return _spriteSheet; }
    CCTexture2D* texture() const { return _texture; }
    CCArray* layers() const { return _layers; }
    GameEngineBackgroundLayerInfo* layerAt(size_t index) const;
    size_t layerCount() const;
    ccColor4B backgroundColor() const { return _backgroundColor; }
    bool backgroundColorDefined() const { return _backgroundColorDefined; }

    // The arrays of the last draw (6 vertices per layer), for tests.
    const GLFloatPoint* spriteCoords() const { return _spriteCoords.data(); }
    const GLFloatPoint* textureCoords() const { return _textureCoords.data(); }
    const ccColor4B* colors() const { return _colors.data(); }

private:
    void addLayerFromDict(const Value& dict);
    void readBackgroundColor(const Value& value);
    void releaseArt();

    Ref<GameEngineSpriteSheet> _spriteSheet;
    Ref<CCTexture2D> _texture;
    Ref<CCArray> _layers;
    uint8_t _opacity = 255;
    std::vector<ccColor4B> _colors;
    std::vector<GLFloatPoint> _spriteCoords;
    std::vector<GLFloatPoint> _textureCoords;
    ccBlendFunc _blendFunc{};
    CGPoint _positionShift;
    ccColor4B _backgroundColor{};
    bool _backgroundColorDefined = false;
};
