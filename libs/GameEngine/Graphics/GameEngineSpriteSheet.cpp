/*
 * Wraps a batch node and keeps a count of live sheets per frame list, so a list leaves the shared
 * sprite-frame cache only when its last sheet goes. initWithFile loads NAME.png and NAME.plist and
 * registers the list through setSpriteFramesFile. The destructor and any change of list release it
 * through releaseFramesFile. Sprites made from frames are checked against the batch node's texture
 * before they are added. A lazily built default sheet is held for the process and dropped by a
 * registered Singletons reset.
 */
#include "GameEngineSpriteSheet.h"

#include <map>

#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "Singletons.h"

namespace {

// Live sheets per frame list: the list's frames leave the cache with the last.
// Never destroyed, so sheets that outlive static destruction (the default
// sheet) can still count themselves out.
std::map<std::string, int>& liveSheets() {
    static auto* counts = new std::map<std::string, int>;
    return *counts;
}

// Never destroyed: the default sheet lives for the process and must not be
// freed after the caches it talks to are gone.
Ref<GameEngineSpriteSheet>& sharedDefault() {
    static auto* sheet = new Ref<GameEngineSpriteSheet>;
    return *sheet;
}

CCSpriteFrameCache* frameCache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }

}  // namespace

Ref<GameEngineSpriteSheet> GameEngineSpriteSheet::spriteSheetWithFile(const std::string& name) {
    Ref<GameEngineSpriteSheet> s = makeRef<GameEngineSpriteSheet>();
    return s->initWithFile(name) ? s : nullptr;
}

Ref<GameEngineSpriteSheet> GameEngineSpriteSheet::spriteSheetWithTexture(CCTexture2D* texture) {
    Ref<GameEngineSpriteSheet> s = makeRef<GameEngineSpriteSheet>();
    return s->initWithTexture(texture) ? s : nullptr;
}

GameEngineSpriteSheet* GameEngineSpriteSheet::defaultSpriteSheet() {
    // The reset hook is registered on the first call; after a reset the next call loads the sheet
    // again.
    static bool registered = [] {
        Singletons::registerReset("GameEngineSpriteSheetDefault", [] { sharedDefault() = nullptr; });
        return true;
    }();
    (void)registered;
    // If building fails, the slot stays null and each later call tries again.
    if (!sharedDefault()) sharedDefault() = spriteSheetWithFile(kGameEngineSpriteSheetDefault);
    return sharedDefault().get();
}

GameEngineSpriteSheet::GameEngineSpriteSheet() = default;

// Counting out here lets the last sheet on a list remove its frames from the cache.
GameEngineSpriteSheet::~GameEngineSpriteSheet() { releaseFramesFile(); }

bool GameEngineSpriteSheet::initWithFile(const std::string& name) {
    const std::string textureFile = name + ".png";
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(textureFile);
    // Registered before anything can fail, so a sheet whose init returns false is still counted
    // and is counted out by its destructor.
    setSpriteFramesFile(name + ".plist");
    _spriteBatchNode = makeRef<CCSpriteBatchNode>();
    CCSpriteFrameCache* cache = frameCache();
    // A list another sheet already loaded is not read again, though this sheet is still counted
    // for it.
    const bool listLoaded = cache->isLoaded(_spriteFramesFile);
    if (!texture) {
        // An empty batch node keeps callers safe. The frame list is read all
        // the same, its frames naming the sheet's texture file: their names
        // and sizes still answer, and sprites made from them show nothing.
        VMLog("GameEngineSpriteSheet: unable to load texture %s", textureFile.c_str());
        if (!_spriteBatchNode->init()) return false;
        if (!listLoaded && !cache->addFramesFromFile(_spriteFramesFile, &textureFile, nullptr))
            VMLog("GameEngineSpriteSheet: unable to read frame list %s", _spriteFramesFile.c_str());
        return true;
    }
    // A failing init returns false with the frame list already counted for this sheet.
    if (!_spriteBatchNode->initWithTexture(texture, 64)) return false;
    // The frames hold the sheet's texture, so showing a frame never looks
    // the texture up by file name again (no allocation per frame change).
    if (!listLoaded && !cache->addFramesFromFile(_spriteFramesFile, nullptr, texture.get()))
        VMLog("GameEngineSpriteSheet: unable to read frame list %s", _spriteFramesFile.c_str());
    return true;
}

bool GameEngineSpriteSheet::initWithTexture(CCTexture2D* texture) {
    // Releases any list held before; a sheet over a texture holds none.
    setSpriteFramesFile("");
    _spriteBatchNode = makeRef<CCSpriteBatchNode>();
    // A null texture gives an empty batch node rather than a failure.
    return texture ? _spriteBatchNode->initWithTexture(texture, 32) : _spriteBatchNode->init();
}

void GameEngineSpriteSheet::setSpriteFramesFile(const std::string& file) {
    // Setting the same file again changes nothing, so one sheet never counts twice for a list.
    if (file == _spriteFramesFile) return;
    releaseFramesFile();
    _spriteFramesFile = file;
    // operator[] starts a new list at 0, so its first sheet makes the count 1.
    if (!file.empty()) ++liveSheets()[file];
}

void GameEngineSpriteSheet::releaseFramesFile() {
    if (_spriteFramesFile.empty()) return;
    auto it = liveSheets().find(_spriteFramesFile);
    // The entry is erased and the frames removed only when this sheet was the last; a missing
    // entry just clears the name.
    if (it != liveSheets().end() && --it->second <= 0) {
        liveSheets().erase(it);
        frameCache()->removeSpriteFramesFromFile(_spriteFramesFile);
    }
    // Cleared so a second release, e.g. the destructor after setSpriteFramesFile(""), does
    // nothing.
    _spriteFramesFile.clear();
}

