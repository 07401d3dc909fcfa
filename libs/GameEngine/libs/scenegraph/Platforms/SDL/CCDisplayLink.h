#pragma once
// The frame source: calls its target once every frameInterval display
// refreshes while it is added to the run loop. The run loop (the program's
// main loop) asks for the active link, waits until it is due and fires it.

#include <functional>

#include "Ref.h"

class CCDisplayLink : public Object {
public:
    using Target = std::function<void(CCDisplayLink*)>;
    static Ref<CCDisplayLink> displayLinkWithTarget(Target target);
    ~CCDisplayLink() override;

    int frameInterval() const { return _frameInterval; }
    // Refreshes per call, at least 1.
    void setFrameInterval(int interval) { _frameInterval = interval < 1 ? 1 : interval; }
    // Seconds (Clock::now()) at which the current call was fired.
    double timestamp() const { return _timestamp; }

    // Makes this the link the run loop fires; one at a time.
    void addToRunLoop();
    // Stops the calls; the run loop forgets the link.
    void invalidate();
    bool isValid() const { return _valid; }

    // The link the run loop fires, or null.
    static CCDisplayLink* active();
    // Seconds between two calls at the given display refresh rate.
    double period(double refreshRate) const { return _frameInterval / refreshRate; }
    // Stamps the time and calls the target.
    void fire(double timestamp);

    // The run loop's turn while no link is active (the animation stopped,
    // the window minimised): runs the work other threads handed to the main
    // thread, then sleeps until a window event arrives, more work is handed
    // over or timeoutMs passes, and runs what was handed over meanwhile.
    static void waitWhileStopped(int timeoutMs);

private:
    explicit CCDisplayLink(Target target) : _target(std::move(target)) {}
    Target _target;
    int _frameInterval = 1;
    double _timestamp = 0;
    bool _valid = true;
};
