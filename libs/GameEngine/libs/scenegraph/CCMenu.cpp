/*
 * Builds a full-screen menu layer from menu items, tracks one touch at a time over them and lays
 * them out. The factories and initWithArray fill the window, set touch mode 1 with the menu
 * priority and add the items in z order. The touch handlers move `_state` between waiting and
 * tracking, and hold the touched item only weakly in `_selectedItem`. The removal overrides and
 * onExit clear that selection, so a tracked touch does not outlive its item. Each layout method
 * measures the children in a first pass, then places them around the menu's local origin in a
 * second.
 */
#include "CCMenu.h"

#include <cmath>
#include <limits>

#include "Assert.h"
#include "CCDirector.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "Support/CCArray.h"

namespace {

// Truncates a non-negative size to an unsigned integer (negative and NaN give
// 0, too large values saturate).
uint32_t truncatedSize(float value) {
    // The test is written as !(value > 0) because a comparison with NaN is false; this sends NaN,
    // zero and negatives alike to 0, e.g. -3.5 gives 0.
    if (!(value > 0)) return 0;
    // The float form of the largest uint32 rounds up to 2^32, so this catches every value the cast
    // below could not hold.
    if (value >= float(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    // Truncates toward zero, e.g. 12.9 gives 12.
    return static_cast<uint32_t>(value);
}

// The larger of a running maximum and a size, compared as floats.
uint32_t largerSize(uint32_t current, double size) {
    float candidate = static_cast<float>(size);
    // For example, current 20 and size 24.7 give 24; current 30 and size 24.7 keep 30.
    return float(current) >= candidate ? current : truncatedSize(candidate);
}

}  // namespace

Ref<CCMenu> CCMenu::node() { return menuWithArray(nullptr); }

// Returns null when initialisation fails; a null array gives an empty menu.
Ref<CCMenu> CCMenu::menuWithArray(CCArray* items) {
    Ref<CCMenu> menu(new CCMenu());
    if (!menu->initWithArray(items)) return nullptr;
    return menu;
}

// With {a, nullptr, b} only a is added; with a leading null the array is never made and the menu
// is empty.
Ref<CCMenu> CCMenu::menuWithItems(std::initializer_list<CCMenuItem*> items) {
    // Like a nil-terminated list, the items end at the first null one.
    Ref<CCArray> array;
    for (CCMenuItem* item : items) {
        if (!item) break;
        if (!array) array = CCArray::arrayWithCapacity(items.size());
        array->addObject(item);
    }
    return menuWithArray(array);
}

bool CCMenu::init() { return initWithArray(nullptr); }

bool CCMenu::initWithArray(CCArray* items) {
    if (!CCLayerRGBA::init()) return false;
    // The fields are set here, ahead of onEnter, so registration uses priority -128 in
    // one-at-a-time (mode 1) touch handling.
    _touchPriority = kCCMenuHandlerPriority;
    _touchMode = true;
    _touchEnabled = true;
    _enabled = true;

    // The window's centre becomes the menu's position, e.g. (240, 160) for a 480x320 window; the
    // layout methods place items around the menu's local origin.
    CGSize size = CCDirector::sharedDirector()->winSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(CGPointMake(0.5, 0.5));
    setContentSize(size);
    // There is no status bar over the window on this platform.
    setPosition(CGPointMake(size.width / 2, size.height / 2));

    if (items) {
        int64_t z = 0;
        // Each element must be a node, and the addChild override further requires a menu item; z
        // counts 0, 1, 2... so drawing order follows array order.
        for (Object* o : *items) {
            auto* node = dynamic_cast<CCNode*>(o);
            VM_ASSERT(node != nullptr, "Menu only supports MenuItem objects as children");
            addChild(node, z++);
        }
    }

    // A fresh menu waits for a touch with nothing selected.
    _selectedItem = nullptr;
    _state = kCCMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenu::addChild(CCNode* child, int64_t z, int64_t tag) {
    VM_ASSERT(dynamic_cast<CCMenuItem*>(child) != nullptr, "Menu only supports MenuItem objects as children");
    CCLayerRGBA::addChild(child, z, tag);
}

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    // Compared through get() because `_selectedItem` is weak; a touch still being tracked simply
    // ends with no item to activate.
    if (child && child == _selectedItem.get()) _selectedItem = nullptr;
    CCLayerRGBA::removeChild(child, cleanup);
}

void CCMenu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    CCLayerRGBA::removeAllChildrenWithCleanup(cleanup);
}

void CCMenu::onExit() {
    // Leaving the scene mid-touch would otherwise leave the item highlighted. The menu is reset
    // before it calls into the item, the same order ccTouchEnded uses.
    if (_state == kCCMenuStateTrackingTouch) {
        Ref<CCMenuItem> item = _selectedItem.lock();
        _state = kCCMenuStateWaiting;
        _selectedItem = nullptr;
        if (item) item->unselected();
    }
    CCLayerRGBA::onExit();
}

// Only the dispatcher's record changes, narrowed to int32; `_touchPriority` keeps its old value,
// and nothing happens without a dispatcher.
void CCMenu::setHandlerPriority(int64_t priority) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->setPriority(static_cast<int32_t>(priority), this);
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
    // The touch is converted to GL coordinates once, then into each item's own space. Children are
    // tested in order, so where items overlap the earlier child wins.
    CGPoint location = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    if (!_children) return nullptr;
    for (Object* o : *_children) {
        auto* item = static_cast<CCMenuItem*>(o);
        if (!item->visible() || !item->isEnabled()) continue;
        CGPoint local = item->convertToNodeSpace(location);
        if (CGRectContainsPoint(item->activeArea(), local)) return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // A touch is refused while another is tracked, or when the menu or any ancestor is hidden, or
    // the menu is disabled.
    if (_state != kCCMenuStateWaiting || !_visible || !_enabled) return false;
    for (CCNode* ancestor = _parent; ancestor; ancestor = ancestor->parent())
        if (!ancestor->visible()) return false;

    Ref<CCMenuItem> item(itemForTouch(touch));
    // Assigned even when no item was hit, so a stale selection from an earlier touch is cleared.
    _selectedItem = item.get();
    if (!item) return false;
    _state = kCCMenuStateTrackingTouch;
    item->selected();
    return true;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent*) {
    VM_ASSERT(_state == kCCMenuStateTrackingTouch, "[Menu ccTouchMoved] -- invalid state");
    // The items' callbacks may remove items; both stay alive until the end.
    Ref<CCMenuItem> current(itemForTouch(touch));
    Ref<CCMenuItem> previous = _selectedItem.lock();
    // Moving from item A to empty space unselects A and leaves nothing selected, so lifting the
    // finger there activates nothing.
    if (current.get() == previous.get()) return;
    _selectedItem = current.get();
    if (previous) previous->unselected();
    if (current) current->selected();
}

void CCMenu::ccTouchEnded(CCTouch*, CCEvent*) {
    VM_ASSERT(_state == kCCMenuStateTrackingTouch, "[Menu ccTouchEnded] -- invalid state");
    // The menu forgets the item before the callback runs: the callback may
    // remove the item or the menu, or leave the scene.
    Ref<CCMenuItem> item = _selectedItem.lock();
    _selectedItem = nullptr;
    _state = kCCMenuStateWaiting;
    if (item) {
        // The item is shown unselected before its callback runs.
        item->unselected();
        item->activate();
    }
}

void CCMenu::ccTouchCancelled(CCTouch*, CCEvent*) {
    // A cancelled touch only unselects; nothing is activated.
    VM_ASSERT(_state == kCCMenuStateTrackingTouch, "[Menu ccTouchCancelled] -- invalid state");
    Ref<CCMenuItem> item = _selectedItem.lock();
    _selectedItem = nullptr;
    _state = kCCMenuStateWaiting;
    if (item) item->unselected();
}

// ---------------------------------------------------------------------------
// Layout

void CCMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

// Heights 40 and 20 at scale 1 with padding 5 give a total of 65 and a start y of 32.5. The first
// item is centred at 12.5 and the second at -22.5, so the column spans 32.5 to -32.5.
void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    if (!_children) return;
    float height = -padding;
    for (Object* o : *_children) {
        auto* item = static_cast<CCNode*>(o);
        height += float(item->contentSize().height) * item->scaleY() + padding;
    }
    float y = height / 2.0f;
    for (Object* o : *_children) {
        auto* item = static_cast<CCNode*>(o);
        float h = float(item->contentSize().height) * item->scaleY();
        item->setPosition(CGPointMake(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

// Widths 30 and 50 with padding 5 give a total of 85 and a start x of -42.5, placing the centres
// at -27.5 and 17.5.
void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    if (!_children) return;
    float width = -padding;
    for (Object* o : *_children) {
        auto* item = static_cast<CCNode*>(o);
        width += float(item->contentSize().width) * item->scaleX() + padding;
    }
    float x = -width / 2.0f;
    for (Object* o : *_children) {
        auto* item = static_cast<CCNode*>(o);
        float w = float(item->contentSize().width) * item->scaleX();
        item->setPosition(CGPointMake(x + w / 2.0f, 0));
        x += w + padding;
    }
}

void CCMenu::alignItemsInColumns(std::initializer_list<uint64_t> itemsPerRow) {
    alignItemsInColumnsWithArray(std::vector<uint64_t>(itemsPerRow));
}

void CCMenu::alignItemsInColumnsWithArray(const std::vector<uint64_t>& itemsPerRow) {
    // Measuring: the total height of the rows, 5 points apart.
    int32_t height = -5;
    size_t row = 0;
    uint32_t rowHeight = 0;
    uint64_t filled = 0;
    if (_children) {
        for (Object* o : *_children) {
            auto* item = static_cast<CCNode*>(o);
            VM_ASSERT(row < itemsPerRow.size(), "Too many menu items for the amount of rows/columns.");
            uint64_t rowLength = itemsPerRow[row];
            VM_ASSERT(rowLength != 0, "Can't have zero columns on a row");
            rowHeight = largerSize(rowHeight, item->contentSize().height);
            if (++filled >= rowLength) {
                height += int32_t(rowHeight) + 5;
                filled = 0;
                rowHeight = 0;
                ++row;
            }
        }
    }
    VM_ASSERT(filled == 0, "Too many rows/columns for available menu items.");
    // With no children the asserts above have passed vacuously, and there is nothing to place.
    if (!_children) return;

    // Placing: rows downwards from the centre line, each row's items spread
    // evenly over the window's width.
    float winWidth = float(CCDirector::sharedDirector()->winSize().width);
    row = 0;
    rowHeight = 0;
    uint64_t rowLength = 0;
    float step = 0;
    float x = 0;
    // Integer halving: 65 gives 32.
    float y = float(height / 2);
    for (Object* o : *_children) {
        auto* item = static_cast<CCNode*>(o);
        if (rowLength == 0) {
            rowLength = itemsPerRow[row];
            // A row of n items divides the width into n+1 steps: 2 items in a 480 window give step
            // 160, so x values of 160 and 320 become -80 and 80 after the shift by half the
            // window.
            step = winWidth / float(rowLength + 1);
            x = step;
        }
        float itemHeight = float(item->contentSize().height);
        rowHeight = largerSize(rowHeight, itemHeight);
        // Items are placed by unscaled height, and the row's tallest item sets the step down to
        // the next row.
        item->setPosition(CGPointMake(x - winWidth / 2.0f, y - itemHeight / 2.0f));
        x += step;
        if (++filled >= rowLength) {
            // In the example, row 0 (heights 30 and 40) sits at y 17 and 12, then y drops by 45 to
            // -13, and the single item in row 1 lands at -23.
            y -= float(rowHeight + 5);
            filled = 0;
            rowLength = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void CCMenu::alignItemsInRows(std::initializer_list<uint64_t> itemsPerColumn) {
    alignItemsInRowsWithArray(std::vector<uint64_t>(itemsPerColumn));
}

void CCMenu::alignItemsInRowsWithArray(const std::vector<uint64_t>& itemsPerColumn) {
    // Measuring: each column's width (its widest item) and height (its items
    // 5 points apart); the columns stand 10 points apart.
    std::vector<uint32_t> columnWidths;
    std::vector<int32_t> columnHeights;
    // Counts {2,1} with sizes (60,30), (40,20), (50,25) give column widths 60 and 50 and heights
    // 55 and 25. The total width is -10 + 70 + 60 = 120.
    int32_t width = -10;
    int32_t columnHeight = -5;
    uint32_t columnWidth = 0;
    size_t column = 0;
    uint64_t filled = 0;
    if (_children) {
        for (Object* o : *_children) {
            auto* item = static_cast<CCNode*>(o);
            VM_ASSERT(column < itemsPerColumn.size(), "Too many menu items for the amount of rows/columns.");
            uint64_t columnLength = itemsPerColumn[column];
            VM_ASSERT(columnLength != 0, "Can't have zero rows on a column");
            columnWidth = largerSize(columnWidth, item->contentSize().width);
            // The height is summed in float and truncated to int32 after every item.
            columnHeight = int32_t(float(columnHeight) + float(item->contentSize().height) + 5.0f);
            if (++filled >= columnLength) {
                columnWidths.push_back(columnWidth);
                columnHeights.push_back(columnHeight);
                width += int32_t(columnWidth) + 10;
                filled = 0;
                columnWidth = 0;
                columnHeight = -5;
                ++column;
            }
        }
    }
    VM_ASSERT(filled == 0, "Too many rows/columns for available menu items.");
    if (!_children) return;

    // Placing: columns left to right from the left edge of the block; in
    // each column the items go downwards from its top, which lies half the
    // column's height above the centre line, with the measured gaps.
    int32_t x = -(width / 2);
    column = 0;
    float y = 0;
    for (Object* o : *_children) {
        auto* item = static_cast<CCNode*>(o);
        // At the start of each column, y is reset to half that column's height, e.g. 27.5 for a
        // height of 55.
        if (filled == 0) y = float(columnHeights[column]) / 2.0f;
        float itemHeight = float(item->contentSize().height);
        // The column's width is halved in unsigned integers, e.g. 45 gives 22.
        item->setPosition(CGPointMake(float(x + int32_t(columnWidths[column] / 2)), y - itemHeight / 2.0f));
        y -= itemHeight + 5.0f;
        if (++filled >= itemsPerColumn[column]) {
            x += int32_t(columnWidths[column]) + 10;
            filled = 0;
            ++column;
        }
    }
}