int GameEngineSpriteSheet::liveSheetsForFramesFile(const std::string& file) {
    auto it = liveSheets().find(file);
    // A list never loaded, or whose last sheet is gone, gives 0.
    return it == liveSheets().end() ? 0 : it->second;
}

void GameEngineSpriteSheet::addToLayer(CCNode* layer, int64_t z) {
    // For the layer that already holds the batch node this returns early, so its z is left as it
    // was.
    if (!layer || !_spriteBatchNode || _spriteBatchNode->parent() == layer) return;
    Ref<CCSpriteBatchNode> keep = _spriteBatchNode;
    // Passing false leaves the batch node's actions and schedules running across the move.
    _spriteBatchNode->removeFromParentAndCleanup(false);
    layer->addChild(_spriteBatchNode, z);
}

bool GameEngineSpriteSheet::hasParent() const { return _spriteBatchNode && _spriteBatchNode->parent(); }

void GameEngineSpriteSheet::removeFromParent() {
    if (_spriteBatchNode) _spriteBatchNode->removeFromParentAndCleanup(false);
}

void GameEngineSpriteSheet::setPosition(const CGPoint& position) {
    if (_spriteBatchNode) _spriteBatchNode->setPosition(position);
}

Ref<CCSprite> GameEngineSpriteSheet::spriteWithFrame(const std::string& frameName, const CGPoint& position, int64_t z) {
    // The lookup goes to the shared cache, so the name may come from any sheet's list.
    CCSpriteFrame* frame = getFrame(frameName);
    if (!frame) return nullptr;
    Ref<CCSprite> sprite = CCSprite::spriteWithSpriteFrame(frame);
    if (!sprite) return nullptr;
    // The cache also holds other sheets' frames; one on another texture
    // cannot be drawn by this batch node.
    const CCTexture2D* own = _spriteBatchNode->texture();
    const CCTexture2D* its = sprite->texture();
    // Compared by GL texture name, with 0 for no texture; a sheet on texture 7 refuses a frame on
    // texture 5, and the new sprite is dropped.
    if ((own ? own->name() : 0) != (its ? its->name() : 0)) {
        VMLog("GameEngineSpriteSheet: frame %s is not on this sheet's texture", frameName.c_str());
        return nullptr;
    }
    sprite->setPosition(position);
    _spriteBatchNode->addChild(sprite, z);
    return sprite;
}

Ref<CCSprite> GameEngineSpriteSheet::spriteWithFrame(const std::string& frameName, const CGPoint& position) {
    return spriteWithFrame(frameName, position, 0);
}

Ref<CCSprite> GameEngineSpriteSheet::spriteWithFrame(const std::string& frameName, bool isChild) {
    // A child sprite goes into the batch node at (0, 0) with z 0; a free sprite skips the texture
    // check, as it joins no batch node.
    if (isChild) return spriteWithFrame(frameName, CGPointZero);
    CCSpriteFrame* frame = getFrame(frameName);
    if (!frame) return nullptr;
    Ref<CCSprite> sprite = CCSprite::spriteWithSpriteFrame(frame);
    if (sprite) sprite->setPosition(CGPointZero);
    return sprite;
}

Ref<CCSprite> GameEngineSpriteSheet::spriteWithRect(const CGRect& rect, const CGPoint& position, int64_t z) {
    // The rectangle is cut from the batch node's own texture, so no texture check is made.
    Ref<CCSprite> sprite = CCSprite::spriteWithTexture(_spriteBatchNode->texture(), rect);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    _spriteBatchNode->addChild(sprite, z);
    return sprite;
}

Ref<CCSprite> GameEngineSpriteSheet::spriteWithRect(const CGRect& rect, const CGPoint& position) {
    return spriteWithRect(rect, position, 0);
}

// Unlike spriteWithFrame, the sprite's texture is not checked here.
void GameEngineSpriteSheet::addSprite(CCSprite* sprite, int64_t z) { _spriteBatchNode->addChild(sprite, z); }

// Passing true also cleans the sprite up, stopping its actions.
void GameEngineSpriteSheet::removeSprite(CCSprite* sprite) { _spriteBatchNode->removeChild(sprite, true); }

void GameEngineSpriteSheet::setZ(int64_t z, CCSprite* sprite) { _spriteBatchNode->reorderChild(sprite, z); }

void GameEngineSpriteSheet::setFrame(const std::string& frameName, CCSprite* sprite) {
    // An unknown frame or a null sprite leaves the sprite unchanged.
    if (CCSpriteFrame* frame = getFrame(frameName); frame && sprite) sprite->setDisplayFrame(frame);
}

CCSpriteFrame* GameEngineSpriteSheet::getFrame(const std::string& frameName) const {
    return frameCache()->spriteFrameByName(frameName);
}

CGRect GameEngineSpriteSheet::getRectForFrame(const std::string& frameName) const {
    CCSpriteFrame* frame = getFrame(frameName);
    return frame ? frame->rect() : CGRectZero;
}

CGSize GameEngineSpriteSheet::getSizeForFrame(const std::string& frameName) const {
    return getRectForFrame(frameName).size;
}

bool GameEngineSpriteSheet::containsFrameName(const std::string& frameName) const {
    const CGSize size = getSizeForFrame(frameName);
    // A frame counts as present only with a nonzero size, so a known frame of size 0x0 reads as
    // missing.
    return size.width != 0 || size.height != 0;
}
