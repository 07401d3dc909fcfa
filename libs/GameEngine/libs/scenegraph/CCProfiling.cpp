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
        Singletons::registerReset("CCProfiler", [] { sharedProfilerRef() = nullptr; });
    }
    return p.get();
}

CCProfilingTimer* CCProfiler::createAndAddTimerWithName(const std::string& name) {
    Ref<CCProfilingTimer> timer = makeRef<CCProfilingTimer>(name);
    _activeTimers[name] = timer;
    return timer.get();
}

void CCProfiler::releaseTimer(const std::string& name) { _activeTimers.erase(name); }

void CCProfiler::releaseAllTimers() { _activeTimers.clear(); }

void CCProfiler::displayTimers() {
    for (const auto& [name, timer] : _activeTimers) std::puts(timer->description().c_str());
}

void performBlockOnThread(std::thread::id thread, std::function<void()> block, bool wait) {
    if (!block) return;
    if (wait && std::this_thread::get_id() == thread) {
        block();
        return;
    }
    if (!wait) {
        MainThreadQueue::shared().post(std::move(block));
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    MainThreadQueue::shared().post([&block, &done] {
        block();
        done.set_value();
    });
    finished.wait();
}

void performBlockWithObjectOnThread(std::thread::id thread, std::function<void(Object*)> block, Object* object,
                                    bool wait) {
    if (!block) return;
    Ref<Object> param(object);
    performBlockOnThread(
        thread, [block = std::move(block), param] { block(param.get()); }, wait);
}
