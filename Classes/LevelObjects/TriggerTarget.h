#pragma once
// A level object a `Trigger` can name: it hears when the rider first enters
// the trigger in a run and when the rider leaves it again. Objects of other
// classes are named in vain.

class Trigger;

class TriggerTarget {
public:
    virtual ~TriggerTarget() = default;
    virtual void triggeredBy(Trigger* trigger) = 0;
    virtual void triggeredEndBy(Trigger* trigger) { (void)trigger; }
};
