#pragma once
// A row of pages side by side that the finger moves horizontally: the row
// follows a drag with a rubber band beyond its ends, a flick coasts over
// several pages and slows down, a slow release settles on the nearest page
// and a release beyond an end springs back. It can draw a row of page dots
// and shrink pages by their distance from the screen centre.
//
// Page i sits at (i * w, 0) with w = the screen width - pagesWidthOffset; the
// row shows page i centred when its x is -i * w. The layer takes touches at
// priority -129 without swallowing them, so it sees every touch before the
// menu layers and leaves it to them as well; containers ask canSelect before
// taking a tap on a page as a selection.

#include <cstdint>
#include <vector>

#include "CCLayer.h"
#include "ccTypes.h"

class GameEngineScrollLayer;

class GameEngineScrollLayerDelegate {
public:
    virtual ~GameEngineScrollLayerDelegate() = default;
    virtual void scrollLayerScrolledToPageNumber(GameEngineScrollLayer* layer, int32_t page) = 0;
};

class GameEngineScrollLayer : public CCLayer,
                              public CCTouchOneByOneMoved,
                              public CCTouchOneByOneEnded,
                              public CCTouchOneByOneCancelled {
public:
    // Motion states.
    enum State : int32_t { kIdle = 0, kDragging = 1, kSettling = 2, kReturning = 3, kSpringingBack = 4 };

    // An empty page list is a programming error (assertion).
    static Ref<GameEngineScrollLayer> nodeWithLayers(const std::vector<Ref<CCNode>>& pages, int32_t widthOffset);
    bool initWithLayers(const std::vector<Ref<CCNode>>& pages, int32_t widthOffset);

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // A cancelled touch ends like a lifted one, so the row never waits for
    // an end that will not come.
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // Logical points.
    bool ccDown(const CGPoint& point);
    void ccMove(const CGPoint& point);
    void ccUp(const CGPoint& point);
    void tick(double dt);

    // Whether a tap may count as a selection now; a YES holds the next one
    // off for 0.15 s.
    bool canSelect();
    // Jumps to the page.
    void selectPage(int32_t index);
    // Turns a page for the paging controller keys (11 and 15 back, 14 and 16
    // forward); true when the key was one of them.
    bool selectPageForControllerKey(int key);
    // Names the page current without moving (until the next tick).
    void moveToPage(int32_t index);
    void moveToPageEnded();
    void addPage(CCNode* page);
    void addPage(CCNode* page, int32_t index);
    // Puts the page at the index: a page already in the row is moved there
    // (still a child, its actions running), another one is added.
    void movePage(CCNode* page, int32_t index);
    void removePage(CCNode* page);
    void removePageWithNumber(int32_t index);
    void removeAllPages();
    bool containsPage(CCNode* page) const;
    // The page's index, or -1.
    int32_t getIndexOfPage(CCNode* page) const;
    void selectPageWithUserData(intptr_t data);
    void selectPageLayer(CCNode* page);

    int32_t pageNumberForPosition(const CGPoint& position) const;
    CGPoint positionForPageWithNumber(int32_t index) const;
    // The page at or right of (at or below) the current x nearest to it, or
    // -1; the left one at or above.
    int32_t getNextPageRight() const;
    int32_t getNextPageLeft() const;
    bool isPositionXOutOfBounds(double x) const;
    // 1 beyond the first page, 2 beyond the last, else 0.
    int32_t getOutOfBoundsDirection(double x) const;
    double getDistanceBeyondBounds(double x) const;
    CGPoint trimPosition(const CGPoint& position) const;
    bool isMovingRight() const { return _moveSpeed > 0; }
    // The flick measure of the two latest speed samples.
    float getSlidedDistanceX();

    void reset();
    void resetSlideDistances();
    void addDistanceMeasure(float sample);
    // Forgets the tracked touch.
    void hide() { _scrollTouch = false; }

    void updatePages();
    void updateItemWidth();
    void updateVisability();
    void visit() override;

    GameEngineScrollLayerDelegate* delegate() const { return _delegate; }
    void setDelegate(GameEngineScrollLayerDelegate* delegate) { _delegate = delegate; }
    int32_t totalScreens() const { return int32_t(_layers.size()); }
    int32_t currentScreen() const { return _currentScreen; }
    const std::vector<Ref<CCNode>>& pages() const { return _layers; }
    float scaleMaxDistance() const { return _scaleMaxDistance; }
    void setScaleMaxDistance(float d) { _scaleMaxDistance = d; }
    float scaleMinValue() const { return _scaleMinValue; }
    void setScaleMinValue(float v) { _scaleMinValue = v; }
    double minimumTouchLengthToSlide() const { return _minimumTouchLengthToSlide; }
    void setMinimumTouchLengthToSlide(double v) { _minimumTouchLengthToSlide = v; }
    double minimumTouchLengthToChangePage() const { return _minimumTouchLengthToChangePage; }
    void setMinimumTouchLengthToChangePage(double v) { _minimumTouchLengthToChangePage = v; }
    double marginOffset() const { return _marginOffset; }
    void setMarginOffset(double v) { _marginOffset = v; }
    bool stealTouches() const { return _stealTouches; }
    void setStealTouches(bool v) { _stealTouches = v; }
    bool showPagesIndicator() const { return _showPagesIndicator; }
    void setShowPagesIndicator(bool v) { _showPagesIndicator = v; }
    const CGPoint& pagesIndicatorPosition() const { return _pagesIndicatorPosition; }
    void setPagesIndicatorPosition(const CGPoint& p) { _pagesIndicatorPosition = p; }
    const ccColor4B& pagesIndicatorSelectedColor() const { return _pagesIndicatorSelectedColor; }
    void setPagesIndicatorSelectedColor(const ccColor4B& c) { _pagesIndicatorSelectedColor = c; }
    const ccColor4B& pagesIndicatorNormalColor() const { return _pagesIndicatorNormalColor; }
    void setPagesIndicatorNormalColor(const ccColor4B& c) { _pagesIndicatorNormalColor = c; }
    double pagesWidthOffset() const { return _pagesWidthOffset; }
    void setPagesWidthOffset(double v) { _pagesWidthOffset = v; }

    // Motion, for tests and containers.
    int32_t state() const { return _state; }
    float moveSpeed() const { return _moveSpeed; }
    float itemWidth() const { return _itemWidth; }
    float movedDistance() const { return _movedDistance; }
    bool allowAutoMove() const { return _allowAutoMove; }
    int32_t nextPageIndex() const { return _nextPageIndex; }
    int32_t quickSnapPage() const { return _quickSnapPage; }
    int32_t itemsPassed() const { return _itemsPassed; }
    const CGPoint& ptDestination() const { return _ptDestination; }
    bool isTracking() const { return _scrollTouch; }
    double eventTimeStamp() const { return _eventTimeStamp; }
    void setEventTimeStamp(double t) { _eventTimeStamp = t; }

private:
    // The page spacing: the screen width less the offset.
    double pageWidth() const;
    // reset, then the row on that page.
    void settleOnPage(int32_t index, double& x);
    // Whether x has reached the page when moving with that speed's sign.
    bool reached(int32_t index, double x, bool forward) const;

    GameEngineScrollLayerDelegate* _delegate = nullptr;
    int32_t _currentScreen = 0;
    float _moveSpeed = 0;
    float _itemWidth = 0;
    CGPoint _ptReference;
    float _movedDistance = 0;
    int32_t _snapSpeedModification = 0, _snapDirection = 0;
    bool _allowAutoMove = false;
    int32_t _quickSnapPage = -1;
    float _slideX[2] = {0, 0};
    CGPoint _ptDestination;
    int32_t _nextPageIndex = -1;
    float _lastMoveDistX = 0;
    float _overBoundSpeedChanger = 0;
    float _overBoundSpeedReduceFactor = 1;
    float _timeBeforeAllowSelect = 0;
    double _lastMoveTimeStamp = 0;
    double _eventTimeStamp = 0;
    int32_t _itemsPassed = 0;
    CGPoint _ptTouchStart;
    int32_t _prevScreen = 0;
    double _minimumTouchLengthToSlide = 10, _minimumTouchLengthToChangePage = 20;
    bool _showPagesIndicator = false;
    CGPoint _pagesIndicatorPosition;
    int32_t _state = kIdle;
    bool _stealTouches = true;
    bool _scrollTouch = false;
    CGPoint _lastPoint;
    std::vector<Ref<CCNode>> _layers;
    double _pagesWidthOffset = 0;
    double _marginOffset = 0;
    ccColor4B _pagesIndicatorSelectedColor{255, 255, 255, 255};
    ccColor4B _pagesIndicatorNormalColor{150, 150, 150, 255};
    float _scaleMaxDistance = 300;
    float _scaleMinValue = 1;
    std::vector<CGPoint> _dots;  // the indicator's points, reused every frame
};
