#pragma once
// The process-wide table of sprite frames by name. Loads sprite sheets:
// property lists describing the frames of one texture in one of four layouts
// (0 to 3; layout 3 adds aliases). A sheet file is parsed once; its name is
// recorded after a successful read.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "CCSpriteFrame.h"
#include "Value.h"

class CCTexture2D;

class CCSpriteFrameCache : public Object {
public:
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    // Drops the shared cache; the next sharedSpriteFrameCache() is empty.
    static void purgeSharedSpriteFrameCache();

    // Fails "Attempted to allocate a second instance of a singleton." while
    // the shared cache exists.
    CCSpriteFrameCache();
    ~CCSpriteFrameCache() override;
    std::string description() const override;

    // --- loading ---
    // The texture is the sheet's metadata textureFileName (beside the sheet)
    // or, when that is missing or empty, the sheet's name with the extension
    // "png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename);
    void addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture);
    void addSpriteFramesWithDictionary(const Value& dictionary, const std::string& textureFilename);
    void addSpriteFramesWithDictionary(const Value& dictionary, CCTexture2D* texture);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    void addSpriteFramesWithFileTextureFile(const std::string& plist, const std::string& textureFile);
    // Refused: fails an assertion naming the replacement.
    void addSpriteFramesWithDictionaryTextureFile(const Value& dictionary, const std::string& textureFile);
    // Stores the frame under the name, replacing any frame of that name.
    void addSpriteFrame(CCSpriteFrame* frame, const std::string& name);

    // The frame of that name or alias; null when there is none.
    CCSpriteFrame* spriteFrameByName(const std::string& name) const;

    // --- removal ---
    void removeSpriteFrames();
    // Removes the frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const Value& dictionary);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    size_t frameCount() const { return _spriteFrames.size(); }
    bool isLoaded(const std::string& plist) const { return _loadedFilenames.count(plist) != 0; }
    // Loads the sheet's frames whether or not it was loaded before; answers
    // whether it could be read (an unreadable sheet counts as loaded all the
    // same).
    bool addFramesFromFile(const std::string& plist, const std::string* textureFilename, CCTexture2D* texture);

private:
    // Exactly one of filename / texture is the texture reference (texture may
    // be null for "no texture" only through the file-name-less path).
    void addFramesFromDictionary(const Value& dictionary, const std::string* textureFilename,
                                 CCTexture2D* texture);

    std::unordered_map<std::string, Ref<CCSpriteFrame>> _spriteFrames;
    std::unordered_map<std::string, std::string> _spriteFramesAliases;
    std::unordered_set<std::string> _loadedFilenames;
};
