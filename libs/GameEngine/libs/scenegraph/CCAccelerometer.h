#pragma once
// The one shared tilt sensor. Linux desktops have none, so it never reports a
// reading; layers still take and give up its delegate as they enter and leave
// the running scene.

#include "CCTouchDelegateProtocol.h"
#include "Ref.h"

class CCAccelerometer {
public:
    static CCAccelerometer* sharedAccelerometer();

    // The delegate is not retained; it reads null once the object is gone.
    Object* delegate() const { return _delegate.get(); }
    void setDelegate(Object* delegate) { _delegate = delegate; }
    double updateInterval() const { return _updateInterval; }
    void setUpdateInterval(double seconds) { _updateInterval = seconds; }

private:
    WeakRef<Object> _delegate;
    double _updateInterval = 0;
};
