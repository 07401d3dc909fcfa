#pragma once
// Menu items: nodes that a menu selects while a finger is on them, unselects
// when it leaves, and activates where the touch ends; activation calls the
// item's callback. The subclasses give the item a look: three sprites for the
// normal, pressed and disabled states, the same made from image files, and a
// toggle that cycles through other items.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "CCNodeRGBA.h"
#include "Selectors.h"
#include "Support/CCArray.h"

class CCMenuItem;
class CCSpriteFrame;
class CCScaleTo;

// The callback of an item, called with the item that was activated.
using CCMenuItemBlock = std::function<void(CCMenuItem* sender)>;

class CCMenuItem : public CCNodeRGBA {
public:
    static Ref<CCMenuItem> node();
    // The callback sends the selector to the target, which it does not keep
    // alive: once the target is gone, activation calls nothing.
    static Ref<CCMenuItem> itemWithTarget(Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItem> itemWithBlock(CCMenuItemBlock block);

    bool init() override;
    virtual bool initWithTarget(Object* target, SEL_MenuHandler selector);
    virtual bool initWithBlock(CCMenuItemBlock block);

    // The touch area follows the content size.
    void setContentSize(const CGSize& contentSize) override;
    // Drops the callback first when releaseBlockAtCleanup is on.
    void cleanup() override;

    virtual void selected();
    virtual void unselected();
    // Calls the callback with the item when the item is enabled.
    virtual void activate();

    virtual void setIsEnabled(bool enabled);
    bool isEnabled() const { return _isEnabled; }
    bool isSelected() const { return _isSelected; }

    void setBlock(CCMenuItemBlock block);
    // Unlike the initialisers, keeps the target alive until the callback is
    // dropped (at cleanup by default, or when replaced).
    void setTarget(Object* target, SEL_MenuHandler selector);

    bool releaseBlockAtCleanup() const { return _releaseBlockAtCleanup; }
    void setReleaseBlockAtCleanup(bool release) { _releaseBlockAtCleanup = release; }
    CGRect activeArea() const { return _activeArea; }
    void setActiveArea(const CGRect& area) { _activeArea = area; }

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    // Refused: fail an assertion naming the replacement.
    CGRect rect() const;
    void setRect(const CGRect& rect);

protected:
    // A callback that sends the selector to the target while the target lives;
    // empty when either is missing.
    static CCMenuItemBlock weakTargetBlock(Object* target, SEL_MenuHandler selector);

    CCMenuItemBlock _block;
    bool _isEnabled = false;
    bool _isSelected = false;
    bool _releaseBlockAtCleanup = true;
    CGRect _activeArea = CGRectZero;
};

// An item shown by a label, which zooms while the item is pressed and greys
// out while it is disabled. The label is the item's child, anchored at its
// lower-left corner; it must implement CCLabelProtocol and CCRGBAProtocol.
class CCMenuItemLabel : public CCMenuItem {
public:
    static Ref<CCMenuItemLabel> itemWithLabel(CCNode* label);
    static Ref<CCMenuItemLabel> itemWithLabel(CCNode* label, Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemLabel> itemWithLabel(CCNode* label, CCMenuItemBlock block);

    virtual bool initWithLabel(CCNode* label, Object* target, SEL_MenuHandler selector);
    virtual bool initWithLabel(CCNode* label, CCMenuItemBlock block);

    CCNode* label() const { return _label; }
    // The item takes the label's content size.
    virtual void setLabel(CCNode* label);
    // Changes the label's text; the item takes the label's new content size.
    void setString(const std::string& string);

    ccColor3B disabledColor() const { return _disabledColor; }
    void setDisabledColor(const ccColor3B& color) { _disabledColor = color; }

    // Stops the zoom and snaps back to the unzoomed scale before the callback.
    void activate() override;
    // Zooms to 1.2 times the unzoomed scale; a zoom still running is stopped
    // and the unzoomed scale it started from kept.
    void selected() override;
    // Zooms back to the unzoomed scale.
    void unselected() override;
    // Disabling shows the disabled colour; enabling restores the label's
    // colour from before.
    void setIsEnabled(bool enabled) override;

protected:
    Ref<CCScaleTo> zoomTo(float scale) const;

    Ref<CCNode> _label;
    ccColor3B _colorBackup = ccWHITE;
    ccColor3B _disabledColor = {126, 126, 126};
    float _originalScale = 1;
};

// A label item showing a fixed-width atlas label: the characters are tiles of
// a character-map image from a start character on. An item whose image cannot
// be loaded is not made.
class CCMenuItemAtlasFont : public CCMenuItemLabel {
public:
    static Ref<CCMenuItemAtlasFont> itemWithString(const std::string& value, const std::string& charMapFile,
                                                   int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap);
    static Ref<CCMenuItemAtlasFont> itemWithString(const std::string& value, const std::string& charMapFile,
                                                   int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap,
                                                   Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemAtlasFont> itemWithString(const std::string& value, const std::string& charMapFile,
                                                   int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap,
                                                   CCMenuItemBlock block);

    // The text must not be empty; the tile size must be positive.
    virtual bool initWithString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                                int32_t itemHeight, uint8_t startCharMap, Object* target, SEL_MenuHandler selector);
    virtual bool initWithString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                                int32_t itemHeight, uint8_t startCharMap, CCMenuItemBlock block);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                   int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap);
    static Ref<CCMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                   int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap,
                                                   Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                   int32_t itemWidth, int32_t itemHeight, uint8_t startCharMap,
                                                   CCMenuItemBlock block);
    bool initFromString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                        int32_t itemHeight, uint8_t startCharMap, Object* target, SEL_MenuHandler selector);
    bool initFromString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                        int32_t itemHeight, uint8_t startCharMap, CCMenuItemBlock block);
};

