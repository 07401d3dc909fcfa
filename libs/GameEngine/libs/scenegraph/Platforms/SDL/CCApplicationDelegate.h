#pragma once
// The application's life as the window system reports it, in the terms of a
// mobile application delegate. The event pump calls these: focus lost
// resigns active; minimising resigns (when still active) and enters the
// background; restoring enters the foreground; focus gained becomes active;
// closing the window or a quit signal terminates; low memory warns.

class CCApplicationDelegate {
public:
    virtual ~CCApplicationDelegate() = default;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationWillTerminate() = 0;
    virtual void applicationDidReceiveMemoryWarning() = 0;
};
