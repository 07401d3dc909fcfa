/*
 * Scrolls a row of pages sideways by moving this layer: page i sits at i page widths, so it is
 * centred when the layer's x is minus i page widths. Touches pass through ccDown, ccMove and ccUp,
 * which record a drag and, on release, pick a motion state and a target page. tick runs every
 * frame between onEnter and onExit. It advances that state, writes the layer's x, derives the
 * current page and refreshes the pages' visibility, drawing order and scale. visit draws a row of
 * page dots over the pages.
 */
#include "GameEngineScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "Assert.h"
#include "CCDirector.h"
#include "CCDrawingPrimitives.h"
#include "CCTouchDispatcher.h"
#include "GameEngineDevice.h"
#include "ccGLStateCache.h"

namespace {

// The speeds of the motion, in points per second.
constexpr float kReturnSpeed = 500;       // back from beyond an end, and settling
// While coasting, the speed is raised back to this whenever it drops below it, so a coast ends
// only by snapping onto a page or by springing back from an end.
constexpr float kCoastMinSpeed = 1700;    // a coasting flick never goes slower
// Taken off the coasting speed on each tick, whatever the frame's length.
constexpr float kCoastDeceleration = 20;  // per frame
constexpr float kSelectHoldOff = 0.15f;   // seconds between two selections

// Maps v from v0..v1 onto out0..out1, held at the nearer end outside that range; for example v 5
// over 0..10 onto 75..5 gives 40.
double lerpClamped(double v, double v0, double v1, double out0, double out1) {
    const double t = std::clamp((v - v0) / (v1 - v0), 0.0, 1.0);
    return out0 + (out1 - out0) * t;
}

}  // namespace

Ref<GameEngineScrollLayer> GameEngineScrollLayer::nodeWithLayers(const std::vector<Ref<CCNode>>& pages,
                                                                 int32_t widthOffset) {
    Ref<GameEngineScrollLayer> layer = makeRef<GameEngineScrollLayer>();
    return layer->initWithLayers(pages, widthOffset) ? layer : nullptr;
}

// At least one page is required. onEnter resets the motion and the item width again before the
// first tick.
bool GameEngineScrollLayer::initWithLayers(const std::vector<Ref<CCNode>>& pages, int32_t widthOffset) {
    VM_ASSERT(!pages.empty(), "GameEngineScrollLayer#initWithLayers:widthOffset: you must provide at least one layer!");
    if (!CCLayer::init()) return false;
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    setContentSize(screen);
    setTouchEnabled(true);
    _stealTouches = true;
    _minimumTouchLengthToSlide = 10;
    _minimumTouchLengthToChangePage = 20;
    _marginOffset = screen.width;
    _showPagesIndicator = false;
    // Horizontally centred, an eighth of the screen height up, rounded up.
    _pagesIndicatorPosition = CGPointMake(screen.width / 2, std::ceil(screen.height / 8));
    _pagesIndicatorNormalColor = ccColor4B{150, 150, 150, 255};
    _pagesIndicatorSelectedColor = ccColor4B{255, 255, 255, 255};
    _currentScreen = 0;
    _pagesWidthOffset = widthOffset;
    _layers = pages;
    _itemWidth = float(screen.width);
    reset();
    resetSlideDistances();
    updatePages();
    // At a minimum of 1, updateVisability scales no page. A lower value shrinks each page with its
    // distance from the screen centre, reaching the minimum 300 points out.
    _scaleMaxDistance = 300;
    _scaleMinValue = 1.0f;
    return true;
}

// The spacing between neighbouring pages: the screen width less the offset given at creation, read
// anew on each call.
double GameEngineScrollLayer::pageWidth() const {
    return GameEngineDevice::Instance()->logicalScreenSize().width - _pagesWidthOffset;
}

void GameEngineScrollLayer::onEnter() {
    schedule(schedule_selector(GameEngineScrollLayer::tick));
    reset();
    _timeBeforeAllowSelect = 0;
    // Back to the screen width, so the next tick's updateItemWidth measures the gap between the
    // first two pages again.
    _itemWidth = float(GameEngineDevice::Instance()->logicalScreenSize().width);
    CCLayer::onEnter();
}

