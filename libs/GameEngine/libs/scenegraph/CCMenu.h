#pragma once
// A full-screen layer whose children are menu items. It claims a touch that
// begins on an enabled, visible item, highlights the item under the finger
// while the touch moves and activates the item where the touch ends. It also
// lays its items out in a column, a row, rows of given lengths or columns of
// given lengths, around its centre.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "CCLayer.h"
#include "CCMenuItem.h"

class CCArray;

enum tCCMenuState : int32_t {
    kCCMenuStateWaiting = 0,
    kCCMenuStateTrackingTouch = 1,
};

// The touch priority menus register with.
inline constexpr int64_t kCCMenuHandlerPriority = -128;

class CCMenu : public CCLayerRGBA,
               public CCTouchOneByOneMoved,
               public CCTouchOneByOneEnded,
               public CCTouchOneByOneCancelled {
public:
    static Ref<CCMenu> node();
    // The array may be null (no items); it holds menu items only.
    static Ref<CCMenu> menuWithArray(CCArray* items);
    static Ref<CCMenu> menuWithItems(std::initializer_list<CCMenuItem*> items);

    bool init() override;
    // Items are added with z order 0, 1, 2, ... in array order.
    virtual bool initWithArray(CCArray* items);

    // Only menu items are accepted as children.
    void addChild(CCNode* child, int64_t z, int64_t tag) override;
    using CCLayerRGBA::addChild;
    // Removing the selected item forgets it, so a touch in progress goes on
    // without it.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    using CCLayerRGBA::removeChild;
    void onExit() override;

    // Changes the menu's priority with the director's touch dispatcher.
    void setHandlerPriority(int64_t priority);
    // The first visible, enabled item whose active area holds the touch, or
    // null.
    CCMenuItem* itemForTouch(CCTouch* touch);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // A column centred on the menu, 5 points between items.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    // A row centred on the menu, 5 points between items.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows stacked downwards from the menu's centre line, one number per row
    // (the number of items in it, top row first); each row's items are spread
    // evenly over the window's width.
    void alignItemsInColumns(std::initializer_list<uint64_t> itemsPerRow);
    void alignItemsInColumnsWithArray(const std::vector<uint64_t>& itemsPerRow);
    // Columns from left to right, one number per column (the number of items
    // in it, left column first); each column's items go downwards from its
    // top.
    void alignItemsInRows(std::initializer_list<uint64_t> itemsPerColumn);
    void alignItemsInRowsWithArray(const std::vector<uint64_t>& itemsPerColumn);

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    int32_t state() const { return _state; }

protected:
    int32_t _state = kCCMenuStateWaiting;
    // Weak: the item may leave the menu, or be destroyed, while a touch is
    // tracked.
    WeakRef<CCMenuItem> _selectedItem;
    bool _enabled = false;
};
