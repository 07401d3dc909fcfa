#pragma once
// Turns the window system's events into the engine's: mouse and fingers
// become touches on the view, keys reach a key listener, and window and
// system events drive the application's life through the director (focus
// lost/gained pause and resume, minimise/restore stop and start the frames,
// quit ends the director, low memory purges caches). With an application
// delegate set, those events go to the delegate instead, which decides what
// they do.

#include <SDL.h>

#include <functional>
#include <map>
#include <string>

#include "CCApplicationDelegate.h"
#include "CCTouch.h"
#include "Ref.h"

class CCGLView;

enum CCTouchPhase { kCCTouchBegan = 0, kCCTouchMoved = 1, kCCTouchEnded = 2, kCCTouchCancelled = 3 };

class CCEventPump {
public:
    // Receives key presses and releases by SDL key name ("Left", "Escape", "A").
    using KeyListener = std::function<void(const std::string& key, bool down)>;

    explicit CCEventPump(CCGLView* view) : _view(view) {}
    void setKeyListener(KeyListener listener) { _keyListener = std::move(listener); }
    // Not owned; null restores the built-in handling.
    void setApplicationDelegate(CCApplicationDelegate* delegate) { _appDelegate = delegate; }
    bool isActive() const { return _active; }
    bool isInBackground() const { return _background; }

    // Handles every pending event; false once the program was asked to quit.
    bool pump();
    void handleEvent(const SDL_Event& event);
    bool quitRequested() const { return _quit; }

    // One touch phase at a point in view coordinates (points, origin top-left).
    void touch(CCTouchPhase phase, intptr_t touchId, const CGPoint& viewPoint, double timestamp);
    void key(const std::string& name, bool down);

private:
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();

    CCGLView* _view;
    KeyListener _keyListener;
    CCApplicationDelegate* _appDelegate = nullptr;
    std::map<intptr_t, Ref<CCTouch>> _touches;
    CCTouchSet _set;
    Ref<CCEvent> _event = makeRef<CCEvent>();
    bool _quit = false;
    bool _active = true;
    bool _background = false;
};