void GameEngineScrollLayer::onExit() {
    unschedule(schedule_selector(GameEngineScrollLayer::tick));
    CCLayer::onExit();
}

void GameEngineScrollLayer::registerWithTouchDispatcher() {
    // Handlers with lower priority numbers are asked first, so this one comes before any
    // registered at -128 or above; false leaves the touch to the other handlers too.
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, -129, false);
}

bool GameEngineScrollLayer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    // The event time is stored before handing on, because ccMove measures the time between moves
    // from it.
    if (event) _eventTimeStamp = event->timestamp();
    return ccDown(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

void GameEngineScrollLayer::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (event) _eventTimeStamp = event->timestamp();
    ccMove(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

void GameEngineScrollLayer::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (event) _eventTimeStamp = event->timestamp();
    ccUp(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

void GameEngineScrollLayer::ccTouchCancelled(CCTouch* touch, CCEvent* event) { ccTouchEnded(touch, event); }

// Only one touch drives the row; any touch arriving during it is refused.
bool GameEngineScrollLayer::ccDown(const CGPoint& point) {
    if (_scrollTouch) return false;  // a second finger
    _scrollTouch = true;
    _lastMoveTimeStamp = _eventTimeStamp;
    // A new touch stops any settling, coasting or springing back, and the flick samples start
    // empty.
    reset();
    resetSlideDistances();
    _lastMoveDistX = 0;
    _ptReference = _ptTouchStart = GameEngineDevice::Instance()->normalizeTouchPoint(point);
    _state = kDragging;
    // The drag aims at where the layer already is; ccMove shifts this target and tick eases the
    // layer toward it.
    _ptDestination = position();
    return true;
}

void GameEngineScrollLayer::ccMove(const CGPoint& point) {
    if (!_scrollTouch) return;
    const double dt = _eventTimeStamp - _lastMoveTimeStamp;
    _lastMoveTimeStamp = _eventTimeStamp;
    GameEngineDevice* device = GameEngineDevice::Instance();
    const CGPoint q = device->normalizeTouchPoint(point);
    const float d = float(_ptReference.x - q.x);
    // With no time step, the divisor is what a sixtieth of a second gives. The sample is points
    // per hundredth of a second, scaled more on a tablet and clamped to ±200. For example, 12
    // points in 0.02 s on a phone gives 12 / 2 * 1.65 = 9.9.
    const double divisor = dt == 0 ? 1.6666666666666667 : dt * 100;
    float sample = float(d / divisor * (device->isIPad() ? 2.15 : 1.65));
    addDistanceMeasure(std::clamp(sample, -200.0f, 200.0f));
    _lastMoveDistX = d;
    // Adds up the whole path, back and forth; tick's dragging case and canSelect read it.
    _movedDistance += std::fabs(d);
    _ptReference = q;
    _state = kDragging;
    // The rubber band: beyond an end the row follows less and less, and not
    // at all one item width out.
    const double beyond = getDistanceBeyondBounds(_ptDestination.x - d);
    // With an item width of 275, a target 55 points beyond an end makes the row follow at 0.8 of
    // the finger; at 275 points or more beyond, it stops following.
    const double factor = beyond == 0 ? 1.0 : std::max(0.0, 1.0 - beyond / _itemWidth);
    _ptDestination.x -= d * factor;
}

// Turns the last two speed samples into a flick speed, lifting the smaller one toward the larger
// and writing it back. For example 10 and 20 give 20 * (0.6 * 0.5 + 0.4) = 14, so 34. 0 and 20
// give 10, so 30. -10 and 20 give 2, so 22.
float GameEngineScrollLayer::getSlidedDistanceX() {
    float& s0 = _slideX[0];
    float& s1 = _slideX[1];
    const bool firstLarger = std::fabs(s0) >= std::fabs(s1);
    const float m = firstLarger ? s0 : s1;
    float& other = firstLarger ? s1 : s0;
    if (m == 0) return 0;
    if (other == 0) {
        other = m / 2;
    } else if (const float r = other / m; r < 1) {
        other = m * (0.6f * r + 0.4f);
    }
    return s0 + s1;
}

void GameEngineScrollLayer::ccUp(const CGPoint& point) {
    (void)point;
    if (!_scrollTouch) return;
    _scrollTouch = false;
    const float moved = _movedDistance;
    // reset ends the drag, but the path length is put back, so canSelect still refuses a tap right
    // after a drag until the next reset.
    reset();
    _movedDistance = moved;

    const double x = position().x;
    // A release beyond an end (1 past the first page, 2 past the last) heads back at the return
    // speed, which tick raises by 10% each frame.
    switch (getOutOfBoundsDirection(x)) {
        case 1:
            _moveSpeed = kReturnSpeed;
            _nextPageIndex = 0;
            _state = kReturning;
            return;
        case 2:
            _moveSpeed = -kReturnSpeed;
            _nextPageIndex = totalScreens() - 1;
            _state = kReturning;
            return;
        default: break;
    }

    const float f = getSlidedDistanceX();
    // tick subtracts speed times time from x, so a positive speed moves toward higher page
    // numbers.
    _moveSpeed = 25 * f;
    // A flick coasts. For example f 10 gives speed 250. The state stays idle from reset; tick's
    // default case runs the coast because _allowAutoMove is set.
    if (std::fabs(f) > 7.5f && std::fabs(_moveSpeed) > 75) {
        // A flick: it coasts.
        _nextPageIndex = _moveSpeed > 0 ? getNextPageRight() : getNextPageLeft();
        _allowAutoMove = true;
        return;
    }

    // A slow release settles on the nearer neighbouring page.
    const int32_t left = getNextPageLeft(), right = getNextPageRight();
    // Both sides give the same answer when the layer sits on a page or there are no pages; nothing
    // then moves.
    if (left == right) {
        reset();
        return;
    }
    int32_t target = right;
    if (left < 0) {
        target = right;
    } else if (right < 0) {
        target = left;
    } else {
        // x is at most 0 here, since releases beyond the first page returned above, so comparing
        // magnitudes compares distances.
        const double dl = std::fabs(std::fabs(x) - std::fabs(positionForPageWithNumber(left).x));
        const double dr = std::fabs(std::fabs(x) - std::fabs(positionForPageWithNumber(right).x));
        target = dl < dr ? left : right;
    }
    if (x == positionForPageWithNumber(target).x) {
        reset();
        return;
    }
    // Heading toward a lower page number makes x rise, so the speed is negative.
    _moveSpeed = target == left ? -kReturnSpeed : kReturnSpeed;
    _nextPageIndex = target;
    _state = kSettling;
}

// forward means x is falling, so the page is reached once x is at or below its position; otherwise
// once x is at or above it.
bool GameEngineScrollLayer::reached(int32_t index, double x, bool forward) const {
    const double t = positionForPageWithNumber(index).x;
    return forward ? t >= x : t <= x;
}

// Stops all motion and puts x exactly on the page; tick then writes that x.
void GameEngineScrollLayer::settleOnPage(int32_t index, double& x) {
    reset();
    x = positionForPageWithNumber(index).x;
}

void GameEngineScrollLayer::tick(double dt) {
    updateItemWidth();
    _timeBeforeAllowSelect -= float(dt);
    double x = position().x;
    bool moves = true;

    switch (_state) {
        case kDragging:
            // After more than 5 points of movement, the layer covers 30% of the remaining gap each
            // frame; from 0 toward -100 it goes to -30, then -51.
            if (_movedDistance > 5) x = 0.3 * _ptDestination.x + 0.7 * x;
            break;
        case kSettling:
        case kReturning:
            // Settling stays clamped inside the ends; returning speeds up by 10% per frame until
            // the target page is reached.
            x -= _moveSpeed * dt;
            if (_state == kSettling)
                x = trimPosition(CGPointMake(x, 0)).x;
            else
                _moveSpeed *= 1.1f;
            if (reached(_nextPageIndex, x, _moveSpeed > 0)) settleOnPage(_nextPageIndex, x);
            break;
        case kSpringingBack: {
            // The changer pulls the speed back toward the end it passed, each frame.
            _moveSpeed += _overBoundSpeedChanger;
            x -= _moveSpeed * dt;
            const bool changerPositive = _overBoundSpeedChanger > 0;
            // While the speed still carries the row outward, it is also cut by the reduce factor
            // each frame.
            if ((changerPositive && _moveSpeed < 0) || (!changerPositive && _moveSpeed > 0))
                _moveSpeed *= _overBoundSpeedReduceFactor;
            if (reached(_nextPageIndex, x, changerPositive)) settleOnPage(_nextPageIndex, x);
            break;
        }
        default:
            if (!_allowAutoMove) {
                moves = false;
                break;
            }
            {
                // A coasting flick.
                const int32_t k = _itemsPassed;
                const float s = _moveSpeed;
                const float sign = s < 0 ? -1.0f : 1.0f;
                // The slow threshold grows with the pages passed. With 2 passed, c is 75 - 14 =
                // 61, so the threshold is 2 * 61 + 1700 = 1822.
                const float c = float(lerpClamped(k, 0, 10, 75, 5));
                const float threshold = float(k) * c + kCoastMinSpeed;
                const bool slow = std::fabs(_moveSpeed) <= threshold;
                // Once slow, the snap page is fixed at the first call, as the next page in the
                // direction of travel, and is kept for the rest of the coast.
                if (slow) {
                    if (std::fabs(_moveSpeed) < kCoastMinSpeed) _moveSpeed = sign * kCoastMinSpeed;
                    if (_quickSnapPage == -1) _quickSnapPage = _moveSpeed > 0 ? getNextPageRight() : getNextPageLeft();
                }
                _moveSpeed = std::fabs(_moveSpeed) <= kCoastDeceleration ? 0 : _moveSpeed - sign * kCoastDeceleration;
                // When the nearest page ahead lies past the tracked page, the row has crossed it.
                // The index moves on, the speed drops 20% and the count grows.
                if (_nextPageIndex != -1) {
                    const bool passed = _moveSpeed > 0 ? getNextPageRight() > _nextPageIndex
                                                       : getNextPageLeft() < _nextPageIndex;
                    if (passed) {
                        _nextPageIndex += _moveSpeed > 0 ? 1 : -1;
                        _moveSpeed *= 0.8f;
                        ++_itemsPassed;
                    }
                }
                if (std::fabs(_moveSpeed) < kCoastMinSpeed) _moveSpeed = sign * kCoastMinSpeed;

                // Within 0.65 item widths of the snap page the row slows. With an item width of
                // 320, near is 208, and 104 points away gives a factor of 0.75.
                double factor = 1.0;
                if (_quickSnapPage != -1) {
                    const double near = 0.65 * _itemWidth;
                    const double distance =
                        std::fabs(std::fabs(x) - std::fabs(positionForPageWithNumber(_quickSnapPage).x));
                    if (distance < near) factor = 0.5 + 0.5 * distance / near;
                }
                x -= factor * _moveSpeed * dt;

                // A slow coast snaps as soon as it reaches the snap page.
                if (std::fabs(_moveSpeed) <= threshold && _quickSnapPage != -1 &&
                    reached(_quickSnapPage, x, _moveSpeed > 0)) {
                    settleOnPage(_quickSnapPage, x);
                    break;
                }
                const int32_t last = totalScreens() - 1;
                const int32_t direction = getOutOfBoundsDirection(x);
                // A coast that runs past an end springs back. A speed of 4350 (halfway from 1700
                // to 7000) gives a changer of 175 and a factor of 0.725, and the speed is cut by
                // that factor at once.
                if (direction != 0) {
                    const double speed = std::fabs(_moveSpeed);
                    _state = kSpringingBack;
                    _nextPageIndex = direction == 1 ? 0 : last;
                    const float changer = float(lerpClamped(speed, kCoastMinSpeed, 7000, 150, 200));
                    _overBoundSpeedChanger = direction == 1 ? changer : -changer;
                    _overBoundSpeedReduceFactor = float(lerpClamped(speed, kCoastMinSpeed, 7000, 0.8, 0.65));
                    _moveSpeed *= _overBoundSpeedReduceFactor;
                }
            }
            break;
    }
    // Idle without a coast leaves x as it is, yet the current page and the pages' display are
    // still refreshed from it.
    if (moves) setPosition(CGPointMake(x, position().y));
    _currentScreen = pageNumberForPosition(position());
    updateVisability();
}

// Refused while touched, while moving at 15 or more, after a drag of 15 points or more, or within
// the hold-off. Each accepted call starts a new 0.15 s hold-off, so a second call right after
// fails.
bool GameEngineScrollLayer::canSelect() {
    if (_scrollTouch || std::fabs(_moveSpeed) >= 15 || _movedDistance >= 15 || _timeBeforeAllowSelect > 0)
        return false;
    _timeBeforeAllowSelect = kSelectHoldOff;
    return true;
}

// Jumps straight to the page without animation and records the page it left, which moveToPageEnded
// compares.
void GameEngineScrollLayer::selectPage(int32_t index) {
    if (index < 0 || index >= totalScreens()) return;
    setPosition(positionForPageWithNumber(index));
    _prevScreen = _currentScreen;
    _currentScreen = index;
    updateVisability();
}

// Only renames the current page; the layer's position is left alone.
void GameEngineScrollLayer::moveToPage(int32_t index) {
    if (index < 0 || index >= totalScreens()) return;
    _currentScreen = index;
    updateVisability();
}

// The delegate hears only of a change since the last selectPage or removal. The page is then
// re-read from the position, and both fields agree again.
void GameEngineScrollLayer::moveToPageEnded() {
    if (_prevScreen != _currentScreen && _delegate) _delegate->scrollLayerScrolledToPageNumber(this, _currentScreen);
    _prevScreen = _currentScreen = pageNumberForPosition(position());
    updateVisability();
}

void GameEngineScrollLayer::addPage(CCNode* page) { addPage(page, totalScreens()); }

void GameEngineScrollLayer::addPage(CCNode* page, int32_t index) {
    if (!page || containsPage(page)) return;
    // Indexes outside the list put the page at the nearer end.
    index = std::clamp(index, 0, totalScreens());
    _layers.insert(_layers.begin() + index, Ref<CCNode>(page));
    updatePages();
    moveToPage(_currentScreen);
}

void GameEngineScrollLayer::movePage(CCNode* page, int32_t index) {
    const int32_t from = getIndexOfPage(page);
    if (from < 0) return addPage(page, index);
    // The local Ref keeps the page referenced while it is out of the list.
    Ref<CCNode> hold(page);
    _layers.erase(_layers.begin() + from);
    index = std::clamp(index, 0, totalScreens());
    _layers.insert(_layers.begin() + index, hold);
    updatePages();
    moveToPage(_currentScreen);
}

void GameEngineScrollLayer::removePage(CCNode* page) {
    const int32_t index = getIndexOfPage(page);
    if (index < 0) return;
    Ref<CCNode> hold(page);
    _layers.erase(_layers.begin() + index);
    if (page->parent() == this) removeChild(page, true);
    updatePages();
    _prevScreen = _currentScreen;
    // With no pages left this becomes -1, and moveToPage then changes nothing.
    _currentScreen = std::min(_currentScreen, totalScreens() - 1);
    moveToPage(_currentScreen);
}

void GameEngineScrollLayer::removePageWithNumber(int32_t index) {
    if (index < 0 || index >= totalScreens()) return;
    removePage(_layers[size_t(index)].get());
}

void GameEngineScrollLayer::removeAllPages() {
    while (!_layers.empty()) removePage(_layers.front().get());
}

bool GameEngineScrollLayer::containsPage(CCNode* page) const { return getIndexOfPage(page) >= 0; }

int32_t GameEngineScrollLayer::getIndexOfPage(CCNode* page) const {
    for (size_t i = 0; i < _layers.size(); ++i)
        if (_layers[i].get() == page) return int32_t(i);
    return -1;
}

void GameEngineScrollLayer::selectPageWithUserData(intptr_t data) {
    for (size_t i = 0; i < _layers.size(); ++i) {
        // Pages are matched by their user data pointer read as an integer; the first match is
        // selected.
        if (reinterpret_cast<intptr_t>(_layers[i]->userData()) == data) {
            selectPage(int32_t(i));
            return;
        }
    }
}

void GameEngineScrollLayer::selectPageLayer(CCNode* page) {
    const int32_t index = getIndexOfPage(page);
    if (index >= 0) selectPage(index);
}

// Rounds to the nearest page, halves going down, within the existing pages. With a width of 320, x
// -480 gives 1.5, hence page 1; x -500 gives 1.5625, hence page 2.
int32_t GameEngineScrollLayer::pageNumberForPosition(const CGPoint& position) const {
    const double p = -position.x / pageWidth();
    double page = std::ceil(p);
    if (page - p >= 0.5) page -= 1;  // exact halves go down
    return int32_t(std::clamp(page, 0.0, double(std::max(totalScreens() - 1, 0))));
}

CGPoint GameEngineScrollLayer::positionForPageWithNumber(int32_t index) const {
    return CGPointMake(-double(index) * pageWidth(), position().y);
}

// The nearest page at or past the layer's x toward higher numbers, comparing truncated page
// positions; -1 when there is none.
int32_t GameEngineScrollLayer::getNextPageRight() const {
    const double x = position().x;
    int32_t best = -1;
    double bestDistance = 1000000;
    for (int32_t i = 0; i < totalScreens(); ++i) {
        const double px = std::trunc(positionForPageWithNumber(i).x);
        if (px > x) continue;
        const double distance = std::fabs(std::fabs(px) - std::fabs(x));
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
}

// The mirror of getNextPageRight: the nearest page at or before x toward lower numbers, or -1.
int32_t GameEngineScrollLayer::getNextPageLeft() const {
    const double x = position().x;
    int32_t best = -1;
    double bestDistance = 1000000;
    for (int32_t i = 0; i < totalScreens(); ++i) {
        const double px = std::trunc(positionForPageWithNumber(i).x);
        if (px < x) continue;
        const double distance = std::fabs(std::fabs(px) - std::fabs(x));
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
}

bool GameEngineScrollLayer::isPositionXOutOfBounds(double x) const { return getOutOfBoundsDirection(x) != 0; }

// 1 means x lies past the first page (above 0), 2 past the last page, 0 inside.
int32_t GameEngineScrollLayer::getOutOfBoundsDirection(double x) const {
    if (x > positionForPageWithNumber(0).x) return 1;
    if (x < positionForPageWithNumber(totalScreens() - 1).x) return 2;
    return 0;
}

double GameEngineScrollLayer::getDistanceBeyondBounds(double x) const {
    switch (getOutOfBoundsDirection(x)) {
        case 1: return std::fabs(std::fabs(x) - std::fabs(positionForPageWithNumber(0).x));
        case 2: return std::fabs(std::fabs(x) - std::fabs(positionForPageWithNumber(totalScreens() - 1).x));
        default: return 0;
    }
}

// Keeps x between the last page's position, the lowest, and the first page's, 0.
CGPoint GameEngineScrollLayer::trimPosition(const CGPoint& p) const {
    const double low = positionForPageWithNumber(totalScreens() - 1).x, high = positionForPageWithNumber(0).x;
    return CGPointMake(std::clamp(p.x, low, high), p.y);
}

// Clears every motion state and target, but not the two flick samples; resetSlideDistances does
// those.
void GameEngineScrollLayer::reset() {
    _quickSnapPage = -1;
    _nextPageIndex = -1;
    _state = kIdle;
    _moveSpeed = 0;
    _snapSpeedModification = 0;
    _allowAutoMove = false;
    _snapDirection = 0;
    _movedDistance = 0;
    _itemsPassed = 0;
}

void GameEngineScrollLayer::resetSlideDistances() { _slideX[0] = _slideX[1] = 0; }

// Keeps only the last two samples, oldest first.
void GameEngineScrollLayer::addDistanceMeasure(float sample) {
    _slideX[0] = _slideX[1];
    _slideX[1] = sample;
}

// Lays pages out at increasing x, each sized to the screen and anchored at its centre.
void GameEngineScrollLayer::updatePages() {
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    const double w = pageWidth();
    for (size_t i = 0; i < _layers.size(); ++i) {
        CCNode* page = _layers[i].get();
        page->setAnchorPoint(CGPointMake(0.5, 0.5));
        page->setContentSize(screen);
        page->setPosition(CGPointMake(double(i) * w, 0));
        // Only pages without a parent are added, so calling this again after an insertion does not
        // add the others twice.
        if (!page->parent()) addChild(page);
    }
}

// Runs only while the item width still equals the screen width and there are two or more pages. It
// then sets the width to the first gap less 5, for example 280 - 5 = 275 with an offset of 40 on a
// 320-wide screen. After that it no longer runs.
void GameEngineScrollLayer::updateItemWidth() {
    const double screenWidth = GameEngineDevice::Instance()->logicalScreenSize().width;
    if (_itemWidth != float(screenWidth) || _layers.size() < 2) return;
    _itemWidth = float(std::fabs(std::fabs(_layers[0]->position().x) - std::fabs(_layers[1]->position().x)) - 5);
}

void GameEngineScrollLayer::updateVisability() {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const double W = device->logicalScreenSize().width;
    // The visible span in the layer's coordinates. Each page counts as an item width centred half
    // a screen to the right of its x, and is hidden only when wholly outside the span.
    const double g = std::trunc(-position().x);
    const double end = std::trunc(g + W);
    for (const Ref<CCNode>& page : _layers) {
        const double px = page->position().x;
        const double left = px + W / 2 - _itemWidth / 2, right = px + W / 2 + _itemWidth / 2;
        page->setVisible(!(right < g || left > end));
    }
    // The page nearest the centre is drawn over its neighbours, which reach
    // under its edges where the pages sit closer together than they are wide.
    const int32_t front = pageNumberForPosition(position());
    for (size_t i = 0; i < _layers.size(); ++i) {
        CCNode* page = _layers[i].get();
        const int64_t z = int32_t(i) == front ? 1 : 0;
        if (page->parent() == this && page->zOrder() != z) reorderChild(page, z);
    }
    if (_scaleMinValue == 1) return;
    const CGPoint centre = device->logicalScreenCenter();
    for (const Ref<CCNode>& page : _layers) {
        const CGPoint world =
            page->convertToWorldSpace(CGPointMake(page->contentSize().width / 2, page->contentSize().height / 2));
        const double distance = std::trunc(std::fabs(world.x - centre.x));
        // With a maximum distance of 300 and a minimum of 0.8, a page centred 150 points from the
        // screen centre is drawn at 0.9.
        page->setScale(float(lerpClamped(distance, 0, _scaleMaxDistance, 1.0, _scaleMinValue)));
    }
}

// Draws the dots after the pages, 16 points apart, centred on the indicator position; three pages
// give offsets of -16, 0 and 16.
void GameEngineScrollLayer::visit() {
    CCLayer::visit();
    const size_t n = _layers.size();
    if (!visible() || !_showPagesIndicator || n == 0) return;
    _dots.resize(n);
    for (size_t i = 0; i < n; ++i)
        _dots[i] = CGPointMake(_pagesIndicatorPosition.x + (double(i) - double(n - 1) / 2) * 16, _pagesIndicatorPosition.y);
    // The dots blend normally whatever the last page drew with (its star
    // particles add their colour).
    ccGLBlendFuncCached(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccDrawSetPointSize(6 * ccSharedScaleFactor);
    const ccColor4B normal = _pagesIndicatorNormalColor, selected = _pagesIndicatorSelectedColor;
    ccDrawSetColor4B(normal.r, normal.g, normal.b, normal.a);
    ccDrawPointList(_dots.data(), n);
    // The current page's dot is drawn again on top in the selected colour.
    if (_currentScreen >= 0 && size_t(_currentScreen) < n) {
        ccDrawSetColor4B(selected.r, selected.g, selected.b, selected.a);
        ccDrawOnePoint(_dots[size_t(_currentScreen)]);
    }
    // Back to one, so later point drawing does not keep the dot size.
    ccDrawSetPointSize(1);
}

// Keys 11 and 15 step back a page, 14 and 16 step forward. Each counts as handled even at an end,
// where selectPage changes nothing.
bool GameEngineScrollLayer::selectPageForControllerKey(int key) {
    if (key == 11 || key == 15) {
        if (_currentScreen >= 1) selectPage(_currentScreen - 1);
        return true;
    }
    if (key == 14 || key == 16) {
        selectPage(_currentScreen + 1);
        return true;
    }
    return false;
}
