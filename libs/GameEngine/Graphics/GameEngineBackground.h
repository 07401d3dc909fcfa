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
//
// The same read also finds, per slice, the rows that are fully opaque. Under
// the blend (ONE, ONE_MINUS_SRC_ALPHA) a fragment of alpha 1 replaces what
// is under it, so where a later layer is at full opacity, an earlier layer's
// parts leave out the rows that the later layer's opaque rows cover on
// screen in this frame (shortened at their top or bottom): the picture stays
// byte for byte the same.
//
// Art drawn after the background in the same scene can hide it the same way:
// a GameEngineBackgroundCover (the terrain's fill) tells which heights it
// covers with opaque fragments over a range of x in its own space, and while
// it is registered, in the running scene, visible, drawn after the
// background and placed by scale and translation only, the parts leave
// those rows out too.

#include <array>
#include <string>
#include <vector>

#include "CCArray.h"
#include "CCNode.h"
#include "GameEngineBackgroundLayerInfo.h"
#include "GameEngineSpriteSheet.h"
#include "Value.h"

// Art that covers what is under it with fragments of alpha exactly 1.
class GameEngineBackgroundCover {
public:
    virtual ~GameEngineBackgroundCover() = default;
    // The node that draws it.
    virtual CCNode* coverNode() = 0;
    // Heights low..high (own space) that it covers at every x in xa..xb
    // (own space, xa <= xb); false when it covers nothing over all of them.
    virtual bool coveredHeights(float xa, float xb, float& low, float& high) const = 0;
};

class GameEngineBackground : public CCNode {
public:
    // Covers that backgrounds look at each frame (registered while in a
    // scene; each checks the cover's place in the scene itself).
    static void addCover(GameEngineBackgroundCover* cover);
    static void removeCover(GameEngineBackgroundCover* cover);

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
    // Whether parts of earlier layers leave out what opaque parts drawn
    // later cover (on by default; only trimmed strips are shortened).
    void setLeavesOutCovered(bool leave) { _leavesOutCovered = leave; }
    bool leavesOutCovered() const { return _leavesOutCovered; }
    // Whether the texels of the layers' frames were read at load.
    bool hasCoverage() const { return !_coverage.empty(); }
    // Vertices handed to the last draw call.
    size_t drawnVertexCount() const { return _drawnVertexCount; }
    // Positions handed to the last draw call (drawnVertexCount of them).
    const GLFloatPoint* drawnPositions() const { return _drawnPositions; }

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
        // Per slice, the rows [top, bottom) (texture rows, continuous) where
        // bilinear sampling anywhere in the slice's columns reaches only
        // texels of alpha 255; top >= bottom when there are none.
        std::vector<SliceRows> opaque;
    };
    // Where a layer's strip lies this frame: x0..x1 and top..bottom on
    // screen, texel columns uLeft down to uRight and rows tTop..tBottom (from
    // the image's top, unwrapped), and the strip's mapping between them.
    struct StripMap {
        float x0 = 0, x1 = 0, top = 0, bottom = 0;
        float uLeft = 0, uRight = 0, tTop = 0, tBottom = 0;
        float xPerU = 0, yPerT = 0;
        bool valid = false;
    };
    StripMap stripMap(size_t index) const;
    // Narrows a part of layer index, rows [ta, tb) over screen columns
    // xa..xb, to leave out rows that later layers and covers hide with
    // opaque fragments this frame; ta >= tb afterwards when nothing is left.
    void leaveOutCovered(size_t index, float xa, float xb, float& ta, float& tb) const;
    // A cover drawn after this node this frame, and the mapping of x from
    // this node's space to the cover's and of y back.
    struct ActiveCover {
        GameEngineBackgroundCover* cover = nullptr;
        double xScale = 1, xOffset = 0, yScale = 1, yOffset = 0;
    };
    static constexpr size_t kMaxActiveCovers = 32;
    void findActiveCovers();
    bool drawnAfterThis(CCNode* other);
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
    bool _leavesOutCovered = true;
    std::vector<StripMap> _maps;  // one per layer, filled each frame
    // Per layer and slice, the screen heights its opaque rows cover this
    // frame, less the margin (low >= high: none); filled each frame.
    struct Heights {
        float low = 0, high = 0;
    };
    std::vector<Heights> _opaqueHeights;
    void measureOpaqueHeights();
    std::array<ActiveCover, kMaxActiveCovers> _activeCovers{};
    size_t _activeCoverCount = 0;
    size_t _sliceWidth = 0;
    std::vector<LayerCoverage> _coverage;  // one per layer, or none
    std::vector<GLFloatPoint> _trimmedSpriteCoords;
    std::vector<GLFloatPoint> _trimmedTextureCoords;
    std::vector<ccColor4B> _trimmedColors;
    size_t _drawnVertexCount = 0;
    const GLFloatPoint* _drawnPositions = nullptr;
};
