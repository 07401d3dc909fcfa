/*
 * Implements menu items: a base item that runs a stored callback block when activated, and items
 * showing a label, an atlas-font or TTF label, sprites, image files, or a cycling choice of
 * sub-items. Target/selector pairs are turned into blocks, which hold the target weakly in the
 * init paths but strongly in setTarget. The menu drives each item through selected, unselected and
 * activate. Label items respond by zooming, sprite items by switching which child image is
 * visible, and toggles by swapping the shown sub-item. Every factory goes through makeItem and so
 * yields null when an initialiser fails. Font defaults are shared by the process and restored
 * through the Singletons reset registry.
 */
#include "CCMenuItem.h"

#include <utility>

#include "Assert.h"
#include "CCActionInterval.h"
#include "CCLabelAtlas.h"
#include "CCLabelProtocol.h"
#include "CCLabelTTF.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "Singletons.h"

namespace {

// Makes an item of class T and runs one of its initialisers; null when the
// initialiser fails.
template <class T, class Init>
Ref<T> makeItem(Init&& init) {
    Ref<T> item(new T());
    // The new item is not handed out when its initialiser fails; the caller gets null instead.
    if (!init(item.get())) return nullptr;
    return item;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCMenuItem

Ref<CCMenuItem> CCMenuItem::node() {
    return makeItem<CCMenuItem>([](CCMenuItem* i) { return i->init(); });
}

Ref<CCMenuItem> CCMenuItem::itemWithTarget(Object* target, SEL_MenuHandler selector) {
    return makeItem<CCMenuItem>([&](CCMenuItem* i) { return i->initWithTarget(target, selector); });
}

Ref<CCMenuItem> CCMenuItem::itemWithBlock(CCMenuItemBlock block) {
    return makeItem<CCMenuItem>([&](CCMenuItem* i) { return i->initWithBlock(std::move(block)); });
}

// An item made this way has an empty block, so activate does nothing.
bool CCMenuItem::init() { return initWithBlock(nullptr); }

bool CCMenuItem::initWithTarget(Object* target, SEL_MenuHandler selector) {
    return initWithBlock(weakTargetBlock(target, selector));
}

bool CCMenuItem::initWithBlock(CCMenuItemBlock block) {
    if (!CCNodeRGBA::init()) return false;
    _block = std::move(block);
    setAnchorPoint(CGPointMake(0.5, 0.5));
    _isEnabled = true;
    _isSelected = false;
    // With this flag set, cleanup drops the block and whatever it captures, such as the strong
    // target stored by setTarget.
    _releaseBlockAtCleanup = true;
    return true;
}

CCMenuItemBlock CCMenuItem::weakTargetBlock(Object* target, SEL_MenuHandler selector) {
    // A missing target or selector gives an empty block, which activate skips.
    if (!target || !selector) return nullptr;
    // A target that has gone away is simply not called.
    return [weakTarget = WeakRef<Object>(target), selector](CCMenuItem* sender) {
        if (Object* t = weakTarget.get()) (t->*selector)(sender);
    };
}

void CCMenuItem::setContentSize(const CGSize& contentSize) {
    CCNodeRGBA::setContentSize(contentSize);
    // The active area always starts at the item's origin and matches its content size; it is the
    // rectangle the menu tests touches against.
    _activeArea = CGRectMake(0, 0, contentSize.width, contentSize.height);
}

void CCMenuItem::cleanup() {
    if (_releaseBlockAtCleanup) _block = nullptr;
    CCNodeRGBA::cleanup();
}

void CCMenuItem::selected() { _isSelected = true; }

void CCMenuItem::unselected() { _isSelected = false; }

void CCMenuItem::activate() {
    // Nothing runs for a disabled item or an empty block.
    if (!_isEnabled || !_block) return;
    // The callback may replace or drop the item's block (or clean the item
    // up); it runs from a copy so that it is not destroyed while it runs.
    CCMenuItemBlock block = _block;
    block(this);
}

void CCMenuItem::setIsEnabled(bool enabled) { _isEnabled = enabled; }

void CCMenuItem::setBlock(CCMenuItemBlock block) { _block = std::move(block); }

void CCMenuItem::setTarget(Object* target, SEL_MenuHandler selector) {
    if (!target || !selector) {
        _block = nullptr;
        return;
    }
    // Unlike weakTargetBlock, this keeps the target alive until the block is replaced or cleanup
    // drops it.
    _block = [strongTarget = Ref<Object>(target), selector](CCMenuItem* sender) {
        (strongTarget.get()->*selector)(sender);
    };
}

// ---------------------------------------------------------------------------
// CCMenuItemLabel

namespace {

// The zoom lasts 0.1 s as a float, widened.
constexpr double kZoomDuration = double(0.1f);

// Null when the label node does not implement the colour protocol.
CCRGBAProtocol* labelColor(CCNode* label) { return dynamic_cast<CCRGBAProtocol*>(label); }

}  // namespace

// The null here selects the block overload, giving an item with no callback.
Ref<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label) { return itemWithLabel(label, nullptr); }

Ref<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label, Object* target, SEL_MenuHandler selector) {
    return makeItem<CCMenuItemLabel>(
        [&](CCMenuItemLabel* i) { return i->initWithLabel(label, target, selector); });
}

