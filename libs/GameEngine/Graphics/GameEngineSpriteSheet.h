#pragma once
// A sprite sheet: one batch node that draws all of its sprites from one
// texture in one draw call, with the named frames of a frame list loaded into
// the shared sprite-frame cache. Frame lookups go to that one cache, so a
// sheet answers for frames any sheet loaded.
//
// Several live sheets may load the same frame list; its frames leave the
// cache with the last of them, so freeing one never strips sprites that
// another still makes from that list.

#include <string>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "Geometry.h"
#include "Ref.h"

class CCNode;
class CCTexture2D;

// The engine's default sheet: "gameEngineSpriteSheetDefault" .png / .plist.
inline constexpr const char* kGameEngineSpriteSheetDefault = "gameEngineSpriteSheetDefault";

class GameEngineSpriteSheet : public Object {
public:
    static Ref<GameEngineSpriteSheet> spriteSheetWithFile(const std::string& name);
    static Ref<GameEngineSpriteSheet> spriteSheetWithTexture(CCTexture2D* texture);

    // The shared default sheet, loaded on first use and kept for the process.
    static GameEngineSpriteSheet* defaultSpriteSheet();

    GameEngineSpriteSheet();
    ~GameEngineSpriteSheet() override;

    // Batch node over NAME.png (64 quads to start), frames from NAME.plist.
    // A texture or list that cannot be read logs one line; the sheet is then
    // made without frames (and, without the texture, over an empty texture).
    bool initWithFile(const std::string& name);
    // Batch node over the texture (32 quads to start); no frame list.
    bool initWithTexture(CCTexture2D* texture);

    // Adds the batch node to the layer at z; nothing for a null layer or the
    // layer that already holds it. Moving never cleans the batch node up.
    void addToLayer(CCNode* layer, int64_t z);
    bool hasParent() const;
    void removeFromParent();
    void setPosition(const CGPoint& position);

    Ref<CCSprite> spriteWithFrame(const std::string& frameName, const CGPoint& position, int64_t z);
    Ref<CCSprite> spriteWithFrame(const std::string& frameName, const CGPoint& position);
    // isChild NO: a free sprite at (0, 0), added nowhere.
    Ref<CCSprite> spriteWithFrame(const std::string& frameName, bool isChild);
    Ref<CCSprite> spriteWithRect(const CGRect& rect, const CGPoint& position, int64_t z);
    Ref<CCSprite> spriteWithRect(const CGRect& rect, const CGPoint& position);
    void addSprite(CCSprite* sprite, int64_t z);
    void removeSprite(CCSprite* sprite);
    void setZ(int64_t z, CCSprite* sprite);
    void setFrame(const std::string& frameName, CCSprite* sprite);

    CCSpriteFrame* getFrame(const std::string& frameName) const;
    // Points; the zero rectangle / size for an unknown frame.
    CGRect getRectForFrame(const std::string& frameName) const;
    CGSize getSizeForFrame(const std::string& frameName) const;
    bool containsFrameName(const std::string& frameName) const;

    CCSpriteBatchNode* spriteBatchNode() const { return _spriteBatchNode; }
    void setSpriteBatchNode(CCSpriteBatchNode* node) { _spriteBatchNode = node; }
    const std::string& spriteFramesFile() const { return _spriteFramesFile; }
    void setSpriteFramesFile(const std::string& file);

    // Number of live sheets that loaded the frame list (for tests).
    static int liveSheetsForFramesFile(const std::string& file);

private:
    void releaseFramesFile();

    Ref<CCSpriteBatchNode> _spriteBatchNode;
    std::string _spriteFramesFile;  // empty: no frame list (a sheet over a texture)
};
