#pragma once
// A fixed-width label whose characters are tiles of a character-map image, in
// character-code order from a start character. Text is read byte by byte;
// a byte outside the map leaves its cell empty. The atlas only grows, and the
// quads are rewritten only when the text changes.

#include <cstdint>
#include <string>

#include "CCAtlasNode.h"
#include "CCLabelProtocol.h"

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    // An image that cannot be loaded gives a label that draws nothing.
    static Ref<CCLabelAtlas> labelWithString(const std::string& string, const std::string& charMapFile,
                                             uint64_t itemWidth, uint64_t itemHeight, uint64_t startCharMap);
    // From a character-map property list ("version" 1, "textureFilename",
    // "itemWidth", "itemHeight" in pixels, "firstChar"); null (logged) when
    // the list cannot be read or is of another version; an image that cannot
    // be loaded gives a label that draws nothing.
    static Ref<CCLabelAtlas> labelWithString(const std::string& string, const std::string& fntFile);

    CCLabelAtlas();
    ~CCLabelAtlas() override;

    virtual bool initWithString(const std::string& string, const std::string& fntFile);
    virtual bool initWithString(const std::string& string, const std::string& charMapFile, uint64_t itemWidth,
                                uint64_t itemHeight, uint64_t startCharMap);
    virtual bool initWithString(const std::string& string, CCTexture2D* texture, uint64_t itemWidth,
                                uint64_t itemHeight, uint64_t startCharMap);

    void updateAtlasValues() override;
    // An equal text changes nothing.
    void setString(const std::string& string) override;
    const std::string& string() const override { return _string; }
    uint64_t mapStartChar() const { return _mapStartChar; }

protected:
    std::string _string;
    uint64_t _mapStartChar = 0;
};
