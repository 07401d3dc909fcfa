#pragma once
// A nine-slice sprite: one image stretched to any size while its corners keep
// theirs. Vertical lines at the cap width from each side and horizontal lines
// at the cap height from top and bottom cut it into nine slices, drawn as
// three triangle strips of eight vertices.

#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTexture2D.h"
#include "Ref.h"
#include "ccTypes.h"

// Position, colour (floats 0-1) and texture coordinate: 32 bytes.
struct ccV2F_C4F_T2F {
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
};

class GameEngineSprite9 : public CCNode,
                          public CCRGBAProtocol,
                          public CCTextureProtocol,
                          public CCOpacityModifyRGBProtocol {
public:
    static constexpr int kVertexCount = 24;

    // Null when the image does not load.
    static Ref<GameEngineSprite9> spriteWithFile(const std::string& file, float leftCapWidth, float topCapHeight);

    GameEngineSprite9();
    bool initWithFile(const std::string& file, float leftCapWidth, float topCapHeight);
    bool initWithTexture(CCTexture2D* texture);
    bool initWithTexture(CCTexture2D* texture, const CGRect& rect);
    bool init() override;

    // Builds the sprite at that size (points).
    void scale9(const CGSize& size);
    // Builds at a size the caps fit into and scales the node down to the
    // asked size, so corners are never squeezed.
    void adaptiveScale9(const CGSize& size);

    void setTextureRect(const CGRect& rect);
    void setTextureRectInPixels(const CGRect& rect, const CGSize& untrimmedSize);
    void updateTextureCoords(const CGRect& rectInPixels);
    void updateVertices();
    void updateColor();

    // CCRGBAProtocol (no cascading: displayed values are the node's own).
    ccColor3B color() const override;
    void setColor(const ccColor3B& color) override;
    ccColor3B displayedColor() const override { return color(); }
    bool isCascadeColorEnabled() const override { return false; }
    void setCascadeColorEnabled(bool) override {}
    void updateDisplayedColor(const ccColor3B&) override {}
    uint8_t opacity() const override { return _opacity; }
    void setOpacity(uint8_t opacity) override;
    uint8_t displayedOpacity() const override { return _opacity; }
    bool isCascadeOpacityEnabled() const override { return false; }
    void setCascadeOpacityEnabled(bool) override {}
    void updateDisplayedOpacity(uint8_t) override {}

    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }

    CCTexture2D* texture() const override { return _texture; }
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    void updateBlendFunc();

    void draw() override;

    CGSize capSize() const { return _capSize; }
    CGSize spriteSize() const { return _spriteSize; }
    const ccV2F_C4F_T2F* vertexData() const { return _vertexData; }
    int vertexDataCount() const { return kVertexCount; }
    const CGRect& textureRect() const { return _rect; }

private:
    CGSize _capSize;
    CGSize _spriteSize;
    CGSize _capSizeInPixels;
    CGSize _spriteSizeInPixels;
    ccV2F_C4F_T2F _vertexData[kVertexCount] = {};  // zeroed until the first build
    ccBlendFunc _blendFunc{};
    Ref<CCTexture2D> _texture;
    CGRect _rect;
    CGRect _rectInPixels;
    uint8_t _opacity = 255;
    ccColor3B _color{255, 255, 255};
    ccColor3B _colorUnmodified{255, 255, 255};
    bool _opacityModifyRGB = true;
};