Ref<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label, CCMenuItemBlock block) {
    return makeItem<CCMenuItemLabel>([&](CCMenuItemLabel* i) { return i->initWithLabel(label, std::move(block)); });
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, Object* target, SEL_MenuHandler selector) {
    return initWithLabel(label, weakTargetBlock(target, selector));
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCMenuItemBlock block) {
    if (!initWithBlock(std::move(block))) return false;
    // The defaults are scale 1, a white colour backup and a grey (126, 126, 126) for the disabled
    // look.
    _originalScale = 1;
    _colorBackup = ccWHITE;
    _disabledColor = ccc3(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setLabel(CCNode* label) {
    // The same label changes nothing; so an item made without a label stays without one.
    if (label == _label.get()) return;
    VM_ASSERT(label != nullptr, "Argument must be non-nil");
    VM_ASSERT(dynamic_cast<CCLabelProtocol*>(label) && labelColor(label),
              "Label must implement CCLabelProtocol and CCRGBAProtocol");
    // The old label is removed with cleanup before the new one is added. The zero anchor puts the
    // label's corner at the item's origin, and taking the label's size also resizes the touch
    // area.
    if (_label) removeChild(_label, true);
    addChild(label);
    _label = label;
    label->setAnchorPoint(CGPointZero);
    setContentSize(label->contentSize());
}

void CCMenuItemLabel::setString(const std::string& string) {
    // An item without a label ignores the call; otherwise the size is refreshed so the touch area
    // follows the new text.
    if (!_label) return;
    dynamic_cast<CCLabelProtocol*>(_label.get())->setString(string);
    setContentSize(_label->contentSize());
}

Ref<CCScaleTo> CCMenuItemLabel::zoomTo(float scale) const {
    Ref<CCScaleTo> zoom = CCScaleTo::actionWithDuration(kZoomDuration, scale);
    // The tag lets selected and unselected find and stop a zoom still in progress.
    zoom->setTag(kCCZoomActionTag);
    return zoom;
}

void CCMenuItemLabel::activate() {
    if (!_isEnabled) return;
    // Every running action is stopped and the saved scale restored, so the item is not left zoomed
    // when its callback runs.
    stopAllActions();
    setScale(_originalScale);
    CCMenuItem::activate();
}

void CCMenuItemLabel::selected() {
    if (!_isEnabled) return;
    CCMenuItem::selected();
    // For example, with scale 1 the item zooms to 1.2 over 0.1 s. If it is selected again
    // mid-zoom, the saved 1 is kept rather than a partial value such as 1.1.
    if (CCAction* zoom = getActionByTag(kCCZoomActionTag))
        stopAction(zoom);  // still zooming: the unzoomed scale is the one saved
    else
        _originalScale = scale();
    runAction(zoomTo(_originalScale * 1.2f));
}

void CCMenuItemLabel::unselected() {
    if (!_isEnabled) return;
    CCMenuItem::unselected();
    stopActionByTag(kCCZoomActionTag);
    // The item zooms back to the scale saved at selection.
    runAction(zoomTo(_originalScale));
}

void CCMenuItemLabel::setIsEnabled(bool enabled) {
    // The colour changes only on an actual switch. Disabling a red label saves red and shows grey;
    // enabling it again restores red.
    if (enabled != _isEnabled) {
        if (CCRGBAProtocol* color = labelColor(_label)) {
            if (enabled) {
                color->setColor(_colorBackup);
            } else {
                _colorBackup = color->color();
                color->setColor(_disabledColor);
            }
        }
    }
    CCMenuItem::setIsEnabled(enabled);
}

// ---------------------------------------------------------------------------
// CCMenuItemAtlasFont

Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemWithString(const std::string& value,
                                                             const std::string& charMapFile, int32_t itemWidth,
                                                             int32_t itemHeight, uint8_t startCharMap) {
    return itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, CCMenuItemBlock());
}

Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemWithString(const std::string& value,
                                                             const std::string& charMapFile, int32_t itemWidth,
                                                             int32_t itemHeight, uint8_t startCharMap,
                                                             Object* target, SEL_MenuHandler selector) {
    return makeItem<CCMenuItemAtlasFont>([&](CCMenuItemAtlasFont* i) {
        return i->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    });
}

Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemWithString(const std::string& value,
                                                             const std::string& charMapFile, int32_t itemWidth,
                                                             int32_t itemHeight, uint8_t startCharMap,
                                                             CCMenuItemBlock block) {
    return makeItem<CCMenuItemAtlasFont>([&](CCMenuItemAtlasFont* i) {
        return i->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
    });
}

bool CCMenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile,
                                         int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap,
                                         Object* target, SEL_MenuHandler selector) {
    return initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap,
                          weakTargetBlock(target, selector));
}