// A label item showing a TrueType label. New items take the class-wide font
// name and size (at first "Marker Felt", 32); an item can change its own,
// which renders its label again with the same text.
class CCMenuItemFont : public CCMenuItemLabel {
public:
    static Ref<CCMenuItemFont> itemWithString(const std::string& value);
    static Ref<CCMenuItemFont> itemWithString(const std::string& value, Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemFont> itemWithString(const std::string& value, CCMenuItemBlock block);

    // The class-wide font size and name that new items take.
    static void setFontSize(uint64_t size);
    static uint64_t fontSize();
    static void setFontName(const std::string& name);
    static const std::string& fontName();

    // The text must not be empty.
    virtual bool initWithString(const std::string& value, Object* target, SEL_MenuHandler selector);
    virtual bool initWithString(const std::string& value, CCMenuItemBlock block);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCMenuItemFont> itemFromString(const std::string& value);
    static Ref<CCMenuItemFont> itemFromString(const std::string& value, Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemFont> itemFromString(const std::string& value, CCMenuItemBlock block);
    bool initFromString(const std::string& value, Object* target, SEL_MenuHandler selector);
    bool initFromString(const std::string& value, CCMenuItemBlock block);

    // This item's font size and name; setting one renders the label again.
    void setFontSizeObj(uint64_t size);
    uint64_t fontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& fontNameObj() const { return _fontName; }

protected:
    // Replaces the label by a new one with the same text in this item's font.
    void recreateLabel();

    uint64_t _fontSize = 0;
    std::string _fontName;
};

// The tag of a label item's zoom action.
inline constexpr int64_t kCCZoomActionTag = 0x5A0A5002;

// An item shown by up to three nodes: the normal look, the pressed look and
// the disabled look (the last two optional). The looks are the item's
// children, anchored at their lower-left corner.
class CCMenuItemSprite : public CCMenuItem {
public:
    static Ref<CCMenuItemSprite> itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite);
    static Ref<CCMenuItemSprite> itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, Object* target,
                                                      SEL_MenuHandler selector);
    static Ref<CCMenuItemSprite> itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                      CCNode* disabledSprite, Object* target,
                                                      SEL_MenuHandler selector);
    static Ref<CCMenuItemSprite> itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                      CCMenuItemBlock block);
    static Ref<CCMenuItemSprite> itemWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                      CCNode* disabledSprite, CCMenuItemBlock block);

    virtual bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                      Object* target, SEL_MenuHandler selector);
    virtual bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                      CCMenuItemBlock block);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite);
    static Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, Object* target,
                                                      SEL_MenuHandler selector);
    static Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                      CCNode* disabledSprite, Object* target,
                                                      SEL_MenuHandler selector);
    static Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                      CCMenuItemBlock block);
    static Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                      CCNode* disabledSprite, CCMenuItemBlock block);
    bool initFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite, Object* target,
                              SEL_MenuHandler selector);
    bool initFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                              CCMenuItemBlock block);

    CCNode* normalImage() const { return _normalImage; }
    // The item takes the normal image's content size.
    virtual void setNormalImage(CCNode* image);
    CCNode* selectedImage() const { return _selectedImage; }
    virtual void setSelectedImage(CCNode* image);
    CCNode* disabledImage() const { return _disabledImage; }
    virtual void setDisabledImage(CCNode* image);

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

