#pragma once
// The scenery behind the race: horizontal strips of one sprite sheet, each
// scrolling with the camera at its own rate and optionally drifting, all
// drawn in one call. The node stays at the scene's origin; the strips scroll
// through their texture coordinates. While it is in a scene, its colour is
// the GL clear colour.
//
// Most of a strip's texels are fully transparent (sky above hills, gaps
// between clouds). At load the sheet's texels are read back once and, for
// each column slice of each layer's frame, the rows holding anything but
// transparent black are kept; a frame then draws only the parts of each
// strip over those rows, mapped exactly as the whole strip would be, so the
// rasteriser skips the empty parts and the picture stays the same.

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

    // Whether strips are cut down to their non-empty parts (on by default;
    // without the sheet's texels every strip is drawn whole anyway).
    void setTrimsEmptyParts(bool trim) { _trimsEmptyParts = trim; }
    bool trimsEmptyParts() const { return _trimsEmptyParts; }
    // Whether the texels of the layers' frames were read at load.
    bool hasCoverage() const { return !_coverage.empty(); }
    // Vertices handed to the last draw call.
    size_t drawnVertexCount() const { return _drawnVertexCount; }

    // The arrays of the last draw (6 vertices per layer), for tests.
    const GLFloatPoint* spriteCoords() const { return _spriteCoords.data(); }
    const GLFloatPoint* textureCoords() const { return _textureCoords.data(); }
    const ccColor4B* colors() const { return _colors.data(); }

private:
    // Texel rows of one column slice of a layer's frame that hold anything
    // not transparent, widened so bilinear sampling at their edges only
    // reaches texels that are transparent: [top, bottom) in texture rows
    // from the image's top; top >= bottom when the slice is empty.
    struct SliceRows {
        float top = 0, bottom = 0;
    };
    struct LayerCoverage {
        // The scanned rows [firstRow, endRow): the frame and a margin.
        float firstRow = 0, endRow = 0;
        std::vector<SliceRows> slices;  // sliceWidth texel columns each
    };
    void measureCoverage();
    void reserveTrimmedVertices();
    // Writes the parts of a layer's strip over its non-empty slices at out;
    // the number of vertices written, or SIZE_MAX when the strip has to be
    // drawn whole (it samples rows outside the scan or does not fit).
    size_t writeTrimmedLayer(size_t index, size_t out);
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

    bool _trimsEmptyParts = true;
    size_t _sliceWidth = 0;
    std::vector<LayerCoverage> _coverage;  // one per layer, or none
    std::vector<GLFloatPoint> _trimmedSpriteCoords;
    std::vector<GLFloatPoint> _trimmedTextureCoords;
    std::vector<ccColor4B> _trimmedColors;
    size_t _drawnVertexCount = 0;
};