bool CCMenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile,
                                         int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap,
                                         CCMenuItemBlock block) {
    VM_ASSERT(!value.empty(), "value length must be greater than 0");
    // A negative tile size would become a huge unsigned one.
    if (itemWidth <= 0 || itemHeight <= 0) return false;
    Ref<CCLabelAtlas> label = CCLabelAtlas::labelWithString(value, charMapFile, uint64_t(itemWidth),
                                                            uint64_t(itemHeight), startCharMap);
    // A label that cannot be built fails initialisation, so the factory returns null.
    if (!label) return false;
    return initWithLabel(label, std::move(block));
}

// ---------------------------------------------------------------------------
// CCMenuItemFont

namespace {

// The process-wide defaults read by new font items: size 32 and the font name below.
struct FontDefaults {
    uint64_t size = 32;
    std::string name = "Marker Felt";
};

FontDefaults& fontDefaults() {
    static FontDefaults defaults;
    // The lambda runs once, on the first call, and registers a reset under "CCMenuItemFont" that
    // puts both defaults back.
    static bool registered = [] {
        Singletons::registerReset("CCMenuItemFont", [] { fontDefaults() = FontDefaults(); });
        return true;
    }();
    (void)registered;
    return defaults;
}

}  // namespace

// These setters only affect items created later; existing items keep their own copied name and
// size.
void CCMenuItemFont::setFontSize(uint64_t size) { fontDefaults().size = size; }
uint64_t CCMenuItemFont::fontSize() { return fontDefaults().size; }
void CCMenuItemFont::setFontName(const std::string& name) { fontDefaults().name = name; }
const std::string& CCMenuItemFont::fontName() { return fontDefaults().name; }

