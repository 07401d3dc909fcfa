/*
 * Shows queued banners one at a time over every scene. Each notify call makes a banner from the
 * registered view class, or the base class when that fails, fills it and appends it to the queue,
 * whose front is the banner on screen. displayNotification installs the center's own overlay node
 * as the director's notification node, places the banner at a start frame beyond its edge, and
 * runs one action sequence: slide to the end frame, wait the display time, slide back. The
 * sequence calls arrived, startLeaving and left, which set the animating and waiting flags; left
 * removes the banner and shows the next one.
 */
#include "GameEngineNotificationCenter.h"

#include <algorithm>
#include <cmath>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "ClassRegistry.h"
#include "EngineSingleton.h"
#include "GameEngineDevice.h"
#include "Log.h"

namespace {
constexpr double kInset = 20;  // points between a resting banner and its edges
// Cap sizes passed with the background image to its stretchable sprite; every banner the center
// fills gets the same pair.
constexpr float kBackgroundLeftCap = 8, kBackgroundTopCap = 0;

// Rounds a rect outwards to whole points. For example, x 17.5 and width 284 give x0 = 17 and x1 =
// ceil(301.5) = 302, so the width becomes 285.
CGRect integral(const CGRect& r) {
    const double x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    const double x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

// All callers share one center, kept by EngineSingleton under this name.
GameEngineNotificationCenter* GameEngineNotificationCenter::defaultCenter() {
    return EngineSingleton<GameEngineNotificationCenter>::instance("GameEngineNotificationCenter");
}

// Registers the base banner class under the default name only when nothing is registered there
// yet, so an earlier registration under that name is kept.
GameEngineNotificationCenter::GameEngineNotificationCenter() {
    if (!ClassRegistry::isRegistered(kDefaultViewClass))
        ClassRegistry::registerClass<GameEngineNotificationView>(kDefaultViewClass);
    _overlay = CCNode::node();
    // The overlay never enters a scene; it runs so that its banners' slides
    // and timers run.
    _overlay->onEnter();
}

// Stops the slides of all queued banners. The overlay leaves the director only when it is still
// the director's notification node, so a node someone else installed there is left alone.
GameEngineNotificationCenter::~GameEngineNotificationCenter() {
    for (const Ref<GameEngineNotificationView>& view : _queue) view->stopAllActions();
    if (_overlay) {
        _overlay->onExit();
        CCDirector* director = CCDirector::sharedDirector();
        if (director->notificationNode() == _overlay.get()) director->setNotificationNode(nullptr);
    }
}

// Runs before every display, so the overlay comes back even if another node has replaced it in the
// meantime.
void GameEngineNotificationCenter::attachOverlay() {
    CCDirector* director = CCDirector::sharedDirector();
    if (director->notificationNode() != _overlay.get()) director->setNotificationNode(_overlay.get());
}

Ref<GameEngineNotificationView> GameEngineNotificationCenter::newView() const {
    Ref<GameEngineNotificationView> view = ClassRegistry::createAs<GameEngineNotificationView>(_viewClass);
    // Covers a view class name for which the registry gives no GameEngineNotificationView. The
    // banner is still shown, as the base class.
    if (!view) {
        VMLog("GameEngineNotificationCenter: '%s' is no banner view class; showing a %s", _viewClass.c_str(),
              kDefaultViewClass);
        view = makeRef<GameEngineNotificationView>();
    }
    return view;
}

CGRect GameEngineNotificationCenter::defaultViewFrame() const {
    // Gives only the size. The position is set later, when displayNotification places the banner
    // by the display mode.
    return CGRectMake(0, 0, _defaultViewSize.width, _defaultViewSize.height);
}

void GameEngineNotificationCenter::notifyWithAchievementDescription(
    const GameEngineAchievementDescription& description) {
    Ref<GameEngineNotificationView> view = newView();
    // When the view fails to initialise, nothing is queued and no banner appears.
    if (!view->initWithFrame(defaultViewFrame(), description)) return;
    view->setBackgroundImage(_defaultBackgroundImage, kBackgroundLeftCap, kBackgroundTopCap);
    view->setDisplayTime(kDefaultDisplayTime);
    queueNotification(view.get());
}

void GameEngineNotificationCenter::notifyWithTitleMessageImageDisplayTime(const std::string& title,
                                                                          const std::string& message,
                                                                          const std::string& image,
                                                                          float displayTime) {
    Ref<GameEngineNotificationView> view = newView();
    if (!view->initWithFrame(defaultViewFrame(), title, message)) return;
    view->setBackgroundImage(_defaultBackgroundImage, kBackgroundLeftCap, kBackgroundTopCap);
    // An empty image falls back to the center's default icon.
    view->setImage(image.empty() ? _image : image);
    view->setDisplayTime(displayTime);
    queueNotification(view.get());
}

void GameEngineNotificationCenter::notifyWithTitleMessageImage(const std::string& title, const std::string& message,
                                                               const std::string& image) {
    (void)image;
    notifyWithTitleMessageImageDisplayTime(title, message, _image, kDefaultDisplayTime);
}

void GameEngineNotificationCenter::notifyWithTitle(const std::string& title, const std::string& message) {
    notifyWithTitleMessageImage(title, message, std::string());
}

// The queue holds a reference to each banner. Only a banner that arrives to an empty queue is
// shown at once; every later one waits until left() removes the banner in front of it.
void GameEngineNotificationCenter::queueNotification(GameEngineNotificationView* view) {
    if (!view) return;
    _queue.emplace_back(view);
    if (_queue.size() == 1) displayNotification(view);
}

// Only the banner's size counts for modes 4 to 12, because the mode places it afresh. For any
// other mode the frame stays as given and the start frame equals the end frame, so the banner
// shows in place without moving.
void GameEngineNotificationCenter::displayNotification(GameEngineNotificationView* view) {
    if (!view) return;
    attachOverlay();
    const CGRect start = startFrameForFrame(view->frame()), end = endFrameForFrame(view->frame());
    view->setFrame(start);
    // The banner is added to the overlay only when it has no parent yet, so it is never added
    // twice.
    if (!view->parent()) _overlay->addChild(view);
    _currentNotification = view;
    _animating = true;
    _arrivalFrame = end;
    _departureFrame = start;
    // Arrive, wait the display time, leave: one sequence, so the banner's
    // times add up exactly. The callbacks do not keep the center alive.
    WeakRef<GameEngineNotificationCenter> weak(this);
    // The whole sequence lasts 0.4 + displayTime + 0.4 seconds; with the default 2.3 s that is 3.1
    // s. A negative display time counts as 0.
    view->runAction(CCSequence::actions(
                        {CCMoveTo::actionWithDuration(kSlideSeconds, GameEngineNotificationView::nodePositionForFrame(end)).get(),
                         CCCallBlock::actionWithBlock([weak] {
                             if (GameEngineNotificationCenter* center = weak.get()) center->arrived();
                         }).get(),
                         CCDelayTime::actionWithDuration(std::max(0.0f, view->displayTime())).get(),
                         CCCallBlock::actionWithBlock([weak] {
                             if (GameEngineNotificationCenter* center = weak.get()) center->startLeaving();
                         }).get(),
                         CCMoveTo::actionWithDuration(kSlideSeconds, GameEngineNotificationView::nodePositionForFrame(start)).get(),
                         CCCallBlock::actionWithBlock([weak] {
                             if (GameEngineNotificationCenter* center = weak.get()) center->left();
                         }).get()})
                        .get());
}

// setFrameOnly records the arrival frame because the slide has already moved the node there.
// setFrame would set the node's position again and lay it out again when its size changed.
void GameEngineNotificationCenter::arrived() {
    _animating = false;
    _delayTimerActive = true;
    if (_currentNotification) _currentNotification->setFrameOnly(_arrivalFrame);
}

void GameEngineNotificationCenter::startLeaving() {
    _delayTimerActive = false;
    _animating = true;
}

// Stopping the sequence also drops its pending arrived and startLeaving callbacks. The new slide
// starts from wherever the banner is and still takes kSlideSeconds, then calls left as usual.
void GameEngineNotificationCenter::animateOut() {
    // Leaves at once, whatever the banner was doing.
    GameEngineNotificationView* view = _currentNotification;
    if (!view) return;
    startLeaving();
    view->stopAllActions();
    WeakRef<GameEngineNotificationCenter> weak(this);
    view->runAction(CCSequence::actions(
                        {CCMoveTo::actionWithDuration(kSlideSeconds,
                                                      GameEngineNotificationView::nodePositionForFrame(_departureFrame)).get(),
                         CCCallBlock::actionWithBlock([weak] {
                             if (GameEngineNotificationCenter* center = weak.get()) center->left();
                         }).get()})
                        .get());
}

void GameEngineNotificationCenter::left() {
    _animating = false;
    // Keeps the center alive until this call returns, whatever removing the banner or displaying
    // the next one releases.
    Ref<GameEngineNotificationCenter> hold(this);
    if (_currentNotification) {
        _currentNotification->setFrameOnly(_departureFrame);
        _currentNotification->removeFromParentAndCleanup(true);
    }
    _currentNotification = nullptr;
    // Erases the front entry, the banner that just left, which drops the queue's reference to it;
    // the new front, if any, is shown next.
    if (!_queue.empty()) _queue.erase(_queue.begin());
    if (!_queue.empty()) displayNotification(_queue.front().get());
}

// Places a rect of the given size in the container by mode, ignoring the rect's own origin. For
// example, a 284×52 banner in a 320×480 screen with mode 5 lands at (18, 0); with mode 6 it lands
// at (18, 428). Any other mode returns the rect unchanged.
CGRect GameEngineNotificationCenter::rectForRectWithinRectWithMode(const CGRect& rect, const CGRect& container,
                                                                 int64_t mode) {
    const double w = rect.size.width, h = rect.size.height;
    const double left = container.origin.x, top = container.origin.y;
    const double right = left + container.size.width - w, bottom = top + container.size.height - h;
    const double midX = left + (container.size.width - w) / 2, midY = top + (container.size.height - h) / 2;
    switch (mode) {
        case 4: return CGRectMake(midX, midY, w, h);
        case 5: return CGRectMake(midX, top, w, h);
        case 6: return CGRectMake(midX, bottom, w, h);
        case 7: return CGRectMake(left, midY, w, h);
        case 8: return CGRectMake(right, midY, w, h);
        case 9: return CGRectMake(left, top, w, h);
        case 10: return CGRectMake(right, top, w, h);
        case 11: return CGRectMake(left, bottom, w, h);
        case 12: return CGRectMake(right, bottom, w, h);
        default: return rect;
    }
}

// Moves the placed frame beyond its edge. In mode 5 with a 52-high banner, y goes from 0 to 0 − 52
// − 20 = −72. The corner modes also move x inwards by the inset, so the banner slides straight
// onto its resting x.
CGRect GameEngineNotificationCenter::startFrameForFrame(const CGRect& frame) const {
    CGRect r = integral(rectForRectWithinRectWithMode(frame, containerRect(), _viewDisplayMode));
    const double w = r.size.width, h = r.size.height;
    switch (_viewDisplayMode) {
        case 5: r.origin.y -= h + kInset; break;
        case 6: r.origin.y += h + kInset; break;
        case 7: r.origin.x += -w + kInset; break;
        case 8: r.origin.x += w - kInset; break;
        case 9: r.origin.y -= h + kInset, r.origin.x += kInset; break;
        case 10: r.origin.y -= h + kInset, r.origin.x -= kInset; break;
        case 11: r.origin.y += h + kInset, r.origin.x += kInset; break;
        case 12: r.origin.y += h + kInset, r.origin.x -= kInset; break;
        default: break;
    }
    return r;
}

// Moves the placed frame inside its edge by the inset. For example, the mode 12 frame (36, 428) of
// a 284×52 banner on a 320×480 screen ends at (16, 408).
CGRect GameEngineNotificationCenter::endFrameForFrame(const CGRect& frame) const {
    CGRect r = integral(rectForRectWithinRectWithMode(frame, containerRect(), _viewDisplayMode));
    switch (_viewDisplayMode) {
        case 5: r.origin.y += kInset; break;
        case 6: r.origin.y -= kInset; break;
        case 7: r.origin.x += kInset; break;
        case 8: r.origin.x -= kInset; break;
        case 9: r.origin.y += kInset, r.origin.x += kInset; break;
        case 10: r.origin.y += kInset, r.origin.x -= kInset; break;
        case 11: r.origin.y -= kInset, r.origin.x += kInset; break;
        case 12: r.origin.y -= kInset, r.origin.x -= kInset; break;
        default: break;
    }
    return r;
}

CGRect GameEngineNotificationCenter::containerRect() const { return GameEngineDevice::Instance()->bounds(); }
