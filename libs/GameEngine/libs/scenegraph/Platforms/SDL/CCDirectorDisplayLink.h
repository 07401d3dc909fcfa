#pragma once
// The concrete director: frames come from a display link that the program's
// run loop fires at the display's rate (or every n refreshes).

#include "CCDirectorSDL.h"
#include "CCDisplayLink.h"

class CCDirectorDisplayLink : public CCDirectorSDL {
public:
    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;
    void calculateDeltaTime() override;
    // Also forgets the last frame's time: the next run starts at a delta of 0.
    void end() override;
    void mainLoop(CCDisplayLink* sender);
    CCDisplayLink* displayLink() const { return _displayLink.get(); }

protected:
    friend class CCDirector;
    CCDirectorDisplayLink() = default;
    ~CCDirectorDisplayLink() override;

    Ref<CCDisplayLink> _displayLink;
    double _lastDisplayTime = 0;
};
