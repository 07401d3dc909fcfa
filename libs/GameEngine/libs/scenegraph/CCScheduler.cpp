/*
 * Runs per-frame updates and timed callbacks for any object. Each target gets at most one update
 * record, kept in one of three lists (negative, zero and positive priority) that update() walks in
 * that order, and at most one timer record holding its selector and block timers, stepped target
 * by target in order of first scheduling. Two hash maps keyed by target pointer find these
 * records, and each record holds a reference on its target. Removals asked for while update() runs
 * are only flagged, and are carried out once the walk is past them, so the walk never follows a
 * freed link.
 */
#include "CCScheduler.h"
#include "Prefetch.h"

#include <cstring>
#include <unordered_set>

#include "Assert.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Log.h"
#include "ccCArray.h"

// ---------------------------------------------------------------------------
// CCTimer

void CCTimer::setupTimerWithInterval(double interval, uint32_t repeat, double delay) {
    // -1 marks a timer that has never been stepped; update() turns it into 0 on the first call
    // without counting that call's dt.
    _elapsed = -1;
    _interval = interval;
    _delay = delay;
    // With no positive delay the first firing waits a full interval, like the later ones.
    _useDelay = delay > 0;
    _repeat = repeat;
    // kCCRepeatEndless turns off the count check at the end of update(), so repeat is then
    // ignored.
    _runForever = repeat == kCCRepeatEndless;
}

// Fires when the time summed since the last firing reaches the delay (first firing only) or the
// interval; the callback receives that summed time, not the interval. Example: interval 0.5 and
// steps of 0.2 fire on the fourth step with 0.6, because the first step only starts the count.
void CCTimer::update(double dt) {
    if (_elapsed == -1) {
        // The first step only starts the count.
        _elapsed = 0;
        _nTimesExecuted = 0;
        return;
    }
    // Endless timers without a delay drop the overshoot past the interval instead of carrying it
    // over.
    if (_runForever && !_useDelay) {
        _elapsed += dt;
        if (_elapsed >= _interval) {
            trigger();
            _elapsed = 0;
        }
        return;
    }
    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger();
            // Only the delay is subtracted, so the overshoot carries into the first interval:
            // delay 1.0 with steps of 0.4 fires at 1.2 and leaves 0.2.
            _elapsed -= _delay;
            _nTimesExecuted += 1;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        trigger();
        _elapsed = 0;
        _nTimesExecuted += 1;
    }
    // The test is >, so a timer fires repeat + 1 times: repeat 0 fires once and repeat 2 fires
    // three times, then cancel() takes it out of the scheduler.
    if (!_runForever && _nTimesExecuted > _repeat) cancel();
}

// ---------------------------------------------------------------------------
// CCTimerTargetSelector

Ref<CCTimerTargetSelector> CCTimerTargetSelector::timerWithTarget(Object* target, SEL_SCHEDULE selector) {
    return timerWithTarget(target, selector, 0);
}

Ref<CCTimerTargetSelector> CCTimerTargetSelector::timerWithTarget(Object* target, SEL_SCHEDULE selector,
                                                                   double interval) {
    Ref<CCTimerTargetSelector> timer(new CCTimerTargetSelector());
    // Timers made here never stop by themselves: endless repeat and no delay.
    if (!timer->initWithTarget(target, selector, interval, kCCRepeatEndless, 0)) return nullptr;
    return timer;
}

bool CCTimerTargetSelector::initWithTarget(Object* target, SEL_SCHEDULE selector) {
    return initWithTarget(target, selector, 0, kCCRepeatEndless, 0);
}

bool CCTimerTargetSelector::initWithTarget(Object* target, SEL_SCHEDULE selector, double interval,
                                           uint32_t repeat, double delay) {
    _target = target;
    _selector = selector;
    setupTimerWithInterval(interval, repeat, delay);
    return true;
}

void CCTimerTargetSelector::trigger() {
    if (_target && _selector) (_target->*_selector)(_elapsed);
}

void CCTimerTargetSelector::cancel() {
    // Goes through the scheduler by selector and target; scheduleSelector keeps one timer per
    // selector and target, so the match is this timer. Nothing happens when the director has no
    // scheduler.
    if (CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler())
        scheduler->unscheduleSelector(_selector, _target);
}