Ref<CCMenuItemFont> CCMenuItemFont::itemWithString(const std::string& value) {
    return itemWithString(value, nullptr, nullptr);
}

Ref<CCMenuItemFont> CCMenuItemFont::itemWithString(const std::string& value, Object* target,
                                                   SEL_MenuHandler selector) {
    return makeItem<CCMenuItemFont>([&](CCMenuItemFont* i) { return i->initWithString(value, target, selector); });
}

Ref<CCMenuItemFont> CCMenuItemFont::itemWithString(const std::string& value, CCMenuItemBlock block) {
    return makeItem<CCMenuItemFont>([&](CCMenuItemFont* i) { return i->initWithString(value, std::move(block)); });
}

bool CCMenuItemFont::initWithString(const std::string& value, Object* target, SEL_MenuHandler selector) {
    return initWithString(value, weakTargetBlock(target, selector));
}

bool CCMenuItemFont::initWithString(const std::string& value, CCMenuItemBlock block) {
    VM_ASSERT(!value.empty(), "Value length must be greater than 0");
    // The defaults are copied into the item, so changing them later leaves this item as it is.
    _fontName = fontDefaults().name;
    _fontSize = fontDefaults().size;
    Ref<CCLabelTTF> label = CCLabelTTF::labelWithString(value, _fontName, double(_fontSize));
    if (!label) return false;
    return initWithLabel(label, std::move(block));
}

void CCMenuItemFont::recreateLabel() {
    auto* text = dynamic_cast<CCLabelProtocol*>(_label.get());
    // Without a text label there is nothing to rebuild from.
    if (!text) return;
    // The label is rebuilt with the same text in the item's own font; setLabel swaps it in and
    // resizes the item.
    Ref<CCLabelTTF> label = CCLabelTTF::labelWithString(text->string(), _fontName, double(_fontSize));
    if (label) setLabel(label);
}

void CCMenuItemFont::setFontSizeObj(uint64_t size) {
    _fontSize = size;
    recreateLabel();
}

void CCMenuItemFont::setFontNameObj(const std::string& name) {
    _fontName = name;
    recreateLabel();
}

// ---------------------------------------------------------------------------
// CCMenuItemSprite

Ref<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite) {
    return itemWithNormalSprite(normalSprite, selectedSprite, nullptr, nullptr, nullptr);
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             Object* target, SEL_MenuHandler selector) {
    return itemWithNormalSprite(normalSprite, selectedSprite, nullptr, target, selector);
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             CCNode* disabledSprite, Object* target,
                                                             SEL_MenuHandler selector) {
    return makeItem<CCMenuItemSprite>([&](CCMenuItemSprite* i) {
        return i->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    });
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             CCMenuItemBlock block) {
    return itemWithNormalSprite(normalSprite, selectedSprite, nullptr, std::move(block));
}

