/*
 * Drives the director from a display link. startAnimation creates a link whose callback drains the
 * main-thread queue and draws a frame, and stopAnimation invalidates and drops it.
 * calculateDeltaTime measures each frame's delta from the link's timestamps, falling back to the
 * clock when there is no link.
 */
#include "CCDirectorDisplayLink.h"

#include <cmath>

#include "Clock.h"
#include "Log.h"
#include "TaskQueue.h"

CCDirectorDisplayLink::~CCDirectorDisplayLink() {
    if (_displayLink) _displayLink->invalidate();
}

void CCDirectorDisplayLink::startAnimation() {
    CCDirector::startAnimation();
    // The check comes after the base call, so the base start runs even when already animating.
    if (_isAnimating) return;
    stampLastUpdate();
    int frameInterval = int(std::floor(_animationInterval * 60.0f));
    VMLog("scenegraph: animation started with frame interval: %.2f", double(60.0f / float(frameInterval)));
    _displayLink = CCDisplayLink::displayLinkWithTarget([this](CCDisplayLink* link) { mainLoop(link); });
    _displayLink->setFrameInterval(frameInterval);
    _displayLink->addToRunLoop();
    _isAnimating = true;
}

void CCDirectorDisplayLink::stopAnimation() {
    if (!_isAnimating) return;
    _displayLink->invalidate();
    _displayLink = nullptr;
    _isAnimating = false;
}

// The link is restarted only if one exists, so the new interval takes effect at once; otherwise it
// is used at the next start.
void CCDirectorDisplayLink::setAnimationInterval(double interval) {
    _animationInterval = interval;
    if (_displayLink) {
        stopAnimation();
        startAnimation();
    }
}

void CCDirectorDisplayLink::mainLoop(CCDisplayLink*) {
    // Work other threads handed to the main thread runs between frames, as
    // the platform's run loop would run it.
    MainThreadQueue::shared().drain();
    drawScene();
}

void CCDirectorDisplayLink::calculateDeltaTime() {
    double now = _displayLink ? _displayLink->timestamp() : Clock::now();
    // The first frame after start or end has a stored time of 0, and a frame flagged to skip also
    // gets a delta of 0, so the scheduler never sees a jump.
    if (_nextDeltaTimeZero || _lastDisplayTime == 0) {
        _dt = 0;
        _nextDeltaTimeZero = false;
    } else {
        // Example: timestamps 10.000 then 10.016 give 0.016; a timestamp that goes backwards gives
        // 0, never a negative step.
        _dt = now - _lastDisplayTime;
        if (_dt < 0) _dt = 0;
    }
    _lastDisplayTime = now;
    // The frame time shown by the statistics counts from here.
    if (_displayStats) stampLastUpdate();
}

void CCDirectorDisplayLink::end() {
    CCDirectorSDL::end();
    _dt = 0;
    _lastDisplayTime = 0;
}
