/*
 * Turns SDL events into the engine's calls. Each pending event is polled, and quit, low memory and
 * window focus or minimise events become application lifecycle calls. Left-button mouse and finger
 * events become touches, and key presses go to the key listener. The _active, _background and
 * _quit flags make a repeated lifecycle call do nothing; each call goes to the app delegate when
 * one is set, otherwise straight to the shared director. Touches are kept by id in _touches from
 * their begin to their end, and each one is dispatched to the view on its own.
 */
#include "CCEventPump.h"

#include "CCDirector.h"
#include "CCGLView.h"
#include "Clock.h"

namespace {
// Mouse touches use an id no finger has.
constexpr intptr_t kMouseTouchId = -1;
}  // namespace

// Drains every pending event; returns false once a quit has been handled, so the caller's loop can
// stop.
bool CCEventPump::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    return !_quit;
}

void CCEventPump::handleEvent(const SDL_Event& event) {
    // One timestamp per event, shared by the touch and the event object.
    double now = Clock::now();
    switch (event.type) {
        case SDL_QUIT:
            applicationWillTerminate();
            break;
        case SDL_APP_LOWMEMORY:
            applicationDidReceiveMemoryWarning();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: applicationWillResignActive(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: applicationDidBecomeActive(); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Resigns active before entering the background, so a focused window that is
                    // minimised both pauses and stops the animation.
                    applicationWillResignActive();
                    applicationDidEnterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED: applicationWillEnterForeground(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events SDL makes from touches are skipped because the finger events already
            // carry them; only the left button makes touches.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            touch(event.type == SDL_MOUSEBUTTONDOWN ? kCCTouchBegan : kCCTouchEnded, kMouseTouchId,
                  _view->convertPointFromWindowToView(event.button.x, event.button.y), now);
            break;
        case SDL_MOUSEMOTION:
            // Motion is a touch move only while the left button is held.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) break;
            touch(kCCTouchMoved, kMouseTouchId, _view->convertPointFromWindowToView(event.motion.x, event.motion.y),
                  now);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            int w = 0, h = 0;
            SDL_GetWindowSize(_view->window(), &w, &h);
            // For example, x = 0.5 in an 800-point-wide window gives 400 before the view's
            // conversion.
            CGPoint p = _view->convertPointFromWindowToView(event.tfinger.x * w, event.tfinger.y * h);
            CCTouchPhase phase = event.type == SDL_FINGERDOWN   ? kCCTouchBegan
                                 : event.type == SDL_FINGERUP ? kCCTouchEnded
                                                              : kCCTouchMoved;
            touch(phase, intptr_t(event.tfinger.fingerId), p, now);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Skips key repeats, so each press gives one down and one up.
            if (event.key.repeat) break;
            key(SDL_GetKeyName(event.key.keysym.sym), event.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

void CCEventPump::touch(CCTouchPhase phase, intptr_t touchId, const CGPoint& viewPoint, double timestamp) {
    auto it = _touches.find(touchId);
    if (phase == kCCTouchBegan) {
        // A second begin for an id already down is dropped.
        if (it != _touches.end()) return;  // already down
        it = _touches.emplace(touchId, makeRef<CCTouch>(touchId, viewPoint)).first;
    } else {
        if (it == _touches.end()) return;  // a move or end of a touch never begun
        it->second->setLocationInView(viewPoint);
    }
    Ref<CCTouch> t = it->second;
    t->setTimestamp(timestamp);
    _event->setTimestamp(timestamp);
    // _set holds a raw pointer only while the view is called, and is cleared straight after.
    _set.clear();
    _set.push_back(t.get());
    switch (phase) {
        case kCCTouchBegan: _view->touchesBegan(_set, _event.get()); break;
        case kCCTouchMoved: _view->touchesMoved(_set, _event.get()); break;
        case kCCTouchEnded: _view->touchesEnded(_set, _event.get()); break;
        case kCCTouchCancelled: _view->touchesCancelled(_set, _event.get()); break;
    }
    // Removed after dispatch, so the view still sees the touch in its final phase.
    if (phase == kCCTouchEnded || phase == kCCTouchCancelled) _touches.erase(touchId);
    _set.clear();
}

void CCEventPump::key(const std::string& name, bool down) {
    if (_keyListener) _keyListener(name, down);
}

void CCEventPump::applicationWillResignActive() {
    if (!_active) return;
    _active = false;
    // With a delegate set, the director is left to the delegate.
    if (_appDelegate) return _appDelegate->applicationWillResignActive();
    CCDirector::sharedDirector()->pause();
}

void CCEventPump::applicationDidBecomeActive() {
    if (_active) return;
    _active = true;
    if (_appDelegate) return _appDelegate->applicationDidBecomeActive();
    CCDirector* director = CCDirector::sharedDirector();
    director->resume();
    // Regaining focus while minimised leaves the frames stopped until the window is restored.
    if (!director->isAnimating() && !_background) director->startAnimation();
}

void CCEventPump::applicationDidEnterBackground() {
    if (_background) return;
    _background = true;
    if (_appDelegate) return _appDelegate->applicationDidEnterBackground();
    CCDirector::sharedDirector()->stopAnimation();
}

void CCEventPump::applicationWillEnterForeground() {
    if (!_background) return;
    _background = false;
    if (_appDelegate) return _appDelegate->applicationWillEnterForeground();
    CCDirector::sharedDirector()->startAnimation();
}

void CCEventPump::applicationWillTerminate() {
    if (_quit) return;
    _quit = true;
    if (_appDelegate) return _appDelegate->applicationWillTerminate();
    CCDirector::sharedDirector()->end();
}

void CCEventPump::applicationDidReceiveMemoryWarning() {
    // No flag guard: every warning is passed on.
    if (_appDelegate) return _appDelegate->applicationDidReceiveMemoryWarning();
    CCDirector::sharedDirector()->purgeCachedData();
}