protected:
    // Shows the look of the enabled or disabled state.
    virtual void updateImagesVisibility();
    // Replaces one look: the old node leaves with cleanup, the new one is
    // anchored at (0, 0) and added.
    void replaceImage(Ref<CCNode>& slot, CCNode* image);

    Ref<CCNode> _normalImage;
    Ref<CCNode> _selectedImage;
    Ref<CCNode> _disabledImage;
};

// A sprite item whose looks are sprites made from image files. An empty name
// gives no sprite for that look; the normal image is required, and an item
// whose normal image cannot be loaded is not made.
class CCMenuItemImage : public CCMenuItemSprite {
public:
    static Ref<CCMenuItemImage> itemWithNormalImage(const std::string& normalImage, const std::string& selectedImage);
    static Ref<CCMenuItemImage> itemWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemImage> itemWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    const std::string& disabledImage);
    static Ref<CCMenuItemImage> itemWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    const std::string& disabledImage, Object* target,
                                                    SEL_MenuHandler selector);
    static Ref<CCMenuItemImage> itemWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    CCMenuItemBlock block);
    static Ref<CCMenuItemImage> itemWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    const std::string& disabledImage, CCMenuItemBlock block);

    virtual bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Object* target, SEL_MenuHandler selector);
    virtual bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, CCMenuItemBlock block);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage, const std::string& selectedImage);
    static Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    Object* target, SEL_MenuHandler selector);
    static Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    const std::string& disabledImage, Object* target,
                                                    SEL_MenuHandler selector);
    static Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    CCMenuItemBlock block);
    static Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                                    const std::string& disabledImage, CCMenuItemBlock block);
    bool initFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, Object* target, SEL_MenuHandler selector);
    bool initFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, CCMenuItemBlock block);

    // Each makes a sprite showing the frame and passes it to the image setter.
    void setNormalSpriteFrame(CCSpriteFrame* frame);
    void setSelectedSpriteFrame(CCSpriteFrame* frame);
    void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

// An item that shows one of its sub-items at a time and moves on to the next
// one, in a cycle, each time it is activated. It needs at least one sub-item.
class CCMenuItemToggle : public CCMenuItem {
public:
    static Ref<CCMenuItemToggle> itemWithTarget(Object* target, SEL_MenuHandler selector,
                                                std::initializer_list<CCMenuItem*> items);
    static Ref<CCMenuItemToggle> itemWithItems(CCArray* items);
    static Ref<CCMenuItemToggle> itemWithItems(CCArray* items, CCMenuItemBlock block);

    // The array holds menu items only and at least one.
    virtual bool initWithItems(CCArray* items, CCMenuItemBlock block);

    uint64_t selectedIndex() const { return _selectedIndex; }
    // Shows the sub-item at the index in place of the current one.
    virtual void setSelectedIndex(uint64_t index);
    // The sub-item at the selected index.
    CCMenuItem* selectedItem() const;

    CCMenuItem* currentItem() const { return _currentItem.get(); }
    void setCurrentItem(CCMenuItem* item) { _currentItem = item; }
    CCArray* subItems() const { return _subItems; }
    // The array holds menu items only and at least one.
    void setSubItems(CCArray* items);

    void selected() override;
    void unselected() override;
    // Moves on to the next sub-item, then calls the callback, which thus sees
    // the new index.
    void activate() override;
    void setIsEnabled(bool enabled) override;

protected:
    static void checkSubItems(const CCArray* items);

    uint64_t _selectedIndex = UINT64_MAX;
    Ref<CCArray> _subItems;
    WeakRef<CCMenuItem> _currentItem;
};