Ref<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                             CCNode* disabledSprite, CCMenuItemBlock block) {
    return makeItem<CCMenuItemSprite>([&](CCMenuItemSprite* i) {
        return i->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(block));
    });
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                            Object* target, SEL_MenuHandler selector) {
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, weakTargetBlock(target, selector));
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                            CCMenuItemBlock block) {
    if (!initWithBlock(std::move(block))) return false;
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // The item takes the normal image's size, or zero without one.
    setContentSize(_normalImage ? _normalImage->contentSize() : CGSizeZero);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemSprite::replaceImage(Ref<CCNode>& slot, CCNode* image) {
    // Clearing a slot with null removes the old image with cleanup and adds nothing.
    if (image) image->setAnchorPoint(CGPointZero);
    if (slot) removeChild(slot, true);
    if (image) addChild(image);
    slot = image;
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
    // Setting the current image again is a no-op; the normal image alone sets the item's size.
    if (image == _normalImage.get()) return;
    replaceImage(_normalImage, image);
    setContentSize(image ? image->contentSize() : CGSizeZero);
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    if (image == _selectedImage.get()) return;
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    if (image == _disabledImage.get()) return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    // Without a selected image, the normal one stays visible while selected.
    if (_normalImage) _normalImage->setVisible(!_selectedImage);
    if (_selectedImage) _selectedImage->setVisible(true);
    if (_disabledImage) _disabledImage->setVisible(false);
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (_normalImage) _normalImage->setVisible(true);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(false);
}

void CCMenuItemSprite::setIsEnabled(bool enabled) {
    // Visibility is recomputed only on an actual change.
    if (enabled == _isEnabled) return;
    CCMenuItem::setIsEnabled(enabled);
    updateImagesVisibility();
}

void CCMenuItemSprite::updateImagesVisibility() {
    // Disabled without a disabled look: the normal look stands in.
    bool showDisabled = !_isEnabled && _disabledImage;
    if (_normalImage) _normalImage->setVisible(!showDisabled);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

// ---------------------------------------------------------------------------
// CCMenuItemImage

Ref<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage) {
    return itemWithNormalImage(normalImage, selectedImage, std::string(), nullptr, nullptr);
}

Ref<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage, Object* target,
                                                          SEL_MenuHandler selector) {
    return itemWithNormalImage(normalImage, selectedImage, std::string(), target, selector);
}

Ref<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          const std::string& disabledImage) {
    return itemWithNormalImage(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

Ref<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          const std::string& disabledImage, Object* target,
                                                          SEL_MenuHandler selector) {
    return makeItem<CCMenuItemImage>([&](CCMenuItemImage* i) {
        return i->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
    });
}

Ref<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          CCMenuItemBlock block) {
    return itemWithNormalImage(normalImage, selectedImage, std::string(), std::move(block));
}

Ref<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          const std::string& disabledImage,
                                                          CCMenuItemBlock block) {
    return makeItem<CCMenuItemImage>([&](CCMenuItemImage* i) {
        return i->initWithNormalImage(normalImage, selectedImage, disabledImage, std::move(block));
    });
}

bool CCMenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                          const std::string& disabledImage, Object* target,
                                          SEL_MenuHandler selector) {
    return initWithNormalImage(normalImage, selectedImage, disabledImage, weakTargetBlock(target, selector));
}

bool CCMenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                          const std::string& disabledImage, CCMenuItemBlock block) {
    // An empty normal image name fails initialisation, so the factory returns null.
    if (normalImage.empty()) return false;
    // An image that does not load leaves its look out; the item still works.
    Ref<CCSprite> normal = CCSprite::spriteWithFile(normalImage);
    Ref<CCSprite> selected = selectedImage.empty() ? nullptr : CCSprite::spriteWithFile(selectedImage);
    Ref<CCSprite> disabled = disabledImage.empty() ? nullptr : CCSprite::spriteWithFile(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, std::move(block));
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) {
    // The frame is wrapped in a new sprite, and the old look is removed with cleanup.
    setNormalImage(CCSprite::spriteWithSpriteFrame(frame));
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
    setSelectedImage(CCSprite::spriteWithSpriteFrame(frame));
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
    setDisabledImage(CCSprite::spriteWithSpriteFrame(frame));
}

// ---------------------------------------------------------------------------
// CCMenuItemToggle

Ref<CCMenuItemToggle> CCMenuItemToggle::itemWithTarget(Object* target, SEL_MenuHandler selector,
                                                       std::initializer_list<CCMenuItem*> items) {
    // The array starts with room for two sub-items. The target is held weakly through
    // weakTargetBlock.
    Ref<CCArray> array = CCArray::arrayWithCapacity(2);
    for (CCMenuItem* item : items) array->addObject(item);
    return makeItem<CCMenuItemToggle>(
        [&](CCMenuItemToggle* i) { return i->initWithItems(array, weakTargetBlock(target, selector)); });
}

