#pragma once
// The scheduler: per-frame updates of targets in priority order, and timers
// that call a target's method or a block at an interval, a number of times,
// after an optional delay. The director owns one and runs its update() once
// per frame. Callbacks may schedule and unschedule anything, their own timer
// included, while the frame pass runs.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ref.h"
#include "Selectors.h"

// Repeat count meaning "no limit".
inline constexpr uint32_t kCCRepeatEndless = 0xFFFFFFFEu;
// Lowest update priority; the director gives it to the action manager.
inline constexpr int64_t kCCPrioritySystem = INT32_MIN;

// An object whose per-frame update() the scheduler can run. Nodes and the
// action manager implement it.
class CCUpdatable {
public:
    virtual ~CCUpdatable() = default;
    virtual void update(double dt) = 0;
};

// Interval, repeat and delay logic shared by the two timer kinds.
class CCTimer : public Object {
public:
    void setupTimerWithInterval(double interval, uint32_t repeat, double delay);
    // Steps the timer by dt; runs trigger() when it is due and cancel() after
    // its last run. Not virtual: the scheduler steps every timer through it.
    void update(double dt);
    virtual void trigger() {}
    virtual void cancel() {}

    double interval() const { return _interval; }
    void setInterval(double interval) { _interval = interval; }
    double elapsed() const { return _elapsed; }
    uint32_t timesExecuted() const { return _nTimesExecuted; }

protected:
    double _interval = 0;
    double _elapsed = -1;
    bool _runForever = false;
    bool _useDelay = false;
    uint32_t _nTimesExecuted = 0;
    uint32_t _repeat = 0;
    double _delay = 0;
};

// A timer that calls a method of its target (not retained) with the elapsed
// time.
class CCTimerTargetSelector : public CCTimer {
public:
    static Ref<CCTimerTargetSelector> timerWithTarget(Object* target, SEL_SCHEDULE selector);
    static Ref<CCTimerTargetSelector> timerWithTarget(Object* target, SEL_SCHEDULE selector, double interval);
    bool initWithTarget(Object* target, SEL_SCHEDULE selector);
    bool initWithTarget(Object* target, SEL_SCHEDULE selector, double interval, uint32_t repeat, double delay);

    void trigger() override;
    // Unschedules itself from the shared director's scheduler.
    void cancel() override;

    SEL_SCHEDULE selector() const { return _selector; }
    Object* target() const { return _target; }
    std::string description() const override;

private:
    Object* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

// A timer that calls a block, identified by a key and a target (not
// retained).
class CCTimerBlock : public CCTimer {
public:
    static Ref<CCTimerBlock> timerWithTarget(Object* target, double interval, const std::string& key,
                                             std::function<void(double)> block);
    bool initWithTarget(Object* target, double interval, uint32_t repeat, double delay, const std::string& key,
                        std::function<void(double)> block);

    void trigger() override;
    // Unschedules itself from the shared director's scheduler.
    void cancel() override;

    const std::string& key() const { return _key; }
    Object* target() const { return _target; }
    std::string description() const override;

private:
    std::function<void(double)> _block;
    std::string _key;
    Object* _target = nullptr;
};

class CCScheduler : public Object {
public:
    CCScheduler();
    ~CCScheduler() override;

    double timeScale() const { return _timeScale; }
    void setTimeScale(double timeScale) { _timeScale = timeScale; }

    // The frame pass: updates by priority, then timers in order of their
    // targets' first scheduling.
    void update(double dt);

    void scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, uint32_t repeat, double delay,
                          bool paused);
    void scheduleBlockForKey(const std::string& key, Object* target, double interval, uint32_t repeat,
                             double delay, bool paused, std::function<void(double)> block);
    void unscheduleSelector(SEL_SCHEDULE selector, Object* target);
    void unscheduleBlockForKey(const std::string& key, Object* target);

    // The target must implement CCUpdatable.
    void scheduleUpdateForTarget(Object* target, int64_t priority, bool paused);
    void unscheduleUpdateForTarget(Object* target);
    void unscheduleAllForTarget(Object* target);
    void unscheduleAllWithMinPriority(int64_t minPriority);
    void unscheduleAll();

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static CCScheduler* sharedScheduler();
    // The old argument order: paused before repeat and delay.
    void scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, bool paused, uint32_t repeat,
                          double delay);
    void unscheduleAllSelectorsForTarget(Object* target);
    void unscheduleAllSelectorsWithMinPriority(int64_t minPriority);
    void unscheduleAllSelectors();

    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(Object* target) const;
    // Pauses and returns the targets, each once; resumeTargets() undoes it.
    std::vector<Ref<Object>> pauseAllTargetsWithMinPriority(int64_t minPriority);
    std::vector<Ref<Object>> pauseAllTargets();
    void resumeTargets(const std::vector<Ref<Object>>& targets);

    std::string description() const override;

    struct ListEntry;
    struct UpdateEntry;
    struct TimerEntry;

private:
    void removeUpdateEntry(UpdateEntry* entry);
    void removeTimerEntry(TimerEntry* entry);
    void priorityIn(ListEntry** list, Object* target, CCUpdatable* updatable, int64_t priority, bool paused);
    void appendIn(ListEntry** list, Object* target, CCUpdatable* updatable, bool paused);
    // Creates the target's timer entry, appended to the table.
    TimerEntry* timerEntryForScheduling(Object* target, bool paused);
    void unscheduleTimerAt(TimerEntry* entry, size_t index);

    double _timeScale = 1.0;
    ListEntry* _updatesNeg = nullptr;
    ListEntry* _updates0 = nullptr;
    ListEntry* _updatesPos = nullptr;
    std::unordered_map<Object*, UpdateEntry*> _hashForUpdates;
    std::unordered_map<Object*, TimerEntry*> _hashForTimers;
    // Timer entries in order of insertion, for the pass.
    TimerEntry* _timersHead = nullptr;
    TimerEntry* _timersTail = nullptr;
    TimerEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;
};
