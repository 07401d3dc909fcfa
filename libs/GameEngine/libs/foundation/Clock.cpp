/*
 * Keeps two replaceable time sources, monotonic and wall, in shared state behind one mutex. Each
 * read uses the installed source when one is set, and otherwise the system steady or system clock.
 * Manual mode installs sources that read two stored values, which only advance moves.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {
std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::function<double()>& monotonicSource() {
    static std::function<double()> f;
    return f;
}
std::function<double()>& wallSource() {
    static std::function<double()> f;
    return f;
}
struct ManualState {
    double monotonic = 0;
    double wall = 0;
};
ManualState& manual() {
    static ManualState s;
    return s;
}
}  // namespace

double Clock::now() {
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        // The source runs with the mutex held, so it must not call back into Clock or it
        // deadlocks.
        if (monotonicSource()) return monotonicSource()();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Clock::unixTime() {
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        if (wallSource()) return wallSource()();
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::setSource(std::function<double()> monotonic) {
    std::lock_guard<std::mutex> lock(clockMutex());
    monotonicSource() = std::move(monotonic);
}

void Clock::setUnixSource(std::function<double()> wall) {
    std::lock_guard<std::mutex> lock(clockMutex());
    wallSource() = std::move(wall);
}

void Clock::setManual(double monotonicStart, double unixStart) {
    std::lock_guard<std::mutex> lock(clockMutex());
    manual().monotonic = monotonicStart;
    manual().wall = unixStart;
    // Called with the clock lock held by now()/unixTime().
    monotonicSource() = [] { return manual().monotonic; };
    wallSource() = [] { return manual().wall; };
}

// Moves both stored values by the same amount. They are read only while the manual sources are
// installed.
void Clock::advance(double seconds) {
    std::lock_guard<std::mutex> lock(clockMutex());
    manual().monotonic += seconds;
    manual().wall += seconds;
}

// Leaves the stored manual values as they are; a later setManual overwrites them.
void Clock::reset() {
    std::lock_guard<std::mutex> lock(clockMutex());
    monotonicSource() = nullptr;
    wallSource() = nullptr;
}