std::string CCTimerTargetSelector::description() const {
    void* selectorWord = nullptr;
    // A member-function pointer cannot be cast to void*, so its first pointer-sized bytes are
    // copied out for printing.
    std::memcpy(&selectorWord, &_selector, sizeof selectorWord);
    return stringWithFormat("<%s = %p | target:%s selector:(%p)>", className().c_str(),
                            static_cast<const void*>(this), _target ? _target->className().c_str() : "(null)",
                            selectorWord);
}

// ---------------------------------------------------------------------------
// CCTimerBlock

Ref<CCTimerBlock> CCTimerBlock::timerWithTarget(Object* target, double interval, const std::string& key,
                                                std::function<void(double)> block) {
    Ref<CCTimerBlock> timer(new CCTimerBlock());
    if (!timer->initWithTarget(target, interval, kCCRepeatEndless, 0, key, std::move(block))) return nullptr;
    return timer;
}

bool CCTimerBlock::initWithTarget(Object* target, double interval, uint32_t repeat, double delay,
                                  const std::string& key, std::function<void(double)> block) {
    _block = std::move(block);
    _key = key;
    _target = target;
    setupTimerWithInterval(interval, repeat, delay);
    return true;
}

void CCTimerBlock::trigger() {
    if (_block) _block(_elapsed);
}

void CCTimerBlock::cancel() {
    // Goes by key; scheduleBlockForKey keeps one block timer per key and target, so the match is
    // this timer.
    if (CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler())
        scheduler->unscheduleBlockForKey(_key, _target);
}

std::string CCTimerBlock::description() const {
    return stringWithFormat("<%s = %p | block>", className().c_str(), static_cast<const void*>(this));
}

// ---------------------------------------------------------------------------
// Scheduler records

// One scheduled update, linked into one of the three priority lists.
struct CCScheduler::ListEntry {
    ListEntry* prev = nullptr;
    ListEntry* next = nullptr;
    // Called on each pass unless paused or removalPending is set.
    CCUpdatable* updateImp = nullptr;
    Object* target = nullptr;
    int64_t priority = 0;
    bool paused = false;
    // Set in place of unlinking while update() runs; cleared again if the target is rescheduled
    // before the pass ends.
    bool removalPending = false;
};

// Hash record for an update: the list head the entry sits in, so it can be unlinked without
// knowing the priority, and a reference keeping the target alive while it is scheduled.
struct CCScheduler::UpdateEntry {
    ListEntry** list = nullptr;
    ListEntry* entry = nullptr;
    Ref<Object> target;
};

// A target's timers; entries are kept in order of insertion.
struct CCScheduler::TimerEntry {
    ccArray* timers = nullptr;
    Ref<Object> target;
    // Slot of the timer being stepped; unscheduleTimerAt shifts it when a slot at or before it is
    // removed.
    size_t runIndex = 0;
    // Timer being stepped, null outside a step; runningTimerKept records that an unschedule took
    // an extra retain on it, which update() releases after the step.
    CCTimer* runningTimer = nullptr;
    bool runningTimerKept = false;
    bool paused = false;
    TimerEntry* prev = nullptr;
    TimerEntry* next = nullptr;
};

