/*
 * Draws a string with a character map of fixed-size cells: each byte picks one cell of the atlas
 * texture by its offset from the first mapped character and becomes one quad in the texture atlas.
 * A label is made either from an image and explicit cell size, or from a property list giving
 * version, textureFilename, itemWidth, itemHeight and firstChar; both paths end in the texture
 * overload, which sets up the atlas node and calls setString. setString grows the atlas when it
 * must, then updateAtlasValues rewrites one quad per byte, and the content size and quad count
 * follow the string's length.
 */
#include "CCLabelAtlas.h"

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

// The folder part of a path as passed ("" without one), joined with a name.
std::string siblingPath(const std::string& path, const std::string& name) {
    // "fonts/digits.plist" with "digits.png" gives "fonts/digits.png", "digits.plist" gives
    // "digits.png", and "/digits.plist" gives "/digits.png".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return name;
    if (slash == 0) return "/" + name;
    return path.substr(0, slash) + "/" + name;
}

}  // namespace

Ref<CCLabelAtlas> CCLabelAtlas::labelWithString(const std::string& string, const std::string& charMapFile,
                                                uint64_t itemWidth, uint64_t itemHeight, uint64_t startCharMap) {
    Ref<CCLabelAtlas> label(new CCLabelAtlas());
    if (!label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) return nullptr;
    return label;
}

Ref<CCLabelAtlas> CCLabelAtlas::labelWithString(const std::string& string, const std::string& fntFile) {
    Ref<CCLabelAtlas> label(new CCLabelAtlas());
    if (!label->initWithString(string, fntFile)) return nullptr;
    return label;
}

CCLabelAtlas::CCLabelAtlas() = default;
CCLabelAtlas::~CCLabelAtlas() = default;

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    std::string error = "file not found";
    std::optional<Value> dict;
    // An empty path means the file was not found, so error keeps "file not found"; readFile may
    // put its own message there.
    if (!path.empty()) dict = PropertyList::readFile(path, &error);
    if (!dict || !dict->isDictionary()) {
        if (dict) error = "not a dictionary";
        VMLog("scenegraph: CCLabelAtlas: cannot read character map %s: %s", fntFile.c_str(), error.c_str());
        return false;
    }
    const Value* version = dict->find("version");
    // Only version 1 is read, and a missing key is treated like an unsupported version.
    if (!version || version->intValue() != 1) {
        VMLog("scenegraph: CCLabelAtlas: %s: Unsupported version. Upgrade scenegraph version", fntFile.c_str());
        return false;
    }
    const Value* textureFilename = dict->find("textureFilename");
    const std::string imageName = textureFilename ? textureFilename->stringValue() : std::string();
    if (imageName.empty()) {
        VMLog("scenegraph: CCLabelAtlas: %s: no textureFilename", fntFile.c_str());
        return false;
    }
    // The image path is taken relative to fntFile as passed, not to the resolved full path.
    std::string image = siblingPath(fntFile, imageName);
    const float scale = ccSharedScaleFactor;
    auto number = [&](const char* key) {
        const Value* v = dict->find(key);
        // A missing key counts as 0.
        return v ? v->intValue() : 0;
    };
    // The file gives sizes in pixels, which are divided by the content scale factor to get points:
    // 32 pixels at scale 2 give 16.
    uint64_t width = uint64_t(float(uint32_t(number("itemWidth"))) / scale);
    uint64_t height = uint64_t(float(uint32_t(number("itemHeight"))) / scale);
    uint64_t startChar = uint64_t(number("firstChar"));
    return initWithString(string, image, width, height, startChar);
}

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, uint64_t itemWidth,
                                  uint64_t itemHeight, uint64_t startCharMap) {
    // A missing image gives a label that draws nothing: without a texture
    // the map has no tiles, and every character is an empty cell.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(charMapFile);
    if (!texture) VMLog("scenegraph: CCLabelAtlas: cannot load character map image %s", charMapFile.c_str());
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const std::string& string, CCTexture2D* texture, uint64_t itemWidth,
                                  uint64_t itemHeight, uint64_t startCharMap) {
    // The atlas starts with room for the first string's bytes, and setString grows it later.
    if (!CCAtlasNode::initWithTexture(texture, itemWidth, itemHeight, string.size())) return false;
    // Set before setString, which maps every byte through it.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

void CCLabelAtlas::updateAtlasValues() {
    const size_t n = _string.size();
    // Nothing to rewrite, and setString makes the quad count 0 for a new empty string.
    if (n == 0) return;
    CCTexture2D* texture = _textureAtlas->texture();
    const float scale = ccSharedScaleFactor;
    // Divisors of 1 keep the division finite when there is no texture.
    const float W = texture ? float(texture->pixelsWide()) : 1.0f;
    const float H = texture ? float(texture->pixelsHigh()) : 1.0f;
    const float w = float(_itemWidth);
    const float h = float(_itemHeight);
    const uint64_t tiles = _itemsPerRow * _itemsPerColumn;
    const ccColor4B color{_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};

    for (size_t i = 0; i < n; ++i) {
        // The offset from the first mapped character, wrapped into 0 to 255: with start 48, byte
        // 53 gives 5 and byte 32 gives 240, which lies outside a small map.
        const uint64_t idx = (uint64_t(static_cast<unsigned char>(_string[i])) - _mapStartChar) & 0xFF;
        const float x0 = float(i) * w;
        const float x1 = float(i + 1) * w;
        ccV3F_C4B_T2F_Quad quad{};
        if (idx < tiles) {
            // Cells are numbered left to right, then top to bottom: with 10 per row, index 13 is
            // column 3 of row 1.
            const uint64_t column = idx % _itemsPerRow;
            const uint64_t row = idx / _itemsPerRow;
            // Cell sizes are in points, so they are scaled to pixels before dividing by the
            // texture's pixel size: 16-point cells at scale 2 on a 256-pixel-wide texture step u
            // by 0.125.
            const float left = float(column) * w * scale / W;
            const float right = left + w * scale / W;
            const float top = float(row) * h * scale / H;
            const float bottom = top + h * scale / H;
            // Texture rows grow downward while vertices grow upward, so the cell's top texture
            // edge goes to the upper vertices at y = h.
            quad.tl.texCoords = ccTex2F{left, top};
            quad.tr.texCoords = ccTex2F{right, top};
            quad.bl.texCoords = ccTex2F{left, bottom};
            quad.br.texCoords = ccTex2F{right, bottom};
            quad.bl.vertices = ccVertex3F{x0, 0, 0};
            quad.br.vertices = ccVertex3F{x1, 0, 0};
            quad.tl.vertices = ccVertex3F{x0, h, 0};
            quad.tr.vertices = ccVertex3F{x1, h, 0};
        } else {
            // Outside the map: an empty cell (a quad of no area).
            quad.tl.vertices = quad.tr.vertices = quad.bl.vertices = quad.br.vertices = ccVertex3F{x0, 0, 0};
        }
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

void CCLabelAtlas::setString(const std::string& string) {
    // An unchanged string returns at once, so an initial empty string leaves the content size and
    // quad count untouched.
    if (string == _string) return;
    const uint64_t n = string.size();
    // Capacity only grows: a shorter string reuses the atlas and draws only its first n quads.
    if (n > _textureAtlas->capacity()) _textureAtlas->resizeCapacity(n);
    _string = string;
    updateAtlasValues();
    // One cell width per byte: 5 bytes of 16-point cells give a width of 80.
    setContentSize(CGSizeMake(double(n * _itemWidth), double(_itemHeight)));
    _quadsToDraw = n;
}
