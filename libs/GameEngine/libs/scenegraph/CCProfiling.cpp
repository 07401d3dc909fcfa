/*
 * Keeps named timing records in one lazily created profiler and moves blocks of work onto the
 * main-thread queue. The profiler's map owns its timers by name: callers get raw pointers, print
 * the timers in name order and drop them by name. performBlock runs a waiting call at once when it
 * is already on the target thread. Otherwise it posts the block to MainThreadQueue and, when asked
 * to wait, blocks on a promise until the block has run.
 */
#include "CCProfiling.h"

#include <cstdio>
#include <future>

#include "Clock.h"
#include "Log.h"
#include "Singletons.h"
#include "TaskQueue.h"

CCProfilingTimer::CCProfilingTimer(std::string name) : _name(std::move(name)) { reset(); }

void CCProfilingTimer::reset() {
    numberOfCalls = 0;
    averageTime = 0;
    totalTime = 0;
    maxTime = 0;
    minTime = 10000.0;
    startTime = Clock::now();
}

// The total is divided by 1000 under a seconds label while the other values are labelled ms, so
// all times are held in milliseconds.
std::string CCProfilingTimer::description() const {
    return stringWithFormat("%s ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld", _name.c_str(),
                            averageTime, minTime, maxTime, totalTime / 1000.0, static_cast<long>(numberOfCalls));
}

namespace {
Ref<CCProfiler>& sharedProfilerRef() {
    static Ref<CCProfiler> profiler;
    return profiler;
}
}  // namespace

CCProfiler* CCProfiler::sharedProfiler() {
    Ref<CCProfiler>& p = sharedProfilerRef();
    if (!p) {
        p = makeRef<CCProfiler>();
        // The reset hook empties the static reference, so the next call builds and registers a
        // fresh profiler.
        Singletons::registerReset("CCProfiler", [] { sharedProfilerRef() = nullptr; });
    }
    return p.get();
}

CCProfilingTimer* CCProfiler::createAndAddTimerWithName(const std::string& name) {
    Ref<CCProfilingTimer> timer = makeRef<CCProfilingTimer>(name);
    // The map's reference keeps the timer alive; the returned pointer is not a reference.
    _activeTimers[name] = timer;
    return timer.get();
}

void CCProfiler::releaseTimer(const std::string& name) { _activeTimers.erase(name); }

void CCProfiler::releaseAllTimers() { _activeTimers.clear(); }

void CCProfiler::displayTimers() {
    for (const auto& [name, timer] : _activeTimers) std::puts(timer->description().c_str());
}

void executeBlock(const std::function<void()>& block) { block(); }

void executeBlock2(CCObjectWith2Params* holder) { holder->block(holder->param.get()); }

void performBlock(std::thread::id thread, std::function<void()> block, bool wait) {
    if (!block) return;
    // Waiting on the target thread itself would block the thread that has to drain the queue, so
    // the block runs inline.
    if (wait && std::this_thread::get_id() == thread) {
        executeBlock(block);
        return;
    }
    // The block is moved into the queued task, so it outlives the caller.
    if (!wait) {
        MainThreadQueue::shared().post([block = std::move(block)] { executeBlock(block); });
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // Capturing by reference holds because this call does not return until set_value has run.
    MainThreadQueue::shared().post([&block, &done] {
        executeBlock(block);
        done.set_value();
    });
    finished.wait();
}

void performBlock(std::thread::id thread, std::function<void()> block) { performBlock(thread, std::move(block), false); }

void performBlock(std::thread::id thread, std::function<void(Object*)> block, Object* object, bool wait) {
    if (!block) return;
    Ref<CCObjectWith2Params> holder = makeRef<CCObjectWith2Params>();
    holder->block = std::move(block);
    holder->param = object;
    performBlock(
        thread, [holder] { executeBlock2(holder.get()); }, wait);
}