// The null here selects the block overload, giving no callback.
Ref<CCMenuItemToggle> CCMenuItemToggle::itemWithItems(CCArray* items) { return itemWithItems(items, nullptr); }

Ref<CCMenuItemToggle> CCMenuItemToggle::itemWithItems(CCArray* items, CCMenuItemBlock block) {
    return makeItem<CCMenuItemToggle>(
        [&](CCMenuItemToggle* i) { return i->initWithItems(items, std::move(block)); });
}

void CCMenuItemToggle::checkSubItems(const CCArray* items) {
    // The toggle shows sub-item 0 and cycles modulo the count: an empty list
    // has nothing to show or cycle through.
    VM_ASSERT(items && items->count() > 0, "CCMenuItemToggle needs at least one sub-item");
    for (Object* o : *items)
        VM_ASSERT(dynamic_cast<CCMenuItem*>(o) != nullptr, "CCMenuItemToggle only takes menu items as sub-items");
}

bool CCMenuItemToggle::initWithItems(CCArray* items, CCMenuItemBlock block) {
    // The sub-item list is checked before any initialisation runs.
    checkSubItems(items);
    if (!initWithBlock(std::move(block))) return false;
    _subItems = CCArray::arrayWithArray(items);
    _currentItem = nullptr;
    // This sentinel differs from 0, so the setSelectedIndex(0) call below is not skipped by its
    // equality check and sub-item 0 is shown.
    _selectedIndex = UINT64_MAX;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemToggle::setSubItems(CCArray* items) {
    checkSubItems(items);
    // Only the list is replaced; the shown child and the index stay as they were until a different
    // index is selected.
    _subItems = items;
}

CCMenuItem* CCMenuItemToggle::selectedItem() const {
    VM_ASSERT(_subItems, "CCMenuItemToggle needs at least one sub-item");
    auto* item = dynamic_cast<CCMenuItem*>(_subItems->objectAtIndex(_selectedIndex));
    VM_ASSERT(item, "CCMenuItemToggle only takes menu items as sub-items");
    return item;
}

void CCMenuItemToggle::setSelectedIndex(uint64_t index) {
    if (index == _selectedIndex) return;
    VM_ASSERT(_subItems, "CCMenuItemToggle needs at least one sub-item");
    auto* item = dynamic_cast<CCMenuItem*>(_subItems->objectAtIndex(index));
    VM_ASSERT(item, "CCMenuItemToggle only takes menu items as sub-items");
    _selectedIndex = index;
    // The previous sub-item is removed without cleanup, so it keeps its block and can be shown
    // again on a later cycle.
    if (CCMenuItem* current = _currentItem.get()) removeChild(current, false);
    addChild(item, 0);
    _currentItem = item;
    CGSize size = item->contentSize();
    setContentSize(size);
    // The sub-item is centred in the toggle, e.g. (40, 20) for an 80x40 sub-item.
    item->setPosition(CGPointMake(size.width / 2, size.height / 2));
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    // The call is forwarded so the shown sub-item's own look (zoom or images) follows the toggle.
    selectedItem()->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    selectedItem()->unselected();
}

void CCMenuItemToggle::activate() {
    if (_isEnabled) {
        size_t count = _subItems ? _subItems->count() : 0;
        VM_ASSERT(count > 0, "CCMenuItemToggle needs at least one sub-item");
        // The toggle advances before the callback, so the callback sees the new index; with 3
        // sub-items, index 2 wraps to 0.
        setSelectedIndex((_selectedIndex + 1) % count);
    }
    CCMenuItem::activate();
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
    if (enabled == _isEnabled) return;
    CCMenuItem::setIsEnabled(enabled);
    if (!_subItems) return;
    // The new state reaches every sub-item, including the ones not currently shown.
    for (Object* o : *_subItems)
        if (auto* item = dynamic_cast<CCMenuItem*>(o)) item->setIsEnabled(enabled);
}
