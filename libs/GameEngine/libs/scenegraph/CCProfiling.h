#pragma once
// Named timing records that can be printed, and running work on another
// thread (the director's thread, for GL work set up elsewhere).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "Ref.h"

class CCProfilingTimer : public Object {
public:
    explicit CCProfilingTimer(std::string name);
    // Clears the statistics and restarts the timer.
    void reset();
    std::string description() const override;

    const std::string& name() const { return _name; }
    double startTime = 0;  // seconds, when created or last reset
    double averageTime = 0;
    double minTime = 10000.0;
    double maxTime = 0;
    double totalTime = 0;
    uint64_t numberOfCalls = 0;

private:
    std::string _name;
};

class CCProfiler : public Object {
public:
    static CCProfiler* sharedProfiler();
    // Creates a timer under the name, replacing one of the same name.
    CCProfilingTimer* createAndAddTimerWithName(const std::string& name);
    void releaseTimer(const std::string& name);
    void releaseAllTimers();
    // Prints each timer's description on its own line to standard output.
    void displayTimers();
    size_t timerCount() const { return _activeTimers.size(); }

private:
    std::map<std::string, Ref<CCProfilingTimer>> _activeTimers;
};

// A block and its one argument, carried together to the thread that runs
// them (performBlock with an object).
class CCObjectWith2Params : public Object {
public:
    std::function<void(Object*)> block;
    Ref<Object> param;
};

// Runs a block on the given thread. Only the main (director) thread has a run
// loop here: work for it goes through the main-thread queue, which the frame
// loop drains, and so does work for any other thread. With `wait` the caller
// blocks until the block has run; on the target thread itself a waiting call
// runs the block at once.
void performBlock(std::thread::id thread, std::function<void()> block, bool wait);
// The same without waiting.
void performBlock(std::thread::id thread, std::function<void()> block);
// The same with one object argument, which is kept alive until the block ran.
void performBlock(std::thread::id thread, std::function<void(Object*)> block, Object* object, bool wait);
// Run on the target thread: calls the block, or the holder's block with the
// holder's argument.
void executeBlock(const std::function<void()>& block);
void executeBlock2(CCObjectWith2Params* holder);
