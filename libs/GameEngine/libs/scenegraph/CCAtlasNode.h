#pragma once
// A grid of equally sized tiles of one texture drawn as the quads of a texture
// atlas with one draw call, tinted by the node's displayed colour through the
// shader's "u_color" uniform. Abstract: a subclass decides which tile each
// quad shows (updateAtlasValues).

#include <cstdint>
#include <string>

#include "CCNodeRGBA.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCTexture2D;
class CCTextureAtlas;

class CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol, public CCOpacityModifyRGBProtocol {
public:
    // An image that cannot be loaded gives a node that draws nothing.
    static Ref<CCAtlasNode> atlasWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                              uint64_t itemsToRender);

    CCAtlasNode();
    ~CCAtlasNode() override;

    // Not supported: fails an assertion.
    bool init() override;
    // The texture through the texture cache; without it the node draws nothing.
    virtual bool initWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                  uint64_t itemsToRender);
    // Tile size in points; itemsToRender is the atlas capacity.
    virtual bool initWithTexture(CCTexture2D* texture, uint64_t tileWidth, uint64_t tileHeight,
                                 uint64_t itemsToRender);

    // Tiles per row and column of the texture.
    void calculateMaxItems();
    // Writes the quads; subclasses must override.
    virtual void updateAtlasValues();

    void draw() override;

    // --- colour (premultiplied by opacity when the texture is) ---
    ccColor3B color() const override;
    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateOpacityModifyRGB();

    // --- texture and blending ---
    void updateBlendFunc();
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    CCTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas);
    uint64_t quadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(uint64_t quads) { _quadsToDraw = quads; }
    uint64_t itemsPerRow() const { return _itemsPerRow; }
    uint64_t itemsPerColumn() const { return _itemsPerColumn; }
    uint64_t itemWidth() const { return _itemWidth; }
    uint64_t itemHeight() const { return _itemHeight; }

protected:
    Ref<CCTextureAtlas> _textureAtlas;
    uint64_t _itemsPerRow = 0;
    uint64_t _itemsPerColumn = 0;
    uint64_t _itemWidth = 0;
    uint64_t _itemHeight = 0;
    uint64_t _quadsToDraw = 0;
    ccBlendFunc _blendFunc;
    ccColor3B _colorUnmodified = ccWHITE;
    bool _opacityModifyRGB = true;
    int32_t _uniformColor = -1;
};
