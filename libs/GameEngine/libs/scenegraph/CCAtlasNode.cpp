/*
 * Sets up and draws a tile-grid node over a texture atlas. initWithTexture creates the atlas and
 * sets the blend function and the opacity premultiplication from whether the texture has
 * premultiplied alpha. It also counts the tiles that fit and fetches the shader with its colour
 * uniform. The colour setters keep the unmodified colour and hand the base node a copy scaled by
 * opacity when premultiplication is on. draw sends the displayed colour to u_color and draws
 * _quadsToDraw quads from the first one, which subclasses fill through updateAtlasValues.
 */
#include "CCAtlasNode.h"

#include <GLES2/gl2.h>

#include <stdexcept>

#include "Assert.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "ccGLStateCache.h"

Ref<CCAtlasNode> CCAtlasNode::atlasWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                                uint64_t itemsToRender) {
    Ref<CCAtlasNode> node(new CCAtlasNode());
    if (!node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) return nullptr;
    return node;
}

CCAtlasNode::CCAtlasNode() = default;
CCAtlasNode::~CCAtlasNode() = default;

bool CCAtlasNode::init() {
    VM_ASSERT(false, "Not supported - Use initWtihTileFile instead");
    return false;
}

bool CCAtlasNode::initWithTileFile(const std::string& tile, uint64_t tileWidth, uint64_t tileHeight,
                                   uint64_t itemsToRender) {
    // A missing image gives a node without a texture, which draws nothing.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, uint64_t tileWidth, uint64_t tileHeight,
                                  uint64_t itemsToRender) {
    if (!CCNodeRGBA::init()) return false;
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = ccWHITE;
    _opacityModifyRGB = true;
    // The default for premultiplied textures; updateBlendFunc replaces it when the texture is
    // missing or not premultiplied.
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    _textureAtlas = CCTextureAtlas::textureAtlasWithTexture(texture, itemsToRender);
    // Atlas creation failing makes the whole init fail.
    if (!_textureAtlas) return false;

    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // Starts equal to the atlas capacity; setQuadsToDraw can change it.
    _quadsToDraw = itemsToRender;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
    _uniformColor = _shaderProgram ? _shaderProgram->uniformLocationForName("u_color") : -1;
    return true;
}

void CCAtlasNode::calculateMaxItems() {
    CCTexture2D* texture = _textureAtlas ? _textureAtlas->texture() : nullptr;
    // A zero tile size would divide by zero, so it yields no tiles, as does a missing texture.
    if (!texture || _itemWidth == 0 || _itemHeight == 0) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    CGSize size = texture->contentSize();
    // Partial tiles are dropped: a 100x70 texture with 32x32 tiles gives 3 per row and 2 per
    // column.
    _itemsPerColumn = uint64_t(size.height / double(_itemHeight));
    _itemsPerRow = uint64_t(size.width / double(_itemWidth));
}

void CCAtlasNode::updateAtlasValues() {
    throw std::logic_error("CCAtlasNode:Abstract: updateAtlasValue not overriden");
}

void CCAtlasNode::draw() {
    // Without a texture (its image did not load) there is nothing to show.
    if (!texture()) return;
    ccGLApplyServerState(_glServerState);
    VM_ASSERT(_shaderProgram, "No shader program set for node: %s", description().c_str());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLBlendFuncCached(_blendFunc.src, _blendFunc.dst);
    const GLfloat colors[4] = {_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                               _displayedOpacity / 255.0f};
    _shaderProgram->setUniformLocationWith4fv(_uniformColor, colors, 1);
    _textureAtlas->drawNumberOfQuads(_quadsToDraw, 0);
}

// --- colour ---

ccColor3B CCAtlasNode::color() const { return _opacityModifyRGB ? _colorUnmodified : _realColor; }

void CCAtlasNode::setColor(const ccColor3B& color) {
    _colorUnmodified = color;
    ccColor3B tmp = color;
    if (_opacityModifyRGB) {
        // Integer arithmetic after promotion: with opacity 128, a red of 200 becomes 200 * 128 /
        // 255 = 100.
        tmp.r = uint8_t(tmp.r * _displayedOpacity / 255);
        tmp.g = uint8_t(tmp.g * _displayedOpacity / 255);
        tmp.b = uint8_t(tmp.b * _displayedOpacity / 255);
    }
    CCNodeRGBA::setColor(tmp);
}

void CCAtlasNode::setOpacity(uint8_t opacity) {
    CCNodeRGBA::setOpacity(opacity);
    // Reapplies the stored colour so that the premultiplied copy follows the new opacity.
    if (_opacityModifyRGB) setColor(_colorUnmodified);
}

void CCAtlasNode::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, so the colour the caller saw survives the switch.
    ccColor3B oldColor = color();
    _opacityModifyRGB = modify;
    setColor(oldColor);
}

void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* t = texture();
    _opacityModifyRGB = t && t->hasPremultipliedAlpha();
}

// --- texture ---

void CCAtlasNode::updateBlendFunc() {
    CCTexture2D* t = texture();
    if (!t || !t->hasPremultipliedAlpha()) _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    // updateBlendFunc only switches to source-alpha blending; for a premultiplied texture it
    // leaves the current function as it is.
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

CCTexture2D* CCAtlasNode::texture() const { return _textureAtlas ? _textureAtlas->texture() : nullptr; }

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }
