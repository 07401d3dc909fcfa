// The method names of the engine's previous major version, kept as thin
// forwarders to the current methods (declared in each class's "Names of the
// previous version" block). A few old names are refused with an assertion.

#include <utility>

#include "Assert.h"
#include "CCActionAnimate.h"
#include "CCActionGrid.h"
#include "CCActionGrid3D.h"
#include "CCActionTiledGrid.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCMenuItem.h"
#include "CCNode.h"
#include "CCRenderTexture.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTouchDispatcher.h"
#include "Support/CCFileUtils.h"
#include "Support/CCImage.h"

// --- scheduler, action manager, touch dispatcher, director ------------------

CCScheduler* CCScheduler::sharedScheduler() { return CCDirector::sharedDirector()->scheduler(); }

// The previous order put paused before repeat and delay. The current overload takes repeat, delay,
// paused, so this only reorders the same six values.
void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, bool paused,
                                   uint32_t repeat, double delay) {
    scheduleSelector(selector, target, interval, repeat, delay, paused);
}

// The old unschedule names differ from the current ones only by the word Selectors; each passes
// its argument through unchanged.
void CCScheduler::unscheduleAllSelectorsForTarget(Object* target) { unscheduleAllForTarget(target); }

// The threshold keeps its signed 64-bit type, so unscheduleAllWithMinPriority alone decides what
// counts as at or above minPriority.
void CCScheduler::unscheduleAllSelectorsWithMinPriority(int64_t minPriority) {
    unscheduleAllWithMinPriority(minPriority);
}

// Clears whatever unscheduleAll clears; nothing here limits it to selectors.
void CCScheduler::unscheduleAllSelectors() { unscheduleAll(); }

// The scheduler, action manager and touch dispatcher are reached through the director, so these
// old singleton getters return whatever instance the current director holds rather than a separate
// global.
CCActionManager* CCActionManager::sharedManager() { return CCDirector::sharedDirector()->actionManager(); }

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() { return CCDirector::sharedDirector()->touchDispatcher(); }

// Reads the same state as isPaused; only the getIs prefix of the old name remains.
bool CCDirector::getIsPaused() const { return isPaused(); }

// The old frame-rate switch drives setDisplayStats, so whatever that display includes is what this
// flag now turns on or off.
void CCDirector::setDisplayFPS(bool display) { setDisplayStats(display); }

// Installs the view through setView, so any work setView does on a change happens here too.
void CCDirector::setOpenGLView(CCGLView* view) { setView(view); }

// Returns the raw pointer from _view without adding a reference; it stays usable only while the
// director still holds that view.
CCGLView* CCDirector::openGLView() const { return _view.get(); }

// --- nodes, layers, sprites ---------------------------------------------------

void CCNode::setIsRelativeAnchorPoint(bool relative) { setIgnoreAnchorPointForPosition(!relative); }

// Relative and ignore are opposites: setIsRelativeAnchorPoint(false) stores ignore as true, and
// this getter then returns !true, giving false back.
bool CCNode::isRelativeAnchorPoint() const { return !ignoreAnchorPointForPosition(); }

// Same switch as setTouchEnabled; the Is prefix was dropped from the name.
void CCLayer::setIsTouchEnabled(bool enabled) { setTouchEnabled(enabled); }

void CCLayer::setIsAccelerometerEnabled(bool enabled) { setAccelerometerEnabled(enabled); }

// Builds the sprite from the batch node's texture, then attaches it to the batch node. A null
// batch node gives a null texture, and the outcome then depends on spriteWithTexture. The attach
// is skipped when no sprite comes back.
Ref<CCSprite> CCSprite::spriteWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect) {
    Ref<CCSprite> sprite = spriteWithTexture(batchNode ? batchNode->texture() : nullptr, rect);
    if (sprite) sprite->setBatchNode(batchNode);
    return sprite;
}

// Initialises from the batch node's texture first. If that fails, it returns false before
// setBatchNode, so a failed sprite is never attached.
bool CCSprite::initWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect) {
    if (!initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
    setBatchNode(batchNode);
    return true;
}

// displayedFrame and displayFrame return the same frame; only the spelling differs.
Ref<CCSpriteFrame> CCSprite::displayedFrame() const { return displayFrame(); }

// --- menu items ---------------------------------------------------------------

CGRect CCMenuItem::rect() const {
    // Refused: the assertion always fails and names activeArea as the replacement. CGRectZero is
    // what comes back if execution continues past it.
    VM_ASSERT(false, "Use CCMenuItem # activeArea instead");
    return CGRectZero;
}

// Refused like rect(); the rectangle argument is ignored and nothing is stored.
void CCMenuItem::setRect(const CGRect&) { VM_ASSERT(false, "Use CCMenuItem # setActiveArea instead"); }

// Menu items: the "From" names of the factories and initialisers.

Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemFromString(const std::string& value, const std::string& charMapFile,
                                                             int32_t itemWidth, int32_t itemHeight,
                                                             uint8_t startCharMap) {
    // The menu item factories below only swap From for With in the name; arguments keep their
    // order and types.
    return itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
}

Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemFromString(const std::string& value, const std::string& charMapFile,
                                                             int32_t itemWidth, int32_t itemHeight,
                                                             uint8_t startCharMap, Object* target,
                                                             SEL_MenuHandler selector) {
    // target and selector are passed through as given, so the callback is bound exactly as the
    // current factory binds it.
    return itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
}

Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemFromString(const std::string& value, const std::string& charMapFile,
                                                             int32_t itemWidth, int32_t itemHeight,
                                                             uint8_t startCharMap, CCMenuItemBlock block) {
    // The block parameter is a by-value copy owned by this call, so moving it into the current
    // factory avoids a second copy; it is not used afterwards.
    return itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
}

bool CCMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                                         int32_t itemHeight, uint8_t startCharMap, Object* target,
                                         SEL_MenuHandler selector) {
    // Returns the current initialiser's result unchanged, so a failure is reported the same way.
    return initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
}

bool CCMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                                         int32_t itemHeight, uint8_t startCharMap, CCMenuItemBlock block) {
    // Moves the block just as the block factory above does.
    return initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
}

// Font item with no callback: only the text is given.
Ref<CCMenuItemFont> CCMenuItemFont::itemFromString(const std::string& value) { return itemWithString(value); }

Ref<CCMenuItemFont> CCMenuItemFont::itemFromString(const std::string& value, Object* target,
                                                   SEL_MenuHandler selector) {
    return itemWithString(value, target, selector);
}

Ref<CCMenuItemFont> CCMenuItemFont::itemFromString(const std::string& value, CCMenuItemBlock block) {
    // The block takes the place of the target and selector pair as the callback; it is moved, not
    // copied.
    return itemWithString(value, std::move(block));
}

bool CCMenuItemFont::initFromString(const std::string& value, Object* target, SEL_MenuHandler selector) {
    return initWithString(value, target, selector);
}

bool CCMenuItemFont::initFromString(const std::string& value, CCMenuItemBlock block) {
    return initWithString(value, std::move(block));
}

// The normal and selected nodes are passed as given. Forms without a disabled node leave that
// choice to the current factory.
Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite) {
    return itemWithNormalSprite(normalSprite, selectedSprite);
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             Object* target, SEL_MenuHandler selector) {
    return itemWithNormalSprite(normalSprite, selectedSprite, target, selector);
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             CCNode* disabledSprite, Object* target,
                                                             SEL_MenuHandler selector) {
    // Three-node form: the disabled node comes between the selected node and the target, the same
    // position the current factory expects.
    return itemWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             CCMenuItemBlock block) {
    return itemWithNormalSprite(normalSprite, selectedSprite, std::move(block));
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             CCNode* disabledSprite, CCMenuItemBlock block) {
    return itemWithNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(block));
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                            Object* target, SEL_MenuHandler selector) {
    // The initialiser forms exist only with all three nodes, and each forwards them in the same
    // order.
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                            CCMenuItemBlock block) {
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(block));
}

Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage) {
    // Image items take file names; itemWithNormalImage handles loading the images and any missing
    // file.
    return itemWithNormalImage(normalImage, selectedImage);
}

Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage, Object* target,
                                                          SEL_MenuHandler selector) {
    return itemWithNormalImage(normalImage, selectedImage, target, selector);
}

Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          const std::string& disabledImage, Object* target,
                                                          SEL_MenuHandler selector) {
    // disabledImage sits between selectedImage and target in both the old and the current
    // signature.
    return itemWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
}

Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage, CCMenuItemBlock block) {
    return itemWithNormalImage(normalImage, selectedImage, std::move(block));
}

Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          const std::string& disabledImage, CCMenuItemBlock block) {
    return itemWithNormalImage(normalImage, selectedImage, disabledImage, std::move(block));
}

bool CCMenuItemImage::initFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                          const std::string& disabledImage, Object* target,
                                          SEL_MenuHandler selector) {
    // Returns initWithNormalImage's result directly, so any failure it reports comes back here
    // unchanged.
    return initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
}

bool CCMenuItemImage::initFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                          const std::string& disabledImage, CCMenuItemBlock block) {
    return initWithNormalImage(normalImage, selectedImage, disabledImage, std::move(block));
}

// --- animations and actions ---------------------------------------------------

Ref<CCAnimation> CCAnimation::animationWithFrames(const SpriteFrames& frames) {
    // The animation names below swap Frames for SpriteFrames; frame lists and delays pass through
    // unchanged.
    return animationWithSpriteFrames(frames);
}

Ref<CCAnimation> CCAnimation::animationWithFrames(const SpriteFrames& frames, float delay) {
    // The delay stays a float; no conversion happens on the way to animationWithSpriteFrames.
    return animationWithSpriteFrames(frames, delay);
}

bool CCAnimation::initWithFrames(const SpriteFrames& frames) { return initWithSpriteFrames(frames); }

bool CCAnimation::initWithFrames(const SpriteFrames& frames, float delay) {
    return initWithSpriteFrames(frames, delay);
}

// Adds the frame object itself. The by-filename and by-texture forms below do the same through
// their renamed methods.
void CCAnimation::addFrame(CCSpriteFrame* frame) { addSpriteFrame(frame); }

void CCAnimation::addFrameWithFilename(const std::string& filename) { addSpriteFrameWithFilename(filename); }

void CCAnimation::addFrameWithTexture(CCTexture2D* texture, const CGRect& rect) {
    // texture and rect are passed on as given; the rectangle is not checked against the texture
    // here.
    addSpriteFrameWithTexture(texture, rect);
}

namespace {
// A copy of the animation with the restore flag; with a duration, the copy's
// delay per unit spreads it over the given animation's frames. An animation
// without frames keeps its delay (there is nothing to spread over). A null
// animation stays null for the animate action to refuse.
Ref<CCAnimation> preparedCopy(CCAnimation* animation, bool restoreOriginalFrame, const double* duration) {
    if (!animation) return nullptr;
    // The flag and the delay are set on the result of copy(), not on the animation passed in, so
    // one animation can feed several actions with different settings.
    Ref<CCAnimation> copy = animation->copy();
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    const size_t frames = animation->frames().size();
    // Example: a duration of 2.0 over 8 frames gives 2.0 / 8 = 0.25 per unit, narrowed from double
    // to float. With no duration, or with zero frames, the copied delay stays and no division by
    // zero can occur.
    if (duration && frames > 0) copy->setDelayPerUnit(static_cast<float>(*duration / double(frames)));
    return copy;
}
}  // namespace

// Old form without a duration: only the restore flag changes, and the frame timing is the
// animation's own.
Ref<CCAnimate> CCAnimate::actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, nullptr);
    // copy.get() hands over a raw pointer while the local Ref still holds the copy; the copy
    // outlives this call only if the action keeps its own reference.
    return actionWithAnimation(copy.get());
}

// With a duration: 1.5 seconds over 3 frames makes each unit 0.5 seconds.
Ref<CCAnimate> CCAnimate::actionWithDuration(double duration, CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, &duration);
    return actionWithAnimation(copy.get());
}

// The init forms prepare the copy the same way and return the result of initWithAnimation on it.
bool CCAnimate::initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, nullptr);
    return initWithAnimation(copy.get());
}

// A null animation reaches the initialiser as null, and its result is returned as is.
bool CCAnimate::initWithDuration(double duration, CCAnimation* animation, bool restoreOriginalFrame) {
    Ref<CCAnimation> copy = preparedCopy(animation, restoreOriginalFrame, &duration);
    return initWithAnimation(copy.get());
}

// The plural actionsWith names map to actionWithArray and return the result as a finite-time
// action.
Ref<CCFiniteTimeAction> CCSequence::actionsWithArray(const CCArray* actions) { return actionWithArray(actions); }

Ref<CCFiniteTimeAction> CCSpawn::actionsWithArray(const CCArray* actions) { return actionWithArray(actions); }

// --- render texture -------------------------------------------------------------

bool CCRenderTexture::saveBuffer(const std::string& name) { return saveToFile(name); }

// The format code is passed through untouched; saveToFile gives it its meaning.
bool CCRenderTexture::saveBuffer(const std::string& name, int32_t format) { return saveToFile(name, format); }

Ref<CCImage> CCRenderTexture::getUIImageFromBuffer() { return getUIImage(); }

// Refused: the format argument is ignored, and if execution continues past the assertion the
// caller gets an empty byte vector.
std::vector<uint8_t> CCRenderTexture::getUIImageAsDataFromBuffer(int32_t) {
    VM_ASSERT(false, "NOT IMPLEMENTED IN V2.0");
    return {};
}

// --- text ---------------------------------------------------------------------

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, const std::string& fontName,
                                            double fontSize) {
    // The old label order put dimensions and alignment before font name and size; the current one
    // puts them after. Example: ("Hi", {100, 40}, left, "Arial", 12) becomes ("Hi", "Arial", 12,
    // {100, 40}, left).
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode,
                                            const std::string& fontName, double fontSize) {
    // The line break mode goes last in the current signature, after the alignment.
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                            const std::string& fontName, double fontSize) {
    // Vertical alignment follows horizontal alignment in both orders.
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

Ref<CCLabelTTF> CCLabelTTF::labelWithString(const std::string& string, const CGSize& dimensions,
                                            CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                            CCLineBreakMode lineBreakMode, const std::string& fontName,
                                            double fontSize) {
    // With both alignments and a line break mode, the three keep their relative order, and only
    // the font name and size move forward.
    return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}

bool CCLabelTTF::initWithString(const std::string& string, const CGSize& dimensions, CCTextAlignment hAlignment,
                                const std::string& fontName, double fontSize) {
    // The initialiser forms reorder the arguments the same way as the factories above.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment);
}

bool CCLabelTTF::initWithString(const std::string& string, const CGSize& dimensions, CCTextAlignment hAlignment,
                                CCLineBreakMode lineBreakMode, const std::string& fontName, double fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
}

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                 const std::string& fontName, double fontSize) {
    // The old texture form has no vertical alignment, so kCCVerticalTextAlignmentTop is filled in.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                 CCLineBreakMode lineBreakMode, const std::string& fontName, double fontSize) {
    // Same top-alignment default, with the line break mode placed last.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          lineBreakMode);
}

// --- file lookup ----------------------------------------------------------------

void CCSpriteFrameCache::addSpriteFramesWithFileTextureFile(const std::string& plist, const std::string& textureFile) {
    // The old name spelled out TextureFile; the plist and the texture file are passed on in the
    // same order.
    addSpriteFramesWithFile(plist, textureFile);
}

void CCSpriteFrameCache::addSpriteFramesWithDictionaryTextureFile(const Value&, const std::string&) {
    // Refused: neither the dictionary nor the texture name is read, and no frames are added.
    VM_ASSERT(false, "unimplemented. Use addSpriteFramesWithFile:textureFile: instead");
}

void CCFileUtils::setRetinaDisplaySuffix(const std::string& suffix) {
    // Always acts on the instance from sharedFileUtils(), storing the suffix through the
    // iPhone-specific setter.
    sharedFileUtils()->setiPhoneRetinaDisplaySuffix(suffix);
}

// --- grid actions -------------------------------------------------------------

Ref<CCGridAction> CCGridAction::actionWithSize(const CGSize& gridSize, double duration) {
    // The grid action names below move duration to the front: the old forms ended with gridSize
    // then duration, and the current ones start with duration then gridSize.
    return actionWithDuration(duration, gridSize);
}

bool CCGridAction::initWithSize(const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize);
}

Ref<CCWaves3D> CCWaves3D::actionWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    // waves is widened to int64_t and then converted to uint64_t: 5 stays 5, while -1 is
    // sign-extended and becomes 18446744073709551615.
    return actionWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude);
}

bool CCWaves3D::initWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    // Same conversion as the factory above.
    return initWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude);
}

Ref<CCLens3D> CCLens3D::actionWithPosition(const CGPoint& position, float radius, const CGSize& gridSize, double duration) {
    // position and radius follow gridSize in the current order; no casts are needed.
    return actionWithDuration(duration, gridSize, position, radius);
}

bool CCLens3D::initWithPosition(const CGPoint& position, float radius, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, position, radius);
}

Ref<CCRipple3D> CCRipple3D::actionWithPosition(const CGPoint& position, float radius, int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    // Ripple combines the lens arguments with a wave count: position, radius, converted waves,
    // then amplitude.
    return actionWithDuration(duration, gridSize, position, radius, uint64_t(int64_t(waves)), amplitude);
}

bool CCRipple3D::initWithPosition(const CGPoint& position, float radius, int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, position, radius, uint64_t(int64_t(waves)), amplitude);
}

Ref<CCShaky3D> CCShaky3D::actionWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration) {
    // range stays a plain int and shakeZ a bool; only duration and gridSize move.
    return actionWithDuration(duration, gridSize, range, shakeZ);
}

bool CCShaky3D::initWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, range, shakeZ);
}

Ref<CCLiquid> CCLiquid::actionWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    // Liquid converts the wave count the same way as Waves3D.
    return actionWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude);
}

bool CCLiquid::initWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude);
}

Ref<CCWaves> CCWaves::actionWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, const CGSize& gridSize, double duration) {
    // The horizontal and vertical switches keep their order after amplitude.
    return actionWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude, horizontal, vertical);
}

bool CCWaves::initWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude, horizontal, vertical);
}

Ref<CCTwirl> CCTwirl::actionWithPosition(const CGPoint& position, int32_t twirls, float amplitude, const CGSize& gridSize, double duration) {
    // twirls goes through the same int64_t to uint64_t conversion as the wave counts.
    return actionWithDuration(duration, gridSize, position, uint64_t(int64_t(twirls)), amplitude);
}

bool CCTwirl::initWithPosition(const CGPoint& position, int32_t twirls, float amplitude, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, position, uint64_t(int64_t(twirls)), amplitude);
}

Ref<CCShakyTiles3D> CCShakyTiles3D::actionWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration) {
    // Tile shaking takes the same argument shape as Shaky3D.
    return actionWithDuration(duration, gridSize, range, shakeZ);
}

bool CCShakyTiles3D::initWithRange(int range, bool shakeZ, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, range, shakeZ);
}

Ref<CCShatteredTiles3D> CCShatteredTiles3D::actionWithRange(int range, bool shatterZ, const CGSize& gridSize, double duration) {
    // shatterZ takes the place that shakeZ has in the tile-shaking forms.
    return actionWithDuration(duration, gridSize, range, shatterZ);
}

bool CCShatteredTiles3D::initWithRange(int range, bool shatterZ, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, range, shatterZ);
}

Ref<CCShuffleTiles> CCShuffleTiles::actionWithSeed(uint32_t seed, const CGSize& gridSize, double duration) {
    // The seed is already unsigned 32-bit and passes without conversion.
    return actionWithDuration(duration, gridSize, seed);
}

bool CCShuffleTiles::initWithSeed(uint32_t seed, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, seed);
}

Ref<CCTurnOffTiles> CCTurnOffTiles::actionWithSeed(uint32_t seed, const CGSize& gridSize, double duration) {
    // Turn-off tiles take the seed the same way as the shuffle.
    return actionWithDuration(duration, gridSize, seed);
}

bool CCTurnOffTiles::initWithSeed(uint32_t seed, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, seed);
}

Ref<CCWavesTiles3D> CCWavesTiles3D::actionWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    return actionWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude);
}

bool CCWavesTiles3D::initWithWaves(int32_t waves, float amplitude, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, uint64_t(int64_t(waves)), amplitude);
}

Ref<CCJumpTiles3D> CCJumpTiles3D::actionWithJumps(int32_t jumps, float amplitude, const CGSize& gridSize, double duration) {
    // jumps uses the same signed-to-unsigned conversion as the wave counts.
    return actionWithDuration(duration, gridSize, uint64_t(int64_t(jumps)), amplitude);
}

bool CCJumpTiles3D::initWithJumps(int32_t jumps, float amplitude, const CGSize& gridSize, double duration) {
    return initWithDuration(duration, gridSize, uint64_t(int64_t(jumps)), amplitude);
}

Ref<CCSplitRows> CCSplitRows::actionWithRows(int32_t rows, double duration) {
    // Split actions take no grid size, so only duration moves ahead of the converted row count.
    return actionWithDuration(duration, uint64_t(int64_t(rows)));
}

bool CCSplitRows::initWithRows(int32_t rows, double duration) {
    return initWithDuration(duration, uint64_t(int64_t(rows)));
}

Ref<CCSplitCols> CCSplitCols::actionWithCols(int32_t cols, double duration) {
    // Columns follow the same pattern; a count of 4 becomes uint64_t 4.
    return actionWithDuration(duration, uint64_t(int64_t(cols)));
}

bool CCSplitCols::initWithCols(int32_t cols, double duration) {
    return initWithDuration(duration, uint64_t(int64_t(cols)));
}
