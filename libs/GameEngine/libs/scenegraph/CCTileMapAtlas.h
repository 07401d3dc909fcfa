#pragma once
// A tile map whose map is a 24-bit TGA image: every pixel is one cell, and
// its red value is the number of the tile shown there (0 = empty). Tiles come
// from one tile sheet cut into equal items, counted from the top-left, row by
// row. One quad per non-empty cell, stored column by column from the bottom
// row up, all drawn in one call.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "CCAtlasNode.h"
#include "Support/TGAlib.h"

class CCTileMapAtlas : public CCAtlasNode {
public:
    // Null when the map or the tile sheet cannot be loaded (logged).
    static Ref<CCTileMapAtlas> tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                        int32_t tileWidth, int32_t tileHeight);

    CCTileMapAtlas();
    ~CCTileMapAtlas() override;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int32_t tileWidth,
                          int32_t tileHeight);

    // Loads the map image; false (logged) when it cannot be read or is not a
    // 24-bit true-colour picture.
    bool loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValues() override;
    void updateAtlasValueAt(const CGPoint& pos, const ccColor3B& value, uint64_t index);

    // Changes a non-empty cell; an empty cell stays empty.
    void setTile(const ccColor3B& tile, const CGPoint& position);
    ccColor3B tileAt(const CGPoint& position) const;
    // Frees the map image and the position lookup; the quads keep being drawn.
    void releaseMap();

    sImageTGA* tgaInfo() const { return _tgaInfo; }
    // Cell key ("x,y") to quad index; null after releaseMap.
    const std::unordered_map<std::string, uint64_t>* posToAtlasIndex() const { return _posToAtlasIndex.get(); }
    int32_t itemsToRender() const { return _itemsToRender; }

private:
    sImageTGA* _tgaInfo = nullptr;
    std::unique_ptr<std::unordered_map<std::string, uint64_t>> _posToAtlasIndex;
    int32_t _itemsToRender = 0;
};