namespace {
// Doubly linked lists whose head's prev points at the tail.
template <class E>
void listAppend(E*& head, E* e) {
    e->next = nullptr;
    if (head) {
        // Links after the tail, found through head->prev; the tail's next stays null as the end
        // mark.
        e->prev = head->prev;
        head->prev->next = e;
        head->prev = e;
    } else {
        // A lone element is its own prev, marking it as both head and tail.
        e->prev = e;
        head = e;
    }
}

template <class E>
void listInsertBefore(E*& head, E* at, E* e) {
    e->next = at;
    e->prev = at->prev;
    at->prev = e;
    // The head's prev is the tail, whose next must stay null, so only an insert that is not at the
    // head patches prev->next.
    if (head == at)
        head = e;
    else
        e->prev->next = e;
}

template <class E>
void listDelete(E*& head, E* e) {
    // Only a lone element is its own prev.
    if (e->prev == e) {
        head = nullptr;
    } else if (e == head) {
        // The new head takes over the tail pointer.
        e->next->prev = e->prev;
        head = e->next;
    } else {
        e->prev->next = e->next;
        // Deleting the tail moves head->prev back one.
        if (e->next)
            e->next->prev = e->prev;
        else
            head->prev = e->prev;
    }
    e->prev = e->next = nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// CCScheduler

CCScheduler::CCScheduler() = default;

CCScheduler::~CCScheduler() {
    unscheduleAll();
    // Entries left only marked for removal by an unfinished pass.
    for (ListEntry** list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        while (*list) {
            // Each turn removes the head, so the loop ends. A hash record, when there is one, goes
            // with its entry so its target reference is dropped too; an entry without one is only
            // unlinked and freed.
            auto it = _hashForUpdates.find((*list)->target);
            if (it != _hashForUpdates.end()) {
                removeUpdateEntry(it->second);
            } else {
                ListEntry* e = *list;
                listDelete(*list, e);
                delete e;
            }
        }
    }
}

std::string CCScheduler::description() const {
    return stringWithFormat("<%s = %p | timeScale = %0.2f >", className().c_str(), static_cast<const void*>(this),
                            _timeScale);
}

void CCScheduler::removeTimerEntry(TimerEntry* entry) {
    // Erased while entry->target is still set, since it keys the lookup.
    _hashForTimers.erase(entry->target.get());
    listDelete(_timersHead, entry);
    ccArrayDestroy(entry->timers);
    entry->timers = nullptr;
    Ref<Object> target = std::move(entry->target);
    delete entry;
    // The target goes last: its release may run code that calls back.
}

void CCScheduler::removeUpdateEntry(UpdateEntry* entry) {
    listDelete(*entry->list, entry->entry);
    delete entry->entry;
    _hashForUpdates.erase(entry->target.get());
    Ref<Object> target = std::move(entry->target);
    delete entry;
}

namespace {
// A node learns that it has entries here (see CCNode::markScheduled).
void markNode(Object* target) {
    if (auto* node = dynamic_cast<CCNode*>(target)) node->markScheduled();
}
}  // namespace

// Creates the record for a target's first timer with the caller's pause state and appends it, so
// targets are stepped in order of their first timer.
CCScheduler::TimerEntry* CCScheduler::timerEntryForScheduling(Object* target, bool paused) {
    auto* entry = new TimerEntry();
    entry->timers = ccArrayAllocate(10);
    entry->target = target;
    entry->paused = paused;
    _hashForTimers.emplace(target, entry);
    markNode(target);
    listAppend(_timersHead, entry);
    return entry;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, bool paused) {
    scheduleSelector(selector, target, interval, kCCRepeatEndless, 0, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, double interval, uint32_t repeat,
                                   double delay, bool paused) {
    VM_ASSERT(selector, "Argument selector must be non-nil");
    VM_ASSERT(target, "Argument target must be non-nil");
    auto found = _hashForTimers.find(target);
    // A target's timers share one pause flag, so a new timer must ask for the state the existing
    // record already has.
    VM_ASSERT(found == _hashForTimers.end() || found->second->paused == paused,
              "CCScheduler. Trying to schedule a selector with a pause value different than the target");
    TimerEntry* entry = found != _hashForTimers.end() ? found->second : timerEntryForScheduling(target, paused);
    // A selector already scheduled on this target only gets the new interval; the repeat and delay
    // passed now are ignored.
    for (size_t i = 0; i < entry->timers->count; ++i) {
        auto* timer = dynamic_cast<CCTimerTargetSelector*>(entry->timers->items[i]);
        if (timer && timer->selector() == selector) {
            timer->setInterval(interval);
            return;
        }
    }
    Ref<CCTimerTargetSelector> timer(new CCTimerTargetSelector());
    timer->initWithTarget(target, selector, interval, repeat, delay);
    // New timers go at the end of the target's array; added during the target's own step, they are
    // reached in the same pass, where their first step only starts the count.
    ccArrayAppendGrowing(entry->timers, timer.get());
}

void CCScheduler::scheduleBlockForKey(const std::string& key, Object* target, double interval, uint32_t repeat,
                                      double delay, bool paused, std::function<void(double)> block) {
    VM_ASSERT(block, "Argument block must be non-nil");
    VM_ASSERT(target, "Argument owner must be non-nil");
    auto found = _hashForTimers.find(target);
    VM_ASSERT(found == _hashForTimers.end() || found->second->paused == paused,
              "CCScheduler. Trying to schedule a block with a pause value different than the target");
    TimerEntry* entry = found != _hashForTimers.end() ? found->second : timerEntryForScheduling(target, paused);
    // A key already scheduled on this target only gets the new interval; the block, repeat and
    // delay passed now are ignored.
    for (size_t i = 0; i < entry->timers->count; ++i) {
        auto* timer = dynamic_cast<CCTimerBlock*>(entry->timers->items[i]);
        if (timer && timer->key() == key) {
            timer->setInterval(interval);
            return;
        }
    }
    Ref<CCTimerBlock> timer(new CCTimerBlock());
    timer->initWithTarget(target, interval, repeat, delay, key, std::move(block));
    ccArrayAppendGrowing(entry->timers, timer.get());
}

void CCScheduler::unscheduleTimerAt(TimerEntry* entry, size_t index) {
    auto* timer = static_cast<CCTimer*>(entry->timers->items[index]);
    // The extra retain is taken at most once per step and is released by update() after the
    // timer's own update() returns.
    if (timer == entry->runningTimer && !entry->runningTimerKept) {
        // The running timer survives until its step ends.
        timer->retain();
        entry->runningTimerKept = true;
    }
    // Example: stepping slot 2 and removing slot 0 leaves runIndex at 1, and the loop's increment
    // moves it to 2, the timer that was in slot 3.
    ccArrayRemoveAt(entry->timers, index);
    // Keep the step loop on the timer that moved into this slot; from 0 the
    // index wraps and the loop's increment brings it back to 0.
    if (entry->runIndex >= index) entry->runIndex -= 1;
    if (entry->timers->count == 0) {
        // The target being stepped is only flagged; update() removes its record after the step if
        // its array is still empty then.
        if (entry == _currentTarget)
            _currentTargetSalvaged = true;
        else
            removeTimerEntry(entry);
    }
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, Object* target) {
    // Both missing is a quiet no-op; only one missing fails an assertion.
    if (!target && !selector) return;
    VM_ASSERT(target, "Target MUST not be nil");
    VM_ASSERT(selector, "Selector MUST not be NULL");
    auto it = _hashForTimers.find(target);
    if (it == _hashForTimers.end()) return;
    TimerEntry* entry = it->second;
    // Only the first match is removed; scheduling keeps selectors unique per target.
    for (size_t i = 0; i < entry->timers->count; ++i) {
        auto* timer = dynamic_cast<CCTimerTargetSelector*>(entry->timers->items[i]);
        if (timer && timer->selector() == selector) {
            unscheduleTimerAt(entry, i);
            return;
        }
    }
}

void CCScheduler::unscheduleBlockForKey(const std::string& key, Object* target) {
    // An empty key stands for none.
    if (!target && key.empty()) return;
    VM_ASSERT(target, "Target MUST not be nil");
    VM_ASSERT(!key.empty(), "key MUST not be NULL");
    auto it = _hashForTimers.find(target);
    if (it == _hashForTimers.end()) return;
    TimerEntry* entry = it->second;
    for (size_t i = 0; i < entry->timers->count; ++i) {
        auto* timer = dynamic_cast<CCTimerBlock*>(entry->timers->items[i]);
        if (timer && timer->key() == key) {
            unscheduleTimerAt(entry, i);
            return;
        }
    }
}

void CCScheduler::priorityIn(ListEntry** list, Object* target, CCUpdatable* updatable, int64_t priority,
                             bool paused) {
    auto* e = new ListEntry();
    e->target = target;
    e->updateImp = updatable;
    e->priority = priority;
    e->paused = paused;
    // Before the first entry of a greater priority: equal priorities keep the
    // order of scheduling.
    ListEntry* at = *list;
    while (at && at->priority <= priority) at = at->next;
    // Example: with priorities -5, -3, -3, a new -4 goes in before the first -3, and a new -3 goes
    // after both, at the end.
    if (at)
        listInsertBefore(*list, at, e);
    else
        listAppend(*list, e);
    // The record points back at the list head, so removeUpdateEntry can unlink the entry whichever
    // list holds it.
    auto* h = new UpdateEntry();
    h->list = list;
    h->entry = e;
    h->target = target;
    _hashForUpdates.emplace(target, h);
    markNode(target);
}

// Priority 0 needs no search: every entry of _updates0 has priority 0, so appending keeps the
// order of scheduling.
void CCScheduler::appendIn(ListEntry** list, Object* target, CCUpdatable* updatable, bool paused) {
    auto* e = new ListEntry();
    e->target = target;
    e->updateImp = updatable;
    e->paused = paused;
    listAppend(*list, e);
    auto* h = new UpdateEntry();
    h->list = list;
    h->entry = e;
    h->target = target;
    _hashForUpdates.emplace(target, h);
    markNode(target);
}

void CCScheduler::scheduleUpdateForTarget(Object* target, int64_t priority, bool paused) {
    VM_ASSERT(target, "Argument target must be non-nil");
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end()) {
        // Already scheduled: only an unscheduling in this pass is undone.
        it->second->entry->removalPending = false;
        return;
    }
    auto* updatable = dynamic_cast<CCUpdatable*>(target);
    VM_ASSERT(updatable, "Argument target must implement update:");
    // The three lists are run in the order negative, zero, positive by update().
    if (priority == 0)
        appendIn(&_updates0, target, updatable, paused);
    else if (priority < 0)
        priorityIn(&_updatesNeg, target, updatable, priority, paused);
    else
        priorityIn(&_updatesPos, target, updatable, priority, paused);
}

void CCScheduler::unscheduleUpdateForTarget(Object* target) {
    if (!target) return;
    auto it = _hashForUpdates.find(target);
    if (it == _hashForUpdates.end()) return;
    // During update() the entry is only flagged, since the pass holds a pointer to the next entry,
    // which may be this one. The sweep at the end of update() frees it.
    if (_updateHashLocked)
        it->second->entry->removalPending = true;
    else
        removeUpdateEntry(it->second);
}

void CCScheduler::unscheduleAllForTarget(Object* target) {
    if (!target) return;
    // Keeps the target alive while its entries go.
    Ref<Object> hold(target);
    auto it = _hashForTimers.find(target);
    if (it != _hashForTimers.end()) {
        TimerEntry* entry = it->second;
        // A timer of this target that is mid-step gets the same extra retain as in
        // unscheduleTimerAt, so it outlives the release of the array; the array check skips a
        // timer that was already removed.
        if (entry->runningTimer && !entry->runningTimerKept &&
            ccArrayHasObject(entry->timers, entry->runningTimer)) {
            entry->runningTimer->retain();
            entry->runningTimerKept = true;
        }
        ccArrayReleaseAll(entry->timers);
        // The target being stepped is only flagged, as in unscheduleTimerAt.
        if (entry == _currentTarget)
            _currentTargetSalvaged = true;
        else
            removeTimerEntry(entry);
    }
    // The update record goes too, whatever its priority.
    unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAllWithMinPriority(int64_t minPriority) {
    // Every target's timers go regardless of minPriority, and unscheduleAllForTarget also drops
    // each such target's update even below minPriority. next is read first because the entry may
    // be freed.
    for (TimerEntry* e = _timersHead; e;) {
        TimerEntry* next = e->next;
        unscheduleAllForTarget(e->target.get());
        e = next;
    }
    // Negative entries can qualify only when minPriority is negative; every zero-priority entry
    // qualifies when minPriority is at most 0.
    if (minPriority < 0) {
        for (ListEntry* e = _updatesNeg; e;) {
            ListEntry* next = e->next;
            if (e->priority >= minPriority) unscheduleUpdateForTarget(e->target);
            e = next;
        }
    }
    if (minPriority <= 0) {
        for (ListEntry* e = _updates0; e;) {
            ListEntry* next = e->next;
            unscheduleUpdateForTarget(e->target);
            e = next;
        }
    }
    // The positive list is always walked, filtered by priority.
    for (ListEntry* e = _updatesPos; e;) {
        ListEntry* next = e->next;
        if (e->priority >= minPriority) unscheduleUpdateForTarget(e->target);
        e = next;
    }
}

void CCScheduler::unscheduleAll() { unscheduleAllWithMinPriority(kCCPrioritySystem); }

VM_TICK_CODE void CCScheduler::pauseTarget(Object* target) {
    VM_ASSERT(target, "target must be non nil");
    auto t = _hashForTimers.find(target);
    // Both the timer record and the update record of the target are flagged.
    if (t != _hashForTimers.end()) t->second->paused = true;
    auto u = _hashForUpdates.find(target);
    if (u != _hashForUpdates.end()) u->second->entry->paused = true;
}

VM_TICK_CODE void CCScheduler::resumeTarget(Object* target) {
    VM_ASSERT(target, "target must be non nil");
    auto t = _hashForTimers.find(target);
    if (t != _hashForTimers.end()) t->second->paused = false;
    auto u = _hashForUpdates.find(target);
    if (u != _hashForUpdates.end()) u->second->entry->paused = false;
}

bool CCScheduler::isTargetPaused(Object* target) const {
    VM_ASSERT(target, "target must be non nil");
    auto t = _hashForTimers.find(target);
    // With both records present, the timer record's flag gives the answer.
    if (t != _hashForTimers.end()) return t->second->paused;
    auto u = _hashForUpdates.find(target);
    if (u != _hashForUpdates.end()) return u->second->entry->paused;
    return false;
}

std::vector<Ref<Object>> CCScheduler::pauseAllTargetsWithMinPriority(int64_t minPriority) {
    // The returned references keep each paused target alive until it is handed to resumeTargets.
    std::vector<Ref<Object>> targets;
    targets.reserve(50);
    // Lists a target once even when it has both a timer record and an update record.
    std::unordered_set<Object*> seen;
    auto add = [&](Object* target) {
        if (seen.insert(target).second) targets.emplace_back(target);
    };
    // Every timer record is paused regardless of minPriority; update records only at or above it.
    for (TimerEntry* e = _timersHead; e; e = e->next) {
        e->paused = true;
        add(e->target.get());
    }
    if (minPriority < 0) {
        for (ListEntry* e = _updatesNeg; e; e = e->next) {
            if (e->priority >= minPriority) {
                e->paused = true;
                add(e->target);
            }
        }
    }
    if (minPriority <= 0) {
        for (ListEntry* e = _updates0; e; e = e->next) {
            e->paused = true;
            add(e->target);
        }
    }
    for (ListEntry* e = _updatesPos; e; e = e->next) {
        if (e->priority >= minPriority) {
            e->paused = true;
            add(e->target);
        }
    }
    return targets;
}

std::vector<Ref<Object>> CCScheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(kCCPrioritySystem); }

void CCScheduler::resumeTargets(const std::vector<Ref<Object>>& targets) {
    // resumeTarget clears the flags of both records of each listed target.
    for (const Ref<Object>& target : targets) resumeTarget(target.get());
}

void CCScheduler::update(double dt) {
    _updateHashLocked = true;
    // Example: timeScale 0.5 turns a step of 1/60 into 1/120 for every update and timer.
    if (_timeScale != 1.0) dt *= _timeScale;

    // Updates by priority; the next entry is taken before each call.
    for (ListEntry** list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        for (ListEntry* e = *list; e;) {
            ListEntry* next = e->next;
            // next is read before the call, so an update that unschedules itself or others is
            // covered; paused and pending entries are skipped.
            if (!e->paused && !e->removalPending) e->updateImp->update(dt);
            e = next;
        }
    }

    // Timers, target by target in order of insertion.
    for (TimerEntry* elt = _timersHead; elt;) {
        // _currentTarget lets unscheduling from inside these timers flag this record instead of
        // freeing it mid-loop.
        _currentTarget = elt;
        _currentTargetSalvaged = false;
        if (!elt->paused) {
            // count is read again each time, so timers removed or appended during the step are
            // handled; unscheduleTimerAt adjusts runIndex.
            for (elt->runIndex = 0; elt->runIndex < elt->timers->count; ++elt->runIndex) {
                elt->runningTimer = static_cast<CCTimer*>(elt->timers->items[elt->runIndex]);
                elt->runningTimerKept = false;
                elt->runningTimer->update(dt);
                // Releases the retain taken when this timer was unscheduled during its own step.
                if (elt->runningTimerKept) elt->runningTimer->release();
                elt->runningTimer = nullptr;
            }
        }
        // next is read after the timers ran, since they may have removed other targets' records.
        TimerEntry* next = elt->next;
        // An emptied record is kept if timers were scheduled onto it again during the step.
        if (_currentTargetSalvaged && elt->timers->count == 0) {
            // Cleared before removal so code run by the target's release never matches a freed
            // record.
            _currentTarget = nullptr;
            removeTimerEntry(elt);
        }
        elt = next;
    }

    // Updates unscheduled during the pass.
    for (ListEntry** list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        // Pending removals are freed now that no walk holds a pointer into the lists; the hash
        // gives the record owning each entry.
        for (ListEntry* e = *list; e;) {
            ListEntry* next = e->next;
            if (e->removalPending) {
                auto it = _hashForUpdates.find(e->target);
                if (it != _hashForUpdates.end()) removeUpdateEntry(it->second);
            }
            e = next;
        }
    }

    _updateHashLocked = false;
    _currentTarget = nullptr;
}
