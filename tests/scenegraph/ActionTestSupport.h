#pragma once
// Actions that write what they receive into a shared log, for checking the
// fractions, starts and stops that composed actions hand down per frame.

#include <cstdio>
#include <string>
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"

using ActionLog = std::vector<std::string>;

// "name 0.25" for update(0.25), "name start", "name stop".
class ProbeAction : public CCActionInterval {
public:
    static Ref<ProbeAction> make(double duration, ActionLog* log, std::string name) {
        auto a = makeRef<ProbeAction>();
        a->initWithDuration(duration);
        a->_log = log;
        a->_name = std::move(name);
        return a;
    }
    void startWithTarget(Object* target) override {
        CCActionInterval::startWithTarget(target);
        _log->push_back(_name + " start");
    }
    void update(double t) override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %.4g", _name.c_str(), t);
        _log->push_back(buf);
    }
    void stop() override {
        _log->push_back(_name + " stop");
        CCActionInterval::stop();
    }
    Ref<CCAction> copy() const override { return make(_duration, _log, _name); }
    Ref<CCFiniteTimeAction> reverse() const override { return make(_duration, _log, _name + "'"); }

private:
    ActionLog* _log = nullptr;
    std::string _name;
};

// "name!" on every update it receives.
class ProbeInstant : public CCActionInstant {
public:
    static Ref<ProbeInstant> make(ActionLog* log, std::string name) {
        auto a = makeRef<ProbeInstant>();
        a->init();
        a->_log = log;
        a->_name = std::move(name);
        return a;
    }
    void update(double) override { _log->push_back(_name + "!"); }
    Ref<CCAction> copy() const override { return make(_log, _name); }

private:
    ActionLog* _log = nullptr;
    std::string _name;
};

// Starts the action, steps it once per frame and returns what each frame
// logged (what the start itself logged is dropped).
inline std::vector<ActionLog> runFrames(CCAction* action, Object* target, const std::vector<double>& dts,
                                        ActionLog& log) {
    std::vector<ActionLog> frames;
    action->startWithTarget(target);
    log.clear();
    for (double dt : dts) {
        action->step(dt);
        frames.push_back(log);
        log.clear();
    }
    return frames;
}
